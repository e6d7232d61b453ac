/*
 * Exercises the folder windows of the shell, from the arithmetic of their item grid up to their
 * saved state, against expected values worked out by hand. The geometry cases fill slot 1 directly
 * and need no window; the later ones go through MakeDesktop and OpenFolderWindow and read back the
 * slot, the window record and the message boxes gathered in g_boxes. Slots and class state are
 * global, so StartFolders runs before the slots are used, and settings files are written before
 * that call. The desktop takes slot 0 and opened folders follow from slot 1. The last cases save
 * this state to ~FOL.SWP, start the window program again and restore it, from an untouched file
 * and from altered ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/byte_order.h"
#include "core/input_service.h"
#include "core/path_helpers.h"
#include "platform/sjis.h"
#include "shell/desktop_icon.h"
#include "tests/shell/folder_fixture.h"

namespace {

using foldertest::FolderTest;
using foldertest::g_boxes;

// A folder window put straight into a slot, as its creation leaves it.
constexpr char kShellWork[] = "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n";

class FolderGeometry : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    StartFolders();
  }
  // GetFolderSlot hands out the same storage on each call, so a reference kept from an earlier
  // Slot() sees the view and cell size set by a later one.
  FolderSlot& Slot(uint8_t view, int16_t count) {
    FolderSlot& s = GetFolderSlot(1);
    // A fresh value also puts first_item and row_offset back, so scrolling done before does not
    // carry over.
    s = FolderSlot{};
    s.in_use = -1;
    s.view = view;
    s.item_count = count;
    s.list = kNoFileList;
    // Has to come after the view is set, since the cell size depends on it. Cells are measured in
    // units of 8 pixels: an icon cell is 13 by 6 units by default, while a list cell follows the
    // window, 424 / 8 - 4 = 49 units wide.
    SetCellSizeForView(s, 424);
    return s;
  }
};

TEST_F(FolderGeometry, GridOfTheIconAndListViewsAndTheDesktop) {
  FolderSlot& s = Slot(kViewIcons, 20);
  // Three cells of 104 pixels take 312 of the 424. A fourth would need 416 and leave just 8 for
  // the frame, so it is not counted.
  EXPECT_EQ(GetFolderColumns(1, 424), 3);
  EXPECT_EQ(GetFolderRows(1, 232), 4);
  EXPECT_EQ(GetFolderColumns(1, 640), 5);
  EXPECT_EQ(GetFolderRows(1, 400), 7);
  // A cell larger than the window still gives one column and one row.
  EXPECT_EQ(GetFolderColumns(1, 40), 1);
  EXPECT_EQ(GetFolderRows(1, 16), 1);
  Slot(kViewList, 20);
  EXPECT_EQ(s.cell_w, 49);
  EXPECT_EQ(s.cell_h, 2);
  EXPECT_EQ(GetFolderColumns(1, 424), 1);
  // A list line is 2 units or 16 pixels high, so 12 lines take 192 of the 232 pixels; the rest
  // goes to the title and the frame.
  EXPECT_EQ(GetFolderRows(1, 232), 12);
}

// The window stands at 16,16 and its first cell begins at 24,32. Point 129,81 lies 105 and 49
// pixels from there, which is column 1 and row 1 of cells of 104 by 48 pixels, hence item 1 * 3 +
// 1 = 4.
TEST_F(FolderGeometry, HitTests) {
  Slot(kViewIcons, 20);
  const struct {
    int px, py;
    int32_t want;
  } cases[] = {
      {100, 16, kHitTitleStrip},  {100, 31, kHitTitleStrip}, {100, 16 + 232 - 8, kHitNothing},
      {23, 100, kHitNothing},     {16 + 424 - 8, 100, kHitNothing},
      {129, 81, 4},               {24, 32, 0},               {16 + 8 + 3 * 104, 40, kHitNothing},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestFolderItem(1, 16, 16, 424, 232, c.px, c.py), c.want) << c.px << "," << c.py;
  // Past the last item nothing is hit; a list view counts 16-pixel lines.
  GetFolderSlot(1).item_count = 4;
  // Column 2 of row 1 would be item 5, but the slot now holds items 0 to 3.
  EXPECT_EQ(HitTestFolderItem(1, 16, 16, 424, 232, 129 + 104, 81), kHitNothing);
  Slot(kViewList, 20).first_item = 2;
  EXPECT_EQ(HitTestFolderItem(1, 16, 16, 424, 232, 200, 32 + 16 * 3 + 5), 5);
}

TEST_F(FolderGeometry, ScrollingByLinesAndToAPosition) {
  FolderSlot& s = Slot(kViewIcons, 20);
  s.window = MakeWindowHandle(CLS_FOLDER, 0, 0);
  // Calls ScrollFolder directly with a hand-made frame, as no real window stands behind the
  // handle. Code 1 is a line up, 2 a line down and 4 a jump to the position given in p.
  auto scroll = [&](uint16_t code, LParam p = 0) {
    MessageFrame f{CLS_FOLDER, static_cast<int16_t>(HiWord(s.window)), MSG_SCROLL_NOTIFY, 16, 16, 424, 232, 0, code, p};
    ScrollFolder(f);
  };
  scroll(1);  // at the top: nothing
  EXPECT_EQ(s.first_item, 0);
  EXPECT_EQ(s.row_offset, 0);
  // One line moves row_offset by 2 units. A cell is 6 units high, so the third step completes a
  // row: the offset returns to 0 and first_item goes on by the three columns.
  const int16_t after_down[][2] = {{0, 2}, {0, 4}, {3, 0}};
  for (const auto& want : after_down) {
    scroll(2);
    EXPECT_EQ(s.first_item, want[0]);
    EXPECT_EQ(s.row_offset, want[1]);
  }
  EXPECT_EQ(FolderScrollPos(1, 424), 3);
  scroll(1);
  EXPECT_EQ(s.first_item, 0);
  EXPECT_EQ(s.row_offset, 4);
  // Position 5 is one whole row of three steps and two steps more, so item 3 comes first with an
  // offset of 2 * 2 = 4.
  scroll(4, 5);
  EXPECT_EQ(s.row_offset, 4);
  EXPECT_EQ(s.first_item, 3);
  // Line down stops once the last item stands in a full row: 12 shown from item 9 on 20.
  s.first_item = 9;
  s.row_offset = 0;
  scroll(2);
  EXPECT_EQ(s.first_item, 9);
  EXPECT_EQ(s.row_offset, 0);
}

TEST_F(FolderGeometry, StatusTexts) {
  FolderSlot& s = Slot(kViewIcons, 2);
  char text[160];
  // Sort order 8 adds no order text, the command line flag puts a star in front of the count, and
  // a search result leaves out the free space.
  const struct {
    uint8_t view, sort;
    int16_t count;
    const char* want;
  } cases[] = {
      {kViewIcons, 0, 2, "   2 Files    20480K Bytes Free [ﾌｧｲﾙ名昇順]"_sj},
      {kViewIcons, 8, 2, "   2 Files    20480K Bytes Free "},
      {kViewIcons | kViewCommandLine, 8, 2, " * 2 Files    20480K Bytes Free "},
      {kViewList | kViewSearch, 8, 3, "    [検索]    3 Files "_sj},
      {kViewIcons, 5, 0, "   0 Files    20480K Bytes Free [日付降順]"_sj},
  };
  for (const auto& c : cases) {
    s.view = c.view;
    s.sort = c.sort;
    s.item_count = c.count;
    MakeFolderStatusText(s, 20480, text, sizeof text);
    EXPECT_STREQ(text, c.want);
  }
}

TEST_F(FolderTest, SettingsRules) {
  std::array<ColourCode, kFileColours> colours = {1, 4, 5, 0x10, 0x11, 0xFF};
  ReadFileColours("1,2", &colours);
  EXPECT_EQ(colours, (std::array<ColourCode, kFileColours>{1, 2, 5, 0x10, 0x11, 0xFF}));
  // Values are hexadecimal and in either case. An unreadable or empty entry, and one past the end
  // of the text, leaves its colour as it was, so the 2 set by the call before is still there.
  ReadFileColours("x,,3F,zz,aB", &colours);
  EXPECT_EQ(colours, (std::array<ColourCode, kFileColours>{1, 2, 0x3F, 0x10, 0xAB, 0xFF}));
  EXPECT_EQ(CaptionFontFromSetting("GRPH"), kGraphicFont);
  EXPECT_EQ(CaptionFontFromSetting("GRAPHIC"), kTextFont);
  EXPECT_EQ(CaptionFontFromSetting("TEXT"), kTextFont);
  EXPECT_EQ(SortOrderFromName("日付降順"_sj), 5);
  EXPECT_EQ(SortOrderFromName("ファイル名昇順"_sj), 0);
  // An unknown name gives 8, the same order a folder gets when no ORDER_MODE is set.
  EXPECT_EQ(SortOrderFromName("DATE"), 8);
  // A width of 0 or 50 falls back to the default passed as second argument. Heights do the same
  // for 26 and for the odd 7, while 8 is taken.
  EXPECT_EQ(IconCellWidthFromSetting("0", 13), 13);
  EXPECT_EQ(IconCellWidthFromSetting("50", 13), 13);
  EXPECT_EQ(IconCellWidthFromSetting("20", 13), 20);
  EXPECT_EQ(IconCellHeightFromSetting("7", 6), 6);
  EXPECT_EQ(IconCellHeightFromSetting("26", 6), 6);
  EXPECT_EQ(IconCellHeightFromSetting("8", 6), 8);
}

// The settings and COM.LST are written before StartFolders because they are read there.
// FILE_WIDTH=0 and FILE_HEIGHT=7 are refused, which leaves the 13 by 6 cell.
TEST_F(FolderTest, ClassInitialisationReadsTheSettingsAndRegistersInOrder) {
  WriteIni("FILE_COLOR=1,2\r\nDEF_OPEN_MODE=NAME\r\nFILE_WIDTH=0\r\nFILE_HEIGHT=7\r\n", "[SYSTEM]\r\nFONT=GRPH\r\n");
  // COM.LST fills the history.
  std::string history(1290, '\0');
  std::memcpy(history.data(), "DIR", 3);
  HostWrite(A("WORK/COM.LST"), history);
  StartFolders();
  const FolderClassState& st = FolderState();
  EXPECT_EQ(st.file_colours, (std::array<ColourCode, kFileColours>{1, 2, 5, 0x10, 0x11, 0xFF}));
  EXPECT_EQ(st.default_view, kViewList);
  EXPECT_EQ(st.caption_font, kGraphicFont);
  EXPECT_EQ(st.icon_cell_w, 13);
  EXPECT_EQ(st.icon_cell_h, 6);
  EXPECT_EQ(st.frame_button_class, 1024);
  EXPECT_STREQ(st.history[0].data(), "DIR");
  EXPECT_EQ(ClassHasProc(CLS_DUST_BAG), 1);
  // The argument is a DOS attribute byte and the first matching kind decides: 21h is read-only
  // with the archive bit and takes the read-only colour 5, not the FFh of a plain archive file.
  EXPECT_EQ(GetItemColor(0x06), 1);
  EXPECT_EQ(GetItemColor(0x21), 5);
  EXPECT_EQ(GetItemColor(0x10), 0x11);
  EXPECT_EQ(GetItemColor(0x20), 0xFF);
  // Later parts' messages answer as the table says.
  EXPECT_EQ(SendToClass(CLS_FOLDER, 0x0100, MENU_SHORTCUT, 0, 0, 0, 0, 0, 0x0B17, 0), kPassOn);
  EXPECT_EQ(SendToClass(CLS_FOLDER, 0x0100, 0x7006, 0, 0, 0, 0, 0, 0, 0), kPassOn);
  EXPECT_EQ(SendToClass(CLS_FOLDER, 0x0100, FOLDER_SEARCH, 0, 0, 0, 0, 0, 0, 0), kDone);
}

TEST_F(FolderTest, TheDesktopWithItsDustBagAndDriveIconsInColumnsOfFour) {
  for (const int n : {3, 6}) {
    SCOPED_TRACE(n);
    SetDriveCount(n);
    StartFolders();
    // The drive icons are windows of this class, so it has to be registered before MakeDesktop;
    // without it the drives are skipped.
    RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
    const WindowHandle desk = MakeDesktop();
    ASSERT_NE(desk, kFailed);
    EXPECT_EQ(FindFolderSlot(desk), 0);
    EXPECT_EQ(Text(desk), "A:\\DESK\\*.*");
    int16_t r[4];
    ASSERT_EQ(GetWindowRect(FindControlByNumber(desk, kDustBagNumber), r), 0);
    EXPECT_EQ(r[0], 552);
    EXPECT_EQ(r[1], 336);
    // Columns are 48 pixels wide and the last one ends at 640. Three drives fit in one column at
    // 592, six need two from 544. Drive 5 of six thus stands at 544 + 48 * (5 / 4) = 592 and 64 *
    // (5 % 4 + 1) = 128.
    const int x0 = n == 3 ? 592 : 544;
    for (int k = 0; k < n; ++k) {
      const WindowHandle icon = FindControlByNumber(desk, static_cast<uint8_t>(kFirstDriveIconNumber + k));
      ASSERT_NE(icon, kFailed);
      ASSERT_EQ(GetWindowRect(icon, r), 0);
      EXPECT_EQ(r[0], x0 + 48 * (k / 4));
      EXPECT_EQ(r[1], 64 * (k % 4 + 1));
      // The window data holds a memory handle, not a pointer. The block is read between
      // LockHandleAs and UnlockHandle, and data must not be used after the unlock.
      int32_t block = -1;
      ASSERT_EQ(GetWindowData(icon, &block), 0);
      const auto* data = LockHandleAs<DesktopIcon>(static_cast<MemHandle>(block));
      ASSERT_NE(data, nullptr);
      const std::string drive{static_cast<char>('A' + k), ':'};
      EXPECT_EQ(std::string(data->caption), "  " + drive);
      EXPECT_EQ(std::string(data->path), drive + "\\*.*");
      EXPECT_EQ(data->FolderWindow(), 0);
      UnlockHandle(static_cast<MemHandle>(block));
    }
    DestroyWindow(desk);
    // The next pass builds a desktop with another drive count and needs the window tables empty
    // again.
    ResetWindowManagerState();
  }
}

TEST_F(FolderTest, WithoutTheIconClassTheDrivesAreSkipped) {
  StartFolders();
  const WindowHandle desk = MakeDesktop();
  ASSERT_NE(desk, kFailed);
  EXPECT_EQ(FindControlByNumber(desk, kFirstDriveIconNumber), kFailed);
  const WindowHandle bag = FindControlByNumber(desk, kDustBagNumber);
  ASSERT_NE(bag, kFailed);
  // A key that reaches the stand-in bag goes on to the desktop, whose keys the menu bar takes.
  static uint16_t desktop_key;
  // The handler below captures nothing and can reach this variable because it is static. Being
  // static it also outlives the test, hence the explicit reset.
  desktop_key = 0;
  RegisterClassProc(CLS_DESKTOP, -1, [](MessageFrame f) {
    if (f.message == MSG_KEY) desktop_key = f.wparam;
    return kPassOn;
  });
  SendMessage(bag, MSG_KEY, 0x6B00, 0);
  EXPECT_EQ(desktop_key, 0x6B00);
}

// A refused directory must leave nothing half made: MakeDesktop fails, slot 0 stays free and no
// window enters the z order. The dust directory must be an existing full path other than a root.
TEST_F(FolderTest, ABadDesktopOrDustDirectoryFailsTheDesktop) {
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"no desktop key", "[FOLDER]\r\nDUST_DIRECTRY=A:\\DUST\\\r\n"},
      {"missing desktop", "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\NONE\\\r\nDUST_DIRECTRY=A:\\DUST\\\r\n"},
      {"relative dust", "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=DUST\\\r\n"},
      {"root dust", "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=A:\\\r\n"},
      {"missing dust", "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=A:\\NODUST\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass replaces the whole settings file, so the sections of kShellWork are written again
    // along with the keys under test.
    HostWrite(A("NAVORA.INI"), std::string(kShellWork) + c.keys);
    StartFolders();
    EXPECT_EQ(MakeDesktop(), kFailed);
    EXPECT_EQ(GetFolderSlot(0).in_use, 0);
    EXPECT_EQ(WmState().z_order[0], 0);
  }
  // The dust directory without its final '\' and a desktop one without it are taken.
  HostWrite(A("NAVORA.INI"), std::string(kShellWork) + "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\r\nDUST_DIRECTRY=A:\\DUST\r\n");
  StartFolders();
  const WindowHandle desk = MakeDesktop();
  ASSERT_NE(desk, kFailed);
  EXPECT_EQ(Text(desk), "A:\\DESK\\*.*");
  EXPECT_TRUE(g_boxes.empty());
}

class OpenedFolders : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    MapDrive('D');
    MakeFiles("D:", 20);
    // Entry 1 is drive B, a floppy drive without a medium. The tests use it as a path that
    // reliably fails to open.
    config_.drives[1] = machine_dir::DriveConfig{machine::kFloppyDrive, ""};
    machine_dir::ApplyDrives(config_);
    StartFolders();
    desk_ = MakeDesktop();
    // A fatal failure in SetUp keeps the test body from running, so the tests may take desk_ as
    // valid.
    ASSERT_NE(desk_, kFailed);
  }
  WindowHandle desk_ = -1;
};

TEST_F(OpenedFolders, OpeningReadsTheFolderAndCascades) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_NE(w, kFailed);
  const FolderSlot& s = SlotOf(w);
  EXPECT_EQ(FindFolderSlot(w), 1);
  EXPECT_EQ(s.item_count, 20);
  EXPECT_EQ(s.sort, 8);  // no ORDER_MODE
  EXPECT_EQ(s.view, kViewIcons);
  EXPECT_EQ(s.edit_state, 2);
  EXPECT_NE(s.list, kNoFileList);
  EXPECT_EQ(Rec(w).state, kWindowVisible);
  EXPECT_EQ(Rec(w).x, 16);
  EXPECT_EQ(Rec(w).w, 424);
  EXPECT_EQ(s.filter_button, FindControlByNumber(w, kFilterButtonNumber));
  EXPECT_EQ(HandleClass(s.filter_button), 1024);
  char text[8] = "";
  GetWindowText(w, 1, text, sizeof text);
  EXPECT_STREQ(text, "TEXT");
  // The n-th window at 16 n; a floppy without medium does not advance the cascade.
  EXPECT_EQ(OpenFolderWindow(0, 0, "B:\\*.*", -1), kFailed);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "ドライブの準備が出来ていません"_sj);
  EXPECT_EQ(FindFolderSlot(w), 1);
  // The first folder has slot 1, so these fill slots 2 to 15. The vertical position starts over
  // after 10 windows and the horizontal one after 13: window 11 opens at x 176, y 16 and window 14
  // at x 16, y 64.
  for (int n = 2; n <= 15; ++n) {
    const WindowHandle more = OpenFolderWindow(0, 0, "D:\\*.*", 0);
    ASSERT_NE(more, kFailed) << n;
    const int want_y = n <= 10 ? 16 * n : 16 * (n - 10);
    const int want_x = n <= 13 ? 16 * n : 16 * (n - 13);
    EXPECT_EQ(Rec(more).y, want_y) << n;
    EXPECT_EQ(Rec(more).x, want_x) << n;
  }
  g_boxes.clear();
  // The desktop and 15 folders occupy all slots, so this open is refused before any window
  // appears.
  EXPECT_EQ(OpenFolderWindow(0, 0, "D:\\*.*", -1), kFailed);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "フォルダー"_sj);
  EXPECT_EQ(g_boxes[0].text, "これ以上フォルダーは開けません ！！"_sj);
}

TEST_F(OpenedFolders, ReadingFailuresSayWhy) {
  EXPECT_EQ(OpenFolderWindow(0, 0, "D:\\NONE\\*.*", -1), kFailed);
  EXPECT_EQ(OpenFolderWindow(0, 0, "1:\\*.*", -1), kFailed);
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0].text, "パスが存在しません"_sj);
  EXPECT_EQ(g_boxes[0].flags, 0);
  EXPECT_EQ(g_boxes[1].text, "ドライブの準備が出来ていません"_sj);
  // No window and no slot stays behind.
  for (int i = 1; i < kFolderSlots; ++i) EXPECT_EQ(GetFolderSlot(i).in_use, 0);
  // Entry 0 is the desktop, which remains the one window in the z order.
  EXPECT_EQ(WmState().z_order[1], 0);
}

// When the new path cannot be read, SetFolderPath reads the old one again, so the window keeps its
// text, slot and a valid list. If that fails as well, the folder is closed.
TEST_F(OpenedFolders, SetFolderPathKeepsTheOldTextOrCloses) {
  dos::MakeDir("D:\\SUB");
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\SUB\\*.*", -1);
  ASSERT_NE(w, kFailed);
  SetFolderPath(w, "B:\\*.*");
  EXPECT_EQ(Text(w), "D:\\SUB\\*.*");
  EXPECT_EQ(FindFolderSlot(w), 1);
  EXPECT_NE(SlotOf(w).list, kNoFileList);
  // The old text fails too once its directory has gone.
  ASSERT_EQ(dos::ChangeDir("D:\\"), dos::kOk);  // the folder made it current
  // DOS refuses to remove the current directory, which is why the root is made current first.
  ASSERT_EQ(dos::RemoveDir("D:\\SUB"), dos::kOk);
  SetFolderPath(w, "B:\\*.*");
  // The slot is free at once, although the window itself goes later, when the posted message is
  // handled.
  EXPECT_EQ(FindFolderSlot(w), -1);
  // The close comes as a posted MSG_DESTROY.
  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  bool destroy = false;
  while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) destroy |= target == w && message == MSG_DESTROY;
  EXPECT_TRUE(destroy);
}

TEST_F(OpenedFolders, ClosingZoomsToTheParentsWindowElseTheDriveIconElseTheCorner) {
  RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
  // The drive icons of a desktop made again, now that their class exists.
  DestroyWindow(desk_);
  // The slot is cleared by hand so that the new desktop gets slot 0 again.
  GetFolderSlot(0) = FolderSlot{};
  desk_ = MakeDesktop();
  ASSERT_EQ(FindFolderSlot(desk_), 0);
  int px = -1, py = -1;
  // C is the third icon, at x 592 and y 64 * 3 = 192; the target is a point 32 and 24 pixels
  // inside it. Q has no icon and falls back to the corner.
  GetCloseZoomTarget("C:\\X\\", &px, &py);
  EXPECT_EQ(px, 592 + 32);
  EXPECT_EQ(py, 192 + 24);
  GetCloseZoomTarget("Q:\\X\\", &px, &py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  dos::MakeDir("D:\\SUB");
  const WindowHandle parent = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  const WindowHandle child = OpenFolderWindow(0, 0, "D:\\SUB\\*.TXT", -1);
  ASSERT_NE(child, kFailed);
  GetCloseZoomTarget("D:\\SUB\\", &px, &py);
  EXPECT_EQ(px, 16 + 424 / 2);
  EXPECT_EQ(py, 16 + 232 / 2);
  // The close frees the slot and clears a menu target that names the window.
  FolderState().menu_target = child;
  SendMessage(child, MSG_DESTROY, 0, 0);
  EXPECT_EQ(FindFolderSlot(child), -1);
  EXPECT_EQ(FolderState().menu_target, 0);
  EXPECT_EQ(WindowRecordOf(child), nullptr);
  // While an edit is open the close waits for it.
  GetFolderSlot(FindFolderSlot(parent)).edit_state = 0;
  // The message leaves the window standing and brings edit_state back to 2, the value a newly
  // opened folder has.
  SendMessage(parent, MSG_DESTROY, 0, 0);
  EXPECT_EQ(FindFolderSlot(parent), 1);
  EXPECT_EQ(GetFolderSlot(1).edit_state, 2);
  // The desktop ignores it.
  SendMessage(desk_, MSG_DESTROY, 0, 0);
  EXPECT_EQ(FindFolderSlot(desk_), 0);
}

TEST_F(OpenedFolders, MinimumSizesAndTheListViewFollowsTheWidth) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_NE(w, kFailed);
  // The smallest size depends on the view. For icons it is one cell of 104 by 48 pixels plus 32
  // and 24, which makes 136 by 72; the list view may shrink to 48 by 40.
  MoveWindow(w, 16, 16, 64, 32);
  EXPECT_EQ(Rec(w).w, 136);
  EXPECT_EQ(Rec(w).h, 72);
  SendMessage(w, FOLDER_TOGGLE_VIEW, 0, 0);
  EXPECT_EQ(SlotOf(w).view, kViewList);
  MoveWindow(w, 16, 16, 16, 16);
  EXPECT_EQ(Rec(w).w, 48);
  EXPECT_EQ(Rec(w).h, 40);
  MoveWindow(w, 0, 16, 640, 232);
  // The cell is computed anew on a resize: 640 / 8 - 4 = 76 units.
  EXPECT_EQ(SlotOf(w).cell_w, 76);
  SendMessage(w, FOLDER_SET_SORT, 5, 0);
  EXPECT_EQ(SlotOf(w).sort, 5);
  EXPECT_EQ(SlotOf(w).item_count, 20);
}

// ~FOL.SWP across a launch: the first process saves, a second one restores.
class FolderStateFile : public OpenedFolders {
 protected:
  void Relaunch() {
    SaveAllStates();
    wintest::StartWindowProgram(true);
    StartFolders();
    RestoreAllStates();
  }
  std::string SwapBytes() { return HostRead(A("WORK/~FOL.SWP")); }
};

TEST_F(FolderStateFile, TheFileByteForByteAndTheSameSlotsAfterTheRestart) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_NE(w, kFailed);
  SendMessage(w, FOLDER_TOGGLE_VIEW, 0, 0);
  MoveWindow(w, 0, 16, 640, 232);
  FolderState().zoom_x = 0x1234;
  FolderState().zoom_y = 0x0056;
  std::memcpy(FolderState().history[1].data(), "TYPE A", 6);
  // A copy, not a reference, because the restart replaces the contents of the slots.
  const FolderSlot before = SlotOf(w);
  SaveAllStates();
  const std::string file = SwapBytes();
  ASSERT_EQ(file.size(), kFolderStateSize);
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  // The file starts with 16 rows of 48 bytes, one for each slot, so slot 1 begins at 48 and the
  // shared fields at 768.
  const uint8_t* row = b + 48;
  EXPECT_EQ(Get16(row), 0xFFFF);
  EXPECT_EQ(row[2], kViewList);
  EXPECT_EQ(row[3], 8);
  EXPECT_EQ(static_cast<int32_t>(Get32(row + 6)), 2);
  EXPECT_EQ(Get16(row + 10), 76);
  EXPECT_EQ(Get16(row + 12), 2);
  EXPECT_EQ(static_cast<WindowHandle>(Get32(row + 14)), w);
  EXPECT_EQ(Get16(row + 22), 20);
  EXPECT_EQ(Get16(row + 24), 0xFFFF);
  EXPECT_EQ(row[26], before.list);
  EXPECT_EQ(static_cast<WindowHandle>(Get32(row + 32)), before.filter_button);
  EXPECT_EQ(Get16(b), 0xFFFF);  // the desktop's row
  EXPECT_EQ(static_cast<WindowHandle>(Get32(b + 14)), desk_);
  EXPECT_EQ(Get16(b + 96), 0);  // a free row
  EXPECT_EQ(Get16(b + 768), 0x1234);
  EXPECT_EQ(Get16(b + 770), 0x0056);
  // Both cascade counters hold the number of the next window, 2 after one folder was opened.
  EXPECT_EQ(Get16(b + 772), 2);
  EXPECT_EQ(Get16(b + 774), 2);
  EXPECT_EQ(Get16(b + 776), 0xFFFF);
  // The history begins at 782 with 129 bytes for each entry. Comparing 7 bytes takes in the
  // terminating zero after the six letters.
  EXPECT_EQ(std::memcmp(b + 782 + 129, "TYPE A", 7), 0);
  EXPECT_EQ(HostRead(A("WORK/COM.LST")), file.substr(782));

  wintest::StartWindowProgram(true);
  // StartFolders has to come before the restore, as it sets up the class state that
  // RestoreAllStates then fills.
  StartFolders();
  RestoreAllStates();
  EXPECT_FALSE(std::filesystem::exists(A("WORK/~FOL.SWP")));
  ASSERT_EQ(FindFolderSlot(w), 1);
  const FolderSlot& after = SlotOf(w);
  EXPECT_EQ(after.cell_w, 76);
  EXPECT_EQ(after.view, kViewList);
  EXPECT_EQ(after.list, before.list);
  EXPECT_EQ(after.filter_button, before.filter_button);
  EXPECT_EQ(after.invert_button, before.invert_button);
  EXPECT_EQ(FindFolderSlot(desk_), 0);
  EXPECT_EQ(FolderState().cascade_x, 2);
  EXPECT_EQ(FolderState().zoom_x, 0x1234);
  EXPECT_TRUE(FolderState().zoom_back_pending);
  EXPECT_STREQ(FolderState().history[1].data(), "TYPE A");
  FileItemInfo item;
  // Reading the last of the 20 items shows that the file list itself came back, not just its index
  // in the slot.
  EXPECT_EQ(GetFileItem(after.list, 19, &item), 0);
}

TEST_F(FolderStateFile, ABadFileCountsAsMissing) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_NE(w, kFailed);
  const struct {
    const char* name;
    size_t at;
    uint16_t value;  // a byte at at, or with size 2 a word
    int size;
  } cases[] = {
      {"list index", 48 + 26, 0x10, 1}, {"sort", 48 + 3, 9, 1},          {"view", 48 + 2, 0x10, 1},
      {"cell width 0", 48 + 10, 0, 2},  {"cell width 81", 48 + 10, 81, 2}, {"odd cell height", 48 + 12, 5, 2},
      {"cell height 26", 48 + 12, 26, 2}, {"short", 0, 0, 0},
  };
  const FolderSlot good = SlotOf(w);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last restore refused the file: the slot is put back as it was.
    GetFolderSlot(1) = good;
    SaveAllStates();
    std::string file = SwapBytes();
    ASSERT_EQ(file.size(), kFolderStateSize);
    if (c.size == 0) file.resize(kFolderStateSize - 1);
    // A word is stored low byte first: 81 becomes 51h at the offset and 00h after it.
    if (c.size >= 1) file[c.at] = static_cast<char>(c.value);
    if (c.size == 2) file[c.at + 1] = static_cast<char>(c.value >> 8);
    // An unlikely zoom point tells whether anything was read.
    Put16(reinterpret_cast<uint8_t*>(file.data()) + 768, 0x4321);
    std::filesystem::remove(A("WORK/~FOL.SWP"));
    HostWrite(A("WORK/~FOL.SWP"), file);
    wintest::StartWindowProgram(true);
    StartFolders();
    RestoreAllStates();
    // Zero rather than 4321h proves that one bad row makes the whole file refused, not just that
    // row.
    EXPECT_EQ(FolderState().zoom_x, 0);
    EXPECT_EQ(FindFolderSlot(w), -1);
  }
}

TEST_F(FolderStateFile, AStaleWindowHandleIsDropped) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_NE(w, kFailed);
  SaveAllStates();
  std::string file = SwapBytes();
  // The row's window names a slot of the window manager that holds nothing.
  Put32(reinterpret_cast<uint8_t*>(file.data()) + 48 + 14, static_cast<uint32_t>(MakeWindowHandle(CLS_FOLDER, 20, 0)));
  HostWrite(A("WORK/~FOL.SWP"), file);
  wintest::StartWindowProgram(true);
  StartFolders();
  RestoreAllStates();
  // Unlike a value out of range, a dead handle costs just its own row; the desktop's row is still
  // restored.
  EXPECT_EQ(GetFolderSlot(1).in_use, 0);
  EXPECT_EQ(FindFolderSlot(desk_), 0);
}

}  // namespace
