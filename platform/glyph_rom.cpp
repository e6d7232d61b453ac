/*
 * Finds glyphs by arithmetic in the linked ROM image, at the offsets its generator used. The
 * pointers lead into that image, so callers free nothing.
 */
#include "platform/glyph_rom.h"

#include "platform/gen/glyph_rom_layout.h"

extern "C" const uint8_t navora_glyph_rom[];

namespace glyphrom {
namespace {

// Numbers the codes as the generator does: 2121h is 0, 7E7Eh is 8835.
int KanjiIndex(uint8_t j1, uint8_t j2) {
  if (j1 < kJisFirst || j1 > kJisLast || j2 < kJisFirst || j2 > kJisLast) return -1;
  return (j1 - kJisFirst) * kJisSpan + (j2 - kJisFirst);
}

}  // namespace

const uint8_t* Ank(uint8_t code) { return navora_glyph_rom + layout::kAnkOffset + code * 16; }

const uint8_t* Kanji(uint8_t j1, uint8_t j2) {
  const int i = KanjiIndex(j1, j2);
  return i < 0 ? nullptr : navora_glyph_rom + layout::kKanjiOffset + i * 32;
}

bool KanjiDefined(uint8_t j1, uint8_t j2) {
  const int i = KanjiIndex(j1, j2);
  return i >= 0 && ((navora_glyph_rom[layout::kDefinedOffset + i / 8] >> (i % 8)) & 1);
}

}  // namespace glyphrom
