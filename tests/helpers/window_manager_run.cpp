// The window manager end to end, as NAVORA.EXE under NAVORA.BAT: navora's rows, then a
// fixture class for two windows and, newer on SVC_WINDOW, the stand-in repaint and a note of
// the window image that the restore finds. Fresh: window A (64, 48, 160, 96) above a
// full-screen D, A activated; it posts the invalidation of the whole screen and A's move to
// (112, 80), and a timer after 1 s requests the launch, which saves and ends with 255. The
// start batch file starts it again with "r": A:\WMRUN.TXT gets the image's size and that the
// restore reached the fixture class, which posts A's move back to (64, 48). D paints palette
// 1, A 3, or 5 once a move of it has returned, so a block move leaves A in 3.
#include <string>
#include <vector>

#include "core/device_layer.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "tests/helpers/shell_program.h"
#include "tests/helpers/stand_in_repaint.h"
#include "window/client_calls.h"

namespace {

constexpr int16_t kFixtureClass = 300;
constexpr uint16_t kInvalidateAll = 0x7F00, kMoveA = 0x7F01;  // the fixture's own messages
constexpr uint16_t kLaunchTimer = 1, kLaunchTicks = 10;
constexpr int16_t kAx = 64, kAy = 48, kMovedAx = 112, kMovedAy = 80, kAw = 160, kAh = 96;
constexpr char kNotePath[] = "A:\\WMRUN.TXT";

const WindowHandle kFixture = static_cast<WindowHandle>(MakeLParam(kFixtureClass, 0));
WindowHandle g_a = 0;
bool g_a_moved = false;

ColourCode ColourOf(WindowHandle h) {
  if (h != g_a) return standin::Solid(1);
  return standin::Solid(g_a_moved ? 5 : 3);
}

void Note(const std::string& line) {
  const crt::Stream f = crt::Open(kNotePath, "a");
  if (f == crt::Stream::kNone) return;
  crt::Puts((line + "\n").c_str(), f);
  crt::Close(f);
}

LParam Point(int16_t x, int16_t y) { return MakeLParam(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

int32_t FixtureProc(MessageFrame f) {
  switch (f.message) {
    case kInvalidateAll:
      InvalidateWindow(-1, 0, 0, 0, 0);
      return kDone;
    case kMoveA:
      MoveWindow(g_a, static_cast<int16_t>(LoWord(f.lparam)), static_cast<int16_t>(HiWord(f.lparam)), kAw, kAh);
      g_a_moved = true;
      return kDone;
    case MSG_TIMER:
      RemoveTimer(kFixture, kLaunchTimer);
      SendToClass(SVC_WINDOW, 0, WND_REQUEST_LAUNCH, 0, 0, 0, 0, 0, 0, 0);
      return kDone;
    case MSG_RESTORE_STATE:
      // The window manager restored before: its row is older. A is the head again.
      g_a = GetActiveWindow();
      Note("restored");
      QueueMessage(kFixture, kMoveA, 0, Point(kAx, kAy));
      return kDone;
    default:
      return kDone;
  }
}

// Newest on SVC_WINDOW: sees the restore before the window manager reads and deletes the image.
int32_t ImageNoteProc(MessageFrame f) {
  if (f.class_id != SVC_WINDOW || f.message != MSG_RESTORE_STATE) return kPassOn;
  const int file = OpenWorkFileRead(kWindowImageName);
  uint32_t size = 0;
  if (file >= 0) {
    dos::Seek(static_cast<uint16_t>(file), dos::kSeekEnd, 0, &size);
    dos::Close(static_cast<uint16_t>(file));
  }
  Note("image " + std::to_string(size));
  return kPassOn;
}

int32_t BuildFreshDesktop() {
  g_a = CreateWindow(kFixtureClass, WS_VISIBLE, kAx, kAy, kAw, kAh, -1, 0, 0);
  CreateWindow(kFixtureClass, WS_VISIBLE, 0, 0, 640, 400, -1, 0, 0);
  ActivateWindow(g_a);
  QueueMessage(kFixture, kInvalidateAll, 0, 0);
  QueueMessage(kFixture, kMoveA, 0, Point(kMovedAx, kMovedAy));
  AddTimer(kFixture, kLaunchTimer, kLaunchTicks);
  return kDone;
}

std::vector<StartupRow> Rows() {
  // A desktop of its own without a menu bar, which a restart would otherwise make.
  std::vector<StartupRow> rows;
  for (const StartupRow& row : NavoraStartupTable())
    if (row.class_id != CLS_MENU_BAR) rows.push_back(row);
  rows.push_back({kFixtureClass, {FixtureProc}, RowInit::kNone, nullptr, nullptr});
  rows.push_back({SVC_WINDOW, {standin::RepaintProc<ColourOf>, ImageNoteProc}, RowInit::kNone, nullptr, nullptr});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<StartupRow> rows = Rows();
  return RunAsShell(argc, argv, {rows, BuildFreshDesktop});
}
