// A pulldown must keep up with the keys: opening the System menu to its painted rows, one
// cursor step and one scroll step of a long menu, each far inside one 50 ms key repeat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_drive.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "shell/menu_bar.h"
#include "shell/pulldown.h"
#include "window/client_calls.h"
#include "window/scroll_bar.h"

namespace {

constexpr uint16_t kDown = 0x3D00, kUp = 0x3A00;
constexpr int16_t kDesktopClass = 300;

int32_t Handled(MessageFrame) { return kDone; }

// The menu bar's part in opening a pulldown.
int32_t OpenLikeTheMenuBar(MessageFrame f) {
  if (f.message != MENU_OPEN) return kDone;
  const auto* request = LParamToPtr<const OpenMenuRequest>(f.lparam);
  const WindowHandle p = CreateWindow(CLS_PULLDOWN, WS_OWN_FRAME, request->x, request->y, 64, 64, f.e, 0, 0);
  SendMessage(p, MENU_SET_ITEMS, 0, PtrToLParam(request->table));
  ShowWindow(p);
  return kDone;
}

void Repaint() { SendToClass(SVC_WINDOW, 0, MSG_PAINT_ACTIVE, 0, 0, 0, 0, 0, 0, 0); }

void StartMenus() {
  StartBenchWindowProgram("pulldown-bench");
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
  SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_MENU_BAR, -1, OpenLikeTheMenuBar);
  RegisterClassProc(CLS_PULLDOWN, -1, PulldownProc);
  SendToClass(CLS_PULLDOWN, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  // The layout the menu bar reads from the settings without a graphic font.
  MenuBar().row_margin = 16;
  MenuBar().painter = 2;
  RegisterClassProc(kDesktopClass, -1, Handled);
  CreateWindow(kDesktopClass, WS_VISIBLE | WS_OWN_FRAME, 0, 0, 640, 400, -1, 0, 0);
  Repaint();
}

// n command rows of len bytes.
struct Rows {
  std::vector<std::string> texts;
  std::vector<MenuItem> rows;
  Rows(int n, size_t len) {
    for (int i = 0; i < n; ++i) texts.emplace_back(len, static_cast<char>('A' + i));
    for (const std::string& t : texts) rows.push_back(MenuItem{kItemCommand, t.c_str(), nullptr, 0, 0, 0, 0, 0, {}, {}});
    rows.push_back(MenuItem{kItemEnd, nullptr, nullptr, 0, 0, 0, 0, 0, {}, {}});
  }
};

WindowHandle Open(Rows& menu) {
  const OpenMenuRequest request{16, 16, menu.rows.data()};
  SendToClass(CLS_MENU_BAR, 0, MENU_OPEN, 0, 0, 0, 0, 0x3F, 0, PtrToLParam(&request));
  Repaint();
  return ThePulldownTable().window[0];
}

void Drain() {
  WindowHandle target;
  uint16_t message, wparam;
  LParam lparam;
  while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
}

void BM_OpenTheSystemMenuToItsPaintedRows(benchmark::State& state) {
  StartMenus();
  Rows system_menu(9, 34);
  for (auto _ : state) {
    Open(system_menu);
    state.PauseTiming();
    SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
    Drain();
    Repaint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTheSystemMenuToItsPaintedRows)->Unit(benchmark::kMicrosecond);

void BM_OneCursorStep(benchmark::State& state) {
  StartMenus();
  Rows system_menu(9, 34);
  const WindowHandle p = Open(system_menu);
  bool down = true;
  for (auto _ : state) {
    SendMessage(p, MSG_KEY, down ? kDown : kUp, 0);
    down = !down;
  }
}
BENCHMARK(BM_OneCursorStep)->Unit(benchmark::kMicrosecond);

// Down and Up in turn across the last visible row of 17: every step scrolls.
void BM_OneScrollStepOf17Rows(benchmark::State& state) {
  StartMenus();
  Rows long_menu(17, 20);
  const WindowHandle p = Open(long_menu);
  for (int i = 0; i < 16; ++i) SendMessage(p, MSG_KEY, kDown, 0);
  if (ThePulldownTable().top[0] != 1) state.SkipWithError("the menu did not scroll");
  for (auto _ : state) {
    // Up to the top row and back: one scroll down, one scroll up.
    state.PauseTiming();
    for (int i = 0; i < 15; ++i) SendMessage(p, MSG_KEY, kUp, 0);
    state.ResumeTiming();
    SendMessage(p, MSG_KEY, kUp, 0);
    state.PauseTiming();
    for (int i = 0; i < 15; ++i) SendMessage(p, MSG_KEY, kDown, 0);
    state.ResumeTiming();
    SendMessage(p, MSG_KEY, kDown, 0);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OneScrollStepOf17Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
