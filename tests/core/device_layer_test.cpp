/*
 * Drives the mouse ring, the timer table, the keyboard line and the function keys on an emulated
 * machine whose clock moves in virtual time. Input is pushed as host events and reaches the mouse
 * handler at a safe point, so a test calls Push, then Deliver, then reads the ring. Timers count
 * ticks of 100 ms from the fixed start, which lets the tests name the exact time of each hand-out.
 * SetUp builds a new machine and resets the device layer, so no test sees the state of another.
 */
#include "core/device_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/function_keys.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace {

// Clock values are in microseconds; kMs turns milliseconds into them.
constexpr int64_t kStart = 1'700'000'000'000'000;
constexpr int64_t kMs = 1000;

class DeviceLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    ivt::ResetThunks();
    clock::UseVirtualTime(kStart);
    // An hour of room for virtual time, far more than the 9 s that the longest polling here takes.
    hostinput::MoveHorizon(kStart + 3600 * 1000 * kMs);
    ResetDeviceLayer();
    mouse::Reset();
    InstallMouseHandler();
  }

  static void Push(uint8_t kind, uint8_t code, int16_t x = 0, int16_t y = 0) {
    // The event is stamped with the present virtual time. It only waits in the host queue until
    // Deliver, so several pushes can arrive together.
    ASSERT_TRUE(hostinput::Push(hostinput::Event{clock::NowUs(), kind, code, x, y}));
  }
  // Lets the driver call the handler for everything pushed so far.
  static void Deliver() { cpu::SafePoint(); }

  struct Read {
    uint16_t mask, buttons;
    int16_t x, y;
    friend bool operator==(const Read&, const Read&) = default;
  };
  // Reads until the mask is 0, the answer of an empty ring, and so leaves the ring empty.
  static std::vector<Read> DrainRing() {
    std::vector<Read> got;
    for (;;) {
      Read r{0, 0, 0, 0};
      r.mask = ReadMouseEvent(&r.buttons, &r.x, &r.y);
      if (r.mask == 0) return got;
      got.push_back(r);
    }
  }
};

TEST_F(DeviceLayer, TheRingKeepsTheFirst32EventsInOrder) {
  // 40 events go in and 32 fit: the last four press and release pairs are lost and the oldest
  // events stay. Without a move the position stays at 320, 200.
  for (int i = 0; i < 20; ++i) {
    Push(hostinput::kButtonDown, 0);
    Push(hostinput::kButtonUp, 0);
  }
  Deliver();
  const std::vector<Read> got = DrainRing();
  ASSERT_EQ(got.size(), 32u);
  for (size_t i = 0; i < got.size(); ++i) {
    const bool press = i % 2 == 0;
    EXPECT_EQ(got[i], (Read{press ? kLeftPressed : kLeftReleased, press ? uint16_t{1} : uint16_t{0}, 320, 200})) << i;
  }
  // The ring has room again once read.
  Push(hostinput::kButtonDown, 1);
  Deliver();
  EXPECT_EQ(DrainRing(), (std::vector<Read>{{kRightPressed, 0x0100, 320, 200}}));
}

TEST_F(DeviceLayer, AMoveDroppedFromAFullRingHoldsNoLaterMoveBack) {
  for (int i = 0; i < 16; ++i) {
    Push(hostinput::kButtonDown, 0);
    Push(hostinput::kButtonUp, 0);
  }
  // If the dropped move still counted as one waiting in the ring, the later move would be held
  // back as part of its run. Reading one event makes room for exactly that move, hence 31 old
  // events and the new one.
  Push(hostinput::kMouseMove, 0, 10, 11);  // the ring is full: dropped
  Deliver();
  Read first{0, 0, 0, 0};
  ASSERT_EQ(first.mask = ReadMouseEvent(&first.buttons, &first.x, &first.y), kLeftPressed);
  Push(hostinput::kMouseMove, 0, 20, 21);
  Deliver();
  const std::vector<Read> rest = DrainRing();
  ASSERT_EQ(rest.size(), 32u);
  EXPECT_EQ(rest.back(), (Read{kMouseMoved, 0, 20, 21}));
}

