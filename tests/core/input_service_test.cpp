/*
 * Drives the input service with scripted host events under a virtual clock and checks what its
 * polls hand back. Events are pushed with a due time, the clock is moved on, and an EVT_GET sent
 * to SVC_INPUT asks for the next mouse, timer, key or queued event. The click state machine, the
 * timers and the keyboard share that clock, so results depend on the exact times of events and
 * polls. The last test connects the device layer to the main loop and records what the window
 * class and the windows receive.
 */
#include "core/input_service.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/device_layer.h"
#include "core/main_loop.h"
#include "fresh_program.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/mouse.h"

namespace {

// Microseconds, like the clock. The times in the tests are milliseconds counted from here, while
// click times and timers are given in ticks of 100 ms: a timer of 10 ticks expires at 1000.
constexpr int64_t kStart = 1'700'000'000'000'000;
constexpr int64_t kMs = 1000;
constexpr WindowHandle kWindow = 0x02000115;

constexpr uint8_t kShift = 0x70, kGrph = 0x73, kCtrl = 0x74;

// An event may be pushed long before it is due; it shows only once the clock has reached its time.
// A failed assertion here leaves just this helper, and the calling test goes on.
void PushAt(int64_t ms, uint8_t kind, uint8_t code, int16_t x = 0, int16_t y = 0) {
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart + ms * kMs, kind, code, x, y}));
}

// Does nothing when the time has already passed. That matters because a poll can itself move the
// virtual clock, as the tests of the 50 ms limit show.
void WaitUntil(int64_t ms) {
  const int64_t now = clock::NowUs();
  if (now < kStart + ms * kMs) clock::Wait(kStart + ms * kMs - now);
}

// An answer of 0 means that the record holds an event, 1 that there was none.
struct Polled {
  int32_t answer;
  EventRecord record;
};
// The record is cleared first, so nothing from an earlier poll can be mistaken for a new event.
Polled Poll() {
  EventRecord r{};
  const int32_t answer = SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&r));
  return {answer, r};
}

int32_t SendInput(uint16_t message, uint16_t wparam, LParam lparam) {
  return SendToClass(SVC_INPUT, 0, message, 0, 0, 0, 0, 0, wparam, lparam);
}

// CLICK travels in the high word and DCLICK in the low word: 7 and 9 make 0x00070009. A value of
// 0xFFFF picks the time from the settings instead.
void SetClickTimes(uint16_t click, uint16_t dclick) {
  ASSERT_EQ(SendInput(EVT_SET_CLICK_TIMES, 0, MakeLParam(dclick, click)), 0);
}

uint32_t ClickTimes() {
  uint32_t times = 0;
  EXPECT_EQ(SendInput(EVT_GET_CLICK_TIMES, 0, PtrToLParam(&times)), 0);
  return times;
}

// Tests with a table of cases call SetUp again for a case, so it has to bring back the whole
// starting state, the clock included, and not rely on a new fixture object.
class InputService : public FreshProgram {
 protected:
  void SetUp() override {
    FreshProgram::SetUp();
    // Going back to kStart makes the times of a repeated case count from 0 again.
    clock::UseVirtualTime(kStart);
    // An hour of virtual time, far beyond the latest time used in these tests, which is about 3000
    // ms.
    hostinput::MoveHorizon(kStart + 3600 * 1000 * kMs);
    ResetDeviceLayer();
    ResetInputService();
    mouse::Reset();
    InstallFunctionKeys();
    // The keyboard line starts masked and is found masked again after polls, so typed keys wait
    // until a poll takes them.
    DisableKeyboardIrq();
    // Three procedures share one class, and one that answers 1 leaves the message to the others.
    // Their order counts: the queue, registered last, is asked before the keyboard, which the GRPH
    // test relies on.
    RegisterClassProc(SVC_INPUT, -1, KeyboardInputProc);
    RegisterClassProc(SVC_INPUT, -1, MouseInputProc);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    InstallMouseHandler();
  }
};

