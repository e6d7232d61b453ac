// The startup environment and its reset window: installing a set, what a failed backup and a
// typed text leave, the drive chooser, the reset window's rows, place and buttons, and the
// reset itself in a program of its own.
#include "tools/startup_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/settings_file.h"
#include "core/system_probes.h"
#include "platform/reset.h"
#include "tests/platform/in_child.h"
#include "platform/sjis.h"
#include "tests/tools/system_tools_fixture.h"
#include "tools/openers.h"
#include "window/control_block.h"

namespace {

using modaltest::g_script;

constexpr const char* kCaption = "起動時環境設定"_sj;
constexpr const char* kBadName = "ファイル名が正しくありません。"_sj;

// Gives drive A: two boot files and one set, a .CNF and a .AUT of the same base name. The four
// contents differ, so reading a boot file or its .ORG afterwards tells which file was copied
// there.
class StartupEnv : public systools::SystemToolsTest {
 protected:
  void SetUp() override {
    SystemToolsTest::SetUp();
    HostWrite(A("CONFIG.SYS"), "old");
    HostWrite(A("AUTOEXEC.BAT"), "auto");
    HostWrite(A("SET1.CNF"), "new");
    HostWrite(A("SET1.AUT"), "echo new");
    // The set's time is not the time of anything the copy writes.
    std::filesystem::last_write_time(A("SET1.CNF"), std::filesystem::last_write_time(A("SET1.CNF")) -
                                                        std::chrono::hours(24 * 400));
  }

