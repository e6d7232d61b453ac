// The control panel with the tools behind its buttons: one panel at a time, one tool window
// per button, and END closing what the panel opened.
#include "tools/control_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"
#include "tests/tools/panel_tools_fixture.h"
#include "tools/openers.h"

namespace {

using modaltest::g_script;
using modaltest::NewestModal;

// These are the buttons' control numbers on the panel. A tool's place in the panel's tools array
// is its number less one, so COLOR, 3, is tools[2].
constexpr uint8_t kSound = 1, kMouse = 2, kColour = 3, kTime = 4, kEnd = 5;

class ControlPanelTest : public paneltools::PanelToolsTest {
 protected:
  void SetUp() override {
    PanelToolsTest::SetUp();
    // The settings are written before a test opens anything, so the editor finds STANDARD as its
    // current scheme.
    StandardIni();
  }
  // The panel opened from the System menu's row and built.
  WindowHandle OpenPanel() {
    OpenControlPanel();
    // Opening leaves events behind that build the window, so they are run until none is left
    // before the panel is looked up.
    Drain();
    return Only(CLS_TOOL_CONTROL_PANEL);
  }
  // The one window of the class, -1 for none; more than one fails the test.
  static WindowHandle Only(int16_t class_id) {
    WindowHandle found = -1;
    int n = 0;
    // Free records are skipped because they stand for no window, and the handle number must be 0
    // because controls share their window's handle scheme with numbers of their own, such as 1 to
    // 5 for the buttons.
    for (const WindowRecord& r : WmState().records)
      if (r.state != kWindowFree && HandleClass(r.handle) == class_id && HandleNumber(r.handle) == 0) {
        found = r.handle;
        ++n;
      }
    EXPECT_LE(n, 1) << class_id;
    return found;
  }
  static ControlPanelData Panel(WindowHandle panel) {
    int32_t block = kNoHandle;
    GetWindowData(panel, &block);
    ControlPanelData d{};
    // The data is copied while the block is locked, so the caller holds a snapshot. It must call
    // again after each button to see the change.
    if (const auto* p = LockHandleAs<ControlPanelData>(block)) {
      d = *p;
      UnlockHandle(block);
    }
    return d;
  }
  static void Button(WindowHandle panel, uint8_t n) {
    // Press sends the key directly; the drain then lets the opened or closed window finish before
    // the test looks at it.
    Press(panel, n);
    Drain();
  }
  // A push button's caption, from its block.
  static std::string Caption(WindowHandle button) {
    int32_t block = kNoHandle;
    GetWindowData(button, &block);
    std::string caption = "<none>";
    if (const auto* b = LockHandleAs<ButtonData>(block)) {
      if (const auto* text = reinterpret_cast<const char*>(LockHandle(b->caption))) {
        caption = text;
        UnlockHandle(b->caption);
      }
      UnlockHandle(block);
    }
    return caption;
  }
  static std::string Text(WindowHandle w, int16_t slot) {
    char buf[kItemTextSize] = "";
    return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
  }
};

TEST_F(ControlPanelTest, ItStandsAlongTheBottomWithItsButtonsAndASecondIsRefused) {
  const WindowHandle panel = OpenPanel();
  ASSERT_NE(panel, -1);
  EXPECT_EQ(WmState().records[HandleSlot(panel)].state, kWindowVisible);
  EXPECT_EQ(GetFocusControl(panel), MakeControlHandle(panel, kEnd, CLS_BUTTON));
  const char* captions[] = {"SOUND", "MOUSE", "COLOR", " TIME", " END "};
  for (uint8_t n = 1; n <= 5; ++n) {
    const ControlRecord* b = FindControl(MakeControlHandle(panel, n, CLS_BUTTON));
    ASSERT_NE(b, nullptr) << int{n};
    // The buttons are 64 wide with gaps of 8, hence the step of 72: SOUND starts at 16 and END at
    // 16 + 72 * 4 = 304.
    EXPECT_EQ((std::array<int, 4>{b->x(), b->y(), b->w(), b->h()}), (std::array<int, 4>{16 + 72 * (n - 1), 376, 64, 24}));
    EXPECT_EQ(Caption(MakeControlHandle(panel, n, CLS_BUTTON)), captions[n - 1]) << int{n};
  }
  const ControlPanelData d = Panel(panel);
  EXPECT_EQ(d.self, panel);
  // A handle of -1 means that the button has no tool window yet.
  EXPECT_EQ(d.tools, (std::array<WindowHandle, 4>{-1, -1, -1, -1}));
  // Chosen again while it stands: the box, and the first panel as it was.
  std::string caption, text;
  // The step is queued before the second opening because the box runs its own event loop. The
  // function reads the box's texts while it stands, then names it as the target of the Esc that
  // closes it.
  g_script.push_back({1,
                      [&] {
                        caption = Text(NewestModal(), 0);
                        text = Text(NewestModal(), 8);
                        return NewestModal();
                      },
                      MSG_KEY, colourtest::kEsc, 0});
  OpenControlPanel();
  Drain();
  // An empty script shows that the box really came up and took the step; without it the texts
  // would be unset.
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(caption, "コントロールパネル"_sj);
  EXPECT_EQ(text, "オープンできませんでした。"_sj);
  EXPECT_EQ(Only(CLS_TOOL_CONTROL_PANEL), panel);
  EXPECT_TRUE(Lives(panel, CLS_TOOL_CONTROL_PANEL));
}

TEST_F(ControlPanelTest, ColorTwiceBringsTheOneEditorForwardAndEndClosesItWithTheOtherTools) {
  const WindowHandle panel = OpenPanel();
  Button(panel, kColour);
  const WindowHandle editor = Only(CLS_TOOL_COLOR);
  ASSERT_NE(editor, -1);
  EXPECT_EQ(Text(editor, 0), "カラー"_sj);
  EXPECT_EQ(Text(editor, 1), "TEXT");
  int16_t rect[4];
  GetWindowRect(editor, rect);
  // The corners are inclusive, so this is 519 - 112 + 1 = 408 wide and 343 - 16 + 1 = 328 high.
  EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int16_t, 4>{112, 16, 519, 343}));
  EXPECT_EQ(Panel(panel).tools[2], editor);
  EXPECT_EQ(Panel(panel).last_tool, kColour);
  // The panel is made active first, so that the second press has to bring the editor forward;
  // otherwise it might simply have stayed in front.
  ActivateWindow(panel);
  Button(panel, kColour);
  EXPECT_EQ(Only(CLS_TOOL_COLOR), editor);
  EXPECT_EQ(GetActiveWindow(), editor);
  // The other tools each open their own window, remembered for the panel's END.
  const struct {
    uint8_t button;
    int16_t class_id;
    const char* caption;
    std::array<int16_t, 4> rect;
  } tools[] = {
      {kSound, CLS_TOOL_SOUND, "サウンドコントロール"_sj, {208, 112, 431, 287}},
      {kMouse, CLS_TOOL_MOUSE, "マウスコントロール"_sj, {184, 80, 455, 319}},
      {kTime, CLS_TOOL_TIME, "時間設定"_sj, {192, 128, 447, 255}},
  };
  for (const auto& t : tools) {
    Button(panel, t.button);
    const WindowHandle tool = Only(t.class_id);
    ASSERT_NE(tool, -1) << int{t.button};
    EXPECT_EQ(Panel(panel).tools[t.button - 1], tool);
    EXPECT_EQ(Panel(panel).last_tool, t.button);
    EXPECT_EQ(Text(tool, 0), t.caption);
    EXPECT_EQ(WmState().records[HandleSlot(tool)].state, kWindowVisible);
    GetWindowRect(tool, rect);
    EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], rect[2], rect[3]}), t.rect);
  }
  // An edit the file does not hold, then END: the panel and its editor go, the palette back.
  SendMessage(MakeControlHandle(editor, 11, CLS_VSCROLL_BAR), MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN),
              wintest::MouseAt(452, 164));
  // The press on the scroll bar reaches the palette hardware at once: the red of entry 0 goes from
  // 0 to 1 before anything is saved.
  EXPECT_EQ(Register(0), (std::array<int, 3>{1, 0, 0}));
  Button(panel, kEnd);
  EXPECT_FALSE(Lives(panel, CLS_TOOL_CONTROL_PANEL));
  EXPECT_FALSE(Lives(editor, CLS_TOOL_COLOR));
  EXPECT_EQ(Register(0), (std::array<int, 3>{0, 0, 0}));
  // No record may stay in use, which also catches a tool window that END failed to close.
  for (const WindowRecord& r : WmState().records) EXPECT_EQ(r.state, kWindowFree);
}

