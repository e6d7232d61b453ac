// The folder menu's association and group-file editors in a real run of the shell, opened from
// the desktop's folder menu and used with keys and clicks; F10 carries out A:\PLAN.TXT.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sjis.h"
#include "tests/shell/plan_run.h"
#include "tests/shell/text_cells.h"

namespace {

namespace fs = std::filesystem;

class EditorsRun : public PlanRun {
 protected:
  EditorsRun() : PlanRun("editors-run") {}
};

// Whether the 32x32 blocks at (x1, y1) and (x2, y2) show the same picture, rows from skip on.
bool SamePicture(const std::vector<pngtest::Rgb>& a, int x1, int y1, const std::vector<pngtest::Rgb>& b, int x2,
                 int y2, int skip = 0) {
  for (int y = skip; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (!Same(a[(y1 + y) * pngtest::kW + x1 + x], b[(y2 + y) * pngtest::kW + x2 + x])) return false;
  return true;
}

// Whether a text row holds the Shift-JIS text.
bool RowHolds(int row, const char* sjis) {
  const std::vector<uint16_t> cells = textcells::TextRow(row), text = textcells::TextCells(sjis);
  return std::search(cells.begin(), cells.end(), text.begin(), text.end()) != cells.end();
}

// The folder menu of the bare desktop, popped up by a right click at (300, 100): its rows
// from y 112, 16 high.
std::string ChooseFromDesktopMenu(int row) {
  return "move 300 100\nclick right\nwait 1000\nmove 340 " + std::to_string(112 + 16 * row + 8) +
         "\nclick left\nwait 1000\n";
}
constexpr int kGroupFileRow = 7, kAssociationRow = 9;

// README.TXT (its icon at (40, 16)) opened with a double click.
constexpr char kOpenReadme[] = "move 56 36\nclick left\nwait 100\nclick left\nwait 3000\n";

// The association window's keys and clicks give *.TXT the hard disk's icon and EDIT.EXE, saved
// in the LINK_TABLE file; README.TXT then shows that icon and opens with that program.
TEST_F(EditorsRun, AnAssociationMadeInItsWindowGivesTheIconAndTheProgram) {
  Put("m/drive-a/NAVORA/DESKTOP/README.TXT", "read me\r\n");
  std::string ini = Contents("m/drive-a/NAVORA/NAVORA.INI");
  ini.insert(ini.find("[FOLDER]\r\n") + 10, "PAUSE=ON\r\n");
  Put("m/drive-a/NAVORA/NAVORA.INI", ini);
  const std::string script =
      "wait 2000\n" + Shot("boot.png") + ChooseFromDesktopMenu(kAssociationRow) + Shot("assoc.png") +
      "text \"*.TXT\"\nkey RETURN\ntext \"HDD.ICO\"\nkey RETURN\ntext \"EDIT.EXE\"\nwait 300\n" +
      // 登　録, 保　存 and 終　了 at (x + 16 + 80 i, y + h - 32).
      "move 160 288\nclick left\nwait 300\nmove 320 288\nclick left\nwait 300\nmove 400 288\nclick left\nwait 1000\n"
      "move 600 380\nwait 300\n" +
      Shot("associated.png") + kOpenReadme + Shot("launched.png");
  ASSERT_EQ(Run({}, script), 0);

  // The table file: 5,512 bytes, its first file row "*.TXT" with HDD.ICO and EDIT.EXE.
  const std::string table = Contents("m/drive-a/NAVORA/FOLDER.INI");
  ASSERT_EQ(table.size(), 5512u);
  EXPECT_EQ(table[6], 3);
  EXPECT_EQ(table.substr(3592, 13), std::string("*.TXT") + std::string(8, '\0'));
  const auto icon = static_cast<uint8_t>(table[3592 + 13]), program = static_cast<uint8_t>(table[3592 + 14]);
  EXPECT_EQ(table.substr(8 + 13 * icon, 8), std::string("HDD.ICO") + '\0');
  EXPECT_EQ(table.substr(840 + 13 * program, 9), std::string("EDIT.EXE") + '\0');

  // README.TXT's icon, the first on the desktop at (40, 16), was APL.ICO and is now the hard
  // disk's, which drive A: shows at (600, 64); the rows below the menu bar's shadow count.
  const std::vector<pngtest::Rgb> boot = Pixels("boot.png"), associated = Pixels("associated.png");
  EXPECT_FALSE(SamePicture(boot, 40, 16, boot, 600, 64, 8));
  EXPECT_TRUE(SamePicture(associated, 40, 16, boot, 600, 64, 8));
  // The window stood over the desktop and went.
  const std::vector<pngtest::Rgb> assoc = Pixels("assoc.png");
  EXPECT_FALSE(Same(assoc[200 * pngtest::kW + 200], boot[200 * pngtest::kW + 200]));
  EXPECT_TRUE(Same(associated[200 * pngtest::kW + 200], boot[200 * pngtest::kW + 200]));

  // The launch ran the association's program on the file, which this machine does not have,
  // and waits at the pause.
  const std::string batch = Contents("m/drive-a/NAVORA/NVR.BAT");
  EXPECT_NE(batch.find("A:\\COMMAND.COM /c EDIT.EXE README.TXT\r\n"), std::string::npos) << batch;
  EXPECT_NE(batch.find("pause\r\n"), std::string::npos) << batch;
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  bool said = false;
  for (int row = 0; row < 25; ++row) said = said || RowHolds(row, "Bad command or file name");
  EXPECT_TRUE(said);
  machine::Close();
}

// Keys typed into the group-file window make a group of the desktop's .TXT files, which the
// desktop shows under its comment and opens as a filtered folder.
TEST_F(EditorsRun, AGroupFileMadeInItsWindowOpensAsAFilteredFolder) {
  Put("m/drive-a/NAVORA/DESKTOP/README.TXT", "read me\r\n");
  const std::string script =
      "wait 2000\n" + Shot("boot.png") + ChooseFromDesktopMenu(kGroupFileRow) +
      "text \"TOOLS\"\nkey RETURN\ntext \"ツール集\"\nkey RETURN\ntext \"APL.ICO\"\nkey RETURN\n"
      "text \"A:\\NAVORA\\DESKTOP\\*.TXT\"\nwait 300\n" +
      Shot("group.png") +
      // 登　録 at (x + 40, y + h - 32), 終　了 at (x + 200, y + h - 32).
      "move 200 288\nclick left\nwait 300\nmove 360 288\nclick left\nwait 1000\nmove 600 380\nwait 300\n" +
      Shot("grouped.png") +
      // The group's icon, second on the desktop, at (144, 16).
      "move 160 36\nclick left\nwait 100\nclick left\nwait 3000\nmove 600 380\nwait 300\n" + Shot("opened.png");
  ASSERT_EQ(Run({}, script), 0);

  EXPECT_EQ(Contents("m/drive-a/NAVORA/DESKTOP/TOOLS.PGP"), "ツール集\r\nAPL.ICO\r\nA:\\NAVORA\\DESKTOP\\*.TXT\r\n"_sj);
  // The desktop shows the group beside README.TXT: its icon at (144, 16) and its comment
  // below it.
  const std::vector<pngtest::Rgb> boot = Pixels("boot.png"), grouped = Pixels("grouped.png");
  const pngtest::Rgb desktop = boot[300 * pngtest::kW + 300];
  int icon = 0, comment = 0;
  for (int y = 24; y < 48; ++y)
    for (int x = 144; x < 176; ++x) icon += !Same(grouped[y * pngtest::kW + x], desktop);
  for (int y = 48; y < 64; ++y)
    for (int x = 128; x < 200; ++x) comment += !Same(grouped[y * pngtest::kW + x], desktop) && Same(boot[y * pngtest::kW + x], desktop);
  EXPECT_GT(icon, 100);
  EXPECT_GT(comment, 50);
  // Opening it shows the desktop's directory filtered to its .TXT files, with the way up.
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  int title = 0, readme = 0, up = 0, count = 0;
  for (int row = 1; row < 25; ++row) {
    title += RowHolds(row, "A:\\NAVORA\\DESKTOP\\*.TXT");
    readme += RowHolds(row, "README.TXT");
    up += RowHolds(row, "..");
    count += RowHolds(row, "2 Files");
  }
  EXPECT_EQ(title, 1);
  EXPECT_EQ(readme, 1);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(count, 1);
  machine::Close();
}

// The screen's pixels that differ, but for the clock (from x 472 on the bar).
int ChangedButClock(const std::vector<pngtest::Rgb>& before, const std::vector<pngtest::Rgb>& after) {
  int changed = 0;
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < (y < 16 ? 472 : pngtest::kW); ++x)
      changed += !Same(after[y * pngtest::kW + x], before[y * pngtest::kW + x]);
  return changed;
}

// A program launched while the group-file editor stands: the restart brings the editor back
// with what was typed, on the folder it was opened on, and it registers there.
TEST_F(EditorsRun, TheGroupFileEditorComesBackAfterALaunch) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
  Put("m/drive-a/PLAN.TXT", "launch A:\\|NOTE|A:\\NOTE.TXT\r\n");
  const std::string script =
      "wait 2000\n" + ChooseFromDesktopMenu(kGroupFileRow) + "text \"AFTER\"\nkey RETURN\ntext \"戻り\"\nkey RETURN\ntext \"APL.ICO\"\n"
      "key RETURN\ntext \"C:\\BIN\\ED.EXE\"\nmove 300 390\nwait 300\n" +
      Shot("before.png") + "key F10\nwait 6000\n" + Shot("after.png") +
      "move 200 288\nclick left\nwait 1000\nmove 360 288\nclick left\nwait 1000\n";
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/NOTE.TXT"), "note in drive-a\n");
  EXPECT_EQ(ChangedButClock(Pixels("before.png"), Pixels("after.png")), 0);
  EXPECT_EQ(Contents("m/drive-a/NAVORA/DESKTOP/AFTER.PGP"), "戻り\r\nAPL.ICO\r\nC:\\BIN\\ED.EXE\r\n"_sj);
  EXPECT_EQ(fs::file_size(dir_ + "/m/drive-a/NAVORA/WORK/MKFOL.SWP"), 46u);
}

}  // namespace
