// navorad in real runs of pc98, started by the boot as navora is: its System pulldown and
// its menu bar's HELP on the screen, a launch from a folder window through NVRD.BAT and the
// restart after it, and a desktop that navora saved with its calculator open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/plan_run.h"

namespace {

using Image = std::vector<pngtest::Rgb>;

constexpr pngtest::Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kDesktop{0, 170, 170};

class ReducedRun : public PlanRun {
 protected:
  ReducedRun() : PlanRun("reduced-run") {}
  void SetUp() override {
    PlanRun::SetUp();
    // The shells themselves, not the test build.
    std::filesystem::remove(dir_ + "/bin/navora");
    std::filesystem::create_symlink(NAVORA_NAVORA, dir_ + "/bin/navora");
    Put("m/drive-a/NAVORA/NVR.BAT", kNavoraLaunchFile);
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(dir_ + "/" + rel); }
  // The boot's AUTOEXEC.BAT, ending with the start batch file of the shell named.
  void BootInto(const std::string& start_batch) const {
    std::string autoexec = Contents("m/drive-a/AUTOEXEC.BAT");
    const size_t at = autoexec.rfind("NAVORA.BAT");
    ASSERT_NE(at, std::string::npos);
    autoexec.replace(at, std::string("NAVORA.BAT").size(), start_batch);
    Put("m/drive-a/AUTOEXEC.BAT", autoexec);
  }
  // How many pixels of the rectangle (x1, y1)-(x2, y2), inclusive, have that colour.
  static int Count(const Image& px, int x1, int y1, int x2, int y2, pngtest::Rgb colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += px[y * pngtest::kW + x] == colour;
    return n;
  }

  // A changed box that lies within the menu bar's Tool title and is not empty.
  static testing::AssertionResult WithinToolTitle(const std::vector<int>& box) {
    if (box[2] < 0) return testing::AssertionFailure() << "nothing changed";
    if (box[0] < 200 || box[1] < 0 || box[2] > 264 || box[3] > 15)
      return testing::AssertionFailure() << "changed (" << box[0] << ", " << box[1] << ")-(" << box[2] << ", "
                                         << box[3] << ")";
    return testing::AssertionSuccess();
  }

  // What navora's last launch left, which navorad never touches.
  static constexpr char kNavoraLaunchFile[] = "REM navora\r\n";
  static constexpr char kSettle[] = "move 600 380\nwait 300\n";
};

TEST_F(ReducedRun, TheSystemPulldownDimsFiveRowsAndHelpOnTheBarOpensNothing) {
  // The same keys in navora first: HELP on the bar opens the menu help.
  const auto help = [&](const std::string& shell) {
    return "wait 3000\nmove 450 8\nclick left\nwait 300\n" + std::string(kSettle) + Shot(shell + "-active.png") +
           "key HELP\nwait 1000\n" + kSettle + Shot(shell + "-help.png");
  };
  ASSERT_EQ(Run({}, help("navora")), 0);
  EXPECT_NE(ChangedBox(Pixels("navora-active.png"), Pixels("navora-help.png"), {{600, 380}})[2], -1);

  BootInto("NAVORAD.BAT");
  Put("m/drive-a/NAVORA/NVR.BAT", kNavoraLaunchFile);
  ASSERT_EQ(Run({}, help("navorad") + "move 40 8\nclick left\nwait 500\n" + kSettle + Shot("system.png")), 0);
  EXPECT_EQ(ChangedBox(Pixels("navorad-active.png"), Pixels("navorad-help.png"), {{600, 380}})[2], -1);
  // Beside navora's desktop, only the Tool title differs: it is dimmed.
  EXPECT_TRUE(WithinToolTitle(ChangedBox(Pixels("navora-active.png"), Pixels("navorad-active.png"), {{600, 380}})));

  // Rows of 16 pixels from y = 32 inside the pulldown's frame: rows 0 to 4 in the pulldown's
  // own white, row 5 the cursor's, rows 6 to 8 in black.
  const Image system = Pixels("system.png");
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE(row);
    const int y = 32 + 16 * row;
    const int black = Count(system, 24, y, 296, y + 15, kBlack), white = Count(system, 24, y, 296, y + 15, kWhite);
    if (row < 5) {
      EXPECT_EQ(black, 0);
      EXPECT_GT(white, 0);
    } else if (row > 5) {
      EXPECT_GT(black, 0);
    }
  }

  EXPECT_TRUE(Exists("m/drive-a/NAVORA/NVRD.BAT"));
  EXPECT_EQ(Contents("m/drive-a/NAVORA/NVRD.BAT"), "");
  EXPECT_EQ(Contents("m/drive-a/NAVORA/NVR.BAT"), kNavoraLaunchFile);
}

