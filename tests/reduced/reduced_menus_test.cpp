// navorad's menus: MENUITEM.DEF with the reduced blocks, the menu bar's shortcuts, pulldowns
// and keys over them, and the folder menu without the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "reduced/reduced_variant.h"
#include "shell/file_lists.h"
#include "shell/folder_menus.h"
#include "shell/menu_data.h"
#include "shell/pulldown.h"
#include "tests/platform/dos_fixture.h"
#include "tests/shell/folder_fixture.h"
#include "tests/shell/menu_bar_fixture.h"
#include "window/label.h"
#include "window/scroll_bar.h"

namespace {

using menubartest::g_late;
using wintest::g_received;

// The low byte stands first, so bytes 34h 12h give 1234h. Each char goes through uint8_t before
// widening; a plain char may be signed, and a byte of 80h or more would then fill the upper bits
// with ones. Both at and at + 1 must lie inside the string.
uint16_t Word(const std::string& f, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8);
}
// Joins two words, the low one first: bytes 78h 56h 34h 12h give 12345678h. The high word is
// widened before the shift, because a uint16_t would be promoted to int and a value of 8000h or
// more would run into its sign bit.
uint32_t Long(const std::string& f, size_t at) { return Word(f, at) | static_cast<uint32_t>(Word(f, at + 2)) << 16; }

// The variant in use and the menu blocks are global, so TearDown puts the default variant back and
// rebuilds the blocks from it; otherwise the next test in the program would start on navorad's
// menus.
class ReducedMenuFile : public dostest::DosTest {
 protected:
  void TearDown() override {
    UseShellVariant(ShellVariant{});
    ResetMenuBlocks();
    DosTest::TearDown();
  }
  // The variant is set before the blocks are rebuilt, since the build follows the variant in
  // force. Each call overwrites the same file and leaves its variant and menus in place, so the
  // last call decides what TheMainMenu() holds; the earlier file lives on only in the returned
  // string.
  std::string Written(const ShellVariant& variant) {
    UseShellVariant(variant);
    ResetMenuBlocks();
    EXPECT_EQ(WriteMenuItemDef("A:\\MENUITEM.DEF"), kDone);
    return HostRead(A("MENUITEM.DEF"));
  }
};

// The file's rows counted through the four blocks and on into the top-level table.
constexpr int kFileRows = kMenuBlocks * kMenuBlockRows + kTopLevelRows;
// Rows are numbered straight through the blocks, so passing kMenuBlocks as the block gives the
// rows of the top-level table: Row(kMenuBlocks, 0) is the first row after the last block.
constexpr int Row(int block, int row) { return block * kMenuBlockRows + row; }

