// Cost of the polls that the main loop makes most: one that finds no input at all, with and
// without the screen saver in front of the sources, and one that turns a mouse move from the
// ring into an event.
#include <benchmark/benchmark.h>

#include "core/device_layer.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "shell/screen_saver.h"

namespace {

void InputChain() {
  machine::CreateAnonymous(machine::DefaultProfile());
  ivt::ResetThunks();
  ResetMessageBus();
  ResetMainLoop();
  ResetDeviceLayer();
  ResetInputService();
  winsys::Install({});
  InstallServiceVector(CoreDispatch);
  mouse::Reset();
  InstallFunctionKeys();
  DisableKeyboardIrq();
  RegisterClassProc(SVC_INPUT, -1, KeyboardInputProc);
  RegisterClassProc(SVC_INPUT, -1, MouseInputProc);
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  InstallMouseHandler();
}

int32_t Poll() {
  EventRecord r{};
  return SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&r));
}

void BM_PollWithNoInput(benchmark::State& state) {
  InputChain();
  for (auto _ : state) benchmark::DoNotOptimize(Poll());
}
BENCHMARK(BM_PollWithNoInput);

// The screen saver, the newest source, asks the others first and then lets the poll go on
// to them: an empty poll asks each of them twice.
void BM_PollWithNoInputThroughTheSaver(benchmark::State& state) {
  InputChain();
  RegisterClassProc(SVC_INPUT, -1, ScreenSaverProc);
  for (auto _ : state) benchmark::DoNotOptimize(Poll());
}
BENCHMARK(BM_PollWithNoInputThroughTheSaver);

void BM_PollMouseMove(benchmark::State& state) {
  InputChain();
  int16_t x = 0;
  for (auto _ : state) {
    cpu::Regs r;
    r.ax = kMouseMoved;
    r.cx = static_cast<uint16_t>(x = static_cast<int16_t>((x + 1) % 640));
    r.dx = 100;
    cpu::Cli();
    MouseEventCallback(r);
    cpu::Sti();
    benchmark::DoNotOptimize(Poll());
  }
}
BENCHMARK(BM_PollMouseMove);

}  // namespace
