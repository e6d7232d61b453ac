/*
 * Sends messages through the real window tables and checks who receives them, in what order and
 * with what contents. Probe procedures log each message in g_received and answer through the
 * function stored for their handle in g_behaviour, so a test sets the answers, sends one message
 * and compares the log. A delivery starts at its target and moves to older controls of the same
 * number, then to the window, for as long as receivers answer kPassToOwner. Later tests cover
 * finding a window from a screen point and taking windows and controls out of the tables in
 * WmState(). Slot numbers written into the tests rely on windows being created in a fixed order
 * after a reset.
 */
#include "window/delivery.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/window/window_fixture.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MessagesTo;
using wintest::Received;

constexpr int16_t kWindowClass = 300, kClassA = 301, kClassB = 302, kClassC = 303, kClassD = 304;
constexpr uint16_t kKey = 'k';
constexpr LParam kShift = 0x10;

// W with A (7), B (3), C (7), D (7), made in that order, each control at its own place.
class BubbleTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (int16_t c : {kWindowClass, kClassA, kClassB, kClassC, kClassD}) Probe(c);
    Build();
  }

  // Creation order is what makes a control older than another. A, C and D share number 7 while B
  // has 3, so a message passed on by D should visit C, then A, and skip B. Separate from SetUp
  // because one test rebuilds the tables for each of its cases.
  void Build() {
    w_ = PutWindow(kWindowClass, 64, 48, 320, 200);
    a_ = PutControl(w_, kClassA, 7, 72, 64, 40, 16);
    b_ = PutControl(w_, kClassB, 3, 72, 80, 48, 16);
    c_ = PutControl(w_, kClassC, 7, 72, 96, 56, 16);
    d_ = PutControl(w_, kClassD, 7, 72, 112, 64, 16);
  }

  // Takes the rectangle before the message, unlike the fields of Received, so that expected rows
  // read as receiver, place, message.
  static Received At(WindowHandle target, int16_t x, int16_t y, int16_t w, int16_t h, int16_t bg, uint16_t message,
                     uint16_t wparam, LParam lparam) {
    return {target, message, x, y, w, h, bg, wparam, lparam};
  }

  // Replaces whatever answer the handle had before; the "three" of the test names is kPassToOwner.
  void AnswerThree(WindowHandle h) {
    g_behaviour[h] = [](const MessageFrame&) { return kPassToOwner; };
  }
  // C turns what it gets into CTL_CLICKED from itself, as controls report to their window.
  void RetargetAtC(int32_t answer) {
    // A result of 0 means the retarget was accepted, which needs a delivery in progress. Whether
    // the new message goes anywhere still depends on the answer C returns afterwards.
    g_behaviour[c_] = [this, answer](const MessageFrame&) {
      EXPECT_EQ(RetargetMessage(c_, CTL_CLICKED, 0, c_), 0);
      return answer;
    };
  }

  WindowHandle w_ = 0, a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(BubbleTest, AnsweringThreeHandsTheRetargetedMessageToOlderControlsOfTheNumberThenTheWindow) {
  AnswerThree(d_);
  RetargetAtC(kPassToOwner);
  AnswerThree(a_);
  g_behaviour[w_] = [](const MessageFrame&) { return 42; };
  // D passes the key to C, C swaps it for CTL_CLICKED and passes on, A passes on, and the window's
  // 42 travels back as the result of this outer send.
  EXPECT_EQ(SendMessage(d_, MSG_KEY, kKey, kShift), 42);
  // Each row holds the receiver's own rectangle, not D's. C still sees the key, because its
  // retarget affects the receivers after it; B has no row, since its number differs.
  EXPECT_EQ(g_received, (std::vector<Received>{
                            At(d_, 72, 112, 64, 16, 7, MSG_KEY, kKey, kShift),
                            At(c_, 72, 96, 56, 16, 7, MSG_KEY, kKey, kShift),
                            At(a_, 72, 64, 40, 16, 7, CTL_CLICKED, 0, c_),
                            At(w_, 64, 48, 320, 200, 0x33, CTL_CLICKED, 0, c_),
                        }));
  EXPECT_EQ(WmState().depth, 0);
}

