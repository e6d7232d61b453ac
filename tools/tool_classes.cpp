/*
 * Binds the tool window classes to their procedures at start-up from one table.
 * RegisterToolClasses walks it in order, registering each class, sending the initialisation where
 * the row asks for it and stopping at the first failure. On the way it keeps the drive count that
 * KeptDaUaDriveCount later hands out, so that answer is meaningful only after registration has
 * run.
 */
#include "tools/tool_classes.h"

#include "core/file_service.h"
#include "platform/crt.h"
#include "tools/browser.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/colour_editor.h"
#include "tools/control_panel.h"
#include "tools/key_editor.h"
#include "tools/menu_editor.h"
#include "tools/mouse_control.h"
#include "tools/openers.h"
#include "tools/sound_control.h"
#include "tools/startup_env.h"
#include "tools/system_info.h"
#include "tools/time_setting.h"
#include "window/frame_proc.h"

namespace {

// Order matters: the drive count is read after the first row. Rows marked kNotSent need no failure
// number, since they cannot fail.
constexpr ToolClassRow kToolClasses[] = {
    {CLS_TOOL_DRIVE_INFO, DriveInfoProc, ToolInit::kFailsOnMinusOne, "1"},
    {CLS_TOOL_SYSTEM_INFO, SystemInfoProc, ToolInit::kNotSent, nullptr},
    {CLS_TOOL_MENU_EDITOR, MenuEditorProc, ToolInit::kFailsOnNonZero, "2"},
    {CLS_TOOL_KEY_EDITOR, KeyEditorProc, ToolInit::kFailsOnNonZero, "3"},
    {CLS_TOOL_CALENDAR, CalendarProc, ToolInit::kFailsOnNonZero, "4"},
    {CLS_TOOL_CALCULATOR, CalculatorProc, ToolInit::kFailsOnNonZero, "5"},
    {CLS_TOOL_CONTROL_PANEL, ControlPanelProc, ToolInit::kFailsOnNonZero, "6"},
    {CLS_TOOL_SOUND, SoundControlProc, ToolInit::kFailsOnNonZero, "7"},
    {CLS_TOOL_MOUSE, MouseControlProc, ToolInit::kFailsOnNonZero, "8"},
    {CLS_TOOL_COLOR, ColorEditorProc, ToolInit::kFailsOnNonZero, "9"},
    {CLS_TOOL_TIME, TimeSettingProc, ToolInit::kFailsOnNonZero, "10"},
    {CLS_TOOL_STARTUP_ENV, StartupEnvProc, ToolInit::kFailsOnNonZero, "10"},
    {CLS_TOOL_RESET, BootResetProc, ToolInit::kNotSent, nullptr},
    {CLS_TOOL_BROWSER, BrowserProc, ToolInit::kFailsOnNonZero, "11"},
};

// Stays 0 until a first row has been registered.
int32_t g_da_ua_drive_count = 0;

// An answer of 1 passes under kFailsOnMinusOne but stops start-up under kFailsOnNonZero.
bool InitialisationFails(ToolInit init, int32_t answer) {
  switch (init) {
    case ToolInit::kNotSent:
      return false;
    case ToolInit::kFailsOnMinusOne:
      return answer == kFailed;
    case ToolInit::kFailsOnNonZero:
      return answer != kDone;
  }
  return false;
}

}  // namespace

std::span<const ToolClassRow> ToolClassTable() { return kToolClasses; }

int32_t RegisterToolClassRows(std::span<const ToolClassRow> rows) {
  InstallOpenerCalls();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ToolClassRow& row = rows[i];
    RegisterClassProc(row.class_id, -1, row.proc);
    RegisterClassProc(row.class_id, -1, FrameProc);
    int32_t answer = kDone;
    if (row.init != ToolInit::kNotSent) answer = SendToClass(row.class_id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    // Tied to the position, not to a class, and placed before the failure test so that a failing
    // first row still leaves the count set.
    if (i == 0) g_da_ua_drive_count = GetDaUaDriveCount();
    if (InitialisationFails(row.init, answer)) {
      // Rows registered so far, the failing one included, are not taken back.
      crt::Printf("%s\n", row.failure_number);
      return kFailed;
    }
  }
  return kDone;
}

int32_t RegisterToolClasses() { return RegisterToolClassRows(ToolClassTable()); }

int32_t KeptDaUaDriveCount() { return g_da_ua_drive_count; }
