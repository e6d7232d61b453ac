// The pulldowns in a real run: pc98 sets up a fresh machine and boots the build's shell, and the
// test reads the screenshots of GRPH, the arrow keys, ESC, clicks on the titles and a drag onto
// memory compaction, which leaves the shell and starts it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/png_decode.h"
#include "tests/scenarios/pc98_process.h"

namespace {

namespace fs = std::filesystem;

// The System pulldown opened from GRPH: at (16, 16), 288 by 176, nine rows from y 32.
constexpr int kLeft = 16, kTop = 16, kWidth = 288, kHeight = 176;
constexpr int kRows = 9, kRowsTop = kTop + 16, kRowsLeft = kLeft + 8, kRowsWidth = kWidth - 16;
// The Tool pulldown: at (208, 16), 96 by 64, under its title.
constexpr int kToolLeft = 208, kToolTop = 16, kToolWidth = 96, kToolHeight = 64;

class PulldownRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("NAVORA_TEST_TMP");
    dir_ = std::string(base ? base : "/tmp") + "/pulldown-run-" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::string& script) const {
    std::ofstream(dir_ + "/script") << script;
    return RunPc98({"--machine", dir_ + "/m", "--headless", dir_ + "/script"});
  }
  std::string Shot(const std::string& name) const { return "screenshot " + dir_ + "/" + name + "\nwait 100\n"; }
  std::vector<pngtest::Rgb> Pixels(const std::string& name) const {
    std::vector<pngtest::Rgb> pixels;
    EXPECT_TRUE(pngtest::DecodePng(dir_ + "/" + name, &pixels)) << name;
    pixels.resize(pngtest::kW * pngtest::kH);
    return pixels;
  }

  std::string dir_;
};

using Image = std::vector<pngtest::Rgb>;

const pngtest::Rgb& At(const Image& px, int x, int y) { return px[y * pngtest::kW + x]; }