TEST_F(BubbleTest, AnyOtherAnswerEndsTheDeliveryAndARetargetWithoutThreeChangesNothing) {
  const struct {
    const char* name;
    bool retarget;
    int32_t answer_of_c;
  } cases[] = {{"0 stops", false, kDone}, {"retarget then 0", true, kDone}, {"2 stops", false, kRefused}};
  // The handles stay the same from case to case, so the log is cleared and C's answer replaced
  // each time. In "retarget then 0" the retarget itself succeeds, yet A and the window get nothing
  // because C ends the delivery.
  for (const auto& c : cases) {
    g_received.clear();
    AnswerThree(d_);
    if (c.retarget)
      RetargetAtC(c.answer_of_c);
    else
      g_behaviour[c_] = [answer = c.answer_of_c](const MessageFrame&) { return answer; };
    EXPECT_EQ(SendMessage(d_, MSG_KEY, kKey, kShift), c.answer_of_c) << c.name;
    EXPECT_EQ(MessagesTo(d_), std::vector<uint16_t>{MSG_KEY}) << c.name;
    EXPECT_EQ(MessagesTo(c_), std::vector<uint16_t>{MSG_KEY}) << c.name;
    EXPECT_TRUE(MessagesTo(a_).empty()) << c.name;
    EXPECT_TRUE(MessagesTo(w_).empty()) << c.name;
  }
}

TEST_F(BubbleTest, TheSeventeenthNestedSendIsRefused) {
  std::vector<int32_t> answers;
  // The window sends to itself from inside its own procedure. Sixteen levels are entered, the
  // sixteenth gets kRefused for its inner send and turns it into 9, and every outer level hands
  // that 9 back. Answers are stored after the nested call returns, so the innermost one comes
  // first.
  g_behaviour[w_] = [this, &answers](const MessageFrame&) {
    const int32_t a = SendMessage(w_, MSG_TIMER, 0, 0);
    answers.push_back(a);
    return a == kRefused ? 9 : a;
  };
  EXPECT_EQ(SendMessage(w_, MSG_TIMER, 0, 0), 9);
  EXPECT_EQ(MessagesTo(w_).size(), 16u);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.front(), kRefused);
  EXPECT_EQ(WmState().depth, 0);
  // With the depth back at 0 there is no delivery to retarget, hence the refusal.
  EXPECT_EQ(RetargetMessage(w_, 0, 0, 0), kRefused);
}

TEST_F(BubbleTest, ANestedSendBeforeTheRetargetLeavesItOnItsOwnLevel) {
  AnswerThree(d_);
  g_behaviour[c_] = [this](const MessageFrame&) {
    // This send opens and closes its own level before the retarget. Were the retarget stored on
    // that finished level, A and the window would receive MSG_KEY instead of CTL_CLICKED.
    SendMessage(b_, MSG_TIMER, 5, 0);
    RetargetMessage(c_, CTL_CLICKED, 0, c_);
    return kPassToOwner;
  };
  AnswerThree(a_);
  SendMessage(d_, MSG_KEY, kKey, 0);
  EXPECT_EQ(MessagesTo(b_), std::vector<uint16_t>{MSG_TIMER});
  EXPECT_EQ(MessagesTo(a_), std::vector<uint16_t>{CTL_CLICKED});
  EXPECT_EQ(MessagesTo(w_), std::vector<uint16_t>{CTL_CLICKED});
}

