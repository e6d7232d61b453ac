// The menu bar's clock is redrawn every second by its timer: the date and time texts only,
// never the bar.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>

#include "bench/bench_drive.h"
#include "core/main_loop.h"
#include "shell/menu_bar.h"
#include "window/client_calls.h"

namespace {

// The order matters: settings and core services come first, then the window manager with its own
// MSG_CREATE, and the menu bar's class last.
void StartMenuBar() {
  StartBenchMachine("menu-bar-bench", [](const std::string& a) {
    mkdir((a + "/work").c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
  });
  StartCoreServices();
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
  SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProc);
  // No benchmark state is at hand here to report an error to, so a refused create ends the
  // process.
  if (SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != 0) std::abort();
}

void BM_OneClockRedraw(benchmark::State& state) {
  StartMenuBar();
  const WindowHandle bar = CreateWindow(CLS_MENU_BAR, 6, 0, 0, 640, 16, 0x3D, 0, 0);
  ShowWindow(bar);
  // One full paint before the loop keeps the bar's first drawing out of the measurement.
  SendToClass(SVC_WINDOW, 0, MSG_PAINT_ACTIVE, 0, 0, 0, 0, 0, 0, 0);
  // Sending the timer message directly spares the wait for a real second.
  for (auto _ : state) SendMessage(bar, MSG_TIMER, 0, 0);
}
BENCHMARK(BM_OneClockRedraw);

}  // namespace
