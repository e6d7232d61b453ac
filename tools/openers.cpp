/*
 * Creates the tool windows from fixed descriptions: Open makes a window and then sets its text
 * slots, the caption in 0 and the font in 1. The help browser is created apart from the rest,
 * since its path has to be checked first and travels in slot 2. InstallOpenerCalls puts the
 * openers behind late-call ids through adapters that answer kDone whatever became of the window.
 */
#include "tools/openers.h"

#include <cstring>

#include "platform/sjis.h"
#include "shell/late_calls.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/window_ids.h"

namespace {

struct Opener {
  int16_t class_id;
  uint32_t style;
  int16_t x, y, w, h;
  const char* caption;
  const char* font;  // null: the slot stays empty
};

void Open(const Opener& o) {
  const WindowHandle window = CreateWindow(o.class_id, o.style, o.x, o.y, o.w, o.h, -1, 0, 0);
  if (window == kFailed) return;
  SetWindowText(window, 0, o.caption);
  if (o.font) SetWindowText(window, 1, o.font);
}

// The opener is a template argument, so an instance is a plain function of the kind SetLateCall
// takes; the LParam is ignored.
template <void (*Opener)()>
int32_t AsLateCall(LParam) {
  Opener();
  return kDone;
}

// The LParam carries a pointer, which has to stay valid until the call returns.
int32_t HelpBrowserLateCall(LParam path) {
  OpenHelpBrowser(LParamToPtr<const char>(path));
  return kDone;
}

constexpr const char* kTextFont = "TEXT";

}  // namespace

void OpenSystemInfo() { Open({CLS_TOOL_SYSTEM_INFO, 0, 24, 32, 592, 344, "システム情報"_sj, kTextFont}); }

void OpenDriveInfo() {
  // One 16-dot row per drive on top of 104, which holds the three heading rows and the closing
  // button: 4 drives give 168.
  const auto h = static_cast<int16_t>(16 * KeptDaUaDriveCount() + 104);
  Open({CLS_TOOL_DRIVE_INFO, 0, 24, 32, 600, h, "ドライブ情報"_sj, kTextFont});
}

void OpenMenuEditor() { Open({CLS_TOOL_MENU_EDITOR, WS_OWN_FRAME, 8, 16, 624, 376, "メニュー編集"_sj, nullptr}); }

void OpenKeyEditor() { Open({CLS_TOOL_KEY_EDITOR, WS_OWN_FRAME, 80, 32, 480, 336, "キー編集"_sj, nullptr}); }

void OpenControlPanel() {
  Open({CLS_TOOL_CONTROL_PANEL, WS_OWN_FRAME, 0, 368, 640, 40, "コントロールパネル"_sj, nullptr});
}

void OpenCalculator() { Open({CLS_TOOL_CALCULATOR, 0, 352, 224, 288, 168, "CALCULATOR", "GRPH"}); }

void OpenCalendar() { Open({CLS_TOOL_CALENDAR, WS_OWN_FRAME, 408, 0, 232, 176, "カレンダー"_sj, nullptr}); }

void OpenStartupEnv() { Open({CLS_TOOL_STARTUP_ENV, 0, 152, 80, 336, 224, "起動条件設定"_sj, kTextFont}); }

void OpenHelpBrowser(const char* path) {
  // The null test has to come before strlen. A path of 128 bytes still opens, one of 129 does not.
  if (!path || std::strlen(path) > kHelpPathMax) {
    ShowToolFailure("ブラウザ"_sj, "オープンできません"_sj);
    return;
  }
  const WindowHandle window = CreateWindow(CLS_TOOL_BROWSER, 0, 0, 32, 640, 360, -1, 0, 0);
  if (window == kFailed) return;
  SetWindowColours(window, 255, 63);
  SetWindowText(window, 1, kTextFont);
  SetWindowText(window, 2, path);
}

void InstallOpenerCalls() {
  SetLateCall(LateCall::kOpenSystemInfo, AsLateCall<OpenSystemInfo>);
  SetLateCall(LateCall::kOpenDriveInfo, AsLateCall<OpenDriveInfo>);
  SetLateCall(LateCall::kOpenMenuEditor, AsLateCall<OpenMenuEditor>);
  SetLateCall(LateCall::kOpenKeyEditor, AsLateCall<OpenKeyEditor>);
  SetLateCall(LateCall::kOpenControlPanel, AsLateCall<OpenControlPanel>);
  SetLateCall(LateCall::kOpenCalculator, AsLateCall<OpenCalculator>);
  SetLateCall(LateCall::kOpenCalendar, AsLateCall<OpenCalendar>);
  SetLateCall(LateCall::kOpenStartupEnv, AsLateCall<OpenStartupEnv>);
  SetLateCall(LateCall::kOpenHelpBrowser, HelpBrowserLateCall);
}
