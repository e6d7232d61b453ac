// Feeds arbitrary bytes as an icon file: the loader answers 0 or -1, and the cache answers
// the same image as a load of the file afresh.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/icon.h"
#include "fuzz/core_fuzz_program.h"

namespace {

std::string g_icon;

bool SetUp() {
  g_icon = StartCoreFuzzProgram() + "/FUZZ.ICO";
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_icon, data, size);
  ResetIconCache();
  IconImage fresh, cached;
  std::memset(&fresh, 0xA5, sizeof fresh);
  const int answer = LoadIcon("A:\\FUZZ.ICO", &fresh);
  if (answer != 0 && answer != -1) std::abort();
  if (answer == 0 && (LoadIcon("a:\\fuzz.ico", &cached) != 0 || std::memcmp(&fresh, &cached, sizeof fresh) != 0))
    std::abort();
  return 0;
}