TEST_F(ReducedRun, ALaunchFromAFolderRunsNvrdBatAndTheDesktopComesBack) {
  BootInto("NAVORAD.BAT");
  // The program keeps a copy of the launch batch file while it runs.
  Put("m/drive-a/SHOW.BAT", "copy A:\\NAVORA\\NVRD.BAT A:\\SEEN.TXT\r\n");
  // A: on the desktop opens A:\*.*, whose third icon is SHOW.BAT.
  std::string script = "wait 3000\nmove 615 80\nclick left\nclick left\nwait 2000\n" + std::string(kSettle) +
                       Shot("folder.png") + "move 280 48\nclick left\nclick left\nwait 6000\n" + kSettle +
                       Shot("back.png");
  ASSERT_EQ(Run({}, script), 0);
  // NAVORAD.BAT runs NVRD.BAT only after an exit code of 0.
  EXPECT_EQ(Contents("m/drive-a/SEEN.TXT"),
            "echo off\r\nA:\r\nA:\\COMMAND.COM /c cd A:\\>NUL\r\nA:\\COMMAND.COM /c SHOW.BAT\r\nA:\r\n"
            "A:\\COMMAND.COM /c cd A:\\NAVORA>NUL\r\nnavorad.bat R\r\n");
  EXPECT_EQ(Contents("m/drive-a/NAVORA/NVRD.BAT"), "");
  EXPECT_EQ(Contents("m/drive-a/NAVORA/NVR.BAT"), kNavoraLaunchFile);
  // The folder window is back as it was, SHOW.BAT selected by the click.
  const Image folder = Pixels("folder.png"), back = Pixels("back.png");
  EXPECT_GT(Count(folder, 24, 24, 430, 240, kWhite), 10000);
  const std::vector<int> changed = ChangedBox(folder, back, {{600, 380}, {280, 48}});
  ASSERT_NE(changed[2], -1);
  EXPECT_GE(changed[0], 240);
  EXPECT_LE(changed[2], 320);
  EXPECT_GE(changed[1], 64);
  EXPECT_LE(changed[3], 80);
}

TEST_F(ReducedRun, ADesktopNavoraSavedWithItsCalculatorStartsFreshInNavorad) {
  // navora, then navorad with "R" on what navora saved; a copy of navora's window image
  // between them.
  Put("m/drive-a/AUTOEXEC.BAT",
      "@echo off\r\nPATH A:\\NAVORA\r\nSET NVR_INI=A:\\NAVORA\\\r\nA:\r\ncd \\NAVORA\r\nNAVORA.EXE\r\n"
      "copy A:\\NAVORA\\WORK\\~WNDMAN.SWP A:\\SAVED.SWP\r\nNAVORAD.EXE R\r\n");
  const std::string open_folder = "wait 3000\nmove 615 80\nclick left\nclick left\nwait 2000\n";
  const std::string calculator = "move 230 8\nclick left\nwait 500\nmove 230 40\nclick left\nwait 2000\n";
  const std::string exit = "down CTRL\nwait 100\nkey Q\nwait 100\nup CTRL\nwait 1000\nkey RETURN\nwait 5000\n";
  for (const bool with_calculator : {true, false}) {
    SCOPED_TRACE(with_calculator);
    std::filesystem::remove_all(dir_ + "/m/drive-a/NAVORA/WORK");
    std::filesystem::create_directories(dir_ + "/m/drive-a/NAVORA/WORK");
    std::filesystem::remove(dir_ + "/m/drive-a/SAVED.SWP");
    const std::string script = open_folder + (with_calculator ? calculator : "") + kSettle + Shot("navora.png") +
                               exit + kSettle + Shot("navorad.png");
    ASSERT_EQ(Run({}, script), 0);
    EXPECT_TRUE(Exists("m/drive-a/SAVED.SWP"));
    // The calculator stood at the bottom right in navora.
    EXPECT_EQ(Count(Pixels("navora.png"), 440, 300, 560, 360, kDesktop) == 0, with_calculator);
    // Where navora's folder window stood: the desktop alone after a fresh start; after a
    // restore navora's desktop as it was.
    const Image navorad = Pixels("navorad.png");
    if (with_calculator) {
      EXPECT_EQ(Count(navorad, 24, 24, 430, 240, kDesktop), (430 - 24 + 1) * (240 - 24 + 1));
      // Nothing of the saved desktop is left to be read back later.
      for (const char* name : {"~WNDMAN.SWP", "memory.swp", "~FOLDER.SWP", "~FOL.SWP", "~MENU.SWP", "MEMLOOK.SWP"})
        EXPECT_FALSE(Exists(std::string("m/drive-a/NAVORA/WORK/") + name)) << name;
      EXPECT_TRUE(Exists("m/drive-a/NAVORA/WORK/MENUITEM.DEF"));
    } else {
      EXPECT_TRUE(WithinToolTitle(ChangedBox(Pixels("navora.png"), navorad, {{600, 380}})));
    }
  }
}

}  // namespace
