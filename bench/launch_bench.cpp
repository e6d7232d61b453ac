// A launch and the restart behind it, end to end in pc98: the test build's F10 launches a
// program that does nothing, the shell saves and ends, the batch file runs the program and
// starts the shell again with "R", which restores and paints. Each launch starts two host
// processes (the program and the shell), which BM_True in the host entry's benchmarks prices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenarios/pc98_process.h"
#include "tests/shell/plan_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLaunches = 8;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Seconds for one run of pc98 that boots the shell and carries out launches launches.
double TimedRun(const std::string& dir, int launches) {
  std::string plan = "open A:\\NAVORA\\DESKTOP\\*.*\r\n", script = "wait 2000\nkey F10\nwait 2000\n";
  for (int i = 0; i < launches; ++i) {
    plan += "launch A:\\|NOP|\r\n";
    script += "key F10\nwait 4000\n";
  }
  Write(dir + "/m/drive-a/PLAN.TXT", plan);
  Write(dir + "/script", script);
  const auto start = std::chrono::steady_clock::now();
  const int status = RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}, nullptr, {}, dir + "/bin/pc98");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Every launch was taken, so every restart answered F10 again.
  std::ifstream left(dir + "/m/drive-a/PLAN.TXT", std::ios::binary);
  const bool all_taken = left.peek() == std::ifstream::traits_type::eof();
  return status == 0 && all_taken ? took.count() : -1;
}

// Manual time: one launch's share of a run with eight, less the run without any.
void BM_LaunchToTheRestoredShell(benchmark::State& state) {
  std::string dir = "/tmp/launch-bench-XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  PreparePlanMachine(dir);
  Write(dir + "/m/machine.cfg", "drive A: drive-a\nprogram NOP /bin/true\n");
  for (auto _ : state) {
    const double none = TimedRun(dir, 0), some = TimedRun(dir, kLaunches);
    if (none < 0 || some < 0) {
      state.SkipWithError("the run failed");
      break;
    }
    state.SetIterationTime((some - none) / kLaunches);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_LaunchToTheRestoredShell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
