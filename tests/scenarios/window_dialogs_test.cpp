// The dialogs end to end on the window system's fixture program: a key opens a box over the
// scene, the script answers it as a user would, and the fixture writes what the box answered
// (or the dragged window's rectangle) into A:\RESULT.TXT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text_screen.h"
#include "platform/compose.h"
#include "platform/machine.h"
#include "tests/helpers/window_fixture.h"
#include "tests/scenarios/pc98_process.h"
#include "tests/window/relief_rules.h"
#include "window/dialogs.h"
#include "window/window_ids.h"
#include "window/tile_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

class FixtureRun {
 public:
  explicit FixtureRun(const std::string& name, const std::string& script) {
    const char* base = std::getenv("NAVORA_TEST_TMP");
    dir_ = std::string(base ? base : "/tmp") + "/dialogs-" + name;
    fs::remove_all(dir_);
    Put("m/machine.cfg", "drive A: drive-a\nprogram TILES " NAVORA_HELPERS_DIR "/window_fixture\n");
    Put("b/RUN.BAT", "@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES\r\n");
    Put("script", "wait 500\n" + script);
    status_ = RunPc98({"--machine", dir_ + "/m", "--drive", "B:=" + dir_ + "/b", "--headless", dir_ + "/script", "--",
                       "B:\\RUN.BAT"});
  }
  ~FixtureRun() { fs::remove_all(dir_); }

  int status() const { return status_; }
  std::string Result() const {
    std::ifstream in(dir_ + "/m/drive-a/RESULT.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The screen the run left, open for reading until Close.
  bool OpenScreen() const {
    std::string error;
    return machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error) != machine::OpenStatus::kFailed;
  }

 private:
  void Put(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << bytes;
  }
  std::string dir_;
  int status_ = -1;
};

int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

TEST(FixtureDialogs, TheBoxShowsItsCloseBoxPlainNoAndFocusedYes) {
  const FixtureRun run("box", "text \"y\"\nwait 300\n");
  ASSERT_EQ(run.status(), 0);
  ASSERT_TRUE(run.OpenScreen());
  const MessageBoxLayout l = LayOutMessageBox(std::strlen(kBoxText), MB_YES | MB_NO);
  ASSERT_EQ(l.x, 216);
  // The close box at the caption's left, in the box's colour.
  std::vector<int> close;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) close.push_back(Pixel(l.x + 8 + c, l.y + r));
  EXPECT_EQ(close, ExpectedPicture(kCloseBoxNormal, kByColumns, 0x37, l.x + 8, l.y));
  // No: the bevel plain frame and its caption.
  const int no_x = l.button_x[1], top = l.button_y;
  for (int y = top; y < top + 24; ++y)
    for (int x = no_x; x < no_x + 64; ++x)
      ASSERT_EQ(Pixel(x, y), TextButtonPixel(no_x, top, 64, 24, "  No  ", false, x, y)) << x << "," << y;
  // Yes: the focus look on its frame, and " Yes  " in its ROM glyphs column by column.
  const int yes_x = l.button_x[0];
  int differs = 0;
  for (int x = yes_x; x < yes_x + 64; ++x)
    differs += Pixel(x, top + 1) != TextButtonPixel(yes_x, top, 64, 24, " Yes  ", false, x, top + 1);
  EXPECT_GT(differs, 0);
  const char* caption = " Yes  ";
  for (int column = 1; column <= 6; ++column) {
    KanjiGlyph glyph;
    GetBuiltinGlyph(static_cast<uint8_t>(caption[column - 1]), &glyph);
    for (int g = 0; g < 16; ++g)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph.left[g] >> (7 - bit) & 1) {
          ASSERT_EQ(Pixel(yes_x + 8 * column + bit, top + 4 + g), 15) << column;
        }
  }
  machine::Close();
}

TEST(FixtureDialogs, EnterOnTheFocusedYesAnswersTwo) {
  const FixtureRun run("yes", "text \"y\"\nwait 300\nkey RETURN\nwait 300\n");
  ASSERT_EQ(run.status(), 0);
  EXPECT_EQ(run.Result(), "2");
}

TEST(FixtureDialogs, TheInputLinesTextIsWhatTheBoxGivesBack) {
  const FixtureRun run("input", "text \"i\"\nwait 300\ntext \"HELLO\"\nwait 300\nkey RETURN\nwait 300\n");
  ASSERT_EQ(run.status(), 0);
  EXPECT_EQ(run.Result(), "HELLO");
}

TEST(FixtureDialogs, ACaptionDragMovesTheWindowToTheCutPlace) {
  // The first drag takes the offsets; then 37 right and 21 down: 53 cut to 48, 293 to 288.
  const FixtureRun run("drag",
                       "move 36 280\nwait 100\npress left\nwait 100\nmove 37 281\nwait 100\nmove 74 302\nwait 100\n"
                       "release left\nwait 300\ntext \"w\"\nwait 300\n");
  ASSERT_EQ(run.status(), 0);
  EXPECT_EQ(run.Result(), "48 288 160 96");
  // The frame's left edge and its highlight at the new place.
  ASSERT_TRUE(run.OpenScreen());
  for (int y = 288 + 16; y < 288 + 96 - 8; ++y) {
    EXPECT_EQ(Pixel(48, y), 0);
    EXPECT_EQ(Pixel(49, y), 15);
  }
  machine::Close();
}

}  // namespace
