/*
 * Exercises a list box control by sending it the messages and calls a program would use, then
 * comparing its data block, its scroll bar, the notes its owner receives and the text cells it
 * paints. A test makes a list with List, which also empties the global message log, acts on it
 * through Select, Key, ScrollTo or Mouse, and reads the result back with Data, Items, Marked and
 * BarPosition. The current index and the '*' mark are separate state that can disagree, so tests
 * check both. ListPaintTest adds a ready-made list and reads back the screen cells.
 */
#include "window/list_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text_screen.h"
#include "platform/sjis.h"
#include "tests/window/list_fixture.h"

namespace {

using listtest::Note;

// Position and width are multiples of 8, the width of a text cell, and a row is 16 pixels high, so
// edges fall on whole cells: x 96 is column 12 and y 48 is text row 3.
constexpr int16_t kX = 96, kY = 48, kW = 200;
constexpr uint8_t kNumber = 3;
constexpr uint16_t kUp = 0x3A00, kDown = 0x3D00;

class ListBoxTest : public listtest::ListControlTest {
 protected:
  // A list box of rows rows holding items named "I0", "I1", ...
  WindowHandle List(int rows, int items, uint32_t style = WS_VISIBLE) {
    // The height fixes how many items are in view: 4 rows give 64 pixels, so with 10 items the
    // first visible one ranges from 0 to 6.
    const WindowHandle list = Make(CLS_LIST_BOX, kX, kY, kW, static_cast<int16_t>(16 * rows), kNumber, style);
    for (int i = 0; i < items; ++i) AddControlString(list, ("I" + std::to_string(i)).c_str());
    wintest::g_received.clear();
    return list;
  }
  // Copies the block out, so the result is a snapshot: call it again after each message. If the
  // handle cannot be locked, the freshly initialised struct comes back instead.
  static ListBoxData Data(WindowHandle list) {
    int32_t block = -1;
    GetWindowData(list, &block);
    ListBoxData d{};
    if (const auto* p = LockHandleAs<ListBoxData>(block)) d = *p;
    return d;
  }
  // The items as the block holds them: a '*' before each marked text.
  static std::vector<std::string> Items(WindowHandle list) {
    const ListBoxData d = Data(list);
    std::vector<std::string> out;
    const auto* data = reinterpret_cast<const char*>(LockHandle(d.items));
    // Each item is a mark byte, its text and a zero, so at least two bytes must remain. For the
    // bytes 0 A 0 * B 0 the walk reads A at 0, finds its zero at 2, and goes on with the mark at
    // 3.
    for (size_t at = 0; data && at + 1 < d.size;) {
      // The search starts after the mark byte, because an unmarked item may have zero there and
      // would otherwise seem to end at once.
      const void* zero = std::memchr(data + at + 1, 0, d.size - at - 1);
      // A last item without its zero is not counted, which keeps the walk inside the block.
      if (!zero) break;
      out.push_back(std::string(data[at] == '*' ? "*" : "") + (data + at + 1));
      at = static_cast<size_t>(static_cast<const char*>(zero) - data) + 1;
    }
    return out;
  }
  // Gives the first marked index, or -1. Items puts the '*' in front of the text, so this relies
  // on item texts that do not begin with one themselves. An empty text is harmless, since index 0
  // of an empty std::string reads as zero.
  static int Marked(WindowHandle list) {
    const std::vector<std::string> items = Items(list);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i][0] == '*') return static_cast<int>(i);
    return -1;
  }
  // Turns an index into a pixel y inside the list. Index 9 gives y 144, beyond the 64 pixels of a
  // four-row list, and the list then scrolls to show the item.
  static void Select(WindowHandle list, int index) { SetSelectionRect(list, 0, static_cast<int16_t>(16 * index), 0, 16); }
  // As if the list's own bar had notified "go to first".
  static void ScrollTo(WindowHandle list, int first) {
    // The high byte of wparam is the control number and the low byte the code, here 0x304, so this
    // fits only lists made with kNumber.
    SendMessage(list, MSG_SCROLL_NOTIFY, kNumber << 8 | 4, static_cast<uint16_t>(first));
  }
  static int32_t Key(WindowHandle list, uint16_t key, uint16_t shift = 0) { return SendMessage(list, MSG_KEY, key, shift); }
  // The bar carries the same number and owner as its list and differs in class alone. A list made
  // with another number needs its own MakeControlHandle call.
  static WindowHandle BarOf(WindowHandle list) { return MakeControlHandle(list, kNumber, CLS_CHILD_VSCROLL_BAR); }
  static int16_t BarPosition(WindowHandle list) {
    int16_t p = -1;
    GetScrollPos(BarOf(list), &p);
    return p;
  }
  static std::string Get(WindowHandle list, int index, uint16_t capacity = kItemTextSize) {
    // Starts as "?" so that an expected empty string proves the call wrote one. The capacity
    // passed must not exceed this buffer.
    char buffer[kItemTextSize] = "?";
    GetListItemText(list, static_cast<int16_t>(index), buffer, capacity);
    return buffer;
  }
  // Everything logged since the last clear, so comparing with a one-element vector also proves
  // that no second note was sent.
  std::vector<Note> Changes() const { return OwnerGot(CTL_SELECTION_CHANGED); }
};

TEST_F(ListBoxTest, ANewListBoxGivesItsRightStripToItsBar) {
  const WindowHandle list = List(5, 0);
  EXPECT_EQ(FindControl(list)->w(), kW - 16);
  const ControlRecord* bar = FindControl(BarOf(list));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->x(), kX + kW - 16);
  EXPECT_EQ(bar->y(), kY);
  EXPECT_EQ(bar->w(), 16);
  EXPECT_EQ(bar->h(), 80);
  EXPECT_EQ(bar->state(), kWindowVisible);
  const ListBoxData d = Data(list);
  EXPECT_EQ(d.scroll_bar, BarOf(list));
  // Last and current are item indices, so -1 stands for none, and the item block does not exist
  // until something is added.
  EXPECT_EQ(d.last, -1);
  EXPECT_EQ(d.current, -1);
  EXPECT_EQ(d.items, kNoHandle);
  EXPECT_EQ(d.width_value, 80);
  // A hidden list box has a hidden bar; a move narrows the list again and takes the bar along.
  const WindowHandle hidden = Make(CLS_LIST_BOX, 320, 200, 120, 64, 4, 0);
  EXPECT_EQ(FindControl(MakeControlHandle(hidden, 4, CLS_CHILD_VSCROLL_BAR))->state(), kWindowHidden);
  MoveWindow(list, 8, 160, 240, 96);
  // The width passed to MoveWindow includes the bar: 240 less 16 leaves 224, and the bar starts at
  // 8 + 224 = 232.
  EXPECT_EQ(FindControl(list)->w(), 224);
  EXPECT_EQ(FindControl(BarOf(list))->x(), 232);
  EXPECT_EQ(FindControl(BarOf(list))->h(), 96);
}

// The first, current and marked fields are the state expected after the key. A true moved means
// one note to the owner and a bar in step with the view; false means the key is passed on without
// a note.
struct KeyCase {
  const char* name;
  int mark, find, scroll;  // set up in this order; -1 skips
  uint16_t key;
  bool moved;
  int first, current, marked;
};

