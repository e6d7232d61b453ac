// DOS console input from the keyboard. A function or editing key gives the bytes of its entry
// in the function-key table (chosen by the shift state it was typed with: CTRL, then SHIFT,
// then plain); an empty entry gives the key's character, if it has one.
#pragma once
#include <cstdint>

namespace dos {

// INT 21h 06h DL=FFh: the next console byte in *c (ZF clear), or false when none waits.
bool DirectConsoleInput(uint8_t* c);

// INT 21h 08h: waits for the next console byte; no echo.
uint8_t ConsoleInput();

// The room of a command line in BufferedInput: 127 bytes and the CR.
inline constexpr uint8_t kLineRoom = 128;

// INT 21h 0Ah: buffered input. buffer[0] is the room (the CR included), buffer[1] receives
// the count, the bytes from buffer[2] end with CR. What the buffer holds on entry (buffer[1]
// bytes and a CR) is the template that F3 recalls whole and the right arrow a character at a
// time. BS and the left arrow delete a character (a double-byte one whole), ESC cancels the
// line ("\" and a new line), control codes show as ^X, and a character without room is
// refused whole. Only CR is echoed at the end. Answers false, with an empty line, when
// CTRL+C or STOP ended it ("^C" and a new line).
bool BufferedInput(uint8_t* buffer);

// Whether CTRL+C or STOP waits at the head of the keyboard buffer; such a key is taken.
bool TakeBreakKey();

}  // namespace dos
