// The system tools in real runs of the shell on a machine of a configured profile: the system
// and drive information through their shortcuts, the memory viewer across a compaction's
// restart, and the startup environment's SAVE, RESET and 実行 with the boot that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/mem.h"
#include "platform/sjis.h"
#include "tests/shell/text_cells.h"
#include "tests/tools/installed_shell_run.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCtrl[] = "down CTRL\nwait 100\nkey ";
constexpr char kCtrlEnd[] = "\nwait 100\nup CTRL\nwait 1500\n";
// The pointer rests here between the steps, away from every window of these runs.
constexpr char kRest[] = "move 600 300\nwait 300\n";

class SystemToolsRun : public InstalledShellRun {
 protected:
  SystemToolsRun() : InstalledShellRun("system-tools-run") {}
};

TEST_F(SystemToolsRun, TheSystemInformationOfTheConfiguredMachine) {
  Put("m/machine.cfg",
      "drive A: drive-a\nprofile bios.dos0031 0x10\nprofile bios.b0401 0x08\nprofile bios.b0481 0x40\n"
      "driver MOUSE\n");
  ASSERT_EQ(Run({}, "wait 2000\n" + std::string(kRest) + Shot("desk.png") + kCtrl + "S" + kCtrlEnd +
                        "down CTRL\nwait 100\nkey S\nwait 100\nup CTRL\nwait 1500\n" + Shot("info.png")),
            0);
  const std::string more = "　　　　　　　　　　　　"_sj;
  const auto rows = Rows();
  // Keyboard type 40h gives the feature bits 2Eh.
  ExpectLines(rows, 3,
              {"ＶＸ２１コンパ－ジョン　10.000"_sj, "ＣＰＵ情報　　　　　　　V30/V50"_sj,
               "ＧＰＵ情報　　　　　　　GRCG 2.5MHz"_sj, "ＦＰＵ情報　　　　　　　無し"_sj});
  ExpectLines(rows, 8,
              {"プロテクトメモリ情報　　Total  2048Kbytes  Free  1024Kbytes"_sj, "ＥＭＳメモリ情報　　　　未使用"_sj,
               "ハ－ドディスク情報　　　SASI 1　  SCSI 0"_sj, "ディスプレイ情報　　　　中解像 20行    0/ﾗｲﾝ"_sj,
               "追加ドライバ　　　　　　MOUSE"_sj,
               "キ－ボ－ド情報　　　　　vf.1～5のf.6～10への変換          : 不要"_sj,
               more + "NFER                              : あり"_sj, more + "HOME                              : なし"_sj,
               more + "vf.1～5 バッククオート            : あり"_sj,
               more + "BS/DEL/HELP/ROLL UP/ROLL DOWN     : あり"_sj,
               more + "CAPS／カナソフトウェア制御機能    : あり"_sj,
               more + "NUMソフトウェア制御機能           : なし"_sj,
               "バ－ジョン情報　　　　　PC-DOS Ver 3.30/3.3A/3.3B　Navora Version 2.00"_sj});
  // Main memory: the installed 640 KB, and the memory manager's free figure after it.
  ExpectLines(rows, 7, {"メインメモリ情報　　　　Total   640Kbytes  Free "_sj});
  // The window stands where its opener put it, once though Ctrl+S came twice.
  const Image desk = Pixels("desk.png"), info = Pixels("info.png");
  EXPECT_GT(Differing(desk, info, 24, 32, 592, 344), 592 * 344 / 2);
}

TEST_F(SystemToolsRun, TheDriveInformationListsTheBiosDrives) {
  ASSERT_EQ(Run({}, "wait 2000\n" + std::string(kRest) + kCtrl + "D" + kCtrlEnd), 0);
  const auto rows = Rows();
  ExpectLines(rows, 3,
              {"ﾄﾞﾗｲﾌﾞ    ﾄﾞﾗｲﾌﾞ        ｵｰﾙ       ﾌﾘｰ    ﾊﾞｲﾄ   ｾｸﾀ    ｸﾗｽﾀ"_sj,
               " NO       ﾀｲﾌﾟ          ｻｲｽﾞ      ｻｲｽﾞ   /ｾｸﾀ   /ｸﾗｽﾀ  /ﾄﾞﾗｲﾌﾞ"_sj});
  ExpectLines(rows, 6,
              {"  A:    SASI-DISK      40960K    20480K   1024     4    10240", "  B:    FLOPPY-DISK   NONUSE",
               "  C:    FLOPPY-DISK   NONUSE"});
  // No fourth drive line.
  const std::vector<uint16_t> d = textcells::TextCells("  D:");
  for (const auto& row : rows) EXPECT_EQ(std::search(row.begin(), row.end(), d.begin(), d.end()), row.end());
}

