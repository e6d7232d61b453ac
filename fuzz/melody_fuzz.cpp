// Feeds arbitrary bytes as a melody file: it plays to its end or is refused, the beeper is
// off afterwards, and no memory block stays taken.
#include <cstdint>
#include <cstdlib>
#include <climits>
#include <string>

#include "core/beeper_melody.h"
#include "fuzz/core_fuzz_program.h"
#include "platform/host_input.h"

namespace {

std::string g_melody;
uint32_t g_free = 0;

bool SetUp() {
  g_melody = StartCoreFuzzProgram() + "/FUZZ.SND";
  machine::Get().host_input.horizon_us.store(INT64_MAX);  // machine time runs freely
  g_free = FreeBytes();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  // At most 64 steps, so that one input plays in at most a few seconds of machine time.
  WriteHostBytes(g_melody, data, size < 4 + 64 * 4 ? size : 4 + 64 * 4);
  const int32_t answer = PlaySoundFile("A:\\FUZZ.SND");
  if (answer != 0 && answer != -1) std::abort();
  if (machine::Get().devices.beeper.on.load() != 0) std::abort();
  if (FreeBytes() != g_free) std::abort();
  return 0;
}
