// The launch's swap of a few hundred blocks to memory.swp and the restart's swap back.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "bench/bench_drive.h"

namespace {

// The static flag keeps one machine for the whole process, because the library calls each
// benchmark function several times and both benchmarks start here. The heap is not renewed at this
// point; Fill does that.
void SwapMachine() {
  static bool made = false;
  if (made) return;
  made = true;
  StartBenchMachine("mem-bench", [](const std::string& a) {
    mkdir((a + "/WORK").c_str(), 0777);
    if (FILE* f = std::fopen((a + "/NAVORA.INI").c_str(), "w")) {
      std::fputs("[WORK]\r\nWORKPATH=A:\\WORK\\\r\n", f);
      std::fclose(f);
    }
  });
  ivt::ResetThunks();
  ResetMessageBus();
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
}

int32_t Send(uint16_t message, uint16_t wparam = 0) {
  return SendToClass(SVC_MEMORY, 0, message, 0, 0, 0, 0, 0, wparam, 0);
}

// A fresh heap of count blocks of size bytes each, every one holding something.
void Fill(int count, uint16_t size) {
  // MSG_CREATE with wparam 0 starts an empty heap, so the blocks of earlier iterations don't pile
  // up.
  Send(MSG_CREATE);
  for (int i = 0; i < count; ++i) {
    const MemHandle h = AllocHandle(size, 0);
    // memset keeps only the low byte of i: block 255 is filled with 0xFF, block 256 with 0 again.
    std::memset(LockHandle(h), i, size);
    UnlockHandle(h);
  }
}

void BM_SwapOut(benchmark::State& state) {
  SwapMachine();
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    Fill(count, size);
    state.ResumeTiming();
    if (Send(MSG_SAVE_STATE) != 0) state.SkipWithError("save failed");
  }
}
// 300 blocks hold 307,200 bytes at 1024 each but 19,200 at 64, so the pair separates the cost per
// byte from the cost per block.
BENCHMARK(BM_SwapOut)->Args({300, 1024})->Args({300, 64})->Unit(benchmark::kMicrosecond);

void BM_SwapIn(benchmark::State& state) {
  SwapMachine();
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    Fill(count, size);
    // Untimed, this save writes the state that the timed restart below reads back.
    Send(MSG_SAVE_STATE);
    state.ResumeTiming();
    // MEM_CREATE_RESTART turns the same message that empties the heap in Fill into a restore.
    if (Send(MSG_CREATE, MEM_CREATE_RESTART) != 0) state.SkipWithError("restore failed");
  }
}
BENCHMARK(BM_SwapIn)->Args({300, 1024})->Args({300, 64})->Unit(benchmark::kMicrosecond);

}  // namespace
