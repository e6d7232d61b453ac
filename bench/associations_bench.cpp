// The association lookups at their slowest: a name that 63 rows refuse before the catch-all
// takes it, alone and over a folder read of a thousand files, beside the built-in table's
// two rows.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_drive.h"
#include "shell/file_lists.h"
#include "shell/folder_reading.h"
#include "shell/link_table.h"

namespace {

constexpr char kFolder[] = "A:\\BIG\\*.*";

// 62 patterns that no name of the folder matches, then "*.PGP" and the catch-all.
LinkTable FullTable() {
  LinkTable t = BuiltInLinkTable();
  t.file_count = kLinkSlots;
  for (int i = 0; i < kLinkSlots - 2; ++i) {
    AssocRow& row = t.file_rows[i];
    row = AssocRow{{}, 1, kNoLink};
    std::snprintf(row.pattern, sizeof row.pattern, "FILE%d?.Z%02d", i % 10, i);
  }
  t.file_rows[kLinkSlots - 2] = BuiltInLinkTable().file_rows[0];
  t.file_rows[kLinkSlots - 1] = BuiltInLinkTable().file_rows[1];
  return t;
}

void BM_LookupFileAssocPastSixtyThreeRows(benchmark::State& state) {
  CurrentLinkTable() = FullTable();
  char icon[kLinkNameSize], program[kLinkNameSize];
  for (auto _ : state) {
    if (LookupFileAssoc("FILE123.DAT", icon, program) != kLinkSlots - 1) state.SkipWithError("not the catch-all");
    benchmark::DoNotOptimize(icon);
  }
}
BENCHMARK(BM_LookupFileAssocPastSixtyThreeRows)->Unit(benchmark::kNanosecond);

// Argument 1: the full table; 0: the built-in one.
void BM_ReadAThousandFilesWithTheTable(benchmark::State& state) {
  StartServicesOverAThousandFiles();
  InitFileLists();
  CurrentLinkTable() = state.range(0) ? FullTable() : BuiltInLinkTable();
  for (auto _ : state) {
    int16_t count = 0;
    const int32_t list = ReadFolderList(kFolder, &count);
    if (count != 1000) state.SkipWithError("the list misses files");
    FreeFileList(list);
  }
}
BENCHMARK(BM_ReadAThousandFilesWithTheTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