TEST_F(ReducedMenuFile, EachRowHasItsTypeAndCallbackAndOtherwiseNavorasFields) {
  const std::string navora = Written(ShellVariant{});
  const std::string f = Written(ReducedShellVariant());
  ASSERT_EQ(f.size(), kMenuItemDefSize);
  using L = LateCall;
  // The row and like columns differ only in the Tool block, where navora's rows 0 and 1 now stand
  // at 4 and 5. Type and callback are listed outright; the rest is compared with navora's bytes.
  const struct {
    int row;
    int16_t type;
    LateCall callback;
    int like;  // navora's row whose text, submenu, target, message and arguments it has; -1 none
  } rows[] = {
      {Row(kSystemBlock, 0), kItemDisabled, L::kNone, Row(kSystemBlock, 0)},
      {Row(kSystemBlock, 1), kItemDisabled, L::kNone, Row(kSystemBlock, 1)},
      {Row(kSystemBlock, 2), kItemDisabled, L::kNone, Row(kSystemBlock, 2)},
      {Row(kSystemBlock, 3), kItemDisabled, L::kNone, Row(kSystemBlock, 3)},
      {Row(kSystemBlock, 4), kItemDisabled, L::kNone, Row(kSystemBlock, 4)},
      {Row(kSystemBlock, 5), kItemCommand, L::kNone, Row(kSystemBlock, 5)},
      {Row(kSystemBlock, 6), kItemCommand, L::kOpenMemoryViewer, Row(kSystemBlock, 6)},
      {Row(kSystemBlock, 7), kItemCommand, L::kNone, Row(kSystemBlock, 7)},
      {Row(kSystemBlock, 8), kItemCommand, L::kConfirmExit, Row(kSystemBlock, 8)},
      {Row(kSystemBlock, 9), kItemEnd, L::kNone, Row(kSystemBlock, 9)},
      // The Tool block ends at once; behind its end three rows of no text, then the
      // calculator's and the calendar's, all without their callbacks.
      {Row(kToolBlock, 0), kItemEnd, L::kNone, -1},
      {Row(kToolBlock, 1), kItemDisabled, L::kNone, -1},
      {Row(kToolBlock, 2), kItemDisabled, L::kNone, -1},
      {Row(kToolBlock, 3), kItemDisabled, L::kNone, -1},
      {Row(kToolBlock, 4), kItemDisabled, L::kNone, Row(kToolBlock, 0)},
      {Row(kToolBlock, 5), kItemDisabled, L::kNone, Row(kToolBlock, 1)},
      {Row(kOtherBlock, 0), kItemCommand, L::kEmptyDustBag, Row(kOtherBlock, 0)},
      {Row(kOtherBlock, 1), kItemCommand, L::kRestoreFromDustDialog, Row(kOtherBlock, 1)},
      {Row(kOtherBlock, 2), kItemDisabled, L::kNone, Row(kOtherBlock, 2)},
      {Row(kOtherBlock, 3), kItemCommand, L::kShowVersionBox, Row(kOtherBlock, 3)},
      {Row(kOtherBlock, 4), kItemEnd, L::kNone, Row(kOtherBlock, 4)},
      {Row(kUserBlock, 0), kItemEnd, L::kNone, Row(kUserBlock, 0)},
      {Row(kMenuBlocks, 0), kItemCommand, L::kNone, Row(kMenuBlocks, 0)},
      {Row(kMenuBlocks, 1), kItemCommand, L::kNone, Row(kMenuBlocks, 1)},
      {Row(kMenuBlocks, 2), kItemCommand, L::kNone, Row(kMenuBlocks, 2)},
      {Row(kMenuBlocks, 3), kItemCommand, L::kNone, Row(kMenuBlocks, 3)},
      {Row(kMenuBlocks, 4), kItemCommand, L::kNone, Row(kMenuBlocks, 4)},
      {Row(kMenuBlocks, 5), kItemEnd, L::kNone, Row(kMenuBlocks, 5)},
  };
  std::vector<bool> listed(kFileRows);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    listed[r.row] = true;
    const size_t at = r.row * kMenuRowBytes;
    EXPECT_EQ(static_cast<int16_t>(Word(f, at)), r.type);
    EXPECT_EQ(Long(f, at + 30), static_cast<uint32_t>(r.callback));
    // A row starts with its 2-byte type and has the callback at byte 30, so the 28 bytes from 2 to
    // 29 are the fields between them.
    const std::string fields = f.substr(at + 2, 28);
    EXPECT_EQ(fields, r.like < 0 ? std::string(28, '\0') : navora.substr(r.like * kMenuRowBytes + 2, 28));
  }
  // The text tokens of the rows that show, as navora has them.
  EXPECT_EQ(Long(f, Row(kSystemBlock, 0) * kMenuRowBytes + 2), 1u);
  EXPECT_NE(Long(f, Row(kToolBlock, 5) * kMenuRowBytes + 2), 0u);
  // Every other row is a free row of zeros.
  for (int k = 0; k < kFileRows; ++k) {
    if (!listed[k]) {
      EXPECT_EQ(f.substr(k * kMenuRowBytes, kMenuRowBytes), std::string(kMenuRowBytes, '\0')) << k;
    }
  }

  // The file reads back as it was written.
  const MainMenu built = TheMainMenu();
  // built is a copy, not a reference. One type is spoiled in the live table before reading, from
  // kItemDisabled to kItemCommand, so the comparison can only hold if the read fills the table
  // again.
  TheMainMenu().blocks[kToolBlock][1].type = kItemCommand;
  ASSERT_EQ(ReadMenuItemDef("A:\\MENUITEM.DEF"), kDone);
  for (int b = 0; b < kMenuBlocks; ++b)
    for (int r = 0; r < kMenuBlockRows; ++r) {
      EXPECT_EQ(TheMainMenu().blocks[b][r].type, built.blocks[b][r].type) << b << " " << r;
      EXPECT_EQ(TheMainMenu().blocks[b][r].text, built.blocks[b][r].text) << b << " " << r;
    }
}

