// The control panel's sound, mouse and time tools in real runs of the shipped shell: each opened
// from the panel, shown on the screen, and its OK leaving NAVORA.INI, the clock and the beeper
// as the user chose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/host_text.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"
#include "tests/shell/plan_run.h"

namespace {

using Image = std::vector<pngtest::Rgb>;

// The buttons' middles: the panel's along the bottom, the tools' where the panel opens them.
struct Point {
  int x, y;
};
constexpr Point kSoundButton{48, 388}, kMouseButton{120, 388}, kTimeButton{264, 388};
constexpr Point kTimeYear{212, 164}, kTime24{276, 228}, kTimeOk{400, 172};
constexpr Point kAlarmRow{252, 164}, kSoundTest{280, 260}, kSoundOk{384, 172};
constexpr Point kMouseOk{408, 140};

// {x1, y1, x2, y2} of the pixels that differ between the menu bar and the panel, whose
// clock and active frame move; x2 is -1 when none differs.
std::vector<int> ChangedOnDesktop(const Image& a, const Image& b) {
  std::vector<int> box{pngtest::kW, pngtest::kH, -1, -1};
  for (int y = 16; y < 368; ++y)
    for (int x = 0; x < pngtest::kW; ++x)
      if (!Same(a[y * pngtest::kW + x], b[y * pngtest::kW + x]))
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}

// Whether a box of changed pixels lies within bounds {x1, y1, x2, y2}.
testing::AssertionResult Within(const std::vector<int>& box, const std::vector<int>& bounds) {
  if (box[0] >= bounds[0] && box[1] >= bounds[1] && box[2] <= bounds[2] && box[3] <= bounds[3])
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "changed " << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
}

class PanelToolsScenario : public PlanRun {
 protected:
  // The shell as it ships, in the test build's place.
  PanelToolsScenario() : PlanRun("panel-tools-scenario", NAVORA_PROGRAMS_DIR "/navora") {}

  // The desktop up, the panel opened with Ctrl+C and one of its buttons clicked.
  static std::string OpenTool(Point button) {
    return "wait 2000\ndown CTRL\nwait 100\nkey C\nwait 100\nup CTRL\nwait 1500\n" + Click(button) + "wait 1500\n" +
           Rest();
  }
  static std::string Click(Point p) {
    return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nclick left\nwait 300\n";
  }
  // The pointer out of the way of what a screenshot shows.
  static std::string Rest() { return "move 600 40\nwait 300\n"; }

  std::string Ini() const {
    std::ifstream in(dir_ + "/m/drive-a/NAVORA/NAVORA.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The machine as the run left it, open while this lives.
  struct Machine {
    explicit Machine(const std::string& dir) {
      std::string error;
      open = machine::Open(dir + "/m/machine.state", machine::DefaultProfile(), &error) != machine::OpenStatus::kFailed;
    }
    ~Machine() {
      if (open) machine::Close();
    }
    // n single-byte characters of the text screen from (column, row).
    std::string Text(int column, int row, int n) const {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((row * 80 + column + i) * 2)));
      return s;
    }
    bool open = false;
  };
  // The fields of the time window at (192, 128): year, month, day, then hour, minute, second,
  // AM/PM, on text rows 10 and 12.
  std::vector<std::string> TimeFields() const {
    const Machine m(dir_);
    EXPECT_TRUE(m.open);
    return {m.Text(26, 10, 4), m.Text(32, 10, 2), m.Text(36, 10, 2), m.Text(28, 12, 2),
            m.Text(32, 12, 2), m.Text(36, 12, 2), m.Text(26, 12, 2)};
  }
};

TEST_F(PanelToolsScenario, TimeShowsTheClockSwitchesTo24AndOkSetsTheDateAndStoresTheForm) {
  const std::vector<std::string> clock{"--clock", "1995-01-01T00:30"};
  const std::string before = Ini();
  ASSERT_EQ(Run(clock, OpenTool(kTimeButton) + Shot("time.png")), 0);
  std::vector<std::string> fields = TimeFields();
  // The seconds are those the run took to open it.
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[5].substr(0, 1), "0");
  fields[5] = "0s";
  EXPECT_EQ(fields, (std::vector<std::string>{"1995", "01", "01", "12", "30", "0s", "AM"}));
  EXPECT_EQ(Ini(), before);