TEST_F(ListBoxTest, UpAndDownMoveTheSelectionAsTheTableSays) {
  // When the new item is out of view, it lands on the nearer edge. Item 8 with the view at 0 goes
  // up to 7, which takes the bottom of four rows, so first is 7 - 3 = 4. Item 1 with the view at 5
  // goes down to 2, which takes the top row, so first is 2.
  const KeyCase cases[] = {
      {"Down with nothing selected marks item 0", -1, -1, -1, kDown, true, 0, 0, 0},
      {"Up with nothing selected marks item 0", -1, -1, -1, kUp, true, 0, 0, 0},
      {"Down on a found item marks it where it stands", -1, 5, -1, kDown, true, 5, 5, 5},
      {"Up at item 0 is refused", 0, -1, -1, kUp, false, 0, 0, 0},
      {"Down at the last item is refused", 9, -1, -1, kDown, false, 6, 9, 9},
      {"Down from the bottom row scrolls", 3, -1, -1, kDown, true, 1, 4, 4},
      {"Up from the top row of a scrolled view scrolls", 4, -1, 4, kUp, true, 3, 3, 3},
      {"Down inside the view", 1, -1, -1, kDown, true, 0, 2, 2},
      {"Up inside the view", 2, -1, -1, kUp, true, 0, 1, 1},
      {"Up below the view brings it into the bottom row", 8, -1, 0, kUp, true, 4, 7, 7},
      {"Down above the view brings it into the top row", 1, -1, 5, kDown, true, 2, 2, 2},
      {"Up above the view", 1, -1, 5, kUp, true, 0, 0, 0},
      {"Down below the view on the last item does nothing, and says so", -1, 9, 0, kDown, true, 0, 9, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowHandle list = List(4, 10);
    if (c.mark >= 0) Select(list, c.mark);
    // The temporary string lives until the end of this full expression, so the pointer is valid
    // while SendMessage runs but must not be used later.
    if (c.find >= 0) SendMessage(list, CTL_SELECT_STRING, 0, PtrToLParam(("I" + std::to_string(c.find)).c_str()));
    // Comes last because marking and finding move the view themselves and would undo it.
    if (c.scroll >= 0) ScrollTo(list, c.scroll);
    wintest::g_received.clear();
    const int32_t answer = Key(list, c.key);
    const ListBoxData d = Data(list);
    EXPECT_EQ(d.first, c.first);
    EXPECT_EQ(d.current, c.current);
    EXPECT_EQ(Marked(list), c.marked);
    if (c.moved) {
      // A change made by key carries wparam 0, while one made by mouse carries 1. The value is the
      // low word of the list's handle.
      EXPECT_EQ(Changes(), (std::vector<Note>{{CTL_SELECTION_CHANGED, 0, static_cast<int16_t>(LoWord(list))}}));
      EXPECT_EQ(BarPosition(list), c.first);
    } else {
      EXPECT_EQ(answer, kPassOn);
      EXPECT_TRUE(Changes().empty());
    }
    // The next case makes a list and a bar under the same number, so both are destroyed here, each
    // with its own message.
    SendMessage(list, MSG_DESTROY, 0, 0);
    SendMessage(BarOf(list), MSG_DESTROY, 0, 0);
  }
}

TEST_F(ListBoxTest, KeysItDoesNotUseGoOnToTheOwner) {
  const WindowHandle empty = List(4, 0);
  EXPECT_EQ(Key(empty, kDown), kPassOn);  // no items: nothing to move
  const WindowHandle list = Make(CLS_LIST_BOX, 320, 200, 120, 64, 5);
  AddControlString(list, "A");
  wintest::g_received.clear();
  Key(list, 9);
  // With a shift state of 0x10 even Up is left to the owner, though a plain Up would mark item 0
  // of this unmarked list.
  Key(list, kUp, 0x10);
  Key(list, 'x');
  EXPECT_EQ(OwnerGot(MSG_KEY), (std::vector<Note>{{MSG_KEY, 9, 0}, {MSG_KEY, kUp, 0x10}, {MSG_KEY, 'x', 0}}));
  EXPECT_EQ(Marked(list), -1);
}

TEST_F(ListBoxTest, DeletingKeepsOneMarkWhereTheRulesPutIt) {
  WindowHandle list = List(4, 5);
  Select(list, 4);
  EXPECT_EQ(SendMessage(list, CTL_DELETE_STRING, 4, 0), kDone);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"I0", "I1", "I2", "*I3"}));  // the new last item
  EXPECT_EQ(Data(list).current, 3);
  // The marked item in the middle: its follower, now at the current index, is marked.
  Select(list, 1);
  SendMessage(list, CTL_DELETE_STRING, 1, 0);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"I0", "*I2", "I3"}));
  // Before the current item: current stays where it was, the mark stays on its item.
  SendMessage(list, CTL_DELETE_STRING, 0, 0);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"*I2", "I3"}));
  // The mark is now on item 0 while current is 1, so neither can be derived from the other after a
  // deletion.
  EXPECT_EQ(Data(list).current, 1);
  EXPECT_EQ(SendMessage(list, CTL_DELETE_STRING, 2, 0), kPassOn);
  SendMessage(list, CTL_DELETE_STRING, 1, 0);
  SendMessage(list, CTL_DELETE_STRING, 0, 0);
  // Once emptied, the list is back at the -1 indices of a new one, with no mark counted.
  const ListBoxData d = Data(list);
  EXPECT_EQ(d.last, -1);
  EXPECT_EQ(d.current, -1);
  EXPECT_EQ(d.selected_count, 0);
  EXPECT_EQ(SendMessage(list, CTL_DELETE_STRING, 0, 0), kPassOn);
}

