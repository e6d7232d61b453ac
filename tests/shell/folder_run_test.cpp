// The desktop and a folder window in a real run of the shell with F10 carrying out
// A:\PLAN.TXT; the test reads the screenshots and the screen the run left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/shell/plan_run.h"
#include "tests/shell/text_cells.h"

namespace {

namespace fs = std::filesystem;

class FolderRun : public PlanRun {
 protected:
  FolderRun() : PlanRun("folder-run") {}

  void SetLocalTime(const std::string& rel, int year, int month, int day, int hour, int minute, int second) const {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + rel).c_str(), times, 0), 0);
  }
  std::string LocalTimeOf(const std::string& rel) const {
    struct stat st {};
    if (stat((dir_ + "/" + rel).c_str(), &st) != 0) return "missing";
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
  }

  // The files of the work directory by name, with their sizes.
  std::map<std::string, uintmax_t> WorkFiles() const {
    std::map<std::string, uintmax_t> files;
    for (const auto& e : fs::directory_iterator(dir_ + "/m/drive-a/NAVORA/WORK")) files[e.path().filename()] = e.file_size();
    return files;
  }
};

// How many pixels of the rectangle differ from colour.
int Differing(const std::vector<pngtest::Rgb>& px, int x, int y, int w, int h, const pngtest::Rgb& colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += !Same(px[j * pngtest::kW + i], colour);
  return n;
}

// The smallest rectangle (x1, y1, x2, y2) that holds every pixel of the area that differs from
// colour.
std::vector<int> Bounds(const std::vector<pngtest::Rgb>& px, int x, int y, int w, int h, const pngtest::Rgb& colour) {
  std::vector<int> b{640, 400, -1, -1};
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (!Same(px[j * pngtest::kW + i], colour)) b = {std::min(b[0], i), std::min(b[1], j), std::max(b[2], i), std::max(b[3], j)};
  return b;
}

testing::AssertionResult Within(const std::vector<int>& b, int x1, int y1, int x2, int y2) {
  if (b[2] < 0) return testing::AssertionFailure() << "nothing drawn";
  if (b[0] < x1 || b[1] < y1 || b[2] > x2 || b[3] > y2)
    return testing::AssertionFailure() << "drawn in (" << b[0] << ", " << b[1] << ")-(" << b[2] << ", " << b[3] << ")";
  return testing::AssertionSuccess();
}

// The names that text rows show, by the words of the screen the run left.
std::string RowText(int row) {
  std::string s;
  for (uint16_t w : textcells::TextRow(row)) s += w < 0x100 ? static_cast<char>(w) : '?';
  return s;
}

// The pixels that differ between two screens, but for the clock (from x 472 on the bar) and
// the pointer at (600, 380).
int ChangedButClockAndPointer(const std::vector<pngtest::Rgb>& before, const std::vector<pngtest::Rgb>& after) {
  int changed = 0;
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x)
      if (!(y < 16 && x >= 472) && !(x >= 600 && x < 616 && y >= 380 && y < 396))
        changed += !Same(after[y * pngtest::kW + x], before[y * pngtest::kW + x]);
  return changed;
}

// The work files a restart leaves, with their fixed sizes.
const std::map<std::string, uintmax_t> kWorkAfterRestart = {
    {"COM.LST", 1290},  {"DUST.SWP", 4},    {"LINK.SWP", 46},      {"MEMLOOK.SWP", 4}, {"MENUITEM.DEF", 2380},
    {"MKFOL.SWP", 46},  {"OLDSTR.DAT", 0},  {"~FOLDER.SWP", 6058}, {"~MENU.SWP", 26},
};