TEST_F(ControlPanelTest, AnEditorClosedOnItsOwnIsMadeAfreshAndEndLeavesOtherWindowsAlone) {
  const WindowHandle panel = OpenPanel();
  Button(panel, kColour);
  const WindowHandle first = Only(CLS_TOOL_COLOR);
  Press(first, 19);  // its CANCEL
  Drain();
  EXPECT_EQ(Only(CLS_TOOL_COLOR), -1);
  Probe(300);
  // This window is not one of the panel's tools, so it must outlive END even though it was opened
  // while the panel stood.
  const WindowHandle other = CreateWindow(300, WS_VISIBLE, 0, 0, 64, 64, 51, 0, 0);
  Button(panel, kColour);
  const WindowHandle second = Only(CLS_TOOL_COLOR);
  ASSERT_NE(second, -1);
  // The panel must have replaced the closed editor's handle, since END closes what this entry
  // names.
  EXPECT_EQ(Panel(panel).tools[2], second);
  Button(panel, kEnd);
  EXPECT_EQ(Only(CLS_TOOL_COLOR), -1);
  EXPECT_EQ(Only(CLS_TOOL_CONTROL_PANEL), -1);
  EXPECT_TRUE(Lives(other, 300));
}

TEST_F(ControlPanelTest, EndClosesItsToolsEvenWhenItsBlockIsGone) {
  const WindowHandle panel = OpenPanel();
  Button(panel, kColour);
  const WindowHandle editor = Only(CLS_TOOL_COLOR);
  ASSERT_NE(editor, -1);
  int32_t block = kNoHandle;
  GetWindowData(panel, &block);
  // With its data block freed, the panel can no longer read its tool handles from there, yet the
  // editor must still be closed.
  FreeHandle(block);
  // The message is sent directly, so its answer can be checked: it reports failure for the lost
  // block, while both windows still go.
  EXPECT_EQ(SendMessage(panel, MSG_DESTROY, 0, 0), kFailed);
  EXPECT_FALSE(Lives(panel, CLS_TOOL_CONTROL_PANEL));
  EXPECT_FALSE(Lives(editor, CLS_TOOL_COLOR));
}

}  // namespace