TEST_F(DeviceLayer, ARunOfMovesLeavesOneMoveAtItsFirstPosition) {
  enum Op { kMove, kPress, kRelease, kRead };
  struct Step {
    Op op;
    int16_t x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Read> ring;  // what the reads found, then what the ring holds at the end
  };
  // While a move waits unread as the newest event, further moves add nothing and do not change its
  // position, but the driver's position goes on: the press in the first case carries 30, 31. In
  // the second, the move after the press is queued with button 1 held, and the one to 30, 31 shows
  // only in the release.
  const Case cases[] = {
      {"moves, then a press behind them",
       {{kMove, 10, 11}, {kMove, 20, 21}, {kMove, 30, 31}, {kPress, 0, 0}},
       {{kMouseMoved, 0, 10, 11}, {kLeftPressed, 1, 30, 31}}},
      {"a press ends the run: the next move is queued",
       {{kMove, 10, 11}, {kPress, 0, 0}, {kMove, 20, 21}, {kMove, 30, 31}, {kRelease, 0, 0}},
       {{kMouseMoved, 0, 10, 11}, {kLeftPressed, 1, 10, 11}, {kMouseMoved, 1, 20, 21}, {kLeftReleased, 0, 30, 31}}},
      {"a read of the move lets the next move in",
       {{kMove, 10, 11}, {kMove, 20, 21}, {kRead, 0, 0}, {kMove, 30, 31}, {kMove, 40, 41}},
       {{kMouseMoved, 0, 10, 11}, {kMouseMoved, 0, 30, 31}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the buttons up and an empty ring, whatever the case before it left.
    mouse::Reset();
    InstallMouseHandler();
    std::vector<Read> got;
    for (const Step& s : c.steps) {
      if (s.op == kRead) {
        // The pushes so far must reach the ring before the read, or it would find nothing and the
        // later moves would join the same run.
        Deliver();
        Read r{0, 0, 0, 0};
        r.mask = ReadMouseEvent(&r.buttons, &r.x, &r.y);
        got.push_back(r);
        continue;
      }
      if (s.op == kMove) Push(hostinput::kMouseMove, 0, s.x, s.y);
      if (s.op == kPress) Push(hostinput::kButtonDown, 0);
      if (s.op == kRelease) Push(hostinput::kButtonUp, 0);
    }
    Deliver();
    for (const Read& r : DrainRing()) got.push_back(r);
    EXPECT_EQ(got, c.ring);
  }
}

TEST_F(DeviceLayer, AnEmptyRingLeavesTheOutputsAndInstallEmptiesIt) {
  Push(hostinput::kMouseMove, 0, 5, 6);
  Push(hostinput::kButtonDown, 0);
  Deliver();
  // Installing again empties the ring but not the driver's state: the button pressed above is
  // still down, so the move read further on carries buttons 1.
  InstallMouseHandler();
  uint16_t buttons = 0xAAAA;
  int16_t x = 77, y = 88;
  EXPECT_EQ(ReadMouseEvent(&buttons, &x, &y), 0);
  EXPECT_EQ(buttons, 0xAAAA);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, 88);
  // An emptied ring takes moves again even though the last one was never read.
  Push(hostinput::kMouseMove, 0, 7, 8);
  Deliver();
  EXPECT_EQ(DrainRing(), (std::vector<Read>{{kMouseMoved, 1, 7, 8}}));
  RemoveMouseHandler();
  Push(hostinput::kButtonUp, 0);
  Deliver();
  EXPECT_TRUE(DrainRing().empty());
}

TEST_F(DeviceLayer, MouseStateAndRatioReachTheDriver) {
  Push(hostinput::kMouseMove, 0, 100, 50);
  Push(hostinput::kButtonDown, 1);
  Deliver();
  MouseState s{};
  GetMouseState(&s);
  EXPECT_EQ(s.status, 0xFFFF);
  // The left button is bit 0 and the right button bit 8.
  EXPECT_EQ(s.buttons, 0x0100);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 50);
  SetMickeyRatio(16, 4);
  EXPECT_EQ(machine::Get().devices.mouse.ratio_x, 16);
  EXPECT_EQ(machine::Get().devices.mouse.ratio_y, 4);
}

// Times in ms after the start at which TakeExpiredTimer handed something out, polled every
// step_ms until until_ms, with the target and id of each.
struct Taken {
  int64_t ms;
  int32_t target;
  uint16_t id;
  friend bool operator==(const Taken&, const Taken&) = default;
};
// Both times count from kStart, not from the call. The wait comes before the poll, so the first
// poll is one step on. All expired timers are taken at each poll, so none of 0 ticks may be in the
// table: it comes at every take and the inner loop would not end.
std::vector<Taken> TakeEvery(int64_t step_ms, int64_t until_ms) {
  std::vector<Taken> got;
  while (clock::NowUs() < kStart + until_ms * kMs) {
    clock::Wait(step_ms * kMs);
    int32_t target = 0;
    uint16_t id = 0;
    while (TakeExpiredTimer(&target, &id) == -1) got.push_back({(clock::NowUs() - kStart) / kMs, target, id});
  }
  return got;
}