int CountOf(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST_F(FolderRun, TheDesktopAFolderOfTwentyFilesScrolledByARowAndADriveWithoutMedium) {
  Put("m/drive-a/NAVORA/DESKTOP/MEMO.TXT", "memo\r\n");
  for (int i = 1; i <= 24; ++i) Put("d/FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TXT", "x");
  Put("m/drive-a/PLAN.TXT", "open D:\\*.*\r\nopen B:\\*.*\r\n");
  std::string script = "wait 2000\n" + Shot("boot.png") + "key F10\nwait 2000\n" + Shot("open.png");
  for (int i = 0; i < 3; ++i) script += "move 423 215\nclick left\nwait 300\n";
  script += "move 600 380\nwait 300\n" + Shot("scrolled.png") + "key F10\nwait 2000\n" + Shot("not-ready.png") +
            "key RETURN\nwait 1000\n" + Shot("after.png");
  ASSERT_EQ(Run({"--drive", "D:=" + dir_ + "/d"}, script), 0);

  const std::vector<pngtest::Rgb> boot = Pixels("boot.png");
  const pngtest::Rgb desktop = boot[300 * pngtest::kW + 300];
  // MEMO.TXT's icon at (44, 16), which icons draw from its byte column (40), and its name on
  // text row 3 in columns 3 to 10. The menu bar's shadow covers rows 16 to 23.
  EXPECT_TRUE(Within(Bounds(boot, 0, 24, 640, 24, desktop), 40, 24, 71, 47));
  EXPECT_TRUE(Within(Bounds(boot, 0, 48, 640, 16, desktop), 24, 48, 87, 63));

  // The four drives' icons in one column from (592, 64).
  EXPECT_TRUE(Within(Bounds(boot, 440, 24, 200, 312, desktop), 592, 64, 639, 303));
  // A 424x232 window at (16, 16), its shadow 8 pixels down and to the left, and nothing else
  // below the menu bar and its shadow but the drive icons as they were and the dust bag at
  // (552, 336).
  const std::vector<pngtest::Rgb> open = Pixels("open.png");
  EXPECT_EQ(Bounds(open, 0, 24, 592, 312, desktop), (std::vector<int>{8, 24, 439, 255}));
  EXPECT_EQ(Differing(open, 0, 24, 8, 376, desktop), 0);
  EXPECT_EQ(Differing(open, 440, 24, 152, 312, desktop), 0);
  EXPECT_EQ(Differing(open, 8, 256, 544, 144, desktop), 0);
  int icons_changed = 0;
  for (int y = 24; y < 336; ++y)
    for (int x = 592; x < 640; ++x) icons_changed += !Same(open[y * pngtest::kW + x], boot[y * pngtest::kW + x]);
  EXPECT_EQ(icons_changed, 0);
  const std::vector<pngtest::Rgb> scrolled = Pixels("scrolled.png");
  // Three lines down move the icons by one row of 48 pixels, onto themselves.
  int moved = 0;
  for (int y = 32; y < 176; ++y)
    for (int x = 24; x < 400; ++x) moved += !Same(open[(y + 48) * pngtest::kW + x], scrolled[y * pngtest::kW + x]);
  EXPECT_EQ(moved, 0);
  // B: has no medium: the box (its text "ドライブの準備が出来ていません" is drawn into the planes)
  // over the folder, and once it is answered the screen as it was, with no second window.
  const std::vector<pngtest::Rgb> not_ready = Pixels("not-ready.png");
  int boxed = 0;
  for (size_t i = 0; i < not_ready.size(); ++i) boxed += !Same(not_ready[i], scrolled[i]);
  EXPECT_GT(boxed, 10000);
  const std::vector<pngtest::Rgb> after = Pixels("after.png");
  // The clock in the menu bar has moved on meanwhile.
  int changed = 0;
  for (size_t i = 16 * pngtest::kW; i < after.size(); ++i) changed += !Same(after[i], scrolled[i]);
  EXPECT_EQ(changed, 0);

  // The screen the run left: the folder's names and status.
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  std::string names;
  for (int row : {4, 7, 10, 13}) names += RowText(row) + "\n";
  EXPECT_EQ(CountOf(names, "FILE"), 12) << names;
  EXPECT_EQ(names.find("FILE04.TXT"), names.find("FILE")) << names;
  EXPECT_NE(names.find("FILE15.TXT"), std::string::npos) << names;
  EXPECT_NE(RowText(14).find("24 Files"), std::string::npos) << RowText(14);
  // The names are black on the white window (the distribution's FILE_COLOR).
  const size_t name_column = RowText(4).find("FILE04");
  ASSERT_NE(name_column, std::string::npos);
  EXPECT_EQ(mem::Read8(mem::kAttrSeg, static_cast<uint16_t>((4 * 80 + name_column) * 2)) >> 5, 0);
  std::ifstream plan(dir_ + "/m/drive-a/PLAN.TXT", std::ios::binary);
  EXPECT_TRUE(plan.good());
  EXPECT_EQ(plan.peek(), std::char_traits<char>::eof());
  machine::Close();
}

TEST_F(FolderRun, TheCopyDialogListsTheSelectedFilesAndCopiesThemWithTheirTimes) {
  Put("m/drive-a/SRC/A.TXT", "alpha");
  Put("m/drive-a/SRC/B.TXT", "bravo");
  SetLocalTime("m/drive-a/SRC/A.TXT", 1994, 5, 3, 10, 15, 31);
  fs::create_directories(dir_ + "/m/drive-a/DEST");
  Put("m/drive-a/PLAN.TXT", "open A:\\SRC\\*.*\r\nselect A.TXT B.TXT\r\ndialog copy A:\\DEST\\\r\n");
  const std::string script = "wait 2000\nkey F10\nwait 2000\nkey F10\nwait 500\nkey F10\nwait 2000\n" +
                             Shot("copy.png") + "key RETURN\nwait 2000\n" + Shot("copied.png");
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/DEST/A.TXT"), "alpha");
  EXPECT_EQ(Contents("m/drive-a/DEST/B.TXT"), "bravo");
  // DOS keeps times in two seconds: the copy has the source's time as DOS gave it.
  EXPECT_EQ(LocalTimeOf("m/drive-a/DEST/A.TXT"), "1994-05-03 10:15:30");
  const std::vector<pngtest::Rgb> shown = Pixels("copy.png"), after = Pixels("copied.png");
  int differing = 0;
  for (size_t i = 0; i < shown.size(); ++i) differing += !Same(shown[i], after[i]);
  EXPECT_GT(differing, 10000);  // the dialog stood, and went
}

// A move stops at nothing that it cannot finish: a read-only file in the target keeps both
// its copies, the other file moves.
TEST_F(FolderRun, AMoveOverAReadOnlyTargetMovesTheOtherFileAndKeepsBoth) {
  Put("m/drive-a/SRC/A.TXT", "alpha");
  Put("m/drive-a/SRC/B.TXT", "bravo");
  Put("m/drive-a/DEST/B.TXT", "old b");
  fs::permissions(dir_ + "/m/drive-a/DEST/B.TXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Put("m/drive-a/PLAN.TXT", "open A:\\SRC\\*.*\r\nselect A.TXT B.TXT\r\ndialog move A:\\DEST\\\r\n");
  // RETURN runs the move, the next one closes the box of the file that could not be written.
  const std::string script = "wait 2000\nkey F10\nwait 2000\nkey F10\nwait 500\nkey F10\nwait 2000\n"
                             "key RETURN\nwait 2000\n" + Shot("refused.png") + "key RETURN\nwait 2000\n";
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/DEST/A.TXT"), "alpha");
  EXPECT_FALSE(fs::exists(dir_ + "/m/drive-a/SRC/A.TXT"));
  EXPECT_EQ(Contents("m/drive-a/SRC/B.TXT"), "bravo");
  EXPECT_EQ(Contents("m/drive-a/DEST/B.TXT"), "old b");
}

// A launch from the shell: the batch file runs the program, starts the shell again with "R",
// and the desktop with its folder window comes back as it was.
TEST_F(FolderRun, ALaunchRunsTheProgramAndTheRestartBringsTheDesktopBack) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
  Put("m/drive-a/NAVORA/DESKTOP/MEMO.TXT", "memo\r\n");
  Put("m/drive-a/PLAN.TXT", "open A:\\NAVORA\\DESKTOP\\*.*\r\nlaunch A:\\|NOTE|A:\\NOTE.TXT\r\n");
  const std::string script =
      "wait 2000\nkey F10\nwait 2000\nmove 600 380\nwait 300\n" + Shot("before.png") + "key F10\nwait 6000\n" + Shot("after.png");
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/NOTE.TXT"), "note in drive-a\n");
  // The screen is the one before the launch, menu titles included, but for the clock (from
  // x 472 on the bar) and the pointer at (600, 380): over the dust bag it showed the move
  // shape, which the restart puts back.
  EXPECT_EQ(ChangedButClockAndPointer(Pixels("before.png"), Pixels("after.png")), 0);
  // The restart read back and deleted the files of the memory, the open files, the windows,
  // the scroll bars, the folder windows and the screen saver; it keeps the folders' table, the menu's, the
  // histories and the dust bag's, and starts NVR.BAT empty.
  EXPECT_EQ(WorkFiles(), kWorkAfterRestart);
  EXPECT_EQ(fs::file_size(dir_ + "/m/drive-a/NAVORA/NVR.BAT"), 0u);
}

// Two launches, the second from the restored desktop: the first program lists the work
// directory as the shell left it, and each restart brings the same screen back.
TEST_F(FolderRun, ASecondLaunchFromTheRestoredDesktopComesBackToo) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\nprogram LIST " NAVORA_HELPERS_DIR
                       "/work_list\n");
  Put("m/drive-a/NAVORA/DESKTOP/MEMO.TXT", "memo\r\n");
  Put("m/drive-a/PLAN.TXT",
      "open A:\\NAVORA\\DESKTOP\\*.*\r\nlaunch A:\\NAVORA\\WORK\\|LIST|A:\\LIST.TXT\r\nlaunch A:\\|NOTE|A:\\NOTE.TXT\r\n");
  const std::string script = "wait 2000\nkey F10\nwait 2000\nmove 600 380\nwait 300\n" + Shot("before.png") +
                             "key F10\nwait 6000\n" + Shot("first.png") + "key F10\nwait 6000\n" + Shot("second.png");
  ASSERT_EQ(Run({}, script), 0);
  // While the first program ran, every work file of the save was there, NVR.BAT aside.
  std::map<std::string, uintmax_t> saved;
  std::istringstream lines(Contents("m/drive-a/LIST.TXT"));
  for (std::string name; lines >> name;) lines >> saved[name];
  // The memory's file holds a 32-byte head and each block behind 16 bytes of its own.
  EXPECT_GT(saved["MEMORY.SWP"], 32u + 16u);
  saved.erase("MEMORY.SWP");
  std::map<std::string, uintmax_t> expected = kWorkAfterRestart;
  expected.insert(
      {{"FILE.SWP", 502}, {"~WNDMAN.SWP", 3916}, {"~SCROLL.SWP", 448}, {"~FOL.SWP", 2072}, {"SCRSAVER.SWP", 4}});
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(Contents("m/drive-a/NOTE.TXT"), "note in drive-a\n");
  const std::vector<pngtest::Rgb> before = Pixels("before.png");
  for (const char* name : {"first.png", "second.png"}) EXPECT_EQ(ChangedButClockAndPointer(before, Pixels(name)), 0) << name;
  EXPECT_EQ(WorkFiles(), kWorkAfterRestart);
  EXPECT_EQ(fs::file_size(dir_ + "/m/drive-a/NAVORA/NVR.BAT"), 0u);
}

