// The dust bag beside the plain tree operations on the same files: a hundred files of 4 KB
// moved into the bag and restored, against the same files moved to another directory and
// back with CopyTree and DeleteTree; and the bag's emptying of a thousand entries (its last
// animation step), against DeleteTree of a thousand files. The header and the free-name probe
// of each entry must not show beside the copies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_drive.h"
#include "shell/dust_bag.h"
#include "shell/file_copy.h"
#include "window/window_ids.h"

namespace {

constexpr int kMovedFiles = 100;
constexpr int kEntries = 1000;

// Drive A:'s host directory.
std::string g_drive_a;

void WriteBytes(const std::string& path, const std::string& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string Name(const char* dir, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s\\F%03d.DAT", dir, i);
  return name;
}

// A:\SRC with the hundred files, the bag A:\DUST\ and an empty A:\MID.
void StartDustMachine() {
  StartBenchMachine("dust-bench", [](const std::string& a) {
    g_drive_a = a;
    WriteHostFile(a + "/NAVORA.INI",
                  "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n[FOLDER]\r\nDUST_DIRECTRY=A:\\DUST\\\r\n");
    for (const char* dir : {"/SRC", "/DUST", "/MID", "/WORK", "/PLAIN"}) mkdir((a + dir).c_str(), 0777);
    const std::string data(4096, 'd');
    for (int i = 0; i < kMovedFiles; ++i) WriteBytes(a + "/" + Name("SRC", i).replace(3, 1, "/"), data);
  });
  StartCoreServices();
  ResetDustBag();
}

// The names that pattern matches, walked to the find's end.
std::vector<std::string> Found(const std::string& pattern) {
  std::vector<std::string> names;
  uint8_t record[dos::kFindDataSize];
  for (int32_t e = DosFindFile(pattern, 0, 0x37, record, sizeof record); e == 0;
       e = DosFindFile(pattern, 1, 0x37, record, sizeof record))
    if (!(record[dos::kFindAttr] & dos::kDirectory)) names.emplace_back(reinterpret_cast<const char*>(record + dos::kFindName));
  return names;
}

void BM_AHundredFilesIntoTheBagAndBack(benchmark::State& state) {
  StartDustMachine();
  for (auto _ : state) {
    AllocCopyBuffer();
    DustEntryName name{};
    for (int i = 0; i < kMovedFiles; ++i)
      if (MoveFileToDust(&name, Name("A:\\SRC", i).c_str()) != 0) state.SkipWithError("a move failed");
    // The entries in the order of their names, which is the order of the moves.
    const std::vector<std::string> entries = Found("A:\\DUST\\*.*");
    for (int i = 0; i < kMovedFiles; ++i) {
      const std::string entry = "A:\\DUST\\" + entries[static_cast<size_t>(i)];
      if (CopyFileFromDust(Name("A:\\SRC", i).c_str(), entry.c_str()) != 0 || dos::Delete(entry) != dos::kOk)
        state.SkipWithError("a restore failed");
    }
    FreeCopyBuffer();
  }
}
BENCHMARK(BM_AHundredFilesIntoTheBagAndBack)->Unit(benchmark::kMillisecond);

void BM_AHundredFilesToAnotherDirectoryAndBack(benchmark::State& state) {
  StartDustMachine();
  for (auto _ : state) {
    AllocCopyBuffer();
    for (const auto& [from, to] : {std::pair{"A:\\SRC\\", "A:\\MID\\"}, std::pair{"A:\\MID\\", "A:\\SRC\\"}}) {
      if (CopyTree(to, std::string(from) + "*.*", 0) != 0) state.SkipWithError("a copy failed");
      DeleteTree(std::string(from) + "*.*", 0);
    }
    FreeCopyBuffer();
  }
}
BENCHMARK(BM_AHundredFilesToAnotherDirectoryAndBack)->Unit(benchmark::kMillisecond);

// The thousand files made anew before each run, outside the timing.
void MakeThousandFiles(const std::string& dir) {
  const std::string entry = "A:\\SRC\\F000.DAT" + std::string(kDustHeaderSize - 15, '\0') + "data";
  for (int i = 0; i < kEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/1CA351EF.%03d", i);
    WriteBytes(g_drive_a + dir + name, entry);
  }
}

void BM_EmptyingAThousandEntries(benchmark::State& state) {
  StartDustMachine();
  const MessageFrame empty{CLS_DUST_BAG, 0x6300, DUST_EMPTY, 552, 336, 64, 48, 0, 0, 0};
  const MessageFrame tick{CLS_DUST_BAG, 0x6300, MSG_TIMER, 552, 336, 64, 48, 0, 1, 0};
  for (auto _ : state) {
    state.PauseTiming();
    MakeThousandFiles("/DUST");
    CountDustEntries();
    DustBagProc(empty);
    // The frames before the last show pictures only.
    for (int frame = 1; frame < 6; ++frame) DustBagProc(tick);
    state.ResumeTiming();
    DustBagProc(tick);
    if (GetDustEntryCount() != 0) state.SkipWithError("the bag was not emptied");
  }
}
BENCHMARK(BM_EmptyingAThousandEntries)->Unit(benchmark::kMillisecond);

void BM_DeleteTreeOfAThousandFiles(benchmark::State& state) {
  StartDustMachine();
  for (auto _ : state) {
    state.PauseTiming();
    MakeThousandFiles("/PLAIN");
    state.ResumeTiming();
    DeleteTree("A:\\PLAIN\\*.*", 1);
  }
}
BENCHMARK(BM_DeleteTreeOfAThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace
