/*
 * Drives folder windows and the desktop with synthetic mouse messages and checks what comes out:
 * selections, the drag frame in video memory, copies and deletions on a DOS drive, launches, and
 * the path edit in the title strip. Small handlers registered on the window classes write what
 * reaches them into the globals at the top, which SetUp empties again. A release or double click
 * only posts its follow-up work, so a test either takes the queue out to look at it or delivers it
 * to see the effect. Boxes, dialogs and edits run inside the call that opens them, so their
 * answers and script steps must be queued before the gesture.
 */
#include "shell/folder_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "shell/desktop_icon.h"
#include "shell/folder_class.h"
#include "shell/folder_view.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "tests/shell/folder_fixture.h"
#include "tests/window/modal_fixture.h"
#include "window/list_box.h"

namespace {

using namespace std::string_literals;
using modaltest::g_field_text;
using modaltest::g_script;
using wintest::MouseAt;
using wintest::MouseWord;

constexpr uint16_t kEnter = 0x0D, kEsc = 0x1B;

// A box answered from the queue (ID_CANCEL when it is empty); an answer with a text types it
// into the input line first.
struct BoxAnswer {
  int32_t result;
  std::string typed;
};
std::vector<std::string> g_boxes;  // "caption|text|input"
// Taken from the front, one for each box. A test that expects no box may leave its answer here,
// and SetUp clears it before the next test.
std::deque<BoxAnswer> g_answers;

// The box is logged before an answer is looked for, so one that no test prepared for still shows
// up in g_boxes and then returns as cancelled. The third part of the entry is the text the input
// line opened with. It is empty for a box without MB_INPUT, which is why expected error entries
// end in a bar.
int32_t AnswerBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags) {
  g_boxes.push_back(std::string(caption) + "|" + text + "|" + (input && (flags & MB_INPUT) ? input : ""));
  if (g_answers.empty()) return ID_CANCEL;
  // A copy, because pop_front destroys the element that front() refers to.
  const BoxAnswer a = g_answers.front();
  g_answers.pop_front();
  // With no typed text the proposed input stays as it is, so an OK accepts the target that the box
  // offered.
  if (input && !a.typed.empty()) std::snprintf(input, input_size, "%s", a.typed.c_str());
  return a.result;
}

// The folder keys' part in an edit: Enter ends it with 1, ESC with 2.
int32_t EditKeys(MessageFrame f) {
  // edit_state 0 means an edit is running, so keys for a window with any other state, or for a
  // window without a slot, are passed on. During an edit each key is consumed, also one that is
  // neither Enter nor ESC.
  if (f.instance == 0 || f.message != MSG_KEY) return kPassOn;
  const int slot = FindFolderSlot(wintest::TargetOf(f));
  if (slot < 0 || GetFolderSlot(slot).edit_state != 0) return kPassOn;
  if (f.wparam == kEnter) GetFolderSlot(slot).edit_state = 1;
  if (f.wparam == kEsc) GetFolderSlot(slot).edit_state = 2;
  return kDone;
}

// Copies of the repaint requests in order of arrival. They are kept by value because lparam only
// points at the sender's request.
std::vector<WindowRectRequest> g_invalidated;
int32_t InvalidateWatch(MessageFrame f) {
  if (f.message == WND_INVALIDATE)
    if (const auto* r = LParamToPtr<const WindowRectRequest>(f.lparam)) g_invalidated.push_back(*r);
  // Nothing is consumed here: watching must not change what happens to the request.
  return kPassOn;
}

// The launches that reached the menu bar, with the folder windows standing at the time.
struct Launch {
  std::string directory, program, file;
  // Lets a test prove an order: folders selected before a program must already stand when the
  // launch arrives.
  int folders;
};
std::vector<Launch> g_launches;
int32_t MenuBarProbe(MessageFrame f) {
  if (f.message != MENU_LAUNCH) return kPassOn;
  const auto* r = LParamToPtr<const LaunchRequest>(f.lparam);
  int folders = 0;
  // Slot 0 is left out. With the windows of W, D1 and D2 open the count is 3, although the desktop
  // stands as well.
  for (int i = 1; i < kFolderSlots; ++i) folders += GetFolderSlot(i).in_use != 0;
  g_launches.push_back({r->directory, r->program, r->file, folders});
  return kDone;
}

std::vector<FolderMenuCall> g_menus;
// Installed in place of the real folder menu through SetLateCall, so a test sees the window and
// position that the menu would get without a menu opening.
int32_t RecordMenu(LParam argument) {
  g_menus.push_back(*LParamToPtr<const FolderMenuCall>(argument));
  return kDone;
}

struct Point {
  int16_t x, y;
};

