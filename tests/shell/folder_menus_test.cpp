#include "shell/folder_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "platform/keyboard.h"
#include "platform/mem.h"
#include "platform/sjis.h"
#include "shell/desktop_icon.h"
#include "shell/file_lists.h"
#include "shell/late_calls.h"
#include "shell/menu_bar.h"
#include "shell/pulldown.h"
#include "window/control_block.h"
#include "tests/shell/folder_fixture.h"
#include "window/label.h"
#include "window/scroll_bar.h"
#include "window/window_manager.h"

namespace {

using foldertest::FolderTest;

constexpr uint16_t kRight = 0x3C00, kReturn = 0x0D;

std::string Hex(const char* text) {
  std::string out;
  char byte[4];
  for (const char* p = text; *p; ++p) {
    std::snprintf(byte, sizeof byte, out.empty() ? "%02x" : " %02x", static_cast<uint8_t>(*p));
    out += byte;
  }
  return out;
}

TEST(FolderMenuTables, RowsTextsAndActions) {
  const FolderMenuTable& menu = FolderMenu();
  const struct {
    const char* text;
    int16_t type;
    uint16_t message;
    LateCall call;
    const MenuItem* submenu;
  } rows[kFolderMenuRows] = {
      {"ｱｲｺﾝ/ﾌｧｲﾙ表示 <Ctl+I>"_sj, kItemCommand, FOLDER_TOGGLE_VIEW, LateCall::kNone, nullptr},
      {"検索          <Ctl+F>"_sj, kItemCommand, FOLDER_SEARCH, LateCall::kNone, nullptr},
      {"並びかえ      <Ctl+S>"_sj, kItemCascade, 0, LateCall::kNone, SortMenu().data()},
      {"削除          <Ctl+D>"_sj, kItemCommand, FOLDER_DELETE, LateCall::kNone, nullptr},
      {"名前変更      <Ctl+N>"_sj, kItemCommand, 0, LateCall::kRenameDialog, nullptr},
      {"複写          <Ctl+C>"_sj, kItemCommand, 0, LateCall::kCopyByNameDialog, nullptr},
      {"新規ﾌｫﾙﾀﾞｰ作成<Ctl+K>"_sj, kItemCommand, 0, LateCall::kPromptNewFolder, nullptr},
      {"ｸﾞﾙｰﾌﾟﾌｧｲﾙ作成<Ctl+G>"_sj, kItemCommand, 0, LateCall::kOpenGroupWindow, nullptr},
      {"表示ﾌｧｲﾙ変更  <Ctl+P>"_sj, kItemCascade, 0, LateCall::kNone, DisplayFileMenu().data()},
      {"関連付け      <Ctl+L>"_sj, kItemCommand, 0, LateCall::kOpenAssocWindow, nullptr},
      {"エディター    <Ctl+E>"_sj, kItemCommand, FOLDER_EDIT, LateCall::kNone, nullptr},
      {"ブラウザ      <Ctl+B>"_sj, kItemCommand, FOLDER_BROWSE, LateCall::kNone, nullptr},
  };
  for (int i = 0; i < kFolderMenuRows; ++i) {
    EXPECT_STREQ(menu[i].text, rows[i].text) << i;
    EXPECT_EQ(std::strlen(menu[i].text), 21u) << i;
    EXPECT_EQ(menu[i].type, rows[i].type) << i;
    EXPECT_EQ(menu[i].message, rows[i].message) << i;
    EXPECT_EQ(menu[i].callback, rows[i].call) << i;
    EXPECT_EQ(menu[i].submenu, rows[i].submenu) << i;
  }
  // Half-width katakana are one byte; 表 ends in 5Ch.
  EXPECT_EQ(Hex(menu[0].text), "b1 b2 ba dd 2f cc a7 b2 d9 95 5c 8e a6 20 3c 43 74 6c 2b 49 3e");
  EXPECT_EQ(menu[kFolderMenuRows].type, kItemEnd);
  const MenuItem& hidden = menu[kFolderMenuHistoryRow];
  EXPECT_EQ(hidden.text, nullptr);
  EXPECT_EQ(hidden.message, CTL_CLICKED);
  EXPECT_EQ(HandleNumber(static_cast<WindowHandle>(hidden.lparam)), kHistoryButtonNumber);
  EXPECT_EQ(menu[kFolderMenuHistoryRow + 1].type, kItemHiddenEnd);

  const SortMenuTable& sort = SortMenu();
  for (int i = 0; i < kSortMenuRows; ++i) {
    EXPECT_EQ(std::strlen(sort[i].text), 18u) << i;
    EXPECT_EQ(sort[i].message, FOLDER_SET_SORT) << i;
    EXPECT_EQ(sort[i].wparam, i);
  }
  EXPECT_STREQ(sort[4].text, "日付      （昇順）"_sj);
  EXPECT_EQ(Hex(sort[5].text), "20 20 20 20 20 20 20 20 20 20 81 69 8d 7e 8f 87 81 6a");
  EXPECT_STREQ(sort[8].text, "無し              "_sj);
  EXPECT_EQ(sort[kSortMenuRows].type, kItemEnd);

  // CTRL alone with the upper-case letter of each row, the hidden row last.
  const char keys[] = "IFSDNCKGPLEBH";
  for (int i = 0; i < kFolderShortcutCount; ++i) {
    const MenuShortcut& s = FolderShortcuts()[i];
    EXPECT_EQ(s.key, keys[i]);
    EXPECT_EQ(s.modifiers, kShortcutCtrl);
    EXPECT_EQ(s.item, &menu[i < kFolderMenuRows ? i : kFolderMenuHistoryRow]);
  }
}

TEST(FolderMenuTables, DisplayFileEntriesFromTheSetting) {
  const struct {
    const char* value;
    std::vector<std::string> entries;
  } cases[] = {
      {nullptr, {}},
      {"*.TXT,*.DOC", {" *.TXT", " *.DOC"}},
      // The thirteenth character is lost and the rest goes on as the next entry.
      {"ABCDEFGHIJKLMN,X", {" ABCDEFGHIJKL", " N", " X"}},
      {"ABCDEFGHIJKL,X", {" ABCDEFGHIJKL", " X"}},
      // A double-byte character that does not fit is the stopping character, skipped whole.
      {"ABCDEFGHIJK表XY", {" ABCDEFGHIJK", " XY"}},
      {"*.表", {" *.表"}},
      // A first byte with nothing after it ends the value.
      {"*.A,\x95", {" *.A", " "}},
      {"A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R", {" A", " B", " C", " D", " E", " F", " G", " H", " I", " J", " K",
                                                " L", " M", " N", " O", " P"}},
  };
  for (const auto& c : cases) {
    std::string value = c.value ? c.value : "";
    // The test's texts are UTF-8 where they hold kanji.
    if (value.find("表") != std::string::npos) value.replace(value.find("表"), 3, "表"_sj);
    BuildDisplayFileMenu(c.value ? value.c_str() : nullptr);
    std::vector<std::string> got;
    for (int i = 0; DisplayFileMenu()[i].type != kItemEnd; ++i) {
      const MenuItem& row = DisplayFileMenu()[i];
      ASSERT_LT(i, kDisplayFileEntries) << value;
      EXPECT_EQ(row.message, MENU_COMMAND);
      EXPECT_EQ(row.wparam, kMenuDisplayPattern);
      EXPECT_EQ(LParamToPtr<const char>(row.lparam), row.text);
      got.push_back(row.text);
    }
    std::vector<std::string> want = c.entries;
    for (std::string& w : want)
      if (w.find("表") != std::string::npos) w.replace(w.find("表"), 3, "表"_sj);
    EXPECT_EQ(got, want) << value;
  }
}

// A folder class with the menu bar's class (which registers the pulldowns), the desktop with
// its drive icons, and dialogs that are recorded and refused as they are created.
class FolderMenus : public FolderTest {
 protected:
  void Start(const std::string& folder_keys = "", int drives = 1) {
    WriteIni(folder_keys, "[DEFINE]\r\nEDITER=VI.EXE\r\n");
    SetDriveCount(drives);
    StartFolders();
    RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
    RegisterClassProc(CLS_LABEL, -1, LabelProc);
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProc);
    ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    RegisterClassProc(SVC_WINDOW, -1, RefuseDialogs);
    RegisterClassProc(CLS_MENU_BAR, -1, RecordLaunches);
    g_dialogs = 0;
    g_launches.clear();
    desk_ = MakeDesktop();
    ASSERT_NE(desk_, kFailed);
  }
  void TearDown() override {
    SetShift(0);
    FolderTest::TearDown();
  }

