/*
 * Offers a port write to the keyboard, beeper and reset in turn until one accepts it; port reads
 * and memory-image setup go to the keyboard alone.
 */
#include "platform/devices.h"

#include "platform/beeper.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/reset.h"

namespace devices {

bool Out(uint16_t port, uint8_t v) {
  return keyboard::Out(port, v) || beeper::Out(port, v) || reset::Out(port, v);
}

bool In(uint16_t port, uint8_t* v) { return keyboard::In(port, v); }

}  // namespace devices

namespace machine {

void InitialiseDevices(State& s) {
  keyboard::InitialiseImage(s);
}

}  // namespace machine
