/*
 * Drives the menu bar class with messages and shortcut keys, then reads the results from its
 * state, the main menu's tables, the messages the probes recorded and the files in the work
 * directory. A message to the class at instance 0 acts on the class as a whole, while title and
 * bar handles address the windows. The menu tables, g_received and g_late are shared, so tests
 * clear or reload them before the step they measure. Effects that travel through the queue show
 * only after Drain.
 */
#include "shell/menu_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/folder_class.h"
#include "shell/late_calls.h"
#include "tests/shell/folder_fixture.h"
#include "tests/shell/menu_bar_fixture.h"
#include "tests/shell/text_cells.h"
#include "tests/window/window_fixture.h"
#include "window/repaint.h"
#include "window/window_manager.h"

namespace {

using wintest::g_received;
using wintest::Received;
using menubartest::g_late;

// Logs the call together with the text its parameter points to, so a test can tell both that a
// late call ran and what it was given. The parameter has to be a valid C string.
int32_t RecordOpener(LParam a) {
  g_late.push_back(std::string("opener:") + LParamToPtr<const char>(a));
  return kDone;
}

TEST_F(MenuBarTest, TitlesStandAtTheirColumnsAndTheFileIsWritten) {
  // Left edges and widths in pixels, with 8 pixels between neighbours: the first title starts at 8
  // and is 80 wide, and the second starts at 96. Control numbers count from 1 and the arrays from
  // 0, hence Title(i + 1).
  constexpr int16_t kX[] = {8, 96, 200, 272, 360}, kW[] = {80, 96, 64, 80, 64};
  for (int i = 0; i < kTitleCount; ++i) {
    int16_t rect[4];
    ASSERT_EQ(GetWindowRect(Title(i + 1), rect), kDone) << i;
    EXPECT_EQ(rect[0], kX[i]) << i;
    EXPECT_EQ(rect[2] - rect[0], kW[i]) << i;
    EXPECT_EQ(MenuBar().titles[i], Title(i + 1));
  }
  EXPECT_EQ(HostRead(A("WORK/MENUITEM.DEF")).size(), kMenuItemDefSize);
  EXPECT_EQ(MenuBar().text_colour, WmState().roles[8]);
}

TEST_F(MenuBarTest, UnwritableWorkDirectoryFailsTheClassInitialisation) {
  // The settings have to be written before MSG_CREATE, which reads them. With WORKPATH on a
  // directory that cannot take the menu file, the class reports kFailed.
  HostWrite(A("NAVORA.INI"), "[WORK]\r\nWORKPATH=A:\\MISSING\\\r\n");
  EXPECT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kFailed);
}

TEST_F(MenuBarTest, FontAndAfterimageSettingsAreRead) {
  // The extra section goes behind the fixture's own settings so that those stay in force. GRPFONT
  // selects painter 1 and the 8 pixel row margin.
  HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "[SYSTEM]\r\nFONT=GRPFONT\r\nAFTERIMAGE=ON\r\n");
  ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  EXPECT_EQ(MenuBar().row_margin, 8);
  EXPECT_EQ(MenuBar().painter, 1);
  EXPECT_EQ(MenuBar().after_image, 1);
}

