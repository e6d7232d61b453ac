/*
 * Copies the function-key table whole between a caller's buffer and the keyboard state of the
 * current machine, so what one call sets the next get returns.
 */
#include "platform/function_keys.h"

#include <cstring>

#include "platform/machine.h"

namespace bios {

bool GetFunctionKeys(uint16_t selector, uint8_t* buffer) {
  if (selector != kAllFunctionKeys) return false;
  std::memcpy(buffer, machine::Get().devices.keyboard.function_keys, machine::kFunctionKeyTableSize);
  return true;
}

bool SetFunctionKeys(uint16_t selector, const uint8_t* table) {
  if (selector != kAllFunctionKeys) return false;
  std::memcpy(machine::Get().devices.keyboard.function_keys, table, machine::kFunctionKeyTableSize);
  return true;
}

// Only the low byte is kept: AX 0102h stores 02h.
void SetFunctionKeyMode(uint16_t ax) { machine::Get().devices.keyboard.function_key_mode = static_cast<uint8_t>(ax); }

}  // namespace bios
