// The function keys of the PC-98 DOS extension (INT DCh). The table with selector FFh is
// 786 bytes: F1-F10 and VF1-VF5 (16 bytes each), the same with SHIFT, the 11 editing keys
// (6 bytes each: ROLL UP, ROLL DOWN, INS, DEL, up, left, right, down, HOME/CLR, HELP,
// SHIFT+HOME/CLR), and the 15 function keys with CTRL. Each entry holds the bytes that DOS
// console input gives for the key, zero-filled.
#pragma once
#include <cstdint>

namespace bios {

inline constexpr uint16_t kAllFunctionKeys = 0x00FF;
inline constexpr int kFkPlain = 0, kFkShift = 240, kFkEdit = 480, kFkCtrl = 546;
inline constexpr int kFkEntry = 16, kFkEditEntry = 6;

// INT DCh 0Ch: AX = selector, DS:DX = buffer. Only selector FFh (all keys) is known; any
// other answers false and copies nothing.
bool GetFunctionKeys(uint16_t selector, uint8_t* buffer);
// INT DCh 0Dh: AX = selector, DS:DX = the table.
bool SetFunctionKeys(uint16_t selector, const uint8_t* table);
// INT DCh 0Fh: AX = the function-key mode, kept for the machine.
void SetFunctionKeyMode(uint16_t ax);

}  // namespace bios
