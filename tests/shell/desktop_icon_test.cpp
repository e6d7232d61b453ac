/*
 * Iconises folder windows on a desktop and checks the icons' places, sizes, stored data and way
 * back, then drive icons, the iconise button and the button pictures. Most tests run the same
 * path: open a folder window, iconise it, find the icon on the desktop by its number, and compare
 * the rectangle or the data block behind it. The window is hidden while its icon stands for it,
 * and the icon's block keeps the handle that restoring needs. Restoring and destroying may leave
 * messages in the queue, so those tests drain it before they look at the result. The picture test
 * reads pixel data alone and needs no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "shell/desktop_icon.h"
#include "shell/frame_button.h"
#include "shell/link_table.h"
#include "tests/shell/folder_fixture.h"
#include "tests/shell/text_cells.h"
#include "window/tile_pictures.h"

namespace {

using foldertest::FolderTest;

// Gives each test a fresh desktop, with directories on D: for the folder windows to open. The icon
// procedure is registered anew in each SetUp, so a test may replace it with one that fails.
class DesktopIcons : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    MapDrive('D');
    for (const char* d : {"D:\\WORK", "D:\\A", "D:\\B", "D:\\C", "D:\\E", "D:\\F"}) dos::MakeDir(d);
    StartFolders();
    RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
    desk_ = MakeDesktop();
    ASSERT_NE(desk_, kFailed);
  }
  // The posted messages, delivered in order.
  static void Deliver() {
    // Handlers run inside the loop, so a message they post is delivered in the same call, until
    // the queue is empty.
    WindowHandle target = 0;
    uint16_t message = 0, wparam = 0;
    LParam lparam = 0;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }
  // Left, top, right and bottom edges, not a width and height. The -1 start values keep an
  // unwritten rectangle from passing for a place at the screen's origin.
  static std::vector<int16_t> Rect(WindowHandle h) {
    int16_t r[4] = {-1, -1, -1, -1};
    GetWindowRect(h, r);
    return {r[0], r[1], r[2], r[3]};
  }
  // The window data holds a memory handle, not a pointer. The block is copied while locked, so the
  // result stays usable after the unlock and even after the icon is destroyed. A window without
  // data gives an empty DesktopIcon.
  static DesktopIcon Block(WindowHandle icon) {
    int32_t block = kNoHandle;
    DesktopIcon copy{};
    if (GetWindowData(icon, &block) != 0) return copy;
    if (const auto* data = LockHandleAs<DesktopIcon>(static_cast<MemHandle>(block))) copy = *data;
    UnlockHandle(static_cast<MemHandle>(block));
    return copy;
  }
  WindowHandle Icon(uint8_t n) const { return FindControlByNumber(desk_, n); }
  WindowHandle desk_ = -1;
};

TEST_F(DesktopIcons, IconsFillRowsOfFiveFromTheBottomLeftAndAFreedNumberIsTakenAgain) {
  std::vector<WindowHandle> folders;
  for (const char* path : {"D:\\A\\*.*", "D:\\B\\*.*", "D:\\C\\*.*", "D:\\E\\*.*", "D:\\F\\*.*", "D:\\*.*"}) {
    folders.push_back(OpenFolderWindow(0, 0, path, -1));
    ASSERT_NE(folders.back(), kFailed);
    ASSERT_EQ(IconiseFolderWindow(folders.back()), kDone) << path;
    EXPECT_EQ(Rec(folders.back()).state & kWindowVisible, 0) << path;
  }
  // Place n is at x = 104 * ((n - 1) % 5) and y = 352 - 48 * ((n - 1) / 5). So 5 ends the bottom
  // row at 416, and 6 starts the next row up at 0, 304.
  const struct {
    uint8_t n;
    int16_t x, y;
  } places[] = {{1, 0, 352}, {2, 104, 352}, {3, 208, 352}, {5, 416, 352}, {6, 0, 304}};
  for (const auto& p : places) {
    const WindowHandle icon = Icon(p.n);
    ASSERT_NE(icon, kFailed) << int{p.n};
    EXPECT_EQ(Rect(icon)[0], p.x) << int{p.n};
    EXPECT_EQ(Rect(icon)[1], p.y) << int{p.n};
    EXPECT_NE(Rec(desk_).state, 0);
  }
  // "D:\*.*" is 6 bytes: 8 * 8 wide, 48 high.
  EXPECT_EQ(Rect(Icon(6)), (std::vector<int16_t>{0, 304, 64, 352}));
  const DesktopIcon two = Block(Icon(2));
  EXPECT_EQ(two.FolderWindow(), folders[1]);
  EXPECT_STREQ(two.caption, "D:\\B\\*.*");
  EXPECT_STREQ(two.path, "D:\\B\\*.*");

  // A double click restores: the icon goes, the window comes back where it was.
  const std::vector<int16_t> before = Rect(folders[1]);
  // The action is in the high byte and the button in the low one. The point (110, 360) lies inside
  // icon 2, which starts at (104, 352).
  SendMessage(Icon(2), MSG_MOUSE, MOUSE_DOUBLE_CLICK << 8 | MOUSE_PRIMARY, MakeLParam(110, 360));
  Deliver();
  EXPECT_EQ(Icon(2), kFailed);
  EXPECT_NE(Rec(folders[1]).state & kWindowVisible, 0);
  EXPECT_EQ(GetActiveWindow(), folders[1]);
  EXPECT_EQ(Rect(folders[1]), before);
  // Icons 1 and 3 to 6 still stand, so 2 is the lowest free number and the window gets its former
  // place back.
  ASSERT_EQ(IconiseFolderWindow(folders[1]), kDone);
  EXPECT_EQ(Rect(Icon(2))[0], 104);
  EXPECT_EQ(Block(Icon(2)).FolderWindow(), folders[1]);
}

TEST_F(DesktopIcons, WidthFollowsTheTextUpToTheScreenEdgeAndThePictureTheDirectorysAssociation) {
  const WindowHandle work = OpenFolderWindow(0, 0, "D:\\WORK\\*.*", -1);
  ASSERT_EQ(IconiseFolderWindow(work), kDone);
  // The text has 11 bytes, and two more cells make (11 + 2) * 8 = 104, exactly the distance
  // between two places.
  EXPECT_EQ(Rect(Icon(1))[2] - Rect(Icon(1))[0], 104);
  // Shown at once: its caption is on text row 24, below the 32 pixels of its picture.
  EXPECT_EQ(textcells::TextRow(24), textcells::TextCells("D:\\WORK\\*.*"));
  char icon[kLinkNameSize] = "", program[kLinkNameSize] = "";
  // The association is looked up by the bare directory name, without drive or pattern. Comparing
  // with the lookup's own answer keeps the test independent of the table's contents.
  LookupDirAssoc("WORK", icon, program);
  EXPECT_STREQ(Block(Icon(1)).icon_file, icon);
  // A long text would pass x = 640 from the fifth place (416).
  for (const char* p : {"D:\\A\\*.*", "D:\\B\\*.*", "D:\\C\\*.*"})
    ASSERT_EQ(IconiseFolderWindow(OpenFolderWindow(0, 0, p, -1)), kDone);
  // 47 bytes would need (47 + 2) * 8 = 392 pixels, and 416 + 392 = 808 passes the edge, so the
  // icon is cut at 640. Only the window text is made long; the directory shown stays D:\.
  const std::string long_text = "D:\\*.*+" + std::string(40, 'X');
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_EQ(SetWindowText(w, 0, long_text.c_str()), 0);
  ASSERT_EQ(IconiseFolderWindow(w), kDone);
  EXPECT_EQ(Rect(Icon(5)), (std::vector<int16_t>{416, 352, 640, 400}));
}

TEST_F(DesktopIcons, AWindowWhoseIconCannotBeMadeIsShownAgain) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  // Refusing MSG_CREATE makes the icon's creation fail, while other messages are passed on.
  RegisterClassProc(CLS_DESKTOP_ICON, -1, [](MessageFrame f) { return f.message == MSG_CREATE ? kFailed : kPassOn; });
  EXPECT_EQ(IconiseFolderWindow(w), kFailed);
  EXPECT_NE(Rec(w).state & kWindowVisible, 0);
  EXPECT_EQ(Icon(1), kFailed);
  // While the path edit is open the window stays as it is.
  GetFolderSlot(FindFolderSlot(w)).edit_state = 0;
  EXPECT_EQ(IconiseFolderWindow(w), kFailed);
  EXPECT_NE(Rec(w).state & kWindowVisible, 0);
}

TEST_F(DesktopIcons, AnIconWhoseWindowIsGoneOnlyDestroysItself) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  ASSERT_EQ(IconiseFolderWindow(w), kDone);
  const WindowHandle icon = Icon(1);
  // The handle is fetched while the icon lives, because afterwards there is no window to ask.
  // Locking it at the end then shows whether the block went with the icon.
  int32_t block = kNoHandle;
  GetWindowData(icon, &block);
  SendMessage(w, MSG_DESTROY, 0, 0);
  Deliver();
  ASSERT_EQ(FindFolderSlot(w), -1);
  // The block still names the destroyed window, so the restore must cope with a handle that has no
  // folder slot.
  SendMessage(icon, DESKTOP_ICON_RESTORE, 0, 0);
  Deliver();
  EXPECT_EQ(Icon(1), kFailed);
  EXPECT_EQ(LockHandle(static_cast<MemHandle>(block)), nullptr);  // the block was freed
  EXPECT_EQ(FindFolderSlot(w), -1);
}

TEST_F(DesktopIcons, ADriveIconOpensItsDriveFromThePointer) {
  SetDriveCount(4);
  DestroyWindow(desk_);
  GetFolderSlot(0) = FolderSlot{};
  desk_ = MakeDesktop();
  // Drive icons are numbered from A:, so D: is the first number plus 3. The count is set before
  // the desktop is made again, so that the new one has this icon.
  const WindowHandle d = FindControlByNumber(desk_, kFirstDriveIconNumber + 3);
  ASSERT_NE(d, kFailed);
  // A single click does nothing.
  SendMessage(d, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY, MakeLParam(600, 260));
  // -1 means no folder window and 0 is the desktop's slot, so a result above 0 would mean that the
  // click had opened a folder.
  EXPECT_LE(FindFolderSlot(GetActiveWindow()), 0);
  SendMessage(d, MSG_MOUSE, MOUSE_DOUBLE_CLICK << 8 | MOUSE_PRIMARY, MakeLParam(600, 260));
  const WindowHandle w = GetActiveWindow();
  ASSERT_GT(FindFolderSlot(w), 0);
  EXPECT_EQ(Text(w), "D:\\*.*");
  EXPECT_EQ(SlotOf(w).sort, kSortNone);
  // Everything else is the frame procedure's.
  EXPECT_EQ(SendMessage(d, MSG_KEY, 0x1C0D, 0), kPassOn);
}

TEST_F(DesktopIcons, AFrameButtonPressedAndReleasedElsewhereStillClicks) {
  const WindowHandle w = OpenFolderWindow(0, 0, "D:\\*.*", -1);
  const WindowHandle button = FindControlByNumber(w, kIconiseButtonNumber);
  ASSERT_NE(button, kFailed);
  // Refusing activation lets the button be clicked without becoming the active window itself.
  EXPECT_EQ(SendMessage(button, MSG_QUERY_ACTIVATE, 0, 0), kRefused);
  EXPECT_EQ(SendMessage(button, MSG_KEY, 0x1C0D, 0), kDone);  // bubbled to the window
  SendMessage(button, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY, MakeLParam(44, 20));
  EXPECT_NE(Rec(w).state & kWindowVisible, 0);
  // The release does the work, wherever the pointer is by then; the press before it left the
  // window visible. The iconising is finished when SendMessage returns, so nothing is drained
  // here.
  SendMessage(button, MSG_MOUSE, MOUSE_UP << 8 | MOUSE_PRIMARY, MakeLParam(300, 300));
  EXPECT_EQ(Rec(w).state & kWindowVisible, 0);
  EXPECT_EQ(Block(Icon(1)).FolderWindow(), w);
  // The secondary button does nothing.
  const WindowHandle other = OpenFolderWindow(0, 0, "D:\\A\\*.*", -1);
  const WindowHandle other_button = FindControlByNumber(other, kIconiseButtonNumber);
  SendMessage(other_button, MSG_MOUSE, MOUSE_UP << 8 | 2, MakeLParam(300, 300));
  EXPECT_NE(Rec(other).state & kWindowVisible, 0);
}

// Each picture is a bevelled square (lit top and right, dark left and bottom, the other way
// round when pressed) with a sign of its own inside.
TEST(FrameButtonPictures, BevelledSquaresWithThreeDifferentSigns) {
  // Tiles run down each column first: x = 9, y = 10 is tile 1 * 2 + 1 = 3, row 2, bit 0x40. A
  // clear mask bit is a dark pixel and a set highlight bit a lit one.
  auto pixel = [](const Picture16& p, int x, int y, bool shadow) {
    const int tile = (x / 8) * 2 + y / 8;  // top-left, bottom-left, top-right, bottom-right
    const ReliefTile& t = p.tile[tile];
    const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
    return shadow ? (t.mask[y % 8] & bit) == 0 : (t.highlight[y % 8] & bit) != 0;
  };
  // The 14 by 14 pixels within the bevel as text, row by row. Shadow is tested first, so a pixel
  // that is both counts as 's'.
  auto inner = [&](const Picture16& p) {
    std::string s;
    for (int y = 1; y < 15; ++y)
      for (int x = 1; x < 15; ++x) s += pixel(p, x, y, true) ? 's' : pixel(p, x, y, false) ? 'H' : '.';
    return s;
  };
  const struct {
    const Picture16 *normal, *pressed;
  } sets[] = {{&kFilterButton, &kFilterButtonPressed},
              {&kIconiseButton, &kIconiseButtonPressed},
              {&kInvertButton, &kInvertButtonPressed}};
  for (const auto& s : sets) {
    // Corners are left out, since a lit and a dark edge can meet there.
    for (int i = 1; i < 15; ++i) {
      EXPECT_TRUE(pixel(*s.normal, i, 0, false));
      EXPECT_TRUE(pixel(*s.normal, 15, i, false));
      EXPECT_TRUE(pixel(*s.normal, 0, i, true));
      EXPECT_TRUE(pixel(*s.normal, i, 15, true));
      EXPECT_TRUE(pixel(*s.pressed, i, 0, true));
      EXPECT_TRUE(pixel(*s.pressed, 0, i, false));
    }
    // Pressing changes the bevel alone: the sign neither moves nor changes colour.
    EXPECT_EQ(inner(*s.normal), inner(*s.pressed));
    EXPECT_NE(inner(*s.normal), std::string(14 * 14, '.'));
  }
  EXPECT_NE(inner(kFilterButton), inner(kIconiseButton));
  EXPECT_NE(inner(kIconiseButton), inner(kInvertButton));
  EXPECT_NE(inner(kFilterButton), inner(kInvertButton));
}

}  // namespace