TEST_F(BubbleTest, ReceiversThatChangeTheTablesAreFollowed) {
  const struct {
    const char* name;
    std::function<void()> at_c;
    bool a_receives, window_receives;
  } cases[] = {
      {"C destroys the older A", [this] { DestroyWindow(a_); }, false, true},
      {"C destroys itself", [this] { DestroyWindow(c_); }, true, true},
      {"C destroys the window", [this] { DestroyWindow(w_); }, false, false},
      {"C makes a control of its number", [this] { PutControl(w_, kClassB, 7, 0, 0, 8, 8); }, true,
       true},
  };
  for (const auto& c : cases) {
    // Every case alters the tables from inside a delivery, so each starts from a reset and a fresh
    // Build, with the answers set again for the handles just made.
    ResetWindowManagerState();
    g_received.clear();
    Build();
    AnswerThree(d_);
    AnswerThree(a_);
    g_behaviour[c_] = [&c](const MessageFrame& f) {
      // Destroying C or its window sends C a MSG_DESTROY as well; without this test the action
      // would run again from within itself.
      if (f.message != MSG_KEY) return kDone;
      c.at_c();
      return kPassToOwner;
    };
    SendMessage(d_, MSG_KEY, kKey, 0);
    // Counts keys alone, since the log also holds the destroy messages that some cases cause.
    const auto keys = [](WindowHandle h) {
      const std::vector<uint16_t> m = MessagesTo(h);
      return std::count(m.begin(), m.end(), MSG_KEY);
    };
    EXPECT_EQ(keys(a_), c.a_receives ? 1 : 0) << c.name;
    EXPECT_EQ(keys(w_), c.window_receives ? 1 : 0) << c.name;
    EXPECT_EQ(keys(b_), 0) << c.name;
    EXPECT_EQ(WmState().depth, 0) << c.name;
  }
}

TEST_F(BubbleTest, WhereADeliveryGoes) {
  Probe(SVC_MAIN_LOOP + 1);
  const WindowHandle service = SVC_MAIN_LOOP + 1;
  const WindowHandle stale_control = MakeWindowHandle(kClassA, 0, 9);  // no such control
  // received_by 0 means that no probe may be reached. A handle has the class in its low word, and
  // above it the slot byte, which is the slot index plus one, and the control number. 0x2100
  // therefore has slot byte 33, and -1 has FFh. The last case names slot 0 with class 999, which
  // must not reach the window of class 300 living there.
  const struct {
    const char* name;
    WindowHandle target;
    int32_t answer;
    WindowHandle received_by;
    Received as;
  } cases[] = {
      {"a class handle: the class, a to e 0", service, 0, service, {service, MSG_TIMER, 0, 0, 0, 0, 0, 1, 2}},
      {"a control missing from the tables: the owner", stale_control, 0, w_, At(w_, 64, 48, 320, 200, 0x33, MSG_TIMER, 1, 2)},
      {"slot byte 0 with a number", static_cast<WindowHandle>(MakeLParam(kWindowClass, 0x0007)), kPassOn, 0, {}},
      {"slot byte FFh", -1, kPassOn, 0, {}},
      {"slot byte above 32", static_cast<WindowHandle>(MakeLParam(kWindowClass, 0x2100)), kPassOn, 0, {}},
      {"a free slot", MakeWindowHandle(kWindowClass, 5, 0), kPassOn, 0, {}},
      {"a control of a free slot", MakeWindowHandle(kClassA, 5, 7), kPassOn, 0, {}},
      {"the slot holds a window of another class", MakeWindowHandle(999, 0, 0), kPassOn, 0, {}},
  };
  for (const auto& c : cases) {
    g_received.clear();
    EXPECT_EQ(SendMessage(c.target, MSG_TIMER, 1, 2), c.answer) << c.name;
    if (c.received_by == 0) {
      EXPECT_TRUE(g_received.empty()) << c.name;
    } else {
      EXPECT_EQ(g_received, std::vector<Received>{c.as}) << c.name;
    }
  }
}

class HitTest : public wintest::WindowTest {};

