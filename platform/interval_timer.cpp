/*
 * Arms a one-shot expiry in the machine's timer state and, once the clock reaches it, calls vector
 * 07h.
 */
#include "platform/interval_timer.h"

#include "platform/machine.h"
#include "platform/scheduler.h"

namespace bios {

void SetIntervalTimer(uint16_t cx, ivt::FarPtr routine) {
  ivt::SetVector(0x07, routine);
  auto& t = machine::Get().devices.timer;
  t.due_us = sched::AddUs(sched::NowUs(), int64_t{cx} * 10000);
  t.armed = 1;
}

}  // namespace bios

namespace interval_timer {

bool FireIfDue(int64_t now_us) {
  auto& t = machine::Get().devices.timer;
  if (!t.armed || now_us < t.due_us) return false;
  // Disarmed before the call, so that a routine that arms it again stays armed.
  t.armed = 0;
  cpu::Regs r;
  ivt::CallVector(0x07, r);
  return true;
}

}  // namespace interval_timer
