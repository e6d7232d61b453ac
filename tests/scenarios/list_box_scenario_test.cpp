// The list box and the combo box end to end: the fixture program's window with a list of 40
// items in 10 rows and an always-shown combo, the pointer on the list's bar and the keyboard in
// the combo's edit line in the headless front end. The script grows a step at a time, one run
// for each, and the text screen each run left shows the list's rows after that step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sjis.h"
#include "tests/helpers/window_fixture.h"
#include "tests/scenarios/text_cells.h"
#include "tests/window/window_run.h"

namespace {

using namespace fixture;
using cells::Attribute;
using cells::Cell;
using cells::CellWord;

constexpr int kRows = kListH / 16, kTopRow = kListY / 16, kItemColumn = kListX / 8 + 1;
// The list's bar: its arrows at the ends, a trough point below the thumb both at the top and
// a page down, and the thumb at position 19 (offset 19 * 112 / 30 = 70).
constexpr int kBarMidX = kListX + kListW - 8;
constexpr int kUpArrowY = kListY + 8, kTroughY = kListY + kListH - 30, kThumbAt19Y = kListY + 16 + 70 + 8;
// Held 28 pixels higher, the thumb stands at offset 42: position 30 * 42 / 112 = 11.
constexpr int kHeldThumbY = kThumbAt19Y - 28;

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

struct Step {
  const char* what;
  std::string lines;
  int first;  // the list's first visible item after it
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"trough below the thumb", Move(kBarMidX, kTroughY) + "click left\nwait 300\n", 10},
      {"trough again", "click left\nwait 300\n", 20},
      {"up arrow", Move(kBarMidX, kUpArrowY) + "click left\nwait 300\n", 19},
      // A drag step moves the list one item towards the held thumb; held still, it gets there.
      {"thumb dragged and held", Move(kBarMidX, kThumbAt19Y) + "press left\nwait 100\n" + Move(kBarMidX, kHeldThumbY) +
                                     "wait 1000\nrelease left\nwait 300\n",
       11},
  };
  return steps;
}

// The combo: its edit line clicked, the text of its third item typed, Down twice.
const std::string kComboLines = Move(kComboX + 40, kComboY + 8) + "click left\nwait 100\ntext \"漢字\"\n" +
                                "key DOWN\nkey DOWN\nwait 300\n";

// A run of the fixture's LIST scene with the script "wait 500", lines, then ESC.
void RunList(const winrun::Run& run, const std::string& lines) {
  run.Put("b/RUN.BAT", std::string("@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES ") + kListArgument + "\r\n");
  ASSERT_EQ(run.Pc98({"--drive", "B:=" + run.dir() + "/b", "--", "B:\\RUN.BAT"},
                     {"program TILES " NAVORA_HELPERS_DIR "/window_fixture"},
                     "wait 500\n" + lines + "key ESC\nwait 200\n"),
            0);
}

void ExpectListFrom(const winrun::Run& run, int first) {
  for (int r = 0; r < kRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(run.Text(kTopRow + r, kItemColumn, 7), ListItem(first + r));
  }
}

TEST(ListBoxScenario, TheBarPagesStepsAndDragsTheList) {
  {
    winrun::Run run("list-box-0");
    RunList(run, "");
    ExpectListFrom(run, 0);
  }
  std::string lines;
  for (size_t k = 0; k < Steps().size(); ++k) {
    SCOPED_TRACE(Steps()[k].what);
    lines += Steps()[k].lines;
    winrun::Run run("list-box-" + std::to_string(k + 1));
    RunList(run, lines);
    ExpectListFrom(run, Steps()[k].first);
  }
}

TEST(ListBoxScenario, TheComboFindsTypedTextAndDownChoosesTheNextItem) {
  winrun::Run run("combo-box");
  std::string lines;
  for (const Step& s : Steps()) lines += s.lines;
  const std::string shot = run.dir() + "/combo.png";
  RunList(run, lines + kComboLines + "screenshot " + shot + "\n");
  EXPECT_TRUE(run.Exists("combo.png"));
  ExpectListFrom(run, 11);  // the combo's keys leave the other list alone

  std::string error;
  ASSERT_NE(machine::Open(run.dir() + "/m/machine.state", machine::DefaultProfile(), &error),
            machine::OpenStatus::kFailed)
      << error;
  // The edit line holds the chosen item; the list below scrolled by one, 漢字 plain above the
  // marked SIX, reversed across the row's 17 cells.
  constexpr int kEditRow = kComboY / 16, kEditColumn = kComboX / 8, kCells = (kComboW - 16) / 8 - 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(kEditColumn + i, kEditRow), CellWord("SIX", static_cast<size_t>(i))) << i;
  EXPECT_EQ(Cell(kEditColumn + 3, kEditRow), ' ');
  const std::string kanji = "漢字"_sj;
  for (int i = 0; i < kCells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Cell(kEditColumn + 1 + i, kEditRow + 1), i < 4 ? CellWord(kanji, static_cast<size_t>(i)) : ' ');
    EXPECT_EQ(Attribute(kEditColumn + 1 + i, kEditRow + 1), 0x01);
    EXPECT_EQ(Cell(kEditColumn + 1 + i, kEditRow + 2), i < 3 ? CellWord("SIX", static_cast<size_t>(i)) : ' ');
    EXPECT_EQ(Attribute(kEditColumn + 1 + i, kEditRow + 2), 0x05);
  }
  machine::Close();
}

}  // namespace
