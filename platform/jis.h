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

// The Shift-JIS code (lead byte high) of JIS code jis (first byte high).
constexpr uint16_t ToSjis(uint16_t jis) {
  const int j1 = jis >> 8, j2 = jis & 0xFF;
  int s1 = ((j1 - 0x21) >> 1) + 0x81;
  if (s1 > 0x9F) s1 += 0x40;
  int s2 = (j1 & 1) ? j2 + 0x1F : j2 + 0x7E;
  if ((j1 & 1) && s2 >= 0x7F) ++s2;
  return static_cast<uint16_t>(s1 << 8 | s2);
}

static_assert(ToSjis(0x3441) == 0x8ABF);
static_assert(ToSjis(0x7426) == 0xEAA4);
static_assert(ToSjis(0x2421) == 0x829F);  // the first hiragana
static_assert(ToSjis(0x2160) == 0x8180);  // the trail byte skips 7Fh

}  // namespace jis
