// Copying a folder of 100 files of 64 KB: the shell's CopyTree beside the interpreter's COPY
// of the same files on the same machine, which it should stay within twice of.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>

#include "bench/bench_drive.h"
#include "platform/command.h"
#include "shell/file_copy.h"

namespace {

machine_dir::Config g_config;

void StartCopyMachine() {
  g_config = StartBenchMachine("copy-bench", [](const std::string& a) {
    for (const char* d : {"/SRC", "/DEST", "/WORK"}) mkdir((a + d).c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    const std::string data(64 * 1024, 'x');
    for (int i = 0; i < 100; ++i) WriteHostFile(a + "/SRC/F" + std::to_string(i) + ".DAT", data.c_str());
  });
  StartCoreServices();
}

void BM_CopyTreeOfAHundredFiles(benchmark::State& state) {
  StartCopyMachine();
  for (auto _ : state) {
    AllocCopyBuffer();
    if (CopyTree("A:\\DEST\\", "A:\\SRC\\*.*", 0) != 0) state.SkipWithError("the copy failed");
    FreeCopyBuffer();
  }
}
BENCHMARK(BM_CopyTreeOfAHundredFiles)->Unit(benchmark::kMillisecond);

void BM_InterpreterCopyOfAHundredFiles(benchmark::State& state) {
  StartCopyMachine();
  command::Begin(g_config);
  for (auto _ : state) command::RunLine("COPY A:\\SRC\\*.* A:\\DEST>NUL");
}
BENCHMARK(BM_InterpreterCopyOfAHundredFiles)->Unit(benchmark::kMillisecond);

}  // namespace
