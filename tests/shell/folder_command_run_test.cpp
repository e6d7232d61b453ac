// Real runs of the shell with the pointer and the keys alone: a desktop file into the dust bag
// and back, and a typed command in a folder window that runs, pauses and comes back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/shell/text_cells.h"
#include "tests/shell/plan_run.h"

namespace {

namespace fs = std::filesystem;

class FolderCommandRun : public PlanRun {
 protected:
  FolderCommandRun() : PlanRun("folder-command-run") {}

  void SetUp() override {
    PlanRun::SetUp();
    // Every launch pauses before the shell comes back.
    std::string ini = Contents("m/drive-a/NAVORA/NAVORA.INI");
    const size_t folder = ini.find("[FOLDER]\r\n");
    ASSERT_NE(folder, std::string::npos);
    ini.insert(folder + 10, "PAUSE=ON\r\n");
    Put("m/drive-a/NAVORA/NAVORA.INI", ini);
  }

};

// The names that a text row shows.
std::string RowText(int row) {
  std::string s;
  for (uint16_t w : textcells::TextRow(row)) s += w < 0x100 ? static_cast<char>(w) : '?';
  return s;
}

int Changed(const std::vector<pngtest::Rgb>& a, const std::vector<pngtest::Rgb>& b, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += !Same(a[j * pngtest::kW + i], b[j * pngtest::kW + i]);
  return n;
}

// Two runs, the bag's files looked at between them: the second boots with the full bag.
TEST_F(FolderCommandRun, ADesktopFileGoesIntoTheBagAndComesBackWithItsBytesAndTime) {
  const std::string memo = dir_ + "/m/drive-a/NAVORA/DESKTOP/MEMO.TXT";
  Put("m/drive-a/NAVORA/DESKTOP/MEMO.TXT", "memo bytes\r\n");
  // An even second, which a DOS time holds exactly.
  const timespec times[2] = {{768000000, 0}, {768000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, memo.c_str(), times, 0), 0);
  // The dialog's first button, "実 行".
  const std::string run_button = "move 172 244\nclick left\nwait 2000\nmove 600 20\nwait 300\n";
  // MEMO.TXT dragged from its cell onto the bag at (552, 336).
  ASSERT_EQ(Run({}, "wait 2000\n" + Shot("boot.png") +
                        "move 56 36\npress left\nwait 100\nmove 60 40\nwait 100\nmove 584 356\nwait 100\n"
                        "release left\nwait 1000\n" + Shot("into.png") + run_button + Shot("full.png")),
            0);
  const std::vector<pngtest::Rgb> boot = Pixels("boot.png"), into = Pixels("into.png"), full = Pixels("full.png");
  const pngtest::Rgb desktop = boot[300 * pngtest::kW + 300];
  EXPECT_GT(Changed(boot, into, 128, 112, 384, 160), 10000);  // the dialog
  // MEMO.TXT's cell is bare desktop, the bag shows its full picture, and the entry holds the
  // path, its zero fill and the bytes, with the file's time.
  EXPECT_GT(Changed(boot, full, 24, 16, 64, 48), 0);
  EXPECT_EQ(Changed(full, std::vector<pngtest::Rgb>(full.size(), desktop), 24, 24, 64, 40), 0);
  EXPECT_GT(Changed(boot, full, 568, 336, 32, 32), 0);
  EXPECT_EQ(Changed(boot, full, 0, 24, 552, 376), Changed(boot, full, 24, 24, 64, 40));
  EXPECT_FALSE(fs::exists(memo));
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(dir_ + "/m/drive-a/NAVORA/DUST")) entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string path = "A:\\NAVORA\\DESKTOP\\MEMO.TXT";
  EXPECT_EQ(Contents(fs::relative(entries[0], dir_)), path + std::string(129 - path.size(), '\0') + "memo bytes\r\n");
  struct stat st {};
  ASSERT_EQ(stat(entries[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 768000000);

  // A double click on the bag lists the entry; "実 行" puts it back.
  ASSERT_EQ(Run({}, "wait 2000\nmove 584 356\nclick left\nclick left\nwait 1000\n" + Shot("out.png") + run_button +
                        Shot("back.png")),
            0);
  const std::vector<pngtest::Rgb> out = Pixels("out.png"), back = Pixels("back.png");
  EXPECT_GT(Changed(full, out, 128, 112, 384, 160), 10000);
  // The desktop and the bag as they were at the start, but for the pointer at (600, 20).
  EXPECT_EQ(Changed(boot, back, 0, 24, 640, 376), Changed(boot, back, 600, 24, 16, 16));
  EXPECT_EQ(Contents("m/drive-a/NAVORA/DESKTOP/MEMO.TXT"), "memo bytes\r\n");
  ASSERT_EQ(stat(memo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 768000000);
  EXPECT_TRUE(fs::is_empty(dir_ + "/m/drive-a/NAVORA/DUST"));
}

// The rows of ink in the text cell of column col on row 0 of a screen: capitals reach the
// cell's top rows, small letters start lower.
bool InkAbove(const std::vector<pngtest::Rgb>& px, int col, int below_y) {
  const pngtest::Rgb black{0, 0, 0};
  for (int y = 0; y < below_y; ++y)
    for (int x = col * 8; x < col * 8 + 8; ++x)
      if (!Same(px[y * pngtest::kW + x], black)) return true;
  return false;
}

TEST_F(FolderCommandRun, ATypedCommandRunsPausesAndTheShellComesBackWithItsHistory) {
  Put("m/drive-a/NAVORA/DESKTOP/WORK/NOTE.TXT", "note\r\n");
  // A double click opens WORK; ESC puts the window into command-line mode.
  const std::string script = "wait 2000\nmove 60 40\nclick left\nclick left\nwait 1000\nmove 600 380\nwait 300\n" +
                             Shot("open.png") + "key ESC\nwait 300\n" + Shot("mode.png") + "text \"echo hello\"\nwait 300\n" +
                             Shot("typed.png") + "key RETURN\nwait 3000\n" + Shot("paused.png") +
                             "key SPACE\nwait 4000\nmove 600 380\nwait 300\n" + Shot("again.png");
  ASSERT_EQ(Run({}, script), 0);
  const std::vector<pngtest::Rgb> open = Pixels("open.png"), mode = Pixels("mode.png"), typed = Pixels("typed.png"),
                                  paused = Pixels("paused.png"), again = Pixels("again.png");
  // The status line's "*", then the line typed over it.
  EXPECT_GT(Changed(open, mode, 16, 224, 408, 16), 0);
  EXPECT_EQ(Changed(open, mode, 0, 24, 640, 200), 0);
  EXPECT_GT(Changed(mode, typed, 24, 224, 392, 16), 0);
  EXPECT_EQ(Changed(mode, typed, 0, 24, 640, 200), 0);

  // The command ran in capitals and the launch paused: "HELLO" on the first row, the pause's
  // line on the second, and nothing else but the function-key line.
  const pngtest::Rgb black{0, 0, 0};
  const std::vector<pngtest::Rgb> dark(paused.size(), black);
  EXPECT_GT(Changed(paused, dark, 0, 0, 40, 16), 0);
  EXPECT_EQ(Changed(paused, dark, 40, 0, 600, 16), 0);
  EXPECT_GT(Changed(paused, dark, 160, 16, 80, 16), 0);
  EXPECT_EQ(Changed(paused, dark, 0, 32, 640, 344), 0);
  for (int col : {1, 4})  // E and O
    EXPECT_TRUE(InkAbove(paused, col, 5)) << col;

  // The shell came back with the window in command-line mode, now with the history button.
  EXPECT_EQ(Changed(mode, again, 0, 24, 640, 200), 0);
  EXPECT_GT(Changed(mode, again, 416, 224, 16, 16), 0);
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  const std::string status = RowText(14);
  machine::Close();
  EXPECT_NE(status.find("* 2 Files"), std::string::npos) << status;
  const std::string history = Contents("m/drive-a/NAVORA/WORK/COM.LST");
  ASSERT_EQ(history.size(), 1290u);
  EXPECT_EQ(history.substr(0, 11), std::string("ECHO HELLO\0", 11));
  EXPECT_EQ(history.substr(11), std::string(1290 - 11, '\0'));
}

}  // namespace