// A script of host mouse events and polls at virtual times; each poll gives the event word
// of a mouse event, or 0 when it gave nothing.
enum Op { kMoveTo, kPress, kRelease, kPoll };
// Steps are listed in order of time, since WaitUntil cannot go back: a poll listed too late would
// run at the later time.
struct Step {
  int64_t ms;
  Op op;
  int16_t a = 0, b = 0;  // the button (0 left, 1 right), or the position
};
// Works in two passes. All host events are pushed first with their due times, then the polls run
// in order, so a poll sees only what is due by then. It does not reset anything, so a second
// script can carry on from the state the first one left.
std::vector<uint16_t> RunMouseScript(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.op == kMoveTo) PushAt(s.ms, hostinput::kMouseMove, 0, s.a, s.b);
    if (s.op == kPress) PushAt(s.ms, hostinput::kButtonDown, static_cast<uint8_t>(s.a));
    if (s.op == kRelease) PushAt(s.ms, hostinput::kButtonUp, static_cast<uint8_t>(s.a));
  }
  std::vector<uint16_t> words;
  for (const Step& s : steps) {
    if (s.op != kPoll) continue;
    WaitUntil(s.ms);
    const Polled p = Poll();
    EXPECT_TRUE(p.answer == 0 || p.answer == 1);
    if (p.answer == 0) {
      EXPECT_EQ(p.record.message, MSG_MOUSE);
    }
    // 0 can stand for an empty poll because the event words expected in the scripts are never 0.
    words.push_back(p.answer == 0 ? p.record.wparam : 0);
  }
  return words;
}

// CLICK and DCLICK of 3 ticks; the pointer starts at (320, 200).
TEST_F(InputService, TheMouseStateMachine) {
  // In the expected words the high byte is the action: 01 move, 02 drag, 04 double click, 05
  // press, 06 release. The low byte is the button: 01 left, 04 right, 00 for a move with none
  // held. So 0x0404 is a double click of the right button.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint16_t> words;
  };
  // Three ticks are 300 ms. A press at 100 that is still held repeats from 400, so the poll at 250
  // gives 0 and the one at 400 gives 0x0501. After a release at 200, a press at 300 falls within
  // DCLICK and gives 0x0401, while one at 600 is a plain 0x0501.
  const Case cases[] = {
      {"a double click; the last release gives nothing",
       {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}, {300, kPress}, {300, kPoll},
        {350, kRelease}, {350, kPoll}, {1000, kPoll}},
       {0x0501, 0x0601, 0x0401, 0, 0}},
      {"a pure move between the clicks",
       {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}, {250, kMoveTo, 330, 200},
        {250, kPoll}, {300, kPress}, {300, kPoll}, {350, kRelease}, {350, kPoll}},
       {0x0501, 0x0601, 0x0100, 0x0501, 0x0601}},
      {"the second press after DCLICK",
       {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}, {550, kPoll}, {600, kPress},
        {600, kPoll}},
       {0x0501, 0x0601, 0, 0x0501}},
      {"held past CLICK: the press repeats and the release is no click",
       {{100, kPress}, {100, kPoll}, {250, kPoll}, {400, kPoll}, {500, kRelease}, {500, kPoll},
        {600, kPress}, {600, kPoll}},
       {0x0501, 0, 0x0501, 0x0601, 0x0501}},
      {"a drag of the same button keeps the double click",
       {{100, kPress}, {100, kPoll}, {150, kMoveTo, 330, 200}, {150, kPoll}, {200, kRelease},
        {200, kPoll}, {300, kPress}, {300, kPoll}},
       {0x0501, 0x0201, 0x0601, 0x0401}},
      {"dragging repeats after CLICK",
       {{100, kPress}, {100, kPoll}, {200, kMoveTo, 330, 200}, {200, kPoll}, {450, kPoll},
        {450, kPoll}, {600, kRelease}, {600, kPoll}},
       {0x0501, 0x0201, 0x0201, 0x0201, 0x0601}},
      {"a quick press of the other button is its double click",
       {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}, {300, kPress, 1}, {300, kPoll},
        {350, kRelease, 1}, {350, kPoll}},
       {0x0501, 0x0601, 0x0404, 0}},
      {"the right button pressed while the click timer runs; the left is still released",
       {{100, kPress}, {100, kPoll}, {150, kPress, 1}, {150, kPoll}, {200, kRelease, 1},
        {200, kPoll}, {300, kRelease}, {300, kPoll}, {1000, kPoll}},
       {0x0501, 0, 0x0604, 0x0601, 0}},
      {"a move with the left button held after a double click is its press, and is released",
       {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}, {300, kPress}, {300, kPoll},
        {350, kMoveTo, 330, 200}, {350, kPoll}, {400, kRelease}, {400, kPoll}, {1000, kPoll},
        {1100, kPress}, {1100, kPoll}},
       {0x0501, 0x0601, 0x0401, 0x0501, 0x0601, 0, 0x0501}},
      {"a right drag cancels the click",
       {{100, kPress, 1}, {100, kPoll}, {200, kMoveTo, 330, 200}, {200, kPoll}, {300, kRelease, 1},
        {300, kPoll}, {350, kPress, 1}, {350, kPoll}},
       {0x0504, 0x0204, 0x0604, 0x0504}},
      {"moves: a new position only",
       {{100, kMoveTo, 330, 200}, {100, kPoll}, {200, kMoveTo, 340, 200}, {200, kPoll}, {300, kPoll}},
       {0x0100, 0x0100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the case from time 0 with no button held or click pending from the case before; the
    // click times are then set anew.
    SetUp();
    SetClickTimes(3, 3);
    EXPECT_EQ(RunMouseScript(c.steps), c.words);
  }
}

// Calls the mouse handler directly with two condition bits in AX, a move and a left press, and
// with the left button down in BX. Interrupts are off during the call, as they are when a driver
// calls its handler.
TEST_F(InputService, AReportOfSeveralConditionsGivesNothing) {
  SetClickTimes(3, 3);
  cpu::Regs r;
  r.ax = kMouseMoved | kLeftPressed;
  r.bx = 1;
  cpu::Cli();
  MouseEventCallback(r);
  cpu::Sti();
  EXPECT_EQ(Poll().answer, 1);
  EXPECT_EQ(Poll().answer, 1);  // the state machine did not take it as a press
}

TEST_F(InputService, MouseEventsCarryTheirPositionAndTheReleaseSetsTheClickPosition) {
  SetClickTimes(3, 3);
  PushAt(100, hostinput::kMouseMove, 0, 600, 7);
  PushAt(150, hostinput::kButtonDown, 0);
  PushAt(200, hostinput::kButtonUp, 0);
  // All three events are due before the first poll, yet they come out one per poll and in order,
  // so none is lost when polling is late.
  WaitUntil(200);
  const Polled moved = Poll();
  ASSERT_EQ(moved.answer, 0);
  EXPECT_EQ(moved.record.kind, kDeliverToClass);
  EXPECT_EQ(moved.record.target, SVC_WINDOW);
  EXPECT_EQ(moved.record.message, MSG_MOUSE);
  EXPECT_EQ(moved.record.wparam, 0x0100);
  // The position is packed with x in the high word and y in the low word: (600, 7) gives
  // 0x02580007.
  EXPECT_EQ(moved.record.lparam, 600 << 16 | 7);
  // A position the pointer never takes, so a change by the press or the release would show. The
  // negative x also checks that the sign is kept.
  SetClickPos(-5, 9);
  int16_t x = 0, y = 0;
  GetClickPos(&x, &y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 9);
  EXPECT_EQ(Poll().record.wparam, 0x0501);
  GetClickPos(&x, &y);
  EXPECT_EQ(x, -5);  // a press leaves it
  EXPECT_EQ(Poll().record.wparam, 0x0601);
  GetClickPos(&x, &y);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 7);
}

// The press at 250 comes 50 ms after the release, well within DCLICK, and would be 0x0401 if the
// click were still pending. The second script runs without a new SetUp because it needs the state
// left by the first.
TEST_F(InputService, CancelDoubleClickEndsTheClick) {
  SetClickTimes(3, 3);
  const std::vector<Step> steps = {{100, kPress}, {100, kPoll}, {200, kRelease}, {200, kPoll}};
  EXPECT_EQ(RunMouseScript(steps), (std::vector<uint16_t>{0x0501, 0x0601}));
  CancelDoubleClick();
  EXPECT_EQ(RunMouseScript({{250, kPress}, {250, kPoll}}), (std::vector<uint16_t>{0x0501}));
}

