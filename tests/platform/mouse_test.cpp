/*
 * Tests the mouse driver from host events to the program's handler. The helpers only queue events,
 * and cpu::SafePoint then works through the queue, updates the position and buttons, and calls the
 * handler for conditions in its mask. Handler records each call in g_calls, so that list has to be
 * cleared before each sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/cpu.h"
#include "platform/host_input.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace {

struct Call {
  uint16_t ax, bx, cx, dx;
  friend bool operator==(const Call&, const Call&) = default;
};
std::vector<Call> g_calls;

// Called with interrupts off. It receives the condition in ax, the buttons in bx and the position
// in cx and dx.
void Handler(cpu::Regs& r) {
  EXPECT_FALSE(cpu::InterruptsEnabled());
  g_calls.push_back(Call{r.ax, r.bx, r.cx, r.dx});
}

void Push(uint8_t kind, uint8_t code, int16_t x, int16_t y) {
  ASSERT_TRUE(hostinput::Push(hostinput::Event{0, kind, code, x, y}));
}
void MoveTo(int16_t x, int16_t y) { Push(hostinput::kMouseMove, 0, x, y); }
void Motion(int16_t dx, int16_t dy) { Push(hostinput::kMouseMotion, 0, dx, dy); }
void Press(uint8_t button) { Push(hostinput::kButtonDown, button, 0, 0); }
void Release(uint8_t button) { Push(hostinput::kButtonUp, button, 0, 0); }

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    g_calls.clear();
  }
};

TEST_F(Mouse, HandlerIsCalledOncePerConditionInOrder) {
  struct Case {
    uint16_t mask;
    std::vector<Call> calls;
  };
  // Conditions are 1 for a move, 2 and 4 for left press and release, 8 and 16 for right. In bx the
  // left button is 0x0001 and the right 0x0100, so both held give 0x0101. The eight events make
  // six calls, since the repeated press and the repeated move change nothing.
  const Case cases[] = {
      {0x1F,
       {{1, 0x0000, 10, 20}, {2, 0x0001, 10, 20}, {1, 0x0001, 30, 40}, {8, 0x0101, 30, 40},
        {4, 0x0100, 30, 40}, {16, 0x0000, 30, 40}}},
      {0x06, {{2, 0x0001, 10, 20}, {4, 0x0100, 30, 40}}},  // left button only
      {0x00, {}},                                          // removed
  };
  for (const Case& c : cases) {
    g_calls.clear();
    mouse::Reset();
    mouse::SetHandler(c.mask, ivt::MakeThunk(&Handler));
    MoveTo(10, 20);
    Press(0);
    Press(0);  // already held: no new condition
    MoveTo(30, 40);
    MoveTo(30, 40);  // no move
    Press(1);
    Release(0);
    Release(1);
    cpu::SafePoint();
    EXPECT_EQ(g_calls, c.calls) << "mask " << c.mask;
  }
  // The last case had no handler, but position and buttons were still followed.
  const mouse::Registers r = mouse::GetState();
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(r.cx, 30);
  EXPECT_EQ(r.dx, 40);
}

TEST_F(Mouse, MickeyRatioScalesRelativeMotion) {
  struct Case {
    int16_t ratio;
    std::vector<int16_t> motions;  // along x, and the same along y
    int16_t moved;
  };
  // The distance is motion * 8 / ratio, so 16 at ratio 16 moves 8. Zero and negative ratios act as
  // 8. At ratio 3, three motions of 1 give 24 / 3 = 8, where rounding each one down would give
  // only 6.
  const Case cases[] = {
      {8, {16}, 16},  {16, {16}, 8},      {4, {16}, 32},       {0, {16}, 16}, {-3, {16}, 16},
      {16, {1, 1}, 1},  // the rest of each motion carries over
      {16, {-1, -1}, -1}, {3, {1, 1, 1}, 8},
  };
  for (const Case& c : cases) {
    mouse::Reset();
    mouse::SetMickeyRatio(c.ratio, c.ratio);
    for (int16_t m : c.motions) Motion(m, m);
    cpu::SafePoint();
    const mouse::Registers r = mouse::GetState();
    // Reset puts the pointer at 320, 200, the middle of the screen, and the distances count from
    // there.
    EXPECT_EQ(static_cast<int16_t>(r.cx), 320 + c.moved) << "ratio " << c.ratio;
    EXPECT_EQ(static_cast<int16_t>(r.dx), 200 + c.moved) << "ratio " << c.ratio;
  }
}

TEST_F(Mouse, PositionsStayOnTheScreen) {
  const mouse::Registers reset = mouse::Reset();
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.bx, 2);
  mouse::SetHandler(0x1F, ivt::MakeThunk(&Handler));
  MoveTo(700, -5);
  Motion(100, -100);  // pushes further out: no move
  // Moves 64 left from the edge at 639 to 575. The 100 pushed beyond the edge before was dropped,
  // or the pointer would still be at the edge.
  Motion(-8 * 8, 8);
  cpu::SafePoint();
  EXPECT_EQ(g_calls, (std::vector<Call>{{1, 0, 639, 0}, {1, 0, 575, 8}}));
}

}  // namespace
