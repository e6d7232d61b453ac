#include "platform/scheduler.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/interval_timer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace sched {
namespace {

constexpr int64_t kNever = INT64_MAX;

// What the poll delivered so far in this process: the waits return when their count moves.
uint64_t g_taken = 0;       // host events taken, and interrupts
uint64_t g_interrupts = 0;  // keyboard, mouse and timer interrupts

int64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool Virtual() { return machine::Get().devices.clock_virtual != 0; }

// Host input that is due now goes to its device: keys wait for the keyboard line, the mouse
// driver takes its events at once.
void TakeHostInput() {
  const bool virt = Virtual();
  const int64_t now = NowUs();
  while (const hostinput::Event* e = hostinput::Peek()) {
    if (virt && e->due_us > now) break;
    const hostinput::Event ev = *e;
    hostinput::Pop();
    ++g_taken;
    if (ev.kind == hostinput::kKeyDown || ev.kind == hostinput::kKeyUp || ev.kind == hostinput::kTextByte) {
      keyboard::QueueHostEvent(ev.kind, ev.code, now);
    } else {
      mouse::ApplyHostEvent(ev);
      ++g_interrupts;
    }
  }
}

// The interrupt source: runs at safe points, with interrupts disabled.
void Poll() {
  if (!machine::IsOpen()) return;
  TakeHostInput();
  if (keyboard::Repeat(NowUs())) ++g_taken;
  int fired = keyboard::Admit() ? 1 : 0;
  fired += interval_timer::FireIfDue(NowUs()) ? 1 : 0;
  g_interrupts += fired;
  g_taken += fired;
}

const bool g_registered = (cpu::AddInterruptSource(&Poll), true);

// The earliest time at which something becomes due: an event, a key repeat or the timer expiry.
int64_t NextDue() {
  int64_t next = kNever;
  const auto& timer = machine::Get().devices.timer;
  if (timer.armed) next = timer.due_us;
  next = std::min(next, keyboard::NextRepeatUs());
  if (const hostinput::Event* e = hostinput::Peek()) next = std::min(next, Virtual() ? e->due_us : 0);
  return next;
}

// Lets the clock reach until: virtual time jumps there when the horizon allows and is idle
// otherwise; real time sleeps until then or until input arrives.
void AdvanceTo(int64_t until, uint32_t seen) {
  auto& s = machine::Get();
  if (Virtual()) {
    if (until != kNever && until <= s.host_input.horizon_us.load()) {
      s.header.virtual_now_us = std::max(s.header.virtual_now_us, until);
      return;
    }
    hostinput::SetIdle(true);
    hostinput::WaitForInput(seen, -1);
    return;
  }
  const int64_t now = MonotonicUs();
  if (until > now) hostinput::WaitForInput(seen, until == kNever ? -1 : SubUs(until, now));
}

// Waits until the count moves; with interrupts disabled nothing could move it, so it does not
// wait at all (a halt with interrupts disabled would never end).
void WaitForDelivery(const uint64_t& count) {
  machine::WakeFrontEnd();
  if (!cpu::InterruptsEnabled()) return;
  const uint64_t before = count;
  keyboard::GrantCredit();
  cpu::SafePoint();
  while (count == before) {
    const uint32_t seen = hostinput::WakeSeq();
    AdvanceTo(NextDue(), seen);
    cpu::SafePoint();
  }
}

}  // namespace

void DeviceRead() { cpu::SafePoint(); }

int64_t NowUs() { return Virtual() ? machine::Get().header.virtual_now_us : MonotonicUs(); }

void SwitchTimeBase(bool to_virtual, int64_t virtual_start_us) {
  auto& s = machine::Get();
  auto& timer = s.devices.timer;
  const int64_t remaining = SubUs(timer.due_us, NowUs());
  s.devices.clock_virtual = to_virtual ? 1 : 0;
  if (to_virtual) s.header.virtual_now_us = virtual_start_us;
  timer.due_us = AddUs(NowUs(), remaining);
}

}  // namespace sched

namespace pc98::clock {

void Wait(int64_t us) {
  machine::WakeFrontEnd();
  if (us <= 0) return;
  // Short of kNever even at the clock's end, so that the deadline itself stays due.
  const int64_t deadline = std::min(sched::AddUs(sched::NowUs(), us), sched::kNever - 1);
  for (;;) {
    keyboard::GrantCredit();
    cpu::SafePoint();
    if (sched::NowUs() >= deadline) return;
    const uint32_t seen = hostinput::WakeSeq();
    // With interrupts disabled nothing is delivered meanwhile, so only the deadline counts.
    sched::AdvanceTo(cpu::InterruptsEnabled() ? std::min(sched::NextDue(), deadline) : deadline, seen);
  }
}

}  // namespace pc98::clock

namespace cpu {

void Idle() { sched::WaitForDelivery(sched::g_taken); }

// Every delivery but a key waiting behind the masked keyboard line is an interrupt.
void Halt() { sched::WaitForDelivery(sched::g_interrupts); }

}  // namespace cpu
