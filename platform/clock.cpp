#include "platform/clock.h"

#include <ctime>

#include "platform/cpu.h"
#include "platform/machine.h"

namespace pc98::clock {
namespace {

int64_t HostLocalUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return (static_cast<int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

int64_t NowUs() {
  auto& s = machine::Get();
  if (s.devices.clock_virtual) return s.header.virtual_now_us;
  return HostLocalUs() + s.header.clock_offset_us;
}

bool IsVirtual() { return machine::Get().devices.clock_virtual != 0; }

void UseVirtualTime(int64_t start_us) {
  auto& s = machine::Get();
  s.devices.clock_virtual = 1;
  s.header.virtual_now_us = start_us;
}

void UseRealTime() { machine::Get().devices.clock_virtual = 0; }

void SetNow(int64_t now_us) {
  auto& s = machine::Get();
  if (s.devices.clock_virtual)
    s.header.virtual_now_us = now_us;
  else
    s.header.clock_offset_us = now_us - HostLocalUs();
}

void Wait(int64_t us) {
  if (us <= 0) return;
  auto& s = machine::Get();
  if (s.devices.clock_virtual) {
    s.header.virtual_now_us += us;
  } else {
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
  }
  cpu::SafePoint();
}

}  // namespace pc98::clock

namespace cpu {

// Until the scheduler stands, the waits only run what is due.
void Idle() {
  machine::WakeFrontEnd();
  SafePoint();
}

void Halt() { Idle(); }

}  // namespace cpu
