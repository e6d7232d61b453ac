// Cost of one message over the bus with the registry as a full start-up leaves it, and of
// one poll that takes a posted message through the chain of event sources.
#include <benchmark/benchmark.h>

#include "core/main_loop.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "platform/machine.h"

namespace {

constexpr int16_t kMemoryService = 4;

int32_t PassOn(MessageFrame) { return kPassOn; }
int32_t Handled(MessageFrame) { return kDone; }
int32_t Delivered(WindowHandle, uint16_t, uint16_t, LParam) { return kDone; }

// 71 rows above the static four: memory first, the tools last.
void StartUpRegistry() {
  machine::CreateAnonymous(machine::DefaultProfile());
  ivt::ResetThunks();
  ResetMessageBus();
  ResetMainLoop();
  winsys::Install({.send_message = Delivered});
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(kMemoryService, -1, Handled);
  for (int i = 0; i < 2; ++i) RegisterClassProc(kMemoryService, -1, PassOn);
  for (int16_t id = 100; id < 163; ++id) RegisterClassProc(id, -1, PassOn);
  RegisterClassProc(SVC_INPUT, -1, PassOn);           // keyboard
  RegisterClassProc(SVC_INPUT, -1, PassOn);           // mouse and timers
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(SVC_INPUT, -1, PassOn);           // window manager
  RegisterClassProc(SVC_INPUT, -1, PassOn);           // screen saver
}

void BM_SendToOldestClass(benchmark::State& state) {
  StartUpRegistry();
  for (auto _ : state) benchmark::DoNotOptimize(SendToClass(kMemoryService, 0, 0x2006, 0, 0, 0, 0, 0, 0, 0));
}
BENCHMARK(BM_SendToOldestClass);

void BM_PollPostedMessage(benchmark::State& state) {
  StartUpRegistry();
  for (auto _ : state) {
    QueueMessage(0x02000115, 0x7000, 0, 0);
    benchmark::DoNotOptimize(DispatchNextEvent());
  }
}
BENCHMARK(BM_PollPostedMessage);

}  // namespace
