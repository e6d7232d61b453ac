// The system and drive information: their lines on machines of several profiles, one window
// of each at most, and the window's label and button.
#include "tools/system_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/system_probes.h"
#include "platform/sjis.h"
#include "tests/tools/system_tools_fixture.h"
#include "tools/openers.h"

namespace {

using modaltest::g_script;
using systools::SystemToolsTest;

const struct {
  void (*open)();
  int16_t class_id;
} kInfoTools[] = {{OpenSystemInfo, CLS_TOOL_SYSTEM_INFO}, {OpenDriveInfo, CLS_TOOL_DRIVE_INFO}};

std::vector<std::string> Lines(std::span<const InfoLine> lines) {
  std::vector<std::string> out;
  for (const InfoLine& l : lines) out.emplace_back(l.data());
  return out;
}

void AddDriver(machine::MachineProfile& p, const char* name) {
  std::memcpy(p.drivers[p.driver_count].name, name, 8);
  p.drivers[p.driver_count++].attribute = 0x8000;
}

class SystemInfo : public SystemToolsTest {};

TEST_F(SystemInfo, TheEighteenLinesOfThreeMachines) {
  const std::string keyboard = "キ－ボ－ド情報　　　　　"_sj, more = "　　　　　　　　　　　　"_sj;
  const std::vector<std::string> plain = {
      "ＶＸ２１コンパ－ジョン　10.000"_sj,
      "ＣＰＵ情報　　　　　　　V30/V50"_sj,
      "ＧＰＵ情報　　　　　　　GRCG 2.5MHz"_sj,
      "ＦＰＵ情報　　　　　　　無し"_sj,
      "",  // main memory: the manager's free figure, below
      "プロテクトメモリ情報　　Total     0Kbytes  Free     0Kbytes"_sj,
      "ＥＭＳメモリ情報　　　　未使用"_sj,
      "ハ－ドディスク情報　　　SASI 1　  SCSI 0  "_sj,
      "ディスプレイ情報　　　　中解像 20行    0/ﾗｲﾝ"_sj,
      "追加ドライバ　　　　　　無し"_sj,
      keyboard + "vf.1～5のf.6～10への変換          : 不要"_sj,
      more + "NFER                              : なし"_sj,
      more + "HOME                              : なし"_sj,
      more + "vf.1～5 バッククオート            : なし"_sj,
      more + "BS/DEL/HELP/ROLL UP/ROLL DOWN     : あり"_sj,
      more + "CAPS／カナソフトウェア制御機能    : なし"_sj,
      more + "NUMソフトウェア制御機能           : なし"_sj,
      "バ－ジョン情報　　　　　PC-DOS Ver 3.30/3.3A/3.3B　Navora Version 2.00"_sj,
  };
  machine::MachineProfile protect = machine::DefaultProfile();
  protect.bios.dos0031 = 0x10;
  protect.bios.b0401 = 0x08;
  machine::MachineProfile drivers = machine::DefaultProfile();
  for (const auto& name : {"MOUSE   ", "$FONT   ", "HIMEM   ", "EXTRA   "}) AddDriver(drivers, name);
  machine::MachineProfile three = machine::DefaultProfile();
  for (const auto& name : {"MOUSE   ", "$FONT   ", "HIMEM   "}) AddDriver(three, name);
  machine::MachineProfile one = machine::DefaultProfile();
  AddDriver(one, "MOUSE   ");
  const struct {
    const char* name;
    machine::MachineProfile profile;
    int line;  // the line that differs from the plain machine's, or -1
    std::string text;
  } cases[] = {
      {"plain", machine::DefaultProfile(), -1, ""},
      // Total from the DOS area's 0031h, Free from the BIOS's 0401h, in this line's own order.
      {"protected memory", protect, 5, "プロテクトメモリ情報　　Total  2048Kbytes  Free  1024Kbytes"_sj},
      {"four drivers", drivers, 9, "追加ドライバ　　　　　　MOUSE    $FONT    HIMEM    等"_sj},
      {"three drivers", three, 9, "追加ドライバ　　　　　　MOUSE    $FONT    HIMEM   "_sj},
      {"one driver", one, 9, "追加ドライバ　　　　　　MOUSE   "_sj},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Boot(k.profile);
    int32_t free_kb = -1, kind1 = 0, kind2 = 0;
    GetMemoryManagerKb(&free_kb, &kind1, &kind2);
    ASSERT_GT(free_kb, 0);
    CollectSystemInfo();
    std::vector<std::string> expected = plain;
    char main_line[81];
    std::snprintf(main_line, sizeof main_line, "メインメモリ情報　　　　Total   640Kbytes  Free %5d"_sj, free_kb);
    expected[4] = main_line + std::string("Kbytes");
    if (k.line >= 0) expected[k.line] = k.text;
    EXPECT_EQ(Lines(SystemInfoLines()), expected);
  }
}

TEST_F(SystemInfo, TheDriveLinesStopAtTheLastBiosDrive) {
  const std::vector<std::string> header = {
      "ﾄﾞﾗｲﾌﾞ    ﾄﾞﾗｲﾌﾞ        ｵｰﾙ       ﾌﾘｰ    ﾊﾞｲﾄ   ｾｸﾀ    ｸﾗｽﾀ"_sj,
      " NO       ﾀｲﾌﾟ          ｻｲｽﾞ      ｻｲｽﾞ   /ｾｸﾀ   /ｸﾗｽﾀ  /ﾄﾞﾗｲﾌﾞ"_sj,
      "",
  };
  const std::string a = "  A:    SASI-DISK      40960K    20480K   1024     4    10240";
  // A: SASI, B: and C: floppy drives without media, as the default machine has them.
  std::vector<std::string> expected = header;
  expected.insert(expected.end(), {a, "  B:    FLOPPY-DISK   NONUSE", "  C:    FLOPPY-DISK   NONUSE"});
  EXPECT_EQ(CollectDriveInfo(), 3);
  EXPECT_EQ(Lines(DriveInfoLines()), expected);

  // A drive that DOS knows after C: but the BIOS does not is not listed; a floppy with a
  // medium shows its figures, and a SCSI disk its type.
  machine::MachineProfile p = machine::DefaultProfile();
  p.drives[1].media_present = 1;
  p.drives[3] = p.drives[0];
  p.drives[3].da_ua = 0xA0;
  p.drives[3].total_bytes = 100u << 20;
  p.drives[3].free_bytes = 1u << 20;
  p.drives[3].sectors_per_cluster = 8;
  Boot(p);
  MapDrive('B', machine::kFloppyDrive);
  MapDrive('D');
  MapDrive('E');
  ASSERT_EQ(SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  // The BIOS drives counted again, A: to D:, as start-up counts them.
  ASSERT_EQ(RegisterToolClassRows(ToolClassTable().first(1)), kDone);
  EXPECT_EQ(CollectDriveInfo(), 4);
  const std::vector<std::string> lines = Lines(DriveInfoLines());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], a);
  EXPECT_EQ(lines[4], "  B:    FLOPPY-DISK     1232K     1232K   1024     1     1232");
  EXPECT_EQ(lines[6], "  D:    SCSI-DISK     102400K     1024K   1024     8    12800");
}