TEST_F(SystemToolsRun, TheMemoryViewerFollowsAToolAndComesBackAfterTheRestart) {
  // The System menu's memory viewer row, the drive information opened and closed, then memory
  // compaction (which saves everything and starts the shell again with "r") and the same again.
  const std::string viewer = "move 40 8\nclick left\nwait 500\nmove 60 136\nclick left\nwait 1000\n";
  const std::string drives = std::string(kCtrl) + "D" + kCtrlEnd;
  const std::string close = "key RETURN\nwait 1000\n";
  ASSERT_EQ(Run({}, "wait 2000\n" + viewer + kRest + Shot("open.png") + drives + Shot("tool.png") + close +
                        Shot("closed.png") + kCtrl + "P" + kCtrlEnd + "wait 5000\n" + kRest + Shot("back.png") +
                        drives + Shot("tool-again.png")),
            0);
  const Image open = Pixels("open.png"), tool = Pixels("tool.png"), closed = Pixels("closed.png");
  const Image back = Pixels("back.png"), tool_again = Pixels("tool-again.png");
  // The figure: eight columns at (8, 368). The restart brings the same blocks back, so the
  // same figures show before and after it.
  EXPECT_GT(Differing(open, tool, 8, 368, 64, 16), 0);
  EXPECT_EQ(Differing(open, closed, 8, 368, 64, 16), 0);
  EXPECT_EQ(Differing(open, back, 8, 368, 64, 16), 0);
  EXPECT_GT(Differing(back, tool_again, 8, 368, 64, 16), 0);
  EXPECT_EQ(Differing(tool, tool_again, 8, 368, 64, 16), 0);
  // The viewer's window came back where it was.
  EXPECT_EQ(Differing(open, back, 0, 376, 128, 16), 0);
  // MEMLOOK.SWP holds the viewer's handle: the memory service's id, low word first.
  const std::string memlook = Read("m/drive-a/NAVORA/WORK/MEMLOOK.SWP");
  ASSERT_EQ(memlook.size(), 4u);
  EXPECT_EQ(memlook.substr(0, 2), std::string("\x04\x00", 2));
  EXPECT_NE(memlook.substr(2, 2), std::string("\x00\x00", 2));
}

TEST_F(SystemToolsRun, SaveThenResetAndRunBootsTheMachineAgainFromTheChosenDevice) {
  Put("m/drive-a/CONFIG.SYS", "old\r\n");
  Put("m/drive-a/SET1.CNF", "new\r\n");
  // The Other menu's row, SET1.CNF from the list, a text in the edit field, SAVE; RESET, 1MBFD
  // and 実行.
  const std::string open = "move 390 8\nclick left\nwait 500\nmove 420 72\nclick left\nwait 1500\n";
  const std::string choose = "move 300 136\nclick left\nwait 300\nmove 200 232\nclick left\nwait 300\ntext \"LH\"\nwait 300\n";
  const std::string save = "move 352 276\nclick left\nwait 1000\n";
  const std::string reset = "move 280 276\nclick left\nwait 1000\n";
  const std::string run = "move 260 220\nclick left\nwait 300\nmove 272 364\nclick left\nwait 5000\n";
  ASSERT_EQ(Run({}, "wait 2000\n" + std::string(kRest) + Shot("boot.png") + open + choose + save + kRest +
                        Shot("saved.png") + reset + kRest + Shot("reset.png") + run + kRest + Shot("again.png")),
            0);
  EXPECT_EQ(Read("m/drive-a/CONFIG.SYS"), "new\r\n");
  // RESET installed the set once more: the one-step backup holds the first installation.
  EXPECT_EQ(Read("m/drive-a/CONFIG.ORG"), "new\r\n");
  const std::string ini = Read("m/drive-a/NAVORA/NAVORA.INI");
  EXPECT_NE(ini.find("[EXEC]\r\nLOAD=LH\r\n"), std::string::npos);
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_EQ(mem::Read8(0xA000, 0x3FF2), 0x41);  // memory switch 5
  machine::Close();
  // The reset window stood over the startup window; after the boot the desktop is fresh.
  const Image boot = Pixels("boot.png"), saved = Pixels("saved.png"), reset_shot = Pixels("reset.png");
  const Image again = Pixels("again.png");
  EXPECT_GT(Differing(saved, reset_shot, 216, 168, 200, 216), 200 * 216 / 2);
  EXPECT_EQ(Differing(boot, again, 0, 16, 640, 384), 0);
}

}  // namespace