  // Goes by the opener and then the queue, because the window is found only once its messages have
  // run. A test that opens it in a loop closes it with CANCEL first or boots again.
  WindowHandle Open() {
    OpenStartupEnv();
    Drain();
    return WindowOf(CLS_TOOL_STARTUP_ENV);
  }
  static WindowHandle Chooser(WindowHandle w, uint8_t n) { return MakeControlHandle(w, n, CLS_COMBO_BOX); }
  // Sends the window what a pressed button would send, with the button's handle in lparam, and
  // runs the queue, so the caller sees the finished effect, such as a window closed or opened.
  static void Click(WindowHandle w, uint8_t n) {
    SendMessage(w, CTL_CLICKED, 0, MakeControlHandle(w, n, CLS_BUTTON));
    Drain();
  }
  // Reads rows from 0 until one is refused, so an empty list gives an empty vector.
  static std::vector<std::string> Items(WindowHandle chooser) {
    std::vector<std::string> items;
    char text[kItemTextSize];
    for (int16_t i = 0; GetListItemText(chooser, i, text, sizeof text) == kDone; ++i) items.emplace_back(text);
    return items;
  }
  // The "?" stays if the read fails, which tells that apart from a chooser whose text is empty.
  static std::string ChooserText(WindowHandle chooser) {
    char text[kItemTextSize] = "?";
    GetControlText(chooser, text, sizeof text);
    return text;
  }
  static std::string Date(const std::string& path) {
    char date[kDateTextSize] = "";
    return FsGetFileDate(path, date, sizeof date) == kDone ? date : "<none>";
  }
  static std::string Load() {
    char value[kLoadTextSize] = "";
    return ReadIniValue("EXEC", "LOAD", value, sizeof value) == kDone ? value : "<none>";
  }
  // The reset window that RESET opened.
  WindowHandle OpenReset(WindowHandle w) {
    // Gives -1 when RESET was refused and no window came up.
    Click(w, kResetButton);
    return WindowOf(CLS_TOOL_RESET);
  }
  // The row, 1 to 7, is also the button's control number.
  static WindowHandle Radio(WindowHandle reset, int row) {
    return MakeControlHandle(reset, static_cast<uint8_t>(row), CLS_RADIO_BUTTON);
  }
  // 0xFF has every bit set, so a button without a block reads as both disabled and checked and
  // can't pass for a plain free row.
  static uint8_t RadioState(WindowHandle reset, int row) {
    LockedBlock<TwoStateData> d(Radio(reset, row));
    return d ? d->state : 0xFF;
  }
};

using testchild::InChild;

TEST_F(StartupEnv, TheWindowListsTheDrivesAndTheSetsOfDriveA) {
  const WindowHandle w = Open();
  ASSERT_GT(w, 0);
  EXPECT_TRUE(GetWindowStyle(w) & WS_VISIBLE);
  // B: and C: hold no medium here and are listed all the same.
  EXPECT_EQ(Items(Chooser(w, kDriveChooser)), (std::vector<std::string>{"A:", "B:", "C:"}));
  EXPECT_EQ(ChooserText(Chooser(w, kDriveChooser)), "A:");
  EXPECT_EQ(Items(Chooser(w, kConfigChooser)), std::vector<std::string>{"SET1.CNF"});
  EXPECT_EQ(Items(Chooser(w, kAutoexecChooser)), std::vector<std::string>{"SET1.AUT"});
  // The places are sums of the window's corner (152, 80), its size of 336 by 224 and an offset.
  // The buttons hang from the right and bottom edges: SAVE at x 152 + 336 - 168 = 320 and y 80 +
  // 224 - 40 = 264, with 72 pixels from one button to the next.
  const struct {
    uint8_t number;
    int16_t class_id;
    std::vector<int> rect;
  } controls[] = {
      {kDriveChooser, CLS_COMBO_BOX, {152 + 264 + 56 - 16, 80 + 32, 16, 16}},  // the drop-down's arrow
      {kLoadField, CLS_EDIT_FIELD, {152 + 16, 80 + 144, 280, 16}},
      {kResetButton, CLS_BUTTON, {152 + 336 - 240, 80 + 224 - 40, 64, 24}},
      {kSaveButton, CLS_BUTTON, {152 + 336 - 168, 80 + 224 - 40, 64, 24}},
      {kCancelButton, CLS_BUTTON, {152 + 336 - 96, 80 + 224 - 40, 64, 24}},
  };
  for (const auto& c : controls) {
    const ControlRecord* r = FindControl(MakeControlHandle(w, c.number, c.class_id));
    ASSERT_NE(r, nullptr) << int{c.number};
    EXPECT_EQ((std::vector<int>{r->x(), r->y(), r->w(), r->h()}), c.rect) << int{c.number};
  }
  Click(w, kCancelButton);
  EXPECT_EQ(WindowOf(CLS_TOOL_STARTUP_ENV), -1);
}

TEST_F(StartupEnv, SaveInstallsTheSetWithItsTimeAndKeepsTheOldFileOneStepBack) {
  const WindowHandle w = Open();
  // The call returns the row it chose, 0 here. The name is then expected in the chooser's text,
  // which is what a typed name would fill too.
  ASSERT_EQ(SelectListItemByText(Chooser(w, kConfigChooser), "SET1.CNF"), 0);
  Drain();
  EXPECT_EQ(ChooserText(Chooser(w, kConfigChooser)), "SET1.CNF");
  SetControlText(MakeControlHandle(w, kLoadField, CLS_EDIT_FIELD), "LOADHIGH MOUSE");
  Click(w, kSaveButton);
  EXPECT_EQ(HostRead(A("CONFIG.SYS")), "new");
  // SetUp put the set's time 400 days back, so the dates agree only if SAVE carried the time over;
  // a copy stamped with the present would differ.
  EXPECT_EQ(Date("A:\\CONFIG.SYS"), Date("A:\\SET1.CNF"));
  EXPECT_EQ(HostRead(A("CONFIG.ORG")), "old");
  // The AUTOEXEC chooser was left empty, so that boot file is neither replaced nor backed up.
  EXPECT_EQ(HostRead(A("AUTOEXEC.BAT")), "auto");
  EXPECT_FALSE(HostExists(A("AUTOEXEC.ORG")));
  EXPECT_EQ(Load(), "LOADHIGH MOUSE");
  // SAVE leaves the window open, which lets the same choice be saved again below.
  EXPECT_EQ(WindowOf(CLS_TOOL_STARTUP_ENV), w);
  // The backup is one step deep: a second SAVE keeps what the first installed.
  Click(w, kSaveButton);
  // CONFIG.SYS held "new" by then, so the backup takes "new" and the "old" it held is gone.
  EXPECT_EQ(HostRead(A("CONFIG.ORG")), "new");
  // A new window shows the text again.
  Click(w, kCancelButton);
  const WindowHandle again = Open();
  EXPECT_EQ(ChooserText(MakeControlHandle(again, kLoadField, CLS_EDIT_FIELD)), "LOADHIGH MOUSE");
}

TEST_F(StartupEnv, ABootFileIsReplacedOnlyOverABackupOrWhenThereWasNone) {
  // Both cases show the same box but end differently. With a CONFIG.ORG of mode 0444 the backup
  // fails and CONFIG.SYS must stay "old"; with no CONFIG.SYS there is nothing to lose, and the set
  // is installed.
  const struct {
    const char* name;
    bool read_only_backup, boot_file;
    const char* config_after;
  } cases[] = {
      {"a backup that cannot be written", true, true, "old"},
      {"no boot file to back up", false, false, "new"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Boot(profile_);
    if (k.read_only_backup) {
      HostWrite(A("CONFIG.ORG"), "older");
      chmod(A("CONFIG.ORG").c_str(), 0444);
    }
    if (!k.boot_file) std::filesystem::remove(A("CONFIG.SYS"));
    const WindowHandle w = Open();
    // Typed in small letters, yet it names SET1.CNF: the second case ends with that file's "new".
    SetControlText(Chooser(w, kConfigChooser), "set1.cnf");
    SetControlText(Chooser(w, kAutoexecChooser), "SET1.AUT");
    std::string caption, text;
    // The answer to the box has to be set up before the click that brings it. An empty script
    // afterwards proves that the box did appear.
    CloseBoxNoting(&caption, &text);
    Click(w, kSaveButton);
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(text, "Cannot Open File");
    EXPECT_EQ(HostRead(A("CONFIG.SYS")), k.config_after);
    // The other set goes in all the same.
    EXPECT_EQ(HostRead(A("AUTOEXEC.BAT")), "echo new");
    EXPECT_EQ(HostRead(A("AUTOEXEC.ORG")), "auto");
  }
}

TEST_F(StartupEnv, TypedTextsThatNameNoSetOfTheDriveCopyNothing) {
  // Each text breaks one rule: an extension that is not the chooser's, a path or drive in front, a
  // base name of more than eight characters, a drive that is not in the list, or a drive with more
  // than its letter and colon.
  const struct {
    uint8_t chooser;
    const char* text;
  } cases[] = {
      {kConfigChooser, "CONFIG.SYS"},   {kConfigChooser, "..\\SET1.CNF"}, {kConfigChooser, "SET1.AUT"},
      {kConfigChooser, "LONGERTHAN8.CNF"}, {kAutoexecChooser, "A:SET1.AUT"}, {kDriveChooser, "D:"},
      {kDriveChooser, "A:\\"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const WindowHandle w = Open();
    // The rows for the other two choosers keep this good name, so CONFIG.SYS staying "old" shows
    // that one bad text stops the whole set. The rows for this chooser overwrite it on the next
    // line.
    SetControlText(Chooser(w, kConfigChooser), "SET1.CNF");
    SetControlText(Chooser(w, k.chooser), k.text);
    SetControlText(MakeControlHandle(w, kLoadField, CLS_EDIT_FIELD), "SHOULD NOT BE WRITTEN");
    std::string caption, text;
    CloseBoxNoting(&caption, &text);
    // RESET checks the texts as well: a bad one stops the copy, the LOAD text and the reset window
    // together.
    Click(w, kResetButton);
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, kCaption);
    EXPECT_EQ(text, kBadName);
    EXPECT_EQ(HostRead(A("CONFIG.SYS")), "old");
    EXPECT_FALSE(HostExists(A("CONFIG.ORG")));
    EXPECT_EQ(Load(), "<none>");
    EXPECT_EQ(WindowOf(CLS_TOOL_RESET), -1);
    Click(w, kCancelButton);
  }
}

TEST(StartupEnvNames, ASetIsAPlainNameOfTheRootWithItsExtension) {
  // An empty name is valid because a chooser left empty means no set. Eight characters before the
  // dot pass and nine fail, none at all fails, and the extension must be exactly the one asked
  // for. Separators, blanks, wildcards and a second dot are refused.
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"", true},
      {"SET1.CNF", true},
      {"set1.cnf", true},
      {"ABCDEFGH.CNF", true},
      {"表.CNF"_sj, true},  // 95 5C: the second byte is no separator
      {"ABCDEFGHI.CNF", false},
      {".CNF", false},
      {"SET1.CN", false},
      {"SET1.CNFX", false},
      {"SET1.AUT", false},
      {"A\\B.CNF", false},
      {"A/B.CNF", false},
      {"A:B.CNF", false},
      {"A B.CNF", false},
      {"A*.CNF", false},
      {"A.B.CNF", false},
  };
  for (const auto& k : cases) EXPECT_EQ(ValidSetName(k.name, "CNF"), k.valid) << k.name;
}

