// The mouse control with its real sliders, label, check box and buttons over the input
// service: the [MOUSE] settings shown and written back, the arrows applying at once, the TEST
// area told double clicks from single ones in virtual time, and the button swap kept for OK.
#include "tools/mouse_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/device_layer.h"
#include "platform/mouse.h"
#include "platform/sjis.h"
#include "tests/tools/panel_tools_fixture.h"
#include "tools/control_panel.h"
#include "tools/tool_classes.h"
#include "window/window_manager.h"

namespace {

constexpr uint8_t kSpeed = 1, kClick = 2, kTestArea = 3, kSwapBox = 4, kOk = 5, kCancel = 6;
constexpr int16_t kX = 184, kY = 80;  // where the panel opens it

class MouseControlTest : public paneltools::PanelToolsTest {
 protected:
  // [MOUSE] as the file holds it, read by the input service as at a start.
  void Mouse(const std::string& body) {
    Ini(body.empty() ? "[KEY]\r\nSOUND=A.SND\r\n" : "[MOUSE]\r\n" + body + "[KEY]\r\nSOUND=A.SND\r\n");
    InitInput();
  }
  void OpenTool() {
    tool_ = Open<OpenMouseControl>();
    ASSERT_TRUE(Lives(tool_, CLS_TOOL_MOUSE));
  }
  WindowHandle Slider(uint8_t n) const { return MakeControlHandle(tool_, n, CLS_HSCROLL_BAR); }
  WindowHandle TestArea() const { return MakeControlHandle(tool_, kTestArea, CLS_LABEL); }
  WindowHandle SwapBox() const { return MakeControlHandle(tool_, kSwapBox, CLS_CHECK_BOX); }
  int16_t Position(uint8_t n) const {
    int16_t position = -1;
    GetScrollPos(Slider(n), &position);
    return position;
  }
  // Slider n's left or right arrow.
  void Arrow(uint8_t n, bool right) const {
    Click(Slider(n), right ? kX + 16 + 152 : kX + 16 + 4, kY + (n == kSpeed ? 52 : 116));
  }
  static int16_t Ratio() { return machine::Get().devices.mouse.ratio_x; }
  static uint32_t ClickTimes() {
    uint32_t times = 0;
    SendToClass(SVC_INPUT, 0, EVT_GET_CLICK_TIMES, 0, 0, 0, 0, 0, 0, PtrToLParam(&times));
    return times;
  }
  static uint16_t ButtonMode() {
    uint16_t mode = 0xFFFF;
    SendToClass(SVC_INPUT, 0, EVT_GET_BUTTON_MODE, 0, 0, 0, 0, 0, 0, PtrToLParam(&mode));
    return mode;
  }