  static inline int g_dialogs = 0;
  static inline std::vector<LaunchRequest> g_launches;
  static int32_t RefuseDialogs(MessageFrame f) {
    auto* request = LParamToPtr<CreateWindowRequest>(f.lparam);
    if (f.message != WND_CREATE || !request || request->class_id != CLS_DIALOG) return kPassOn;
    ++g_dialogs;
    request->handle = -1;
    return kFailed;
  }
  static int32_t RecordLaunches(MessageFrame f) {
    if (f.message != MENU_LAUNCH) return kPassOn;
    g_launches.push_back(*LParamToPtr<const LaunchRequest>(f.lparam));
    return kDone;
  }

  static void SetShift(uint8_t state) { mem::Write8(0, keyboard::kShiftByte, state); }
  static void Deliver() {
    WindowHandle target = 0;
    uint16_t message = 0, wparam = 0;
    LParam lparam = 0;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }
  // A row chosen from a menu: the menu bar carries it out.
  static void Choose(const MenuItem& row) {
    SendToClass(CLS_MENU_BAR, 0, MENU_COMMAND, 0, 0, 0, 0, 0, 0, PtrToLParam(&row));
    Deliver();
  }
  struct Box {
    int16_t x, y, w, h;
    bool operator==(const Box&) const = default;
  };
  // The open pulldowns, oldest first.
  static std::vector<Box> Pulldowns() {
    std::vector<Box> out;
    const PulldownTable& t = ThePulldownTable();
    for (int k = 0; k < t.count; ++k)
      if (const WindowRecord* r = WindowRecordOf(t.window[k])) out.push_back({r->x, r->y, r->w, r->h});
    return out;
  }
  static const MenuItem* PulldownItems(int k) { return ThePulldownTable().items[k]; }
  static void CloseMenus() { SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0); }
  static int32_t Shortcut(WindowHandle w, uint16_t key, uint16_t shift) {
    return SendMessage(w, MENU_SHORTCUT, key, shift);
  }
  static std::string Status(WindowHandle w) {
    char text[kPathSize] = "";
    GetControlText(SlotOf(w).status_line, text, sizeof text);
    return text;
  }
  static void Select(WindowHandle w, const std::vector<std::string>& names) {
    const uint8_t list = SlotOf(w).list;
    for (int n = 0; n < GetFileList(list)->count; ++n) {
      FileItemInfo info;
      GetFileItemShort(list, n, &info);
      for (const std::string& name : names)
        if (name == info.name) SetItemSelected(list, n, 1);
    }
  }
  static int Index(WindowHandle w, const std::string& name) {
    const uint8_t list = SlotOf(w).list;
    for (int n = 0; n < GetFileList(list)->count; ++n) {
      FileItemInfo info;
      GetFileItemShort(list, n, &info);
      if (name == info.name) return n;
    }
    return -1;
  }
  static MessageFrame FrameOf(WindowHandle w) {
    const WindowRecord* r = WindowRecordOf(w);
    return {HandleClass(w), static_cast<int16_t>(HiWord(w)), 0, r->x, r->y, r->w, r->h, r->background, 0, 0};
  }
  WindowHandle Icon(uint8_t n) const { return FindControlByNumber(desk_, n); }

  WindowHandle desk_ = -1;
};

