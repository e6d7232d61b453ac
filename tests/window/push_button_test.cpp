/*
 * Drives a push button with synthetic mouse, key and focus messages and checks what it tells its
 * owner, what it answers the sender and what state it keeps. The fixture builds an owner window
 * with one button in it; a probe records the messages that reach the owner, and the button's own
 * data block shows the pressed bit, the enabled flag and the caption. Later tests cover Enter,
 * destruction during a click, the disabled state, painting and an unusable instance block. The
 * paint tests compare the screen planes after the button's paint with those after a direct painter
 * call.
 */
#include "window/push_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_service.h"
#include "tests/window/window_fixture.h"
#include "window/tile_painters.h"
#include "window/window_manager.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MouseAt;
using wintest::MouseWord;

constexpr int16_t kOwnerClass = 300;
// Covers pixels x 40 to 103 and y 32 to 55, so the (50, 40) used below is inside and (200, 100)
// outside.
constexpr int16_t kX = 40, kY = 32, kW = 64, kH = 24;
constexpr uint8_t kNumber = 7;
// What the owner answers, so that a sender sees whether the button passed a message on.
constexpr int32_t kOwnerAnswer = 77;


// The tests look at the button from two sides: OwnerGot reads what it sent, Data what it holds.
class ButtonTest : public wintest::WindowTest {
 protected:
  // The class procedures must be registered before the windows of their classes are created. The
  // record is cleared last, so messages sent during creation do not count in a test.
  void SetUp() override {
    WindowTest::SetUp();
    StartWindowManager();
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_BUTTON, -1, ButtonProc);
    Probe(kOwnerClass);
    owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 320, 200, -1, 0, 0);
    button_ = CreateWindow(CLS_BUTTON, WS_VISIBLE, kX, kY, kW, kH, 0x3F, kNumber, owner_);
    ASSERT_NE(button_, -1);
    g_behaviour[owner_] = [](const MessageFrame&) { return kOwnerAnswer; };
    g_received.clear();
  }

  // The notifications and keys that reached the owner (not its paints), with the notifier.
  std::vector<uint16_t> OwnerGot() const {
    // The range check needs CTL_CLICKED to lie between CTL_PRESSED and CTL_DRAGGED. The owner's
    // forwarded keys are kept too, but only notifications must carry the button's handle in
    // lparam.
    std::vector<uint16_t> out;
    for (const wintest::Received& r : g_received) {
      if (r.target != owner_ || (r.message != MSG_KEY && (r.message < CTL_PRESSED || r.message > CTL_DRAGGED))) continue;
      if (r.message >= CTL_PRESSED && r.message <= CTL_DRAGGED) {
        EXPECT_EQ(r.lparam, button_);
      }
      out.push_back(r.message);
    }
    return out;
  }

  // Returns a copy taken while the block is locked, so the caller holds no pointer into it and
  // later messages may change or free it.
  ButtonData Data() const {
    int32_t block = kNoHandle;
    GetWindowData(button_, &block);
    const ButtonData d = *LockHandleAs<ButtonData>(block);
    UnlockHandle(block);
    return d;
  }

  WindowHandle owner_ = -1, button_ = -1;
};

struct Input {
  uint16_t message, wparam;
  LParam lparam;
};