TEST_F(InputService, SwappedButtonsReportTheOtherCodes) {
  struct Case {
    uint16_t mode;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {0, {0x0501, 0x0601, 0x0504, 0x0604}},
      {1, {0x0504, 0x0604, 0x0501, 0x0601}},
      {7, {0x0504, 0x0604, 0x0501, 0x0601}},  // any value but 0 swaps
  };
  for (const Case& c : cases) {
    SetUp();
    SetClickTimes(3, 3);
    ASSERT_EQ(SendInput(EVT_SET_BUTTON_MODE, c.mode, 0), 0);
    // Starts at a value that is neither 0 nor 1, so a getter that wrote nothing would fail. The
    // mode reads back as 0 or 1: setting 7 gives 1.
    uint16_t mode = 0xFFFF;
    ASSERT_EQ(SendInput(EVT_GET_BUTTON_MODE, 0, PtrToLParam(&mode)), 0);
    EXPECT_EQ(mode, c.mode ? 1 : 0);
    // The other button is pressed 800 ms after the first release, past DCLICK. Sooner, it would
    // count as a double click, because a quick press of either button does.
    const std::vector<Step> steps = {{100, kPress},     {100, kPoll}, {200, kRelease},    {200, kPoll},
                                     {1000, kPress, 1}, {1000, kPoll}, {1100, kRelease, 1}, {1100, kPoll}};
    EXPECT_EQ(RunMouseScript(steps), c.words) << "mode " << c.mode;
  }
}

TEST_F(InputService, AHeldButtonRepeatsAtMostEvery50ms) {
  SetClickTimes(0, 3);  // no click delay: the repeat starts at once
  PushAt(100, hostinput::kButtonDown, 0);
  WaitUntil(100);
  std::vector<int64_t> times;
  // There is no wait in the loop: the polls move the clock themselves. The first takes the press
  // at 100 and the second repeats it at once; from then on a poll holds back until 50 ms after the
  // last repeat, giving 150, 200 and 250.
  for (int i = 0; i < 5; ++i) {
    const Polled p = Poll();
    ASSERT_EQ(p.answer, 0);
    EXPECT_EQ(p.record.wparam, 0x0501);
    times.push_back((clock::NowUs() - kStart) / kMs);
  }
  EXPECT_EQ(times, (std::vector<int64_t>{100, 100, 150, 200, 250}));
}

TEST_F(InputService, TimerEventsGoToTheirWindowAndAreNotLostBehindTheMouse) {
  SetClickTimes(3, 3);
  // The timer and the press are both due at 1000. The mouse event is given first and the timer is
  // kept for the next poll, so neither is dropped.
  ASSERT_EQ(AddTimer(kWindow, 5, 10), 0);  // from 0: expired at 1000
  PushAt(1000, hostinput::kButtonDown, 0);
  WaitUntil(900);
  EXPECT_EQ(Poll().answer, 1);
  WaitUntil(1000);
  const Polled mouse = Poll();
  ASSERT_EQ(mouse.answer, 0);
  EXPECT_EQ(mouse.record.message, MSG_MOUSE);
  const Polled timer = Poll();
  ASSERT_EQ(timer.answer, 0);
  EXPECT_EQ(timer.record.kind, kDeliverToWindow);
  EXPECT_EQ(timer.record.target, kWindow);
  EXPECT_EQ(timer.record.message, MSG_TIMER);
  EXPECT_EQ(timer.record.wparam, 5);
  EXPECT_EQ(timer.record.lparam, 0);
  EXPECT_EQ(Poll().answer, 1);  // the click timer runs: nothing yet
}