// The pointer alone, with no plan: a double click opens a desktop folder, a drag inside it
// does nothing, a drag onto the bare desktop asks for the copy and RETURN makes it.
TEST_F(FolderRun, AFileDraggedOutOfAFolderOntoTheDesktopIsCopiedThereWithItsTime) {
  const std::string source = dir_ + "/m/drive-a/NAVORA/DESKTOP/WORK/MEMO.TXT";
  Put("m/drive-a/NAVORA/DESKTOP/WORK/MEMO.TXT", "memo bytes\r\n");
  // An even second, which a DOS time holds exactly.
  const timespec times[2] = {{768000000, 0}, {768000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const std::string press_memo = "move 176 50\npress left\nwait 100\nmove 180 52\nwait 100\n";
  const std::string script = "wait 2000\n" + Shot("boot.png") +
                             "move 60 40\nclick left\nclick left\nwait 1000\nmove 600 300\nwait 300\n" + Shot("open.png") +
                             press_memo + "move 300 150\nwait 100\nrelease left\nwait 500\n" + Shot("within.png") +
                             press_memo + "move 300 330\nwait 100\nrelease left\nwait 500\n" + Shot("box.png") +
                             "key RETURN\nwait 1000\nmove 30 22\nclick left\nwait 2000\nmove 600 300\nwait 300\n" +
                             Shot("done.png");
  ASSERT_EQ(Run({}, script), 0);
  const std::vector<pngtest::Rgb> boot = Pixels("boot.png"), open = Pixels("open.png");
  const pngtest::Rgb desktop = boot[300 * pngtest::kW + 300];
  // The folder window at (16, 16) with its shadow.
  EXPECT_EQ(Bounds(open, 0, 24, 592, 312, desktop), (std::vector<int>{8, 24, 439, 255}));
  // The drag inside the window showed no box: only MEMO.TXT's name (selected now) and the
  // pointer changed.
  const std::vector<pngtest::Rgb> within = Pixels("within.png"), box = Pixels("box.png");
  int changed = 0, boxed = 0;
  for (int y = 24; y < 256; ++y)
    for (int x = 0; x < 520; ++x) {
      const size_t i = y * pngtest::kW + x;
      const bool name = x >= 128 && x < 232 && y >= 64 && y < 80;
      const bool pointer = x >= 296 && x < 312 && y >= 150 && y < 166;
      if (!name && !pointer) changed += !Same(within[i], open[i]);
      boxed += !Same(box[i], within[i]);
    }
  EXPECT_EQ(changed, 0);
  EXPECT_GT(boxed, 10000);  // the copy box
  // Once the window is closed the copy shows on the desktop beside WORK.
  const std::vector<pngtest::Rgb> done = Pixels("done.png");
  EXPECT_EQ(Differing(done, 220, 80, 200, 160, desktop), 0);
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  const std::string names = RowText(3);
  machine::Close();
  EXPECT_NE(names.find("MEMO.TXT"), std::string::npos) << names;
  EXPECT_NE(names.find("WORK"), std::string::npos) << names;
  EXPECT_EQ(Contents("m/drive-a/NAVORA/DESKTOP/MEMO.TXT"), "memo bytes\r\n");
  EXPECT_EQ(fs::last_write_time(dir_ + "/m/drive-a/NAVORA/DESKTOP/MEMO.TXT"), fs::last_write_time(source));
  EXPECT_EQ(Contents("m/drive-a/NAVORA/DESKTOP/WORK/MEMO.TXT"), "memo bytes\r\n");
}

// Two selected programs opened together run one after the other: the shell comes back
// between them and goes on with the next, and after the last the walk ends.
TEST_F(FolderRun, TwoSelectedProgramsRunOneAfterTheOtherAcrossTheRestarts) {
  Put("m/drive-a/NAVORA/DESKTOP/ONE.BAT", "ECHO ONE>>A:\\LOG.TXT\r\n");
  Put("m/drive-a/NAVORA/DESKTOP/TWO.BAT", "ECHO TWO>>A:\\LOG.TXT\r\n");
  const std::string script = "wait 2000\nmove 60 40\nclick left\nwait 500\nmove 164 40\ndown SHIFT\nwait 100\n"
                             "click left\nclick left\nup SHIFT\nwait 8000\n" + Shot("first.png") + "wait 8000\n" +
                             Shot("second.png");
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/LOG.TXT"), "ONE\r\nTWO\r\n");
  // The selection came back with each restart: both names stay highlighted.
  const std::vector<pngtest::Rgb> first = Pixels("first.png"), second = Pixels("second.png");
  EXPECT_EQ(ChangedButClockAndPointer(first, second), 0);
  EXPECT_EQ(fs::file_size(dir_ + "/m/drive-a/NAVORA/NVR.BAT"), 0u);
}

// Each saved work file in turn cut to half while the shell is out, as a save on a full disk
// leaves it: every restart brings the shell back, restored or fresh, its menu bar answering
// the next launch.
TEST_F(FolderRun, AWorkFileCutShortGivesAShellBackEveryTime) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram HALVE " NAVORA_HELPERS_DIR "/halve\n");
  const char* const saved[] = {"MEMORY.SWP", "FILE.SWP",  "~WNDMAN.SWP", "~SCROLL.SWP", "~FOL.SWP",
                               "~FOLDER.SWP", "~MENU.SWP", "COM.LST",     "DUST.SWP"};
  std::string plan = "open A:\\NAVORA\\DESKTOP\\*.*\r\n", script = "wait 2000\nkey F10\nwait 2000\n";
  script += "move 600 380\nwait 300\n" + Shot("before.png");
  for (const char* name : saved) {
    plan += std::string("launch A:\\NAVORA\\WORK\\|HALVE|") + name + "\r\n";
    script += "key F10\nwait 6000\nmove 600 380\nwait 300\n" + Shot(std::string(name) + ".png");
  }
  Put("m/drive-a/PLAN.TXT", plan);
  ASSERT_EQ(Run({}, script), 0);
  EXPECT_EQ(Contents("m/drive-a/PLAN.TXT"), "");  // every launch was taken, so each restart answered F10
  const std::vector<pngtest::Rgb> before = Pixels("before.png");
  for (const char* name : saved) {
    // The menu bar's titles as before: the shell runs, not the prompt.
    const std::vector<pngtest::Rgb> after = Pixels(std::string(name) + ".png");
    int changed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 472; ++x) changed += !Same(after[y * pngtest::kW + x], before[y * pngtest::kW + x]);
    EXPECT_EQ(changed, 0) << name;
    // And a desktop painted behind it.
    EXPECT_TRUE(Same(after[392 * pngtest::kW + 8], before[392 * pngtest::kW + 8])) << name;
  }
}

// A file whose host name has no DOS form is launched by its alias, which the interpreter
// hands the program as the host file.
TEST_F(FolderRun, AFileWithoutADosNameIsLaunchedByItsAlias) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
  Put("m/drive-a/caf\u00e9 menu.txt", "");
  const std::string a = dir_ + "/m/drive-a";
  std::string alias;
  for (const auto& entry : dos::internal::ListDirectory(a, a)->entries) {
    if (entry.host != "caf\u00e9 menu.txt") continue;
    const std::string name(entry.name.begin(), entry.name.end());
    alias = name.substr(0, name.find_last_not_of(' ', 7) + 1) + "." + name.substr(8, name.find_last_not_of(' ') - 7);
  }
  ASSERT_NE(alias.find('~'), std::string::npos) << alias;
  Put("m/drive-a/PLAN.TXT", "launch A:\\|NOTE|" + alias + "\r\n");
  ASSERT_EQ(Run({}, "wait 2000\nkey F10\nwait 6000\n"), 0);
  EXPECT_EQ(Contents("m/drive-a/caf\u00e9 menu.txt"), "note in drive-a\n");
}

}  // namespace