TEST_F(FolderMenus, ThePopupAtThePointerItsSortCascadeAndAChosenOrder) {
  Start();
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  ASSERT_NE(w, kFailed);
  ShowFolderMenu(w, 200, 100, 0x3F);
  // y rounds down to 16: twelve rows of 21 bytes and a cascade mark, 16-pixel margins.
  ASSERT_EQ(Pulldowns(), (std::vector<Box>{{200, 96, 208, 224}}));
  EXPECT_EQ(PulldownItems(0), FolderMenu().data());
  EXPECT_EQ(GetWindowStyle(ThePulldownTable().window[0]) & kPopupMenuStyle, kPopupMenuStyle);
  EXPECT_EQ(FolderState().menu_target, w);
  EXPECT_STREQ(FolderMenu()[kFolderMenuDisplayFileRow].text, "表示ﾌｧｲﾙ変更  <Ctl+P>"_sj);
  for (int i : {0, 1, 3, 10, 11, kFolderMenuHistoryRow}) EXPECT_EQ(FolderMenu()[i].target, static_cast<uint32_t>(w));
  for (int i = 0; i < kSortMenuRows; ++i) EXPECT_EQ(SortMenu()[i].target, static_cast<uint32_t>(w));

  // 並びかえ opens the sort menu beside it.
  const WindowHandle popup = ThePulldownTable().window[0];
  SendMessage(popup, MENU_SET_CURSOR, kFolderMenuSortRow, 0);
  SendMessage(popup, MSG_KEY, kRight, 0);
  ASSERT_EQ(Pulldowns(), (std::vector<Box>{{200, 96, 208, 224}, {296, 128, 160, 176}}));
  EXPECT_EQ(PulldownItems(1), SortMenu().data());
  // "（降順）" under 日付.
  const WindowHandle sort = ThePulldownTable().window[1];
  SendMessage(sort, MENU_SET_CURSOR, 5, 0);
  SendMessage(sort, MSG_KEY, kReturn, 0);
  Deliver();
  EXPECT_TRUE(Pulldowns().empty());
  EXPECT_EQ(SlotOf(w).sort, 5);
  EXPECT_TRUE(Status(w).ends_with("[日付降順]"_sj)) << Status(w);

  // SHIFT held as it opens: the display-file row adds.
  SetShift(bios::kShiftShift);
  ShowFolderMenu(w, 0, 0, 0x3F);
  EXPECT_STREQ(FolderMenu()[kFolderMenuDisplayFileRow].text, "表示ﾌｧｲﾙ追加  <Ctl+P>"_sj);
  EXPECT_EQ(Hex(FolderMenu()[kFolderMenuDisplayFileRow].text),
            "95 5c 8e a6 cc a7 b2 d9 92 c7 89 c1 20 20 3c 43 74 6c 2b 50 3e");
  // Opening again closes the first popup.
  ShowFolderMenu(w, 304, 208, 0x3F);
  EXPECT_EQ(Pulldowns(), (std::vector<Box>{{304, 160, 208, 224}}));
}

