// The shell, NAVORA.EXE, with launching reachable before anything that starts a program stands:
// navora's rows, then a fixture class of two windows in the desktop's place (window A at
// (64, 48) above a full-screen one; each key goes on to the menu bar as MENU_SHORTCUT, as the
// frame of every window offers it), the menu bar's launch, and F10 carrying out the first line
// of A:\PLAN.TXT: "launch DIR|PROGRAM|FILE" is RequestLaunch with those fields, "exit" the
// confirmed exit. A fresh start
// gives A a block holding "kept"; a restore notes in A:\LAUNCH.TXT where A stands and what its
// block holds.
#include <cstring>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "core/memory_manager.h"
#include "platform/crt.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "tests/helpers/plan_file.h"
#include "tests/helpers/shell_program.h"
#include "tests/helpers/stand_in_repaint.h"
#include "window/client_calls.h"

namespace {

constexpr int16_t kFixtureClass = 300;
constexpr uint16_t kMenuShortcut = 0x410B, kMenuRun = 0x4109;
constexpr uint16_t kF10 = 0x6B00;
constexpr char kBlockText[] = "kept";

ColourCode ColourOf(WindowHandle h) { return standin::Solid(h == GetActiveWindow() ? 3 : 1); }

void Note(const std::string& line) { planfile::WriteText("A:\\LAUNCH.TXT", line + "\n", "a"); }

int32_t FixtureProc(MessageFrame f) {
  switch (f.message) {
    case MSG_KEY:
      SendToClass(CLS_MENU_BAR, 0, kMenuShortcut, 0, 0, 0, 0, 0, f.wparam, f.lparam);
      return kDone;
    case MSG_RESTORE_STATE: {
      // The window manager and the memory manager restored before: their rows are older.
      const WindowHandle a = GetActiveWindow();
      int16_t rect[4] = {};
      int32_t data = -1;
      GetWindowRect(a, rect);
      GetWindowData(a, &data);
      const uint8_t* block = data >= 0 ? LockHandle(static_cast<MemHandle>(data)) : nullptr;
      Note("restored A at " + std::to_string(rect[0]) + "," + std::to_string(rect[1]) + " block " +
           (block ? reinterpret_cast<const char*>(block) : "none"));
      if (block) UnlockHandle(static_cast<MemHandle>(data));
      return kPassOn;
    }
    default:
      return kPassOn;
  }
}

// The menu bar's part in a launch, until the menu bar stands.
int32_t MenuBarLaunchProc(MessageFrame f) {
  if (f.message == MENU_LAUNCH) return HandleMenuLaunch(f);
  if (f.message == kMenuRun) return HandleMenuRun(f, 0, 0);
  return kPassOn;
}

int32_t PlanProc(MessageFrame f) {
  if (f.message != kMenuShortcut || f.wparam != kF10 || (f.lparam & 0x19) != 0) return kPassOn;
  const std::string line = planfile::TakeLine();
  constexpr std::string_view kLaunch = "launch ";
  if (line.starts_with(kLaunch)) {
    const std::string fields = line.substr(kLaunch.size());
    const size_t bar1 = fields.find('|');
    const size_t bar2 = bar1 == std::string::npos ? bar1 : fields.find('|', bar1 + 1);
    if (bar2 != std::string::npos)
      RequestLaunch(fields.substr(0, bar1).c_str(), fields.substr(bar1 + 1, bar2 - bar1 - 1).c_str(),
                    fields.substr(bar2 + 1).c_str(), 0, 0);
  }
  if (line == "exit") ExitShellSaved();
  return kDone;
}

int32_t BuildFreshDesktop() {
  const WindowHandle a = CreateWindow(kFixtureClass, WS_VISIBLE, 64, 48, 160, 96, -1, 0, 0);
  CreateWindow(kFixtureClass, WS_VISIBLE, 0, 0, 640, 400, -1, 0, 0);
  const MemHandle block = AllocHandle(sizeof kBlockText, 0);
  if (uint8_t* data = LockHandle(block)) {
    std::memcpy(data, kBlockText, sizeof kBlockText);
    UnlockHandle(block);
  }
  SetWindowData(a, block);
  ActivateWindow(a);
  InvalidateWindow(-1, 0, 0, 0, 0);
  Note("fresh");
  return kDone;
}

std::vector<StartupRow> Rows() {
  std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  rows.push_back({kFixtureClass, {FixtureProc}, RowInit::kNone, nullptr, nullptr});
  rows.push_back({CLS_MENU_BAR, {MenuBarLaunchProc, PlanProc}, RowInit::kNone, nullptr, nullptr});
  rows.push_back({SVC_WINDOW, {standin::RepaintProc<ColourOf>}, RowInit::kNone, nullptr, nullptr});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<StartupRow> rows = Rows();
  return RunAsShell(argc, argv, {rows, BuildFreshDesktop});
}
