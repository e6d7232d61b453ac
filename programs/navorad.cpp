// The shell without the tool windows, NAVORAD.EXE, as a program run on the machine that
// NAVORA_MACHINE names. It links neither the tools nor the check box, radio button and panel.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "reduced/reduced_variant.h"

int main(int argc, char** argv) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) {
    std::fprintf(stderr, "navorad: %s\n", error.c_str());
    return 1;
  }
  dos::StartProgram();
  dos::Exit(static_cast<uint8_t>(NavoradMain(argc, argv)));
}