TEST_F(FolderMenus, ShortcutsAreCtrlAloneAndNoneWhileAnEditIsOpen) {
  Start();
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  constexpr uint16_t kCaps = 0x02, kGrph = bios::kShiftGrph, kShift = bios::kShiftShift, kCtrl = bios::kShiftCtrl;
  const struct {
    uint16_t key, shift;
    int32_t answer;
  } cases[] = {
      {'I', kCtrl, kDone},         {'I', kCtrl | kCaps, kDone}, {'I', kCtrl | kShift, kPassOn},
      {'I', kCtrl | kGrph, kPassOn}, {'I', 0, kPassOn},          {'i', kCtrl, kPassOn},
      {'Z', kCtrl, kPassOn},
  };
  for (const auto& c : cases) {
    const uint8_t view = SlotOf(w).view;
    EXPECT_EQ(Shortcut(w, c.key, c.shift), c.answer) << c.key << " " << c.shift;
    // CTRL+I toggles the view; nothing else changes it.
    EXPECT_EQ(SlotOf(w).view != view, c.answer == kDone) << c.key << " " << c.shift;
  }
  // A cascade row pops its submenu up at (x + 32, y + 32), pointed at the window.
  ASSERT_EQ(Shortcut(w, 'S', kCtrl), kDone);
  ASSERT_EQ(Pulldowns().size(), 1u);
  EXPECT_EQ(Pulldowns()[0].x, 48);
  EXPECT_EQ(Pulldowns()[0].y, 48);
  EXPECT_EQ(PulldownItems(0), SortMenu().data());
  EXPECT_EQ(SortMenu()[0].target, static_cast<uint32_t>(w));
  EXPECT_EQ(FolderState().menu_target, w);
  CloseMenus();

  GetFolderSlot(FindFolderSlot(w)).edit_state = 0;
  EXPECT_EQ(Shortcut(w, 'I', kCtrl), kPassOn);
  EXPECT_EQ(Shortcut(w, 'S', kCtrl), kPassOn);
  EXPECT_TRUE(Pulldowns().empty());
  // A window without a slot lets every key go on to the menu bar.
  GetFolderSlot(FindFolderSlot(w)).edit_state = 2;
  SendMessage(w, MSG_DESTROY, 0, 0);
  ASSERT_EQ(FindFolderSlot(w), -1);
  EXPECT_EQ(SendToClass(CLS_FOLDER, static_cast<int16_t>(HiWord(w)), MENU_SHORTCUT, 0, 0, 0, 0, 0, 'I', kCtrl),
            kPassOn);
}

TEST_F(FolderMenus, TheHistoryOpensOnlyWithItsButtonInCommandLineModeAndNoPathEdit) {
  Start("CMD_INPUT=ON\r\n");
  CommandHistory& history = FolderState().history;
  std::strcpy(history[0].data(), "DIR *.TXT");
  std::strcpy(history[1].data(), "ECHO 表"_sj);
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  ASSERT_NE(FindControlByNumber(w, kHistoryButtonNumber), kFailed);

  // CTRL+H and the button's click alike: two rows of the lines at (x + w - 24, y + h - 24).
  const WindowHandle button = FindControlByNumber(w, kHistoryButtonNumber);
  for (const bool by_key : {true, false}) {
    if (by_key)
      ASSERT_EQ(Shortcut(w, 'H', bios::kShiftCtrl), kDone);
    else
      SendMessage(w, CTL_CLICKED, 0, button);
    ASSERT_EQ(Pulldowns().size(), 1u) << by_key;
    EXPECT_EQ(Pulldowns()[0].x, 16 + 424 - 24);
    EXPECT_EQ(Pulldowns()[0].y, 16 + 232 - 24);
    const MenuItem* rows = PulldownItems(0);
    EXPECT_STREQ(rows[0].text, "DIR *.TXT");
    EXPECT_STREQ(rows[1].text, "ECHO 表"_sj);
    EXPECT_EQ(rows[2].type, kItemEnd);
    EXPECT_EQ(rows[1].target, static_cast<uint32_t>(w));
    EXPECT_EQ(rows[1].message, MENU_COMMAND);
    EXPECT_EQ(rows[1].wparam, 0x1001);  // the command line takes the line
    EXPECT_EQ(LParamToPtr<const char>(rows[1].lparam), history[1].data());
    CloseMenus();
  }

  // With the path edit open, or outside command-line mode, or without the button, nothing
  // opens.
  ASSERT_NE(PutControl(w, CLS_EDIT_FIELD, 98, 40, 16, 376, 16), kFailed);
  EXPECT_EQ(Shortcut(w, 'H', bios::kShiftCtrl), kDone);
  EXPECT_TRUE(Pulldowns().empty());
  const WindowHandle off = OpenFolderWindow(0, 0, "A:\\*.*", -1);
  GetFolderSlot(FindFolderSlot(off)).view &= static_cast<uint8_t>(~kViewCommandLine);
  SendMessage(off, CTL_CLICKED, 0, FindControlByNumber(off, kHistoryButtonNumber));
  EXPECT_TRUE(Pulldowns().empty());
  const WindowHandle plain = OpenFolderWindow(0, 0, "A:\\*.*", -1);
  DestroyWindow(FindControlByNumber(plain, kHistoryButtonNumber));
  EXPECT_EQ(Shortcut(plain, 'H', bios::kShiftCtrl), kDone);
  EXPECT_TRUE(Pulldowns().empty());
}