TEST_F(ListBoxTest, TheLimitAndIndicesPastTheItemsAreRefused) {
  const WindowHandle list = List(4, kListItemLimit);
  EXPECT_EQ(AddControlString(list, "one more"), kPassOn);
  EXPECT_EQ(SendMessage(list, CTL_INSERT_STRING, 0, PtrToLParam("one more")), kPassOn);
  int16_t count = 0;
  SendMessage(list, CTL_GET_ITEM_COUNT, 0, PtrToLParam(&count));
  EXPECT_EQ(count, kListItemLimit);
  EXPECT_EQ(Items(list).size(), static_cast<size_t>(kListItemLimit));

  const WindowHandle small = Make(CLS_LIST_BOX, 320, 200, 120, 64, 5);
  AddControlString(small, "B");
  const MemHandle block = Data(small).items;
  AddControlString(small, "C");
  EXPECT_EQ(Data(small).items, block);  // an added item grows the block in place
  SendMessage(small, CTL_DELETE_STRING, 1, 0);
  // Valid insert positions run from 0 to the item count. With only B left, 2 is refused; once A is
  // in, there are two items and 2 appends.
  EXPECT_EQ(SendMessage(small, CTL_INSERT_STRING, 2, PtrToLParam("X")), kPassOn);
  EXPECT_EQ(SendMessage(small, CTL_INSERT_STRING, 0, PtrToLParam("A")), kDone);
  EXPECT_EQ(SendMessage(small, CTL_INSERT_STRING, 2, PtrToLParam("C")), kDone);
  EXPECT_EQ(Items(small), (std::vector<std::string>{"A", "B", "C"}));
  // A y of 48 is row 3, which is visible in a 64-pixel list but holds no item, as the last index
  // is 2. The refusal leaves nothing marked.
  EXPECT_EQ(SetSelectionRect(small, 0, 48, 0, 16), kPassOn);
  EXPECT_EQ(Marked(small), -1);
}

// A block as a caller builds it for CTL_SET_BUFFER.
MemHandle Block(const std::string& bytes) {
  // The size is exactly that of the string, embedded zeros included and no terminator added, which
  // lets a test build a block whose last item is unfinished. It must fit in 16 bits.
  const MemHandle h = AllocHandle(static_cast<uint16_t>(bytes.size()), 0);
  std::memcpy(LockHandle(h), bytes.data(), bytes.size());
  UnlockHandle(h);
  return h;
}

