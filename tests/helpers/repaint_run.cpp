// The repaint end to end, as NAVORA.EXE from the distribution (SHADOW=ON, scheme STANDARD):
// navora's rows, then a fixture class for a desktop D (its own frame, filled in the desktop
// role) and two windows with the standard frame, B (200, 128, 240, 160) "Lower" under the
// active A (64, 48, 240, 160) "Upper". Each key reaches A: the first moves A to (96, 208) by
// block, the second frees the whole screen for a full repaint, the third plays the launch
// zoom from (600, 300).
#include <vector>

#include "core/graphics.h"
#include "shell/startup.h"
#include "tests/helpers/shell_program.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"
#include "window/zoom.h"

namespace {

constexpr int16_t kFixtureClass = 300;
WindowHandle g_desktop = 0, g_a = 0;
int g_keys = 0;

WindowHandle Self(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

int32_t FixtureProc(MessageFrame f) {
  if ((f.message == MSG_PAINT || f.message == MSG_PAINT_ACTIVE) && Self(f) == g_desktop) {
    ColourRoles roles{};
    GetColourRoles(&roles);
    FillRects(g_desktop, f.wparam, LParamToPtr<PixelRect>(f.lparam), static_cast<ColourCode>(roles[0]));
  } else if (f.message == MSG_KEY) {
    switch (g_keys++) {
      case 0: MoveWindow(g_a, 96, 208, 240, 160); break;
      case 1: InvalidateWindow(-1, 0, 0, 0, 0); break;
      case 2:
        SetZoomAfterimage(true);
        AnimateZoomOpen(600, 300, 0, 0, 632, 392);
        break;
    }
  }
  return kDone;
}

int32_t BuildFreshDesktop() {
  g_desktop = CreateWindow(kFixtureClass, WS_VISIBLE | WS_OWN_FRAME, 0, 0, 640, 400, -1, 0, 0);
  const WindowHandle b = CreateWindow(kFixtureClass, WS_VISIBLE, 200, 128, 240, 160, -1, 0, 0);
  SetWindowText(b, 0, "Lower");
  g_a = CreateWindow(kFixtureClass, WS_VISIBLE, 64, 48, 240, 160, -1, 0, 0);
  SetWindowText(g_a, 0, "Upper");
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  rows.push_back({kFixtureClass, {FixtureProc}, RowInit::kNone, nullptr, nullptr});
  return RunAsShell(argc, argv, {rows, BuildFreshDesktop});
}
