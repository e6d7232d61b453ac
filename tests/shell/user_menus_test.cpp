#include "shell/user_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/sjis.h"
#include "shell/menu_bar.h"
#include "shell/menu_data.h"
#include "tests/platform/dos_fixture.h"

namespace {

// The menu bar's window as the rows of the user's items name it.
constexpr WindowHandle kBar = 0x01000116;

std::vector<std::string> g_boxes;

class UserMenus : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetMasterVariable("NVR_INI", "A:\\");
    dos::StartProgram();
    g_boxes.clear();
    winsys::Calls calls{};
    calls.message_box = [](const char*, const char* text, char*, size_t, uint16_t) -> int32_t {
      g_boxes.push_back(text);
      return winsys::ID_CANCEL;
    };
    winsys::Install(calls);
    // The cache finds the shell directory through [SYSTEM] SHELLPATH.
    SetShellPathCall(nullptr);
    ResetMenuBlocks();
    ResetShortcuts();
    MenuBar().self = kBar;
  }
  void TearDown() override {
    MenuBar().self = 0;
    winsys::Install({});
    DosTest::TearDown();
  }

  // NAVORA.INI in the shell directory A:\ with these lines after its [SYSTEM] section.
  void Settings(const std::string& lines) {
    HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\\r\n\r\n" + lines);
  }
  // The built-in menus put back, as the menu bar does before every reading, and read.
  static int32_t Read() {
    ResetMenuBlocks();
    ResetShortcuts();
    return ReadWinMenuKeys();
  }

  static MainMenu& M() { return TheMainMenu(); }
  static const MenuBlock& Block(int b) { return M().blocks[b]; }
  // The rows of a block before its end row.
  static int Rows(int b) {
    int n = 0;
    while (n < kMenuBlockRows && Block(b)[n].type != kItemEnd) ++n;
    return n;
  }
  static std::string Command(const MenuItem& row) { return LParamToPtr<const char>(row.lparam); }
};

TEST(KeySpecs, ModifiersFromThePrefixAndTheKeyFromItsName) {
  const struct {
    const char* key_text;
    uint16_t key;
    uint32_t modifiers;
  } cases[] = {
      {"Ctrl+S", 0x53, kShortcutCtrl},
      {"Shift+Ctrl+↑"_sj, 0x3A00, kShortcutShift | kShortcutCtrl},
      {"Grph+a", 0x41, kShortcutGrph},
      {"Shift+Grph+z", 0x5A, kShortcutShift | kShortcutGrph},
      {"ESC", 0x1B, 0},
      {"Ctrl+", 0, kShortcutCtrl},  // no key name: a row that no press matches
      {"Ctrl++", 0x2B, kShortcutCtrl},
      {"Shift+Ctrl++", 0x2B, kShortcutShift | kShortcutCtrl},
      {"+", 0x2B, 0},
      {"F1", 0x6200, 0},
      {"F10", 0x6B00, 0},
      {"Ctrl+→"_sj, 0x3C00, kShortcutCtrl},
      {"ROLL_UP", 0x3600, 0},
      {"ROOL_UP", 0x3600, 0},
      {"ROOL_DOWN", 0x3700, 0},
      {"BS", 0x08, 0},
      {"Ctrl+TAB", 0x09, kShortcutCtrl},
      {"RTN", 0x0D, 0},
      {"HELP", 0x3F00, 0},
      {"f1", 0, 0},     // names are exact
      {"HOME", 0, 0},
      {"タ"_sj, 0, 0},  // two bytes, and no name
      {"", 0, 0},
      // S, C and G count only as characters of their own: ゴ, イ and エ end in 53h, 43h, 47h.
      {"ゴイエ+X"_sj, 0x58, 0},
      {"shift+ctrl+X", 0x58, 0},
  };
  for (const auto& c : cases) {
    const ShortcutKey k = ParseShortcutKey(c.key_text);
    EXPECT_EQ(k.key, c.key) << c.key_text;
    EXPECT_EQ(k.modifiers, c.modifiers) << c.key_text;
  }
}

