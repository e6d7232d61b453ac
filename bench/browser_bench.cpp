// The browser on a file of a hundred full blocks (about 300 KB): opening it (the index of
// the whole file, the first block and the first window; then closing it again) must stay
// within 20 ms, and one line down (a row formatted, the text scrolled by a row and painted)
// within 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_drive.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "tools/browser.h"
#include "tools/openers.h"
#include "tools/tool_classes.h"
#include "window/client_calls.h"
#include "window/dialogs.h"
#include "window/frame_proc.h"
#include "window/window_manager.h"

namespace {

constexpr uint16_t kDown = 0x3D00;
constexpr int kLines = 100 * 99;  // 99 lines of 30 characters fill a block

void StartBrowsers() {
  StartBenchMachine("browser-bench", [](const std::string& a) {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += std::to_string(100000 + i) + std::string(24, '-') + "\r\n";
    WriteHostFile(a + "/BIG.TXT", text.c_str());
  });
  ResetMainLoop();
  StartWindowServices();
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(CLS_CLOSE_BOX, -1, CloseBoxProc);
  RegisterClassProc(CLS_TOOL_BROWSER, -1, BrowserProc);
  RegisterClassProc(CLS_TOOL_BROWSER, -1, FrameProc);
  SendToClass(CLS_TOOL_BROWSER, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
}

WindowHandle OpenBig() {
  OpenHelpBrowser("A:\\BIG.TXT");
  while (DispatchNextEvent() == 1) {
  }
  for (const WindowRecord& r : WmState().records)
    if (r.state == kWindowVisible && HandleClass(r.handle) == CLS_TOOL_BROWSER) return r.handle;
  std::abort();
}

void BM_OpenA300KbFile(benchmark::State& state) {
  StartBrowsers();
  for (auto _ : state) {
    const WindowHandle w = OpenBig();
    SendMessage(w, MSG_DESTROY, 0, 0);
  }
}
BENCHMARK(BM_OpenA300KbFile)->Unit(benchmark::kMillisecond);

void BM_OneLineDown(benchmark::State& state) {
  StartBrowsers();
  const WindowHandle w = OpenBig();
  RepaintScreen();
  int moved = 0;
  for (auto _ : state) {
    SendMessage(w, MSG_KEY, kDown, 0);
    if (++moved == kLines - 30) {
      state.PauseTiming();
      SendMessage(w, MSG_KEY, 'T', 0);
      moved = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_OneLineDown)->Unit(benchmark::kMicrosecond);

}  // namespace
