// A folder of a thousand files listed through the file service, as the shell's file
// pickers and queries do: one FILE_FIND message per name.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/file_service.h"

namespace {

void BM_FindAThousandFilesThroughTheService(benchmark::State& state) {
  StartServicesOverAThousandFiles();
  char found[kFoundPathSize];
  for (auto _ : state) {
    int n = 0;
    for (uint16_t next = 0; FsFindPath("A:\\BIG\\*.DAT", next, found, sizeof found) == 0; next = 1) ++n;
    if (n != 1000) state.SkipWithError("not every file was found");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAThousandFilesThroughTheService)->Unit(benchmark::kMillisecond);

}  // namespace
