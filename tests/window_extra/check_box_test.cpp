/*
 * Drives the check box and radio button procedures with messages and watches what comes out: the
 * answer, the notices to the owner, the selection word, the invalidated rectangles and the painted
 * pixels. Input goes in through the Mouse, Key and Selection helpers, and Clear separates the
 * phases so that each comparison covers only what followed it. The check box tests treat one
 * control alone, while the radio tests use three in one window, because selecting one changes
 * another.
 */
#include "window_extra/check_box.h"

#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "tests/shell/text_cells.h"
#include "tests/window/control_fixture.h"
#include "window/tile_painters.h"

namespace {

using ctltest::g_invalidations;
using ctltest::Invalidation;
using ctltest::MouseWord;
using ctltest::Notice;

// Global because a class procedure is a plain function with no access to the fixture, so SetUp has
// to reset it for each test.
int g_cancels = 0;
// Registered in place of the input service. It counts the requests to cancel a pending double
// click and passes on every message.
int32_t CancelProbe(MessageFrame f) {
  if (f.message == EVT_CANCEL_DOUBLE_CLICK) ++g_cancels;
  return kPassOn;
}

class TwoState : public ctltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    RegisterClassProc(CLS_CHECK_BOX, -1, CheckBoxProc);
    RegisterClassProc(CLS_RADIO_BUTTON, -1, RadioButtonProc);
    RegisterClassProc(SVC_INPUT, -1, CancelProbe);
    g_cancels = 0;
  }
  static int32_t Caption(WindowHandle control, const char* text) {
    return SendMessage(control, CTL_ADD_STRING, 0, PtrToLParam(text));
  }
  // The control's own answer, not what its owner answered after it.
  static int32_t OwnAnswer(WindowHandle control, uint16_t message, uint16_t wparam) {
    // The class selects the procedure, and the high word, slot byte and control number, tells it
    // which control is meant.
    return SendToClass(HandleClass(control), static_cast<int16_t>(HiWord(control)), message, 0, 0, 0, 0, 0, wparam, 0);
  }
};

TEST_F(TwoState, ACheckBoxTogglesOnEveryReleaseOfThePrimaryButton) {
  const WindowHandle box = Make(CLS_CHECK_BOX, 0, 96, 64, 120, 16, 4);
  Mouse(box, MouseWord(MOUSE_DOWN));
  Mouse(box, MouseWord(MOUSE_DRAG));
  Mouse(box, MouseWord(MOUSE_UP));  // wherever the pointer is: the capture brings it here
  EXPECT_EQ(Notices(), (std::vector<Notice>{{CTL_PRESSED, 0, box}, {CTL_DRAGGED, 0, box}, {CTL_CLICKED, 0, box}}));
  EXPECT_EQ(SelectionOf(box), 0x10);
  // Three mouse messages but two repaints, each of the 16 by 16 mark only and not of the caption.
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{{box, 96, 64, 16, 16}, {box, 96, 64, 16, 16}}));
  EXPECT_EQ(g_cancels, 1);

  // The other button and other keys are not the check box's.
  Clear();
  EXPECT_EQ(Mouse(box, MouseWord(MOUSE_DOWN, MOUSE_SECONDARY)), kPassOn);
  EXPECT_EQ(Mouse(box, MouseWord(MOUSE_UP, MOUSE_SECONDARY)), kPassOn);
  EXPECT_EQ(OwnAnswer(box, MSG_KEY, ' '), kPassToOwner);
  EXPECT_EQ(OwnAnswer(box, MSG_QUERY_ACTIVATE, 0), kDone);
  EXPECT_EQ(OwnAnswer(box, CTL_CLEAR, 0), kPassOn);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(SelectionOf(box), 0x10);

  // A double click is a press, a release and the double click: one toggle.
  Mouse(box, MouseWord(MOUSE_DOWN));
  Mouse(box, MouseWord(MOUSE_UP));
  // The release before it has already toggled the box from 0x10 to 0. If the double click toggled
  // as well, the box would end up checked again.
  EXPECT_EQ(Mouse(box, MouseWord(MOUSE_DOUBLE_CLICK)), kDone);
  EXPECT_EQ(SelectionOf(box), 0);

  // Set and cleared from outside; only a change repaints.
  Clear();
  // The value 5 is not stored as given: the box reads back 0x10, the same as after a click.
  EXPECT_EQ(Selection(box, 5), kDone);
  EXPECT_EQ(SelectionOf(box), 0x10);
  Selection(box, 5);
  EXPECT_EQ(Selection(box, 0), kDone);
  EXPECT_EQ(SelectionOf(box), 0);
  // Three calls, two entries, since the repeated 5 changes nothing. A rectangle of zeros stands
  // for the whole control, where a click repaints just the mark.
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{{box, 0, 0, 0, 0}, {box, 0, 0, 0, 0}}));
}

