/*
 * Checks the built-in menu and shortcut tables and the binary file they are written to and read
 * from. The tables live in one global MainMenu, which the fixture resets before each test. Tests
 * write the file through a DOS path, then inspect or damage its bytes on the host side and read it
 * back. A row takes 34 bytes, and its pointers are stored as small numbers that reading turns into
 * pointers again.
 */
#include "shell/menu_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sjis.h"
#include "shell/folder_class.h"
#include "tests/platform/dos_fixture.h"

namespace {

// Reads a 16-bit value with the low byte first, so bytes 0A 70 give 0x700A. The casts to uint8_t
// keep a byte of 0x80 or more from being sign-extended into the upper half.
uint16_t Word(const std::string& f, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8);
}
// The low word comes first. The high word is widened before the shift so that it is not shifted as
// a signed int.
uint32_t Long(const std::string& f, size_t at) { return Word(f, at) | static_cast<uint32_t>(Word(f, at + 2)) << 16; }

class MenuDataTest : public dostest::DosTest {
 protected:
  // The DOS side must be set up before the program starts. The resets remove rows that an earlier
  // test changed in the global tables.
  void SetUp() override {
    DosTest::SetUp();
    dos::StartProgram();
    ResetMenuBlocks();
    ResetShortcuts();
  }
  std::string Written() {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(WriteMenuItemDef("A:\\MENUITEM.DEF"), kDone);
    return HostRead(A("MENUITEM.DEF"));
  }
  static MainMenu& M() { return TheMainMenu(); }
};

TEST_F(MenuDataTest, BuiltInTablesHoldTheTextsAndTheirRows) {
  const MenuBlock& system = M().blocks[kSystemBlock];
  // Lengths are in Shift-JIS bytes: row 0 has 13 double-byte characters and the eight bytes of
  // <Ctrl+S>, 26 + 8 = 34.
  for (int r = 0; r < 9; ++r) EXPECT_EQ(std::strlen(system[r].text), 34u) << r;
  EXPECT_STREQ(system[0].text, "システムインフォメーション<Ctrl+S>"_sj);
  EXPECT_STREQ(system[6].text, "メモリーミエール                  "_sj);
  EXPECT_EQ(system[9].type, kItemEnd);
  EXPECT_EQ(system[10].type, kItemInactive);
  EXPECT_EQ(system[0].callback, LateCall::kOpenSystemInfo);
  EXPECT_EQ(system[5].target, 276u);
  EXPECT_EQ(system[5].message, FOLDER_COMPACT_MEMORY);
  EXPECT_EQ(system[7].target, 0u);
  EXPECT_EQ(system[7].message, MSG_DESTROY);
  EXPECT_STREQ(M().blocks[kOtherBlock][1].text, "ごみ袋戻し"_sj);
  EXPECT_EQ(M().blocks[kOtherBlock][1].callback, LateCall::kRestoreFromDustDialog);
  EXPECT_EQ(M().blocks[kUserBlock][0].type, kItemEnd);

  const auto& top = M().top_level;
  const char* titles[] = {"システム"_sj, "ウインドウ"_sj, "ツール"_sj, "ユーザー"_sj, "その他"_sj};
  for (int i = 0; i < kTitleCount; ++i) EXPECT_STREQ(top[i].text, titles[i]);
  // A title's submenu points at the first row of a block in the same MainMenu. The Window title
  // has none and names a target and a message to ask for its table.
  EXPECT_EQ(top[0].submenu, M().blocks[kSystemBlock].data());
  EXPECT_EQ(top[3].submenu, M().blocks[kUserBlock].data());
  EXPECT_EQ(top[4].submenu, M().blocks[kOtherBlock].data());
  EXPECT_EQ(top[1].submenu, nullptr);
  EXPECT_EQ(top[1].target, 276u);
  EXPECT_EQ(top[1].message, MENU_WINDOW_LIST);
  EXPECT_EQ(top[5].type, kItemEnd);

  EXPECT_EQ(M().shortcut_count, 8);
  EXPECT_EQ(M().shortcuts[6].key, 0x57);
  // Shortcuts point at the menu rows themselves, so a change to a row also changes what its key
  // does.
  EXPECT_EQ(M().shortcuts[6].item, &system[7]);
  EXPECT_EQ(M().shortcuts[7].item, &system[8]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(M().shortcuts[i].modifiers, kShortcutCtrl);
}

TEST_F(MenuDataTest, FileHoldsTypesTargetsMessagesAndTokensAtTheirOffsets) {
  const std::string f = Written();
  // Four blocks of 16 rows and the six title rows make 70 rows, and 70 * 34 is 2380. Block n
  // starts at n * 544 and the titles start at 2176.
  ASSERT_EQ(f.size(), 2380u);
  EXPECT_EQ(Word(f, 0), 1);                      // System row 0
  EXPECT_EQ(Long(f, 2), 1u);                     // the first built-in text
  EXPECT_EQ(Long(f, 30), static_cast<uint32_t>(LateCall::kOpenSystemInfo));
  // Within a row the type is at 0, the text token at 2, the submenu at 6, the target at 10, the
  // message at 14 and the callback at 30. Row 5 starts at 170, so its target is at 180.
  EXPECT_EQ(Long(f, 180), 276u);                 // row 5 target
  EXPECT_EQ(Word(f, 184), 0x700A);               // row 5 message
  EXPECT_EQ(Word(f, 252), 13);                   // row 7 message
  EXPECT_EQ(Long(f, 248), 0u);                   // row 7 target
  EXPECT_EQ(Word(f, 9 * 34), 0xFFFF);            // System end row, zeros behind its type
  EXPECT_EQ(f.substr(9 * 34 + 2, 32), std::string(32, '\0'));
  EXPECT_EQ(f.substr(10 * 34, 6 * 34), std::string(6 * 34, '\0'));  // free rows
  EXPECT_EQ(Word(f, 1632), 0xFFFF);              // the User block's end row
  EXPECT_EQ(Long(f, 2176 + 6), 1u);              // System title: the first block
  EXPECT_EQ(Long(f, 2176 + 2 * 34 + 6), 2u);     // Tool title
  EXPECT_EQ(Long(f, 2210 + 6), 0u);              // the Window title: no submenu
  EXPECT_EQ(Long(f, 2210 + 10), 276u);
  EXPECT_EQ(Word(f, 2210 + 14), 0x410D);
  EXPECT_EQ(Word(f, 2176 + 5 * 34), 0xFFFF);
}

TEST_F(MenuDataTest, ReadingRestoresTheBuiltInRowsWhateverTheUserAdded) {
  Written();
  // What a reading of the user's menus leaves behind.
  MenuBlock& user = M().blocks[kUserBlock];
  user[0] = {kItemCommand, "X", nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone};
  user[1].type = kItemEnd;
  M().blocks[kSystemBlock][9].type = kItemCommand;
  // The second pass reads over tables that were just restored, so reading must give the same
  // result however often it is done.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(ReadMenuItemDef("A:\\MENUITEM.DEF"), kDone);
    EXPECT_EQ(user[0].type, kItemEnd);
    EXPECT_EQ(M().blocks[kSystemBlock][9].type, kItemEnd);
    EXPECT_EQ(M().top_level[0].submenu, M().blocks[kSystemBlock].data());
    EXPECT_STREQ(M().blocks[kSystemBlock][8].text, "終了                      <Ctrl+Q>"_sj);
    EXPECT_EQ(M().blocks[kSystemBlock][8].callback, LateCall::kConfirmExit);
  }
}

