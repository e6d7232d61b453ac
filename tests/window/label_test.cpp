/*
 * Sends text, paint requests and mouse events to labels run by LabelProc and checks the text
 * cells, notifications and memory that result. Adding a line just stores it, so the tests add or
 * set text first, then paint, then compare cells. A cell is 8 by 16 pixels and a kanji fills two,
 * so columns can be counted in Shift-JIS bytes.
 */
#include "window/label.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"
#include "tests/shell/text_cells.h"
#include "tests/window/control_fixture.h"
#include "window/control_block.h"

namespace {

using ctltest::MouseWord;
using ctltest::g_invalidations;
using ctltest::Notice;

constexpr int16_t kX = 80, kY = 32;  // text column 10, row 2

class Label : public ctltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    RegisterClassProc(CLS_LABEL, -1, LabelProc);
  }

  WindowHandle MakeLabel(uint32_t look, int16_t w, int16_t h, uint8_t number = 9) {
    return Make(CLS_LABEL, look, kX, kY, w, h, number);
  }
  static int32_t AddLine(WindowHandle label, const char* text) {
    return SendMessage(label, CTL_ADD_STRING, 0, PtrToLParam(text));
  }
  static int32_t SetText(WindowHandle label, const char* text) {
    return SendMessage(label, MSG_SET_TEXT, 0, PtrToLParam(text));
  }
  // The TextBuffer lives in this stack frame; that is enough because the label fills the caller's
  // buffer before SendMessage returns.
  static int32_t GetText(WindowHandle label, char* buffer, uint16_t capacity) {
    TextBuffer out{buffer, capacity};
    return SendMessage(label, MSG_GET_TEXT, 0, PtrToLParam(&out));
  }
  // n text cells from (column, row).
  static std::vector<uint16_t> Cells(int column, int row, int n) {
    std::vector<uint16_t> row_cells = textcells::TextRow(row);
    // Padded to 80 columns so that a slice past the end of the text reads blanks. column + n must
    // not exceed 80.
    row_cells.resize(80, ' ');
    return {row_cells.begin() + column, row_cells.begin() + column + n};
  }
  static std::vector<uint16_t> Expect(const char* sjis) { return textcells::TextCells(sjis); }
};

TEST_F(Label, LinesStartAtTheFirstLinesOffsetsSixteenPixelsApart) {
  // Three bytes centred in 64 pixels leave (64 - 24) / 2 = 20, or 2.5 cells, and are expected at
  // column 3; four bytes leave 16, column 2. Right-aligned text keeps one cell free: ten cells
  // less four less one is column 5. Plain text starts at column 1. In a label three rows high the
  // centred first line takes the middle row, and ABCDEF below it starts at column 4 like AB,
  // though it is longer.
  const struct {
    const char* name;
    uint32_t look;
    int16_t w, h;
    std::vector<const char*> lines;
    int column, row;  // of the first line, from the label's
  } cases[] = {
      {"centred, 3 bytes", kLabelCentred, 64, 16, {"ABC"}, 3, 0},
      {"centred, 4 bytes", kLabelCentred, 64, 16, {"ABCD"}, 2, 0},
      {"centred, two kanji", kLabelCentred, 64, 16, {"漢字"_sj}, 2, 0},
      {"centred in three rows", kLabelCentred, 80, 48, {"TEST"}, 3, 1},
      {"right-aligned", kLabelRightAligned, 80, 16, {"ABCD"}, 5, 0},
      {"centred wins over right-aligned", kLabelCentred | kLabelRightAligned, 64, 16, {"ABC"}, 3, 0},
      {"plain, three lines", 0, 120, 48, {"ONE", "LONGER", "X"}, 1, 0},
      {"centred lines keep the first line's x", kLabelCentred, 80, 48, {"AB", "ABCDEF"}, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreenLayer();
    const WindowHandle label = MakeLabel(c.look, c.w, c.h);
    for (const char* line : c.lines) ASSERT_EQ(AddLine(label, line), kDone);
    ASSERT_EQ(Paint(label), kDone);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const int column = kX / 8 + c.column, row = kY / 16 + c.row + static_cast<int>(i);
      const std::vector<uint16_t> want = Expect(c.lines[i]);
      EXPECT_EQ(Cells(column, row, static_cast<int>(want.size())), want) << i;
      // The blank on the left shows that the line really starts here, not further left with its
      // tail matching.
      EXPECT_EQ(Cells(column - 1, row, 1), std::vector<uint16_t>{' '}) << i;
    }
    DestroyWindow(label);
  }
}

TEST_F(Label, TextStaysInTheLabelsCellsAndRows) {
  // あいうえお in a plain 64-px label: from cell 1, three whole characters; cell 7 blank.
  const WindowHandle plain = MakeLabel(0, 64, 16);
  // Eight cells less the first leave seven. Three characters fill six, and half of え must not go
  // into the last.
  ASSERT_EQ(SetText(plain, "あいうえお"_sj), kDone);
  ASSERT_EQ(Paint(plain), kDone);
  const int column = kX / 8, row = kY / 16;
  EXPECT_EQ(Cells(column + 1, row, 6), Expect("あいう"_sj));
  EXPECT_EQ(Cells(column + 7, row, 2), (std::vector<uint16_t>{' ', ' '}));
  DestroyWindow(plain);

  // Centred text longer than the label: what starts left of it is not drawn either; the
  // second line lies below a one-row label and is not drawn.
  ResetScreenLayer();
  const WindowHandle centred = MakeLabel(kLabelCentred, 32, 16);
  ASSERT_EQ(AddLine(centred, "ABCDEFGHIJ"), kDone);
  ASSERT_EQ(AddLine(centred, "BELOW"), kDone);
  ASSERT_EQ(Paint(centred), kDone);
  // Offset 16 - 40 = -24: A, B, C lie left of the label.
  EXPECT_EQ(Cells(column - 3, row, 8), Expect("   DEFG "));
  EXPECT_EQ(Cells(column, row + 1, 5), Expect("     "));
}

