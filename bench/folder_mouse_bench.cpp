// The pointer in a folder of a thousand files: inverting the whole selection with the repaint
// that shows it, one step of a drawn drag frame (which must keep up with a 60 Hz pointer), and
// a drop of the thousand items on another folder up to its painted copy dialog, whose list
// takes two CTL_ sends per item.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "window/client_calls.h"
#include "window/dialogs.h"
#include "window/edit_field.h"
#include "window/list_box.h"
#include "window/push_button.h"
#include "window/window_manager.h"

namespace {

// Once the copy dialog stands painted (the window manager's repaints and the posted messages
// come first), one Esc closes it.
bool g_esc_sent = false;
int32_t EscSource(MessageFrame f) {
  if (f.message != EVT_GET || g_esc_sent) return kPassOn;
  for (const WindowRecord& r : WmState().records) {
    if (r.state != kWindowVisible || HandleClass(r.handle) != CLS_DIALOG) continue;
    g_esc_sent = true;
    *LParamToPtr<EventRecord>(f.lparam) = {kDeliverToClass, SVC_WINDOW, MSG_KEY, 27, 0};
    return kDone;
  }
  return kPassOn;
}

// The desktop and a folder window of the thousand files, all selected, at (16, 16).
WindowHandle StartFolder() {
  StartFoldersOverAThousandFiles(EscSource);
  dos::MakeDir("A:\\DEST");
  ResetInputService();
  RegisterClassProc(SVC_INPUT, -1, MouseInputProc);
  RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
  RegisterClassProc(CLS_BUTTON, -1, ButtonProc);
  RegisterClassProc(CLS_CLOSE_BOX, -1, CloseBoxProc);
  RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
  RegisterClassProc(CLS_EDIT_FIELD, -1, EditFieldProc);
  SendToClass(CLS_EDIT_FIELD, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  const WindowHandle folder = OpenFolderWindow(0, 0, "A:\\BIG\\*.*", -1);
  const int slot = FindFolderSlot(folder);
  if (slot < 0) return kFailed;
  const FolderSlot& s = GetFolderSlot(slot);
  for (int i = 0; i < s.item_count; ++i) SetItemSelected(s.list, i, 1);
  RepaintScreen();
  return folder;
}

LParam At(int x, int y) { return MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)); }

void BM_InvertAThousandItemsWithItsRepaint(benchmark::State& state) {
  const WindowHandle folder = StartFolder();
  if (folder == kFailed) state.SkipWithError("no folder window");
  const WindowHandle invert = FindControlByNumber(folder, kInvertButtonNumber);
  for (auto _ : state) {
    SendMessage(folder, CTL_CLICKED, 0, invert);
    benchmark::DoNotOptimize(RepaintScreen());
  }
}
BENCHMARK(BM_InvertAThousandItemsWithItsRepaint)->Unit(benchmark::kMillisecond);

void BM_OneStepOfADrawnDragFrame(benchmark::State& state) {
  const WindowHandle folder = StartFolder();
  if (folder == kFailed) state.SkipWithError("no folder window");
  constexpr uint16_t kDown = MOUSE_DOWN << 8 | MOUSE_PRIMARY, kDrag = MOUSE_DRAG << 8 | MOUSE_PRIMARY;
  SendMessage(folder, MSG_MOUSE, kDown, At(60, 50));
  SendMessage(folder, MSG_MOUSE, kDrag, At(61, 50));
  SendMessage(folder, MSG_MOUSE, kDrag, At(200, 150));
  if (!FolderState().drag.active || FolderState().drag.pressed) state.SkipWithError("no frame drawn");
  int x = 200;
  for (auto _ : state) {
    x = x == 200 ? 201 : 200;
    SendMessage(folder, MSG_MOUSE, kDrag, At(x, 150));
  }
}
BENCHMARK(BM_OneStepOfADrawnDragFrame)->Unit(benchmark::kMicrosecond);

void BM_ADropOfAThousandItemsUpToThePaintedCopyDialog(benchmark::State& state) {
  const WindowHandle folder = StartFolder();
  const WindowHandle target = OpenFolderWindow(0, 0, "A:\\DEST\\*.*", -1);
  if (folder == kFailed || target == kFailed) state.SkipWithError("no folder windows");
  RepaintScreen();
  int16_t rect[4];
  GetWindowRect(target, rect);
  SetClickPos(static_cast<int16_t>(rect[2] - 2), static_cast<int16_t>(rect[3] - 40));
  for (auto _ : state) {
    g_esc_sent = false;
    SendMessage(target, MSG_DROP_ITEMS, 1, folder);
    if (!g_esc_sent) state.SkipWithError("the copy dialog did not stand");
  }
}
BENCHMARK(BM_ADropOfAThousandItemsUpToThePaintedCopyDialog)->Unit(benchmark::kMillisecond);

}  // namespace
