// Memory access of the real-mode address space, as segment and offset.
// Graphics-plane writes go through the graphic charger; text-screen and plane writes mark
// the screen as changed; an address outside RAM reads FFh and ignores writes.
#pragma once
#include <cstdint>

namespace mem {

inline constexpr uint32_t Linear(uint16_t seg, uint16_t off) {
  return ((uint32_t{seg} << 4) + off) & 0xFFFFF;
}

uint8_t Read8(uint16_t seg, uint16_t off);
uint16_t Read16(uint16_t seg, uint16_t off);
void Write8(uint16_t seg, uint16_t off, uint8_t v);
void Write16(uint16_t seg, uint16_t off, uint16_t v);

uint8_t ReadLinear8(uint32_t addr);
void WriteLinear8(uint32_t addr, uint8_t v);

// String stores and moves of count bytes within one segment, as the CPU's REP STOSB and
// REP MOVSB make them: the same as count single writes, the charger applied, and at the
// speed of a memory copy where the span lies in one region (RAM, the text screen, one
// plane) and the charger's mode allows. Copy never reads a byte after it was overwritten
// (it runs backwards when dst lies after an overlapping src), as memmove does.
void Fill(uint16_t seg, uint16_t off, uint32_t count, uint8_t v);
void Copy(uint16_t seg, uint16_t dst, uint16_t src, uint32_t count);

// Segments of the display memory.
inline constexpr uint16_t kTextSeg = 0xA000;
inline constexpr uint16_t kAttrSeg = 0xA200;
inline constexpr uint16_t kCgWindowSeg = 0xA400;
inline constexpr uint16_t kPlaneSeg[4] = {0xA800, 0xB000, 0xB800, 0xE000};  // B, R, G, I
inline constexpr uint32_t kPlaneBytes = 0x8000;
inline constexpr uint32_t kPlaneShown = 32000;

}  // namespace mem
