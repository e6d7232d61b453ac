// The command interpreter as a host process on the machine that NAVORA_MACHINE names:
//   command /p           the top-level interpreter: boots the machine, then shows its prompt
//   command /p LINE      the top-level interpreter runs LINE, then shows its prompt; a reset
//                        boots the machine
//   command /i           the top-level interpreter goes straight to its prompt (it replaces
//                        one that died)
//   command /c LINE      a second interpreter runs LINE and ends with its exit code
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/command.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/reset.h"

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "/p" && mode != "/c" && mode != "/i") {
    std::fputs("usage: command /p [LINE] | /i | /c LINE\n", stderr);
    return 2;
  }
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) {
    std::fprintf(stderr, "command: %s\n", error.c_str());
    return 1;
  }
  std::string utf8;
  for (int i = 2; i < argc; ++i) utf8 += (i > 2 ? " " : "") + std::string(argv[i]);
  std::string line;
  dos::internal::Utf8ToSjis(utf8, &line);
  dos::StartProgram();
  command::Begin(config);
  if (mode == "/c") {
    const command::RunResult r = command::RunLine(line);
    if (r.reset) cpu::JumpToResetVector();
    dos::Exit(r.code);
  }
  if (mode == "/i") command::RunTopLevel(command::Start::kPrompt, "");
  // A line runs where a boot would start, never where an earlier run left DOS.
  if (!line.empty()) command::StartAtBootDrive();
  command::RunTopLevel(line.empty() ? command::Start::kBoot : command::Start::kLine, line);
}