TEST_F(HitTest, TheOwnerOfTheCellAndTheFirstVisibleControlUnderThePoint) {
  const WindowHandle w = PutWindow(300, 0, 0, 320, 200);
  const WindowHandle first = PutControl(w, 301, 1, 16, 16, 64, 32);
  const WindowHandle second = PutControl(w, 302, 1, 40, 16, 64, 32);
  PutControl(w, 303, 2, 200, 100, 32, 32, kWindowHidden);
  // Cells are 8 by 8 pixels. Point (90, 40) is cell (11, 5), owned by 0x0101, but the first
  // control ends at x 79, so the second is found: the owner word picks the window, and the
  // rectangles pick the control.
  SetCellOwner(0x0100, 0, 0, 39, 24);
  SetCellOwner(0x0101, 2, 2, 13, 7);
  SetCellOwner(0x0102, 25, 12, 28, 15);
  SetCellOwner(kOwnerFree, 50, 0, 59, 9);
  SetCellOwner(0x2100, 60, 0, 69, 9);
  SetCellOwner(0x0500, 70, 0, 79, 9);
  const struct {
    const char* name;
    int16_t x, y;
    WindowHandle expected;
  } cases[] = {
      {"a cell of the window", 4, 4, w},
      {"inside the first control only", 20, 20, first},
      {"inside both: the first in table order", 50, 20, first},
      {"inside the second only", 90, 40, second},
      {"a control's cell outside every visible control", 20, 56, -1},
      {"a hidden control", 210, 110, -1},
      {"a free cell", 400, 20, -1},
      {"no window (every cell's start)", 400, 300, -1},
      {"a slot byte above 32", 500, 20, -1},
      {"a free slot", 600, 20, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowFromPoint(c.x, c.y), c.expected) << c.name;
}

class DestroyTest : public wintest::WindowTest {};

TEST_F(DestroyTest, AWindowWithThreeControlsSendsThreeDestroysToIndexZeroAndFreesItsSlot) {
  for (int16_t c : {300, 301, 302, 303}) Probe(c);
  // Takes slot 0, which puts the window under test in records[1].
  const WindowHandle other = PutWindow(299, 0, 0, 640, 400);
  const WindowHandle w = PutWindow(300, 64, 48, 320, 200);
  const WindowHandle controls[] = {PutControl(w, 301, 1, 72, 64, 40, 16), PutControl(w, 302, 2, 72, 80, 40, 16),
                                   PutControl(w, 303, 3, 72, 96, 40, 16)};
  // The first destroys itself as a control's class does; the others leave it to DestroyWindow.
  g_behaviour[controls[0]] = [&](const MessageFrame& f) {
    // The control removes itself while DestroyWindow is working through the controls, so the table
    // shrinks under the walk. Exactly one MSG_DESTROY for each control shows that none is skipped
    // or told twice.
    if (f.message == MSG_DESTROY) DestroyWindow(controls[0]);
    return kDone;
  };
  WindowRecord& rec = WmState().records[1];
  // Both this handle and the block pair below are copied before the destroy, because the record's
  // text slots are zeroed and the freed memory could not be checked through them.
  const MemHandle caption = AllocHandle(8, 0);
  rec.text_slots[0] = caption;
  rec.text_slots[8] = AllocHandle(3, 0);
  const ControlBlockPair blocks = WmState().blocks[1];
  DestroyWindow(w);
  for (WindowHandle c : controls) EXPECT_EQ(MessagesTo(c), std::vector<uint16_t>{MSG_DESTROY});
  EXPECT_TRUE(MessagesTo(w).empty());
  EXPECT_EQ(GetHandleSize(caption), -1);
  EXPECT_EQ(GetHandleSize(blocks.control_block), -1);
  EXPECT_EQ(GetHandleSize(blocks.level_block), -1);
  EXPECT_EQ(rec.state, kWindowFree);
  EXPECT_EQ(rec.handle, 0);
  EXPECT_EQ(rec.control_count, 0);
  EXPECT_EQ(rec.text_slots, (std::array<MemHandle, kTextSlots>{}));
  EXPECT_EQ(WmState().z_order[0], other);
  EXPECT_EQ(WmState().z_order[1], 0);
}

TEST_F(DestroyTest, AControlLeavesItsWindowsTablesAndAStaleHandleDoesNothing) {
  const WindowHandle w = PutWindow(300, 0, 0, 320, 200);
  const WindowHandle a = PutControl(w, 301, 1, 0, 0, 8, 8);
  const WindowHandle b = PutControl(w, 302, 2, 0, 0, 8, 8);
  DestroyWindow(a);
  // By now B has moved to index 0, so a repeated destroy that went by position would remove the
  // wrong control. The next two calls name a free slot and a wrong class for slot 0; the window
  // must survive both.
  DestroyWindow(a);
  DestroyWindow(MakeWindowHandle(300, 7, 0));
  DestroyWindow(MakeWindowHandle(999, 0, 0));
  const WindowRecord& rec = WmState().records[0];
  ASSERT_EQ(rec.control_count, 1);
  EXPECT_EQ(rec.controls[0].handle(), b);
  EXPECT_EQ(rec.levels[0], b);
  EXPECT_EQ(rec.state, kWindowVisible);
}

}  // namespace
