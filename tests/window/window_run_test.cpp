// The window system in a real run: pc98 boots a machine in the headless front end and runs a
// probe program in place of NAVORA.EXE, then the test reads the screen the run left.
#include <gtest/gtest.h>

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

}  // namespace