TEST_F(SystemInfo, EachWindowExistsOnceEvenWhenARestartBroughtItBack) {
  for (const auto& [open, class_id] : kInfoTools) {
    SCOPED_TRACE(class_id);
    open();
    Drain();
    const WindowHandle w = WindowOf(class_id);
    ASSERT_GT(w, 0);
    EXPECT_TRUE(GetWindowStyle(w) & WS_VISIBLE);
    open();
    Drain();
    EXPECT_EQ(WindowOf(class_id), w);
    // The button closes it; then it opens again.
    const uint8_t button = class_id == CLS_TOOL_SYSTEM_INFO ? 50 : 100;
    SendMessage(w, CTL_CLICKED, 0, MakeControlHandle(w, button, CLS_BUTTON));
    Drain();
    EXPECT_EQ(WindowOf(class_id), -1);
    open();
    Drain();
    EXPECT_GT(WindowOf(class_id), 0);
  }
  // A window that the window manager brought back, with no static data of this program behind it.
  Boot(profile_);
  for (const auto& [open, class_id] : kInfoTools) {
    const WindowHandle restored = PutWindow(class_id, 24, 32, 592, 200);
    open();
    Drain();
    EXPECT_EQ(WindowOf(class_id), restored) << class_id;
  }
}

TEST_F(SystemInfo, TheLabelHoldsTheLinesAndTheButtonStandsBelow) {
  OpenSystemInfo();
  Drain();
  const WindowHandle w = WindowOf(CLS_TOOL_SYSTEM_INFO);
  const WindowHandle label = MakeControlHandle(w, 1, CLS_LABEL);
  ASSERT_NE(FindControl(label), nullptr);
  EXPECT_EQ(LabelLines(label), Lines(SystemInfoLines()));
  const ControlRecord* l = FindControl(label);
  EXPECT_EQ((std::vector<int>{l->x(), l->y(), l->w(), l->h()}), (std::vector<int>{32, 48, 576, 288}));
  const ControlRecord* b = FindControl(MakeControlHandle(w, 50, CLS_BUTTON));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ((std::vector<int>{b->x(), b->y(), b->w(), b->h()}), (std::vector<int>{32, 344, 576, 24}));

  OpenDriveInfo();
  Drain();
  const WindowHandle d = WindowOf(CLS_TOOL_DRIVE_INFO);
  const WindowHandle drive_label = MakeControlHandle(d, 1, CLS_LABEL);
  EXPECT_EQ(LabelLines(drive_label), Lines(DriveInfoLines()));
  EXPECT_EQ(FindControl(drive_label)->h(), 6 * 16);
  // The window's height of 16 x 3 BIOS drives + 104 holds the label, the button and the frame.
  EXPECT_EQ(FindControl(MakeControlHandle(d, 100, CLS_BUTTON))->y(), 32 + 3 * 16 + 104 - 32);
}

TEST_F(SystemInfo, ALabelThatCannotBeMadeShowsTheBoxAndLeavesNoWindow) {
  UnregisterClassProc(CLS_LABEL);
  std::string caption, text;
  CloseBoxNoting(&caption, &text);
  OpenSystemInfo();
  Drain();
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(caption, "＜システム情報＞"_sj);
  EXPECT_EQ(text, "オープン出来ません。"_sj);
  EXPECT_EQ(WindowOf(CLS_TOOL_SYSTEM_INFO), -1);
}

}  // namespace
