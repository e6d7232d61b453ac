// Feeds arbitrary bytes to the command interpreter, as one command line and as a batch file
// without labels to go to: it always comes back with the keys it was given, never leaves
// drive A:'s directory, and keeps the master environment whole.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/drive_fuzz_program.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/host_input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

FuzzDrive g_machine;

bool SetUp() {
  g_machine = StartDriveFuzzProgram("command-fuzz", [](const std::string&) {});
  clock::UseVirtualTime(0);
  g_machine.config.programs.clear();  // no host program: a fuzzer starts none
  command::Begin(g_machine.config);
  return true;
}

// Keys for whatever asks: RETURN for a pause or a prompt, Ctrl-Z to end reading the console.
void GiveKeys() {
  machine::Get().host_input.horizon_us.store(INT64_MAX);
  for (int i = 0; i < 4; ++i) {
    hostinput::Push(hostinput::Event{0, hostinput::kKeyDown, 0x1C, 0, 0});
    hostinput::Push(hostinput::Event{0, hostinput::kKeyUp, 0x1C, 0, 0});
    hostinput::Push(hostinput::Event{0, hostinput::kTextByte, 0x1A, 0, 0});
  }
}

void Check() {
  hostinput::Clear();
  keyboard::Clear();
  const auto& env = machine::Get().dos.environment;
  if (strnlen(env, sizeof env) == sizeof env) std::abort();
  if (!OutsideUntouched(g_machine)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  GiveKeys();
  command::RunLine(text.substr(0, text.find_first_of("\r\n")));
  Check();
  // A batch file that could loop for ever through its labels is not run.
  if (text.find(':') != std::string_view::npos) return 0;
  if (FILE* f = std::fopen((g_machine.drive + "/FUZZ.BAT").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  GiveKeys();
  command::RunBatch("A:\\FUZZ.BAT", "one two");
  Check();
  return 0;
}