// The owner's 77 as an answer means that the last input was sent on to it and its result came
// back; any other answer is the button's own. The edges count as inside when the mouse is
// released: x 104 and y 56 still click, x 105 does not. A second press arrives as a drag and
// leaves the bit set.
TEST_F(ButtonTest, InputSequencesGiveTheirNotificationsAndLeaveThePressedBit) {
  const Input down{MSG_MOUSE, MouseWord(MOUSE_DOWN), MouseAt(50, 40)};
  const Input up_inside{MSG_MOUSE, MouseWord(MOUSE_UP), MouseAt(50, 40)};
  const struct {
    const char* name;
    std::vector<Input> inputs;
    std::vector<uint16_t> owner_gets;
    int32_t last_answer;
    uint16_t pressed;
  } cases[] = {
      {"click", {down, up_inside}, {CTL_PRESSED, CTL_CLICKED}, kOwnerAnswer, 0},
      {"release on the right and bottom edges",
       {down, {MSG_MOUSE, MouseWord(MOUSE_UP), MouseAt(kX + kW, kY + kH)}},
       {CTL_PRESSED, CTL_CLICKED},
       kOwnerAnswer,
       0},
      {"release one beyond the right edge", {down, {MSG_MOUSE, MouseWord(MOUSE_UP), MouseAt(kX + kW + 1, 40)}}, {CTL_PRESSED}, 0, 0},
      {"press, drag out, release outside",
       {down, {MSG_MOUSE, MouseWord(MOUSE_DRAG), MouseAt(200, 100)}, {MSG_MOUSE, MouseWord(MOUSE_DRAG), MouseAt(210, 100)},
        {MSG_MOUSE, MouseWord(MOUSE_UP), MouseAt(210, 100)}},
       {CTL_PRESSED, CTL_DRAGGED, CTL_DRAGGED},
       0,
       0},
      {"a second press while pressed", {down, down}, {CTL_PRESSED, CTL_DRAGGED}, kOwnerAnswer, 1},
      {"secondary button reaches nobody",
       {{MSG_MOUSE, MouseWord(MOUSE_DOWN, MOUSE_SECONDARY), MouseAt(50, 40)}, {MSG_MOUSE, MouseWord(MOUSE_UP, MOUSE_SECONDARY), MouseAt(50, 40)}},
       {},
       kPassOn,
       0},
      {"move and double click are not handled", {{MSG_MOUSE, MouseWord(MOUSE_MOVE), MouseAt(50, 40)},
                                                 {MSG_MOUSE, MouseWord(MOUSE_DOUBLE_CLICK), MouseAt(50, 40)}}, {}, kPassOn, 0},
      {"key codes 1, 2, 3", {{MSG_KEY, 1, 0}, {MSG_KEY, 2, 0}, {MSG_KEY, 3, 0}},
       {CTL_PRESSED, CTL_DRAGGED, CTL_CLICKED}, kOwnerAnswer, 0},
      {"Enter is a press and a click", {{MSG_KEY, 13, 0}}, {CTL_PRESSED, CTL_CLICKED}, kDone, 0},
      {"Tab, CTRL, GRPH and other keys go on unchanged",
       {{MSG_KEY, 9, 0}, {MSG_KEY, 'a', 0x10}, {MSG_KEY, 13, 0x08}, {MSG_KEY, 'x', 0}, {MSG_KEY, 0, 0}},
       {MSG_KEY, MSG_KEY, MSG_KEY, MSG_KEY, MSG_KEY},
       kOwnerAnswer,
       0},
      {"losing the focus releases without a click", {down, {MSG_FOCUS, 0, 0}}, {CTL_PRESSED}, kDone, 0},
      {"gaining the focus does nothing", {{MSG_FOCUS, 1, 0}}, {}, kDone, 0},
  };
  for (const auto& k : cases) {
    // Without this, a case that ends pressed, such as the double press, would turn the next case's
    // first press into a drag. The record is cleared afterwards because this release can itself
    // notify the owner.
    SendMessage(button_, MSG_KEY, 3, 0);  // released, whatever the case before left
    g_received.clear();
    int32_t answer = -99;
    // Only the answer to the last input is kept; -99 is a value no case expects.
    for (const Input& in : k.inputs) answer = SendMessage(button_, in.message, in.wparam, in.lparam);
    EXPECT_EQ(OwnerGot(), k.owner_gets) << k.name;
    EXPECT_EQ(answer, k.last_answer) << k.name;
    EXPECT_EQ(Data().state & kButtonPressed, k.pressed) << k.name;
  }
}

