// The tool windows end to end: on the shell's desktop the version box opens and closes, and
// then a stand-in tool opens through the calculator's opener id; a screenshot of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/png_decode.h"
#include "tests/scenarios/pc98_process.h"

namespace {

namespace fs = std::filesystem;
using pngtest::kH;
using pngtest::kW;

struct Span {
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
};

TEST(ToolScenario, TheVersionBoxAndAToolOpenedByItsOpenerId) {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  const std::string dir = std::string(base ? base : "/tmp") + "/tool-scenario";
  fs::remove_all(dir);
  const auto put = [&](const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel, std::ios::binary) << bytes;
  };
  put("m/machine.cfg", "drive A: drive-a\nprogram TOOLS " NAVORA_HELPERS_DIR "/tool_run\n");
  put("b/RUN.BAT", "@echo off\r\nA:\r\ncd \\NAVORA\r\nTOOLS\r\n");
  // The pointer parked in the corner for each screenshot; OK clicked at the box's button.
  put("script",
      "wait 500\nmove 632 392\nwait 200\nscreenshot " + dir + "/before.png\n"
      "key F10\nwait 300\nscreenshot " + dir + "/version.png\n"
      "move 316 244\nclick left\nwait 300\nmove 632 392\nwait 200\nscreenshot " + dir + "/closed.png\n"
      "key F9\nwait 300\nscreenshot " + dir + "/tool.png\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--drive", "B:=" + dir + "/b", "--headless", dir + "/script", "--",
                     "B:\\RUN.BAT"}),
            0);
  std::vector<pngtest::Rgb> before, version, closed, tool;
  ASSERT_TRUE(pngtest::DecodePng(dir + "/before.png", &before));
  ASSERT_TRUE(pngtest::DecodePng(dir + "/version.png", &version));
  ASSERT_TRUE(pngtest::DecodePng(dir + "/closed.png", &closed));
  ASSERT_TRUE(pngtest::DecodePng(dir + "/tool.png", &tool));
  // Below the menu bar's 16 rows (its clock moves), what the box changed is the box and its
  // shadow: the box x 160-479, y 112-271; the shadow's column x 152-159 from y 120 and its row
  // y 272-279 up to x 471.
  Span changed;
  int outside = 0;
  for (int y = 16; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (version[y * kW + x] == before[y * kW + x]) continue;
      const bool box = x >= 160 && x <= 479 && y >= 112 && y <= 271;
      const bool shadow = (x >= 152 && x <= 159 && y >= 120 && y <= 279) || (y >= 272 && y <= 279 && x >= 152 && x <= 471);
      outside += !box && !shadow;
      changed = {std::min(changed.x0, x), std::min(changed.y0, y), std::max(changed.x1, x), std::max(changed.y1, y)};
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ((std::vector<int>{changed.x0, changed.y0, changed.x1, changed.y1}), (std::vector<int>{152, 112, 479, 279}));
  // OK ended the box and the desktop came back whole.
  int left_over = 0;
  for (int y = 16; y < kH; ++y)
    for (int x = 0; x < kW; ++x) left_over += closed[y * kW + x] != before[y * kW + x];
  EXPECT_EQ(left_over, 0);
  // The stand-in showed itself at the calculator's rectangle (352, 224, 288 x 168) once built.
  Span opened;
  for (int y = 16; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (tool[y * kW + x] != closed[y * kW + x])
        opened = {std::min(opened.x0, x), std::min(opened.y0, y), std::max(opened.x1, x), std::max(opened.y1, y)};
  EXPECT_GE(opened.x0, 344);
  EXPECT_LE(opened.x1, 639);
  EXPECT_GE(opened.y0, 224);
  EXPECT_LE(opened.y1, 399);
  EXPECT_LT(opened.x0, 360);  // something of the window shows at its left edge
  fs::remove_all(dir);
}

}  // namespace
