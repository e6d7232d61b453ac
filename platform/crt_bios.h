// The display functions of the PC-98 CRT BIOS (INT 18h).
#pragma once
#include <cstdint>

namespace bios {

void TextOn();                          // INT 18h 0Ch: text screen shown
void TextOff();                         // INT 18h 0Dh: text screen hidden
void CursorOn();                        // INT 18h 11h: text cursor shown
void CursorOff();                       // INT 18h 12h: text cursor hidden
void SetCursor(uint16_t offset);        // INT 18h 13h: DX = text-screen offset of the cursor
void GraphicsOn();                      // INT 18h 40h
void GraphicsOff();                     // INT 18h 41h
void SetDisplayArea(uint8_t ch);        // INT 18h 42h: CH = C0h 640x400, all planes

// Byte offsets in the drawing block of INT 18h 47h.
inline constexpr int kDrawBlockSize = 0x2A;
inline constexpr int kDrawDotMode = 0x02;   // 0 replace, 1 complement, 2 clear, 3 set
inline constexpr int kDrawX1 = 0x08, kDrawY1 = 0x0A;
inline constexpr int kDrawX2 = 0x16, kDrawY2 = 0x18;
inline constexpr int kDrawPattern = 0x20;   // 16-bit line pattern
inline constexpr int kDrawType = 0x28;      // 1 line, 2 rectangle

// INT 18h 47h: draws a line or a rectangle outline from the drawing block into one plane,
// chosen by CH (80h blue, 90h red, A0h green, B0h intensity), taking the profile's drawing
// time per dot.
void DrawLine(uint8_t ch, const uint8_t* block);

}  // namespace bios