TEST_F(StartupEnv, ChoosingAnotherDriveRefillsBothChoosers) {
  machine::MachineProfile p = machine::DefaultProfile();
  // B: needs a medium before its files can be listed; the default machine has none in it.
  p.drives[1].media_present = 1;
  Boot(p);
  const std::string b = MapDrive('B', machine::kFloppyDrive);
  HostWrite(b + "/FLOPPY.CNF", "f");
  HostWrite(b + "/FLOPPY.AUT", "f");
  HostWrite(b + "/SECOND.AUT", "s");
  const WindowHandle w = Open();
  // Filled in so that the empty text after the change of drive shows the chooser was cleared, not
  // merely never used.
  SetControlText(Chooser(w, kConfigChooser), "SET1.CNF");
  ASSERT_EQ(SelectListItemByText(Chooser(w, kDriveChooser), "B:"), 1);
  Drain();
  EXPECT_EQ(ChooserText(Chooser(w, kDriveChooser)), "B:");
  EXPECT_EQ(Items(Chooser(w, kConfigChooser)), std::vector<std::string>{"FLOPPY.CNF"});
  EXPECT_EQ(Items(Chooser(w, kAutoexecChooser)), (std::vector<std::string>{"FLOPPY.AUT", "SECOND.AUT"}));
  EXPECT_EQ(ChooserText(Chooser(w, kConfigChooser)), "");
  EXPECT_EQ(ChooserText(Chooser(w, kAutoexecChooser)), "");
  // Back on A:, whose sets come back; C: has no medium and no sets.
  ASSERT_EQ(SelectListItemByText(Chooser(w, kDriveChooser), "C:"), 2);
  Drain();
  EXPECT_TRUE(Items(Chooser(w, kConfigChooser)).empty());
  ASSERT_EQ(SelectListItemByText(Chooser(w, kDriveChooser), "A:"), 0);
  Drain();
  EXPECT_EQ(Items(Chooser(w, kConfigChooser)), std::vector<std::string>{"SET1.CNF"});
}

