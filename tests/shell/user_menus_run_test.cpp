// The user's menu item and window key of NAVORA.INI, and the screen saver, in a real run of
// the shell with F10 carrying out A:\PLAN.TXT: the item in its pulldown, its command
// launched, the key moving a folder window after the restart, and the saver blanking after
// the idle minute and stopping at the next mouse move.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/shell/plan_run.h"

namespace {

class UserMenusRun : public PlanRun {
 protected:
  UserMenusRun() : PlanRun("user-menus-run") {}
};

using Image = std::vector<pngtest::Rgb>;

const pngtest::Rgb& At(const Image& px, int x, int y) { return px[y * pngtest::kW + x]; }

struct Rect {
  int x1, y1, x2, y2;  // inclusive
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
// Where the pointer at (x, y) may show: a shape's hot spot need not be its corner.
Rect Pointer(int x, int y) { return {x - 16, y - 16, x + 15, y + 15}; }

// The smallest rectangle around the pixels in which b differs from a, b read dx to the
// right, outside the rectangles left out; x2 -1 when there is none.
Rect Differences(const Image& a, const Image& b, std::initializer_list<Rect> left_out = {}, int dx = 0) {
  Rect r{pngtest::kW, pngtest::kH, -1, -1};
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x + dx < pngtest::kW; ++x) {
      if (x + dx < 0 || std::ranges::any_of(left_out, [&](const Rect& o) { return o.Holds(x, y); })) continue;
      if (Same(At(a, x, y), At(b, x + dx, y))) continue;
      r = {std::min(r.x1, x), std::min(r.y1, y), std::max(r.x2, x), std::max(r.y2, y)};
    }
  return r;
}

testing::AssertionResult Within(const Rect& r, const Rect& bounds) {
  if (r.x2 < 0) return testing::AssertionFailure() << "no difference";
  if (r.x1 < bounds.x1 || r.y1 < bounds.y1 || r.x2 > bounds.x2 || r.y2 > bounds.y2)
    return testing::AssertionFailure() << "differences in (" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2
                                       << ")";
  return testing::AssertionSuccess();
}

std::string DistSettings() {
  std::ifstream in(std::string(NAVORA_PROGRAMS_DIR) + "/dist/NAVORA/NAVORA.INI", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(UserMenusRun, TheItemRunsItsCommandTheKeyMovesTheWindowAndTheSaverComesAfterAMinute) {
  // [FOLDER] a second time: the single-key reader looks in both. No MINUTE: one minute.
  Put("m/drive-a/NAVORA/NAVORA.INI", DistSettings() +
                                         "\r\n[FOLDER]\r\nPAUSE=ON\r\n\r\n[WIN_MENU]\r\nユーザー\r\n"
                                         "\t\tエコー=ECHO HELLO^Ctrl+T^NULL^NULL\r\n\r\n[WIN_KEY]\r\n"
                                         "Ctrl+→=移動 － 右\r\n"_sj);
  Put("m/drive-a/PLAN.TXT", "open A:\\*.*\r\n");
  const std::string rest = "move 600 380\nwait 300\n";
  std::string script = "wait 2000\n" + rest + Shot("boot.png");
  // The User title opens its pulldown with the item; ESC closes it.
  script += "move 300 8\nwait 200\nclick left\nwait 500\n" + Shot("user.png") + "key ESC\nwait 500\n" + rest;
  // Ctrl+T: the command runs, and the launch batch file pauses.
  script += "down CTRL\nwait 100\nkey T\nwait 100\nup CTRL\nwait 3000\n" + Shot("hello.png");
  // A key, and the shell comes back; a folder window, and Ctrl+Right moves it.
  script += "key SPACE\nwait 6000\nkey F10\nwait 2000\n" + rest + Shot("folder.png");
  script += "down CTRL\nwait 100\nkey RIGHT\nwait 100\nup CTRL\nwait 500\n" + Shot("moved.png");
  // The mouse moves, and 59 seconds later nothing has changed; two more, and the saver runs.
  script += "move 590 370\nwait 59000\n" + Shot("idle.png") + "wait 2000\n" + Shot("saver.png");
  script += "move 600 380\nwait 1000\n" + Shot("back.png");
  ASSERT_EQ(Run({}, script), 0);

  const Image boot = Pixels("boot.png"), user = Pixels("user.png"), hello = Pixels("hello.png");
  const Image folder = Pixels("folder.png"), moved = Pixels("moved.png"), idle = Pixels("idle.png");
  const Image saver = Pixels("saver.png"), back = Pixels("back.png");
  const Rect clock{472, 0, 639, 15}, resting = Pointer(600, 380);

  // The User title pressed and its pulldown below, as wide as its one row "エコー<Ctrl+T>"
  // (14 cells and the margins) and one row high.
  const Rect pulldown = Differences(boot, user, {clock, resting, Pointer(300, 8)});
  EXPECT_TRUE(Within(pulldown, {272, 0, 415, 79}));
  EXPECT_GE(pulldown.x2, 392);
  EXPECT_GE(pulldown.y2, 56);

  // The command's output and the pause line on the cleared screen: "HELLO" alone on the
  // first row, the pause line on the second, nothing further down.
  const Image black(pngtest::kW * pngtest::kH, pngtest::Rgb{0, 0, 0});
  EXPECT_TRUE(Within(Differences(black, hello, {{0, 16, 639, 31}, {0, 360, 639, 399}}), {0, 0, 39, 15}));
  EXPECT_TRUE(Within(Differences(black, hello, {{0, 0, 639, 15}, {0, 360, 639, 399}}), {0, 16, 263, 31}));

  // Ctrl+Right: the folder window and its shadow one step of 8 pixels to the right, the
  // rest of the screen as it was.
  const Rect window = Differences(folder, moved, {clock});
  EXPECT_TRUE(Within(window, {0, 16, 455, 263}));
  EXPECT_EQ(Differences(folder, moved, {{0, 0, 639, 15}, {448, 0, 639, 399}, {0, 264, 639, 399}}, 8).x2, -1);

  // 59 seconds after the last move of the mouse, the desktop as it was; two more, and the
  // whole screen is black but for the logo, which has made ten steps of 8 pixels since.
  const Rect idle_pointer = Pointer(590, 370);
  EXPECT_EQ(Differences(moved, idle, {clock, resting, idle_pointer}).x2, -1);
  EXPECT_TRUE(Within(Differences(black, saver, {idle_pointer}), {80, 80, 80 + 263, 80 + 71}));
  // The next move of the mouse brings the desktop back.
  EXPECT_EQ(Differences(moved, back, {clock, resting, idle_pointer}).x2, -1);
}

}  // namespace
