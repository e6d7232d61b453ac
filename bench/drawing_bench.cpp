#include <benchmark/benchmark.h>

#include <cstring>

#include "core/drawing.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mem.h"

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

// The yardstick of the block move: a memmove of as many bytes, the four planes and the
// characters and attributes of the text screen, each by one row (a memmove onto itself
// may return at once).
void BM_MemmoveFullScreen(benchmark::State& state) {
  FreshScreen();
  uint8_t* text = machine::Get().memory + 0xA0000;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) std::memmove(display::Plane(k), display::Plane(k) + 80, mem::kPlaneShown);
    std::memmove(text, text + 160, 4000);
    std::memmove(text + 0x2000, text + 0x2000 + 160, 4000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_MemmoveFullScreen);

void BM_ClearGraphics(benchmark::State& state) {
  FreshScreen();
  for (auto _ : state) ClearGraphics();
  state.SetBytesProcessed(state.iterations() * 4 * mem::kPlaneBytes);
}
BENCHMARK(BM_ClearGraphics);

}  // namespace
