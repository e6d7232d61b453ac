// One key read from a settings file of the usual size, as every component does at start-up.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings_file.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "bench/bench_drive.h"

namespace {

void SettingsMachine() {
  static bool made = false;
  if (made) return;
  made = true;
  StartBenchMachine("ini-bench", [](const std::string& a) {
    // Twenty sections of six keys; the key read lies in the last one.
    if (FILE* f = std::fopen((a + "/NAVORA.INI").c_str(), "w")) {
      for (int s = 0; s < 20; ++s) {
        std::fprintf(f, "[SECTION%d]\r\n", s);
        for (int k = 0; k < 6; ++k) std::fprintf(f, "KEY%d=value of key %d in section %d\r\n", k, k, s);
        std::fputs("\r\n", f);
      }
      std::fclose(f);
    }
  });
}

void BM_ReadIniValue(benchmark::State& state) {
  SettingsMachine();
  char out[129];
  for (auto _ : state) {
    if (ReadIniValue("SECTION19", "KEY5", out, sizeof out) != 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ReadIniValue)->Unit(benchmark::kMicrosecond);

}  // namespace
