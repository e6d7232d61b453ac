// A folder window reading a thousand files to the end of its first paint (beside the plain
// find loop of file_lists_bench), and a full repaint of the desktop with one folder window.
#include <benchmark/benchmark.h>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "shell/folder_class.h"
#include "window/client_calls.h"
#include "window/window_manager.h"

namespace {

// The thousand files, the window manager and both folder classes; the desktop with one folder.
WindowHandle StartFolders(WindowHandle* desktop) {
  *desktop = StartFoldersOverAThousandFiles();
  return OpenFolderWindow(0, 0, "A:\\DESK\\*.*", -1);
}

void BM_LoadAThousandFilesToTheFirstPaint(benchmark::State& state) {
  WindowHandle desktop = -1;
  const WindowHandle folder = StartFolders(&desktop);
  if (folder == kFailed) state.SkipWithError("no folder window");
  RepaintScreen();
  for (auto _ : state) {
    if (SetWindowText(folder, 0, "A:\\BIG\\*.*") != 0) state.SkipWithError("the folder was not read");
    RepaintScreen();
  }
}
BENCHMARK(BM_LoadAThousandFilesToTheFirstPaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintOfTheDesktopWithOneFolder(benchmark::State& state) {
  WindowHandle desktop = -1;
  const WindowHandle folder = StartFolders(&desktop);
  if (folder == kFailed || SetWindowText(folder, 0, "A:\\BIG\\*.*") != 0) state.SkipWithError("no folder window");
  for (auto _ : state) {
    InvalidateWindow(-1, 0, 0, 0, 0);
    benchmark::DoNotOptimize(RepaintScreen());
  }
}
BENCHMARK(BM_FullRepaintOfTheDesktopWithOneFolder)->Unit(benchmark::kMicrosecond);

}  // namespace
