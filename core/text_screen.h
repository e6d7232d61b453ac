// The text screen (80 columns by 25 rows of Shift-JIS text over the graphics planes) under
// the owner map and the clip, and the glyphs that the tile painters draw into the planes:
// 16x16 from the kanji character generator and 8x16 from the built-in font.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/owner_map.h"

inline constexpr int kTextColumns = 80;

// An index 0 to 31: bits 0-2 the colour (0 black, 1 blue, 2 red, 3 magenta, 4 green,
// 5 cyan, 6 yellow, 7 white), bit 3 reverse, bit 4 underline.
using TextColour = uint8_t;
// The attribute byte of a text colour; only the low five bits of the index count.
uint8_t TextAttribute(TextColour colour);

// A 16x16 glyph and its drop-shadow mask, leftmost pixel in bit 7. The painters AND the
// background with the mask, so a 0 bit is a shadow pixel.
struct KanjiGlyph {
  uint8_t left[16];
  uint8_t left_mask[16];
  uint8_t right[16];
  uint8_t right_mask[16];
};
static_assert(sizeof(KanjiGlyph) == 64);

// One glyph of the built-in single-byte font, in its stored order.
struct BuiltinGlyph {
  uint8_t rows_top[8];  // rows 0-7
  uint8_t mask_top[8];
  uint8_t rows_bottom[8];  // rows 8-15
  uint8_t mask_bottom[8];
};
static_assert(sizeof(BuiltinGlyph) == 32);

// Codes 20h-80h are glyphs 0-60h, codes A0h-DFh glyphs 61h-A0h.
inline constexpr int kBuiltinGlyphCount = 161;
// The glyph index of a single-byte code, or -1 for a code the font does not hold.
int BuiltinGlyphIndex(uint8_t code);
// The 161 glyphs, made from the glyph ROM at first use.
const BuiltinGlyph* BuiltinFont();
// The font glyph of code in the left half of dest; the right half is blank (rows 0, masks
// FFh). A code outside the font gives a blank glyph.
void GetBuiltinGlyph(uint8_t code, KanjiGlyph* dest);

// Shown and edited text pairs a lead byte 81h-9Fh or E0h-EFh with whatever non-zero byte
// follows it, exactly as DrawTextString draws it. Names follow the path helpers' rule.
constexpr bool IsTextLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }
// The bytes of the character at text under that rule: 2 for a lead byte with a non-zero
// byte after it, 0 at the terminating zero, else 1. A lead byte just before the zero counts
// as 1, though DrawTextString draws nothing for it.
inline int TextCharBytes(const char* text) {
  if (!*text) return 0;
  return IsTextLeadByte(static_cast<uint8_t>(text[0])) && text[1] ? 2 : 1;
}
// The bytes of text's whole characters that fit in limit bytes: a copy cut there never
// splits a double-byte character.
inline size_t TextFitBytes(const char* text, size_t limit) {
  size_t n = 0;
  for (int b; (b = TextCharBytes(text + n)) > 0 && n + static_cast<size_t>(b) <= limit;) n += static_cast<size_t>(b);
  return n;
}

// Writes the NUL-terminated Shift-JIS text from (column, text_row) under the text owner
// test: double-byte characters take two cells, a line feed goes on at clip x1 of the next
// row, a TAB pads to the next multiple of 8. Cells that fail the test are skipped.
void DrawTextString(OwnerWord owner, int column, int text_row, const char* text, uint8_t attribute);
// One character: a code above FFh is a Shift-JIS double-byte character (lead byte high), a
// TAB is one space.
void DrawTextChar(OwnerWord owner, int column, int text_row, uint16_t character, uint8_t attribute);

// Columns x1 to x2 of text rows t1 to t2, within the clip, move up (down) by one row; the
// last (first) row keeps its content. No owner test.
void ScrollTextUp(int x1, int t1, int x2, int t2);
void ScrollTextDown(int x1, int t1, int x2, int t2);

// Blanks the text over the cell rectangle within the clip, widened over a double-byte
// character cut at either end. No owner test.
void ClearTextRect(int x1, int y1, int x2, int y2);

// JIS X 0208 code (first byte high) of a Shift-JIS double-byte code (lead byte high).
uint16_t SjisToJis(uint16_t sjis);

// The 16x16 glyph of a Shift-JIS double-byte code from the kanji character generator.
void GetKanjiGlyph(uint16_t sjis, KanjiGlyph* dest);
// The same glyph condensed to fit 14 rows below a blank row 0.
void GetKanjiGlyphCondensed(uint16_t sjis, KanjiGlyph* dest);

// The row rule of the condensed glyph: rows as 16-bit values, left half in the low byte.
void CondenseGlyphRows(const uint16_t rows[16], uint16_t out[16]);
