// Shift-JIS double-byte codes and the JIS X 0208 codes that the text screen and the kanji
// generator take.
#pragma once
#include <cstdint>

namespace jis {

// The JIS code (first byte high) of Shift-JIS lead byte s1 and trail byte s2.
constexpr uint16_t FromSjis(uint8_t s1, uint8_t s2) {
  int j1 = ((s1 >= 0xE0 ? s1 - 0x40 : s1) - 0x81) * 2 + 0x21;
  int j2;
  if (s2 >= 0x9F) {
    ++j1;
    j2 = s2 - 0x7E;
  } else {
    j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  return static_cast<uint16_t>((j1 & 0xFF) << 8 | (j2 & 0xFF));
}

static_assert(FromSjis(0x8A, 0xBF) == 0x3441);  // 漢
static_assert(FromSjis(0xEA, 0xA4) == 0x7426);  // the last row of level 2

}  // namespace jis
