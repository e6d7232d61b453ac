// The menu editor and the key editor: [WIN_MENU], menuedit.ini and [WIN_KEY] read and written
// byte for byte, the key lists, and the editing flows that must change the right item.
#include "tools/menu_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "platform/sjis.h"
#include "tests/tools/system_tools_fixture.h"
#include "tools/key_editor.h"
#include "tools/openers.h"
#include "window/control_block.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

namespace {

const std::string kMenuHead = "[WIN_MENU]\r\n";

// Both editors are driven by the messages their controls would send, so a test names controls by
// number and class instead of by screen position. Results are read back from the controls or from
// the files on drive A. Click and Choose drain the queue before they return; Type only sets the
// text, which the editor picks up at the next button.
class MenuEditor : public systools::SystemToolsTest {
 protected:
  void SetUp() override {
    SystemToolsTest::SetUp();
    const std::pair<int16_t, ClassProc> extra[] = {{CLS_CHECK_BOX, CheckBoxProc}, {CLS_PANEL, PanelProc}};
    for (const auto& [id, proc] : extra) {
      RegisterClassProc(id, -1, proc);
      SendToClass(id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  // Expected files are built from this same text, so comparing a whole file also proves that
  // saving one section leaves the lines before it untouched.
  static std::string Base() { return std::string(wintest::kIni) + "ICONPATH=A:\\ICONS\\\r\n"; }
  void WriteIni(const std::string& sections) { HostWrite(A("NAVORA.INI"), Base() + sections); }
  std::string Ini() { return HostRead(A("NAVORA.INI")); }
  // Any class but the menu editor's opens the key editor. The queue is drained before the lookup,
  // and -1 comes back when no window of that class is left, as when the editor refuses to open.
  WindowHandle Open(int16_t cls) {
    if (cls == CLS_TOOL_MENU_EDITOR) OpenMenuEditor(); else OpenKeyEditor();
    Drain();
    return WindowOf(cls);
  }
  // The class is part of the control's handle, so a check box must be clicked with CLS_CHECK_BOX;
  // the default only fits buttons.
  static void Click(WindowHandle w, uint8_t n, int16_t cls = CLS_BUTTON) {
    SendMessage(w, CTL_CLICKED, 0, MakeControlHandle(w, n, cls));
    Drain();
  }
  static WindowHandle List(WindowHandle w, uint8_t n) { return MakeControlHandle(w, n, CLS_LIST_BOX); }
  // The row is found by its exact text and selected by its top edge, 16 pixels a row: the third
  // row has index 2 and starts at 32. The selection is set before the window is told, so that its
  // handler reads the new row. A missing text fails the test and sends nothing.
  static void Choose(WindowHandle w, uint8_t list, const char* text) {
    const std::vector<std::string> rows = Rows(List(w, list));
    const auto at = std::find(rows.begin(), rows.end(), text);
    ASSERT_NE(at, rows.end()) << text;
    SetSelectionRect(List(w, list), 0, static_cast<int16_t>((at - rows.begin()) * 16), 0, 16);
    SendMessage(w, CTL_SELECTION_CHANGED, 1, List(w, list));
    Drain();
  }
  // No row count is asked for: reading stops at the first index that does not give kDone, so an
  // empty list yields an empty vector.
  static std::vector<std::string> Rows(WindowHandle list) {
    std::vector<std::string> rows;
    char text[kItemTextSize];
    for (int16_t i = 0; GetListItemText(list, i, text, sizeof text) == kDone; ++i) rows.emplace_back(text);
    return rows;
  }
  static void Type(WindowHandle w, uint8_t field, const char* text) {
    SetControlText(MakeControlHandle(w, field, CLS_EDIT_FIELD), text);
  }
  static std::string Field(WindowHandle w, uint8_t field) {
    // If the call writes nothing the result is "?", which can't be mistaken for an empty field.
    char text[kItemTextSize] = "?";
    GetControlText(MakeControlHandle(w, field, CLS_EDIT_FIELD), text, sizeof text);
    return text;
  }
  static std::string Label(WindowHandle w, uint8_t n) {
    const auto lines = LabelLines(MakeControlHandle(w, n, CLS_LABEL));
    return lines.empty() ? "" : lines[0];
  }
  // The menu section of a model loaded from NAVORA.INI and saved straight back.
  std::string RoundTrip(int16_t* modified) {
    // The rows are emptied before loading, and the loaded file is released before saving, so what
    // is saved comes from the table alone. The checks are EXPECTs, so both releases run even after
    // a failure.
    TopMenu table[kMenuTableRows];
    for (TopMenu& m : table) m = EmptyTopMenu();
    int sections = 0;
    EXPECT_EQ(LoadIniFile(kIniFileName, &sections), 0);
    EXPECT_EQ(LoadMenuSection(kMenuSectionName, table, true, modified), 0);
    FreeIniFile();
    EXPECT_EQ(SaveMenuSection(false, "", table), 0);
    for (TopMenu& m : table) FreeMenuItems(m);
    return Ini();
  }
};

// Menu names start a line and their items follow behind two tabs, as name=command and then fields
// parted by ^, the first of them the shortcut. The second item ends in X, which keeps it out of
// the editor's item list though it stays in the file.
const std::string kFourMenus = "システム\r\n\t\tエディタ=EDIT.EXE^^NULL^NULL\r\n\t\t隠し=HIDE.EXE^^NULL^X\r\n"
                               "ツール\r\nその他\r\nユーザー\r\n"_sj;

TEST_F(MenuEditor, ItemLinesComeBackAsTheyWereRead) {
  const std::string raw = "\t\t" + std::string(40, 'N') + "=LONG.EXE^^NULL^NULL";  // a name of 40 bytes
  const std::string body = kFourMenus + raw + "\r\n" + "グル－プ\r\n\t\tSET1\r\n"_sj;
  WriteIni(kMenuHead + body);
  int16_t modified = 0;
  EXPECT_EQ(RoundTrip(&modified), Base() + kMenuHead + body);
  EXPECT_EQ(modified, 0);
}

// With no section, the default one is appended after an empty line. Two set entries are replaced
// by the single default entry. A wrong heading over one entry is put right and the entry A kept.
// An existing section is replaced where it stands, without the extra empty line.
TEST_F(MenuEditor, MissingOrBrokenSetEntryIsMadeUpAndMarked) {
  const std::string defaults = "システム\r\nツール\r\nその他\r\nユーザー\r\nグル－プ\r\n\t\tなし\r\n"_sj;
  const struct {
    std::string section;
    std::string expected;
  } cases[] = {
      {"", "\r\n" + kMenuHead + defaults},
      {kMenuHead + kFourMenus + "グル－プ\r\n\t\tA\r\n\t\tB\r\n"_sj,
       kMenuHead + kFourMenus + "グル－プ\r\n\t\tなし\r\n"_sj},
      {kMenuHead + kFourMenus + "ほか\r\n\t\tA\r\n"_sj, kMenuHead + kFourMenus + "グル－プ\r\n\t\tA\r\n"_sj},
  };
  for (const auto& c : cases) {
    WriteIni(c.section);
    int16_t modified = 0;
    EXPECT_EQ(RoundTrip(&modified), Base() + c.expected) << c.section;
    EXPECT_EQ(modified, 1);
  }
}

// The first body has only three menus; the second has four, but the set heading comes after two of
// them.
TEST_F(MenuEditor, SectionWithoutFourMenusOpensNoWindow) {
  for (const std::string body : {"システム\r\nツール\r\nその他\r\n"_sj, "システム\r\nツール\r\nグル－プ\r\n\t\tなし\r\nユーザー\r\n"_sj}) {
    WriteIni(kMenuHead + body);
    std::string caption, text;
    // The answer is arranged before opening, because the message box comes up while the editor is
    // still being opened.
    CloseBoxNoting(&caption, &text);
    EXPECT_EQ(Open(CLS_TOOL_MENU_EDITOR), -1);
    EXPECT_EQ(text, "オープン出来ません。"_sj);
    // The refusal must also release the loaded file, so no line of it may remain.
    EXPECT_TRUE(GetIniLine(0).empty());
  }
}

TEST_F(MenuEditor, KeyListLeavesOutTheFieldSeparator) {
  // The argument is a mask: 1 for Shift, 2 for Ctrl, 3 for both.
  const std::vector<std::string> plain = MenuKeyRows(0), shift = MenuKeyRows(1), ctrl = MenuKeyRows(2), both = MenuKeyRows(3);
  EXPECT_EQ(plain.size(), 24u);
  EXPECT_EQ(shift.front(), "Shift+F1");
  EXPECT_EQ(shift.back(), "Shift+HELP");
  EXPECT_EQ(ctrl.size(), 71u);
  EXPECT_EQ(ctrl.front(), "Ctrl+F1");
  EXPECT_EQ(ctrl.back(), "Ctrl+_");
  // ^ parts the fields of an item line, so a shortcut holding it would be split when read back.
  EXPECT_EQ(std::count(ctrl.begin(), ctrl.end(), "Ctrl+^"), 0);
  EXPECT_EQ(std::count(both.begin(), both.end(), "Shift+Ctrl+A"), 1);
}

TEST_F(MenuEditor, FreshFilesAddAnItemAndApply) {
  std::string caption, text;
  CloseBoxNoting(&caption, &text);  // menuedit.ini is not there yet
  const WindowHandle w = Open(CLS_TOOL_MENU_EDITOR);
  ASSERT_NE(w, -1);
  EXPECT_EQ(text, "NOT FOUND A:\\menuedit.ini");
  EXPECT_EQ(HostRead(A("MENUEDIT.INI")), "\r\n[なし]\r\n"_sj);
  EXPECT_EQ(Rows(List(w, kSetList)), std::vector<std::string>{"なし"_sj});
  Choose(w, kMenuList, "ツール"_sj);
  Type(w, kItemNameField, "エディタ"_sj);
  Type(w, kCommandField, "EDIT.EXE");
  // Ctrl swaps the key list for the one with Ctrl names, so it has to be ticked before Ctrl+E can
  // be found there.
  Click(w, kCtrlBox, CLS_CHECK_BOX);
  EXPECT_EQ(Rows(List(w, kKeyList)).size(), 71u);
  Choose(w, kKeyList, "Ctrl+E");
  EXPECT_EQ(Label(w, kShortcutLabel), "Ctrl+E");
  Click(w, kAddButton);
  EXPECT_EQ(Rows(List(w, kItemList)), std::vector<std::string>{"エディタ"_sj});
  Click(w, kMenuApplyButton);
  EXPECT_FALSE(WindowLives(w, CLS_TOOL_MENU_EDITOR));
  EXPECT_EQ(Ini(), Base() + "\r\n" + kMenuHead +
                       "システム\r\nツール\r\n\t\tエディタ=EDIT.EXE^Ctrl+E^NULL^NULL\r\nその他\r\nユーザー\r\nグル－プ\r\n\t\tなし\r\n"_sj);
}

// The hidden item comes first in the file, so list rows 0 and 1 are stored items 1 and 2. An
// editor that used the row as the index would update or delete the wrong one.
TEST_F(MenuEditor, RowsNameListedItemsAroundHiddenOnes) {
  WriteIni(kMenuHead + "システム\r\n\t\t隠し=H.EXE^^NULL^X\r\n\t\tA=A.EXE^^NULL^NULL\r\n\t\tB=B.EXE^Shift+Ctrl+A^NULL^NULL\r\n"
                       "ツール\r\nその他\r\nユーザー\r\nグル－プ\r\n\t\tなし\r\n"_sj);
  HostWrite(A("MENUEDIT.INI"), "\r\n[なし]\r\n"_sj);
  const WindowHandle w = Open(CLS_TOOL_MENU_EDITOR);
  ASSERT_NE(w, -1);
  Choose(w, kMenuList, "システム"_sj);
  EXPECT_EQ(Rows(List(w, kItemList)), (std::vector<std::string>{"A", "B"}));
  Choose(w, kItemList, "B");
  EXPECT_EQ(Field(w, kCommandField), "B.EXE");
  int16_t shift = 0, ctrl = 0;
  // The stored shortcut is taken apart again: both boxes are ticked and the key list is the one
  // for Shift and Ctrl together.
  SendMessage(MakeControlHandle(w, kShiftBox, CLS_CHECK_BOX), CTL_GET_SELECTION, 0, PtrToLParam(&shift));
  SendMessage(MakeControlHandle(w, kCtrlBox, CLS_CHECK_BOX), CTL_GET_SELECTION, 0, PtrToLParam(&ctrl));
  EXPECT_TRUE(shift && ctrl);
  int16_t key = -1;
  GetSelectedRow(List(w, kKeyList), &key);
  EXPECT_EQ(Rows(List(w, kKeyList))[static_cast<size_t>(key)], "Shift+Ctrl+A");
  Type(w, kItemNameField, "B2");
  Click(w, kUpdateButton);
  Choose(w, kItemList, "A");
  Click(w, kDeleteButton);
  EXPECT_EQ(Rows(List(w, kItemList)), std::vector<std::string>{"B2"});
  // A name holding a separator is refused.
  Choose(w, kItemList, "B2");
  // The first = ends the name in an item line, so this name would come back as X with a command
  // starting at Y.
  Type(w, kItemNameField, "X=Y");
  std::string caption, text;
  CloseBoxNoting(&caption, &text);
  Click(w, kUpdateButton);
  EXPECT_EQ(text, "項目追加ができませんでした。"_sj);
  Click(w, kMenuApplyButton);
  // The hidden line is still first and unchanged, A is gone, and B2 has kept the command and
  // shortcut of B.
  EXPECT_NE(Ini().find("システム\r\n\t\t隠し=H.EXE^^NULL^X\r\n\t\tB2=B.EXE^Shift+Ctrl+A^NULL^NULL\r\nツール"_sj),
            std::string::npos)
      << Ini();
}

TEST_F(MenuEditor, SetsAreSavedLoadedAndDeleted) {
  WriteIni(kMenuHead + kFourMenus + "グル－プ\r\n\t\tなし\r\n"_sj);
  HostWrite(A("MENUEDIT.INI"), "\r\n[なし]\r\n"_sj);
  const WindowHandle w = Open(CLS_TOOL_MENU_EDITOR);
  ASSERT_NE(w, -1);
  std::string caption, text;
  CloseBoxNoting(&caption, &text);
  Type(w, kSetNameField, "my set");
  Click(w, kSaveSetButton);
  EXPECT_EQ(text, "グループ追加ができませんでした。"_sj);
  Type(w, kSetNameField, "SET1");
  Click(w, kSaveSetButton);
  EXPECT_EQ(Rows(List(w, kSetList)), (std::vector<std::string>{"なし"_sj, "SET1"}));
  // A set stores all four menus, hidden item included.
  EXPECT_NE(HostRead(A("MENUEDIT.INI")).find(std::string("[SET1]\r\n") + kFourMenus), std::string::npos);
  // Moving to the other set and back makes the items below come from the stored SET1.
  Choose(w, kSetList, "なし"_sj);
  Choose(w, kMenuList, "システム"_sj);
  Choose(w, kSetList, "SET1");
  Choose(w, kMenuList, "システム"_sj);
  EXPECT_EQ(Rows(List(w, kItemList)), std::vector<std::string>{"エディタ"_sj});
  // Deleting the chosen set falls back to the default one, in both the name field and the list.
  Click(w, kDeleteSetButton);
  EXPECT_EQ(HostRead(A("MENUEDIT.INI")).find("[SET1]"), std::string::npos);
  EXPECT_EQ(Field(w, kSetNameField), "なし"_sj);
  EXPECT_EQ(Rows(List(w, kSetList)), std::vector<std::string>{"なし"_sj});
}

// The flags add up as Shift 1, Ctrl 2 and Grph 4, so all three give 7. ROOL_UP is the spelling the
// parser knows; ROLL_UP gives key -1. A line without = fails, yet its flags and key are already
// filled in. In Ctrl++ the second plus is the key itself.
TEST_F(MenuEditor, KeyLinesParseAndFormat) {
  const struct {
    std::string line;
    bool parses;
    uint8_t flags;
    int16_t key, operation;
  } cases[] = {
      {"Ctrl+→=移動 － 右"_sj, true, 2, 20, 1},
      {"Shift+Ctrl+Grph+F1=移動 － 上"_sj, true, 7, 0, 2},
      {"ROOL_UP=ｻｲｽﾞ変更 － 高さ拡張"_sj, true, 0, 16, 7},
      {"Ctrl+ROLL_UP=移動 － 左"_sj, false, 2, -1, 0},
      {"Ctrl+A", false, 2, 24, -1},
      {"Ctrl++=移動 － 下"_sj, true, 2, 65, 3},
  };
  for (const auto& c : cases) {
    KeyBinding b{};
    EXPECT_EQ(ParseKeyLine(c.line, &b), c.parses) << c.line;
    EXPECT_EQ(b.flags, c.flags) << c.line;
    EXPECT_EQ(b.key, c.key) << c.line;
    if (c.parses) {
      EXPECT_EQ(FormatKeyLine(b), c.line);
    }
  }
}

TEST_F(MenuEditor, KeyEditorBindsSavesAndKeepsWhatItCannotRead) {
  const WindowHandle w = Open(CLS_TOOL_KEY_EDITOR);
  ASSERT_NE(w, -1);
  EXPECT_EQ(Label(w, kCountLabel), " 登録なし"_sj);
  Click(w, kKeyCtrlBox, CLS_CHECK_BOX);
  Choose(w, kBindingKeyList, "Ctrl+→"_sj);
  Choose(w, kOperationList, "移動 － 左"_sj);
  // Choosing a second operation for the same key replaces the first, so the count below stays at
  // 1.
  Choose(w, kOperationList, "移動 － 右"_sj);
  EXPECT_EQ(Label(w, kCountLabel), " 登録数     1 "_sj);
  Choose(w, kBindingKeyList, "Ctrl+A");
  EXPECT_EQ(Label(w, kOperationLabel), "（未登録）"_sj);
  Click(w, kKeySaveButton);
  EXPECT_FALSE(WindowLives(w, CLS_TOOL_KEY_EDITOR));
  // Spelled out as bytes, the expected line checks the file's encoding without relying on the _sj
  // conversion.
  const std::string bytes = "\x43\x74\x72\x6C\x2B\x81\xA8\x3D\x88\xDA\x93\xAE\x20\x81\x7C\x20\x89\x45";
  EXPECT_EQ(Ini(), Base() + "\r\n[WIN_KEY]\r\n" + bytes + "\r\n");

  // The first line parses and the second doesn't, so the editor counts 2 with the Ctrl binding
  // above. After that one is unbound and saved, both lines must still be in the file, the
  // unreadable one as it was.
  const std::string kept = "Shift+Ctrl+Grph+F1=移動 － 上\r\nCtrl+ROLL_UP=移動 － 左\r\n"_sj;
  WriteIni("[WIN_KEY]\r\n" + bytes + "\r\n" + kept);
  const WindowHandle again = Open(CLS_TOOL_KEY_EDITOR);
  ASSERT_NE(again, -1);
  EXPECT_EQ(Label(again, kCountLabel), " 登録数     2 "_sj);
  Click(again, kKeyCtrlBox, CLS_CHECK_BOX);
  Choose(again, kBindingKeyList, "Ctrl+→"_sj);
  EXPECT_EQ(Label(again, kOperationLabel), "移動 － 右"_sj);
  Click(again, kUnbindButton);
  EXPECT_EQ(Label(again, kCountLabel), " 登録数     1 "_sj);
  Click(again, kKeySaveButton);
  EXPECT_EQ(Ini(), Base() + "[WIN_KEY]\r\n" + kept);
}

}  // namespace
