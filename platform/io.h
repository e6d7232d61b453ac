// Port access. An unknown port reads FFh and ignores writes.
#pragma once
#include <cstdint>

namespace io {

uint8_t In(uint16_t port);               // IN AL, DX
void Out(uint16_t port, uint8_t value);  // OUT DX, AL

}  // namespace io