TEST_F(FolderMenus, ADisplayFileReplacesOrAddsThePattern) {
  Start("DISP_FILE=*.TXT,*.DOC\r\n");
  ASSERT_STREQ(DisplayFileMenu()[1].text, " *.DOC");
  ASSERT_EQ(DisplayFileMenu()[2].type, kItemEnd);
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  // The filter button pops the submenu up at (x + w - 24, y).
  SendMessage(w, CTL_CLICKED, 0, FindControlByNumber(w, kFilterButtonNumber));
  ASSERT_EQ(Pulldowns().size(), 1u);
  EXPECT_EQ(PulldownItems(0), DisplayFileMenu().data());
  EXPECT_EQ(Pulldowns()[0], (Box{16 + 424 - 24, 16, 64, 64}));
  Choose(DisplayFileMenu()[0]);
  EXPECT_EQ(Text(w), "A:\\WORK\\*.TXT");

  // SHIFT held when the menu opened: the pattern is added.
  SetFolderPath(w, "A:\\WORK\\*.*");
  SetShift(bios::kShiftShift);
  ShowFolderMenu(w, 100, 100, 0x3F);
  SetShift(0);
  EXPECT_STREQ(DisplayFileMenu()[0].text, "+*.TXT");
  Choose(DisplayFileMenu()[0]);
  EXPECT_EQ(Text(w), "A:\\WORK\\*.*+*.TXT");
  // Replacing keeps an exclusion out: the directory part drops the "!".
  SetFolderPath(w, "!A:\\WORK\\*.BAK");
  MarkFilterMenu(w, 0);
  Choose(DisplayFileMenu()[1]);
  EXPECT_EQ(Text(w), "A:\\WORK\\*.DOC");

  // A text that would pass 128 bytes stays as it is.
  std::string long_text = "A:\\WORK\\*.*";
  while (long_text.size() + 4 <= 124) long_text += "+*.A";
  SetFolderPath(w, long_text.c_str());
  ASSERT_EQ(Text(w), long_text);
  MarkFilterMenu(w, bios::kShiftShift);
  Choose(DisplayFileMenu()[0]);
  EXPECT_EQ(Text(w), long_text);

  // While an edit is open the filter button opens nothing.
  CloseMenus();
  GetFolderSlot(FindFolderSlot(w)).edit_state = 0;
  SendMessage(w, CTL_CLICKED, 0, FindControlByNumber(w, kFilterButtonNumber));
  EXPECT_TRUE(Pulldowns().empty());
}

TEST_F(FolderMenus, CtrlPChangesThePatternEvenAfterAShiftedMenu) {
  Start("DISP_FILE=*.TXT\r\n");
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  MarkFilterMenu(w, bios::kShiftShift);
  ASSERT_EQ(Shortcut(w, 'P', bios::kShiftCtrl), kDone);
  ASSERT_EQ(Pulldowns().size(), 1u);
  EXPECT_EQ(PulldownItems(0), DisplayFileMenu().data());
  Choose(DisplayFileMenu()[0]);
  EXPECT_EQ(Text(w), "A:\\WORK\\*.TXT");
}

// The S key's call: the submenu where the key puts it, marked for the shift state it had.
TEST_F(FolderMenus, TheKeysDisplayFileMenuIsMarkedForItsShiftState) {
  Start("DISP_FILE=*.TXT,*.DOC\r\n");
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  for (const uint8_t shift : {uint8_t{bios::kShiftShift}, uint8_t{0}}) {
    DisplayFileMenuCall call{w, 416, 16, shift};
    ASSERT_EQ(CallLate(LateCall::kShowDisplayFileMenu, PtrToLParam(&call)), kDone);
    ASSERT_EQ(Pulldowns(), (std::vector<Box>{{416, 16, 64, 64}}));
    EXPECT_EQ(PulldownItems(0), DisplayFileMenu().data());
    EXPECT_STREQ(DisplayFileMenu()[1].text, shift ? "+*.DOC" : " *.DOC");
    EXPECT_EQ(DisplayFileMenu()[1].target, static_cast<uint32_t>(w));
    CloseMenus();
  }
}

TEST_F(FolderMenus, TheWindowListOfWindowsAnIconAndDrives) {
  Start("", 3);
  dos::MakeDir("A:\\DOC\\SUB");
  const WindowHandle one = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  const WindowHandle two = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  const WindowHandle three = OpenFolderWindow(0, 0, "A:\\DOC\\SUB\\*.*", -1);
  ASSERT_EQ(IconiseFolderWindow(three), kDone);
  ActivateWindow(one);
  const MenuItem* table = nullptr;
  ASSERT_EQ(SendToClass(CLS_FOLDER, 0, MENU_WINDOW_LIST, 0, 0, 0, 0, 0, 0, PtrToLParam(&table)), kDone);
  ASSERT_EQ(table, WindowListMenu().data());
  const struct {
    const char* text;
    int16_t type;
    uint32_t target;
    uint16_t message, wparam;
    LParam lparam;
  } rows[] = {
      {"更新内容反映"_sj, kItemCommand, static_cast<uint32_t>(desk_), MENU_COMMAND, kMenuRefreshAll, 0},
      {"----ウインド切り替えリスト----"_sj, kItemInactive, 0, 0, 0, 0},
      {"A:\\DOC\\*.*", kItemCommand, CLS_FOLDER, FOLDER_ACTIVATE, 0, one},
      {"A:\\WORK\\*.*", kItemCommand, CLS_FOLDER, FOLDER_ACTIVATE, 0, two},
      {" A:\\DOC\\SUB\\*.*", kItemCommand, static_cast<uint32_t>(Icon(1)), DESKTOP_ICON_RESTORE, 0, 0},
      {"Drive A:", kItemCommand, CLS_FOLDER, FOLDER_OPEN_DRIVE, 0, 0},
      {"Drive B:", kItemCommand, CLS_FOLDER, FOLDER_OPEN_DRIVE, 1, 0},
      {"Drive C:", kItemCommand, CLS_FOLDER, FOLDER_OPEN_DRIVE, 2, 0},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_STREQ(table[i].text, rows[i].text) << i;
    EXPECT_EQ(table[i].type, rows[i].type) << i;
    EXPECT_EQ(table[i].target, rows[i].target) << i;
    EXPECT_EQ(table[i].message, rows[i].message) << i;
    EXPECT_EQ(table[i].wparam, rows[i].wparam) << i;
    EXPECT_EQ(table[i].lparam, rows[i].lparam) << i;
  }
  EXPECT_EQ(table[std::size(rows)].type, kItemEnd);

  // Each row carried out: the window comes to the top, the icon gives its window back.
  Choose(table[3]);
  EXPECT_EQ(GetActiveWindow(), two);
  Choose(table[4]);
  EXPECT_EQ(Icon(1), kFailed);
  EXPECT_EQ(GetActiveWindow(), three);
  EXPECT_NE(WindowRecordOf(three)->state & kWindowVisible, 0);
  // The drive row opens the drive with the default order; a row past the table nothing.
  Choose(table[5]);
  const WindowHandle drive = GetActiveWindow();
  ASSERT_GT(FindFolderSlot(drive), 0);
  EXPECT_EQ(Text(drive), "A:\\*.*");
  EXPECT_EQ(SlotOf(drive).sort, kSortNone);
  SendToClass(CLS_FOLDER, 0, FOLDER_OPEN_DRIVE, 0, 0, 0, 0, 0, 3, 0);
  EXPECT_EQ(GetActiveWindow(), drive);
  // A window that went after the list was built is not activated.
  SendMessage(two, MSG_DESTROY, 0, 0);
  Choose(table[3]);
  EXPECT_EQ(GetActiveWindow(), drive);
  // The refresh row reaches the desktop, which refreshes every folder.
  HostWrite(A("DOC/NEW.TXT"), "x");
  Choose(table[0]);
  EXPECT_GE(Index(one, "NEW.TXT"), 0);
}

