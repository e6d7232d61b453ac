// The beeper: switched on and off by the CRT BIOS (INT 18h 17h, 18h), its pitch set by the
// counter at port 3FDBh (the low byte, then the high byte) over the profile's input clock.
// Every change is logged with the machine time, for the headless front end and tests; the
// window front end plays the live state as a square wave.
#pragma once
#include <cstdint>

#include "platform/device_state.h"

namespace bios {

void BeeperOn();   // INT 18h 17h
void BeeperOff();  // INT 18h 18h

}  // namespace bios

namespace beeper {

inline constexpr uint16_t kCounterPort = 0x3FDB;

// Tones logged since the machine was created; the log keeps the last kBeeperLogSize.
uint32_t LogCount();
// Tone n of the log; false when it is not yet written or no longer kept.
bool LogEntry(uint32_t n, machine::Tone* tone);
// The pitch that a counter value gives (a count of 0 counts 65,536).
double FrequencyHz(uint16_t divisor);

// Inside the platform: the counter port.
bool Out(uint16_t port, uint8_t v);

}  // namespace beeper
