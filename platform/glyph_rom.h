// The glyph ROM made at build time from unifont: the kanji generator's 16x16 glyphs by JIS
// code and the 8x16 single-byte font.
#pragma once
#include <cstdint>

namespace glyphrom {

inline constexpr int kJisFirst = 0x21;
inline constexpr int kJisLast = 0x7E;
inline constexpr int kJisSpan = kJisLast - kJisFirst + 1;  // 94

// The 16 rows of the single-byte glyph of code, leftmost pixel in bit 7.
const uint8_t* Ank(uint8_t code);
// The 16 rows of JIS code (j1, j2) as 32 bytes, row r's left half at 2r and right half at
// 2r + 1; null when the code lies outside 21h-7Eh.
const uint8_t* Kanji(uint8_t j1, uint8_t j2);
// Whether the ROM has a glyph for the code (blank glyphs such as the ideographic space count).
bool KanjiDefined(uint8_t j1, uint8_t j2);

}  // namespace glyphrom
