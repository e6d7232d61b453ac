// The machine's scheduler, inside the platform: its clock, and the interrupt work that the
// safe points and the waits (cpu::Idle, cpu::Halt, clock::Wait) run. Host input is taken
// when it is due; timer expiries fire when the clock reaches them.
#pragma once
#include <cstdint>
#include <limits>

namespace sched {

// Sums and differences of times that saturate instead of overflowing: the clock fields live
// in the shared state, where a program or a corrupt file can leave any value.
inline int64_t AddUs(int64_t a, int64_t b) {
  int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
inline int64_t SubUs(int64_t a, int64_t b) {
  int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The scheduler's clock in microseconds: the virtual clock, or the host's monotonic clock in
// real time. Timer expiries are kept on it, so setting the DOS time does not move them.
int64_t NowUs();

// A device read: a safe point, where due interrupt work runs when interrupts are enabled.
void DeviceRead();

// The clock moves between real and virtual time; an armed timer keeps its remaining time.
void SwitchTimeBase(bool to_virtual, int64_t virtual_start_us);

}  // namespace sched
