// DOS direct console input from the keyboard. A function or editing key gives the bytes of
// its entry in the function-key table (chosen by the shift state it was typed with: CTRL,
// then SHIFT, then plain); an empty entry gives the key's character, if it has one.
#pragma once
#include <cstdint>

namespace dos {

// INT 21h 06h DL=FFh: the next console byte in *c (ZF clear), or false when none waits.
bool DirectConsoleInput(uint8_t* c);

}  // namespace dos