// Each shortcut is reduced to its key and the distance of its item from the start of the System
// block, a row number that can be compared between the two builds. The bool serves as the index:
// navora's list is 0 and navorad's is 1.
TEST_F(ReducedMenuFile, TheBuiltInShortcutsAreNavoras) {
  std::vector<std::pair<uint16_t, ptrdiff_t>> shortcuts[2];
  for (const bool reduced : {false, true}) {
    UseShellVariant(reduced ? ReducedShellVariant() : ShellVariant{});
    ResetMenuBlocks();
    // The shortcuts point at rows of the blocks, so they are reset after the blocks are rebuilt.
    ResetShortcuts();
    const MainMenu& menu = TheMainMenu();
    ASSERT_EQ(menu.shortcut_count, kBuiltinShortcuts);
    for (int i = 0; i < kBuiltinShortcuts; ++i) {
      EXPECT_EQ(menu.shortcuts[i].modifiers, kShortcutCtrl);
      shortcuts[reduced].push_back({menu.shortcuts[i].key, menu.shortcuts[i].item - menu.blocks[kSystemBlock].data()});
    }
  }
  EXPECT_EQ(shortcuts[1], shortcuts[0]);
}

// The menu bar over navorad's menus.
class ReducedMenuBar : public MenuBarTest {
 protected:
  void SetUp() override {
    UseShellVariant(ReducedShellVariant());
    MenuBarTest::SetUp();
  }
  void TearDown() override {
    MenuBarTest::TearDown();
    UseShellVariant(ShellVariant{});
  }
  // The openers that a System row or a key would call, and the exit confirmation.
  static void RecordOpeners() {
    const struct {
      LateCall id;
      LateProc proc;
    } recorders[] = {
        {LateCall::kOpenSystemInfo, [](LParam) { return Note("system"); }},
        {LateCall::kOpenDriveInfo, [](LParam) { return Note("drive"); }},
        {LateCall::kOpenMenuEditor, [](LParam) { return Note("menu"); }},
        {LateCall::kOpenKeyEditor, [](LParam) { return Note("key"); }},
        {LateCall::kOpenControlPanel, [](LParam) { return Note("panel"); }},
        {LateCall::kOpenStartupEnv, [](LParam) { return Note("startup"); }},
        {LateCall::kConfirmExit, [](LParam) { return Note("exit"); }},
        {LateCall::kOpenHelpBrowser, [](LParam) { return Note("help"); }},
    };
    for (const auto& r : recorders) SetLateCall(r.id, r.proc);
  }
  static int32_t Note(const char* what) {
    g_late.push_back(what);
    return kDone;
  }
  // The cursor is counted from the top row, so the row in the menu is the sum: with top 2 and
  // cursor 3 it is row 5. Index 0 is the first open pulldown.
  int CursorRow() const { return ThePulldownTable().top[0] + ThePulldownTable().cursor[0]; }
};

