/*
 * Drives a scroll bar control through messages and checks what comes back: the notifications its
 * owner got, the stored position and the pixels on the screen. Tests build a bar with a helper
 * that sets range and position and then clears the received messages, so a test sees what its own
 * steps caused. The bar reports a wanted position and leaves the move to its owner. A second
 * fixture saves the table of bars to a file and reads it back, both intact and damaged.
 */
#include "window/scroll_bar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "tests/window/list_fixture.h"
#include "tests/window/relief_rules.h"

namespace {

using listtest::ListControlTest;
using listtest::Note;

constexpr int16_t kBarX = 200, kBarY = 16;
constexpr uint8_t kNumber = 7;
constexpr ColourCode kFace = 0x3F;

// The control number sits in the high byte and the code in the low byte: number 7 gives 0700h plus
// the code.
Note Scroll(uint8_t code, int16_t value) { return {MSG_SCROLL_NOTIFY, static_cast<uint16_t>(kNumber << 8 | code), value}; }

class ScrollBarTest : public ListControlTest {
 protected:
  // Setting a range can itself notify the owner, so the received messages are cleared last.
  WindowHandle Bar(int16_t h, int16_t step, int16_t total, int16_t page, int16_t position,
                   int16_t class_id = CLS_VSCROLL_BAR, uint8_t number = kNumber) const {
    const WindowHandle bar = Make(class_id, kBarX, kBarY, 16, h, number);
    SetScrollRange(bar, step, total, page);
    SetScrollPos(bar, position);
    wintest::g_received.clear();
    return bar;
  }
  // Repaints the whole bar as one rectangle with inclusive corners: a 16 wide bar at 200 ends at
  // 215. The bar must be live, since its record is read without a check.
  static void Paint(WindowHandle bar) {
    const ControlRecord* c = FindControl(bar);
    const PixelRect all{c->x(), c->y(), static_cast<int16_t>(c->x() + c->w() - 1),
                        static_cast<int16_t>(c->y() + c->h() - 1)};
    SendMessage(bar, MSG_PAINT, 1, PtrToLParam(&all));
  }
  static std::vector<int> PixelsAt(int x, int y) {
    std::vector<int> v;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) v.push_back(ScreenPixel(x + c, y + r));
    return v;
  }
  // A handle the table does not know leaves p at -1, which the restore tests rely on; a stored -1
  // would look the same.
  static int16_t Position(WindowHandle bar) {
    int16_t p = -1;
    GetScrollPos(bar, &p);
    return p;
  }
  std::vector<Note> Notes() const { return OwnerGot(MSG_SCROLL_NOTIFY); }
  std::string Work(const std::string& name) const { return A("WORK/" + name); }
};

struct GeometryCase {
  const char* name;
  int16_t h, total, page, step, position;
  int16_t press;                // pointer y from the bar's top
  std::optional<int16_t> drag;  // a drag to this y after the press
  // Counted from the lower end of the 16 pixel up arrow, and 0 also where no thumb is shown.
  int offset;
  bool thumb_shown;
  std::vector<Note> notes;  // from the press and the drag
};