TEST_F(ButtonTest, EnterShowsThePushedLookBetweenPressAndClick) {
  // A newer procedure on SVC_WINDOW sees the repaint request in order with the notifications.
  RegisterClassProc(SVC_WINDOW, -1, wintest::ProbeProc);
  // Passing everything on leaves the window manager's own procedure to handle the messages; the
  // probe only records them.
  g_behaviour[SVC_WINDOW] = [](const MessageFrame&) { return kPassOn; };
  std::vector<uint16_t> seen;
  g_behaviour[owner_] = [&](const MessageFrame& f) {
    // Reads the state inside the click notification. The 0 expected below means the pressed bit is
    // already cleared when the owner hears of the click.
    if (f.message == CTL_CLICKED) seen.push_back(Data().state);
    return kDone;
  };
  EXPECT_EQ(SendMessage(button_, MSG_KEY, 13, 0), kDone);
  std::vector<uint16_t> order;
  for (const wintest::Received& r : g_received)
    if ((r.target == owner_ && r.message >= CTL_PRESSED && r.message <= CTL_DRAGGED) ||
        (r.target == SVC_WINDOW && r.message == MSG_PAINT_ACTIVE))
      order.push_back(r.message);
  EXPECT_EQ(order, (std::vector<uint16_t>{CTL_PRESSED, MSG_PAINT_ACTIVE, CTL_CLICKED}));
  EXPECT_EQ(seen, (std::vector<uint16_t>{0}));
}

// The owner destroys itself, and the button with it, while the button's procedure is still
// handling Enter. The key must still answer kDone.
TEST_F(ButtonTest, EnterWhoseClickDestroysTheDialogTouchesNothingAfter) {
  g_behaviour[owner_] = [this](const MessageFrame& f) {
    if (f.message == CTL_CLICKED) DestroyWindow(owner_);
    return kDone;
  };
  // The handle is fetched beforehand, since the button can no longer be asked for it after the
  // click.
  int32_t block = kNoHandle;
  GetWindowData(button_, &block);
  EXPECT_EQ(SendMessage(button_, MSG_KEY, 13, 0), kDone);
  EXPECT_EQ(WindowRecordOf(owner_), nullptr);
  EXPECT_EQ(GetHandleSize(block), -1);  // the instance went with the window
}

// Swallowed input answers kDone rather than the owner's 77, which tells it apart from the Tab and
// the modified key that are passed on.
TEST_F(ButtonTest, ADisabledButtonSwallowsInputButPassesTabAndModifiedKeys) {
  EXPECT_EQ(EnableWindow(button_, 0), kDone);
  for (const Input& in : {Input{MSG_MOUSE, MouseWord(MOUSE_DOWN), MouseAt(50, 40)}, Input{MSG_MOUSE, MouseWord(MOUSE_UP), MouseAt(50, 40)},
                          Input{MSG_KEY, 1, 0}, Input{MSG_KEY, 13, 0}, Input{MSG_KEY, 'x', 0}})
    EXPECT_EQ(SendMessage(button_, in.message, in.wparam, in.lparam), kDone);
  EXPECT_TRUE(OwnerGot().empty());
  EXPECT_EQ(SendMessage(button_, MSG_KEY, 9, 0), kOwnerAnswer);
  EXPECT_EQ(SendMessage(button_, MSG_KEY, 'c', 0x10), kOwnerAnswer);
  // The record was not cleared in between, so exactly two entries also confirm that the earlier
  // inputs left none.
  EXPECT_EQ(OwnerGot(), (std::vector<uint16_t>{MSG_KEY, MSG_KEY}));
  EXPECT_EQ(Data().enabled, 0);
}

