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

namespace {

void SettingsMachine() {
  static bool made = false;
  if (made) return;
  made = true;
  char base[] = "/tmp/ini-bench-XXXXXX";
  if (!mkdtemp(base)) std::abort();
  machine::CreateAnonymous(machine::DefaultProfile());
  clock::UseVirtualTime(0);
  machine_dir::Config c = machine_dir::Default(base);
  const std::string a = c.drives[0].host_dir;
  mkdir(a.c_str(), 0777);
  // Twenty sections of six keys; the key read lies in the last one.
  if (FILE* f = std::fopen((a + "/NAVORA.INI").c_str(), "w")) {
    for (int s = 0; s < 20; ++s) {
      std::fprintf(f, "[SECTION%d]\r\n", s);
      for (int k = 0; k < 6; ++k) std::fprintf(f, "KEY%d=value of key %d in section %d\r\n", k, k, s);
      std::fputs("\r\n", f);
    }
    std::fclose(f);
  }
  machine_dir::ApplyDrives(c);
  dos::StartProgram();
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
