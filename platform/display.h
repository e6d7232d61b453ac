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
// A CPU read of the kanji generator's pattern window at A4000h.
uint8_t CgWindowRead(uint32_t offset);

// Port handlers; each answers false for a port that is not the display's.
bool Out(uint16_t port, uint8_t v);
bool In(uint16_t port, uint8_t* v);

// The 32 KB of plane k (0 blue, 1 red, 2 green, 3 intensity) in the memory image.
uint8_t* Plane(int k);

}  // namespace display