// Paints the button, then the same painter directly on a fresh screen, and compares.
class ButtonPaintTest : public ButtonTest {
 protected:
  // The screen is reset first so that only this paint shows in the planes. The rectangle's ends
  // are inclusive: 40 + 64 - 1 = 103 and 32 + 24 - 1 = 55.
  std::vector<uint8_t> PaintedBy(uint16_t message) {
    ResetScreenLayer();
    PixelRect list[1] = {{kX, kY, kX + kW - 1, kY + kH - 1}};
    EXPECT_EQ(SendToClass(CLS_BUTTON, static_cast<int16_t>(HiWord(button_)), message, kX, kY, kW, kH, 0x3F, 1,
                          PtrToLParam(list)),
              kDone);
    return wintest::Planes();
  }
  // Uses the same geometry and list as PaintedBy; args are what a painter takes after the list,
  // here the caption and its colour for the text painters and nothing for the frames.
  template <typename Painter, typename... Args>
  std::vector<uint8_t> PaintedDirectly(Painter painter, Args... args) {
    ResetScreenLayer();
    PixelRect list[1] = {{kX, kY, kX + kW - 1, kY + kH - 1}};
    painter(button_, MSG_PAINT, kX, kY, kW, kH, ColourCode{0x3F}, 1, list, args...);
    return wintest::Planes();
  }
};

// Without a caption the button is a bare frame, bevel when released and outline when pressed. With
// one, the text painters take over, and disabling changes the caption colour from 255 to 3Fh.
TEST_F(ButtonPaintTest, TheFrameOrTheCaptionFollowThePressedBitAndTheEnabledFlag) {
  EXPECT_EQ(PaintedBy(MSG_PAINT), PaintedDirectly(PaintBevelFrame));
  SendMessage(button_, MSG_KEY, 1, 0);
  EXPECT_EQ(PaintedBy(MSG_PAINT), PaintedDirectly(PaintOutlineFrame));
  SendMessage(button_, MSG_KEY, 3, 0);

  ASSERT_EQ(AddControlString(button_, "x"), kDone);
  // The second string replaces the first, as the paints below show only the new caption, spaces
  // included.
  ASSERT_EQ(AddControlString(button_, " O  K "), kDone);  // the caption block grows
  EXPECT_EQ(PaintedBy(MSG_PAINT), PaintedDirectly(PaintTextButton, " O  K ", ColourCode{255}));
  SendMessage(button_, MSG_KEY, 1, 0);
  EXPECT_EQ(PaintedBy(MSG_PAINT), PaintedDirectly(PaintTextButtonPressed, " O  K ", ColourCode{255}));
  SendMessage(button_, MSG_KEY, 3, 0);
  EnableWindow(button_, 0);
  EXPECT_EQ(PaintedBy(MSG_PAINT), PaintedDirectly(PaintTextButton, " O  K ", ColourCode{0x3F}));
}

TEST_F(ButtonTest, AnInstanceThatCannotBeHadFailsAndAFailedPaintTellsTheOwner) {
  int32_t block = kNoHandle;
  GetWindowData(button_, &block);
  // The real handle is kept in block and put back before the window is destroyed, so that the
  // button's blocks can be found and freed.
  SetWindowData(button_, 0x00300005);  // a handle that names no block
  PixelRect list[1] = {{kX, kY, kX + kW - 1, kY + kH - 1}};
  EXPECT_EQ(SendMessage(button_, MSG_PAINT, 1, PtrToLParam(list)), kFailed);
  EXPECT_EQ(SendMessage(button_, MSG_MOUSE, MouseWord(MOUSE_DOWN), MouseAt(50, 40)), kFailed);
  WindowHandle target = 0;
  // wparam and lparam start at 1 so that the zeros expected below must come from the queued
  // message.
  uint16_t message = 0, wparam = 1;
  LParam lparam = 1;
  ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  EXPECT_EQ(target, owner_);
  EXPECT_EQ(message, MSG_PAINT_FAILED);
  EXPECT_EQ(wparam, 0);
  EXPECT_EQ(lparam, 0);
  SetWindowData(button_, block);
  // A button is destroyed with its blocks.
  AddControlString(button_, "Cancel");
  // Read while the instance still exists, because the caption's handle is stored in the block that
  // goes with the window.
  const MemHandle caption = Data().caption;
  DestroyWindow(owner_);
  EXPECT_EQ(GetHandleSize(block), -1);
  EXPECT_EQ(GetHandleSize(caption), -1);
}

}  // namespace
