#include "window/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/mem.h"
#include "tests/core/screen_fixture.h"

namespace {

class ZoomTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetZoomAfterimage(true);
    machine::Get().profile.cpu.gdc_dot_ns = 1000;  // a microsecond a dot
    // Every plane byte different, so a frame left behind anywhere shows.
    for (int k = 0; k < 4; ++k)
      for (uint32_t off = 0; off < 32000; ++off)
        mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(off), static_cast<uint8_t>(off * 7 + k * 61));
  }
  void TearDown() override { SetZoomAfterimage(false); }

  static std::vector<uint8_t> Planes() {
    std::vector<uint8_t> out;
    for (int k = 0; k < 4; ++k)
      for (uint32_t off = 0; off < 32000; ++off) out.push_back(mem::Read8(mem::kPlaneSeg[k], static_cast<uint16_t>(off)));
    return out;
  }
};

TEST_F(ZoomTest, EveryZoomLeavesThePlanesAsTheyWere) {
  struct Case {
    const char* what;
    int px, py, x, y, w, h;
  };
  const Case cases[] = {
      {"the launch zoom", 600, 300, 0, 0, 632, 392},
      {"a folder window down and right of the click", 40, 30, 160, 96, 424, 232},
      {"the point on the window's top-left corner", 160, 96, 160, 96, 424, 232},
      {"the point straight above the moving corner", 139, 20, 100, 100, 40, 200},
      {"a window of one pixel on the point (no distance)", 300, 200, 300, 200, 1, 1},
      {"frames running off the screen's edges", 639, 399, 0, 0, 640, 400},
  };
  const std::vector<uint8_t> before = Planes();
  for (const Case& c : cases) {
    const int64_t start = clock::NowUs();
    AnimateZoomOpen(c.px, c.py, c.x, c.y, c.w, c.h);
    EXPECT_GT(clock::NowUs(), start) << c.what << ": the open drew frames";
    EXPECT_EQ(Planes(), before) << c.what << ": open";
    AnimateZoomClose(c.x, c.y, c.px, c.py, c.w, c.h);
    EXPECT_EQ(Planes(), before) << c.what << ": close";
  }
}

// From (600, 300) the top-left corner travels with t = 0, -1, -3, ..., -595: 35 frames, each
// two DrawZoomFrame calls of three planes, drawn and erased, 290,016 dots in all.
TEST_F(ZoomTest, TheLaunchZoomTakesTheDrawingTimeOfItsDots) {
  for (const uint32_t ns : {1000u, 3000u}) {
    machine::Get().profile.cpu.gdc_dot_ns = ns;
    const int64_t start = clock::NowUs();
    AnimateZoomOpen(600, 300, 0, 0, 632, 392);
    EXPECT_EQ(clock::NowUs() - start, int64_t{290016} * ns / 1000) << ns << " ns a dot";
  }
}

TEST_F(ZoomTest, AVerticalZoomEndsAfterItsFirstFrame) {
  // The bottom-right corner (139, 299) travels, straight below the point: one frame of size
  // 0, a single dot, twice a plane for its two outlines, drawn and erased.
  const int64_t start = clock::NowUs();
  AnimateZoomOpen(139, 20, 100, 100, 40, 200);
  EXPECT_EQ(clock::NowUs() - start, 2 * 2 * 3);
}

TEST_F(ZoomTest, WithoutAfterimageNothingIsDrawn) {
  SetZoomAfterimage(false);
  const std::vector<uint8_t> before = Planes();
  const int64_t start = clock::NowUs();
  AnimateZoomOpen(600, 300, 0, 0, 632, 392);
  AnimateZoomClose(160, 96, 40, 30, 424, 232);
  EXPECT_EQ(clock::NowUs(), start);
  EXPECT_EQ(Planes(), before);
}

// A window larger than the screen: at t = -639 the frame would be (0, 0)-(699, 449); it is
// kept to (0, 0)-(638, 398), so its offset copy ends on the last column and row.
TEST_F(ZoomTest, FramesStayOnTheScreen) {
  const double d1 = std::sqrt(639.0 * 639 + 399.0 * 399), d2 = std::sqrt(60.0 * 60 + 50.0 * 50);
  // Pixels 100 to 299 along the last two rows and the last two columns.
  const auto edges = [&] {
    std::vector<int> out;
    for (int i = 100; i < 300; ++i) out.insert(out.end(), {Pixel(i, 398), Pixel(i, 399), Pixel(638, i), Pixel(639, i)});
    return out;
  };
  const std::vector<int> before = edges();
  ZoomOpenStep(639, 399, -639, 0, 0, 700, 450, d1, d2);
  const std::vector<int> after = edges();
  int changed[4] = {};
  for (size_t i = 0; i < after.size(); ++i) changed[i % 4] += after[i] != before[i];
  // The dot pattern CCCCh draws every other pair of dots: half of each stretch.
  for (const int n : changed) EXPECT_EQ(n, 100);
}

}  // namespace
