// The machine reset: port F0h (processor reset) or the jump to the reset vector FFFF:0000.
// Either ends the running program with kResetExitStatus and leaves the reset flag in the
// machine state, from which the command interpreter boots the machine again. The host is
// never touched.
#pragma once
#include <cstdint>

namespace machine {

inline constexpr int kResetExitStatus = 0xF0;

// Answers whether the last program ended by a reset, and clears the flag.
bool TakeResetRequest();

// The reset button of the front end: the running program resets at its next safe point, as
// if it had reset the machine itself.
void PressResetButton();
// Answers whether the button was pressed and not yet taken, and clears it.
bool TakeResetButton();

}  // namespace machine

namespace cpu {

[[noreturn]] void JumpToResetVector();  // JMP FFFF:0000
// At a safe point: a pressed reset button resets the machine.
void TakeResetAtSafePoint();

}  // namespace cpu

namespace reset {

inline constexpr uint16_t kSystemPortControl = 0x37;  // bit set/reset of the system port
inline constexpr uint16_t kResetPort = 0xF0;

// Inside the platform: ports 37h and F0h.
bool Out(uint16_t port, uint8_t v);

}  // namespace reset
