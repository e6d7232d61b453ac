// The interval-timer BIOS (INT 1Ch): one expiry after a count of 10 ms, calling the routine
// in vector 07h at a safe point with interrupts disabled; a periodic routine arms it again.
#pragma once
#include <cstdint>

#include "platform/ivt.h"

namespace bios {

// INT 1Ch 02h: CX = count of 10 ms, ES:BX = routine (stored in vector 07h).
void SetIntervalTimer(uint16_t cx, ivt::FarPtr routine);

}  // namespace bios

namespace interval_timer {

// Inside the platform: disarms the timer and calls the routine when now_us (the scheduler's
// clock) has reached its expiry; answers whether it did.
bool FireIfDue(int64_t now_us);

}  // namespace interval_timer
