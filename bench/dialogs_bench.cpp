// A Yes/No box opened over a desktop and closed by a queued Esc: the drain, the box with its
// buttons and close box, the repaint that paints it and the one that takes it away again, the
// icon and the glyphs. The user must see it at once.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "tests/core/icon_file.h"
#include "window/client_calls.h"
#include "window/dialogs.h"
#include "window/push_button.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kDesktopClass = 300;

int32_t Desktop(MessageFrame) { return kDone; }

// Once a box stands, one Esc as the keyboard gives it; nothing otherwise.
bool g_esc_sent = false;
int32_t EscSource(MessageFrame f) {
  if (f.message != EVT_GET) return kPassOn;
  bool box = false;
  for (const WindowRecord& r : WmState().records)
    box = box || (r.state == kWindowVisible && HandleClass(r.handle) >= 1024 && HandleClass(r.handle) != CLS_CLOSE_BOX);
  if (!box || g_esc_sent) return kPassOn;
  g_esc_sent = true;
  *LParamToPtr<EventRecord>(f.lparam) = {kDeliverToClass, SVC_WINDOW, MSG_KEY, 27, 0};
  return kDone;
}

void StartDesktop() {
  StartBenchMachine("dialogs-bench", [](const std::string& a) {
    WriteHostFile(a + "/NAVORA.INI", "[WORK]\r\nWORKPATH=A:\\\r\nICONPATH=A:\\\r\n");
    IconPicture q{};
    for (int y = 4; y < 28; ++y)
      for (int x = 4; x < 28; ++x) q.index[y][x] = static_cast<uint8_t>((x + y) % 16);
    const std::string file = MakeIconFile(q);
    if (FILE* f = std::fopen((a + "/Q.ICO").c_str(), "wb")) {
      std::fwrite(file.data(), 1, file.size(), f);
      std::fclose(f);
    }
  });
  dos::SetMasterVariable("NVR_INI", "A:\\");
  ResetMainLoop();
  StartWindowServices();
  RegisterClassProc(SVC_INPUT, -1, EscSource);
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
  RegisterClassProc(CLS_BUTTON, -1, ButtonProc);
  RegisterClassProc(CLS_CLOSE_BOX, -1, CloseBoxProc);
  RegisterClassProc(kDesktopClass, -1, Desktop);
  CreateWindow(kDesktopClass, WS_VISIBLE | WS_OWN_FRAME, 0, 0, 640, 400, 0x33, 0, 0);
  while (DispatchNextEvent() == 1) {
  }
}

void BM_YesNoBoxOpenedAndClosedByEsc(benchmark::State& state) {
  StartDesktop();
  for (auto _ : state) {
    g_esc_sent = false;
    benchmark::DoNotOptimize(MessageBox("System", "ABCDEFGHIJ", nullptr, 0, MB_YES | MB_NO));
    // The repaint of what the box covered.
    while (DispatchNextEvent() == 1) {
    }
  }
}
BENCHMARK(BM_YesNoBoxOpenedAndClosedByEsc)->Unit(benchmark::kMicrosecond);

}  // namespace
