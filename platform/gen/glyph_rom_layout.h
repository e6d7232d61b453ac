// Byte layout of the generated glyph ROM, shared by its generator and its reader.
#pragma once
#include <cstdint>

namespace glyphrom::layout {

inline constexpr uint32_t kAnkOffset = 0;                      // 256 glyphs of 16 row bytes
inline constexpr uint32_t kKanjiOffset = 256 * 16;             // 94 x 94 glyphs of 32 bytes
inline constexpr uint32_t kKanjiCount = 94 * 94;
inline constexpr uint32_t kDefinedOffset = kKanjiOffset + kKanjiCount * 32;  // one bit a glyph
inline constexpr uint32_t kSize = kDefinedOffset + (kKanjiCount + 7) / 8;

}  // namespace glyphrom::layout
