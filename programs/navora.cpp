// The shell, NAVORA.EXE, as a program run on the machine that NAVORA_MACHINE names.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "shell/startup.h"
#include "tools/tool_classes.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

int main(int argc, char** argv) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) {
    std::fprintf(stderr, "navora: %s\n", error.c_str());
    return 1;
  }
  dos::StartProgram();
  dos::Exit(static_cast<uint8_t>(NavoraMain(argc, argv, {PanelProc, RadioButtonProc, CheckBoxProc, RegisterToolClasses})));
}