// A program with the window manager, the folder classes, the dialogs' classes with a
// stand-in input line and a scripted event source; drive A: holds the desktop directory
// A:\DESK\ and the dust directory A:\DUST\. The desktop stands; boxes are answered from
// g_answers.
class FolderMouseTest : public modaltest::ModalTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    // The directories and the INI file come before the desktop window, which finds them in place
    // when it is created.
    for (const char* dir : {"DESK", "DUST", "ICONS"}) std::filesystem::create_directories(A(dir));
    HostWrite(A("NAVORA.INI"), foldertest::kBaseIni);
    WithInputLine();
    RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
    RegisterClassProc(CLS_DESKTOP_ICON, -1, DesktopIconProc);
    ResetInputService();
    RegisterClassProc(SVC_INPUT, -1, MouseInputProc);
    RegisterClassProc(SVC_WINDOW, -1, InvalidateWatch);
    RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProbe);
    SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_DESKTOP, -1, FolderProc);
    RegisterClassProc(CLS_FOLDER, -1, FolderProc);
    SendToClass(CLS_FOLDER, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    // Joins the class after the create message above, so that message reaches FolderProc without
    // passing EditKeys.
    RegisterClassProc(CLS_FOLDER, -1, EditKeys);
    foldertest::InstallRecordedBoxes(AnswerBox);
    // These globals outlive a test, since the tests of one program run share a process. Without
    // the clearing, an unused answer or an old repaint would leak into the next test.
    g_boxes.clear();
    g_answers.clear();
    g_invalidated.clear();
    g_launches.clear();
    g_menus.clear();
    // The SHIFT state is a byte in emulated memory, so it is put in a known state before any click
    // reads it.
    SetShift(false);
    desktop_ = CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, 0x33, 0, 0);
    // A fatal failure in SetUp keeps the test body from running with an invalid desktop handle.
    ASSERT_NE(desktop_, kFailed);
  }
  void TearDown() override {
    // One test installs RecordMenu here. Taking it out for all of them keeps it from staying in
    // place for a later test.
    SetLateCall(LateCall::kShowFolderMenu, nullptr);
    ModalTest::TearDown();
  }

  static void SetShift(bool held) {
    // Writes the whole byte, so the other shift flags stored in it are cleared too.
    mem::Write8(0, keyboard::kShiftByte, held ? bios::kShiftShift : 0);
  }

  // A folder window of A:\dir with the files (a name ending in '\' a directory).
  WindowHandle Folder(const std::string& dir, const std::vector<std::string>& names) {
    // The directory may exist already: the path edit test opens the same one in each round. The
    // files are written before the window opens, so the list it builds contains them.
    std::filesystem::create_directories(A(dir));
    for (const std::string& n : names) {
      // The name must not be empty, as back() has no meaning on an empty string. The closing
      // backslash is only a marker and is cut off before the directory is made.
      if (n.back() == '\\')
        std::filesystem::create_directories(A(dir + "/" + n.substr(0, n.size() - 1)));
      else
        HostWrite(A(dir + "/" + n), "bytes of " + n);
    }
    return OpenFolderWindow(0, 0, ("A:\\" + dir + "\\*.*").c_str(), -1);
  }

  static int Slot(WindowHandle w) { return FindFolderSlot(w); }
  // The buffer starts empty, so a window that supplies no text gives an empty string rather than
  // leftover bytes.
  static std::string Text(WindowHandle w) {
    char text[kPathSize] = "";
    GetWindowText(w, 0, text, sizeof text);
    return text;
  }

  // The index of the item with that 8.3 name; -1 when the list has none.
  static int Item(WindowHandle w, const std::string& name) {
    // The window must own a folder slot, because the result of FindFolderSlot is used as an index
    // unchecked.
    const FolderSlot& s = GetFolderSlot(Slot(w));
    for (int n = 0; n < s.item_count; ++n) {
      FileItemInfo info;
      if (GetFileItemShort(s.list, n, &info) == 0 && name == info.name) return n;
    }
    return -1;
  }

  // The middle of the item's cell.
  static Point ItemPoint(WindowHandle w, int index) {
    // r holds left, top, right and bottom with the last pixel included, hence the + 1 for the
    // width. Items begin 8 pixels in and 16 down, and the cell sizes and row_offset count units of
    // 8 pixels. For a window at 16,16 with 3 columns and cells of 13 by 6, item 4 is in row 1,
    // column 1: x = 16 + 8 + 104 + 52 = 180 and y = 16 + 16 + 48 + 24 = 104.
    int16_t r[4];
    GetWindowRect(w, r);
    const FolderSlot& s = GetFolderSlot(Slot(w));
    const int columns = GetFolderColumns(Slot(w), r[2] - r[0] + 1);
    // Counted from the first item shown. An index before first_item, or the -1 of a name that was
    // not found, makes this negative and the point then lies outside the item's cell.
    const int rel = index - s.first_item;
    return {static_cast<int16_t>(r[0] + 8 + 8 * s.cell_w * (rel % columns) + 4 * s.cell_w),
            static_cast<int16_t>(r[1] + 16 + 8 * (s.cell_h * (rel / columns) - s.row_offset) + 4 * s.cell_h)};
  }
  static Point ItemPoint(WindowHandle w, const std::string& name) { return ItemPoint(w, Item(w, name)); }

  static void Mouse(WindowHandle w, uint16_t event, Point p, uint16_t button = MOUSE_PRIMARY) {
    // The input service keeps where the last release was.
    if (event == MOUSE_UP) SetClickPos(p.x, p.y);
    // The event and the button share wparam and the position travels in lparam. SHIFT is not part
    // of the message, so SetShift has to be called before it is sent.
    SendMessage(w, MSG_MOUSE, MouseWord(event, button), MouseAt(p.x, p.y));
  }
  static void Click(WindowHandle w, Point p) {
    Mouse(w, MOUSE_DOWN, p);
    Mouse(w, MOUSE_UP, p);
  }
  // A press on from, a move by one pixel (which arms the drag) and one onto to, the release.
  static void Drag(WindowHandle w, Point from, Point to) {
    Mouse(w, MOUSE_DOWN, from);
    Mouse(w, MOUSE_DRAG, {static_cast<int16_t>(from.x + 1), from.y});
    // The first drag message after a press only arms the frame, so the jump to the target has to
    // be a second one. With a single drag message the release would drop nothing.
    Mouse(w, MOUSE_DRAG, to);
    Mouse(w, MOUSE_UP, to);
  }

  // The 8.3 names of the selected items, in list order, blank-separated.
  static std::string Selected(WindowHandle w) {
    // Reads the selection flags straight from the list, so ".." appears here when its flag is set,
    // even though the window's own state query reports it as not selected.
    const FolderSlot& s = GetFolderSlot(Slot(w));
    std::string out;
    for (int n = 0; n < s.item_count; ++n) {
      FileItemInfo info;
      if (GetFileItemShort(s.list, n, &info) == 0 && info.selection) out += (out.empty() ? "" : " ") + std::string(info.name);
    }
    return out;
  }

  // Takes every posted message out of the queue.
  static std::vector<std::pair<WindowHandle, uint16_t>> TakePosted() {
    // Keeps the target and the message and lets wparam and lparam go. Tests also call it just to
    // throw away what opening a window has posted, so that a later look at the queue shows the
    // gesture's messages alone.
    std::vector<std::pair<WindowHandle, uint16_t>> out;
    WindowHandle target = 0;
    uint16_t message = 0, wparam = 0;
    LParam lparam = 0;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) out.emplace_back(target, message);
    return out;
  }
  // Delivers the posted messages as the main loop would.
  static void DeliverPosted() {
    // Runs until the queue is empty, so messages posted by the handlers during delivery are
    // delivered as well.
    WindowHandle target = 0;
    uint16_t message = 0, wparam = 0;
    LParam lparam = 0;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }

  WindowHandle desktop_ = 0;
};

// --- Selection -------------------------------------------------------------------------------

TEST_F(FolderMouseTest, ClicksShiftClicksPressesAndATinyDragSelectAsTheButtonGoesUp) {
  const WindowHandle w = Folder("SEL", {"A.TXT", "B.TXT", "C.TXT", "D.TXT"});
  TakePosted();
  // One gesture step per row: the event on an item, dx pixels right of the cell's middle, with or
  // without SHIFT, and the selection that must stand straight after it. The rows build on each
  // other, so moving one changes the meaning of those below it.
  const struct {
    uint16_t event;
    const char* item;
    int dx;
    bool shift;
    const char* selected;
  } steps[] = {
      {MOUSE_DOWN, "A.TXT", 0, false, ""},  // a press changes nothing
      {MOUSE_UP, "A.TXT", 0, false, "A.TXT"},
      {MOUSE_DOWN, "B.TXT", 0, true, "A.TXT"},
      {MOUSE_UP, "B.TXT", 0, true, "A.TXT B.TXT"},
      {MOUSE_DOWN, "C.TXT", 0, true, "A.TXT B.TXT"},
      {MOUSE_UP, "C.TXT", 0, true, "A.TXT B.TXT C.TXT"},
      {MOUSE_DOWN, "D.TXT", 0, false, "A.TXT B.TXT C.TXT"},
      {MOUSE_UP, "D.TXT", 0, false, "D.TXT"},  // a plain click leaves D alone
      {MOUSE_DOWN, "D.TXT", 0, false, "D.TXT"},
      {MOUSE_UP, "D.TXT", 0, false, ""},  // and a second one clears it
      // A press and a one-pixel drag arm the drag, selecting the item; the release drops
      // nothing.
      {MOUSE_DOWN, "B.TXT", 0, false, ""},
      {MOUSE_DRAG, "B.TXT", 1, false, "B.TXT"},
      {MOUSE_UP, "B.TXT", 1, false, "B.TXT"},
      // After a SHIFT release the next drag adds its item to the selection.
      {MOUSE_DOWN, "C.TXT", 0, true, "B.TXT"},
      {MOUSE_UP, "C.TXT", 0, true, "B.TXT C.TXT"},
      {MOUSE_DOWN, "A.TXT", 0, false, "B.TXT C.TXT"},
      {MOUSE_DRAG, "A.TXT", 1, false, "A.TXT B.TXT C.TXT"},
      {MOUSE_UP, "A.TXT", 1, false, "A.TXT B.TXT C.TXT"},
      // That plain release ended it: the next drag selects its item alone.
      {MOUSE_DOWN, "D.TXT", 0, false, "A.TXT B.TXT C.TXT"},
      {MOUSE_DRAG, "D.TXT", 1, false, "D.TXT"},
      {MOUSE_UP, "D.TXT", 1, false, "D.TXT"},
  };
  // Taken before the steps. The drag frame is drawn into these planes, so an unchanged copy at the
  // end shows that the one-pixel drags armed it without drawing it.
  const std::vector<uint8_t> planes = wintest::Planes();
  for (const auto& s : steps) {
    SetShift(s.shift);
    Point p = ItemPoint(w, s.item);
    p.x = static_cast<int16_t>(p.x + s.dx);
    Mouse(w, s.event, p);
    EXPECT_EQ(Selected(w), s.selected) << s.event << " " << s.item;
  }
  EXPECT_EQ(wintest::Planes(), planes);  // no frame was ever drawn
  EXPECT_TRUE(TakePosted().empty());     // nor anything dropped
  EXPECT_FALSE(FolderState().drag.active || FolderState().drag.pressed);
  // Between the items a click changes nothing.
  SetShift(false);
  // In a window at 16,16 this is row 3, column 1: (200 - 32) / 48 = 3 and (200 - 24) / 104 = 1.
  // That would be item 10, and the list has five with "..", so there is nothing under the pointer.
  Click(w, {200, 200});
  EXPECT_EQ(Selected(w), "D.TXT");
}

