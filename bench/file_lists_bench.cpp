// Reading a folder of a thousand files into a file list and sorting it by name, beside the
// plain DOS find loop over the same folder that the read is made of.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "bench/bench_drive.h"
#include "core/file_service.h"
#include "shell/file_lists.h"
#include "shell/folder_reading.h"

namespace {

constexpr char kFolder[] = "A:\\BIG\\*.*";

void Start() {
  StartServicesOverAThousandFiles();
  InitFileLists();
}

void BM_FindLoopOverAThousandFiles(benchmark::State& state) {
  Start();
  uint8_t record[dos::kFindDataSize];
  for (auto _ : state) {
    int n = 0;
    for (int32_t e = DosFindFile(kFolder, 0, 0x37, record, sizeof record); e == 0;
         e = DosFindFile(kFolder, 1, 0x37, record, sizeof record))
      ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FindLoopOverAThousandFiles)->Unit(benchmark::kMillisecond);

void BM_ReadFolderListOfAThousandFiles(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    int16_t count = 0;
    const int32_t list = ReadFolderList(kFolder, &count);
    if (count != 1000) state.SkipWithError("the list misses files");
    FreeFileList(list);
  }
}
BENCHMARK(BM_ReadFolderListOfAThousandFiles)->Unit(benchmark::kMillisecond);

// Each round sorts the items from the same shuffled order.
void BM_SortFileListOfAThousandFilesByName(benchmark::State& state) {
  Start();
  int16_t count = 0;
  const int32_t list = ReadFolderList(kFolder, &count);
  FileList& l = *GetFileList(list);
  std::mt19937 random;
  for (auto _ : state) {
    state.PauseTiming();
    random.seed(1);
    std::shuffle(l.item_data, l.item_data + l.count, random);
    state.ResumeTiming();
    SortFileList(list, 0);
  }
  FreeFileList(list);
}
BENCHMARK(BM_SortFileListOfAThousandFilesByName)->Unit(benchmark::kMillisecond);

}  // namespace
