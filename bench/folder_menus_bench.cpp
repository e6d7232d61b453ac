// The folder menus must keep up with the hand: the window list of sixteen rows built and its
// pulldown painted, and the folder menu popped up to its painted rows, each well within a key
// repeat (targets 1 ms and 0.3 ms); iconising a folder and restoring it, without the zoom's
// afterimage, one repaint of the uncovered area each (target 2 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_drive.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "shell/desktop_icon.h"
#include "shell/folder_class.h"
#include "shell/folder_menus.h"
#include "shell/menu_bar.h"
#include "shell/pulldown.h"
#include "window/client_calls.h"
#include "window/label.h"
#include "window/scroll_bar.h"
#include "window/zoom.h"

namespace {

constexpr char kIni[] =
    "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n"
    "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=A:\\DUST\\\r\nDISP_FILE=*.TXT,*.DOC\r\n";

void Drain() {
  WindowHandle target;
  uint16_t message, wparam;
  LParam lparam;
  while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
}

void Repaint() { SendToClass(SVC_WINDOW, 0, MSG_PAINT_ACTIVE, 0, 0, 0, 0, 0, 0, 0); }

void CloseMenus() {
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  Drain();
  Repaint();
}

// The shell's classes from the folders to the menu bar, the desktop with its drive icons and
// n folder windows, each on a directory of a few files.
void StartShell(int folders) {
  StartBenchMachine("folder-menus-bench", [](const std::string& a) {
    for (const char* d : {"/DESK", "/DUST", "/WORK", "/DOC"}) mkdir((a + d).c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", kIni);
    for (int i = 0; i < 8; ++i) WriteHostFile(a + "/DOC/FILE" + std::to_string(i) + ".TXT", "x");
  });
  StartCoreServices();
  StartFolderClasses();
  RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
  SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_LABEL, -1, LabelProc);
  RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
  RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProc);
  SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  SetZoomAfterimage(false);
  CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, 0x33, 0, 0);
  for (int i = 0; i < folders; ++i) OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  Drain();
  RepaintScreen();
}

// Twelve folders, four of them iconised, and the drives: sixteen rows at least.
void BM_TheWindowListOfSixteenRowsToItsPaintedPulldown(benchmark::State& state) {
  StartShell(12);
  for (int n = 0; n < 4; ++n) IconiseFolderWindow(GetActiveWindow());
  Drain();
  RepaintScreen();
  for (auto _ : state) {
    OpenMenuRequest request{104, 16, nullptr};
    SendToClass(CLS_FOLDER, 0, MENU_WINDOW_LIST, 0, 0, 0, 0, 0, 0, PtrToLParam(&request.table));
    SendToClass(CLS_MENU_BAR, 0, MENU_OPEN, 0, 0, 0, 0, 0x3F, 0, PtrToLParam(&request));
    SendToClass(CLS_MENU_BAR, 0, MENU_DONE, 0, 0, 0, 0, 0x3F, 0, PtrToLParam(&request));
    Repaint();
    state.PauseTiming();
    if (WindowListMenu()[2 + kWindowListBuiltRows].type != kItemEnd) state.SkipWithError("not sixteen rows");
    CloseMenus();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TheWindowListOfSixteenRowsToItsPaintedPulldown)->Unit(benchmark::kMicrosecond);

void BM_TheFolderMenuToItsPaintedRows(benchmark::State& state) {
  StartShell(1);
  const WindowHandle folder = GetActiveWindow();
  for (auto _ : state) {
    ShowFolderMenu(folder, 200, 100, 0x3F);
    Repaint();
    state.PauseTiming();
    if (ThePulldownTable().count != 1) state.SkipWithError("no popup");
    CloseMenus();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TheFolderMenuToItsPaintedRows)->Unit(benchmark::kMicrosecond);

// Each iteration iconises the folder and restores it: two operations.
void BM_IconiseAndRestoreWithoutAfterimage(benchmark::State& state) {
  StartShell(1);
  const WindowHandle folder = GetActiveWindow();
  const WindowHandle desktop = GetFolderSlot(0).window;
  for (auto _ : state) {
    if (IconiseFolderWindow(folder) != kDone) state.SkipWithError("not iconised");
    RepaintScreen();
    SendMessage(FindControlByNumber(desktop, kFirstFolderIconNumber), DESKTOP_ICON_RESTORE, 0, 0);
    Drain();
    RepaintScreen();
  }
  // Every icon was taken back: the same number served each time.
  if (FindControlByNumber(desktop, kFirstFolderIconNumber) != kFailed || GetActiveWindow() != folder)
    state.SkipWithError("not restored");
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_IconiseAndRestoreWithoutAfterimage)->Unit(benchmark::kMicrosecond);

}  // namespace
