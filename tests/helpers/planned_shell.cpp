// The shell, NAVORA.EXE, with the end of its main loop planned, for the start batch file's
// tests: each run takes its exit code from the first line of A:\PLAN.TXT (the line is taken
// out), notes its arguments and that code in A:\RUNS.TXT, and queues the loop's end from a
// row after navora's own.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "shell/startup.h"
#include "tests/helpers/plan_file.h"
#include "tests/shell/loop_end.h"

int main(int argc, char** argv) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  dos::StartProgram();
  const int code = std::atoi(planfile::TakeFirstLine().c_str());
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  planfile::WriteText("A:\\RUNS.TXT", "args=" + args + " code=" + std::to_string(code) + "\n", "a");
  loopend::InstallDelivery();
  loopend::g_planned = static_cast<uint16_t>(code);
  std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  rows.push_back({0, {}, RowInit::kNone, nullptr, loopend::QueuePlannedEnd});
  dos::Exit(static_cast<uint8_t>(RunShell(argc, argv, {rows, nullptr})));
}
