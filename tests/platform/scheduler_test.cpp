#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/host_input.h"
#include "platform/interval_timer.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace {

constexpr int64_t kStart = 1'700'000'000'000'000;  // a machine time in 2023
constexpr int64_t kMs = 1000;

std::vector<int64_t> g_expiries;
bool g_periodic = false;

// A timer routine as the shell's: notes the time and arms the next 100 ms itself.
void Routine(cpu::Regs&) {
  EXPECT_FALSE(cpu::InterruptsEnabled());
  g_expiries.push_back(clock::NowUs());
  if (g_periodic) bios::SetIntervalTimer(10, ivt::MakeThunk(&Routine));
}

void Arm(uint16_t count, bool periodic) {
  g_periodic = periodic;
  bios::SetIntervalTimer(count, ivt::MakeThunk(&Routine));
}

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    clock::UseVirtualTime(kStart);
    hostinput::MoveHorizon(kStart + 3600 * 1000 * kMs);
    g_expiries.clear();
  }
};

TEST_F(Scheduler, TimerExpiriesFollowVirtualTime) {
  Arm(10, true);
  for (int i = 0; i < 5; ++i) cpu::Halt();
  EXPECT_EQ(g_expiries, (std::vector<int64_t>{kStart + 100 * kMs, kStart + 200 * kMs, kStart + 300 * kMs,
                                              kStart + 400 * kMs, kStart + 500 * kMs}));
  EXPECT_EQ(clock::NowUs(), kStart + 500 * kMs);
}

TEST_F(Scheduler, IdleEndsAtTheTimerExpiry) {
  Arm(3, false);
  cpu::Cli();
  cpu::Idle();  // nothing can be delivered with interrupts disabled: no wait at all
  cpu::Sti();
  EXPECT_EQ(clock::NowUs(), kStart);
  EXPECT_TRUE(g_expiries.empty());
  cpu::Idle();
  EXPECT_EQ(g_expiries, (std::vector<int64_t>{kStart + 30 * kMs}));
  EXPECT_EQ(clock::NowUs(), kStart + 30 * kMs);
}

TEST_F(Scheduler, WaitRunsTheExpiriesOnItsWay) {
  Arm(10, true);
  clock::Wait(250 * kMs);
  EXPECT_EQ(g_expiries, (std::vector<int64_t>{kStart + 100 * kMs, kStart + 200 * kMs}));
  EXPECT_EQ(clock::NowUs(), kStart + 250 * kMs);
}

TEST_F(Scheduler, ScriptEventsArriveAtTheirTimes) {
  mouse::Reset();
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart + 20 * kMs, hostinput::kMouseMove, 0, 5, 6}));
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart + 50 * kMs, hostinput::kKeyDown, 0x1D, 0, 0}));
  cpu::Idle();
  EXPECT_EQ(clock::NowUs(), kStart + 20 * kMs);
  EXPECT_EQ(mouse::GetState().cx, 5);
  EXPECT_EQ(bios::KeyRead(), 0);
  cpu::Idle();  // the line is unmasked: the wait lets the key in
  EXPECT_EQ(clock::NowUs(), kStart + 50 * kMs);
  EXPECT_EQ(bios::KeyRead(), 0x1D61);
}

TEST_F(Scheduler, AHeldKeyRepeats) {
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart, hostinput::kKeyDown, 0x1D, 0, 0}));
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart + 560 * kMs, hostinput::kKeyUp, 0x1D, 0, 0}));
  const int64_t times[] = {0, 500 * kMs, 550 * kMs};  // the delay, then the interval
  for (int64_t t : times) {
    cpu::Idle();
    EXPECT_EQ(clock::NowUs(), kStart + t);
    EXPECT_EQ(bios::KeyRead(), 0x1D61);
  }
  cpu::Idle();  // the release, before the next repeat
  EXPECT_EQ(clock::NowUs(), kStart + 560 * kMs);
  EXPECT_EQ(bios::KeyRead(), 0);
  Arm(100, false);
  cpu::Idle();  // no more repeats: the timer is next
  EXPECT_EQ(clock::NowUs(), kStart + 1560 * kMs);
  EXPECT_EQ(bios::KeyRead(), 0);
}

TEST_F(Scheduler, RepeatsDoNotPileUpBehindAMaskedLine) {
  io::Out(0x02, 0x02);
  ASSERT_TRUE(hostinput::Push(hostinput::Event{kStart, hostinput::kKeyDown, 0x1D, 0, 0}));
  const auto keys_after_unmasks = [] {
    int keys = 0;
    for (int i = 0; i < 3; ++i) {
      io::Out(0x02, 0x00);
      cpu::SafePoint();
      keys += bios::KeyRead() == 0x1D61;
      io::Out(0x02, 0x02);
    }
    return keys;
  };
  clock::Wait(2000 * kMs);
  EXPECT_EQ(keys_after_unmasks(), 1);  // the press waited; its repeats did not queue behind it
  clock::Wait(50 * kMs);
  EXPECT_EQ(keys_after_unmasks(), 1);  // repeating goes on at the interval
}

TEST_F(Scheduler, SettingTheTimeDoesNotMoveTheTimer) {
  Arm(10, false);
  const int64_t later = kStart + 86400 * 1000 * kMs;
  clock::SetNow(later);
  cpu::Halt();
  EXPECT_EQ(g_expiries, (std::vector<int64_t>{later + 100 * kMs}));
}

TEST_F(Scheduler, ProgramIsIdleAtTheHorizon) {
  EXPECT_TRUE(hostinput::WaitUntilIdle(0));  // no program attached: nothing to wait for
  hostinput::MoveHorizon(kStart + 100 * kMs);
  hostinput::AttachProgram();
  Arm(10, true);
  std::thread program([] { clock::Wait(300 * kMs); });
  ASSERT_TRUE(hostinput::WaitUntilIdle(10000));
  EXPECT_EQ(clock::NowUs(), kStart + 100 * kMs);
  hostinput::MoveHorizon(kStart + 300 * kMs);
  program.join();
  EXPECT_EQ(clock::NowUs(), kStart + 300 * kMs);
  EXPECT_EQ(g_expiries.size(), 3u);
  hostinput::DetachProgram();
}

TEST(SchedulerRealTime, IdleWakesOnInput) {
  machine::CreateAnonymous(machine::DefaultProfile());
  mouse::Reset();
  std::thread frontend([] {
    // Pushed from another thread while the program sleeps (or just before it does).
    hostinput::Push(hostinput::Event{0, hostinput::kMouseMove, 0, 7, 8});
  });
  cpu::Idle();
  frontend.join();
  EXPECT_EQ(mouse::GetState().cx, 7);
}

}  // namespace