TEST_F(ListBoxTest, AnAdoptedBlockCountsOnlyTheItemsItHolds) {
  const WindowHandle list = List(4, 2);
  // Kept to show that adoption frees the replaced block, and used again below as a handle that no
  // longer names one.
  const MemHandle old = Data(list).items;
  // Two marks, and a last item without its zero.
  MemHandle block = Block(std::string("\0A\0*B\0*C\0*D", 11));
  EXPECT_EQ(SendMessage(list, CTL_SET_BUFFER, 0, PtrToLParam(&block)), kDone);
  EXPECT_EQ(GetHandleSize(old), -1);  // the old block went
  const int16_t ten = 10;
  // Ten is only an upper bound. The block holds A in bytes 0 to 2, B in 3 to 5 and C in 6 to 8; D
  // in 9 and 10 has no zero, so the count is 3 and D's mark is not counted either.
  SendMessage(list, CTL_SET_ITEM_COUNT, 0, PtrToLParam(&ten));
  int16_t count = 0;
  SendMessage(list, CTL_GET_ITEM_COUNT, 0, PtrToLParam(&count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Data(list).selected_count, 2);
  int16_t rect[4];
  EXPECT_EQ(GetSelectionRect(list, &rect[0], &rect[1], &rect[2], &rect[3]), kPassOn);  // no current item yet
  // Selecting one item takes off both marks that came with the block, bringing the selected count
  // from 2 to 1.
  Select(list, 2);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "B", "*C"}));
  EXPECT_EQ(Data(list).selected_count, 1);
  EXPECT_EQ(GetSelectionRect(list, &rect[0], &rect[1], &rect[2], &rect[3]), kDone);
  // Item 2 gives y 2 * 16 = 32, and the width is 200 - 16 = 184 because the bar's strip is no
  // longer part of the list.
  EXPECT_EQ(std::vector<int16_t>(rect, rect + 4), (std::vector<int16_t>{0, 32, kW - 16, 16}));
  EXPECT_EQ(Get(list, 3), "");  // past the count
  // A handle that names no block is refused and the list keeps its own.
  MemHandle stale = old;
  EXPECT_EQ(SendMessage(list, CTL_SET_BUFFER, 0, PtrToLParam(&stale)), kFailed);
  EXPECT_EQ(Data(list).items, block);
  // A smaller count drops current and first past the new end.
  ScrollTo(list, 2);
  const int16_t one = 1;
  SendMessage(list, CTL_SET_ITEM_COUNT, 0, PtrToLParam(&one));
  EXPECT_EQ(Data(list).current, -1);
  EXPECT_EQ(Data(list).first, 0);
  // The mark was on C, outside the single item that still counts, so it drops out of the total.
  EXPECT_EQ(Data(list).selected_count, 0);
}

TEST_F(ListBoxTest, TextsComeOutWholeAndBounded) {
  const WindowHandle list = List(4, 0);
  EXPECT_EQ(Get(list, 0), "");  // no block: empty, and 1
  // Five bytes in Shift-JIS: two for each kanji and one for the X. Cutting at three bytes would
  // therefore split the second kanji.
  AddControlString(list, "漢字X"_sj);
  EXPECT_EQ(Get(list, 0), "漢字X"_sj);
  EXPECT_EQ(Get(list, 0, 4), "漢"_sj);  // three bytes of room: never half a character
  char buffer[8] = "?";
  EXPECT_EQ(GetListItemText(list, 1, buffer, sizeof buffer), kFailed);
  EXPECT_EQ(GetListItemText(list, -1, buffer, sizeof buffer), kFailed);
}

TEST_F(ListBoxTest, FindingBringsTheItemIntoViewUnmarked) {
  const WindowHandle list = List(4, 10);
  // Marks an item first, so that the -1 below shows the search taking the mark off.
  Select(list, 2);
  SendMessage(list, CTL_SELECT_STRING, 0, PtrToLParam("I8"));
  ListBoxData d = Data(list);
  // Item 8 would be the top row, but ten items in four rows allow a first of at most 10 - 4 = 6.
  EXPECT_EQ(d.first, 6);  // the view ends at the last item
  EXPECT_EQ(d.current, 8);
  EXPECT_EQ(Marked(list), -1);
  EXPECT_EQ(BarPosition(list), 6);
  // The search does not wrap round to item 8, and a miss also resets the view and the current
  // index.
  SendMessage(list, CTL_SELECT_STRING, 9, PtrToLParam("I8"));  // from item 9 on: not found
  d = Data(list);
  EXPECT_EQ(d.first, 0);
  EXPECT_EQ(d.current, -1);
  // Starts at 0 to show that the call writes -1 even when it answers kPassOn.
  int16_t row = 0;
  EXPECT_EQ(GetSelectedRow(list, &row), kPassOn);
  EXPECT_EQ(row, -1);
}

