// The folder menu, its sort cascade, the iconise button and the window list in a real run of
// the shell: the test reads the screenshots and the screen the run left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sjis.h"
#include "tests/shell/plan_run.h"
#include "tests/shell/text_cells.h"

namespace {

class FolderMenusRun : public PlanRun {
 protected:
  FolderMenusRun() : PlanRun("folder-menus-run") {}
};

using Image = std::vector<pngtest::Rgb>;

// How many pixels of the rectangle are not colour.
int NotColour(const Image& px, int x1, int y1, int x2, int y2, const pngtest::Rgb& colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += !Same(px[y * pngtest::kW + x], colour);
  return n;
}

// A copy with the rows above y blacked out: a window's title strip changes with its activation.
Image Below(Image px, int y) {
  std::fill(px.begin(), px.begin() + y * pngtest::kW, pngtest::Rgb{0, 0, 0});
  return px;
}

bool RowHas(int row, const char* sjis) {
  const std::vector<uint16_t> cells = textcells::TextRow(row), text = textcells::TextCells(sjis);
  return std::search(cells.begin(), cells.end(), text.begin(), text.end()) != cells.end();
}

// A double click on the A: drive icon opens A:\*.* at (16, 16). A right click at (200, 100)
// pops its folder menu up there; a click on 並びかえ opens the sort menu beside it, and one on
// "（降順）" under 日付 sorts by date, newest first. The iconise button at (40, 16) hides the
// window behind icon 1 at (0, 352); the Window title lists that icon, and choosing it brings
// the window back where it was. Then GRPH and Left, past the first title, pop the menu up at
// the window's left + 64 and top + 32.
TEST_F(FolderMenusRun, TheMenuTheSortCascadeTheIconAndTheWindowList) {
  std::string script = "wait 6000\nmove 616 90\nclick left\nwait 100\nclick left\nwait 3000\n";
  script += "move 200 100\nwait 300\n" + Shot("folder.png") + "click right\nwait 1000\n" + Shot("popup.png");
  script += "move 240 150\nclick left\nwait 1000\n" + Shot("cascade.png");
  script += "move 340 232\nclick left\nwait 2000\nmove 200 100\nwait 300\n" + Shot("sorted.png");
  script += "move 48 24\nclick left\nwait 3000\nmove 600 300\nwait 300\n" + Shot("icon.png");
  script += "move 120 8\nclick left\nwait 1000\n" + Shot("list.png");
  script += "move 150 72\nclick left\nwait 3000\nmove 200 100\nwait 300\n" + Shot("back.png");
  script += "down GRPH\nwait 300\nup GRPH\nwait 1000\nkey LEFT\nwait 1000\n" + Shot("keys.png") + "key ESC\nwait 500\n";
  ASSERT_EQ(Run({}, script), 0);

  const Image folder = Pixels("folder.png"), popup = Pixels("popup.png"), cascade = Pixels("cascade.png");
  const Image sorted = Pixels("sorted.png"), icon = Pixels("icon.png"), list = Pixels("list.png");
  const Image back = Pixels("back.png"), keys = Pixels("keys.png");
  const pngtest::Rgb desktop = folder[300 * pngtest::kW + 300];
  // Below the folder's title strip: the popup at (200, 96), 208 by 224, and its shadow 8
  // pixels down and to the left.
  EXPECT_EQ(ChangedBox(Below(folder, 32), Below(popup, 32), {{200, 100}}), (std::vector<int>{192, 96, 407, 327}));
  // The sort menu at (296, 128), 160 by 176, with its shadow; the popup's cursor moved from
  // its first row to 並びかえ.
  EXPECT_EQ(ChangedBox(popup, cascade, {{200, 100}, {240, 150}}), (std::vector<int>{208, 112, 455, 311}));
  // Both menus gone, the items in a new order and the status line: all inside the window.
  const std::vector<int> resorted = ChangedBox(folder, sorted, {{200, 100}});
  ASSERT_GE(resorted[2], 0);
  EXPECT_GE(resorted[0], 16);
  EXPECT_GE(resorted[1], 32);
  EXPECT_LE(resorted[2], 439);
  EXPECT_LE(resorted[3], 247);
  // The window and its shadow gone; the icon of A:\*.* (64 wide) at the bottom-left.
  EXPECT_EQ(NotColour(icon, 8, 24, 560, 330, desktop), 0);
  EXPECT_GT(NotColour(icon, 0, 352, 63, 399, desktop), 0);
  EXPECT_EQ(NotColour(icon, 64, 336, 540, 399, desktop), 0);
  // The window list under its title at (104, 16): six rows, 256 wide, with its shadow.
  const std::vector<int> shown = ChangedBox(icon, list, {{600, 300}, {120, 8}});
  EXPECT_EQ(shown[2], 104 + 256 - 1);
  EXPECT_EQ(shown[3], 16 + 6 * 16 + 32 + 7);
  EXPECT_GE(shown[0], 96);
  // The folder back at (16, 16) as it was before it went.
  EXPECT_EQ(ChangedBox(sorted, back, {{200, 100}})[2], -1);
  // From the keys: the same popup at (80, 48).
  EXPECT_EQ(ChangedBox(Below(back, 32), Below(keys, 32), {{200, 100}}), (std::vector<int>{72, 48, 287, 279}));

  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_TRUE(RowHas(14, "[日付降順]"_sj));
  machine::Close();
}

}  // namespace
