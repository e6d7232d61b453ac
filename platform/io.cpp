/*
 * Offers each port access to the display first, and to the other devices only when it declines.
 */
#include "platform/io.h"

#include "platform/devices.h"
#include "platform/display.h"

namespace io {

uint8_t In(uint16_t port) {
  uint8_t v = 0xFF;
  if (display::In(port, &v) || devices::In(port, &v)) return v;
  return 0xFF;
}

void Out(uint16_t port, uint8_t value) {
  if (display::Out(port, value)) return;
  devices::Out(port, value);
}

}  // namespace io