  WindowHandle tool_ = -1;
};

TEST_F(MouseControlTest, ItShowsTheSettingsWithinItsSlidersAndOkWritesBackWhatItRead) {
  const struct {
    const char* what;
    std::string body;  // of [MOUSE]; empty: no section
    int16_t speed, click, checked;
    std::string after;  // NAVORA.INI after OK, past the fixture's lines
  } cases[] = {
      {"the settings within the sliders", "MOVE=20\r\nCLICK=4\r\nDCLICK=3\r\nBUTTON_MODE=1\r\n", 30, 3, kTwoStateChecked,
       "[MOUSE]\r\nMOVE=20\r\nCLICK=4\r\nDCLICK=3\r\nBUTTON_MODE=1\r\n[KEY]\r\nSOUND=A.SND\r\n"},
      // A missing MOVE reads 0, which the driver takes as its default.
      {"no section", "", 49, 0, 0, "[KEY]\r\nSOUND=A.SND\r\n\r\n[MOUSE]\r\nMOVE=0\r\nDCLICK=0\r\nBUTTON_MODE=0\r\n"},
      {"a speed and a time beyond the sliders", "MOVE=60\r\nDCLICK=70\r\nBUTTON_MODE=2\r\n", 0, 49, 0,
       "[MOUSE]\r\nMOVE=60\r\nDCLICK=70\r\nBUTTON_MODE=0\r\n[KEY]\r\nSOUND=A.SND\r\n"},
      {"the fastest and a negative speed", "MOVE=-3\r\nDCLICK=0\r\n", 49, 0, 0,
       "[MOUSE]\r\nMOVE=-3\r\nDCLICK=0\r\nBUTTON_MODE=0\r\n[KEY]\r\nSOUND=A.SND\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mouse(c.body);
    const int16_t ratio = Ratio();
    OpenTool();
    EXPECT_EQ(Caption(tool_, 0), "マウスコントロール"_sj);
    EXPECT_EQ(Position(kSpeed), c.speed);
    EXPECT_EQ(Position(kClick), c.click);
    EXPECT_EQ(Selection(SwapBox()), c.checked);
    EXPECT_EQ(GetFocusControl(tool_), MakeControlHandle(tool_, kCancel, CLS_BUTTON));
    Press(tool_, kOk);
    Drain();
    EXPECT_FALSE(Lives(tool_, CLS_TOOL_MOUSE));
    EXPECT_EQ(IniText(), std::string(wintest::kIni) + c.after);
    EXPECT_EQ(Ratio(), ratio);
  }
}

TEST_F(MouseControlTest, OnlyTheArrowsMoveASliderAndItsValueAppliesAtOnce) {
  const struct {
    const char* what;
    std::string body;
    uint8_t slider;
    bool right;
    int16_t position, ratio;
    uint32_t click_times;  // DCLICK low, CLICK high
  } cases[] = {
      {"right from 30", "MOVE=20\r\nCLICK=4\r\nDCLICK=3\r\n", kSpeed, true, 31, 19, 0x00040003},
      {"left from 30", "MOVE=20\r\nCLICK=4\r\nDCLICK=3\r\n", kSpeed, false, 29, 21, 0x00040003},
      {"left at 0", "MOVE=50\r\n", kSpeed, false, 0, 50, 0},
      {"right at 49", "MOVE=1\r\n", kSpeed, true, 49, 1, 0},
      {"right from a speed shown at 0", "MOVE=60\r\n", kSpeed, true, 1, 49, 0},
      {"left from a speed shown at 0", "MOVE=60\r\n", kSpeed, false, 0, 60, 0},
      // The click time keeps its setting.
      {"the double-click time right", "MOVE=20\r\nCLICK=4\r\nDCLICK=3\r\n", kClick, true, 4, 20, 0x00040004},
      {"the double-click time left at 0", "MOVE=20\r\nCLICK=4\r\n", kClick, false, 0, 20, 0x00040000},
      {"the double-click time right from beyond", "MOVE=20\r\nDCLICK=80\r\n", kClick, true, 49, 20, 80},
      {"the double-click time left from beyond", "MOVE=20\r\nDCLICK=80\r\n", kClick, false, 48, 20, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mouse(c.body);
    OpenTool();
    const std::string file = IniText();
    Arrow(c.slider, c.right);
    EXPECT_EQ(Position(c.slider), c.position);
    EXPECT_EQ(Ratio(), c.ratio);
    EXPECT_EQ(ClickTimes(), c.click_times);
    EXPECT_EQ(IniText(), file);
    // CANCEL leaves the file as it was and the change in force.
    Press(tool_, kCancel);
    Drain();
    EXPECT_FALSE(Lives(tool_, CLS_TOOL_MOUSE));
    EXPECT_EQ(IniText(), file);
    EXPECT_EQ(Ratio(), c.ratio);
  }
}

TEST_F(MouseControlTest, OkWritesTheSpeedAnArrowGaveAndScrollsOfOtherKindsChangeNothing) {
  Mouse("MOVE=20\r\nDCLICK=3\r\nBUTTON_MODE=0\r\n");
  OpenTool();
  // Thumb drags and trough clicks, and numbers outside the two sliders, move nothing.
  for (const uint16_t wparam : {0x0103, 0x0104, 0x0203, 0x0204, 0x0001, 0x0002, 0x0301, 0x0302})
    EXPECT_EQ(SendMessage(tool_, MSG_SCROLL_NOTIFY, wparam, 0), kDone) << wparam;
  EXPECT_EQ(Position(kSpeed), 30);
  EXPECT_EQ(Position(kClick), 3);
  EXPECT_EQ(Ratio(), 20);
  // MSG_SCROLL counts like the notification.
  SendMessage(tool_, MSG_SCROLL, 0x0202, 0);
  EXPECT_EQ(Position(kClick), 4);
  Arrow(kSpeed, true);
  Press(tool_, kOk);
  Drain();
  EXPECT_EQ(IniText(), std::string(wintest::kIni) +
                           "[MOUSE]\r\nMOVE=19\r\nDCLICK=4\r\nBUTTON_MODE=0\r\n[KEY]\r\nSOUND=A.SND\r\n");
  EXPECT_EQ(Ratio(), 19);
}

TEST_F(MouseControlTest, TheSwapIsTakenFromTheCheckBoxAndAppliedOnlyByOk) {
  Mouse("MOVE=8\r\nDCLICK=3\r\nBUTTON_MODE=0\r\n");
  OpenTool();
  Click(SwapBox(), kX + 44, kY + 212);
  EXPECT_EQ(Selection(SwapBox()), kTwoStateChecked);
  EXPECT_EQ(Block<MouseControlData>(tool_).button_mode, 1);
  EXPECT_EQ(ButtonMode(), 0);
  Click(SwapBox(), kX + 44, kY + 212);
  EXPECT_EQ(Block<MouseControlData>(tool_).button_mode, 0);
  Click(SwapBox(), kX + 44, kY + 212);
  Press(tool_, kOk);
  Drain();
  EXPECT_EQ(ButtonMode(), 1);
  EXPECT_EQ(IniText(), std::string(wintest::kIni) + "[MOUSE]\r\nMOVE=8\r\nDCLICK=3\r\nBUTTON_MODE=1\r\n[KEY]\r\nSOUND=A.SND\r\n");
  // CANCEL after a tick changes neither the file nor the buttons.
  OpenTool();
  Click(SwapBox(), kX + 44, kY + 212);
  Press(tool_, kCancel);
  Drain();
  EXPECT_EQ(ButtonMode(), 1);
  EXPECT_EQ(IniText(), std::string(wintest::kIni) + "[MOUSE]\r\nMOVE=8\r\nDCLICK=3\r\nBUTTON_MODE=1\r\n[KEY]\r\nSOUND=A.SND\r\n");
}

// Clicks of the host's mouse through the driver and the input service, in virtual time.
TEST_F(MouseControlTest, TheTestAreaShowsADoubleClickInColour12AndASingleOneIn63) {
  ResetDeviceLayer();
  mouse::Reset();
  InstallMouseHandler();
  Mouse("MOVE=8\r\nCLICK=3\r\nDCLICK=3\r\n");
  // The window manager's repaints go first, as at a start: they give the screen's cells the
  // owners that route the pointer's events.
  RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
  OpenTool();
  EXPECT_EQ(Colours(TestArea()), (std::array<int16_t, 2>{0, 63}));
  const auto click = [](int64_t after_ms) {
    clock::Wait(after_ms * 1000);
    const int64_t now = clock::NowUs();
    for (const uint8_t kind : {hostinput::kMouseMove, hostinput::kButtonDown, hostinput::kButtonUp})
      ASSERT_TRUE(hostinput::Push(hostinput::Event{now, kind, 0, kX + 96, kY + 168}));
    clock::Wait(1000);
    Drain();
  };
  const struct {
    const char* what;
    int64_t after_ms;
    int16_t colour;
  } clicks[] = {
      {"a first click", 0, 63},
      {"a second one at once", 100, 12},
      {"one after the double click", 100, 63},
      {"one after the double-click time", 1000, 63},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    // The other colour first, so that each click must make its own.
    const int16_t other = c.colour == 12 ? 63 : 12;
    SetWindowColours(TestArea(), other, other);
    click(c.after_ms);
    EXPECT_EQ(Colours(TestArea()), (std::array<int16_t, 2>{c.colour, c.colour}));
  }
}

}  // namespace