  ASSERT_EQ(Run(clock, OpenTool(kTimeButton) + Click(kTime24) + Rest() + Shot("time-24.png")), 0);
  fields = TimeFields();
  EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 5),
            (std::vector<std::string>{"1995", "01", "01", "00", "30"}));
  EXPECT_EQ(fields[6], "  ");
  // A year typed over the shown one, then OK: the clock runs on from the date and time shown.
  ASSERT_EQ(Run(clock, OpenTool(kTimeButton) + Click(kTime24) + Click(kTimeYear) +
                           "down CTRL\nkey U\nup CTRL\nwait 200\ntext \"2001\"\nwait 300\n" + Click(kTimeOk) +
                           "wait 1000\n" + Rest() + Shot("time-set.png")),
            0);
  EXPECT_EQ(Ini(), before + "\r\n[TIME]\r\nMODE=24\r\n");
  const Machine m(dir_);
  ASSERT_TRUE(m.open);
  const int64_t set = dostest::MachineUs(2001, 1, 1, 0, 30, 0);
  EXPECT_GE(clock::NowUs(), set);
  EXPECT_LT(clock::NowUs(), set + 20'000'000);

  // The window stood at (192, 128), 256 x 128, with its shadow 8 pixels to the left and below.
  const Image open = Pixels("time.png"), switched = Pixels("time-24.png"), closed = Pixels("time-set.png");
  EXPECT_EQ(ChangedOnDesktop(closed, open), (std::vector<int>{184, 128, 447, 263}));
  // 24 changed the hour, the AM/PM field, the radios and the focus, which left CANCEL.
  EXPECT_TRUE(Within(ChangedOnDesktop(open, switched), {208, 192, 431, 239}));
}

TEST_F(PanelToolsScenario, SoundTestsTheChosenMelodyAndOkStoresIt) {
  const std::string before = Ini();
  ASSERT_NE(before.find("[KEY]\r\nSOUND=WARNING.SND\r\n"), std::string::npos);
  ASSERT_EQ(Run({}, OpenTool(kSoundButton) + Shot("sound.png") + Click(kAlarmRow) + Rest() + Shot("alarm.png") +
                        Click(kSoundTest) + "wait 1000\n" + Click(kSoundOk) + "wait 1000\n" + Rest() +
                        Shot("sound-closed.png")),
            0);
  std::string after = before;
  after.replace(after.find("SOUND=WARNING.SND"), 17, "SOUND=ALARM.SND");
  EXPECT_EQ(Ini(), after);
  // The beeper log holds the alarm's notes, 50 ms each, and then the beeper off.
  const Machine m(dir_);
  ASSERT_TRUE(m.open);
  std::vector<machine::Tone> tones;
  machine::Tone t{};
  for (uint32_t n = 0; n < beeper::LogCount(); ++n)
    if (beeper::LogEntry(n, &t)) tones.push_back(t);
  size_t first = 0;
  while (first < tones.size() && tones[first].divisor != 2488) ++first;
  ASSERT_LE(first + 7, tones.size());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tones[first + i].divisor, i % 2 ? 3321 : 2488) << i;
    EXPECT_EQ(tones[first + i].on, 1) << i;
    EXPECT_EQ(tones[first + i].at_us - tones[first].at_us, 50'000 * i) << i;
  }
  EXPECT_EQ(tones[first + 6].on, 0);
  EXPECT_EQ(tones[first + 6].at_us - tones[first].at_us, 300'000);

  // The window stood at (208, 112), 224 x 176; the click moved the list's mark and the focus.
  const Image sound = Pixels("sound.png"), alarm = Pixels("alarm.png"), closed = Pixels("sound-closed.png");
  EXPECT_EQ(ChangedOnDesktop(closed, sound), (std::vector<int>{200, 112, 431, 295}));
  EXPECT_TRUE(Within(ChangedOnDesktop(sound, alarm), {232, 160, 415, 215}));
}

TEST_F(PanelToolsScenario, MouseShowsTheSettingsAndOkWritesThemBackUnchanged) {
  const std::string before = Ini();
  ASSERT_NE(before.find("[MOUSE]\r\nMOVE=8\r\nCLICK=3\r\nDCLICK=3\r\nBUTTON_MODE=0\r\n"), std::string::npos);
  ASSERT_EQ(Run({}, OpenTool(kMouseButton) + Shot("mouse.png") + Click(kMouseOk) + "wait 1000\n" + Rest() +
                        Shot("mouse-closed.png")),
            0);
  EXPECT_EQ(Ini(), before);
  const Machine m(dir_);
  ASSERT_TRUE(m.open);
  EXPECT_EQ(machine::Get().devices.mouse.ratio_x, 8);
  // The window stood at (184, 80), 272 x 240.
  EXPECT_EQ(ChangedOnDesktop(Pixels("mouse-closed.png"), Pixels("mouse.png")), (std::vector<int>{176, 80, 455, 327}));
}

// What HELP opens: each file one browser block of Shift-JIS lines ended by CR LF.
TEST(PanelToolsHelp, EachToolShipsItsHelpFile) {
  for (const char* name : {"sound.hlp", "mouse.hlp", "time.hlp"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(NAVORA_PROGRAMS_DIR) + "/dist/NAVORA/" + name, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(text.empty());
    EXPECT_LT(text.size(), 3000u);
    std::string utf8;
    EXPECT_TRUE(hosttext::SjisToUtf8(text, &utf8));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) EXPECT_EQ(text[at - 1], '\r') << at;
  }
}

}  // namespace
