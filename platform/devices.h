// The ports of the devices other than the display: the interrupt mask (02h), the system
// port's control (37h), the reset (F0h) and the beeper counter (3FDBh).
#pragma once
#include <cstdint>

namespace devices {

// Each answers false for a port that is not one of these devices'.
bool Out(uint16_t port, uint8_t v);
bool In(uint16_t port, uint8_t* v);

}  // namespace devices