TEST_F(MenuBarTest, ShortcutsAnswerByKeyShiftAndEnabledState) {
  const WindowHandle folder = CreateWindow(CLS_FOLDER, 7, 40, 40, 200, 100, 0x33, 0, 0);
  MainMenu& menu = TheMainMenu();
  // This row has no menu item. Its 1 is the command number that arrives as wparam at SVC_WINDOW,
  // checked below. The count grows with the row, because a row beyond shortcut_count is not part
  // of the table.
  menu.shortcuts[menu.shortcut_count++] = {nullptr, 0x3C00, kShortcutCtrl, 1, 0};  // a window command
  const struct {
    uint16_t key, shift;
    bool enabled;
    int32_t answer;
    uint16_t reaches_folder;  // 0 none
    bool keyboard_move;
  } cases[] = {
      {0x57, 0x10, true, kDone, MSG_DESTROY, false},
      {0x57, 0x11, true, kPassOn, 0, false},
      {0x57, 0x18, true, kPassOn, 0, false},
      {0x57, 0x30, true, kDone, MSG_DESTROY, false},  // bits outside the mask do not count
      {0x53, 0x10, false, kPassOn, 0, false},
      {0x3C00, 0x10, false, kDone, 0, true},
      {0x41, 0x10, true, kPassOn, 0, false},
  };
  for (const auto& c : cases) {
    // The enabled state is set anew for each case, and the record is cleared after it, so only
    // what the shortcut itself sends is counted. Disabling the bar stops menu items, as with 0x53,
    // but not window commands, as with 0x3C00.
    SendToClass(CLS_MENU_BAR, 0, MSG_ENABLE, 0, 0, 0, 0, 0, c.enabled ? 1 : 0, 0);
    g_received.clear();
    EXPECT_EQ(Shortcut(c.key, c.shift), c.answer) << c.key << "/" << c.shift;
    const auto got = To(folder);
    // Only the folder's last message is compared, so messages that arrive ahead of it do not
    // matter.
    EXPECT_EQ(!got.empty() && got.back().message == c.reaches_folder, c.reaches_folder != 0) << c.key;
    const auto moves = To(SVC_WINDOW);
    EXPECT_EQ(moves.size(), c.keyboard_move ? 1u : 0u) << c.key;
    if (c.keyboard_move && !moves.empty()) {
      EXPECT_EQ(moves[0].wparam, 1);
    }
  }
}

TEST_F(MenuBarTest, ShortcutOnADisabledRowDoesNothing) {
  SetLateCall(LateCall::kOpenSystemInfo, RecordOpener);
  // Row 0 of the System block is the item behind key 0x53. The key still counts as handled, but
  // neither its late call nor the closing of the pulldowns may follow.
  TheMainMenu().blocks[kSystemBlock][0].type = kItemDisabled;
  EXPECT_EQ(Shortcut(0x53, 0x10), kDone);
  EXPECT_TRUE(g_late.empty());
  EXPECT_TRUE(To(CLS_PULLDOWN).empty());
}

TEST_F(MenuBarTest, ShortcutBeforeTheBarWindowExistsIsNotHandled) {
  // Initialising the class sets its record of the bar window back to 0, so even a key that is in
  // the table is passed on.
  ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  EXPECT_EQ(Shortcut(0x57, 0x10), kPassOn);
}

TEST_F(MenuBarTest, CarryingOutClosesPulldownsSetsTheZoomPointThenSends) {
  // The bar's own pulldown class answers in front of the probe: without it the probe records.
  ASSERT_EQ(UnregisterClassProc(CLS_PULLDOWN), 0);
  const WindowHandle folder = CreateWindow(CLS_FOLDER, 7, 40, 40, 200, 100, 0x33, 0, 0);
  // The item behind 0x57 has target 0, which means the active window, so the folder must be active
  // before the key arrives.
  ActivateWindow(folder);
  g_received.clear();
  ASSERT_EQ(Shortcut(0x57, 0x10), kDone);
  ASSERT_GE(g_received.size(), 3u);
  const auto close = std::ranges::find_if(g_received, [](const Received& r) { return r.message == PULLDOWN_CLOSE_ALL; });
  const auto zoom = std::ranges::find_if(g_received, [](const Received& r) { return r.message == FOLDER_SET_ZOOM_POINT; });
  const auto destroy =
      std::ranges::find_if(g_received, [&](const Received& r) { return r.target == folder && r.message == MSG_DESTROY; });
  ASSERT_NE(close, g_received.end());
  ASSERT_NE(zoom, g_received.end());
  ASSERT_NE(destroy, g_received.end());
  EXPECT_EQ(close->target, CLS_PULLDOWN);
  EXPECT_EQ(zoom->target, CLS_FOLDER);
  EXPECT_EQ(zoom->lparam, MakeLParam(8, 32));
  // The iterators point into one vector in order of arrival, so comparing them checks the order of
  // the messages: close, zoom point, then the item's own message.
  EXPECT_LT(close, zoom);
  EXPECT_LT(zoom, destroy);

  // A class target at instance 0, a callback in place of the message, a handle target, and
  // target 0 with the folder active.
  g_received.clear();
  EXPECT_EQ(Shortcut(0x50, 0x10), kDone);
  EXPECT_EQ(To(CLS_FOLDER).back().message, FOLDER_COMPACT_MEMORY);
  SetLateCall(LateCall::kOpenCalendar, RecordOpener);
  SendToClass(CLS_MENU_BAR, 0, MENU_COMMAND, 0, 0, 0, 0, 0, 0, PtrToLParam(&TheMainMenu().blocks[kToolBlock][1]));
  EXPECT_EQ(g_late, std::vector<std::string>{"opener:"});
  // With LateCall::kNone the item's message is sent, and 5 and 9 must arrive unchanged as wparam
  // and lparam.
  MenuItem to_handle{kItemCommand, "H", nullptr, static_cast<uint32_t>(folder), 0x7777, 5, 9, 0, {}, LateCall::kNone};
  MenuItem to_active = to_handle;
  to_active.target = 0;
  to_active.message = 0x7778;
  ActivateWindow(folder);
  g_received.clear();
  SendToClass(CLS_MENU_BAR, 0, MENU_COMMAND, 0, 0, 0, 0, 0, 0, PtrToLParam(&to_handle));
  SendToClass(CLS_MENU_BAR, 0, MENU_COMMAND, 0, 0, 0, 0, 0, 0, PtrToLParam(&to_active));
  const auto got = To(folder);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, 0x7777);
  EXPECT_EQ(got[0].wparam, 5);
  EXPECT_EQ(got[0].lparam, 9);
  EXPECT_EQ(got[1].message, 0x7778);
}

