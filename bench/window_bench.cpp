// Cost of one delivery to a control (every key and mouse event takes this path), of a
// window's same-size move (the end of a drag) and of a dialog's making and unmaking: each
// must show within a frame.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "core/graphics.h"
#include "window/client_calls.h"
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

}  // namespace
