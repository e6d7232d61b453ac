// A held trough press repeats every 50 ms, and each repeat is a page step: the press routed
// to the list box's bar (hit test, capture), its notification bubbled into the list, the
// thumb moved and twenty rows painted at once. At the end of a list of 1,000 items, where
// finding the top row walks the most, that must stay far inside one 16.7 ms refresh; so must
// a caller's adoption of 1,000 items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/ivt.h"
#include "window/client_calls.h"
#include "window/list_box.h"
#include "window/scroll_bar.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kWindowClass = 300;
constexpr int kItems = 1000, kRows = 20;
constexpr int16_t kListX = 64, kListY = 16, kListW = 320;

int32_t Handled(MessageFrame) { return kDone; }

// The packed items "Item 0000" to "Item 0999".
std::string ItemBytes() {
  std::string bytes;
  char text[16];
  for (int i = 0; i < kItems; ++i) {
    std::snprintf(text, sizeof text, "Item %04d", i);
    bytes += '\0';
    bytes += text;
    bytes += '\0';
  }
  return bytes;
}

void Adopt(WindowHandle list, const std::string& bytes) {
  MemHandle block = AllocHandle(static_cast<uint16_t>(bytes.size()), 0);
  std::memcpy(LockHandle(block), bytes.data(), bytes.size());
  UnlockHandle(block);
  SendMessage(list, CTL_SET_BUFFER, 0, PtrToLParam(&block));
  const int16_t count = kItems;
  SendMessage(list, CTL_SET_ITEM_COUNT, 0, PtrToLParam(&count));
}

// The pass that a pending repaint gets at the next poll: the list and its bar claim their
// cells again.
void Repaint() { SendToClass(SVC_WINDOW, 0, MSG_PAINT_ACTIVE, 0, 0, 0, 0, 0, 0, 0); }

// A window holding a list box of 20 rows.
WindowHandle ListInWindow() {
  StartBenchWindowProgram("list-box-bench");
  RegisterClassProc(CLS_CHILD_VSCROLL_BAR, -1, VScrollBarProc);
  SendToClass(CLS_CHILD_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
  RegisterClassProc(kWindowClass, -1, Handled);
  const WindowHandle window = CreateWindow(kWindowClass, WS_VISIBLE | WS_OWN_FRAME, 0, 0, 640, 400, -1, 0, 0);
  return CreateWindow(CLS_LIST_BOX, WS_VISIBLE, kListX, kListY, kListW, 16 * kRows, 0x3F, 1, window);
}

int FirstRow(WindowHandle list) {
  int32_t block = kNoHandle;
  GetWindowData(list, &block);
  const auto* d = LockHandleAs<ListBoxData>(block);
  return d ? d->first : -1;
}

void Press(int16_t x, int16_t y) {
  const LParam point = MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x));
  SendToClass(SVC_WINDOW, 0, MSG_MOUSE, 0, 0, 0, 0, 0, MOUSE_DOWN << 8 | MOUSE_PRIMARY, point);
  SendToClass(SVC_WINDOW, 0, MSG_MOUSE, 0, 0, 0, 0, 0, MOUSE_UP << 8 | MOUSE_PRIMARY, point);
}

// Each iteration pages once, up and down in turn between the last two pages, so that every
// step paints from item 960 or 980.
void BM_PageStepAtTheEndOfAThousandItems(benchmark::State& state) {
  const WindowHandle list = ListInWindow();
  Adopt(list, ItemBytes());
  SetSelectionRect(list, 0, 16 * (kItems - 1), 0, 16);
  const int16_t bar_x = kListX + kListW - 8;
  Repaint();
  Press(bar_x, 100);
  if (FirstRow(list) != kItems - 2 * kRows) state.SkipWithError("the press did not page");
  bool up = false;
  for (auto _ : state) {
    // The thumb stands at the track's end (offset 266 or 272): above it, or the strip below.
    Press(bar_x, up ? 100 : kListY + 16 * kRows - 20);
    up = !up;
  }
  const int first = FirstRow(list);
  if (first != kItems - kRows && first != kItems - 2 * kRows) state.SkipWithError("the presses stopped paging");
}
BENCHMARK(BM_PageStepAtTheEndOfAThousandItems)->Unit(benchmark::kMicrosecond);

void BM_AdoptAThousandItems(benchmark::State& state) {
  const WindowHandle list = ListInWindow();
  const std::string bytes = ItemBytes();
  for (auto _ : state) Adopt(list, bytes);
}
BENCHMARK(BM_AdoptAThousandItems)->Unit(benchmark::kMicrosecond);

}  // namespace