TEST_F(StartupEnv, TheResetRowsFollowTheHardDisksAndSwitch5) {
  // A copy of the default hard disk with only da_ua changed; in the profiles below 0x81 adds a
  // second SASI disk and 0xA0 a SCSI one.
  const auto disk = [](uint8_t da_ua) {
    machine::DriveProfile d = machine::DefaultProfile().drives[0];
    d.da_ua = da_ua;
    return d;
  };
  machine::MachineProfile no_sasi = machine::DefaultProfile();
  no_sasi.drives[0] = disk(0xA0);
  no_sasi.bios.memory_switch[4] = 0xA5;  // SASI #1, which this machine has not
  machine::MachineProfile one_sasi = machine::DefaultProfile();  // switch 5 01h: 標準
  machine::MachineProfile all = machine::DefaultProfile();
  all.drives[3] = disk(0x81);
  all.drives[4] = disk(0xA0);
  all.bios.memory_switch[4] = 0xC1;  // SCSI
  machine::MachineProfile unknown = machine::DefaultProfile();
  unknown.bios.memory_switch[4] = 0x91;  // a code of no row
  // Rows 4 and 5 need a first and a second SASI disk, rows 6 and 7 a first and a second SCSI disk;
  // rows 1 to 3 are free on all four machines. In the first case switch 5 names SASI #1, but its
  // row 4 is disabled, so nothing is selected.
  const struct {
    const char* name;
    machine::MachineProfile profile;
    std::vector<int> disabled;
    int selected;  // 0: none
  } cases[] = {
      {"no SASI", no_sasi, {4, 5, 7}, 0},
      {"one SASI", one_sasi, {5, 6, 7}, 1},
      {"two SASI and a SCSI", all, {7}, 6},
      {"a code not in the table", unknown, {5, 6, 7}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Boot(k.profile);
    const WindowHandle reset = OpenReset(Open());
    ASSERT_GT(reset, 0);
    std::vector<int> disabled;
    int selected = 0;
    for (int row = 1; row <= 7; ++row) {
      const uint8_t state = RadioState(reset, row);
      if (state & kTwoStateDisabled) disabled.push_back(row);
      if (state & kTwoStateChecked) selected = row;
    }
    EXPECT_EQ(disabled, k.disabled);
    EXPECT_EQ(selected, k.selected);
    // 実行 with nothing selected does nothing: the program goes on.
    if (selected == 0) {
      // Run in a child because a reset would end the process. Status 0 means the click came back;
      // a reset would give kResetExitStatus.
      EXPECT_EQ(InChild([&] { Click(reset, kRunButton); }), 0);
    }
  }
}

TEST_F(StartupEnv, TheResetWindowStaysOnTheScreenAndHoldsTheOtherButtons) {
  // The reset window opens 64 right of and 96 below the startup window, then is pushed back to
  // stay within 640 by 384. From x 384 it would start at 448, but 640 - 200 = 440; from y 80 it
  // would start at 176, but 384 - 216 = 168.
  const struct {
    int16_t x, y;
    std::vector<int> at;
  } places[] = {
      {16, 16, {80, 112}},
      {384, 16, {440, 112}},   // x + 64 reaches 448
      {16, 80, {80, 168}},     // y + 96 + 216 passes 384
      {152, 80, {216, 168}},   // where the opener puts the window
  };
  for (const auto& k : places) {
    SCOPED_TRACE(k.x);
    const WindowHandle w = Open();
    MoveWindow(w, k.x, k.y, 336, 224);
    const WindowHandle reset = OpenReset(w);
    int16_t rect[4];
    ASSERT_EQ(GetWindowRect(reset, rect), kDone);
    // The corners are inclusive, hence the + 1: x from 80 to 279 is a width of 200.
    EXPECT_EQ((std::vector<int>{rect[0], rect[1], rect[2] - rect[0] + 1, rect[3] - rect[1] + 1}),
              (std::vector<int>{k.at[0], k.at[1], 200, 216}));
    EXPECT_EQ(Text(reset, 0), "リセット"_sj);
    // While it stands the startup window's buttons do nothing, CANCEL included.
    SetControlText(Chooser(w, kConfigChooser), "SET1.CNF");
    Click(w, kSaveButton);
    Click(w, kCancelButton);
    EXPECT_EQ(HostRead(A("CONFIG.SYS")), "old");
    EXPECT_EQ(WindowOf(CLS_TOOL_STARTUP_ENV), w);
    // Closing the reset window gives the buttons back, so the CANCEL that was ignored above now
    // closes the startup window.
    Click(reset, kQuitButton);
    EXPECT_EQ(WindowOf(CLS_TOOL_RESET), -1);
    Click(w, kCancelButton);
    EXPECT_EQ(WindowOf(CLS_TOOL_STARTUP_ENV), -1);
  }
}

TEST_F(StartupEnv, RunWritesTheChosenDeviceIntoSwitch5AndResetsTheMachine) {
  // The switch must start at another value than the 0x41 expected below, or the write would go
  // unseen.
  ASSERT_EQ(ReadMemorySwitch(5), 0x01);
  const WindowHandle reset = OpenReset(Open());
  // Checking row 2 must uncheck row 1, which switch 5 had selected, so that one device is left to
  // write.
  SetSelectionRect(Radio(reset, 2), 1, 0, 0, 0);  // 1MBFD
  EXPECT_EQ(RadioState(reset, 1) & kTwoStateChecked, 0);
  // The reset ends the child with its own status, and the test itself goes on.
  EXPECT_EQ(InChild([&] { Click(reset, kRunButton); }), machine::kResetExitStatus);
  // Read in the parent although the child wrote it: the new switch and the reset request both
  // outlast the process that made them.
  EXPECT_EQ(ReadMemorySwitch(5), 0x41);
  EXPECT_TRUE(machine::TakeResetRequest());
}

}  // namespace