TEST_F(ScrollBarTest, GeometryZonesAndNotificationsFollowTheTable) {
  // At height 112 the arrows and the thumb take 16 pixels each, which leaves 64 of travel.
  // Position 3 of the possible 10 - 4 = 6 gives 3 * 64 / 6 = 32, so the thumb covers y 48 to 63
  // and a press at 52 grabs it. Dragging it 16 down gives offset 48, and 6 * 48 / 64 = 4.5 reports
  // 4. Paging down wants 3 + 4 = 7 and is held at 6; paging up is held at 0. The arrow notes carry
  // the step, not a position.
  const GeometryCase cases[] = {
      {"thumb grabbed at 32 and dragged to 48", 112, 10, 4, 1, 3, 52, 68, 32, true, {Scroll(kScrollDrag, 4)}},
      {"trough below the thumb", 112, 10, 4, 1, 3, 90, {}, 32, true, {Scroll(kScrollGoTo, 6)}},
      {"trough above the thumb", 112, 10, 4, 1, 3, 20, {}, 32, true, {Scroll(kScrollGoTo, 0)}},
      {"up arrow", 112, 10, 4, 1, 3, 5, {}, 32, true, {Scroll(kScrollBack, 1)}},
      {"down arrow", 112, 10, 4, 1, 3, 100, {}, 32, true, {Scroll(kScrollForward, 1)}},
      {"total equal to page", 112, 10, 10, 1, 0, 5, {}, 0, false, {}},
      {"page above total", 112, 4, 10, 1, 0, 90, {}, 0, false, {}},
      {"step 0 grabs but reports no position", 112, 10, 4, 0, 3, 20, 60, 0, true, {}},
      {"height 48: a thumb without travel", 48, 10, 4, 1, 3, 20, 30, 0, true, {}},
      {"height 40: no thumb, the strip does nothing", 40, 10, 4, 1, 3, 20, {}, 0, false, {}},
      {"height 32: the up arrow", 32, 10, 4, 1, 3, 10, {}, 0, false, {Scroll(kScrollBack, 1)}},
      {"height 32: the down arrow", 32, 10, 4, 1, 3, 20, {}, 0, false, {Scroll(kScrollForward, 1)}},
      {"position -5: no step back", 112, 10, 4, 1, -5, 5, {}, 0, true, {}},
      {"position -5: the trough below", 112, 10, 4, 1, -5, 60, {}, 0, true, {Scroll(kScrollGoTo, -1)}},
      {"step and position 30,000: up arrow", 112, 10, 4, 30000, 30000, 5, {}, 64, true, {Scroll(kScrollBack, 30000)}},
      {"step and position 30,000: trough above", 112, 10, 4, 30000, 30000, 40, {}, 64, true,
       {Scroll(kScrollGoTo, 29996)}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Below height 48 the travel passed in is negative, -8 at height 40, and the offset must still
    // be 0.
    EXPECT_EQ(ScrollThumbOffset(c.step, c.position, c.total, c.page, c.h - 48), c.offset);
    const WindowHandle bar = Bar(c.h, c.step, c.total, c.page, c.position);
    ASSERT_NE(bar, -1);
    Paint(bar);
    // The highlighted thumb's top line is white on the dark face; the plain face is 7.
    if (c.h >= 48) {
      // Shorter bars are skipped because the row read, 17 from the top, already lies in the down
      // arrow at height 32.
      EXPECT_EQ(ScreenPixel(kBarX + 7, kBarY + 16 + c.offset + 1), c.thumb_shown ? 15 : 7);
    }
    Mouse(bar, MOUSE_DOWN, kBarX + 4, static_cast<int16_t>(kBarY + c.press));
    if (c.drag) Mouse(bar, MOUSE_DRAG, kBarX + 4, static_cast<int16_t>(kBarY + *c.drag));
    EXPECT_EQ(Notes(), c.notes);
    // The release comes after the check, so it adds nothing to the compared notes, and it ends a
    // grab before the next case makes its bar.
    Mouse(bar, MOUSE_UP, kBarX + 4, kBarY);
    SendMessage(bar, MSG_DESTROY, 0, 0);
  }
}

TEST_F(ScrollBarTest, ThePositionUnderTheThumbAndThePositionsOffset) {
  EXPECT_EQ(ScrollPositionAt(1, 10, 4, 64, 48), 4);  // 6 * 48 / 64 = 4.5
  EXPECT_EQ(ScrollPositionAt(2, 10, 4, 64, 64), 3);
  // A step of 0, a travel of 0 and a total equal to the page each leave no position to report.
  EXPECT_EQ(ScrollPositionAt(0, 10, 4, 64, 48), std::nullopt);
  EXPECT_EQ(ScrollPositionAt(1, 10, 4, 0, 0), std::nullopt);
  EXPECT_EQ(ScrollPositionAt(1, 4, 4, 64, 10), std::nullopt);
  // 30,000 x 30,000 x 64 does not fit 32 bits: the thumb stays at the end of its travel.
  EXPECT_EQ(ScrollThumbOffset(30000, 30000, 30000, 0, 64), 64);
  EXPECT_EQ(ScrollThumbOffset(1, 15000, 30000, 0, 64), 32);
}

TEST_F(ScrollBarTest, ARangeWithoutRoomSendsThePositionBackToZero) {
  const WindowHandle bar = Bar(112, 1, 10, 4, 5);
  // The page now fills the total, so position 5 has no room left and the owner is asked to go to
  // 0.
  SetScrollRange(bar, 1, 10, 10);
  EXPECT_EQ(Notes(), std::vector<Note>{Scroll(kScrollGoTo, 0)});
  // The bar does not move itself: the owner's SetScrollPos does.
  EXPECT_EQ(Position(bar), 5);
  SetScrollPos(bar, 0);
  wintest::g_received.clear();
  EXPECT_EQ(SetScrollRange(bar, 1, 10, 12), kDone);
  EXPECT_TRUE(Notes().empty());
  // The position is stored whatever the range and the length.
  SetScrollPos(bar, 42);
  EXPECT_EQ(Position(bar), 42);
  const WindowHandle short_bar = Bar(40, 1, 10, 4, 3, CLS_VSCROLL_BAR, 8);
  SetScrollPos(short_bar, 9);
  EXPECT_EQ(Position(short_bar), 9);
}

TEST_F(ScrollBarTest, AnArrowIsDrawnPressedUntilTheRelease) {
  const WindowHandle bar = Bar(112, 1, 10, 4, 0);
  Mouse(bar, MOUSE_DOWN, kBarX + 4, kBarY + 4);
  EXPECT_TRUE(Notes().empty());  // at position 0 there is nothing to step back to
  EXPECT_EQ(PixelsAt(kBarX, kBarY), ExpectedPicture(kArrowUpPressed, kByColumns, kFace, kBarX, kBarY));
  EXPECT_EQ(Mouse(bar, MOUSE_UP, kBarX + 4, kBarY + 4), kDone);
  EXPECT_EQ(PixelsAt(kBarX, kBarY), ExpectedPicture(kArrowUp, kByColumns, kFace, kBarX, kBarY));
  // The horizontal bar: the right arrow at its right end, found by x.
  const WindowHandle h = Make(CLS_HSCROLL_BAR, 296, 304, 112, 16, 9);
  SetScrollRange(h, 1, 10, 4);
  wintest::g_received.clear();
  // The bar is 112 wide, so its right arrow starts at 296 + 96 = 392 and a press at 396 hits it.
  Mouse(h, MOUSE_DOWN, 296 + 100, 308);
  EXPECT_EQ(PixelsAt(392, 304), ExpectedPicture(kArrowRightPressed, kByColumns, kFace, 392, 304));
  EXPECT_EQ(OwnerGot(MSG_SCROLL_NOTIFY), (std::vector<Note>{{MSG_SCROLL_NOTIFY, 9 << 8 | kScrollForward, 1}}));
}

TEST_F(ScrollBarTest, ADoubleClickPagesOnceMoreAndLetsGo) {
  const WindowHandle bar = Bar(112, 1, 10, 4, 3);
  Mouse(bar, MOUSE_DOWN, kBarX, kBarY + 90);
  Mouse(bar, MOUSE_UP, kBarX, kBarY + 90);
  Mouse(bar, MOUSE_DOUBLE_CLICK, kBarX, kBarY + 90);
  // Nobody moved the bar between the clicks, so both page on from 3 and ask for 7, held at 6.
  EXPECT_EQ(Notes(), (std::vector<Note>{Scroll(kScrollGoTo, 6), Scroll(kScrollGoTo, 6)}));
  // On the thumb the grab ends at once, with the stored position, and no drag is left over.
  wintest::g_received.clear();
  Mouse(bar, MOUSE_DOUBLE_CLICK, kBarX, kBarY + 52);
  EXPECT_EQ(Notes(), std::vector<Note>{Scroll(kScrollGoTo, 3)});
  wintest::g_received.clear();
  // A leftover grab would make the bar ignore this press; instead it pages up from 3.
  Mouse(bar, MOUSE_DOWN, kBarX, kBarY + 20);
  EXPECT_EQ(Notes(), std::vector<Note>{Scroll(kScrollGoTo, 0)});
}

TEST_F(ScrollBarTest, OneDragInTheSystemEndsWithTheBarThatHeldIt) {
  const WindowHandle a = Bar(112, 1, 10, 4, 3, CLS_VSCROLL_BAR, 1);
  const WindowHandle b = Make(CLS_CHILD_VSCROLL_BAR, 240, kBarY, 16, 112, 2);
  SetScrollRange(b, 1, 10, 4);
  wintest::g_received.clear();
  Mouse(a, MOUSE_DOWN, kBarX, kBarY + 52);  // a grabs its thumb
  Mouse(b, MOUSE_DOWN, 240, kBarY + 90);
  EXPECT_TRUE(Notes().empty());  // while a drags, every bar ignores presses
  // No release has come, so the destroy alone has to end the drag, or b would go on ignoring
  // presses.
  SendMessage(a, MSG_DESTROY, 0, 0);
  EXPECT_EQ(FindControl(a), nullptr);
  Mouse(b, MOUSE_DOWN, 240, kBarY + 90);
  EXPECT_EQ(Notes(), (std::vector<Note>{{MSG_SCROLL_NOTIFY, 2 << 8 | kScrollGoTo, 4}}));
  // A disabled bar ignores the mouse; only the child classes take the focus.
  EnableWindow(b, 0);
  wintest::g_received.clear();
  Mouse(b, MOUSE_DOWN, 240, kBarY + 90);
  EXPECT_TRUE(Notes().empty());
  // Both queries name the same window; the class the message is sent to decides the answer.
  EXPECT_EQ(SendToClass(CLS_CHILD_VSCROLL_BAR, static_cast<int16_t>(HiWord(b)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0),
            kDone);
  EXPECT_EQ(SendToClass(CLS_VSCROLL_BAR, static_cast<int16_t>(HiWord(b)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0),
            kRefused);
}

TEST_F(ScrollBarTest, AllThirtyTwoSlotsTakenRefusesTheNextBar) {
  // Horizontal bars fill the table and a vertical one is refused, so the classes share the slots.
  for (int i = 0; i < kScrollSlots; ++i) ASSERT_NE(Make(CLS_HSCROLL_BAR, 0, 0, 64, 16, static_cast<uint8_t>(i + 1)), -1);
  EXPECT_EQ(Make(CLS_VSCROLL_BAR, 0, 0, 16, 64, 40), -1);
}

// Each byte goes through uint8_t first, because a negative char would widen with its sign and
// overwrite the other byte. FE FF reads as FFFEh, the word for -2. Two bytes must exist at the
// offset.
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | static_cast<uint32_t>(Le16(b, at + 2)) << 16; }

// Two live bars stand apart in the table, the second disabled and with negative values, so the
// file has used slots, free slots and signs to show.
class ScrollFileTest : public ScrollBarTest {
 protected:
  // Bars in slots 0 and 5, the slots between them free again.
  void SetUp() override {
    ScrollBarTest::SetUp();
    std::vector<WindowHandle> made;
    for (uint8_t n = 1; n <= 6; ++n) made.push_back(Make(n == 6 ? CLS_CHILD_HSCROLL_BAR : CLS_VSCROLL_BAR, 0, 0,
                                                          n == 6 ? 112 : 16, n == 6 ? 16 : 112, n));
    for (int i = 1; i <= 4; ++i) SendMessage(made[i], MSG_DESTROY, 0, 0);
    first_ = made[0];
    sixth_ = made[5];
    SetScrollRange(first_, 2, 300, 20);
    SetScrollPos(first_, 17);
    // Total and page are both negative, yet leave room: -3 - -7 = 4.
    SetScrollRange(sixth_, 1, -3, -7);
    SetScrollPos(sixth_, -2);
    EnableWindow(sixth_, 0);
  }
  static void Save(int16_t class_id = CLS_VSCROLL_BAR) { SendToClass(class_id, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0); }
  // The windows live on and only the table is emptied, so the saved handles still name them.
  static void Restore() {
    // A new program: the table empty, then read back.
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  }
  std::string File() const { return HostRead(Work(kScrollImageName)); }
  void Rewrite(const std::string& bytes) const { HostWrite(Work(kScrollImageName), bytes); }

  WindowHandle first_ = -1, sixth_ = -1;
};

TEST_F(ScrollFileTest, TheTableIsWrittenColumnByColumn) {
  Save(CLS_HSCROLL_BAR);
  Save(CLS_CHILD_VSCROLL_BAR);
  EXPECT_FALSE(std::filesystem::exists(Work(kScrollImageName)));  // only class 268 writes
  Save();
  const std::string b = File();
  ASSERT_EQ(b.size(), kScrollImageSize);
  EXPECT_EQ(Le32(b, 0), static_cast<uint32_t>(first_));
  EXPECT_EQ(Le32(b, 20), static_cast<uint32_t>(sixth_));
  for (int i : {1, 2, 3, 4, 6, 31}) EXPECT_EQ(Le32(b, 4 * i), 0u) << i;
  // Position, step, total, page and enabled in file order, with -2, -3 and -7 as 16-bit words.
  const uint16_t want0[] = {17, 2, 300, 20, 1}, want5[] = {0xFFFE, 1, 0xFFFD, 0xFFF9, 0};
  for (int column = 0; column < 5; ++column) {
    // The 32 handles of 4 bytes fill the first 128 bytes; then each column holds 32 words, 64
    // bytes. The page, column 3, starts at 320, and its word for slot 5 lies at 330.
    const size_t at = 128 + 64 * column;
    EXPECT_EQ(Le16(b, at), want0[column]) << column;
    EXPECT_EQ(Le16(b, at + 10), want5[column]) << column;
    EXPECT_EQ(Le16(b, at + 2), 0) << column;  // a free slot is all zero
  }
}

TEST_F(ScrollFileTest, TheRestoreTakesAWholeTableAndDeletesTheFileEitherWay) {
  Save();
  const std::string saved = File();
  // Replaces the saved 17, so the 17 read below can come only from the file.
  SetScrollPos(first_, 1);
  Restore();
  EXPECT_EQ(Position(first_), 17);
  EXPECT_EQ(Position(sixth_), -2);
  EXPECT_FALSE(std::filesystem::exists(Work(kScrollImageName)));
  // The enabled word came back: the sixth bar still ignores the mouse.
  SetScrollRange(sixth_, 1, 10, 4);
  wintest::g_received.clear();
  Mouse(sixth_, MOUSE_DOWN, 4, 4);
  EXPECT_TRUE(Notes().empty());

  // Bytes past the table are ignored.
  SetScrollPos(first_, 1);
  Rewrite(saved + std::string(52, 'x'));
  Restore();
  EXPECT_EQ(Position(first_), 17);

  std::string repeated = saved;
  // Offset 20 is the handle of slot 5, which now names the same bar as slot 0.
  repeated.replace(20, 4, saved.substr(0, 4));
  std::string foreign = saved;
  foreign[20] = 0x2C;  // class 300
  const std::string refused[] = {saved.substr(0, kScrollImageSize - 1), repeated, foreign};
  for (const std::string& bytes : refused) {
    // Emptying the table makes first_ unknown, so a position other than -1 would show that a
    // refused file was taken in after all.
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    const WindowHandle fresh = Make(CLS_VSCROLL_BAR, 0, 0, 16, 112, 20);
    SetScrollPos(fresh, 5);
    Rewrite(bytes);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Position(fresh), 5) << bytes.size();  // the table stays as it was
    EXPECT_EQ(Position(first_), -1);
    EXPECT_FALSE(std::filesystem::exists(Work(kScrollImageName)));
    SendMessage(fresh, MSG_DESTROY, 0, 0);
  }
}

TEST_F(ScrollFileTest, AHandleThatNamesNoLiveBarIsDropped) {
  Save();
  // Unlike a repeated or foreign handle, a dead one costs only its own slot and the rest is
  // restored.
  DestroyWindow(sixth_);  // gone without its MSG_DESTROY: its slot still names it
  Restore();
  EXPECT_EQ(Position(first_), 17);
  // The slot came back free: 31 more bars fit.
  for (int i = 0; i < kScrollSlots - 1; ++i) ASSERT_NE(Make(CLS_HSCROLL_BAR, 0, 0, 64, 16, static_cast<uint8_t>(50 + i)), -1);
  EXPECT_EQ(Make(CLS_HSCROLL_BAR, 0, 0, 64, 16, 90), -1);
}

}  // namespace
