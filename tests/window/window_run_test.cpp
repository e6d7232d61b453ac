// The window system in a real run: pc98 boots a machine in the headless front end and runs a
// probe program in place of NAVORA.EXE, then the test reads the screen the run left.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/png_decode.h"
#include "tests/window/window_run.h"

namespace {

TEST(WindowRun, APostedKeyBubblesFromAControlToItsWindowAndAStaleOneReachesNobody) {
  winrun::Run run("delivery");
  run.Put("b/RUN.BAT", "@echo off\r\nA:\r\ncd \\NAVORA\r\nWPROBE\r\n");
  ASSERT_EQ(run.Pc98({"--drive", "B:=" + run.dir() + "/b", "--", "B:\\RUN.BAT"},
                     {"program WPROBE " NAVORA_HELPERS_DIR "/window_probe"},
                     "wait 500\nscreenshot " + run.dir() + "/delivery.png\n"),
            0);
  const std::vector<int> marks = run.Pixels({{4, 4}, {12, 4}, {20, 4}, {28, 4}, {36, 4}});
  EXPECT_EQ(marks, (std::vector<int>{4, 4, 0, 2, 0}));  // W, A, B, C, V
  EXPECT_TRUE(run.Exists("delivery.png"));
}

// The palette index 1, 3 or 5 that a screenshot pixel shows, whatever levels the palette
// holds: blue alone, blue and red, blue and green; 0 for anything else.
int IndexOf(const pngtest::Rgb& p) {
  if (p.b == 0) return 0;
  if (p.r == 0 && p.g == 0) return 1;
  if (p.r == p.b && p.g == 0) return 3;
  if (p.g == p.b && p.r == 0) return 5;
  return 0;
}

// Every pixel inside (x, y, 160, 96) is 3, every other 1, but for the mouse cursor, which
// stays where the pointer starts, at the top-left corner.
testing::AssertionResult AOnD(const std::vector<int>& index, int ax, int ay) {
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x) {
      if (x < 16 && y < 16) continue;
      const int want = x >= ax && x < ax + 160 && y >= ay && y < ay + 96 ? 3 : 1;
      if (index[y * pngtest::kW + x] != want)
        return testing::AssertionFailure() << "(" << x << ", " << y << ") is " << index[y * pngtest::kW + x];
    }
  return testing::AssertionSuccess();
}

// NAVORA.EXE moves window A above D, requests the launch, and after the start batch file
// started it again with "r" moves A back: both moves go by block, so A keeps the colour it
// was painted in before its first move.
TEST(WindowRun, ABlockMoveKeepsItsPixelsAndTheLaunchRestoresTheDesktop) {
  winrun::Run run("manager");
  ASSERT_EQ(run.Pc98({}, {"program NAVORA " NAVORA_HELPERS_DIR "/window_manager_run"},
                     "wait 500\nscreenshot " + run.dir() + "/moved.png\nwait 3000\nscreenshot " + run.dir() +
                         "/back.png\n"),
            0);
  std::ostringstream note;
  note << std::ifstream(run.dir() + "/m/drive-a/WMRUN.TXT").rdbuf();
  EXPECT_EQ(note.str(), "image 3916\r\nrestored\r\n");
  EXPECT_FALSE(run.Exists("m/drive-a/NAVORA/WORK/~WNDMAN.SWP"));
  for (const auto& [shot, ax, ay] : {std::tuple{"moved.png", 112, 80}, std::tuple{"back.png", 64, 48}}) {
    SCOPED_TRACE(shot);
    std::vector<pngtest::Rgb> pixels;
    ASSERT_TRUE(pngtest::DecodePng(run.dir() + "/" + shot, &pixels));
    std::vector<int> index;
    for (const pngtest::Rgb& p : pixels) index.push_back(IndexOf(p));
    EXPECT_TRUE(AOnD(index, ax, ay));
  }
  // The screen that the run left, by the planes.
  EXPECT_EQ(run.Pixels({{64, 48}, {223, 143}, {224, 48}, {63, 143}, {64, 144}, {300, 300}}),
            (std::vector<int>{3, 3, 1, 1, 1, 1}));
}

// Clicks and a press dragged off its control, in a run: who ends up active and focused, what
// the releases reached, and the default cursor (no CURSOR key) at the bottom-right corner.
TEST(WindowRun, PressesActivateAndTheReleaseGoesWhereThePressBegan) {
  winrun::Run run("routing");
  run.Put("b/RUN.BAT", "@echo off\r\nB:\r\ncd \\\r\nRPROBE\r\n");
  run.Put("b/NAVORA.INI",
          "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=A:\\NAVORA\\WORK\\\r\n"
          "CURSORPATH=A:\\NAVORA\\CURSORS\\\r\n[MOUSE]\r\nMOVE=8\r\nCLICK=3\r\nDCLICK=3\r\nBUTTON_MODE=0\r\n");
  run.Pc98({"--drive", "B:=" + run.dir() + "/b", "--", "B:\\RUN.BAT"},
           {"program RPROBE " NAVORA_HELPERS_DIR "/routing_probe"},
           "wait 1000\nmove 64 80\nclick left\nwait 500\nmove 352 208\npress left\nmove 64 80\nrelease left\n"
           "wait 500\nmove 636 396\nwait 100\nscreenshot " + run.dir() + "/routing.png\n");
  // Lamps: D, A, a1, B, b1; then the marks of the releases on a1 and b1.
  EXPECT_EQ(run.Pixels({{0, 0}, {32, 32}, {48, 64}, {320, 160}, {336, 192}}), (std::vector<int>{4, 4, 4, 2, 2}));
  EXPECT_EQ(run.Pixels({{56, 64}, {344, 192}}), (std::vector<int>{6, 5}));
  std::vector<std::pair<int, int>> corner, bottom_left;
  for (int y = 396; y < 400; ++y)
    for (int x = 632; x < 640; ++x) corner.emplace_back(x, y);
  for (int y = 397; y < 400; ++y)
    for (int x = 0; x < 8; ++x) bottom_left.emplace_back(x, y);
  EXPECT_EQ(run.Pixels(corner), std::vector<int>(corner.size(), 0));
  EXPECT_EQ(run.Pixels(bottom_left), std::vector<int>(bottom_left.size(), 1));
  EXPECT_TRUE(run.Exists("routing.png"));
}

}  // namespace