// A timer held back behind a mouse event is gone once its window removes it, re-arms it, or
// the timers are stopped.
TEST_F(InputService, AHeldTimerEndsWithRemoveTimerAndStopAllTimers) {
  // Re-arming at 1000 sets a new expiry at 2000, so the poll right after it must find nothing,
  // just as in the other two cases.
  const std::pair<const char*, void (*)()> cases[] = {
      {"removed", [] { RemoveTimer(kWindow, 5); }},
      {"re-armed", [] { RemoveTimer(kWindow, 5), AddTimer(kWindow, 5, 10); }},
      {"all stopped", StopAllTimers},
  };
  for (const auto& [name, end] : cases) {
    SCOPED_TRACE(name);
    SetUp();
    ASSERT_EQ(AddTimer(kWindow, 5, 10), 0);  // from 0: expired at 1000
    PushAt(1000, hostinput::kMouseMove, 0, 330, 200);
    WaitUntil(1000);
    // The move wins over the timer that expired at the same time, which leaves the timer held back
    // when end() runs.
    const Polled move = Poll();
    ASSERT_EQ(move.answer, 0);
    EXPECT_EQ(move.record.wparam, 0x0100);
    end();
    const Polled next = Poll();
    EXPECT_EQ(next.answer, 1);
    EXPECT_NE(next.record.message, MSG_TIMER);
  }
}

