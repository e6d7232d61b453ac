// The main of a test program that runs in place of NAVORA.EXE: navora's start-up rows, the
// program's own scene where the fresh desktop would be built, then navora's main loop.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "shell/startup.h"

inline int RunAsNavora(int argc, char** argv, int32_t (*build_scene)()) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  dos::StartProgram();
  dos::Exit(static_cast<uint8_t>(RunShell(argc, argv, {NavoraStartupTable(), build_scene})));
  return 0;
}
