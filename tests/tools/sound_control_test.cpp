// The sound control with its real list box, buttons and edit fields: the melodies of the shell
// directory listed with the stored one selected, TEST on the beeper, OK writing [KEY] SOUND
// and the edit fields warning with the new melody at once.
#include "tools/sound_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/tools/panel_tools_fixture.h"
#include "tools/control_panel.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"

namespace {

using paneltools::Tone;

constexpr uint8_t kList = 1, kTest = 2, kOk = 3, kCancel = 4;
constexpr uint16_t kUp = 0x3A00, kF2 = 0x6300;
constexpr int16_t kX = 208, kY = 112;  // where the panel opens it

// A little-endian melody: a header, then (duration, divisor) steps and the end.
std::string Melody(std::vector<std::pair<int16_t, uint16_t>> steps) {
  std::string s = "SND1";
  steps.emplace_back(0, 0);
  for (auto [duration, divisor] : steps)
    for (uint16_t w : {static_cast<uint16_t>(duration), divisor}) {
      s += static_cast<char>(w & 0xFF);
      s += static_cast<char>(w >> 8);
    }
  return s;
}

// Two notes of 50 ms (15,000 units of 3 per 10 us turn), three times.
const std::string kAlarm = Melody({{15000, 2488}, {15000, 3321}, {15000, 2488}, {15000, 3321}, {15000, 2488}, {15000, 3321}});
const std::string kChime = Melody({{3000, 1000}});
const std::string kWarning = Melody({{3000, 2793}, {3000, 3728}});

class SoundControlTest : public paneltools::PanelToolsTest {
 protected:
  void SetUp() override {
    PanelToolsTest::SetUp();
    // Written in another order than the listing's, with a file that is no melody.
    HostWrite(A("WARNING.SND"), kWarning);
    HostWrite(A("ALARM.SND"), kAlarm);
    HostWrite(A("README.TXT"), "not a tune");
    HostWrite(A("CHIME.SND"), kChime);
  }
  void Sound(const std::string& value) { Ini("[KEY]\r\nSOUND=" + value + "\r\n"); }
  void OpenTool() {
    tool_ = Open<OpenSoundControl>();
    ASSERT_TRUE(Lives(tool_, CLS_TOOL_SOUND));
  }
  WindowHandle List() const { return MakeControlHandle(tool_, kList, CLS_LIST_BOX); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    char text[kItemTextSize];
    for (int16_t i = 0; GetListItemText(List(), i, text, sizeof text) == kDone; ++i) rows.emplace_back(text);
    return rows;
  }
  int16_t SelectedRow() const {
    int16_t row = -2;
    GetSelectedRow(List(), &row);
    return row;
  }
  std::string Name() const { return Block<SoundControlData>(tool_).name; }

  WindowHandle tool_ = -1;
};

TEST_F(SoundControlTest, ItListsTheMelodiesInNameOrderWithTheStoredOneSelectedAndCancelFocused) {
  Sound("WARNING.SND");
  OpenTool();
  EXPECT_EQ(Caption(tool_, 0), "サウンドコントロール"_sj);
  EXPECT_EQ(Rect(tool_), (std::array<int16_t, 4>{kX, kY, kX + 223, kY + 175}));
  EXPECT_EQ(WmState().records[HandleSlot(tool_)].state, kWindowVisible);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ALARM.SND", "CHIME.SND", "WARNING.SND"}));
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Name(), "WARNING.SND");
  EXPECT_EQ(GetFocusControl(tool_), MakeControlHandle(tool_, kCancel, CLS_BUTTON));
  const struct {
    uint8_t number;
    int16_t class_id;
    std::array<int16_t, 4> rect;
  } controls[] = {
      // The list box's bar takes the right 16 pixels of its 96.
      {kList, CLS_LIST_BOX, {kX + 24, kY + 48, kX + 104, kY + 128}},
      {kTest, CLS_BUTTON, {kX + 24, kY + 136, kX + 120, kY + 160}},
      {kOk, CLS_BUTTON, {kX + 144, kY + 48, kX + 208, kY + 72}},
      {kCancel, CLS_BUTTON, {kX + 144, kY + 80, kX + 208, kY + 104}},
  };
  for (const auto& c : controls) EXPECT_EQ(Rect(MakeControlHandle(tool_, c.number, c.class_id)), c.rect) << int{c.number};
}

