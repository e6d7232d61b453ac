// Listing and looking up names in a folder of a thousand files, as a folder window does.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "bench/bench_drive.h"

namespace {

// The host directory of the thousand files.
const std::string& ThousandFiles() {
  static std::string big;
  if (!big.empty()) return big;
  StartBenchMachine("dos-bench", [](const std::string& a) {
    big = a + "/big";
    mkdir(big.c_str(), 0777);
    for (int i = 0; i < 1000; ++i) {
      const std::string name = a + "/big/file" + std::to_string(i) + ".dat";
      if (FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
    }
  });
  return big;
}

void BM_ListAThousandFiles(benchmark::State& state) {
  ThousandFiles();
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  for (auto _ : state) {
    int n = 0;
    for (dos::Error e = dos::FindFirst("A:\\BIG\\*.*", 0x37); e == dos::kOk; e = dos::FindNext()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ListAThousandFiles);

// The yardstick of the listing: a readdir of the same host directory.
void BM_ReaddirAThousandFiles(benchmark::State& state) {
  const std::string& big = ThousandFiles();
  for (auto _ : state) {
    int n = 0;
    if (DIR* d = opendir(big.c_str())) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReaddirAThousandFiles);

// What the listing cannot go below: a readdir and one stat of each entry, by name within
// the open directory.
void BM_ReaddirAndStatAThousandFiles(benchmark::State& state) {
  const std::string& big = ThousandFiles();
  for (auto _ : state) {
    int n = 0;
    if (DIR* d = opendir(big.c_str())) {
      struct stat st {};
      while (dirent* e = readdir(d)) n += fstatat(dirfd(d), e->d_name, &st, 0) == 0;
      closedir(d);
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReaddirAndStatAThousandFiles);

void BM_OpenInAThousandFiles(benchmark::State& state) {
  ThousandFiles();
  for (auto _ : state) {
    uint16_t h = 0;
    if (dos::Open("A:\\BIG\\FILE500.DAT", dos::kOpenRead, &h) == dos::kOk) dos::Close(h);
  }
}
BENCHMARK(BM_OpenInAThousandFiles);

}  // namespace
