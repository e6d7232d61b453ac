// The machine's scheduler, inside the platform: its clock, and the interrupt work that the
// safe points and the waits (cpu::Idle, cpu::Halt, clock::Wait) run. Host input is taken
// when it is due; timer expiries fire when the clock reaches them.
#pragma once
#include <cstdint>

namespace sched {

// The scheduler's clock in microseconds: the virtual clock, or the host's monotonic clock in
// real time. Timer expiries are kept on it, so setting the DOS time does not move them.
int64_t NowUs();

// A device read: a safe point, where due interrupt work runs when interrupts are enabled.
void DeviceRead();

// The clock moves between real and virtual time; an armed timer keeps its remaining time.
void SwitchTimeBase(bool to_virtual, int64_t virtual_start_us);

}  // namespace sched