TEST_F(DeviceLayer, ATimerOfTenTicksIsHandedOutOnceASecond) {
  ASSERT_EQ(AddTimer(0x02000115, 7, 10), 0);
  EXPECT_EQ(TakeEvery(100, 3000),
            (std::vector<Taken>{{1000, 0x02000115, 7}, {2000, 0x02000115, 7}, {3000, 0x02000115, 7}}));
}

TEST_F(DeviceLayer, ATimerTakenEveryThreeSecondsComesOncePerTake) {
  ASSERT_EQ(AddTimer(0x02000115, 7, 10), 0);
  // The timer runs out three times between polls, yet a take hands it out once; missed turns do
  // not pile up.
  EXPECT_EQ(TakeEvery(3000, 9000),
            (std::vector<Taken>{{3000, 0x02000115, 7}, {6000, 0x02000115, 7}, {9000, 0x02000115, 7}}));
}

TEST_F(DeviceLayer, ZeroTickTimersComeAtEveryTakeInTurn) {
  ASSERT_EQ(AddTimer(11, 1, 0), 0);
  ASSERT_EQ(AddTimer(12, 2, 0), 0);
  ASSERT_EQ(AddTimer(13, 3, 0), 0);
  std::vector<int32_t> targets;
  // No time passes between these takes. The search goes on after the timer handed out last, so one
  // that is always due cannot keep the others from their turn.
  for (int i = 0; i < 5; ++i) {
    int32_t target = 0;
    uint16_t id = 0;
    ASSERT_EQ(TakeExpiredTimer(&target, &id), -1);
    EXPECT_EQ(id, target - 10);
    targets.push_back(target);
  }
  EXPECT_EQ(targets, (std::vector<int32_t>{11, 12, 13, 11, 12}));
}