TEST_F(TwoState, TheCheckBoxPaintsItsDiamondByTheCheckedBitAndItsCaptionInItsCells) {
  const int16_t x = 96, y = 64;
  const WindowHandle box = Make(CLS_CHECK_BOX, 0, x, y, 80, 32, 4);
  ASSERT_EQ(Caption(box, "表示設定"_sj), kDone);
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{{box, 0, 0, 0, 0}}));
  ASSERT_EQ(Paint(box), kDone);
  const std::vector<int> unchecked = Pixels(x, y, 16, 16);
  // From x + 24 in the upper row of two: three whole characters of 7 columns.
  std::vector<uint16_t> row = textcells::TextRow(y / 16);
  // Padded to the full 80 columns so that the range taken below, columns 15 to 21, exists even if
  // the row comes back shorter.
  row.resize(80, ' ');
  // The 80-pixel box leaves 56 pixels after the 24 for the mark, which is 7 columns. Three
  // double-width characters fill 6, and the fourth is dropped whole rather than cut in half,
  // leaving a space.
  const std::vector<uint16_t> want = textcells::TextCells("表示設"_sj);
  EXPECT_EQ(std::vector<uint16_t>(row.begin() + (x + 24) / 8, row.begin() + (x + 24) / 8 + 7),
            (std::vector<uint16_t>{want[0], want[1], want[2], want[3], want[4], want[5], ' '}));

  Selection(box, 1);
  ASSERT_EQ(Paint(box), kDone);
  const std::vector<int> checked = Pixels(x, y, 16, 16);
  EXPECT_NE(checked, unchecked);
  const PixelRect r{x, y, x + 79, y + 31};
  // Painting the checked form directly over the control must change no pixel of the mark, which
  // shows that the control used the same painter.
  PaintCheckBoxChecked(box, MSG_PAINT, x, y, 80, 32, 0x3F, 1, &r);
  EXPECT_EQ(Pixels(x, y, 16, 16), checked);
  Selection(box, 0);
  ASSERT_EQ(Paint(box), kDone);
  EXPECT_EQ(Pixels(x, y, 16, 16), unchecked);
}

class Radios : public TwoState {
 protected:
  void SetUp() override {
    TwoState::SetUp();
    // Numbers 1, 2 and 7: the group is every radio button of the window.
    for (int i = 0; i < 3; ++i) radio_[i] = Make(CLS_RADIO_BUTTON, 0, 96, static_cast<int16_t>(64 + 24 * i), 96, 16,
                                                 static_cast<uint8_t>(kNumbers[i]));
    // Drops what creating the buttons recorded, so the tests start with empty lists.
    Clear();
  }
  std::vector<int16_t> Selections() const {
    return {SelectionOf(radio_[0]), SelectionOf(radio_[1]), SelectionOf(radio_[2])};
  }
  // The mark area of a radio button is 24 pixels wide, against 16 for the check box.
  Invalidation Mark(int i) const { return {radio_[i], 96, static_cast<int16_t>(64 + 24 * i), 24, 16}; }
  Invalidation Whole(int i) const { return {radio_[i], 0, 0, 0, 0}; }

  static constexpr int kNumbers[3] = {1, 2, 7};
  WindowHandle radio_[3] = {};
};

