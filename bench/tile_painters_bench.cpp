#include <benchmark/benchmark.h>

#include "core/graphics.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/sjis.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr WindowHandle kWindow = static_cast<WindowHandle>(0x0100'0400);
constexpr OwnerWord kOther = 0x0200;

// A machine with the graphics service on the bus, the clip on the whole screen.
void FreshProgram() {
  machine::CreateAnonymous(machine::DefaultProfile());
  ivt::ResetThunks();
  ResetMessageBus();
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
}

int PaintFrame() {
  PixelRect out[kRectListSize];
  int n = 0, total = 0;
  do {
    n = PaintWindowFrame(kWindow, MSG_PAINT_ACTIVE, 0, 0, 640, 392, 0xFF, out, 0x3F, "  Navora  ", 0x00, 0xF3);
    total += n;
  } while (n == kRectListSize);
  return total;
}

// The repaint of a whole-screen window: frame, caption and the client's fill.
void BM_PaintWindowFrameFullScreenWithFill(benchmark::State& state) {
  FreshProgram();
  for (auto _ : state) {
    SetCellOwner(kOwnerFree, 0, 0, 79, 48);
    benchmark::DoNotOptimize(PaintFrame());
  }
}
BENCHMARK(BM_PaintWindowFrameFullScreenWithFill);

// The same window with its client covered: the frame and caption alone.
void BM_PaintWindowFrameAlone(benchmark::State& state) {
  FreshProgram();
  for (auto _ : state) {
    SetCellOwner(kOther, 1, 2, 78, 47);
    SetCellOwner(kOwnerFree, 0, 0, 79, 1);
    SetCellOwner(kOwnerFree, 0, 2, 0, 48);
    SetCellOwner(kOwnerFree, 79, 2, 79, 48);
    SetCellOwner(kOwnerFree, 1, 48, 78, 48);
    benchmark::DoNotOptimize(PaintFrame());
  }
}
BENCHMARK(BM_PaintWindowFrameAlone);

// The menu bar's strip with six titles of two kanji each.
void BM_MenuStripWithSixKanjiTitles(benchmark::State& state) {
  FreshProgram();
  SetCellOwner(0x0300, 0, 0, 79, 1);
  const WindowHandle bar = static_cast<WindowHandle>(0x0300'0400);
  const PixelRect strip = {0, 0, 639, 15};
  const char* const titles[] = {"書類"_sj, "表示"_sj, "操作"_sj, "道具"_sj, "設定"_sj, "終了"_sj};
  for (auto _ : state) {
    PaintBar(bar, 0, 0, 640, 16, 0x3F, 1, &strip);
    for (int i = 0; i < 6; ++i) {
      const auto x = static_cast<int16_t>(16 + 56 * i);
      const PixelRect title = {x, 0, static_cast<int16_t>(x + 47), 15};
      PaintTextBar(bar, x, 0, 48, 16, 0x00, 0x3F, titles[i], 1, &title);
    }
  }
}
BENCHMARK(BM_MenuStripWithSixKanjiTitles);

}  // namespace