TEST_F(MenuBarTest, TitlesOpenAndCloseInPairsAndRefuseWhileOpening) {
  EXPECT_EQ(SendMessage(Title(1), MENU_OPEN, 0, 0), kDone);
  EXPECT_EQ(Pulldowns(), 1);
  EXPECT_EQ(MenuBar().opening, 1);
  SendMessage(Title(3), MENU_OPEN, 0, 0);  // refused: the first is still opening
  EXPECT_EQ(Pulldowns(), 1);
  // The opening flag belongs to the bar and not to a title, so MENU_DONE at title 3 ends the
  // opening that title 1 began.
  SendMessage(Title(3), MENU_DONE, 0, 0);
  EXPECT_EQ(MenuBar().opening, 0);
  SendMessage(Title(1), MENU_DONE, 0, 0);

  // Disabled: nothing opens, and MENU_DONE leaves opening alone.
  SendToClass(CLS_MENU_BAR, 0, MSG_ENABLE, 0, 0, 0, 0, 0, 0, 0);
  SendMessage(Title(3), MENU_OPEN, 0, 0);
  EXPECT_EQ(Pulldowns(), 1);
  // A disabled bar also refuses to become the active window, and it accepts again once enabled.
  EXPECT_EQ(SendMessage(bar_, MSG_QUERY_ACTIVATE, 0, 0), kRefused);
  SendToClass(CLS_MENU_BAR, 0, MSG_ENABLE, 0, 0, 0, 0, 0, 1, 0);
  EXPECT_EQ(SendMessage(bar_, MSG_QUERY_ACTIVATE, 0, 0), kDone);

  // The dimmed User title never opens.
  SendMessage(Title(4), MENU_OPEN, 0, 0);
  SendMessage(Title(4), MENU_DONE, 0, 0);
  EXPECT_EQ(Pulldowns(), 1);

  // The Window title asks the folder class for its table; unanswered it opens nothing.
  g_received.clear();
  SendMessage(Title(2), MENU_OPEN, 0, 0);
  const auto asked = To(CLS_FOLDER);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, MENU_WINDOW_LIST);
  EXPECT_EQ(Pulldowns(), 1);
  EXPECT_EQ(MenuBar().opening, 0);
  SendMessage(Title(2), MENU_DONE, 0, 0);
  // The table is static because the handler below captures nothing and yet has to reach it, and
  // because it must outlive the pulldown that shows it.
  static MenuItem list[] = {{kItemCommand, "W", nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone},
                            {kItemEnd, nullptr, nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone}};
  // The request carries the address of a pointer in lparam, and the folder class answers by
  // storing its table there. When nothing is stored, as above, no pulldown opens.
  wintest::g_behaviour[CLS_FOLDER] = [](const MessageFrame& f) {
    if (f.message == MENU_WINDOW_LIST) *LParamToPtr<const MenuItem*>(f.lparam) = list;
    return kDone;
  };
  SendMessage(Title(2), MENU_OPEN, 0, 0);
  EXPECT_EQ(Pulldowns(), 2);
  SendMessage(Title(2), MENU_DONE, 0, 0);
}