TEST(KeySpecs, OperationNamesAreMatchedExactly) {
  const char* names[] = {
      "移動 － 左"_sj,           "移動 － 右"_sj,           "移動 － 上"_sj,
      "移動 － 下"_sj,           "ｻｲｽﾞ変更 － 幅縮小"_sj,   "ｻｲｽﾞ変更 － 幅拡張"_sj,
      "ｻｲｽﾞ変更 － 高さ縮小"_sj, "ｻｲｽﾞ変更 － 高さ拡張"_sj,
  };
  for (uint8_t i = 0; i < 8; ++i) EXPECT_EQ(WindowOperationIndex(names[i]), i) << i;
  // The full-width "－" is 81h 7Ch, with an ASCII blank on either side.
  EXPECT_EQ(std::string(names[1]), "\x88\xDA\x93\xAE \x81\x7C \x89\x45");
  for (const char* other : {"移動 － 右 "_sj, "移動－右"_sj, "サイズ変更 － 幅縮小"_sj, "", "MOVE"})
    EXPECT_EQ(WindowOperationIndex(other), kNoWindowOperation) << other;
}

TEST_F(UserMenus, ItemsJoinTheBlockOfTheirHeaderWithTheirShortcuts) {
  Settings(
      "[WIN_MENU]\r\n"
      "システム\r\n"
      "\t\tエディタ=EDIT.EXE^^NULL^NULL\r\n"
      "ツール\r\n"
      "\t\tエディタ=EDIT.EXE タスク.TXT^Ctrl+T^NULL^NULL\r\n"
      "\tその他\r\n"
      "X=CMD\r\n"
      "ユーザー\r\n"
      "  タイム=タスク.EXE^Shift+F1^NULL^NULL\r\n"
      "\x01\x7FY=\r\n"
      "Z=ONLY^Ctrl+Z\r\n"_sj);
  ASSERT_EQ(Read(), kDone);

  const struct {
    int block, row;
    const char* shown;
    const char* command;
  } items[] = {
      {kSystemBlock, 9, "エディタ<>"_sj, "EDIT.EXE"},
      {kToolBlock, 2, "エディタ<Ctrl+T>"_sj, "EDIT.EXE タスク.TXT"_sj},
      {kOtherBlock, 4, "X<>", "CMD"},
      {kUserBlock, 0, "タイム<Shift+F1>"_sj, "タスク.EXE"_sj},  // タ is 83h 5Eh: its "^" splits nothing
      {kUserBlock, 1, "\x7FY<>", ""},  // bytes up to 20h go before the name
      {kUserBlock, 2, "Z<Ctrl+Z>", "ONLY"},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.shown);
    const MenuItem& row = Block(item.block)[item.row];
    EXPECT_EQ(row.type, kItemCommand);
    EXPECT_STREQ(row.text, item.shown);
    EXPECT_EQ(Command(row), item.command);
    EXPECT_EQ(row.target, static_cast<uint32_t>(kBar));
    EXPECT_EQ(row.message, MENU_RUN);
    EXPECT_EQ(row.submenu, nullptr);
    EXPECT_EQ(row.callback, LateCall::kNone);
  }
  EXPECT_EQ(Rows(kSystemBlock), 10);
  EXPECT_EQ(Rows(kToolBlock), 3);
  EXPECT_EQ(Rows(kOtherBlock), 5);
  EXPECT_EQ(Rows(kUserBlock), 3);

  // Only items with a key text get a shortcut, on the title of their header (User is 4).
  ASSERT_EQ(M().shortcut_count, 11);
  const struct {
    const MenuItem* item;
    uint16_t key;
    uint32_t modifiers;
    uint8_t index;
  } shortcuts[] = {
      {&Block(kToolBlock)[2], 0x54, kShortcutCtrl, 3},
      {&Block(kUserBlock)[0], 0x6200, kShortcutShift, 4},
      {&Block(kUserBlock)[2], 0x5A, kShortcutCtrl, 4},
  };
  for (int i = 0; i < 3; ++i) {
    const MenuShortcut& s = M().shortcuts[kBuiltinShortcuts + i];
    EXPECT_EQ(s.item, shortcuts[i].item) << i;
    EXPECT_EQ(s.key, shortcuts[i].key) << i;
    EXPECT_EQ(s.modifiers, shortcuts[i].modifiers) << i;
    EXPECT_EQ(s.index, shortcuts[i].index) << i;
  }
  EXPECT_EQ(M().shortcuts[0].item, &Block(kSystemBlock)[0]);  // the built-in ones stay
}