TEST_F(ReducedMenuBar, TheMissingToolsKeysAreTakenAndDoNothingTheOthersWork) {
  RecordOpeners();
  const WindowHandle folder = CreateWindow(CLS_FOLDER, 7, 40, 40, 200, 100, 0x33, 0, 0);
  const struct {
    char key;
    bool compacts;     // the folder class is sent the memory compaction
    bool closes;       // the active folder window is sent MSG_DESTROY
    const char* late;  // the late call made, null none
  } cases[] = {
      {'S', false, false, nullptr}, {'D', false, false, nullptr}, {'M', false, false, nullptr},
      {'K', false, false, nullptr}, {'C', false, false, nullptr}, {'P', true, false, nullptr},
      {'W', false, true, nullptr},  {'Q', false, false, "exit"},
  };
  const auto got = [](WindowHandle target, uint16_t message) {
    return std::ranges::any_of(To(target), [&](const wintest::Received& r) { return r.message == message; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Activated before the records are cleared, so messages sent by the activation itself do not
    // count as the key's.
    ActivateWindow(folder);
    g_received.clear();
    g_late.clear();
    EXPECT_EQ(Shortcut(static_cast<uint16_t>(c.key), kShortcutCtrl), kDone);
    EXPECT_EQ(got(CLS_FOLDER, FOLDER_COMPACT_MEMORY), c.compacts);
    EXPECT_EQ(got(folder, MSG_DESTROY), c.closes);
    EXPECT_EQ(g_late, c.late ? std::vector<std::string>{c.late} : std::vector<std::string>{});
    // A key of a missing tool reaches nobody at all.
    if (!c.compacts && !c.closes && !c.late) {
      EXPECT_TRUE(g_received.empty());
    }
  }
  EXPECT_EQ(Pulldowns(), 0);
}

TEST_F(ReducedMenuBar, TheCursorSkipsTheDimmedRows) {
  // rows has one entry more than keys, for the start. In the System menu 3A00h (up) stays at 5,
  // 3D00h (down) goes to 6, 7, 8 and stays at 8 in front of the end row, then up gives 7. In the
  // Other menu down goes from 1 to 3 and up from 3 to 1.
  const struct {
    int title;
    std::vector<uint16_t> keys;
    std::vector<int> rows;  // the cursor's row at the start and after each key
  } cases[] = {
      // System: rows 0 to 4 dimmed; Up from the first row that can be chosen stays.
      {1, {0x3A00, 0x3D00, 0x3D00, 0x3D00, 0x3D00, 0x3A00}, {5, 5, 6, 7, 8, 8, 7}},
      // Other: the startup environment's row 2 is passed over both ways.
      {5, {0x3D00, 0x3D00, 0x3A00}, {0, 1, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    SendMessage(Title(c.title), MENU_OPEN, 0, 0);
    SendMessage(Title(c.title), MENU_DONE, 0, 0);
    ASSERT_EQ(Pulldowns(), 1);
    std::vector<int> rows = {CursorRow()};
    for (uint16_t key : c.keys) {
      SendMessage(ThePulldownTable().window[0], MSG_KEY, key, 0);
      rows.push_back(CursorRow());
    }
    EXPECT_EQ(rows, c.rows);
    // Closes the pulldown and drains the messages, so the next title starts with none open and its
    // count of 1 holds.
    SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
    Drain();
  }
}

TEST_F(ReducedMenuBar, TheToolTitleOpensOnlyOnceTheUsersMenusPutAnItemThere) {
  SendMessage(Title(3), MENU_OPEN, 0, 0);
  SendMessage(Title(3), MENU_DONE, 0, 0);
  EXPECT_EQ(Pulldowns(), 0);
  EXPECT_EQ(MenuBar().opening, 0);

  HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) +
                                 "[WIN_MENU]\r\nツール\r\n\t\tエコー=ECHO HELLO^Ctrl+T^NULL^NULL\r\n"_sj);
  ASSERT_EQ(SendMessage(bar_, WND_SETTINGS_CHANGED, 1, 0), kDone);
  Drain();
  // The item went in front of the rows behind the end, the first of which it took.
  std::vector<int16_t> types;
  // Before the change the block held the end row, five disabled rows and free rows. The item now
  // has row 0 and the end row has moved to row 1 over the first disabled one, which leaves four,
  // and row 6 is still free.
  for (int r = 0; r < 7; ++r) types.push_back(TheMainMenu().blocks[kToolBlock][r].type);
  EXPECT_EQ(types, (std::vector<int16_t>{kItemCommand, kItemEnd, kItemDisabled, kItemDisabled, kItemDisabled,
                                         kItemDisabled, kItemInactive}));
  SendMessage(Title(3), MENU_OPEN, 0, 0);
  SendMessage(Title(3), MENU_DONE, 0, 0);
  ASSERT_EQ(Pulldowns(), 1);
  const MenuItem* shown = ThePulldownTable().items[0];
  EXPECT_STREQ(shown[0].text, "エコー<Ctrl+T>"_sj);
  EXPECT_EQ(shown[1].type, kItemEnd);
}

// The openers are recorded so that a help browser opened by the key would show up in g_late.
// Draining comes before the checks so that an answer still waiting in the queue is not missed.
TEST_F(ReducedMenuBar, HelpOnTheBarOrATitleOpensNothingAndTheBarTakesNoKey) {
  RecordOpeners();
  EXPECT_EQ(SendMessage(bar_, MSG_KEY, kHelpKey, 0), kPassOn);
  EXPECT_EQ(SendMessage(bar_, MSG_KEY, 'A', 0), kPassOn);
  SendMessage(Title(1), MSG_KEY, kHelpKey, 0);
  Drain();
  EXPECT_TRUE(g_late.empty());
  EXPECT_EQ(Pulldowns(), 0);
}

// There is no fixture here, so the test puts the default variant and its folder menu back itself,
// and does so before the first check. Both tables and the shortcuts are copied while they are
// current, since InstallFolderMenus changes what FolderMenu() holds.
TEST(ReducedFolderMenu, NavorasRowsWithoutTheBrowsersAndItsShortcut) {
  InstallFolderMenus();
  const FolderMenuTable navora = FolderMenu();
  UseShellVariant(ReducedShellVariant());
  InstallFolderMenus();
  const FolderMenuTable reduced = FolderMenu();
  const std::vector<MenuShortcut> shortcuts(FolderShortcuts().begin(), FolderShortcuts().end());
  UseShellVariant(ShellVariant{});
  InstallFolderMenus();

  // One row fewer than navora: the end row stands at kRows, the hidden history row behind it at
  // kRows + 1 and the hidden end at kRows + 2.
  constexpr int kRows = kFolderMenuRows - 1;
  for (int i = 0; i < kRows; ++i) {
    EXPECT_EQ(reduced[i].text, navora[i].text) << i;
    EXPECT_EQ(reduced[i].type, navora[i].type) << i;
    EXPECT_EQ(reduced[i].message, navora[i].message) << i;
    EXPECT_EQ(reduced[i].callback, navora[i].callback) << i;
    EXPECT_EQ(reduced[i].submenu, navora[i].submenu) << i;
  }
  EXPECT_EQ(reduced[kRows].type, kItemEnd);
  EXPECT_EQ(reduced[kRows + 1].message, CTL_CLICKED);
  EXPECT_EQ(reduced[kRows + 1].lparam, navora[kFolderMenuHistoryRow].lparam);
  EXPECT_EQ(reduced[kRows + 2].type, kItemHiddenEnd);

  const std::string keys = "IFSDNCKGPLEH";
  ASSERT_EQ(shortcuts.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(shortcuts[i].key, keys[i]);
    EXPECT_EQ(shortcuts[i].modifiers, kShortcutCtrl);
    // Each row's place in its own table: the hidden row last.
    EXPECT_EQ(shortcuts[i].item - FolderMenu().data(), i < kRows ? static_cast<ptrdiff_t>(i) : kRows + 1);
  }
}

}  // namespace
