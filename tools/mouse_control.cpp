/*
 * Runs a tool window that shows and changes the mouse speed, double-click time and button mode
 * held by the input service. MSG_CREATE allocates the window's MouseControlData block and queues
 * TOOL_BUILD, which reads the current settings into the block and makes the controls from the same
 * values. Slider steps go to the block and at once to the input service, while the check box
 * changes the block alone. OK takes its values from the block, stores all three in the settings
 * file if that loads, sends the button mode and closes the window.
 */
#include "tools/mouse_control.h"

#include <optional>
#include <string>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "platform/sjis.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/scroll_bar.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "マウスコントロール"_sj;
constexpr const char* kOpenFailure = "オープンできませんでした。"_sj;
constexpr uint8_t kSpeedSlider = 1, kClickSlider = 2, kTestArea = 3, kSwapBox = 4, kOk = 5, kCancel = 6;
constexpr int16_t kControlColour = 63;
constexpr int16_t kDoubleClickColour = 12;
constexpr uint32_t kTestAreaStyle = 0x501;  // visible, bevel frame, centred
// Sent in the high word beside a new double-click time, which occupies the low word.
constexpr uint16_t kClickTimeUnchanged = 0xFFFF;

using Data = LockedBlock<MouseControlData>;

// Control handles are made from the number and class when needed, so the block does not store
// them.
WindowHandle Slider(WindowHandle self, uint8_t number) { return MakeControlHandle(self, number, CLS_HSCROLL_BAR); }

template <typename T>
T AskInput(uint16_t message) {
  // T has to match what the service writes through the pointer for that message. The zero start
  // gives a defined result if nothing is written.
  T value{};
  SendToClass(SVC_INPUT, 0, message, 0, 0, 0, 0, 0, 0, PtrToLParam(&value));
  return value;
}

int32_t OnCreate(WindowHandle self) {
  // The block has to exist before TOOL_BUILD is queued, because Build fails without it.
  if (AllocControlBlock(self, MouseControlData{self, 0, 0, 0}) != kDone) {
    ShowToolFailure(kCaption, kOpenFailure);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, 0, 0);
  return kDone;
}

// The input service's settings as they stand now.
MouseControlData Present(WindowHandle self) {
  // The slider runs opposite to the service's speed: with a base of 50, a speed of 10 becomes a
  // movement of 40, and Ok turns it back into 10. The button mode is reduced to 1 or 0.
  return {self, kSpeedBase - AskInput<int32_t>(EVT_GET_MOUSE_SPEED), LoWord(AskInput<uint32_t>(EVT_GET_CLICK_TIMES)),
          static_cast<int16_t>(AskInput<uint16_t>(EVT_GET_BUTTON_MODE) == 1)};
}

// Places the controls relative to the window's f.a and f.b, with the buttons 80 from the right
// edge. It stops at the first failure and leaves the outcome to FinishToolBuild.
bool BuildControls(const MessageFrame& f, WindowHandle self, const MouseControlData& now) {
  const auto at = [](int v) { return static_cast<int16_t>(v); };
  const struct {
    uint8_t number;
    int dy;
    int32_t value;
  } sliders[] = {{kSpeedSlider, 48, now.movement}, {kClickSlider, 112, now.double_click}};
  for (const auto& s : sliders) {
    const WindowHandle slider =
        CreateWindow(CLS_HSCROLL_BAR, WS_VISIBLE, at(f.a + 16), at(f.b + s.dy), 160, 16, kControlColour, s.number, self);
    if (slider == kFailed) return false;
    // Positions 0 to 49: a page of 1 in 50.
    SetScrollRange(slider, 1, kSpeedBase, 1);
    // Just the slider gets the value passed through SliderPosition. The block keeps it as read, so
    // OK without a scroll writes that value back.
    SetScrollPos(slider, static_cast<int16_t>(SliderPosition(s.value)));
  }
  const WindowHandle area =
      CreateWindow(CLS_LABEL, kTestAreaStyle, at(f.a + 56), at(f.b + 144), 80, 48, kControlColour, kTestArea, self);
  if (area == kFailed || AddControlString(area, "TEST") != kDone) return false;
  const WindowHandle box = CreateWindow(CLS_CHECK_BOX, WS_VISIBLE, at(f.a + 40), at(f.b + 208), 176, 16, f.e, kSwapBox, self);
  if (box == kFailed || AddControlString(box, "左右ボタン切り替え"_sj) != kDone) return false;
  const int16_t checked = now.button_mode;
  SendMessage(box, CTL_SET_SELECTION, 0, PtrToLParam(&checked));
  const struct {
    uint8_t number;
    int dy;
    const char* caption;
  } buttons[] = {{kOk, 48, "  OK "}, {kCancel, 80, "CANCEL"}};
  for (const auto& b : buttons) {
    const WindowHandle button =
        CreateWindow(CLS_BUTTON, WS_VISIBLE, at(f.a + f.c - 80), at(f.b + b.dy), 64, 24, kControlColour, b.number, self);
    if (button == kFailed || AddControlString(button, b.caption) != kDone) return false;
  }
  return true;
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  // Read once, so that the block and the controls start from the same settings. The lock ends
  // before the controls are made.
  const MouseControlData now = Present(self);
  if (Data d(self); d)
    *d = now;
  else
    return kFailed;
  return FinishToolBuild(self, BuildControls(f, self, now), kCaption, kOpenFailure);
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto x = static_cast<int16_t>(f.a + 16);
  // Each caption stands 24 above its slider: 24 against 48 here, 88 against 112 below.
  PaintText(self, x, static_cast<int16_t>(f.b + 24), "小     移動量     大"_sj, 252, 51, f.wparam, list);
  PaintText(self, x, static_cast<int16_t>(f.b + 88), "速 ダブルクリック 遅"_sj, 252, 51, f.wparam, list);
  return kDone;
}