TEST_F(FolderMenus, TheWindowListStopsAtSixteenRowsAndCutsCaptionsWhole) {
  Start("", 8);
  std::vector<WindowHandle> windows;
  for (int i = 0; i < 12; ++i) {
    windows.push_back(OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1));
    ASSERT_NE(windows.back(), kFailed) << i;
  }
  for (int i = 0; i < 4; ++i) ASSERT_EQ(IconiseFolderWindow(windows[i]), kDone);
  // Captions whose double-byte characters would cross byte 32 of a window row and byte 31
  // of an icon row's caption: a window of another kind, below the folders, and icon 2.
  const std::string kanji = "漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字"_sj;
  const WindowHandle tool = PutWindow(300, 0, 0, 64, 64);
  ASSERT_NE(tool, kFailed);
  SetWindowText(tool, 0, ("A" + kanji).c_str());
  {
    LockedBlock<DesktopIcon> block(Icon(2));
    ASSERT_TRUE(block);
    std::strcpy(block->caption, ("AB" + kanji).c_str());
  }
  const MenuItem* table = nullptr;
  SendToClass(CLS_FOLDER, 0, MENU_WINDOW_LIST, 0, 0, 0, 0, 0, 0, PtrToLParam(&table));
  // Nine windows, four icons and the first three of eight drives.
  int windows_listed = 0, icons = 0, drives = 0;
  for (int i = 2; i < 2 + kWindowListBuiltRows; ++i) {
    windows_listed += table[i].message == FOLDER_ACTIVATE;
    icons += table[i].message == DESKTOP_ICON_RESTORE;
    drives += table[i].message == FOLDER_OPEN_DRIVE;
  }
  EXPECT_EQ(windows_listed, 9);
  EXPECT_EQ(icons, 4);
  EXPECT_EQ(drives, 3);
  EXPECT_EQ(table[2 + kWindowListBuiltRows].type, kItemEnd);
  EXPECT_STREQ(table[2 + 15].text, "Drive C:");
  EXPECT_EQ(table[2 + 8].lparam, tool);
  EXPECT_EQ(std::string(table[2 + 8].text), "A" + kanji.substr(0, 30));
  EXPECT_EQ(std::string(table[2 + 9 + 1].text), " AB" + kanji.substr(0, 28));

  // The list shown: eighteen rows, sixteen at a time, with a scroll bar.
  const OpenMenuRequest request{104, 16, table};
  SendToClass(CLS_MENU_BAR, 0, MENU_OPEN, 0, 0, 0, 0, 0x3F, 0, PtrToLParam(&request));
  ASSERT_EQ(Pulldowns().size(), 1u);
  EXPECT_NE(ThePulldownTable().scroll_bar[0], 0);
  EXPECT_EQ(Pulldowns()[0].h, 16 * kPulldownVisibleRows + 32);
}

TEST_F(FolderMenus, MenuRowsWhoseWindowIsGoneDoNothing) {
  Start();
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  ShowFolderMenu(w, 100, 100, 0x3F);
  CloseMenus();
  // The rename row while its window stands runs the dialog.
  Choose(FolderMenu()[4]);
  EXPECT_EQ(g_dialogs, 1);
  // Closed, and its slot and handle taken by a new window: the callbacks do nothing.
  SendMessage(w, MSG_DESTROY, 0, 0);
  const WindowHandle again = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  ASSERT_EQ(again, w);
  for (int row : {4, 5}) Choose(FolderMenu()[row]);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(FolderState().menu_target, 0);
}

