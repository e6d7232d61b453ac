/*
 * Answers machine time as a base plus an offset, the base being the scheduler's virtual time or
 * the host's local time. SetNow changes only the offset of the base in use; switching bases goes
 * through the scheduler.
 */
#include "platform/clock.h"

#include <ctime>

#include "platform/machine.h"
#include "platform/scheduler.h"

namespace pc98::clock {
namespace {

int64_t HostLocalUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Adding tm_gmtoff turns UTC into local time: at UTC+9 it adds 32,400 seconds.
  return (static_cast<int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

int64_t NowUs() {
  auto& s = machine::Get();
  if (s.devices.clock_virtual) return sched::AddUs(s.header.virtual_now_us, s.devices.virtual_offset_us);
  return sched::AddUs(HostLocalUs(), s.header.clock_offset_us);
}

bool IsVirtual() { return machine::Get().devices.clock_virtual != 0; }

void UseVirtualTime(int64_t start_us) {
  auto& s = machine::Get();
  sched::SwitchTimeBase(true, start_us);
  // Cleared so that an earlier SetNow does not shift the new virtual time.
  s.devices.virtual_offset_us = 0;
  s.host_input.horizon_us.store(start_us);
}

void UseRealTime() { sched::SwitchTimeBase(false, 0); }

// The scheduler's clock stays as it is, so timers and script events keep their times.
void SetNow(int64_t now_us) {
  auto& s = machine::Get();
  if (s.devices.clock_virtual)
    s.devices.virtual_offset_us = sched::SubUs(now_us, s.header.virtual_now_us);
  else
    s.header.clock_offset_us = sched::SubUs(now_us, HostLocalUs());
}

}  // namespace pc98::clock