TEST_F(FolderMouseTest, ADoubleClickSelectsItsItemAndOpensTheSelectionNothingBetweenItems) {
  const WindowHandle w = Folder("SEL", {"A.TXT", "B.TXT"});
  TakePosted();
  const Point b = ItemPoint(w, "B.TXT");
  Click(w, ItemPoint(w, "A.TXT"));
  SetShift(true);
  Click(w, b);  // B toggled off again by the double click's first half
  Mouse(w, MOUSE_DOUBLE_CLICK, b);
  // The double click sets its item instead of flipping it. After the SHIFT click B.TXT is already
  // selected, so a flip would leave A.TXT alone.
  EXPECT_EQ(Selected(w), "A.TXT B.TXT");
  using Posted = std::vector<std::pair<WindowHandle, uint16_t>>;
  // Opening is posted, not done inside the mouse message. Comparing the whole queue also shows
  // that the request goes out once.
  EXPECT_EQ(TakePosted(), (Posted{{w, FOLDER_OPEN_SELECTED}}));
  SetShift(false);
  Mouse(w, MOUSE_DOUBLE_CLICK, {200, 200});
  EXPECT_TRUE(TakePosted().empty());
  // Between the items the double click neither opens anything nor clears what was selected.
  EXPECT_EQ(Selected(w), "A.TXT B.TXT");
}

TEST_F(FolderMouseTest, SelectionRepaintsOnlyTheNameStripsOfVisibleItems) {
  // Twenty files and ".." make 21 items, more than the window shows, so some selected items lie
  // above the view and some below it.
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("F" + std::to_string(10 + i) + ".TXT");
  const WindowHandle w = Folder("MANY", names);
  const int slot = Slot(w);
  FolderSlot& s = GetFolderSlot(slot);
  // One row scrolled away: 3 columns, 4 full rows; the items from 3 on show, 3 to 17 with
  // the row half under the status line.
  s.first_item = 3;
  // The name takes the lowest 16 pixels of a 48-pixel cell. Item 10 is rel 7, so row 2 and column
  // 1: x = 16 + 8 + 104 = 128 and y = 16 + 48 * 3 = 160. The rows start at 32, so that cell ends
  // at 176 and its strip begins 16 above.
  const auto strip = [&](int index) {
    const int rel = index - 3;
    return std::tuple{static_cast<int16_t>(16 + 8 + 104 * (rel % 3)), static_cast<int16_t>(16 + 48 * (rel / 3 + 1)),
                      int16_t{104}, int16_t{16}};
  };
  // Collects the repaints since the last call into a set, so their order and any repetition do not
  // matter, and empties the log for the next check.
  const auto strips = [&] {
    std::set<std::tuple<int16_t, int16_t, int16_t, int16_t>> out;
    for (const WindowRectRequest& r : g_invalidated) {
      EXPECT_EQ(r.handle, w);
      out.insert({r.x, r.y, r.w, r.h});
    }
    g_invalidated.clear();
    return out;
  };
  // Sets the list's flags directly and then clears the log, so the next strips() shows the
  // repaints of the call under test alone.
  const auto select_only = [&](std::initializer_list<int> items) {
    for (int i = 0; i < s.item_count; ++i) SetItemSelected(s.list, i, 0);
    for (int i : items) SetItemSelected(s.list, i, 1);
    g_invalidated.clear();
  };
  // Item 1 is above the view and 19 below it: both lose their selection without a repaint. 10, 16
  // and 17 are shown and get one for going off, 5 gets one for coming on.
  select_only({1, 10, 16, 17, 19});
  const Point p = ItemPoint(w, 5);
  // The point is passed as y before x, after the window's rectangle as left, top, width and
  // height.
  EXPECT_EQ(SelectItemAtPoint(w, slot, 16, 16, 424, 232, p.y, p.x, false, false), 0);
  EXPECT_EQ(strips(), (std::set{strip(5), strip(10), strip(16), strip(17)}));
  EXPECT_EQ(GetItemSelected(s.list, 1), 0);
  EXPECT_EQ(GetItemSelected(s.list, 5), 1);
  select_only({1, 10, 14, 15, 19});
  EXPECT_EQ(SelectItemAtIndex(w, slot, 16, 16, 424, 232, 6, false), 0);
  // Selecting by index repaints less than selecting by point: item 15, in the row half under the
  // status line, is deselected but gets no strip. Here the full rows count, items 3 to 14.
  EXPECT_EQ(strips(), (std::set{strip(6), strip(10), strip(14)}));
  EXPECT_EQ(GetItemSelected(s.list, 15), 0);
  EXPECT_EQ(GetItemSelected(s.list, 6), 1);
  // With extend nothing else changes, and the index flips its item back.
  SetItemSelected(s.list, 10, 1);
  g_invalidated.clear();
  EXPECT_EQ(SelectItemAtIndex(w, slot, 16, 16, 424, 232, 6, true), 0);
  EXPECT_EQ(strips(), (std::set{strip(6)}));
  EXPECT_EQ(GetItemSelected(s.list, 6), 0);
  EXPECT_EQ(GetItemSelected(s.list, 10), 1);
  // No item under the point: nothing at all.
  EXPECT_EQ(SelectItemAtPoint(w, slot, 16, 16, 424, 232, 20, 100, false, true), -1);
  // The point has y 20, inside the title strip and above the first row at 32. The call returns -1
  // and leaves even the old selection standing.
  EXPECT_TRUE(strips().empty());
  EXPECT_EQ(GetItemSelected(s.list, 10), 1);
}

