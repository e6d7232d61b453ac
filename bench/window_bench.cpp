// Cost of one delivery to a control (every key and mouse event takes this path), of a
// window's same-size move (the end of a drag) and of a dialog's making and unmaking: each
// must show within a frame. A pointer move, routed and with the cursor drawn again, must cost
// little of a core at the thousand moves a second of a relative-mode mouse.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/input_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "core/graphics.h"
#include "platform/mouse.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kWindowClass = 300, kControlClass = 301;

int32_t PassToOwner(MessageFrame f) { return f.message == MSG_CREATE ? kDone : kPassToOwner; }
int32_t Handled(MessageFrame) { return kDone; }

// A window with count controls of one number, each passing the message on; the newest.
WindowHandle WindowWithControls(int count) {
  static bool started = false;
  if (!started) {
    started = true;
    StartBenchMachine("window-bench", [](const std::string&) {});
    ivt::ResetThunks();
    ResetMessageBus();
    InstallServiceVector(CoreDispatch);
    RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
    RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    RegisterClassProc(kWindowClass, -1, Handled);
    RegisterClassProc(kControlClass, -1, PassToOwner);
  }
  SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  WindowRecord& rec = WmState().records[0];
  rec.state = kWindowVisible;
  rec.handle = MakeWindowHandle(kWindowClass, 0, 0);
  rec.text_slots.fill(kNoHandle);
  AppendToZOrder(rec.handle);
  ControlRecord c{};
  c.set_state(kWindowVisible);
  c.set_handle(MakeWindowHandle(kControlClass, 0, 7));
  for (int i = 0; i < count; ++i) AppendControl(0, c);
  return c.handle();
}

void BM_SendThroughControlsToTheOwner(benchmark::State& state) {
  const WindowHandle newest = WindowWithControls(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(newest, 7, 'k', 0));
}
BENCHMARK(BM_SendThroughControlsToTheOwner)->Arg(3)->Arg(256);

void BM_SameSizeMove(benchmark::State& state) {
  WindowWithControls(0);
  const WindowHandle w = CreateWindow(kWindowClass, WS_VISIBLE, 64, 48, 320, 192, -1, 0, 0);
  int16_t x = 64;
  for (auto _ : state) {
    x = x == 64 ? 72 : 64;
    benchmark::DoNotOptimize(MoveWindow(w, x, 48, 320, 192));
  }
}
BENCHMARK(BM_SameSizeMove);

void BM_WindowWithTwentyControlsMadeAndDestroyed(benchmark::State& state) {
  WindowWithControls(0);
  DestroyWindow(MakeWindowHandle(kWindowClass, 0, 0));
  for (auto _ : state) {
    const WindowHandle w = CreateWindow(kWindowClass, WS_VISIBLE, 64, 48, 320, 192, -1, 0, 0);
    for (uint8_t n = 1; n <= 20; ++n) CreateWindow(kControlClass, WS_VISIBLE, 72, 64, 64, 16, -1, n, w);
    DestroyWindow(w);
  }
}
BENCHMARK(BM_WindowWithTwentyControlsMadeAndDestroyed);

// Each iteration is one turn of the loop for a move: erase, route, draw at the new place.
// A path of 1,000 places crosses a full-screen window of 50 controls (a grid of 10 x 5).
void BM_MouseMoveRoutedAndCursorRedrawn(benchmark::State& state) {
  WindowWithControls(0);
  WindowRecord& rec = WmState().records[0];
  rec.w = 640;
  rec.h = 400;
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
  SetCellOwner(HiWord(rec.handle), 0, 0, kCellColumns - 1, kCellRows - 1);
  for (int i = 0; i < 50; ++i) {
    ControlRecord c{};
    c.set_state(kWindowVisible);
    c.set_handle(MakeWindowHandle(kControlClass, 0, static_cast<uint8_t>(i + 1)));
    c.set_rect(static_cast<int16_t>(i % 10 * 64 + 8), static_cast<int16_t>(i / 10 * 80 + 8), 48, 64);
    AppendControl(0, c);
    SetCellOwner(HiWord(c.handle()), c.x() / 8, c.y() / 8, (c.x() + c.w()) / 8 - 1, (c.y() + c.h()) / 8 - 1);
  }
  int step = 0;
  for (auto _ : state) {
    const auto x = static_cast<int16_t>(step * 7 % 640), y = static_cast<int16_t>(step * 3 % 400);
    step = (step + 1) % 1000;
    mouse::ApplyHostEvent({0, hostinput::kMouseMove, 0, x, y});
    EraseMouseCursor();
    benchmark::DoNotOptimize(SendToClass(SVC_WINDOW, 0, MSG_MOUSE, 0, 0, 0, 0, 0, MOUSE_MOVE << 8,
                                         MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x))));
    UpdateMouseCursor();
  }
}
BENCHMARK(BM_MouseMoveRoutedAndCursorRedrawn);

}  // namespace