TEST_F(ListBoxTest, APressMarksARowAndItsReleaseTellsTheOwner) {
  const WindowHandle list = List(5, 3);
  Mouse(list, MOUSE_DOWN, kX + 20, kY + 16 * 3 + 4);  // below the last item
  Mouse(list, MOUSE_UP, kX + 20, kY + 16 * 3 + 4);
  EXPECT_EQ(Marked(list), -1);
  EXPECT_TRUE(Changes().empty());
  Mouse(list, MOUSE_DOWN, kX + 20, kY + 16 + 4);
  EXPECT_EQ(Marked(list), 1);
  EXPECT_EQ(Mouse(list, MOUSE_DOWN, kX + 20, kY + 4), kPassOn);  // one press at a time
  Mouse(list, MOUSE_DRAG, kX + 20, kY + 32 + 4);
  EXPECT_EQ(Marked(list), 2);
  Mouse(list, MOUSE_UP, 0, 0);  // wherever the pointer is
  // One note for the press, the drag and the release together: only the release reports, and it
  // does so even outside the list.
  EXPECT_EQ(Changes(), (std::vector<Note>{{CTL_SELECTION_CHANGED, 1, static_cast<int16_t>(LoWord(list))}}));
  Mouse(list, MOUSE_DOUBLE_CLICK, kX + 20, kY + 4);
  EXPECT_EQ(OwnerGot(CTL_DOUBLE_CLICKED), (std::vector<Note>{{CTL_DOUBLE_CLICKED, 1, static_cast<int16_t>(LoWord(list))}}));
}

TEST_F(ListBoxTest, ADragPastTheBottomRowScrollsByOne) {
  const WindowHandle list = List(4, 10);
  Mouse(list, MOUSE_DOWN, kX + 20, kY + 16 * 3 + 4);
  // The pointer is at y 144, well below the list's end at 112, yet one drag message scrolls by a
  // single row and marks the item that comes into the bottom row.
  Mouse(list, MOUSE_DRAG, kX + 20, kY + 16 * 6);
  EXPECT_EQ(Data(list).first, 1);
  EXPECT_EQ(Data(list).current, 4);
  EXPECT_EQ(BarPosition(list), 1);
  Mouse(list, MOUSE_DRAG, kX + 20, kY - 20);  // above: back up by one
  EXPECT_EQ(Data(list).first, 0);
  // Dragging above the list steps current from 4 to 3; it does not jump to the item in the top
  // row.
  EXPECT_EQ(Data(list).current, 3);
}

TEST_F(ListBoxTest, ItsBarsNotificationsStopAtTheListBox) {
  const WindowHandle list = List(4, 10);
  const WindowHandle bar = BarOf(list);
  // Make claims cells for the list alone, already narrowed by its strip, so the bar's cells need a
  // claim of their own.
  Claim(bar);
  Mouse(bar, MOUSE_DOWN, kX + kW - 8, kY + 36);  // the trough below the thumb: a page
  Mouse(bar, MOUSE_UP, kX + kW - 8, kY + 36);
  // A page is the four visible rows, taking first from 0 to 4.
  EXPECT_EQ(Data(list).first, 4);
  EXPECT_EQ(BarPosition(list), 4);
  Mouse(bar, MOUSE_DOWN, kX + kW - 8, kY + 4);  // the up arrow: a step
  EXPECT_EQ(Data(list).first, 3);
  EXPECT_TRUE(OwnerGot(MSG_SCROLL_NOTIFY).empty());
  // A range without room answers inside the list's own delete with code 4: first and the
  // bar come back to 0 together.
  for (int i = 0; i < 7; ++i) SendMessage(list, CTL_DELETE_STRING, 0, 0);
  // Ten items less seven leave three in four rows, so 0 is the only first that fits.
  EXPECT_EQ(Data(list).first, 0);
  EXPECT_EQ(BarPosition(list), 0);
}

