// The repaint in a real run of the distribution's settings (SHADOW=ON, scheme STANDARD): two
// overlapping windows on a desktop, then a block move of the top one, a full repaint and the
// launch zoom, each followed by a screenshot (the zoom's after its drawing time has passed).
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/png_decode.h"
#include "tests/window/window_run.h"

namespace {

using pngtest::Rgb;

// Each test has a run of its own, since ctest runs the tests side by side.
class RepaintRun : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<winrun::Run>(std::string("repaint-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string d = run_->dir();
    ASSERT_EQ(run_->Pc98({}, {"program NAVORA " NAVORA_HELPERS_DIR "/repaint_run"},
                      "wait 1000\nscreenshot " + d + "/start.png\nkey SPACE\nwait 500\nscreenshot " + d +
                          "/moved.png\nkey SPACE\nwait 500\nscreenshot " + d +
                          "/full.png\nkey SPACE\nwait 100\nscreenshot " + d + "/zooming.png\nwait 1000\nscreenshot " + d +
                          "/zoomed.png\n"),
              0);
  }

  std::vector<Rgb> Shot(const char* name) const {
    std::vector<Rgb> pixels;
    EXPECT_TRUE(pngtest::DecodePng(run_->dir() + "/" + name, &pixels)) << name;
    return pixels;
  }
  static Rgb At(const std::vector<Rgb>& shot, int x, int y) { return shot[y * pngtest::kW + x]; }

  std::unique_ptr<winrun::Run> run_;
};

// The built-in palette's levels times 17: entry 5 (0, 10, 10), 13 (0, 15, 15), 15 and 0.
constexpr Rgb kDesktop{0, 170, 170}, kActiveTitle{0, 255, 255}, kClient{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(RepaintRun, TheSchemesColoursTheShadowsAndTheCaptionsShow) {
  const std::vector<Rgb> start = Shot("start.png");
  EXPECT_EQ(At(start, 600, 20), kDesktop);
  EXPECT_EQ(At(start, 150, 52), kActiveTitle) << "A's caption bar";
  EXPECT_EQ(At(start, 150, 120), kClient) << "A's client";
  // A (64, 48, 240, 160): its shadow column at x 56-63 from y 56, its row at y 208-215 up to
  // x 295, every other pixel black.
  EXPECT_EQ(At(start, 56, 64), kBlack);
  EXPECT_EQ(At(start, 57, 64), kDesktop);
  EXPECT_EQ(At(start, 100, 208), kBlack);
  EXPECT_EQ(At(start, 101, 208), kDesktop);
  EXPECT_EQ(At(start, 56, 48), kDesktop) << "the shadow starts 8 below the window's top";
  EXPECT_EQ(At(start, 50, 100), kDesktop);
  // B, inactive, casts its shadow on the desktop too: its column at x 192-199.
  EXPECT_EQ(At(start, 192, 256), kBlack);
  EXPECT_EQ(At(start, 193, 256), kDesktop);
  // A moved to (96, 208): its caption on text row 13, B's on row 8, each at index 11 of its
  // 30 blanks, which the caption bar writes from the window's third column.
  EXPECT_EQ(run_->Text(13, 96 / 8 + 2 + 11, 5), "Upper");
  EXPECT_EQ(run_->Text(8, 200 / 8 + 2 + 11, 5), "Lower");
}

TEST_F(RepaintRun, AMovedWindowLeavesWhatAFullRepaintGivesAndAZoomLeavesNothing) {
  const std::vector<Rgb> moved = Shot("moved.png"), full = Shot("full.png"), zoomed = Shot("zoomed.png");
  EXPECT_NE(Shot("start.png"), moved);
  EXPECT_TRUE(moved == full) << "the part the move revealed was repainted as the whole screen is";
  EXPECT_FALSE(full == Shot("zooming.png")) << "100 ms into its 232 ms the zoom's frames show";
  EXPECT_TRUE(full == zoomed) << "every zoom frame was erased again";
}

}  // namespace
