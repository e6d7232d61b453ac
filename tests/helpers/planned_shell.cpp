// The shell, NAVORA.EXE, with the end of its main loop planned, for the start batch file's
// tests: each run takes its exit code from the first line of A:\PLAN.TXT (the line is taken
// out), notes its arguments and that code in A:\RUNS.TXT, and queues the loop's end from a
// row after navora's own.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/machine_dir.h"
#include "shell/startup.h"
#include "tests/shell/loop_end.h"

namespace {

std::string ReadText(const char* path) {
  std::string s;
  const crt::Stream f = crt::Open(path, "r");
  if (f == crt::Stream::kNone) return s;
  for (int c = crt::Getc(f); c != crt::kEof; c = crt::Getc(f)) s += static_cast<char>(c);
  crt::Close(f);
  return s;
}

void WriteText(const char* path, const std::string& text, const char* mode) {
  const crt::Stream f = crt::Open(path, mode);
  if (f == crt::Stream::kNone) return;
  crt::Puts(text.c_str(), f);
  crt::Close(f);
}

}  // namespace

int main(int argc, char** argv) {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  dos::StartProgram();
  const std::string plan = ReadText("A:\\PLAN.TXT");
  const size_t eol = plan.find('\n');
  const int code = std::atoi(plan.substr(0, eol).c_str());
  WriteText("A:\\PLAN.TXT", eol == std::string::npos ? "" : plan.substr(eol + 1), "w");
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  WriteText("A:\\RUNS.TXT", "args=" + args + " code=" + std::to_string(code) + "\n", "a");
  loopend::InstallDelivery();
  loopend::g_planned = static_cast<uint16_t>(code);
  std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  rows.push_back({0, {}, RowInit::kNone, nullptr, loopend::QueuePlannedEnd});
  dos::Exit(static_cast<uint8_t>(RunShell(argc, argv, {rows, nullptr})));
}