TEST_F(DeviceLayer, TheTableHoldsSixteenAndRemoveTakesEveryDuplicate) {
  // The ids are 1, 1, 2, 3 up to 15, so the first two rows are the same timer twice.
  for (uint16_t i = 0; i < 16; ++i) ASSERT_EQ(AddTimer(5, i < 2 ? 1 : i, 0), 0) << i;
  EXPECT_EQ(AddTimer(6, 1, 0), -1);
  // Removing the pair frees two rows: the timers 6/1 and 6/2 fit, and 6/3 is refused again.
  RemoveTimer(5, 1);  // the first two
  RemoveTimer(9, 9);  // none such
  EXPECT_EQ(AddTimer(6, 1, 0), 0);
  EXPECT_EQ(AddTimer(6, 2, 0), 0);
  EXPECT_EQ(AddTimer(6, 3, 0), -1);
  std::vector<uint16_t> ids;
  for (int i = 0; i < 16; ++i) {
    int32_t target = 0;
    uint16_t id = 0;
    ASSERT_EQ(TakeExpiredTimer(&target, &id), -1);
    // Sixteen takes visit each row once. Only target 5 is compared, so the rows that the two new
    // timers took do not matter.
    if (target == 5) ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(DeviceLayer, StopAllTimersWaitsForTheLastTickAndLeavesNothing) {
  ASSERT_EQ(AddTimer(5, 1, 0), 0);
  ASSERT_EQ(AddTimer(5, 2, 3), 0);
  // The stop is called 30 ms into a tick and so has 70 ms to wait for the one at 100 ms.
  clock::Wait(30 * kMs);
  cpu::Cli();
  StopAllTimers();
  EXPECT_FALSE(cpu::InterruptsEnabled());  // the flag comes back as it was
  cpu::Sti();
  EXPECT_EQ(clock::NowUs(), kStart + 100 * kMs);  // the tick that found none ends the timer
  EXPECT_TRUE(TakeEvery(100, 1000).empty());
  // A timer added afterwards counts down from a fresh start.
  ASSERT_EQ(AddTimer(5, 3, 2), 0);
  // The polling above ended at 1000 ms, so 2 ticks from there give 1200 and then 1400.
  EXPECT_EQ(TakeEvery(100, 1400), (std::vector<Taken>{{1200, 5, 3}, {1400, 5, 3}}));
  // With no timer active it returns at once.
  RemoveTimer(5, 3);
  const int64_t before = clock::NowUs();
  StopAllTimers();
  EXPECT_EQ(clock::NowUs(), before);
}

TEST_F(DeviceLayer, KeysAreReadWithoutWaiting) {
  DisableKeyboardIrq();
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(clock::NowUs(), kStart);
  struct Case {
    uint8_t scan;
    uint16_t key;
  };
  // A key without a character answers with its scan code in the high byte: 0x62 gives 0x6200.
  const Case cases[] = {{0x1D, 0x61}, {0x62, 0x6200}, {0x00, 0x1B}};  // a, F1 (no character), ESC
  for (const Case& c : cases) {
    // The key goes down and up while the line is masked and must still be there once it is open.
    // The second read gives 0, so the release leaves no key of its own.
    Push(hostinput::kKeyDown, c.scan);
    Push(hostinput::kKeyUp, c.scan);
    Deliver();
    EnableKeyboardIrq();
    EXPECT_EQ(ReadKey(), c.key) << int(c.scan);
    EXPECT_EQ(ReadKey(), 0);
    DisableKeyboardIrq();
  }
}

TEST_F(DeviceLayer, TheKeyboardLineIsBitOneOfTheMask) {
  // 0xA5 has bit 1 clear, so masking gives 0xA7 and unmasking gives 0xA5 back with the other bits
  // kept.
  io::Out(0x02, 0xA5);
  DisableKeyboardIrq();
  EXPECT_EQ(io::In(0x02), 0xA7);
  EnableKeyboardIrq();
  EXPECT_EQ(io::In(0x02), 0xA5);
  cpu::Cli();
  DisableKeyboardIrq();
  EXPECT_FALSE(cpu::InterruptsEnabled());
  cpu::Sti();
}

TEST_F(DeviceLayer, TheShellsFunctionKeys) {
  const FunctionKeyTable& t = ShellFunctionKeys();
  struct Entry {
    int offset;
    uint8_t second;  // 0: the entry is empty
  };
  // The table has 15 plain and 15 SHIFT entries of 16 bytes, 11 entries of 6 bytes from 480, then
  // 15 CTRL entries from 546. F10 with CTRL stands at 546 + 144 = 690 and holds 1B F4, the same
  // two bytes as without CTRL.
  std::vector<Entry> entries;
  for (int i = 0; i < 15; ++i) {
    const uint8_t second = i < 10 ? static_cast<uint8_t>(0xEB + i) : 0;  // F1-F10, then VF1-VF5
    entries.push_back({16 * i, second});        // plain
    entries.push_back({240 + 16 * i, second});  // SHIFT
    entries.push_back({546 + 16 * i, second});  // CTRL
  }
  for (int i = 0; i < 11; ++i)  // ROLL UP ... HELP, then SHIFT+HOME/CLR
    entries.push_back({480 + 6 * i, i < 10 ? static_cast<uint8_t>(0xF5 + i) : uint8_t{0}});
  int nonzero = 0;
  for (uint8_t b : t) nonzero += b != 0;
  // 30 function key entries and 10 of the others are filled, with two bytes each. As the loop
  // below finds those 80 bytes in their places, no other byte can be set.
  EXPECT_EQ(nonzero, 2 * 40);  // nothing outside the entries below
  for (const Entry& e : entries) {
    EXPECT_EQ(t[e.offset], e.second ? 0x1B : 0) << e.offset;
    EXPECT_EQ(t[e.offset + 1], e.second) << e.offset;
  }
}

TEST_F(DeviceLayer, TheSystemsFunctionKeysComeBackExactly) {
  FunctionKeyTable system{};
  // Neighbouring bytes differ, so a table that came back shifted or cut short would not compare
  // equal.
  for (size_t i = 0; i < system.size(); ++i) system[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(SetFunctionKeys(kAllKeysSelector, system.data()));
  InstallFunctionKeys();
  FunctionKeyTable now{};
  ASSERT_TRUE(GetFunctionKeys(kAllKeysSelector, now.data()));
  EXPECT_EQ(now, ShellFunctionKeys());
  // The mode changes along with the table: 0 while the shell's keys are in place, 1 once the
  // system's are back.
  EXPECT_EQ(machine::Get().devices.keyboard.function_key_mode, 0);
  RestoreFunctionKeys();
  ASSERT_TRUE(GetFunctionKeys(kAllKeysSelector, now.data()));
  EXPECT_EQ(now, system);
  EXPECT_EQ(machine::Get().devices.keyboard.function_key_mode, 1);
}

}  // namespace