// What OK writes when nothing was chosen: the stored name only while a file has it.
TEST_F(SoundControlTest, AStoredNameWithoutItsFileSelectsNothingAndOkWritesItEmpty) {
  const std::string too_long(28, 'A');
  const struct {
    const char* what;
    std::string section;  // [KEY], or nothing
    int16_t row;
    std::string written;
  } cases[] = {
      {"a listed name", "[KEY]\r\nSOUND=CHIME.SND\r\n", 1, "[KEY]\r\nSOUND=CHIME.SND\r\n"},
      {"a name not in the directory", "[KEY]\r\nSOUND=MISSING.SND\r\n", -1, "[KEY]\r\nSOUND=\r\n"},
      {"the name in other letters", "[KEY]\r\nSOUND=alarm.snd\r\n", -1, "[KEY]\r\nSOUND=\r\n"},
      {"a name of 32 bytes", "[KEY]\r\nSOUND=" + too_long + ".SND\r\n", -1, "[KEY]\r\nSOUND=\r\n"},
      {"no setting", "", -1, "\r\n[KEY]\r\nSOUND=\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(c.section + "[MOUSE]\r\nMOVE=8\r\n");
    OpenTool();
    EXPECT_EQ(SelectedRow(), c.row);
    EXPECT_EQ(Name(), c.row < 0 ? "" : "CHIME.SND");
    Press(tool_, kOk);
    Drain();
    EXPECT_FALSE(Lives(tool_, CLS_TOOL_SOUND));
    const std::string expected = c.section.empty() ? std::string(wintest::kIni) + "[MOUSE]\r\nMOVE=8\r\n" + c.written
                                                   : std::string(wintest::kIni) + c.written + "[MOUSE]\r\nMOVE=8\r\n";
    EXPECT_EQ(IniText(), expected);
  }
}

TEST_F(SoundControlTest, TestPlaysTheRowUnderTheSelectionAndOkMakesItTheEditFieldsWarning) {
  Sound("WARNING.SND");
  // An edit field whose class loaded the warning melody at its start.
  SendToClass(CLS_EDIT_FIELD, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  Probe(300);
  const WindowHandle owner = CreateWindow(300, WS_VISIBLE, 0, 0, 200, 100, 51, 0, 0);
  const WindowHandle field = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, 8, 32, 64, 16, 63, 1, owner);
  ASSERT_NE(field, kFailed);
  SetControlText(field, "ABC");
  MarkTones();
  Key(field, kF2);
  EXPECT_EQ(Tones(), (std::vector<Tone>{{0, 0, 1}, {0, 2793, 1}, {10000, 3728, 1}, {20000, 3728, 0}}));
  OpenTool();
  // Up twice from WARNING.SND: each step chooses its row.
  Key(List(), kUp);
  EXPECT_EQ(Name(), "CHIME.SND");
  Key(List(), kUp);
  EXPECT_EQ(Name(), "ALARM.SND");
  MarkTones();
  Press(tool_, kTest);
  Drain();
  const std::vector<Tone> alarm = {{0, 0, 1},          {0, 2488, 1},      {50000, 3321, 1},  {100000, 2488, 1},
                                   {150000, 3321, 1}, {200000, 2488, 1}, {250000, 3321, 1}, {300000, 3321, 0}};
  EXPECT_EQ(Tones(), alarm);
  EXPECT_TRUE(Lives(tool_, CLS_TOOL_SOUND));
  const std::string before = IniText();
  EXPECT_EQ(before, std::string(wintest::kIni) + "[KEY]\r\nSOUND=WARNING.SND\r\n");

  // CANCEL stores nothing.
  Press(tool_, kCancel);
  Drain();
  EXPECT_FALSE(Lives(tool_, CLS_TOOL_SOUND));
  EXPECT_EQ(IniText(), before);

  OpenTool();
  Key(List(), kUp);
  Key(List(), kUp);
  Press(tool_, kOk);
  Drain();
  EXPECT_FALSE(Lives(tool_, CLS_TOOL_SOUND));
  EXPECT_EQ(IniText(), std::string(wintest::kIni) + "[KEY]\r\nSOUND=ALARM.SND\r\n");
  // The key that the edit field refuses now plays the new melody, without a restart.
  MarkTones();
  Key(field, kF2);
  EXPECT_EQ(Tones(), alarm);
}

TEST_F(SoundControlTest, TestWithNothingChosenPlaysNothingAndHelpOpensItsFile) {
  Sound("MISSING.SND");
  OpenTool();
  MarkTones();
  Press(tool_, kTest);
  Drain();
  EXPECT_TRUE(Tones().empty());
  // Every key stays with the window; HELP asks for the browser on the tool's help file.
  Probe(CLS_TOOL_BROWSER);
  EXPECT_EQ(SendMessage(tool_, MSG_KEY, 'x', 0), kDone);
  EXPECT_EQ(SendMessage(tool_, MSG_KEY, kHelpKey, 0), kDone);
  Drain();
  WindowHandle browser = -1;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && HandleClass(r.handle) == CLS_TOOL_BROWSER) browser = r.handle;
  ASSERT_NE(browser, -1);
  EXPECT_EQ(Caption(browser, 2), "A:\\sound.hlp");
}

}  // namespace