TEST_F(FolderMenus, DeleteAsksOnlyForASelection) {
  Start();
  HostWrite(A("DOC/A.TXT"), "a");
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  SendMessage(w, FOLDER_DELETE, 0, 0);
  EXPECT_EQ(g_dialogs, 0);
  Select(w, {"A.TXT"});
  FolderState().menu_target = 0;
  ASSERT_EQ(Shortcut(w, 'D', bios::kShiftCtrl), kDone);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(FolderState().menu_target, w);
}

TEST_F(FolderMenus, SearchOpensTheUpperCasedTextAsASearchWindow) {
  Start();
  HostWrite(A("DOC/NOTE.TXT"), "n");
  HostWrite(A("DOC/SUB.DOC"), "s");
  static std::vector<foldertest::Box> boxes;
  static const char* answer = nullptr;
  boxes.clear();
  winsys::Calls calls{};
  calls.send_message = SendMessage;
  calls.invalidate_window = InvalidateWindow;
  calls.message_box = [](const char* caption, const char* text, char* input, size_t size, uint16_t flags) -> int32_t {
    boxes.push_back({caption, std::string(text) + "|" + (input ? input : ""), flags});
    if (!input) return ID_OK;
    if (!answer) return winsys::ID_CANCEL;
    std::snprintf(input, size, "%s", answer);
    return ID_OK;
  };
  winsys::Install(calls);
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\WORK\\*.*", -1);
  SendMessage(w, FOLDER_SEARCH, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "検　索"_sj);
  EXPECT_EQ(boxes[0].text, "|A:\\WORK\\");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_CANCEL | MB_INPUT);
  EXPECT_EQ(GetActiveWindow(), w);

  answer = "a:\\doc\\*.txt";
  ASSERT_EQ(Shortcut(w, 'F', bios::kShiftCtrl), kDone);
  const WindowHandle found = GetActiveWindow();
  ASSERT_NE(found, w);
  ASSERT_GT(FindFolderSlot(found), 0);
  EXPECT_EQ(Text(found), "A:\\DOC\\*.TXT");
  EXPECT_NE(SlotOf(found).view & kViewSearch, 0);
  EXPECT_EQ(SlotOf(found).sort, kSortNone);

  // A text that names no drive: the folder's own box, and no window stays.
  answer = "q:\\nowhere\\*.*";
  boxes.clear();
  SendMessage(w, FOLDER_SEARCH, 0, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, std::string("ドライブの準備が出来ていません"_sj) + "|");
  Deliver();
  int folders = 0;
  for (int i = 1; i < kFolderSlots; ++i) folders += GetFolderSlot(i).in_use != 0;
  EXPECT_EQ(folders, 2);
  answer = nullptr;
}

TEST_F(FolderMenus, TheEditorGetsTheSelectedPathsThatFitInOrder) {
  Start();
  const std::string dir = "A:\\DOC\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\";  // 34 bytes
  for (const char* d : {"A:\\DOC\\AAAAAAAA", "A:\\DOC\\AAAAAAAA\\BBBBBBBB", "A:\\DOC\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC"})
    dos::MakeDir(d);
  for (const char* f : {"FIRST.TXT", "FOURTH.TXT", "LONGNAME.TXT", "Z.T"})
    HostWrite(A("DOC/AAAAAAAA/BBBBBBBB/CCCCCCCC/") + f, f);
  dos::MakeDir(dir + "DIR");
  const WindowHandle w = OpenFolderWindow(0, 0, (dir + "*.*").c_str(), 0);
  Select(w, {"DIR", "FIRST.TXT", "FOURTH.TXT", "LONGNAME.TXT", "Z.T"});
  ASSERT_EQ(Shortcut(w, 'E', bios::kShiftCtrl), kDone);
  ASSERT_EQ(g_launches.size(), 1u);
  EXPECT_STREQ(g_launches[0].directory, dir.c_str());
  EXPECT_STREQ(g_launches[0].program, "VI.EXE");
  // In list order, the directory left out: 44 and 45 bytes with their blanks make 89;
  // LONGNAME.TXT's 47 would pass 128 and ends the list, though Z.T's 38 would still fit.
  EXPECT_EQ(std::string(g_launches[0].file), " " + dir + "FIRST.TXT " + dir + "FOURTH.TXT");
}