// The colour most pixels of the rows have: the pulldown's own.
pngtest::Rgb Background(const Image& px) {
  std::map<std::tuple<int, int, int>, int> count;
  for (int y = kRowsTop; y < kRowsTop + 16 * kRows; ++y)
    for (int x = kRowsLeft; x < kRowsLeft + kRowsWidth; ++x) ++count[{At(px, x, y).r, At(px, x, y).g, At(px, x, y).b}];
  auto best = count.begin();
  for (auto it = count.begin(); it != count.end(); ++it)
    if (it->second > best->second) best = it;
  const auto [r, g, b] = best->first;
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// The rows drawn mostly in another colour than the pulldown's: the cursor bar's.
std::vector<int> HighlightedRows(const Image& px) {
  const pngtest::Rgb back = Background(px);
  std::vector<int> rows;
  for (int i = 0; i < kRows; ++i) {
    int same = 0;
    for (int y = kRowsTop + 16 * i; y < kRowsTop + 16 * (i + 1); ++y)
      for (int x = kRowsLeft; x < kRowsLeft + kRowsWidth; ++x) same += At(px, x, y) == back;
    if (same * 2 < 16 * kRowsWidth) rows.push_back(i);
  }
  return rows;
}

// The smallest rectangle (x1, y1, x2, y2) of the pixels that differ, the clock's corner left
// out, and the 16 by 16 square at (skip_x, skip_y) when given; x2 -1 when none does.
std::vector<int> Changed(const Image& a, const Image& b, int skip_x = -100, int skip_y = -100) {
  std::vector<int> box{pngtest::kW, pngtest::kH, -1, -1};
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x) {
      if (y < 16 && x >= 480) continue;
      if (x >= skip_x && x < skip_x + 16 && y >= skip_y && y < skip_y + 16) continue;
      if (At(a, x, y) == At(b, x, y)) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  return box;
}

TEST_F(PulldownRun, GrphOpensTheSystemMenuTheArrowsMoveItsCursorEscapeClosesIt) {
  std::string script = "wait 6000\n" + Shot("before.png");
  // GRPH held until the keyboard poll sees it.
  script += "down GRPH\nwait 300\nup GRPH\nwait 1000\n" + Shot("open.png");
  for (int i = 0; i < kRows; ++i) script += "key DOWN\nwait 200\n";
  script += Shot("last.png") + "key ESC\nwait 1000\n" + Shot("closed.png");
  script += "move 40 8\nclick left\nwait 1000\n" + Shot("clicked.png");
  ASSERT_EQ(Run(script), 0);

  const Image before = Pixels("before.png"), open = Pixels("open.png"), last = Pixels("last.png");
  const Image closed = Pixels("closed.png"), clicked = Pixels("clicked.png");
  // The pulldown and its shadow, 8 pixels down and to the left, change the screen; the title
  // and nothing else beside them.
  const std::vector<int> box = Changed(before, open);
  ASSERT_GE(box[2], 0);
  EXPECT_GE(box[0], kLeft - 8);
  EXPECT_LE(box[2], kLeft + kWidth - 1);
  EXPECT_LE(box[3], kTop + kHeight + 7);
  EXPECT_EQ(HighlightedRows(open), std::vector<int>{0});
  // Nine steps down a menu of nine rows stop on the last one, 終了: no wrap.
  EXPECT_EQ(HighlightedRows(last), std::vector<int>{kRows - 1});
  EXPECT_EQ(Changed(before, closed)[2], -1);
  // A click on the title opens the same menu, its cursor on row 0.
  EXPECT_EQ(HighlightedRows(clicked), std::vector<int>{0});
  int differing = 0;
  for (int y = kRowsTop; y < kRowsTop + 16 * kRows; ++y)
    for (int x = kRowsLeft; x < kRowsLeft + kRowsWidth; ++x) differing += !(At(open, x, y) == At(clicked, x, y));
  EXPECT_EQ(differing, 0);
}

TEST_F(PulldownRun, AClickOnToolOpensItsPulldownAndChangesNothingElse) {
  // The pointer already on the title, so that it is in the same place in both screenshots.
  std::string script = "wait 6000\nmove 224 8\nwait 200\n" + Shot("before.png");
  script += "click left\nwait 1000\n" + Shot("tool.png");
  ASSERT_EQ(Run(script), 0);

  const std::vector<int> box = Changed(Pixels("before.png"), Pixels("tool.png"));
  // The pulldown, its shadow 8 pixels down and to the left, and the title above them.
  ASSERT_GE(box[2], 0);
  EXPECT_EQ(box[0], kToolLeft - 8);
  EXPECT_EQ(box[2], kToolLeft + kToolWidth - 1);
  EXPECT_EQ(box[3], kToolTop + kToolHeight + 7);
}

TEST_F(PulldownRun, ADragOntoMemoryCompactionLeavesTheShellWhichComesBackAsItWas) {
  ASSERT_EQ(Run("wait 10\n"), 0);
  // The start batch file notes each start of the shell with its argument.
  const std::string batch = dir_ + "/m/drive-a/NAVORA/navora.bat";
  std::ifstream in(batch, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t run = text.find("NAVORA.EXE");
  ASSERT_NE(run, std::string::npos);
  text.insert(run, "echo start %1>>A:\\STARTS.TXT\r\n");
  std::ofstream(batch, std::ios::binary) << text;
  fs::remove(dir_ + "/m/drive-a/STARTS.TXT");

  std::string script = "wait 6000\nmove 40 120\nwait 200\n" + Shot("before.png");
  script += "move 40 8\nwait 200\npress left\nwait 300\nmove 40 120\nwait 300\nrelease left\nwait 8000\n";
  script += Shot("after.png");
  ASSERT_EQ(Run(script), 0);

  // Exit code 255 is the only way the batch file starts the shell again with "r".
  std::ifstream starts(dir_ + "/m/drive-a/STARTS.TXT");
  std::vector<std::string> lines;
  for (std::string line; std::getline(starts, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"start", "start r"}));
  EXPECT_EQ(Changed(Pixels("before.png"), Pixels("after.png"), 40, 120)[2], -1);
}

}  // namespace