TEST_F(MenuDataTest, DamagedFileGivesTheBuiltInTables) {
  const std::string good = Written();
  // Returns a copy of the good file with the value written at the offset, low byte first: with(34,
  // 3, 2) puts 03 00 into the type of row 1.
  auto with = [&](size_t at, uint32_t v, int bytes) {
    std::string f = good;
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
    return f;
  };
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"cut", good.substr(0, 2379)},
      {"text token past the table", with(2, 999, 4)},
      {"submenu token past the blocks", with(2176 + 6, 5, 4)},
      {"callback token past the calls", with(30, 200, 4)},
      {"type 3", with(34, 3, 2)},
  };
  for (const auto& c : cases) {
    // The User row is changed before each case, because a failed read must still put the built-in
    // tables back.
    M().blocks[kUserBlock][0] = {kItemCommand, "X", nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone};
    HostWrite(A("MENUITEM.DEF"), c.file);
    EXPECT_EQ(ReadMenuItemDef("A:\\MENUITEM.DEF"), kFailed) << c.what;
    EXPECT_EQ(M().blocks[kUserBlock][0].type, kItemEnd) << c.what;
    EXPECT_EQ(M().blocks[kSystemBlock][1].type, kItemCommand) << c.what;
  }
  dos::Delete("A:\\MENUITEM.DEF");
  // An absent file fails in the same way and leaves the built-in titles in place.
  EXPECT_EQ(ReadMenuItemDef("A:\\MENUITEM.DEF"), kFailed);
  EXPECT_EQ(M().top_level[1].message, MENU_WINDOW_LIST);
}

TEST_F(MenuDataTest, UnwritableFileFails) { EXPECT_EQ(WriteMenuItemDef("A:\\NODIR\\MENUITEM.DEF"), kFailed); }

}  // namespace
