#include <benchmark/benchmark.h>

#include "core/drawing.h"
#include "platform/machine.h"

namespace {

void FreshScreen() {
  machine::CreateAnonymous(machine::DefaultProfile());
  SetCellOwner(kOwnerFree, 0, 0, kCellColumns - 1, kCellRows - 1);
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
}

void BM_FillHalftoneGrcgFullScreen(benchmark::State& state) {
  FreshScreen();
  for (auto _ : state) FillHalftoneGrcg(0, 0, kCellColumns - 1, kCellRows - 1, 0x5A);
  state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_FillHalftoneGrcgFullScreen);

void BM_MoveCellBlockFullScreen(benchmark::State& state) {
  FreshScreen();
  FillHalftoneGrcg(0, 0, kCellColumns - 1, kCellRows - 1, 0x5A);
  SaveOwnerMap();
  for (auto _ : state) MoveCellBlock(0, 0, 0, 0, kCellColumns, kCellRows);
  state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_MoveCellBlockFullScreen);

}  // namespace