TEST_F(FolderMouseTest, InvertFlipsEveryItemButDotDotIsNeverReportedSelected) {
  const WindowHandle w = Folder("INV", {"A.TXT", "B.TXT", "C.TXT"});
  const int slot = Slot(w);
  const FolderSlot& s = GetFolderSlot(slot);
  SetItemSelected(s.list, Item(w, "B.TXT"), 1);
  g_invalidated.clear();
  // A button reports a click with its own handle in lparam, so sending this to the folder window
  // is the same as pressing Invert.
  SendMessage(w, CTL_CLICKED, 0, FindControlByNumber(w, kInvertButtonNumber));
  // The list's own flags were flipped for "..", too. The queries below hide that: the state of
  // ".." reads as not selected and the count is 2, not 3.
  EXPECT_EQ(Selected(w), ".. A.TXT C.TXT");
  EXPECT_EQ(s.extend, 1);
  ASSERT_FALSE(g_invalidated.empty());
  // Invert repaints the full width and height of the window in one request, unlike the single name
  // strips of a click.
  EXPECT_EQ(g_invalidated.back().x, 16);
  EXPECT_EQ(g_invalidated.back().w, 424);
  EXPECT_EQ(g_invalidated.back().h, 232);
  int16_t index = -1, cursor = 0, first = 0;
  ItemState state{};
  EXPECT_EQ(GetListItemState(w, static_cast<int16_t>(Item(w, "..")), &state), 0);
  EXPECT_EQ(state.selected, 0);
  EXPECT_EQ(CountSelectedItems(w, &index, &state), 2);
  // With several items selected the count hands back the index of the last one, C.TXT, while the
  // first selected one, A.TXT, comes from GetCursorAndFirstSelected below.
  EXPECT_EQ(index, Item(w, "C.TXT"));
  GetCursorAndFirstSelected(w, &cursor, &first);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(first, Item(w, "A.TXT"));
  SendMessage(w, CTL_CLICKED, 0, FindControlByNumber(w, kInvertButtonNumber));
  // A second invert restores the start exactly. That includes "..", whose flag goes off again.
  EXPECT_EQ(Selected(w), "B.TXT");
  EXPECT_EQ(CountSelectedItems(w, &index, &state), 1);
  EXPECT_EQ(index, Item(w, "B.TXT"));
  SetItemSelected(s.list, Item(w, "B.TXT"), 0);
  // A value that no item of this list has, to show that a count of 0 leaves the caller's index
  // untouched. A caller must look at the count before using it.
  index = 77;
  EXPECT_EQ(CountSelectedItems(w, &index, &state), 0);
  EXPECT_EQ(index, 77);
  GetCursorAndFirstSelected(w, &cursor, &first);
  EXPECT_EQ(first, -1);
}

// --- The drag frame --------------------------------------------------------------------------