// A 10-tick window timer beside a left button held from press_ms: polls at the given times
// (the same time again polls at once) give a timer, a mouse event word or nothing (0).
TEST_F(InputService, TimersBesideAHeldButton) {
  // A message of 0 means that the poll is expected to give nothing.
  struct Expected {
    int64_t ms;
    uint16_t message, wparam;
  };
  struct Case {
    const char* name;
    int64_t press_ms;
    std::vector<Expected> polls;
  };
  // In the first case the poll at 1000 comes 50 ms after the press, before repeats start at 400 ms
  // and more of waiting would be needed only for a later press; the mouse has nothing, so the
  // timer comes at once. In the second, repeats have been possible since 400, so one comes first
  // at 1000, then the timer, then a repeat again.
  const Case cases[] = {
      {"a poll without a mouse event still delivers the timer: the click timer runs", 950,
       {{950, MSG_MOUSE, 0x0501}, {1000, MSG_TIMER, 5}, {1000, 0, 0}}},
      {"repeats of the held button do not starve the timer held back behind one", 100,
       {{100, MSG_MOUSE, 0x0501}, {500, MSG_MOUSE, 0x0501}, {1000, MSG_MOUSE, 0x0501}, {1000, MSG_TIMER, 5},
        {1000, MSG_MOUSE, 0x0501}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetClickTimes(3, 3);
    ASSERT_EQ(AddTimer(kWindow, 5, 10), 0);  // from 0: expired at 1000
    PushAt(c.press_ms, hostinput::kButtonDown, 0);
    for (const Expected& expected : c.polls) {
      WaitUntil(expected.ms);
      const Polled p = Poll();
      ASSERT_EQ(p.answer, expected.message ? 0 : 1) << expected.ms;
      if (!expected.message) continue;
      EXPECT_EQ(p.record.message, expected.message) << expected.ms;
      EXPECT_EQ(p.record.wparam, expected.wparam) << expected.ms;
      if (expected.message == MSG_TIMER) {
        EXPECT_EQ(p.record.target, kWindow);
      }
    }
  }
}

TEST_F(InputService, ClickTimesFallBackToTheSettings) {
  SetClickTimes(7, 9);
  EXPECT_EQ(ClickTimes(), 0x00070009u);
  // The two halves fall back separately: CLICK becomes 3 from the settings while DCLICK stays at
  // the given 2.
  SetClickTimes(0xFFFF, 2);
  EXPECT_EQ(ClickTimes(), 0x00030002u);  // CLICK from the settings: 3 before EVT_INIT
  SetClickTimes(0xFFFF, 0xFFFF);
  EXPECT_EQ(ClickTimes(), 0x00030003u);
  int32_t speed = -1;
  ASSERT_EQ(SendInput(EVT_SET_MOUSE_SPEED, 0, 12), 0);
  ASSERT_EQ(SendInput(EVT_GET_MOUSE_SPEED, 0, PtrToLParam(&speed)), 0);
  EXPECT_EQ(speed, 12);
  // One speed value sets both ratios of the mouse, across and down.
  EXPECT_EQ(machine::Get().devices.mouse.ratio_x, 12);
  EXPECT_EQ(machine::Get().devices.mouse.ratio_y, 12);
}

TEST_F(InputService, OtherMessagesPassOn) {
  // An answer of 0 accepts the creation, while 1 below means that the message is not this
  // procedure's and passes on. EVT_GET_CLICK_TIMES is checked for the keyboard only.
  EXPECT_EQ(MouseInputProc(MessageFrame{SVC_INPUT, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(KeyboardInputProc(MessageFrame{SVC_INPUT, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0}), 0);
  for (uint16_t message : {EVT_POST, EVT_TAKE, MSG_DESTROY, EVT_GET_CLICK_TIMES}) {
    EXPECT_EQ(KeyboardInputProc(MessageFrame{SVC_INPUT, 0, message, 0, 0, 0, 0, 0, 0, 0}), 1) << message;
  }
  for (uint16_t message : {EVT_POST, EVT_TAKE, MSG_DESTROY}) {
    EXPECT_EQ(MouseInputProc(MessageFrame{SVC_INPUT, 0, message, 0, 0, 0, 0, 0, 0, 0}), 1) << message;
  }
}

// Keys: typed while the line is masked, as while the shell is busy; each poll takes one.
void Type(const std::vector<uint8_t>& mods, uint8_t scan) {
  // Whole milliseconds, rounded down, so the events are never dated ahead of the clock. The
  // modifiers go down before the key and come up after it, so it is struck while they are held.
  const int64_t now = (clock::NowUs() - kStart) / kMs;
  for (uint8_t m : mods) PushAt(now, hostinput::kKeyDown, m);
  PushAt(now, hostinput::kKeyDown, scan);
  PushAt(now, hostinput::kKeyUp, scan);
  for (uint8_t m : mods) PushAt(now, hostinput::kKeyUp, m);
}

TEST_F(InputService, KeysAreDecoded) {
  struct Case {
    std::vector<uint8_t> mods;
    uint8_t scan;
    uint16_t code;
    uint8_t shift;  // SHIFT, GRPH and CTRL bits of the shift byte
  };
  // A key with a character gives that character's code; one without gives its scan code in the
  // high byte, so F1, scan 0x62, gives 0x6200. CTRL+C gives the letter's code 0x43 rather than the
  // control code, with CTRL shown in the shift byte.
  const Case cases[] = {
      {{}, 0x1D, 0x61, 0},               // a
      {{kShift}, 0x1D, 0x41, 0x01},      // A
      {{kCtrl}, 0x2B, 0x43, 0x10},       // CTRL+C: DOS reads 03h
      {{}, 0x00, 0x1B, 0},               // ESC alone
      {{kCtrl}, 0x00, 0x5B, 0x10},
      {{}, 0x62, 0x6200, 0},             // F1
      {{kShift}, 0x64, 0x6400, 0x01},    // F3
      {{kCtrl}, 0x6B, 0x6B00, 0x10},     // F10
      {{}, 0x36, 0x3600, 0},             // ROLL UP
      {{}, 0x37, 0x3700, 0},             // ROLL DOWN
      {{}, 0x38, 0x3800, 0},             // INS
      {{}, 0x39, 0x3900, 0},             // DEL
      {{}, 0x3A, 0x3A00, 0},             // up
      {{}, 0x3B, 0x3B00, 0},             // left
      {{}, 0x3C, 0x3C00, 0},             // right
      {{}, 0x3D, 0x3D00, 0},             // down
      {{}, 0x3E, 0x3E00, 0},             // HOME/CLR
      {{kShift}, 0x3E, 0x3E00, 0x01},    // SHIFT+HOME/CLR has no entry of its own
      {{}, 0x3F, 0x3F00, 0},             // HELP
      {{kGrph}, 0x1D, 0x1D00, 0x08},     // GRPH with no menu bar: through the keyboard BIOS
      {{kGrph}, 0x62, 0x6200, 0x08},
  };
  for (const Case& c : cases) {
    Type(c.mods, c.scan);
    clock::Wait(10 * kMs);
    const Polled p = Poll();
    ASSERT_EQ(p.answer, 0) << "scan " << int(c.scan);
    EXPECT_EQ(p.record.kind, kDeliverToClass);
    EXPECT_EQ(p.record.target, SVC_WINDOW);
    EXPECT_EQ(p.record.message, MSG_KEY);
    EXPECT_EQ(p.record.wparam, c.code) << "scan " << int(c.scan);
    // Masking out 0xE6 leaves 0x19 of the low byte: SHIFT 0x01, GRPH 0x08 and CTRL 0x10. The
    // higher bits of lparam are kept, so they must be 0.
    EXPECT_EQ(p.record.lparam & ~LParam{0xE6}, c.shift) << "scan " << int(c.scan);
    // One key gives one code. As the cases run without a new SetUp, anything left over would turn
    // up in the next one.
    EXPECT_EQ(Poll().answer, 1) << "scan " << int(c.scan);
    // Port 0x02 holds the interrupt mask; bit 1 is the keyboard line.
    EXPECT_EQ(io::In(0x02) & 0x02, 0x02);  // masked between polls
  }
}

TEST_F(InputService, ShiftJisComesOneByteAPollAndAnUnknownPairLosesNothing) {
  // The two bytes form one Shift JIS character and arrive in two polls, lead byte first.
  PushAt(0, hostinput::kTextByte, 0x82);
  PushAt(0, hostinput::kTextByte, 0xA0);
  FunctionKeyTable t = ShellFunctionKeys();
  t[0] = 0x1B;
  t[1] = 'x';  // F1 now names no key of the shell
  ASSERT_TRUE(SetFunctionKeys(kAllKeysSelector, t.data()));
  Type({}, 0x62);
  clock::Wait(10 * kMs);
  std::vector<uint16_t> codes;
  // Polls until the first empty answer. The ESC and the 'x' from F1 come out as two codes of their
  // own, where a known pair would have become a single key code.
  for (Polled p = Poll(); p.answer == 0; p = Poll()) codes.push_back(p.record.wparam);
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x82, 0xA0, 0x1B, 'x'}));
}

// The window system as the GRPH path sees it: a folder on top, the menu bar below it.
constexpr WindowHandle kFolder = 0x0200012C;
constexpr WindowHandle kMenuBar = 0x04000116;  // slot 3, class 278
// No callback below hands out this handle; the tests only expect it. The service has to work it
// out from kMenuBar.
constexpr WindowHandle kFirstTitle = 0x04010117;
std::vector<WindowHandle> g_activated;
int g_pulldown_closes = 0;

TEST_F(InputService, GrphOpensTheMenuBarAtMostEvery50ms) {
  g_activated.clear();
  g_pulldown_closes = 0;
  // The windows are walked from the active one: the folder leads to the menu bar, and -1 ends the
  // list. The callbacks capture nothing, so they report through the globals cleared above.
  winsys::Install({.get_active_window = [] { return kFolder; },
                   .get_next_window = [](WindowHandle w) { return w == kFolder ? kMenuBar : WindowHandle{-1}; },
                   .activate_window = [](WindowHandle w) {
                     g_activated.push_back(w);
                     return int32_t{0};
                   }});
  RegisterClassProc(CLS_PULLDOWN, -1, [](MessageFrame f) {
    if (f.message == PULLDOWN_CLOSE_ALL) ++g_pulldown_closes;
    return int32_t{0};
  });
  // GRPH is never released, so it asks for the menu again in the second round.
  PushAt(0, hostinput::kKeyDown, kGrph);
  clock::Wait(10 * kMs);
  // The first opening comes at once, at 10 ms. In the second round the poll itself waits until 60,
  // which keeps the openings 50 ms apart.
  for (int64_t expected_ms : {10, 60}) {
    EXPECT_EQ(Poll().answer, 1);  // the keyboard gives no key but posts to the first title
    EXPECT_EQ((clock::NowUs() - kStart) / kMs, expected_ms);
    EXPECT_EQ(io::In(0x02) & 0x02, 0x02);
    const Polled p = Poll();  // the queue is asked before the keyboard
    EXPECT_EQ(p.answer, 0);
    EXPECT_EQ(p.record.kind, kDeliverToWindow);
    EXPECT_EQ(p.record.target, kFirstTitle);
    EXPECT_EQ(p.record.message, MENU_OPEN);
    WindowHandle target = 0;
    uint16_t message = 0, wparam = 0;
    LParam lparam = 0;
    // A MENU_DONE for the same title follows MENU_OPEN. Taking it out here empties the queue, so
    // the next round's first poll gets as far as the keyboard.
    ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
    EXPECT_EQ(target, kFirstTitle);
    EXPECT_EQ(message, MENU_DONE);
  }
  EXPECT_EQ(g_activated, (std::vector<WindowHandle>{kFirstTitle, kFirstTitle}));
  EXPECT_EQ(g_pulldown_closes, 2);
}

// Key and mouse input from the host reach the window manager through the main loop.
struct Delivered {
  // For a message sent to a window, lparam holds the window's handle instead of the message's own
  // lparam, so the comparison also checks where a timer went.
  uint16_t message, wparam;
  LParam lparam;
  friend bool operator==(const Delivered&, const Delivered&) = default;
};
std::vector<Delivered> g_delivered;

TEST_F(InputService, AScriptedRunDeliversInputThroughTheMainLoop) {
  g_delivered.clear();
  ConnectDeviceLayerToMainLoop();
  RegisterClassProc(SVC_MAIN_LOOP, -1, MainLoopProc);
  RegisterClassProc(SVC_WINDOW, -1, [](MessageFrame f) {
    g_delivered.push_back({f.message, f.wparam, f.lparam});
    // Destroying the main loop class ends the run. The wparam sent along, 0 here, is the result
    // that the MSG_CREATE call below returns.
    if (f.message == MSG_KEY && f.wparam == 'q') SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 0, 0);
    return int32_t{0};
  });
  winsys::Install({.send_message = [](WindowHandle w, uint16_t message, uint16_t wparam, LParam) {
    // The run ends by the key q; should that never come, this timer ends it with code 1.
    if (message == MSG_TIMER && wparam == 99) return SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 1, 0);
    g_delivered.push_back({message, wparam, w});
    return int32_t{0};
  }});
  SetClickTimes(3, 3);
  // Expires between the keys at 400 and 600, which fixes its place in the expected list. The run
  // ends soon after 700, before a second expiry at 1000 could add another entry.
  ASSERT_EQ(AddTimer(kWindow, 9, 5), 0);  // expired at 500
  ASSERT_EQ(AddTimer(kWindow, 99, 30), 0);
  PushAt(100, hostinput::kMouseMove, 0, 50, 60);
  PushAt(200, hostinput::kButtonDown, 0);
  PushAt(300, hostinput::kButtonUp, 0);
  PushAt(400, hostinput::kKeyDown, 0x1D);
  PushAt(410, hostinput::kKeyUp, 0x1D);
  PushAt(600, hostinput::kKeyDown, 0x62);
  PushAt(610, hostinput::kKeyUp, 0x62);
  PushAt(700, hostinput::kKeyDown, 0x10);  // q
  PushAt(710, hostinput::kKeyUp, 0x10);
  // Returns only when the loop has ended, so all host events must be pushed beforehand. A result
  // of 0 shows that q ended the run and not timer 99, due at 3000.
  EXPECT_EQ(SendToClass(SVC_MAIN_LOOP, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), 0);
  // The press and the release carry the position of the move before them.
  const LParam at = 50 << 16 | 60;
  EXPECT_EQ(g_delivered, (std::vector<Delivered>{{MSG_MOUSE, 0x0100, at},
                                                 {MSG_MOUSE, 0x0501, at},
                                                 {MSG_MOUSE, 0x0601, at},
                                                 {MSG_KEY, 'a', 0},
                                                 {MSG_TIMER, 9, kWindow},
                                                 {MSG_KEY, 0x6200, 0},
                                                 {MSG_KEY, 'q', 0}}));
  EXPECT_EQ(machine::Get().devices.mouse.event_mask, 0);  // the handler is removed at the end
  int32_t target = 0;
  uint16_t id = 0;
  EXPECT_EQ(TakeExpiredTimer(&target, &id), 0);  // and the timers are stopped
}

}  // namespace
