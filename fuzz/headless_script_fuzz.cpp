// Feeds arbitrary bytes as a headless script: the parser takes it or refuses it with
// "line N: ..." for a line that is there, and a script it takes holds only steps the machine
// can play: waits that are not negative, moves on the screen, key codes of the keyboard.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/frontend/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  headless::Script script;
  std::string error;
  if (!headless::ParseScript(text, &script, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    const int n = std::atoi(error.c_str() + 5);
    if (n < 1 || n > lines) std::abort();
    return 0;
  }
  for (const headless::Step& s : script) {
    if (s.line < 1 || s.line > lines) std::abort();
    if (s.kind == headless::StepKind::kWait && s.wait_us < 0) std::abort();
    if (s.kind != headless::StepKind::kEvent) continue;
    const hostinput::Event& e = s.event;
    if (e.kind == hostinput::kMouseMove && (e.x < 0 || e.x > 639 || e.y < 0 || e.y > 399)) std::abort();
    if ((e.kind == hostinput::kKeyDown || e.kind == hostinput::kKeyUp) && e.code > 0x7F) std::abort();
  }
  return 0;
}
