// navora with a stand-in tool in the calculator's place, for the tool windows' scenario (not
// shipped): F10 on the desktop opens the version box as the Other menu's row does, F9 the
// calculator through its opener id as the Tool menu's row does; other keys pass on.
#include <vector>

#include "window/control_block.h"
#include "window/window_ids.h"
#include "shell/exit_and_version.h"
#include "shell/late_calls.h"
#include "tests/helpers/shell_program.h"
#include "tests/tools/stand_in_tool.h"
#include "tools/tool_classes.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

namespace {

constexpr uint16_t kF9 = 0x6A00, kF10 = 0x6B00;

// Until the menu bar stands, a small active window in the corner takes the keys of its rows.
constexpr int16_t kKeysClass = 700;

int32_t KeysProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  if (f.message == MSG_DESTROY) return DestroyWindow(SelfOf(f)), kDone;
  if (f.message != MSG_KEY) return kDone;
  if (f.wparam == kF10) return ShowVersionBox(), kDone;
  if (f.wparam == kF9) return CallLate(LateCall::kOpenCalculator), kDone;
  return kDone;
}

int32_t RegisterWithStandIn() {
  std::vector<ToolClassRow> rows(ToolClassTable().begin(), ToolClassTable().end());
  for (ToolClassRow& row : rows)
    if (row.class_id == CLS_TOOL_CALCULATOR) row.proc = standintool::StandInToolProc;
  if (RegisterToolClassRows(rows) != kDone) return kFailed;
  RegisterClassProc(kKeysClass, -1, KeysProc);
  return kDone;
}

int32_t DesktopWithKeys() {
  if (BuildNavoraDesktop() != kDone) return kFailed;
  const WindowHandle keys = CreateWindow(kKeysClass, WS_VISIBLE, 0, 384, 16, 16, -1, 0, 0);
  if (keys != kFailed) ActivateWindow(keys);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsShell(argc, argv,
                    {NavoraStartupTable(), DesktopWithKeys,
                     {PanelProc, RadioButtonProc, CheckBoxProc, RegisterWithStandIn}});
}