// The steps build on one another: each expects the selection the previous one left, so they cannot
// be reordered. Key codes 1, 2 and 3 act as press, drag and release, and a second 1 before the 3
// counts as a drag. Selection moves only on the release.
TEST_F(Radios, OneOfAWindowIsSelectedAndARepeatStillReportsTheClick) {
  enum Act { kClick, kKeyRelease, kKeyPress, kKeyDrag };
  const struct {
    const char* name;
    Act act;
    int radio;
    std::vector<int16_t> selections;
    std::vector<uint16_t> notices;
    std::vector<int> marks, wholes;  // radios repainted in the mark area or as a whole
  } steps[] = {
      {"click the second", kClick, 1, {0, 0x10, 0}, {CTL_PRESSED, CTL_CLICKED}, {1}, {}},
      {"click the third", kClick, 2, {0, 0, 0x10}, {CTL_PRESSED, CTL_CLICKED}, {2}, {1}},
      {"click it again", kClick, 2, {0, 0, 0x10}, {CTL_PRESSED, CTL_CLICKED}, {2}, {}},
      {"key code 3 on the first", kKeyRelease, 0, {0x10, 0, 0}, {CTL_CLICKED}, {0}, {2}},
      {"key code 1 presses", kKeyPress, 1, {0x10, 0, 0}, {CTL_PRESSED}, {1}, {}},
      {"key code 1 again drags", kKeyPress, 1, {0x10, 0, 0}, {CTL_DRAGGED}, {}, {}},
      {"key code 2 drags", kKeyDrag, 1, {0x10, 0, 0}, {CTL_DRAGGED}, {}, {}},
      {"key code 3 releases", kKeyRelease, 1, {0, 0x10, 0}, {CTL_CLICKED}, {1}, {0}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    Clear();
    const WindowHandle r = radio_[s.radio];
    switch (s.act) {
      case kClick:
        Mouse(r, MouseWord(MOUSE_DOWN, MOUSE_SECONDARY));  // any button
        Mouse(r, MouseWord(MOUSE_UP, MOUSE_SECONDARY));
        break;
      case kKeyRelease: Key(r, 3); break;
      case kKeyPress: Key(r, 1); break;
      case kKeyDrag: Key(r, 2); break;
    }
    EXPECT_EQ(Selections(), s.selections);
    std::vector<Notice> notices;
    for (uint16_t n : s.notices) notices.push_back({n, 0, r});
    EXPECT_EQ(Notices(), notices);
    std::vector<Invalidation> invalidations;
    // The comparison depends on order: the button losing the selection is invalidated first, as a
    // whole, and then the mark of the one acted on.
    for (int i : s.wholes) invalidations.push_back(Whole(i));
    for (int i : s.marks) invalidations.push_back(Mark(i));
    EXPECT_EQ(g_invalidations, invalidations);
  }
}

TEST_F(Radios, ADisabledOneIgnoresClicksAndCodesButPassesOtherKeys) {
  Selection(radio_[0], 1);
  Clear();
  // -1 disables the button and -2 further down enables it again. Neither touches the selection, so
  // the first button stays selected until the click at the end.
  EXPECT_EQ(Selection(radio_[1], -1), kDone);
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{Whole(1)}));
  for (const uint16_t kind : {MOUSE_DOWN, MOUSE_UP, MOUSE_DRAG}) EXPECT_EQ(Mouse(radio_[1], MouseWord(kind)), kPassOn);
  for (const uint16_t code : {1, 2, 3}) EXPECT_EQ(Key(radio_[1], code), kPassOn);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Selections(), (std::vector<int16_t>{0x10, 0, 0}));
  // Tab still goes on to the window.
  const uint16_t tab = 0x0F09;
  // Mouse messages and codes 1 to 3 answer kPassOn while disabled, but other keys must still
  // answer kPassToOwner, or the window would never see them.
  EXPECT_EQ(OwnAnswer(radio_[1], MSG_KEY, tab), kPassToOwner);

  Clear();
  EXPECT_EQ(Selection(radio_[1], -2), kDone);
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{Whole(1)}));
  Mouse(radio_[1], MouseWord(MOUSE_DOWN));
  Mouse(radio_[1], MouseWord(MOUSE_UP));
  EXPECT_EQ(Selections(), (std::vector<int16_t>{0, 0x10, 0}));
}