TEST_F(FolderMenus, TheEditorsFilesAndZoomByTheCursorOrTheFirstSelected) {
  Start();
  for (int i = 0; i < 40; ++i) HostWrite(A("DOC/F" + std::to_string(10 + i) + ".TXT"), "x");
  dos::MakeDir("A:\\DOC\\SUB");
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", 0);
  FolderSlot& s = GetFolderSlot(FindFolderSlot(w));
  const MessageFrame f = FrameOf(w);
  const int columns = GetFolderColumns(FindFolderSlot(w), f.c), rows = GetFolderRows(FindFolderSlot(w), f.d);
  ASSERT_GT(s.item_count, rows * columns);
  const int f10 = Index(w, "F10.TXT"), sub = Index(w, "SUB");
  const struct {
    const char* name;
    int16_t cursor;
    int16_t first_item;
    int select;  // an item index, or -1
    const char* files;  // null: nothing to edit
    int zx, zy;
  } cases[] = {
      // The cursor alone: its path without a blank, zoomed as from before the view.
      {"cursor", static_cast<int16_t>(f10), 0, -1, "A:\\DOC\\F10.TXT", f.a + f.c / 2, f.b + 8},
      {"cursor on a directory", static_cast<int16_t>(sub), 0, -1, nullptr, 0, 0},
      {"nothing", -1, 0, -1, nullptr, 0, 0},
      {"before the view", -1, static_cast<int16_t>(columns), f10, " A:\\DOC\\F10.TXT", f.a + f.c / 2, f.b + 8},
      {"after the view", -1, 0, rows * columns, nullptr, f.a + f.c / 2, f.b + f.d - 8},
      // Row 1, column 1 of the view.
      {"in the view", -1, 0, columns + 1, nullptr, f.a + 4 + s.cell_w * (8 * 1 + 4), f.b + 8 * (2 + s.cell_h * 1)},
  };
  for (const auto& c : cases) {
    for (int n = 0; n < s.item_count; ++n) SetItemSelected(s.list, n, n == c.select);
    s.cursor_item = c.cursor;
    s.first_item = c.first_item;
    EditLaunch launch{};
    const bool any = BuildEditLaunch(f, &launch);
    EXPECT_EQ(any, c.files != nullptr || c.select >= 0) << c.name;
    if (!any) continue;
    if (c.files) {
      EXPECT_STREQ(launch.files, c.files) << c.name;
    }
    EXPECT_EQ(launch.zoom_x, c.zx) << c.name;
    EXPECT_EQ(launch.zoom_y, c.zy) << c.name;
  }
  // FOLDER_EDIT keeps the point for the return zoom.
  SendMessage(w, FOLDER_EDIT, 0, 0);
  ASSERT_EQ(g_launches.size(), 1u);
  EXPECT_EQ(FolderState().zoom_x, f.a + 4 + s.cell_w * 12);
}

TEST_F(FolderMenus, TheBrowserOpensEachSelectedFileUpToSixteen) {
  Start();
  static std::vector<std::string> opened;
  opened.clear();
  SetLateCall(LateCall::kOpenHelpBrowser, [](LParam path) {
    opened.push_back(LParamToPtr<const char>(path));
    return kDone;
  });
  for (int i = 0; i < 20; ++i) HostWrite(A("DOC/F" + std::to_string(10 + i) + ".TXT"), "x");
  dos::MakeDir("A:\\DOC\\SUB");
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", 0);
  FolderSlot& s = GetFolderSlot(FindFolderSlot(w));
  // The cursor alone, on a file and on a directory.
  s.cursor_item = static_cast<int16_t>(Index(w, "F12.TXT"));
  ASSERT_EQ(Shortcut(w, 'B', bios::kShiftCtrl), kDone);
  EXPECT_EQ(opened, std::vector<std::string>{"A:\\DOC\\F12.TXT"});
  s.cursor_item = static_cast<int16_t>(Index(w, "SUB"));
  SendMessage(w, FOLDER_BROWSE, 0, 0);
  EXPECT_EQ(opened.size(), 1u);
  // Every file selected, the directory too: the first sixteen files, each its own browser.
  opened.clear();
  for (int n = 0; n < s.item_count; ++n) SetItemSelected(s.list, n, 1);
  SendMessage(w, FOLDER_BROWSE, 0, 0);
  ASSERT_EQ(opened.size(), 16u);
  EXPECT_EQ(opened.front(), "A:\\DOC\\F10.TXT");
  EXPECT_EQ(opened.back(), "A:\\DOC\\F25.TXT");
}

// The menu bar's keys past its last title and before its first open the folder menu of the
// topmost folder (or the desktop) at its left + 64, top + 32, and make it the menu target.
TEST_F(FolderMenus, TheMenuBarsKeysPastItsTitlesOpenTheFolderMenu) {
  Start();
  const WindowHandle bar = CreateWindow(CLS_MENU_BAR, WS_OWN_FRAME, 0, 0, 640, 16, 0x3D, 0, 0);
  ASSERT_NE(bar, kFailed);
  ShowWindow(bar);
  Deliver();
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", -1);
  for (const auto& [title, message] : {std::pair{5, MENU_NEXT}, std::pair{1, MENU_PREV}}) {
    FolderState().menu_target = 0;
    ActivateWindow(FindControlByNumber(bar, static_cast<uint8_t>(title)));
    CloseMenus();
    ActivateWindow(w);
    SendToClass(CLS_MENU_BAR, 0, message, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(Pulldowns().size(), 1u) << title;
    EXPECT_EQ(Pulldowns()[0].x, 16 + 64);
    EXPECT_EQ(Pulldowns()[0].y, 16 + 32);
    EXPECT_EQ(PulldownItems(0), FolderMenu().data());
    EXPECT_EQ(FolderState().menu_target, w);
  }
  // With only the desktop, its own menu.
  SendMessage(w, MSG_DESTROY, 0, 0);
  Deliver();
  ActivateWindow(FindControlByNumber(bar, 5));
  CloseMenus();
  SendToClass(CLS_MENU_BAR, 0, MENU_NEXT, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(Pulldowns().size(), 1u);
  EXPECT_EQ(Pulldowns()[0].x, 64);
  EXPECT_EQ(Pulldowns()[0].y, 32);
  EXPECT_EQ(FolderState().menu_target, desk_);
}

}  // namespace
