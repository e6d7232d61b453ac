// The main of a test program that runs in the shell's place: attached to its machine, the
// shell's whole life with the program's parts, and the shell's exit code as the program's.
#pragma once
#include <string>

#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "shell/startup.h"

inline int RunAsShell(int argc, char** argv, const ShellParts& parts) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  dos::StartProgram();
  dos::Exit(static_cast<uint8_t>(RunShell(argc, argv, parts)));
}