// Only the arrows move a slider, one step from where it shows its value; the new value is
// applied at once, and the file is left to OK.
int32_t OnScroll(const MessageFrame& f, WindowHandle self) {
  // The high byte is the control number and the low byte the scroll code, so this range admits
  // controls 1 and 2, the two sliders.
  if (f.wparam < 0x100 || f.wparam > 0x2FF) return kDone;
  const auto number = static_cast<uint8_t>(f.wparam >> 8);
  const auto code = static_cast<uint8_t>(f.wparam & 0xFF);
  if (code != kScrollBack && code != kScrollForward) return kDone;
  int value = 0;
  {
    Data d(self);
    if (!d) return kDone;
    int32_t& held = number == kSpeedSlider ? d->movement : d->double_click;
    const int from = SliderPosition(held);
    // The step starts from the shown position, not the held value. From 20, forward gives 21; when
    // the position does not change, nothing is stored or sent.
    value = SliderPosition(from + (code == kScrollBack ? -1 : 1));
    if (value == from) return kDone;
    held = value;
  }
  // The lock has ended with the block above, as sends may move the control block. A movement of 39
  // is sent as speed 11 with a base of 50.
  SetScrollPos(Slider(self, number), static_cast<int16_t>(value));
  if (number == kSpeedSlider)
    SendToClass(SVC_INPUT, 0, EVT_SET_MOUSE_SPEED, 0, 0, 0, 0, 0, 0, kSpeedBase - value);
  else
    SendToClass(SVC_INPUT, 0, EVT_SET_CLICK_TIMES, 0, 0, 0, 0, 0, 0,
                MakeLParam(static_cast<uint16_t>(value), kClickTimeUnchanged));
  return kDone;
}

// A double click on the test area sets the marked colour, and a later single click brings back the
// normal one.
void ColourTestArea(WindowHandle self, int16_t colour) {
  SetWindowColours(MakeControlHandle(self, kTestArea, CLS_LABEL), colour, colour);
}

// Written only from a cache that loaded: one that did not has shown its box already.
void Ok(WindowHandle self) {
  MouseControlData now{};
  if (Data d(self); d)
    now = *d;
  else
    return;
  if (LoadIniFile(kIniFileName, nullptr) == kDone) {
    SetIniValue("MOUSE", "MOVE", std::to_string(kSpeedBase - now.movement));
    SetIniValue("MOUSE", "DCLICK", std::to_string(now.double_click));
    SetIniValue("MOUSE", "BUTTON_MODE", std::to_string(now.button_mode));
  }
  // Runs whatever the load answered. The button mode is then sent even if nothing could be stored.
  FreeIniFile();
  SendToClass(SVC_INPUT, 0, EVT_SET_BUTTON_MODE, 0, 0, 0, 0, 0, static_cast<uint16_t>(now.button_mode), 0);
  // The cache's box polls events: the window may be gone.
  if (WindowLives(self, CLS_TOOL_MOUSE)) QueueMessage(self, MSG_DESTROY, 0, 0);
}

int32_t OnClicked(const MessageFrame& f, WindowHandle self) {
  const auto control = static_cast<WindowHandle>(f.lparam);
  if (HandleClass(control) == CLS_CHECK_BOX) {
    int16_t checked = 0;
    // The new mode waits in the block until OK; unlike the sliders, the box does not reach the
    // input service at once.
    SendMessage(control, CTL_GET_SELECTION, 0, PtrToLParam(&checked));
    // Locked only after the send, which may have moved the block.
    if (Data d(self); d) d->button_mode = checked ? 1 : 0;
    return kDone;
  }
  const uint8_t number = ControlNumberOf(f.lparam);
  if (number == kTestArea) ColourTestArea(self, kControlColour);
  if (number == kOk) Ok(self);
  return kDone;
}

}  // namespace

int32_t MouseControlProc(MessageFrame f) {
  // The shared tool handling sees each message first, with the help file and the cancel button's
  // number. What it answers does not reach the switch.
  if (const std::optional<int32_t> common = CommonToolAnswer(f, "mouse.hlp", kCancel)) return *common;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_DESTROY:
      return DestroyToolWindow(self);
    case MSG_SCROLL:
    case MSG_SCROLL_NOTIFY:
      return OnScroll(f, self);
    case CTL_DOUBLE_CLICKED:
      if (ControlNumberOf(f.lparam) == kTestArea) ColourTestArea(self, kDoubleClickColour);
      return kDone;
    case CTL_CLICKED:
      return OnClicked(f, self);
    case TOOL_BUILD:
      return Build(f, self);
    default:
      return kPassOn;
  }
}