TEST_F(FolderMouseTest, TheArmedFrameIsTheCellUnderThePointerAndFollowsItByTheGrabOffsets) {
  const WindowHandle w = Folder("DRAG", {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"});
  // Scrolls the rows up by 2 * 8 = 16 pixels. The second row then covers y 64 to 112, and the
  // press at y 80 falls into it.
  GetFolderSlot(Slot(w)).row_offset = 2;
  // A reference to the live state, so the checks below see each change without fetching it again.
  const FolderDrag& d = FolderState().drag;
  const std::vector<uint8_t> before = wintest::Planes();
  Mouse(w, MOUSE_DOWN, {100, 80});
  EXPECT_TRUE(d.pressed);
  EXPECT_FALSE(d.active);
  Mouse(w, MOUSE_DRAG, {100, 80});
  EXPECT_TRUE(d.active && d.pressed);
  // The frame starts at the window's left edge, not at the cell's: 16 to 128 is the 8-pixel margin
  // and one cell of 104. From 64 to 112 is the cell's height of 48.
  EXPECT_EQ((std::vector<int>{d.x1, d.y1, d.x2, d.y2}), (std::vector<int>{16, 64, 128, 112}));
  // The grab offsets are the pointer minus each edge: 100 - 16 = 84, 80 - 64 = 16, 100 - 128 = -28
  // and 80 - 112 = -32.
  EXPECT_EQ((std::vector<int>{d.grab[0], d.grab[1], d.grab[2], d.grab[3]}), (std::vector<int>{84, 16, -28, -32}));
  EXPECT_EQ(wintest::Planes(), before);  // armed, not drawn
  Mouse(w, MOUSE_DRAG, {150, 120});
  EXPECT_FALSE(d.pressed);
  // Each edge is the new pointer minus its grab offset: 150 - 84 = 66, 120 - 16 = 104, 150 + 28 =
  // 178 and 120 + 32 = 152. The size stays at 112 by 48.
  EXPECT_EQ((std::vector<int>{d.x1, d.y1, d.x2, d.y2}), (std::vector<int>{66, 104, 178, 152}));
  // The frame is XORed into plane 3 alone, on byte columns 8 to 22.
  const std::vector<uint8_t> drawn = wintest::Planes();
  for (int plane : {0, 1, 2})
    EXPECT_TRUE(std::equal(drawn.begin() + plane * 32000, drawn.begin() + (plane + 1) * 32000, before.begin() + plane * 32000));
  // A plane has 400 rows of 80 bytes, 32000 in all, with 8 pixels to a byte. The XOR of the two
  // pictures gives the bits that the frame flipped.
  const auto plane3 = [](const std::vector<uint8_t>& p, int x, int y) { return p[3 * 32000 + y * 80 + x / 8]; };
  EXPECT_EQ(plane3(drawn, 100, 104) ^ plane3(before, 100, 104), 0xFF);
  EXPECT_EQ(plane3(drawn, 100, 152) ^ plane3(before, 100, 152), 0xFF);
  // At the corners the sides cross the lines.
  EXPECT_EQ(plane3(drawn, 66, 104) ^ plane3(before, 66, 104), 0x7F);
  // A corner byte is hit twice: the line flips all of 0xFF and the side flips its own bit back.
  // That leaves 0xFF ^ 0x80 = 0x7F on the left and 0xFF ^ 0x01 = 0xFE on the right.
  EXPECT_EQ(plane3(drawn, 178, 152) ^ plane3(before, 178, 152), 0xFE);
  // The sides sit on byte borders, not on the exact x. The byte that holds x 66 starts at 64 and
  // its first pixel is set; the byte that holds 178 ends at 183 and its last pixel is set.
  EXPECT_EQ(plane3(drawn, 66, 128) ^ plane3(before, 66, 128), 0x80);
  EXPECT_EQ(plane3(drawn, 178, 128) ^ plane3(before, 178, 128), 0x01);
  EXPECT_EQ(plane3(drawn, 100, 128), plane3(before, 100, 128));
  // The same place again draws nothing more.
  Mouse(w, MOUSE_DRAG, {150, 120});
  // Drawing by XOR twice in one place would erase the frame, so a drag message without movement
  // must leave the planes alone.
  EXPECT_EQ(wintest::Planes(), drawn);
  // Released over its own window: the frame goes and nothing is dropped.
  TakePosted();
  Mouse(w, MOUSE_UP, {150, 120});
  // Byte for byte the picture from before the drag: a second XOR at the same place restores what
  // lay under the frame.
  EXPECT_EQ(wintest::Planes(), before);
  EXPECT_TRUE(TakePosted().empty());
  EXPECT_FALSE(d.active);
}

TEST_F(FolderMouseTest, TheSecondaryButtonEndsADragAndPopsTheFolderMenuUpUnlessAnEditIsOpen) {
  SetLateCall(LateCall::kShowFolderMenu, RecordMenu);
  const WindowHandle w = Folder("MENU", {"A.TXT"});
  const std::vector<uint8_t> before = wintest::Planes();
  const Point a = ItemPoint(w, "A.TXT");
  Mouse(w, MOUSE_DOWN, a);
  Mouse(w, MOUSE_DRAG, {static_cast<int16_t>(a.x + 1), a.y});
  Mouse(w, MOUSE_DRAG, {200, 150});
  // Makes sure that a frame really is on screen, so that its disappearance below means something.
  EXPECT_NE(wintest::Planes(), before);
  Mouse(w, MOUSE_DOWN, {200, 150}, MOUSE_SECONDARY);  // only the release acts
  EXPECT_TRUE(g_menus.empty());
  Mouse(w, MOUSE_UP, {200, 150}, MOUSE_SECONDARY);
  EXPECT_EQ(wintest::Planes(), before);
  EXPECT_FALSE(FolderState().drag.active);
  ASSERT_EQ(g_menus.size(), 1u);
  EXPECT_EQ(g_menus[0].window, w);
  EXPECT_EQ(g_menus[0].x, 200);
  EXPECT_EQ(g_menus[0].y, 150);
  // The window the menu was opened for is kept in the shared folder state, and it changes with the
  // next menu.
  EXPECT_EQ(FolderState().menu_target, w);
  // The desktop has the same menu.
  Mouse(desktop_, MOUSE_UP, {300, 350}, MOUSE_SECONDARY);
  ASSERT_EQ(g_menus.size(), 2u);
  EXPECT_EQ(g_menus[1].window, desktop_);
  EXPECT_EQ(FolderState().menu_target, desktop_);
  // While the path edit or the command line is open the pointer does nothing in the window.
  GetFolderSlot(Slot(w)).edit_state = 0;
  Mouse(w, MOUSE_UP, {200, 150}, MOUSE_SECONDARY);
  Click(w, a);
  EXPECT_EQ(g_menus.size(), 2u);
  // A.TXT was selected when the drag was armed. A plain click on an item selected alone would
  // clear it, so an unchanged selection shows that the click was ignored.
  EXPECT_EQ(Selected(w), "A.TXT");
  // Back to a value that means no edit is running, the same one that ESC leaves, so that the
  // teardown finds an ordinary window.
  GetFolderSlot(Slot(w)).edit_state = 2;
}

// --- Drops -------------------------------------------------------------------------------------

enum class Spot { kReceiver, kDustBag, kDriveIcon };

// A:\X holds MEMO.TXT ("memo bytes") and SUB\IN.TXT, SUB\DEEP\LOW.TXT; A:\Y is empty. The
// sender's files are made in its directory; the items named in dragged are clicked (with SHIFT
// when there are several) and the last one is dragged to the spot.
struct DropCase {
  const char* name;
  std::string sender;  // the sending folder's directory, "" the desktop
  // Made next to the fixed tree, each with the content "file " and its name.
  std::vector<std::string> files;
  // The order matters: the items are clicked in turn and the last one is the one grabbed.
  std::vector<std::string> dragged;
  std::string receiver;  // the receiving folder's directory, "" the desktop
  Spot spot;
  // Destroys the sender between the release and the delivery of the posted drop, when the drop
  // message still names its window.
  bool close_sender;
  BoxAnswer answer;  // of the copy box
  // The complete log in order, so an unexpected box fails the case just as a missing one does.
  std::vector<std::string> boxes;
  std::string dialog;  // "caption|target field" of the list dialog, which Enter runs
  // Looks at the drive after the drop. The class is only declared at this point, which is enough
  // for a reference in the signature.
  std::function<void(const class Drops&)> check;
};

// The checks in the table are lambdas outside the class, so they cannot use the protected helpers
// of the base. The public members here pass on what they need.
class Drops : public FolderMouseTest, public testing::WithParamInterface<DropCase> {
 public:
  std::string Dos(const std::string& path) const { return DosRead(path); }
  // Asks for the attributes instead of opening the path, so it answers for directories as well as
  // for files.
  bool Exists(const std::string& path) const {
    uint8_t attributes = 0;
    return dos::GetAttributes(path, &attributes) == dos::kOk;
  }
  std::string Host(const std::string& rel) const { return A(rel); }
  // The DOS date and time of a file, as a find reports them.
  static uint32_t Stamp(const std::string& path) {
    // The search fills this buffer with the file's entry. Attribute 0 matches ordinary files only,
    // so a directory gives 0 just like a missing file.
    uint8_t dta[dos::kFindDataSize] = {};
    dos::SetDta(dta, sizeof dta);
    if (dos::FindFirst(path, 0) != dos::kOk) return 0;
    // DOS stores both words low byte first. The date goes into the upper half and the time into
    // the lower, so one comparison covers both.
    return static_cast<uint32_t>(dta[dos::kFindDate] | dta[dos::kFindDate + 1] << 8) << 16 |
           static_cast<uint32_t>(dta[dos::kFindTime] | dta[dos::kFindTime + 1] << 8);
  }
};

// A place of the window that shows nothing but the window: its right edge above the status
// line.
Point OnWindow(WindowHandle w) {
  // In a window 424 pixels wide with 3 columns the cells end 8 + 312 = 320 from the left edge, and
  // this point lies 421 from it, clear of any item.
  int16_t r[4];
  GetWindowRect(w, r);
  return {static_cast<int16_t>(r[2] - 2), static_cast<int16_t>(r[3] - 40)};
}

TEST_P(Drops, Case) {
  const DropCase& c = GetParam();
  HostWrite(A("X/MEMO.TXT"), "memo bytes");
  HostWrite(A("X/SUB/IN.TXT"), "inside");
  HostWrite(A("X/SUB/DEEP/LOW.TXT"), "low");
  std::filesystem::create_directories(A("Y"));
  const std::string sender_dir = c.sender.empty() ? "A:\\DESK\\" : c.sender;
  // The path goes without its closing backslash. The result is not looked at because A:\X and
  // A:\DESK exist by now, while the directory of another sender is new.
  dos::MakeDir(sender_dir.substr(0, sender_dir.size() - 1));
  // Written through DOS, so the names stay in Shift JIS. 表 is 95 5C there: its second byte looks
  // like a backslash, and code that walks paths byte by byte would split the name.
  for (const std::string& n : c.files) ASSERT_EQ(DosWriteFile(sender_dir + n, "file " + n), dos::kOk);
  // The desktop was filled in SetUp, before these files existed, so it has to read its directory
  // again to list them.
  RefreshFolder(desktop_);
  const WindowHandle sender = c.sender.empty() ? desktop_ : OpenFolderWindow(0, 0, (c.sender + "*.*").c_str(), -1);
  ASSERT_NE(sender, kFailed);
  WindowHandle receiver = desktop_;
  if (!c.receiver.empty()) {
    // Drops "A:\" and turns the rest into a host path. The replacement works on single bytes, so a
    // receiver's name must not hold a Shift JIS character with trail byte 5C; the directories used
    // in the table are plain ASCII.
    std::string host = c.receiver.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    std::filesystem::create_directories(A(host));
    receiver = OpenFolderWindow(0, 0, (c.receiver + "*.*").c_str(), -1);
    ASSERT_NE(receiver, kFailed);
  }
  // SHIFT must be down for several items, or each click would drop the selection made by the one
  // before.
  SetShift(c.dragged.size() > 1);
  for (const std::string& n : c.dragged) {
    // A missing name would give index -1 and a click at a meaningless place, so the case stops
    // here with the name in the message.
    ASSERT_GE(Item(sender, n), 0) << n;
    Click(sender, ItemPoint(sender, n));
  }
  SetShift(false);
  // An empty receiver means the desktop itself, and this is the default spot. The dust bag and the
  // drive icon replace it below.
  Point spot = c.receiver.empty() ? Point{300, 350} : OnWindow(receiver);
  if (c.spot == Spot::kDustBag) {
    int16_t r[4];
    GetWindowRect(FindControlByNumber(desktop_, kDustBagNumber), r);
    spot = {static_cast<int16_t>(r[0] + 20), static_cast<int16_t>(r[1] + 20)};
  } else if (c.spot == Spot::kDriveIcon) {
    // The fixture's desktop gets its drive icon here, 48 by 48 at 592,64. The spot 600,80 is 8 and
    // 16 pixels inside it.
    ASSERT_NE(PutControl(desktop_, CLS_DESKTOP_ICON, kFirstDriveIconNumber, 592, 64, 48, 48), kFailed);
    spot = {600, 80};
  }
  std::string dialog;
  if (!c.dialog.empty()) {
    // Queued in advance because the list dialog runs inside the delivery below. The step runs
    // while the dialog is open, notes its caption and target field, and returns the dialog as the
    // window that Enter goes to.
    g_script.push_back({1,
                        [&] {
                          const WindowHandle box = modaltest::NewestModal();
                          char caption[kPathSize] = "";
                          GetWindowText(box, 0, caption, sizeof caption);
                          dialog = std::string(caption) + "|" + g_field_text[MakeControlHandle(box, 5, CLS_EDIT_FIELD)];
                          return box;
                        },
                        MSG_KEY, kEnter, 0});
  }
  // The cells of the screen say which window lies under the drop.
  RepaintScreen();
  // Anything posted while the windows were opened is discarded, so the delivery below handles what
  // the drag has posted.
  TakePosted();
  g_answers.push_back(c.answer);
  Drag(sender, ItemPoint(sender, c.dragged.back()), spot);
  if (c.close_sender) SendMessage(sender, MSG_DESTROY, 0, 0);
  // The copying happens here, not at the release: up to this point the drop is only a message in
  // the queue.
  DeliverPosted();
  EXPECT_EQ(g_boxes, c.boxes);
  EXPECT_EQ(dialog, c.dialog);
  // An unused step would mean that the expected dialog never asked for input.
  EXPECT_TRUE(g_script.empty());
  c.check(static_cast<const Drops&>(*this));
}

const std::string kCopy = "ファイル複写"_sj + std::string("|") + "コピー元："_sj;
// Error boxes have no input line, so a full entry is this, the message and a closing bar.
const std::string kError = "Error|";
INSTANTIATE_TEST_SUITE_P(
    FolderMouse, Drops,
    testing::Values(
        DropCase{"OneFileOkCopiesItWithItsTime", "A:\\X\\", {}, {"MEMO.TXT"}, "A:\\Y\\", Spot::kReceiver, false,
                 {ID_OK, ""}, {kCopy + "A:\\X\\MEMO.TXT|A:\\Y\\MEMO.TXT"}, "",
                 [](const Drops& run) {
                   EXPECT_EQ(run.Dos("A:\\Y\\MEMO.TXT"), "memo bytes");
                   // Stamp gives 0 for a file it cannot find. Without this check two failed
                   // lookups would compare as equal below.
                   EXPECT_NE(Drops::Stamp("A:\\X\\MEMO.TXT"), 0u);
                   EXPECT_EQ(Drops::Stamp("A:\\Y\\MEMO.TXT"), Drops::Stamp("A:\\X\\MEMO.TXT"));
                 }},
        DropCase{"CancelCopiesNothing", "A:\\X\\", {}, {"MEMO.TXT"}, "A:\\Y\\", Spot::kReceiver, false,
                 {ID_CANCEL, ""}, {kCopy + "A:\\X\\MEMO.TXT|A:\\Y\\MEMO.TXT"}, "",
                 [](const Drops& run) { EXPECT_FALSE(run.Exists("A:\\Y\\MEMO.TXT")); }},
        DropCase{"TheTypedTargetIsWhereItGoes", "A:\\X\\", {}, {"MEMO.TXT"}, "A:\\Y\\", Spot::kReceiver, false,
                 {ID_OK, "a:\\y\\other.txt"}, {kCopy + "A:\\X\\MEMO.TXT|A:\\Y\\MEMO.TXT"}, "",
                 [](const Drops& run) {
                   EXPECT_EQ(run.Dos("A:\\Y\\OTHER.TXT"), "memo bytes");
                   // The typed path replaces the proposed target, so the file must not turn up
                   // under both names.
                   EXPECT_FALSE(run.Exists("A:\\Y\\MEMO.TXT"));
                 }},
        DropCase{"OntoASecondWindowOfItsDirectoryIsRefused", "A:\\X\\", {}, {"MEMO.TXT"}, "A:\\X\\", Spot::kReceiver,
                 false, {ID_OK, ""},
                 {kCopy + "A:\\X\\MEMO.TXT|A:\\X\\MEMO.TXT", kError + "Cannot Copy File Onto Itself|"}, "",
                 [](const Drops& run) { EXPECT_EQ(run.Dos("A:\\X\\MEMO.TXT"), "memo bytes"); }},
        DropCase{"ADirectoryIsMadeAndItsTreeCopiedIntoIt", "A:\\X\\", {}, {"SUB"}, "A:\\Y\\", Spot::kReceiver, false,
                 {ID_OK, ""}, {kCopy + "A:\\X\\SUB|A:\\Y\\SUB"}, "",
                 [](const Drops& run) {
                   EXPECT_EQ(run.Dos("A:\\Y\\SUB\\IN.TXT"), "inside");
                   EXPECT_EQ(run.Dos("A:\\Y\\SUB\\DEEP\\LOW.TXT"), "low");
                 }},
        DropCase{"ADirectoryIntoItsOwnTreeIsRefusedWithNothingMade", "A:\\X\\", {}, {"SUB"}, "A:\\X\\SUB\\DEEP\\",
                 Spot::kReceiver, false, {ID_OK, ""},
                 {kCopy + "A:\\X\\SUB|A:\\X\\SUB\\DEEP\\SUB", kError + "Cannot Copy Directory Into Itself|"}, "",
                 [](const Drops& run) { EXPECT_FALSE(run.Exists("A:\\X\\SUB\\DEEP\\SUB")); }},
        DropCase{"TwoFilesGoToTheCopyDialogWithTheReceiversDirectory", "A:\\X\\", {"TWO.TXT"}, {"TWO.TXT", "MEMO.TXT"},
                 "A:\\Y\\", Spot::kReceiver, false, {ID_CANCEL, ""}, {}, "ファイル複写"_sj + std::string("|A:\\Y"),
                 [](const Drops& run) {
                   // Two selected items bypass the copy box: the case expects no box, its queued
                   // ID_CANCEL stays unused, and Enter in the list dialog starts the copying.
                   EXPECT_EQ(run.Dos("A:\\Y\\MEMO.TXT"), "memo bytes");
                   EXPECT_EQ(run.Dos("A:\\Y\\TWO.TXT"), "file TWO.TXT");
                 }},
        DropCase{"DesktopFilesOntoTheBagGoThroughTheDustDialog", "", {"OLD.TXT"}, {"OLD.TXT"}, "", Spot::kDustBag, false,
                 {ID_CANCEL, ""}, {}, "ごみ袋"_sj + std::string("|"),
                 [](const Drops& run) {
                   EXPECT_FALSE(run.Exists("A:\\DESK\\OLD.TXT"));
                   // Checks only that something arrived in the dust directory, without depending
                   // on the name it is kept under.
                   EXPECT_FALSE(std::filesystem::is_empty(run.Host("DUST")));
                 }},
        DropCase{"ADriveIconTakesItIntoTheDesktopDirectory", "A:\\X\\", {}, {"MEMO.TXT"}, "", Spot::kDriveIcon, false,
                 {ID_OK, ""}, {kCopy + "A:\\X\\MEMO.TXT|A:\\DESK\\MEMO.TXT"}, "",
                 [](const Drops& run) { EXPECT_EQ(run.Dos("A:\\DESK\\MEMO.TXT"), "memo bytes"); }},
        DropCase{"ASenderClosedFirstDropsNothing", "A:\\X\\", {}, {"MEMO.TXT"}, "A:\\Y\\", Spot::kReceiver, true,
                 {ID_OK, ""}, {}, "", [](const Drops& run) { EXPECT_FALSE(run.Exists("A:\\Y\\MEMO.TXT")); }},
        DropCase{"ANameWithTrailBytes5CKeepsItsCharactersWhole", "A:\\"s + "予定"_sj + "\\", {"表.TXT"_sj},
                 {"表.TXT"_sj}, "A:\\WORK\\", Spot::kReceiver, false, {ID_OK, ""},
                 {kCopy + "A:\\" + "予定"_sj + "\\" + "表.TXT"_sj + "|A:\\WORK\\" + "表.TXT"_sj}, "",
                 [](const Drops& run) { EXPECT_EQ(run.Dos("A:\\WORK\\"s + "表.TXT"_sj), "file "s + "表.TXT"_sj); }}),
    [](const testing::TestParamInfo<DropCase>& row) { return std::string(row.param.name); });

// A window that answers for its items as a folder does, with one selected item whose name
// is long.
int32_t LongNameSender(MessageFrame f) {
  if (f.instance == 0 || f.message == MSG_CREATE) return kDone;
  if (f.message == CTL_GET_ITEM_STATE) {
    // Only item 0 exists. The failure for higher indexes is how a caller walking the items finds
    // the end.
    if (f.wparam > 0) return kFailed;
    *LParamToPtr<ItemState>(f.lparam) = {0x20, 1};
    return kDone;
  }
  if (f.message == CTL_GET_STRING) {
    if (f.wparam > 0) return kFailed;
    const auto* out = LParamToPtr<TextBuffer>(f.lparam);
    // The name is 124 characters long. Behind the receiver's "A:\Y\" it makes 5 + 124 = 129, one
    // past the limit of 128.
    std::snprintf(out->data, out->capacity, "A:\\X\\%s", std::string(124, 'N').c_str());
    return kDone;
  }
  return f.message == MSG_DESTROY ? (DestroyWindow(wintest::TargetOf(f)), kDone) : kPassOn;
}

TEST_F(FolderMouseTest, ADropWhoseTargetWouldPass128CharactersIsRefusedBeforeTheBox) {
  const WindowHandle y = Folder("Y", {});
  constexpr int16_t kSenderClass = 300;
  RegisterClassProc(kSenderClass, -1, LongNameSender);
  const WindowHandle sender = CreateWindow(kSenderClass, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0);
  ASSERT_NE(sender, kFailed);
  GetFolderSlot(9).in_use = -1;
  GetFolderSlot(9).window = sender;
  RepaintScreen();
  const Point spot = OnWindow(y);
  // The receiver takes the place of the drop from the last release, which no mouse message has set
  // here.
  SetClickPos(spot.x, spot.y);
  SendMessage(y, MSG_DROP_ITEMS, 1, sender);
  // No copy box: only the refusal.
  EXPECT_EQ(g_boxes, (std::vector<std::string>{kError + "Cannot Open File|"}));
  // The slot table is shared, so the forged entry must go before the teardown and the next test.
  GetFolderSlot(9) = FolderSlot{};
}

// --- Opening the selection ---------------------------------------------------------------------

TEST_F(FolderMouseTest, TwoFoldersOpenThenTheProgramLaunchesAndTheNextOneAfterTheRestart) {
  // Files with and without a program, and a group file that stands for a command.
  HostWrite(A("W/ZED.PGP"), "Editor\nAPL.ICO\nA:\\BIN\\EDIT.EXE NOTES.TXT\n");
  const WindowHandle w = Folder("W", {"D1\\", "D2\\", "P.EXE", "R.TXT", "S.TXT"});
  // The walk follows the list order. These two checks pin what the expectations below depend on:
  // folders before files, and the group file after R.TXT.
  ASSERT_LT(Item(w, "D2"), Item(w, "P.EXE"));
  ASSERT_LT(Item(w, "R.TXT"), Item(w, "ZED.PGP"));
  LinkTable& links = CurrentLinkTable();
  std::snprintf(links.apps[1], kLinkNameSize, "VIEW.EXE");
  links.app_count = 2;
  // Moves the existing rows up by one, so that the new *.TXT row stands in front of them. The
  // ranges overlap, hence memmove. The table must have room for one more row.
  std::memmove(&links.file_rows[1], &links.file_rows[0], sizeof(AssocRow) * links.file_count);
  links.file_rows[0] = AssocRow{"*.TXT", 1, 1};
  ++links.file_count;
  const FolderSlot& s = GetFolderSlot(Slot(w));
  // S.TXT stays unselected to show that the walk passes over it although it has a program, too.
  for (const char* n : {"D1", "D2", "P.EXE", "R.TXT", "ZED.PGP"}) SetItemSelected(s.list, Item(w, n), 1);
  const int p = Item(w, "P.EXE");
  SendMessage(w, FOLDER_OPEN_SELECTED, 0, 0);
  // Both folders opened, each in a window of its own, before the launch.
  std::vector<std::string> opened;
  // Starts at slot 2, since the window of W itself holds slot 1.
  for (int i = 2; i < kFolderSlots; ++i)
    if (GetFolderSlot(i).in_use) opened.push_back(Text(GetFolderSlot(i).window));
  EXPECT_EQ(opened, (std::vector<std::string>{"A:\\W\\D1\\*.*", "A:\\W\\D2\\*.*"}));
  // One launch although three files are selected: the walk stops at the first file it launches and
  // keeps its place for the next message.
  ASSERT_EQ(g_launches.size(), 1u);
  EXPECT_EQ((std::vector<std::string>{g_launches[0].directory, g_launches[0].program, g_launches[0].file}),
            (std::vector<std::string>{"A:\\W\\", "", "P.EXE"}));
  EXPECT_EQ(g_launches[0].folders, 3);
  // The walk's place and the zoom point, the item's cell, wait for the restart.
  EXPECT_EQ(FolderState().open_walk_index, p + 1);
  EXPECT_EQ(FolderState().open_walk_window, w);
  const Point at = ItemPoint(w, p);
  // ItemPoint gives the middle of the cell. The zoom point is 4 pixels left of that and half a
  // cell height, 24, above it, on the cell's top edge.
  EXPECT_EQ(FolderState().zoom_x, at.x - 4);
  EXPECT_EQ(FolderState().zoom_y, at.y - 24);
  // The restore posts the same message again: each time the next selected file goes, and
  // at the end of the list the walk ends.
  std::vector<std::vector<std::string>> later;
  // The first round launches R.TXT, the second the group's command. The third finds nothing more,
  // adds no entry and resets the walk index to -1.
  for (int restart = 0; restart < 3; ++restart) {
    g_launches.clear();
    SendMessage(w, FOLDER_OPEN_SELECTED, 0, 0);
    for (const Launch& l : g_launches) later.push_back({l.directory, l.program, l.file});
  }
  EXPECT_EQ(later, (std::vector<std::vector<std::string>>{{"A:\\W\\", "VIEW.EXE", "R.TXT"},
                                                          {"A:\\BIN\\", "EDIT.EXE NOTES.TXT", ""}}));
  EXPECT_EQ(FolderState().open_walk_index, -1);
}

TEST_F(FolderMouseTest, TheZoomStartsAtTheItemsCellOrAtTheWindowsEdgeWhenItIsNotShown) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("P" + std::to_string(10 + i) + ".EXE");
  const WindowHandle w = Folder("ZOOM", names);
  FolderSlot& s = GetFolderSlot(Slot(w));
  // 3 columns, 4 rows and the row under the status line: items first to first + 14 count.
  const struct {
    int first, index;
    int16_t x, y;
  } cases[] = {
      {3, 2, 16, 24},                               // above the view
      {3, 3, 16 + 4 + 13 * 4, 16 + 16},             // its first cell
      {3, 7, 16 + 4 + 13 * 12, 16 + 16 + 48},       // second row, second column
      {3, 17, 16 + 4 + 13 * 20, 16 + 16 + 4 * 48},  // the row under the status line
      {3, 18, 16, 16 + 232 + 8},                    // below it
  };
  for (const auto& c : cases) {
    // Exactly one item is selected, so the launch, and with it the zoom point, belongs to the
    // index under test.
    for (int i = 0; i < s.item_count; ++i) SetItemSelected(s.list, i, i == c.index);
    s.first_item = static_cast<int16_t>(c.first);
    // A launch leaves the walk standing behind its item. With -1 each case starts again from the
    // top of the list.
    FolderState().open_walk_index = -1;
    SendMessage(w, FOLDER_OPEN_SELECTED, 0, 0);
    EXPECT_EQ(FolderState().zoom_x, c.x) << c.index;
    // An item outside the view zooms from the window's left edge, 16, at 8 below its top (24) or 8
    // below its bottom (16 + 232 + 8 = 256). For item 7 with first 3, rel 4 gives x = 16 + 4 + 156
    // = 176 and y = 32 + 48 = 80.
    EXPECT_EQ(FolderState().zoom_y, c.y) << c.index;
  }
}

TEST(FolderOpening, GroupTargetsAndFolderTexts) {
  // The directory is what stands before the last backslash of the command word. With arguments the
  // program text loses that directory; without them it keeps the full path. A command with no path
  // leaves the directory empty.
  const struct {
    const char* target;
    const char *directory, *program;
  } groups[] = {
      {"C:\\BIN\\EDIT.EXE NOTES.TXT", "C:\\BIN\\", "EDIT.EXE NOTES.TXT"},
      {"EDIT.EXE", "", "EDIT.EXE"},
      {"EDIT NOTES.TXT", "", "EDIT NOTES.TXT"},
      {"C:\\BIN\\EDIT.EXE", "C:\\BIN\\", "C:\\BIN\\EDIT.EXE"},
  };
  for (const auto& g : groups) {
    LaunchRequest r{};
    ASSERT_TRUE(GroupTargetLaunch(g.target, &r)) << g.target;
    EXPECT_STREQ(r.directory, g.directory) << g.target;
    EXPECT_STREQ(r.program, g.program) << g.target;
    EXPECT_STREQ(r.file, "") << g.target;
  }
  const struct {
    const char* name;
    uint8_t attribute;
    const char* target;
    const char* text;
  } folders[] = {
      {"SUB", 0x10, "", "A:\\W\\SUB\\*.TXT+*.DOC"},
      {"..", 0x10, "", "A:\\*.TXT+*.DOC"},
      // A group that stands for a folder replaces the text whole.
      {"Docs", 0x90, "D:\\DOC\\*.TXT", "D:\\DOC\\*.TXT"},
  };
  for (const auto& f : folders) {
    FileItemInfo item{};
    std::snprintf(item.name, sizeof item.name, "%s", f.name);
    std::snprintf(item.program, sizeof item.program, "%s", f.target);
    item.attribute = f.attribute;
    char text[kPathSize];
    ASSERT_EQ(OpenedFolderText("A:\\W\\", "*.TXT+*.DOC", item, text, sizeof text), 0) << f.name;
    EXPECT_STREQ(text, f.text);
  }
  // A text past 128 characters opens nothing.
  FileItemInfo item{};
  // The text would be "A:\W\", 124 characters and "\*.*": 5 + 124 + 4 = 133.
  std::snprintf(item.name, sizeof item.name, "%s", std::string(124, 'N').c_str());
  item.attribute = 0x10;
  char text[kPathSize];
  EXPECT_EQ(OpenedFolderText("A:\\W\\", "*.*", item, text, sizeof text), -1);
}

// --- The path edit -----------------------------------------------------------------------------

TEST_F(FolderMouseTest, ThePathEditTakesTheTitleStripAndItsTextGoesUpperCased) {
  MapDrive('C');
  std::filesystem::create_directories(A("../drive-c/DOC"));
  std::filesystem::create_directories(A("ツール"));
  // The same directory as the host's ツール above, but in Shift JIS, as the path edit receives it.
  const std::string tool = "\\"s + "ツール"_sj + "\\*.*";
  const struct {
    std::string typed;
    uint16_t key;
    std::string text;
    std::vector<std::string> boxes;
  } cases[] = {
      {"c:\\doc\\*.txt", kEnter, "C:\\DOC\\*.TXT", {}},
      // ツール is 83 63 81 5B 83 8B: its "c" stays as it is.
      {"a:" + tool, kEnter, "A:" + tool, {}},
      {"c:\\doc\\*.txt", kEsc, "A:\\EDIT\\*.*", {}},
      // A folder that cannot be read: its box, and the old text back.
      {"a:\\nowhere\\*.*", kEnter, "A:\\EDIT\\*.*", {"フォルダー"_sj + "|"s + "パスが存在しません"_sj + "|"}},
  };
  for (const auto& c : cases) {
    const WindowHandle w = Folder("EDIT", {"A.TXT"});
    const uint32_t style = GetWindowStyle(w);
    g_boxes.clear();
    int16_t field_rect[4] = {};
    std::string shown;
    uint32_t editing_style = 0;
    // The double click below returns only when the edit has ended, so whatever is to be seen
    // during the edit is gathered here. The step notes the field's place, its first text and the
    // window's style, types the case's text and sends the key to the field.
    g_script.push_back({0,
                        [&] {
                          const WindowHandle field = FindControlByNumber(w, kPathEditNumber);
                          GetWindowRect(field, field_rect);
                          shown = g_field_text[field];
                          editing_style = GetWindowStyle(w);
                          g_field_text[field] = c.typed;
                          return field;
                        },
                        MSG_KEY, c.key, 0});
    int16_t r[4];
    GetWindowRect(w, r);
    // 4 pixels below the window's top edge, so inside the 16-pixel title strip and not on an item.
    Mouse(w, MOUSE_DOUBLE_CLICK, {200, static_cast<int16_t>(r[1] + 4)});
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(shown, "A:\\EDIT\\*.*");
    EXPECT_EQ((std::vector<int>(field_rect, field_rect + 4)), (std::vector<int>{r[0] + 24, r[1], r[0] + 400, r[1] + 16}));
    // The window cannot be resized while the field is open. The check further down shows that the
    // original style comes back, whichever key ended the edit.
    EXPECT_EQ(editing_style, style | WS_NO_RESIZE);
    EXPECT_EQ(Text(w), c.text) << c.typed;
    EXPECT_EQ(g_boxes, c.boxes) << c.typed;
    EXPECT_EQ(GetWindowStyle(w), style);
    EXPECT_EQ(FindControlByNumber(w, kPathEditNumber), kFailed);
    // Frees the window and its slot, so the next round opens the same directory afresh with its
    // original text.
    SendMessage(w, MSG_DESTROY, 0, 0);
  }
}

TEST_F(FolderMouseTest, AFrameButtonEndsThePathEditAndActsAfterItWhileTheFieldsOwnClickIsIgnored) {
  const WindowHandle w = Folder("EDIT", {"A.TXT"});
  const WindowHandle iconise = FindControlByNumber(w, kIconiseButtonNumber);
  ASSERT_NE(iconise, kFailed);
  TakePosted();
  const auto window = [&] { return w; };
  bool still_editing = false;
  // The first click comes from the field itself and must not end the edit. The second step runs
  // only while the edit still waits for input, so it can check that before it clicks the iconise
  // button.
  g_script.push_back({0, window, CTL_CLICKED, 0, MakeControlHandle(w, kPathEditNumber, CLS_EDIT_FIELD)});
  g_script.push_back({0,
                      [&] {
                        still_editing = GetFolderSlot(Slot(w)).edit_state == 0 &&
                                        FindControlByNumber(w, kPathEditNumber) != kFailed;
                        return w;
                      },
                      CTL_CLICKED, 0, iconise});
  Mouse(w, MOUSE_DOUBLE_CLICK, {200, 20});
  EXPECT_TRUE(still_editing);
  // The button ends the edit as ESC does, with state 2, so the old text stays.
  EXPECT_EQ(GetFolderSlot(Slot(w)).edit_state, 2);
  EXPECT_EQ(FindControlByNumber(w, kPathEditNumber), kFailed);
  EXPECT_EQ(Text(w), "A:\\EDIT\\*.*");
  std::vector<LParam> clicks;
  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  // The button's click is posted again for the time after the edit. Collecting lparam shows which
  // control each click belongs to: the button's comes once and the field's not at all.
  while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0)
    if (target == w && message == CTL_CLICKED) clicks.push_back(lparam);
  EXPECT_EQ(clicks, (std::vector<LParam>{iconise}));
}

}  // namespace