TEST_F(MenuBarTest, WithoutPulldownsTheBarOpensNothing) {
  // The bar's pulldowns and the probe behind them.
  while (UnregisterClassProc(CLS_PULLDOWN) == 0) {
  }
  ASSERT_EQ(ClassHasProc(CLS_PULLDOWN), 0);
  SendMessage(Title(1), MENU_OPEN, 0, 0);
  EXPECT_EQ(Pulldowns(), 0);
  EXPECT_EQ(MenuBar().opening, 0);
}

TEST_F(MenuBarTest, SizeGoesBackTo640By16) {
  // The width is changed in the record directly, so MSG_SIZE finds a wrong size to put right. The
  // right and bottom edges of this rectangle are inclusive, hence the + 1.
  WmState().records[HandleSlot(bar_)].w = 300;
  SendMessage(bar_, MSG_SIZE, 0, 0);
  int16_t rect[4];
  ASSERT_EQ(GetWindowRect(bar_, rect), kDone);
  EXPECT_EQ(rect[2] - rect[0] + 1, 640);
  EXPECT_EQ(rect[3] - rect[1] + 1, 16);
}

TEST_F(MenuBarTest, ClockDrawsTheFullYearAndTheTimeOnTheTopRow) {
  // The timer redraws the texts alone, over the bar painted once.
  InvalidateWindow(-1, 0, 0, 0, 0);
  RunRepaintPass();
  dos::SetTime(0, 0, 6, 0);
  SendMessage(bar_, MSG_TIMER, kClockTimerId, 0);
  const auto row = textcells::TextRow(0);
  ASSERT_GE(row.size(), 79u);
  // The date takes the ten cells 60 to 69, cell 70 separates, and the time takes the eight cells
  // 71 to 78, so the row needs at least 79 cells.
  EXPECT_EQ(std::vector<uint16_t>(row.begin() + 60, row.begin() + 70), textcells::TextCells("1995/01/01"));
  EXPECT_EQ(std::vector<uint16_t>(row.begin() + 71, row.begin() + 79), textcells::TextCells("00:00:06"));

  dos::SetDate(2024, 5, 3);
  // Ten and eight characters, each with room for the terminating zero.
  char date[11], time[9];
  ASSERT_TRUE(FormatClock(date, time));
  EXPECT_STREQ(date, "2024/05/03");
}

