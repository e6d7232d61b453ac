// Feeds arbitrary bytes as file.swp to the file service's restore: a file it refuses stays
// and changes nothing; one it takes is gone, and saving what it restored writes a file that
// restores to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/file_service.h"
#include "fuzz/core_fuzz_program.h"

namespace {

std::string g_swap;
std::string g_fresh;  // the service's own state as it started

int32_t Send(uint16_t message) { return SendToClass(SVC_FILE, 0, message, 0, 0, 0, 0, 0, 0, 0); }

bool SetUp() {
  g_swap = StartCoreFuzzProgram() + "/WORK/FILE.SWP";
  if (Send(MSG_SAVE_STATE) != 0) std::abort();
  g_fresh = ReadFuzzFile(g_swap);
  return true;
}

// What the service holds now, as its saved file.
std::string Saved() {
  if (Send(MSG_SAVE_STATE) != 0) std::abort();
  return ReadFuzzFile(g_swap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteHostBytes(g_swap, data, size);
  if (Send(MSG_RESTORE_STATE) != 0) {
    if (ReadFuzzFile(g_swap) != input) std::abort();
    if (Saved() != g_fresh) std::abort();
    return 0;
  }
  if (ReadFuzzFile(g_swap) != "<missing>") std::abort();
  const std::string once = Saved();
  if (Send(MSG_RESTORE_STATE) != 0 || Saved() != once) std::abort();
  // Back to the fresh state for the next input.
  WriteHostBytes(g_swap, reinterpret_cast<const uint8_t*>(g_fresh.data()), g_fresh.size());
  if (Send(MSG_RESTORE_STATE) != 0) std::abort();
  return 0;
}
