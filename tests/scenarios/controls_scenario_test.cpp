// The two-state controls, labels and the panel end to end: the fixture program's window of
// them, clicked, typed at and double-clicked in the headless front end with the mouse timing
// of the distribution's NAVORA.INI, and the screen the run left.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sjis.h"
#include "tests/helpers/window_fixture.h"
#include "tests/scenarios/text_cells.h"
#include "tests/window/relief_rules.h"
#include "tests/window/window_run.h"

namespace {

using namespace fixture;
using cells::Cell;
using cells::CellWord;

std::string ClickAt(const ControlPlace& p) {
  return "move " + std::to_string(p.x + 6) + " " + std::to_string(p.y + 6) + "\nclick left\n";
}

int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

// The pixels of a radio button's mark area, (x, y, 24, h).
std::vector<int> MarkArea(const ControlPlace& p) {
  std::vector<int> v;
  for (int y = p.y; y < p.y + p.h; ++y)
    for (int x = p.x; x < p.x + 24; ++x) v.push_back(Pixel(x, y));
  return v;
}

std::vector<int> PixelsAt(int x, int y) {
  std::vector<int> v;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) v.push_back(Pixel(x + c, y + r));
  return v;
}

// text in the cells of row from column on, and blanks in the n cells after it.
void ExpectText(int column, int row, const std::string& text, int blanks = 0) {
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(Cell(column + static_cast<int>(i), row), CellWord(text, i)) << i;
  for (int i = 0; i < blanks; ++i) EXPECT_EQ(Cell(column + static_cast<int>(text.size()) + i, row), ' ') << i;
}

TEST(ControlsScenario, ClicksKeysAndADoubleClickShowInTheMarksTheLabelsAndTheOwnersNote) {
  winrun::Run run("controls");
  run.Put("b/RUN.BAT", std::string("@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES ") + kControlsArgument + "\r\n");
  // Separate clicks a second apart, which no double click joins (CLICK=3 and DCLICK=3: 300 ms
  // each); the panel's two clicks 100 ms apart make one.
  const std::string script = "wait 800\n" + ClickAt(kCheckBoxes[0]) + "wait 1000\n" + ClickAt(kRadios[1]) +
                             "wait 1000\n" + ClickAt(kRadios[2]) + "wait 1000\n" + ClickAt(kCheckBoxes[1]) +
                             "wait 1000\ntext \"日本語\"\nwait 500\n" + ClickAt(kPanel) + "wait 100\nclick left\n"
                             "wait 1000\nscreenshot " + run.dir() + "/controls.png\nkey RETURN\nwait 200\n";
  ASSERT_EQ(run.Pc98({"--drive", "B:=" + run.dir() + "/b", "--", "B:\\RUN.BAT"},
                     {"program TILES " NAVORA_HELPERS_DIR "/window_fixture"}, script),
            0);
  EXPECT_TRUE(run.Exists("controls.png"));
  std::ostringstream ini;
  ini << std::ifstream(run.dir() + "/m/drive-a/NAVORA/NAVORA.INI", std::ios::binary).rdbuf();
  const std::string mouse = ini.str().substr(ini.str().find("[MOUSE]"));
  EXPECT_NE(mouse.find("\nCLICK=3"), std::string::npos);
  EXPECT_NE(mouse.find("\nDCLICK=3"), std::string::npos);

  std::string error;
  ASSERT_NE(machine::Open(run.dir() + "/m/machine.state", machine::DefaultProfile(), &error),
            machine::OpenStatus::kFailed)
      << error;
  // Both check boxes ticked, in the window's colour.
  for (const ControlPlace& box : kCheckBoxes) {
    SCOPED_TRACE(box.number);
    EXPECT_EQ(PixelsAt(box.x, box.y), ExpectedPicture(kDiamondTicked, kByRows, 0xFF, box.x, box.y));
  }
  // Only the last radio button clicked shows the selected mark: the one clicked before it was
  // cleared back to the look of the never selected first.
  EXPECT_EQ(MarkArea(kRadios[1]), MarkArea(kRadios[0]));
  EXPECT_NE(MarkArea(kRadios[2]), MarkArea(kRadios[0]));

  // Label 9 has the keys that check box 2, the focus, passed on; label 10 the raw double
  // click (MSG_MOUSE 0401h) that the panel passed on.
  ExpectText(kKeysLabel.x / 8 + 1, kKeysLabel.y / 16, "日本語"_sj, 2);
  ExpectText(kMouseLabel.x / 8 + 1, kMouseLabel.y / 16, "MOUSE 0401", 2);
  // The centred lines at the first line's x, from the second of the label's three rows.
  const int first_bytes = static_cast<int>(std::string(kTwoLines[0]).size());
  const int centred = kTwoLineLabel.x / 8 + kTwoLineLabel.w / 16 - first_bytes / 2;
  ExpectText(centred, kTwoLineLabel.y / 16 + 1, kTwoLines[0]);
  ExpectText(centred, kTwoLineLabel.y / 16 + 2, kTwoLines[1]);
  // The long line cut before the first character that does not fit whole, nothing wrapped
  // into the row below.
  const std::string shown(kLongLine, 14);
  ExpectText(kLongLineLabel.x / 8 + 1, kLongLineLabel.y / 16, shown, 2);
  EXPECT_EQ(Cell(kLongLineLabel.x / 8 + 1, kLongLineLabel.y / 16 + 1), ' ');
  machine::Close();
}

}  // namespace
