// The memory switches: eight bytes of battery-backed switch memory, seen in text memory at
// A000:3FE2h + 4(n - 1) (writable there only while port 68h has opened them with 0Dh) and
// through the CRT BIOS. Both reach the same bytes of the machine state, so they survive
// programs and resets.
#pragma once
#include <cstdint>

namespace bios {

// Where switch n (1-8) lies in the memory image: kMemorySwitchBase + 4(n - 1).
inline constexpr uint32_t kMemorySwitchBase = 0xA3FE2;

uint8_t ReadMemorySwitch(int n);            // INT 18h 21h: switch n (1-8); 0 for another n
void WriteMemorySwitch(int n, uint8_t v);   // INT 18h 22h: another n changes nothing

}  // namespace bios