TEST_F(Label, SetTextLeavesOneLineAndGetTextCopiesTheFirstWithinTheCapacity) {
  const WindowHandle label = MakeLabel(0, 160, 48);
  char buffer[16] = "junk";
  // A label without lines answers kFailed but still terminates the buffer, so the junk is gone.
  EXPECT_EQ(GetText(label, buffer, sizeof buffer), kFailed);
  EXPECT_STREQ(buffer, "");

  for (const char* line : {"FIRST", "SECOND", "THIRD"}) ASSERT_EQ(AddLine(label, line), kDone);
  EXPECT_EQ(GetText(label, buffer, sizeof buffer), kDone);
  EXPECT_STREQ(buffer, "FIRST");
  EXPECT_TRUE(g_invalidations.empty());  // adding a line repaints nothing

  ASSERT_EQ(SetText(label, "漢字X"_sj), kDone);
  // Unlike CTL_ADD_STRING, MSG_SET_TEXT asks for the repaint itself, and does so once.
  EXPECT_EQ(g_invalidations, (std::vector<ctltest::Invalidation>{{label, 0, 0, 0, 0}}));
  ASSERT_EQ(Paint(label), kDone);
  EXPECT_EQ(Cells(kX / 8 + 1, kY / 16, 5), Expect("漢字X"_sj));
  EXPECT_EQ(Cells(kX / 8 + 1, kY / 16 + 1, 6), Expect("      "));  // SECOND is gone
  // Capacity 4: three bytes at most, and never half of 字.
  EXPECT_EQ(GetText(label, buffer, 4), kDone);
  // The third byte would be the first half of 字, so the copy stops after two.
  EXPECT_EQ(std::string(buffer), std::string("漢"_sj));
  // 漢字X is five bytes and with its terminator exactly fills the capacity of 6.
  EXPECT_EQ(GetText(label, buffer, 6), kDone);
  EXPECT_EQ(std::string(buffer), std::string("漢字X"_sj));
}

TEST_F(Label, MouseActionsOfEitherButtonBecomeNotifications) {
  const WindowHandle label = MakeLabel(0, 64, 16);
  for (const uint16_t button : {MOUSE_PRIMARY, MOUSE_SECONDARY}) {
    SCOPED_TRACE(button);
    Clear();
    // The first press sets the label's pressed bit, so the second counts as a drag. The double
    // click after the release leaves the bit clear; otherwise the secondary button's first press
    // would arrive as CTL_DRAGGED.
    for (const uint16_t kind : {MOUSE_DOWN, MOUSE_DOWN, MOUSE_DRAG, MOUSE_UP, MOUSE_DOUBLE_CLICK})
      Mouse(label, MouseWord(kind, button));
    EXPECT_EQ(Mouse(label, MouseWord(MOUSE_MOVE, button)), kPassOn);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{CTL_PRESSED, 0, label},
                                              {CTL_DRAGGED, 0, label},
                                              {CTL_DRAGGED, 0, label},
                                              {CTL_CLICKED, 0, label},
                                              {CTL_DOUBLE_CLICKED, 0, label}}));
  }
  // A release without a press sets the pressed bit: the next press is a drag.
  Clear();
  // Both sequences fit a release that flips the bit: after a press it goes from 1 to 0, here from
  // 0 to 1.
  Mouse(label, MouseWord(MOUSE_UP));
  Mouse(label, MouseWord(MOUSE_DOWN));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{CTL_CLICKED, 0, label}, {CTL_DRAGGED, 0, label}}));
  // Keys go on; the label never takes the focus.
  EXPECT_EQ(SendToClass(CLS_LABEL, static_cast<int16_t>(HiWord(label)), MSG_KEY, 0, 0, 0, 0, 0, 'a', 0), kPassToOwner);
  EXPECT_EQ(SendToClass(CLS_LABEL, static_cast<int16_t>(HiWord(label)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0),
            kRefused);
}

TEST_F(Label, DestroyingFreesTheTextAndTheBlock) {
  // Taken before the label exists, so the final comparison covers its block and both strings.
  const uint32_t before = FreeMemory();
  const WindowHandle label = MakeLabel(kLabelBevel, 64, 32);
  ASSERT_NE(label, -1);
  ASSERT_EQ(AddLine(label, "ONE"), kDone);
  ASSERT_EQ(AddLine(label, "TWO"), kDone);
  ASSERT_EQ(SendMessage(label, MSG_DESTROY, 0, 0), kDone);
  EXPECT_EQ(FindControl(label), nullptr);
  EXPECT_EQ(FreeMemory(), before);
}

// A control that is gone by the time its block is made keeps no block.
TEST_F(Label, ABlockForAControlThatIsGoneIsFreedAgain) {
  const WindowHandle label = MakeLabel(kLabelBevel, 64, 32);
  ASSERT_NE(label, -1);
  ASSERT_EQ(SendMessage(label, MSG_DESTROY, 0, 0), kDone);
  // Measured after the destroy, so the comparison shows what AllocControlBlock alone leaves
  // behind. The handle no longer names a control, and the call has to fail without keeping memory.
  const uint32_t before = FreeMemory();
  EXPECT_EQ(AllocControlBlock(label, LabelData{}), kFailed);
  EXPECT_EQ(FreeMemory(), before);
}

}  // namespace
