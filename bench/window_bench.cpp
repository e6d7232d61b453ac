// Cost of one delivery to a control: every key and mouse event takes this path, so a
// control that passes the message on must not make a frame late.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "window/client_calls.h"

namespace {

constexpr int16_t kWindowClass = 300, kControlClass = 301;

int32_t PassToOwner(MessageFrame) { return kPassToOwner; }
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
    RegisterClassProc(kWindowClass, -1, Handled);
    RegisterClassProc(kControlClass, -1, PassToOwner);
  }
  SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  ResetWindowManagerState();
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

}  // namespace
