// Devices other than the display, kept in the shared machine state:
// clock and scheduler, keyboard, mouse, interval timer, beeper, interrupt mask, reset.
#pragma once
#include <cstdint>

namespace machine {

struct DeviceState {
  uint8_t clock_virtual;   // 1: the machine clock moves only at waits and modelled costs
  uint8_t interrupt_mask;  // port 02h
  uint8_t system_port;     // port 37h
  uint8_t reset_requested;
};

}  // namespace machine