TEST_F(UserMenus, WhereTheMenuSectionEndsAndWhatIsSkipped) {
  Settings(
      "[WIN_MENU]\r\n"
      "\t\tA=BEFORE^Ctrl+A^NULL^NULL\r\n"  // before any header
      "ウインドウ\r\n"
      "\t\tB=WINDOW^Ctrl+B^NULL^NULL\r\n"  // the Window title has no block
      "ツール\r\n"
      "\t\tC=TOOL^^NULL^NULL\r\n"
      "ユーザー \r\n"  // a trailing blank names no title: the section ends
      "\t\tD=LOST^Ctrl+D^NULL^NULL\r\n"
      "その他\r\n"
      "\t\tE=LOST^^NULL^NULL\r\n"
      "\r\n"
      "[WIN_KEY]\r\n"
      "Ctrl+→=移動 － 右\r\n"
      "Ctrl+←\r\n"  // no operation: no row
      "  Grph+F2=ｻｲｽﾞ変更 － 高さ拡張\r\n"
      "Shift+↓=移動 － 斜め\r\n"_sj);
  ASSERT_EQ(Read(), kDone);
  EXPECT_EQ(Rows(kSystemBlock), 9);
  EXPECT_EQ(Rows(kToolBlock), 3);
  EXPECT_STREQ(Block(kToolBlock)[2].text, "C<>");
  EXPECT_EQ(Rows(kOtherBlock), 4);
  EXPECT_EQ(Rows(kUserBlock), 0);

  ASSERT_EQ(M().shortcut_count, kBuiltinShortcuts + 3);
  const struct {
    uint16_t key;
    uint32_t modifiers;
    uint8_t index;
  } keys[] = {{0x3C00, kShortcutCtrl, 1}, {0x6300, kShortcutGrph, 7}, {0x3D00, kShortcutShift, kNoWindowOperation}};
  for (int i = 0; i < 3; ++i) {
    const MenuShortcut& s = M().shortcuts[kBuiltinShortcuts + i];
    EXPECT_EQ(s.item, nullptr) << i;
    EXPECT_EQ(s.key, keys[i].key) << i;
    EXPECT_EQ(s.modifiers, keys[i].modifiers) << i;
    EXPECT_EQ(s.index, keys[i].index) << i;
  }
}

TEST_F(UserMenus, FullBlocksSkipTheirItemsAndTheFollowingHeadersAreRead) {
  std::string lines = "[WIN_MENU]\r\nシステム\r\n"_sj;
  for (int i = 0; i < 7; ++i) lines += "\t\tS" + std::to_string(i) + "=S^^NULL^NULL\r\n";
  lines += "ユーザー\r\n"_sj;
  for (int i = 0; i < 16; ++i) lines += "\t\tU" + std::to_string(i) + "=U^F1^NULL^NULL\r\n";
  lines += "ツール\r\n\t\tT=T^^NULL^NULL\r\n"_sj;
  Settings(lines);
  ASSERT_EQ(Read(), kDone);
  // Nine built-in System rows and six of the seven; fifteen of sixteen in the User block.
  EXPECT_EQ(Rows(kSystemBlock), 15);
  EXPECT_STREQ(Block(kSystemBlock)[14].text, "S5<>");
  EXPECT_EQ(Block(kSystemBlock)[15].type, kItemEnd);
  EXPECT_EQ(Rows(kUserBlock), 15);
  EXPECT_STREQ(Block(kUserBlock)[14].text, "U14<F1>");
  EXPECT_EQ(Rows(kToolBlock), 3);
  EXPECT_EQ(M().shortcut_count, kBuiltinShortcuts + 15);
  EXPECT_EQ(M().shortcuts[kBuiltinShortcuts + 14].item, &Block(kUserBlock)[14]);
}

TEST_F(UserMenus, AnItemThatDoesNotFitItsPoolIsSkippedWhole) {
  const MenuTextPools& pools = UserMenuTexts();
  // Shown texts of 105 bytes with their zero: twelve fill 1,260 of the 1,308, the thirteenth
  // does not fit, a short one after it does.
  const std::string name(100, 'N');
  std::string lines = "[WIN_MENU]\r\nユーザー\r\n"_sj;
  for (int i = 0; i < 13; ++i) lines += "\t\t" + name + "=X^F" + std::to_string(i % 9 + 1) + "^NULL^NULL\r\n";
  Settings(lines + "\t\tSHORT=X^^NULL^NULL\r\n");
  ASSERT_EQ(Read(), kDone);
  EXPECT_EQ(Rows(kUserBlock), 13);
  EXPECT_STREQ(Block(kUserBlock)[11].text, (name + "<F3>").c_str());
  EXPECT_STREQ(Block(kUserBlock)[12].text, "SHORT<>");
  EXPECT_EQ(pools.shown_used, 12u * 105 + 8);
  EXPECT_EQ(pools.commands_used, 13u * 2);  // the skipped item left no command behind
  EXPECT_EQ(M().shortcut_count, kBuiltinShortcuts + 12);

  // Commands of 200 bytes: five fill 1,005 of the 1,024; the sixth leaves no shown text behind.
  const std::string command(200, 'C');
  lines = "[WIN_MENU]\r\nツール\r\n"_sj;
  for (int i = 0; i < 6; ++i) lines += "\t\tC" + std::to_string(i) + "=" + command + "^Ctrl+C^NULL^NULL\r\n";
  Settings(lines + "\t\tLAST=Y^^NULL^NULL\r\n");
  ASSERT_EQ(Read(), kDone);
  EXPECT_EQ(Rows(kToolBlock), 2 + 5 + 1);
  EXPECT_STREQ(Block(kToolBlock)[6].text, "C4<Ctrl+C>");
  EXPECT_EQ(Command(Block(kToolBlock)[6]), command);
  EXPECT_STREQ(Block(kToolBlock)[7].text, "LAST<>");
  EXPECT_EQ(Command(Block(kToolBlock)[7]), "Y");
  EXPECT_EQ(pools.commands_used, 5u * 201 + 2);
  EXPECT_EQ(pools.shown_used, 5u * 11 + 7);
  EXPECT_EQ(M().shortcut_count, kBuiltinShortcuts + 5);
}