class ListPaintTest : public ListBoxTest {
 protected:
  // The list's and its bar's cells, as the repaint gives them, and a marker in the bar's text.
  void SetUp() override {
    // Must run before List, which needs the window classes registered here.
    ListBoxTest::SetUp();
    list_ = List(4, 0);
    Claim(list_);
    Claim(BarOf(list_));
    // A text row is 160 bytes, two for each of 80 cells. The marker stands in the column right
    // after the list's last cell, so a row text that runs too far overwrites it.
    for (int r = 0; r < 4; ++r) mem::Write16(mem::kTextSeg, static_cast<uint16_t>((kY / 16 + r) * 160 + kBarColumn * 2), 'Z');
  }
  void Paint() const {
    const ControlRecord* c = FindControl(list_);
    // Corners are inclusive, hence the - 1. The record's width is already the narrowed 184, so the
    // right edge is 279 and the bar starting at 280 stays outside.
    const PixelRect all{c->x(), c->y(), static_cast<int16_t>(c->x() + c->w() - 1),
                        static_cast<int16_t>(c->y() + c->h() - 1)};
    SendMessage(list_, MSG_PAINT, 1, PtrToLParam(&all));
  }
  // Reads the low byte of each cell from the first text column through the bar's, giving the
  // list's cells plus the marker: 23 characters.
  static std::string Row(int r) {
    std::string s;
    for (int c = kFirstColumn; c <= kBarColumn; ++c) s += static_cast<char>(TextCell(c, kY / 16 + r) & 0xFF);
    return s;
  }

  // Text starts one cell inside the list: column 104 / 8 = 13, then 184 / 8 - 1 = 22 cells, which
  // ends just before the bar at column 280 / 8 = 35.
  static constexpr int kFirstColumn = (kX + 8) / 8, kCells = (kW - 16) / 8 - 1, kBarColumn = (kX + kW - 16) / 8;
  WindowHandle list_ = -1;
};

// A kanji takes two cells, so 21 letters and one kanji need 23 of the 22 available. The whole
// character is dropped and its one free cell becomes a space.
TEST_F(ListPaintTest, ARowIsCutOnACharacterAndPaddedToItsCells) {
  AddControlString(list_, "short");
  AddControlString(list_, (std::string(kCells - 1, 'a') + "漢"_sj).c_str());  // the kanji would straddle the bar
  AddControlString(list_, std::string(200, 'b').c_str());
  Select(list_, 0);
  Paint();
  EXPECT_EQ(Row(0), "short" + std::string(kCells - 5, ' ') + "Z");
  EXPECT_EQ(Row(1), std::string(kCells - 1, 'a') + " Z");
  EXPECT_EQ(Row(2), std::string(kCells, 'b') + "Z");
  EXPECT_EQ(TextAttr(kFirstColumn, kY / 16), TextAttribute(8));  // the marked row reversed
  EXPECT_EQ(TextAttr(kFirstColumn, kY / 16 + 1), TextAttribute(0));
}

TEST_F(ListPaintTest, AnEmptyTextEndsTheRows) {
  // Painting stops at the empty second text, so the third leaves no trace in its row.
  for (const char* t : {"A", "", "C"}) AddControlString(list_, t);
  Paint();
  EXPECT_EQ(Row(0), "A" + std::string(kCells - 1, ' ') + "Z");
  EXPECT_EQ(Row(2), std::string(kCells, ' ') + "Z");  // the frame's blank, no "C"
}

}  // namespace
