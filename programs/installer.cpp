// The installer, INSTALLE.EXE, as a program run on the machine that NAVORA_MACHINE names.
#include <cstdio>
#include <string>

#include "installer/installer.h"
#include "platform/dos.h"
#include "platform/machine_dir.h"

int main(int argc, char** argv) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) {
    std::fprintf(stderr, "installer: %s\n", error.c_str());
    return 1;
  }
  dos::StartProgram();
  dos::Exit(static_cast<uint8_t>(RunInstall(argc, argv)));
}