TEST_F(UserMenus, TheShortcutTableStopsAtItsLastRow) {
  std::string lines = "[WIN_KEY]\r\nCtrl+F1\r\n";
  for (int i = 0; i < 70; ++i)
    lines += "Ctrl+" + std::string(1, static_cast<char>('A' + i % 26)) + "=" + "移動 － 上"_sj + "\r\n";
  Settings(lines);
  ASSERT_EQ(Read(), kDone);
  EXPECT_EQ(M().shortcut_count, kShortcutRows);
  const MenuShortcut& last = M().shortcuts[kShortcutRows - 1];
  EXPECT_EQ(last.key, 'A' + 55 % 26);  // the 56th line
  EXPECT_EQ(last.index, 2);
}

TEST_F(UserMenus, TwoReadingsAfterAReloadGiveTheSameTables) {
  Settings(
      "[WIN_MENU]\r\n"
      "ユーザー\r\n"
      "\t\tエコー=ECHO HELLO^Ctrl+T^NULL^NULL\r\n"
      "その他\r\n"
      "\t\tメモ=EDIT.EXE^^NULL^NULL\r\n"
      "[WIN_KEY]\r\n"
      "Ctrl+→=移動 － 右\r\n"_sj);
  ASSERT_EQ(Read(), kDone);
  const MainMenu first = M();
  ASSERT_EQ(Read(), kDone);
  for (int b = 0; b < kMenuBlocks; ++b)
    for (int r = 0; r < kMenuBlockRows; ++r) {
      const MenuItem &was = first.blocks[b][r], &now = M().blocks[b][r];
      EXPECT_EQ(now.type, was.type) << b << "/" << r;
      EXPECT_EQ(now.text, was.text) << b << "/" << r;
      EXPECT_EQ(now.lparam, was.lparam) << b << "/" << r;
    }
  ASSERT_EQ(M().shortcut_count, first.shortcut_count);
  EXPECT_EQ(M().shortcut_count, kBuiltinShortcuts + 2);
  for (int i = 0; i < first.shortcut_count; ++i) {
    EXPECT_EQ(M().shortcuts[i].item, first.shortcuts[i].item) << i;
    EXPECT_EQ(M().shortcuts[i].key, first.shortcuts[i].key) << i;
  }
  EXPECT_EQ(Rows(kUserBlock), 1);
  EXPECT_EQ(Rows(kOtherBlock), 5);
}

TEST_F(UserMenus, SettingsThatCannotBeLoadedLeaveTheBuiltInMenus) {
  Settings("[WIN_MENU]\r\nユーザー\r\n\t\tA=A^Ctrl+A^NULL^NULL\r\n"_sj);
  ASSERT_EQ(Read(), kDone);
  const MenuTextPools pools = UserMenuTexts();
  ResetMenuBlocks();
  // The shell directory has no NAVORA.INI: the cache says so and the count goes back to 8.
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NONE\\\r\n");
  EXPECT_EQ(ReadWinMenuKeys(), kFailed);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"NOT FOUND A:\\NONE\\NAVORA.INI"});
  EXPECT_EQ(M().shortcut_count, kBuiltinShortcuts);
  EXPECT_EQ(Rows(kUserBlock), 0);
  EXPECT_EQ(Rows(kSystemBlock), 9);
  EXPECT_EQ(UserMenuTexts().shown_used, pools.shown_used);
  int first = 0, count = 0;
  EXPECT_EQ(FindIniSection("SYSTEM", &first, &count), -1);  // no cache is left behind
}

}  // namespace
