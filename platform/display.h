// The display hardware behind the memory map and the ports: the graphic charger, the
// analog palette, the port 68h flip-flops, the kanji character generator and the GDC status.
#pragma once
#include <cstdint>

namespace display {

// Port 68h flip-flops that the system uses.
inline constexpr int kFfCgDotAccess = 5;     // 0Bh dot access, 0Ah code access
inline constexpr int kFfMemSwitchWrite = 6;  // 0Dh opens the memory switches for writing, 0Ch closes

// A CPU write to a plane address (offset within the 32 KB plane), through the graphic charger.
void PlaneWrite(uint32_t offset, int plane, uint8_t v);
// A CPU write to the text screen (offset from A0000h; attributes from 2000h on).
void TextWrite(uint32_t offset, uint8_t v);
// count such writes of v from offset on, within one plane, all at once.
void PlaneFill(uint32_t offset, int plane, uint32_t count, uint8_t v);
// count bytes moved within one plane as memmove does; false (nothing moved) while the
// charger is on, whose writes take the tiles.
bool PlaneMove(uint32_t dst, uint32_t src, int plane, uint32_t count);
// The same for the text screen; false (nothing written) where the span would reach the
// closed memory switches.
bool TextFill(uint32_t offset, uint32_t count, uint8_t v);
bool TextMove(uint32_t dst, uint32_t src, uint32_t count);
// Marks the text rows of offsets first to last as changed (the cursor's too).
void TextChanged(uint32_t first, uint32_t last);
// A CPU read of the kanji generator's pattern window at A4000h.
uint8_t CgWindowRead(uint32_t offset);

// Port handlers; each answers false for a port that is not the display's.
bool Out(uint16_t port, uint8_t v);
bool In(uint16_t port, uint8_t* v);

// The 32 KB of plane k (0 blue, 1 red, 2 green, 3 intensity) in the memory image.
uint8_t* Plane(int k);

}  // namespace display
