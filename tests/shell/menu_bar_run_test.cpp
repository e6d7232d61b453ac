// The menu bar in a real run of the shell with F10 carrying out A:\PLAN.TXT: its titles and
// clock at boot, a title held down, and Ctrl+W and Ctrl+P through its shortcuts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/shell/plan_run.h"
#include "tests/shell/text_cells.h"

namespace {

class MenuBarRun : public PlanRun {
 protected:
  MenuBarRun() : PlanRun("menu-bar-run") {}
};

using Image = std::vector<pngtest::Rgb>;

const pngtest::Rgb& At(const Image& px, int x, int y) { return px[y * pngtest::kW + x]; }

// The pixels of a rectangle that differ from colour.
int Differing(const Image& px, int x, int y, int w, int h, const pngtest::Rgb& colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += !Same(At(px, i, j), colour);
  return n;
}

// The pointer rests here between the steps.
constexpr int kPointerX = 300, kPointerY = 300;

// The pixels that differ, but for the clock (from x 472 on the bar) and the pointer at rest.
int Changed(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x) {
      if (y < 16 && x >= 472) continue;
      if (x >= kPointerX && x < kPointerX + 16 && y >= kPointerY && y < kPointerY + 16) continue;
      n += !Same(At(a, x, y), At(b, x, y));
    }
  return n;
}

TEST_F(MenuBarRun, TitlesClockAPressedTitleAndTheCloseAndCompactionShortcuts) {
  Put("m/drive-a/PLAN.TXT", "open A:\\*.*\r\nopen A:\\*.*\r\n");
  // The start batch file as shipped, but noting each start of the shell and its exit code.
  Put("m/drive-a/NAVORA/NAVORA.BAT",
      "@echo off\r\nECHO start %1>>A:\\STARTS.TXT\r\nNAVORA.EXE %1\r\n"
      "if errorlevel 255 ECHO code 255>>A:\\STARTS.TXT\r\nif errorlevel 255 NAVORA.BAT r\r\n"
      "if errorlevel 1 goto end\r\nNVR.BAT\r\n:end\r\n");
  const std::string rest = "move " + std::to_string(kPointerX) + " " + std::to_string(kPointerY) + "\nwait 300\n";
  const std::string ctrl_w = "down CTRL\nwait 100\nkey W\nwait 100\nup CTRL\nwait 2000\n";
  std::string script = "wait 2000\n" + rest + Shot("boot.png");
  script += "move 40 8\nwait 200\npress left\nwait 500\n" + Shot("pressed.png") + "release left\nwait 500\n" +
            Shot("released.png") + "key ESC\nwait 500\n" + rest + Shot("escaped.png");
  script += "key F10\nwait 2000\n" + Shot("open.png") + ctrl_w + Shot("closed.png");
  script += "down CTRL\nwait 100\nkey P\nwait 100\nup CTRL\nwait 6000\n" + rest + Shot("back.png");
  script += "key F10\nwait 2000\n" + Shot("open-again.png") + ctrl_w + Shot("closed-again.png");
  ASSERT_EQ(Run({}, script), 0);

  const Image boot = Pixels("boot.png"), pressed = Pixels("pressed.png"), released = Pixels("released.png");
  const Image escaped = Pixels("escaped.png"), open = Pixels("open.png"), closed = Pixels("closed.png");
  const Image back = Pixels("back.png"), open_again = Pixels("open-again.png");
  const Image closed_again = Pixels("closed-again.png");

  // Five titles on the bar, each drawn over the bar's colour.
  const pngtest::Rgb bar = At(boot, 4, 4);
  constexpr int kX[] = {8, 96, 200, 272, 360}, kW[] = {80, 96, 64, 80, 64};
  for (int i = 0; i < 5; ++i) EXPECT_GT(Differing(boot, kX[i], 0, kW[i], 16, bar), 0) << i;
  // Held down, the System title looks pressed and its pulldown stands: only the title's own
  // rectangle changes on the bar.
  int title_changed = 0, rest_changed = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 472; ++x) (x >= 8 && x < 88 ? title_changed : rest_changed) += !Same(At(pressed, x, y), At(boot, x, y));
  EXPECT_GT(title_changed, 0);
  EXPECT_EQ(rest_changed, 0);
  // ESC leaves the screen as it was.
  EXPECT_EQ(Changed(boot, escaped), 0);
  // A folder window opened, Ctrl+W closes it.
  EXPECT_GT(Changed(escaped, open), 10000);
  EXPECT_EQ(Changed(boot, closed), 0);
  // Memory compaction ends the shell, which the batch file starts again: the same screen.
  EXPECT_EQ(Changed(closed, back), 0);
  std::ifstream starts(dir_ + "/m/drive-a/STARTS.TXT", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(starts)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, "start \r\ncode 255\r\nstart r\r\n");
  // And Ctrl+W still answers.
  EXPECT_GT(Changed(back, open_again), 10000);
  EXPECT_EQ(Changed(back, closed_again), 0);

  // The clock the run left on the top text row: the full year at column 60, the time at 71.
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  const std::vector<uint16_t> row = textcells::TextRow(0);
  ASSERT_GE(row.size(), 79u);
  EXPECT_EQ(std::vector<uint16_t>(row.begin() + 60, row.begin() + 70), textcells::TextCells("1995/01/01"));
  const std::vector<uint16_t> time(row.begin() + 71, row.begin() + 79);
  EXPECT_EQ(std::vector<uint16_t>(time.begin(), time.begin() + 6), textcells::TextCells("00:00:"));
  machine::Close();
}

}  // namespace
