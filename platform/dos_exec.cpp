// Program runs from inside a program: EXEC, its return code, and the run-time command execution.
#include "platform/command.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/reset.h"

namespace dos {
namespace {

uint16_t g_return_code = 0;

// A reset during the run ends the caller as well; nothing of it outlives the reset.
void Finish(const command::RunResult& r) {
  if (r.reset) cpu::JumpToResetVector();
  g_return_code = static_cast<uint16_t>(r.type << 8 | r.code);
}

// The line after "/c" in a command tail; false when the tail has no /c.
bool TakeCommandLine(std::string_view tail, std::string_view* line) {
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'c' && tail[1] != 'C')) return false;
  *line = tail.substr(2);
  return true;
}

}  // namespace

Error Exec(std::string_view path, std::string_view tail) {
  uint8_t attr = 0;
  if (const Error e = GetAttributes(path, &attr); e != kOk) return e;
  if (attr & kDirectory) return internal::Report(kFileNotFound);
  command::RunResult r;
  std::string_view line;
  if (command::IsInterpreter(path)) {
    if (TakeCommandLine(tail, &line) && !command::RunInterpreter(line, &r)) return internal::Report(kInvalidFormat);
  } else if (!command::RunProgram(path, tail, &r)) {
    return internal::Report(kInvalidFormat);
  }
  Finish(r);
  return internal::Report(kOk);
}

uint16_t ReturnCode() { return g_return_code; }

}  // namespace dos

namespace crt {

int System(std::string_view line) {
  command::RunResult r;
  if (!command::RunInterpreter(line, &r)) return -1;
  if (r.reset) cpu::JumpToResetVector();
  return r.code;
}

}  // namespace crt