TEST_F(MenuBarTest, StateRoundTripsThroughTheWorkFileOrComesFromTheTables) {
  // Saving the disabled state makes the source visible later: 0 can only come from the file, since
  // the built-in start value is 1.
  SendToClass(CLS_MENU_BAR, 0, MSG_ENABLE, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  const std::string swap = HostRead(A("WORK/~MENU.SWP"));
  ASSERT_EQ(swap.size(), kMenuSwapSize);
  const auto saved = MenuBar().titles;

  // The whole file, one cut to 20 bytes, and none at all, for which the empty string stands. In
  // each case the restore must find the existing bar and its titles again.
  for (const std::string& file : {swap, swap.substr(0, 20), std::string()}) {
    if (file.empty())
      dos::Delete("A:\\WORK\\~MENU.SWP");
    else
      HostWrite(A("WORK/~MENU.SWP"), file);
    ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    ASSERT_EQ(MenuBar().self, 0);
    ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    EXPECT_EQ(MenuBar().self, bar_) << file.size();
    EXPECT_EQ(MenuBar().titles, saved) << file.size();
    EXPECT_EQ(MenuBar().enabled, file.size() == kMenuSwapSize ? 0 : 1) << file.size();
    EXPECT_EQ(Shortcut(0x41, 0x10), kPassOn);
  }
}

TEST_F(MenuBarTest, RestoreWithoutAnyBarMakesOne) {
  SendMessage(bar_, MSG_DESTROY, 0, 0);
  ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  SendToClass(CLS_MENU_BAR, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  // Delivers what the restore posted before the new bar and its fifth title are looked up.
  Drain();
  ASSERT_NE(MenuBar().self, 0);
  EXPECT_NE(FindControlByNumber(MenuBar().self, 5), kFailed);
}

TEST_F(MenuBarTest, DamagedMenuFileIsRebuiltOnReload) {
  HostWrite(A("WORK/MENUITEM.DEF"), "short");
  // A changed row in memory shows that the reload replaces the tables and does not merely keep
  // them.
  TheMainMenu().blocks[kUserBlock][0].type = kItemCommand;
  EXPECT_EQ(SendMessage(bar_, WND_SETTINGS_CHANGED, 1, 0), kDone);
  EXPECT_EQ(TheMainMenu().blocks[kUserBlock][0].type, kItemEnd);
  EXPECT_EQ(TheMainMenu().shortcut_count, kBuiltinShortcuts);
  // Only the settings change with wparam 1 reloads here; 2 is passed on.
  EXPECT_EQ(SendMessage(bar_, WND_SETTINGS_CHANGED, 2, 0), kPassOn);
}

TEST_F(MenuBarTest, HelpKeyOpensTheMenuHelp) {
  SetLateCall(LateCall::kOpenHelpBrowser, [](LParam a) -> int32_t {
    g_late.push_back(LParamToPtr<const char>(a));
    return kDone;
  });
  EXPECT_EQ(SendMessage(bar_, MSG_KEY, kHelpKey, 0), kDone);
  // Another key is answered with kDone as well, but the log below must hold a single entry.
  EXPECT_EQ(SendMessage(bar_, MSG_KEY, 'A', 0), kDone);
  EXPECT_EQ(g_late, std::vector<std::string>{"A:\\menu.hlp"});
}

TEST_F(MenuBarTest, EveryReloadReadsTheUsersMenusAndKeysOverTheBuiltInOnes) {
  HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) +
                                 "[WIN_MENU]\r\nユーザー\r\n\t\tエコー=ECHO HELLO^Ctrl+T^NULL^NULL\r\n"
                                 "\t\tNONE=X^Ctrl+^NULL^NULL\r\n[WIN_KEY]\r\nCtrl+→=移動 － 右\r\n"_sj);
  // The second pass shows that a reload starts from the built-in tables: the count stays at the
  // built-in rows plus three, two for the items and one for the window command, and does not grow
  // again.
  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    EXPECT_EQ(SendMessage(bar_, WND_SETTINGS_CHANGED, 1, 0), kDone);
    Drain();
    EXPECT_TRUE(foldertest::g_boxes.empty());
    const MenuBlock& user = TheMainMenu().blocks[kUserBlock];
    EXPECT_STREQ(user[0].text, "エコー<Ctrl+T>"_sj);
    EXPECT_EQ(user[0].target, static_cast<uint32_t>(bar_));
    EXPECT_EQ(user[2].type, kItemEnd);
    EXPECT_EQ(TheMainMenu().shortcut_count, kBuiltinShortcuts + 3);
    g_received.clear();
    EXPECT_EQ(Shortcut(0x3C00, 0x10), kDone);
    const auto moves = To(SVC_WINDOW);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].wparam, 1);
    // The item without a key name has a row that no key matches.
    EXPECT_EQ(Shortcut(0, 0x10), kPassOn);
  }
}

TEST_F(MenuBarTest, ReadingTheUserMenusFailingShowsTheMemoryBox) {
  SetLateCall(LateCall::kReadWinMenuKeys, [](LParam) -> int32_t { return kFailed; });
  SendMessage(bar_, WND_SETTINGS_CHANGED, 1, 0);
  // The box appears only once the queue has been delivered.
  Drain();
  ASSERT_EQ(foldertest::g_boxes.size(), 1u);
  EXPECT_EQ(foldertest::g_boxes[0].caption, std::string("システムエラー"_sj));
}

}  // namespace