TEST_F(Radios, SelectionFromOutsideClearsTheSiblingAndDeselectionOnlyItself) {
  Selection(radio_[0], 1);
  Clear();
  EXPECT_EQ(Selection(radio_[2], 5), kDone);
  EXPECT_EQ(Selections(), (std::vector<int16_t>{0, 0, 0x10}));
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{Whole(0), Mark(2)}));
  Clear();
  Selection(radio_[2], 5);  // no change
  // Clearing the selected button selects no other, so a group can be left with none selected.
  EXPECT_EQ(Selection(radio_[2], 0), kDone);
  EXPECT_EQ(Selections(), (std::vector<int16_t>{0, 0, 0}));
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{Mark(2)}));
  EXPECT_TRUE(Notices().empty());
  // Messages of other controls answer 1, the rest 0.
  EXPECT_EQ(OwnAnswer(radio_[0], MSG_FOCUS, 1), kPassOn);
  EXPECT_EQ(OwnAnswer(radio_[0], CTL_GET_ITEM_COUNT, 0), kPassOn);
  EXPECT_EQ(OwnAnswer(radio_[0], MSG_QUERY_ACTIVATE, 0), kDone);
  // Here the radio button differs from the check box, which answers kPassOn to the same message.
  EXPECT_EQ(OwnAnswer(radio_[0], CTL_CLEAR, 0), kDone);
}

TEST_F(Radios, TheMarkAndTheCaptionArePaintedAsAPressedTextButton) {
  const int16_t x = 96, y = 64;
  ASSERT_EQ(Caption(radio_[0], "小"_sj), kDone);
  const PixelRect r{x, y, x + 95, y + 15};
  for (const bool disabled : {false, true}) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(std::to_string(disabled) + std::to_string(selected));
      // The button keeps its state from one round to the next, so both settings are made
      // explicitly each time. Selecting also works on a disabled button, as the last round needs.
      Selection(radio_[0], disabled ? -1 : -2);
      Selection(radio_[0], selected ? 1 : 0);
      ResetScreenLayer();
      ASSERT_EQ(Paint(radio_[0]), kDone);
      const std::vector<int> painted = Pixels(x, y, 96, 16);
      // The reference drawing has to start from the same blank layer as the control's own, or
      // leftovers of the first painting would hide a difference.
      ResetScreenLayer();
      GfxSetOwner(radio_[0], r.x1, r.y1, r.x2, r.y2);
      // The mark is part of the text: a circle character, a space, then the caption. Only the last
      // argument tells disabled from enabled.
      PaintTextButtonPressed(radio_[0], MSG_PAINT, x, y, 96, 16, 0x3F, 1, &r, selected ? "◎ 小"_sj : "○ 小"_sj,
                             disabled ? 0x3F : 0xFF);
      EXPECT_EQ(painted, Pixels(x, y, 96, 16));
    }
  }
}

TEST_F(TwoState, CaptionsAndBlocksLeaveWithTheControls) {
  // Taken before the first control exists, so the final comparison covers the control tables as
  // well as the captions.
  const uint32_t before = FreeMemory();
  const WindowHandle box = Make(CLS_CHECK_BOX, 0, 96, 64, 80, 16, 4);
  const WindowHandle radio = Make(CLS_RADIO_BUTTON, 0, 96, 96, 80, 16, 5);
  ASSERT_EQ(Caption(box, "ONE"), kDone);
  // Replaces the shorter caption. If the first one's memory were kept, the free memory at the end
  // would fall short.
  ASSERT_EQ(Caption(box, "A LONGER CAPTION"), kDone);
  ASSERT_EQ(Caption(radio, "中"_sj), kDone);
  EXPECT_EQ(SendMessage(box, MSG_DESTROY, 0, 0), kDone);
  EXPECT_EQ(SendMessage(radio, MSG_DESTROY, 0, 0), kDone);
  EXPECT_EQ(FindControl(box), nullptr);
  EXPECT_EQ(FindControl(radio), nullptr);
  EXPECT_EQ(FreeMemory(), before);
}

}  // namespace
