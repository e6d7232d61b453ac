// Feeds arbitrary bytes to standard output on the console: the cursor stays on the screen and
// nothing but the text screen changes (the graphics planes stay as they were).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/machine.h"

namespace {

bool SetUp() {
  machine::CreateAnonymous(machine::DefaultProfile());
  return true;
}

bool PlanesBlank() {
  static const uint8_t zero[0x8000] = {};
  const uint8_t* m = machine::Get().memory;
  for (uint32_t base : {0xA8000u, 0xB0000u, 0xB8000u, 0xE0000u})
    if (std::memcmp(m + base, zero, sizeof zero) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  console::Write(reinterpret_cast<const char*>(data), size);
  if (machine::Get().display.cursor_offset / 2 >= console::kRows * console::kColumns) std::abort();
  if (!PlanesBlank()) std::abort();
  return 0;
}
