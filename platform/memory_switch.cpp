/*
 * Finds a switch's byte in the memory image; a number outside 1-8 gives null, which both callers
 * check.
 */
#include "platform/memory_switch.h"

#include "platform/machine.h"

namespace bios {
namespace {

// Switch 8 lies at A3FE2h + 28 = A3FFEh.
uint8_t* Switch(int n) { return n >= 1 && n <= 8 ? &machine::Get().memory[kMemorySwitchBase + 4 * (n - 1)] : nullptr; }

}  // namespace

uint8_t ReadMemorySwitch(int n) {
  const uint8_t* b = Switch(n);
  return b ? *b : 0;
}

void WriteMemorySwitch(int n, uint8_t v) {
  if (uint8_t* b = Switch(n)) *b = v;
}

}  // namespace bios
