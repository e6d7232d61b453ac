// A full-screen repaint: the whole screen freed and one pass over 8 overlapping windows with
// 6 filling controls each, shadows on. It follows every close, drop and scheme change, so it
// must stay far below a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kWindowClass = 300, kControlClass = 301;

int32_t WindowProc(MessageFrame) { return kDone; }

// A control fills what it is given, as the controls' tiles do.
int32_t FillingControlProc(MessageFrame f) {
  if (f.message == MSG_PAINT || f.message == MSG_PAINT_ACTIVE) {
    const WindowHandle self = static_cast<WindowHandle>(
        MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
    FillRects(self, f.wparam, LParamToPtr<PixelRect>(f.lparam), 0x3F);
  }
  return kDone;
}

void BM_FullScreenRepaintOfEightWindows(benchmark::State& state) {
  StartBenchWindowProgram("repaint-bench");
  RegisterClassProc(kWindowClass, -1, WindowProc);
  RegisterClassProc(kControlClass, -1, FillingControlProc);
  // A cascade of 320 x 200 windows, 40 pixels apart, each with a row of six buttons.
  for (int i = 0; i < 8; ++i) {
    const auto x = static_cast<int16_t>(16 + 40 * i), y = static_cast<int16_t>(16 + 24 * i);
    const WindowHandle w = CreateWindow(kWindowClass, WS_VISIBLE, x, y, 320, 200, -1, 0, 0);
    for (int k = 0; k < 6; ++k)
      CreateWindow(kControlClass, WS_VISIBLE, static_cast<int16_t>(x + 16 + 48 * k), static_cast<int16_t>(y + 32), 40,
                   24, 0x3F, static_cast<uint8_t>(k + 1), w);
  }
  WmState().shadow = 1;
  for (auto _ : state) {
    InvalidateWindow(-1, 0, 0, 0, 0);
    benchmark::DoNotOptimize(RepaintScreen());
  }
}
BENCHMARK(BM_FullScreenRepaintOfEightWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
