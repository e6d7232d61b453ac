/*
 * Writes characters into text memory and builds glyphs with shadow masks for drawing elsewhere.
 * DrawTextString and DrawTextChar split text into single and double cells, and each cell passes
 * the owner test before PutCell stores its code and attribute. Scrolling and clearing work on text
 * memory directly, bounded by the shared clip instead of the owner test. Kanji glyphs go from
 * ReadGenerator, through CondenseGlyphRows if wanted, to StoreKanjiGlyph; reading switches the
 * generator's mode, so its callers hold interrupts off.
 */
#include "core/text_screen.h"

#include <algorithm>
#include <array>

#include "core/interrupts_off.h"
#include "platform/glyph_rom.h"
#include "platform/io.h"
#include "platform/jis.h"
#include "platform/mem.h"

namespace {

constexpr uint16_t kTextRowBytes = 160;
constexpr uint16_t kBlankCell = 0x0020;
constexpr uint16_t kBlankAttribute = 0xFF01;

constexpr uint16_t kCgModePort = 0x68;
constexpr uint8_t kCgDotAccess = 0x0B;
constexpr uint8_t kCgCodeAccess = 0x0A;
constexpr uint16_t kCgCodeLowPort = 0xA1;
constexpr uint16_t kCgCodeHighPort = 0xA3;

uint16_t TextOffset(int column, int text_row) {
  return static_cast<uint16_t>(text_row * kTextRowBytes + column * 2);
}

void PutCell(int column, int text_row, uint16_t word, uint8_t attribute) {
  const uint16_t off = TextOffset(column, text_row);
  mem::Write16(mem::kTextSeg, off, word);
  mem::Write8(mem::kAttrSeg, off, attribute);
}

void DrawSingle(OwnerWord owner, int column, int text_row, uint8_t c, uint8_t attribute) {
  if (TextOwnerTest(owner, column, text_row, TextHalf::kSingle)) PutCell(column, text_row, c, attribute);
}

void DrawDouble(OwnerWord owner, int column, int text_row, uint16_t sjis, uint8_t attribute) {
  // A cell holds the JIS codes swapped, the first byte less 20h in its low half: Shift-JIS 889Fh
  // is JIS 3021h, giving 2110h on the left and 2190h on the right, where bit 7 marks the right
  // half. The halves are tested separately, so a half-covered character still shows its visible
  // cell.
  const uint16_t jis = SjisToJis(sjis);
  const uint8_t low = static_cast<uint8_t>((jis >> 8) - 0x20);
  const uint16_t high = static_cast<uint16_t>((jis & 0xFF) << 8);
  if (TextOwnerTest(owner, column, text_row, TextHalf::kLeft)) PutCell(column, text_row, high | low, attribute);
  if (TextOwnerTest(owner, column + 1, text_row, TextHalf::kRight))
    PutCell(column + 1, text_row, static_cast<uint16_t>(high | low | 0x80), attribute);
}

// Row r of the generator's window holds the left half in its first byte.
void ReadGenerator(uint16_t sjis, uint16_t rows[16]) {
  // The window shows glyph dots only in dot access, so the mode changes before the reads and goes
  // back to code access after them. An interrupt that used the generator in between would spoil
  // both.
  io::Out(kCgModePort, kCgDotAccess);
  const uint16_t jis = SjisToJis(sjis);
  io::Out(kCgCodeLowPort, static_cast<uint8_t>(jis & 0xFF));
  io::Out(kCgCodeHighPort, static_cast<uint8_t>((jis >> 8) - 0x20));
  for (int r = 0; r < 16; ++r) rows[r] = mem::Read16(mem::kCgWindowSeg, static_cast<uint16_t>(2 * r));
  io::Out(kCgModePort, kCgCodeAccess);
}

// The shadow falls one row down and one pixel left, across both halves.
void StoreKanjiGlyph(const uint16_t rows[16], KanjiGlyph* dest) {
  dest->left_mask[0] = dest->right_mask[0] = 0xFF;
  for (int r = 0; r < 16; ++r) {
    dest->left[r] = static_cast<uint8_t>(rows[r] & 0xFF);
    dest->right[r] = static_cast<uint8_t>(rows[r] >> 8);
    if (r == 15) break;
    // Joining the halves lets a shadow cross the middle: left 01h and right 80h make 0180h,
    // shifted 0300h, so the next masks are FCh and FFh. Row 15 would cast its shadow below the
    // glyph and is skipped.
    const uint16_t shifted = static_cast<uint16_t>((dest->left[r] << 8 | dest->right[r]) << 1);
    dest->left_mask[r + 1] = static_cast<uint8_t>(~shifted >> 8);
    dest->right_mask[r + 1] = static_cast<uint8_t>(~shifted & 0xFF);
  }
}

// True when no two neighbouring bits are set: 5 passes, 6 does not.
bool Thin(uint16_t v) { return (v & (v >> 1)) == 0; }

}  // namespace

uint8_t TextAttribute(TextColour colour) {
  // Shown, the colour in bits 5-7, reverse 04h, underline 08h; FFh in the high byte.
  static constexpr std::array<uint16_t, 32> kTable = [] {
    std::array<uint16_t, 32> t{};
    // Index 10, colour 2 with reverse, gives FF01h + 40h + 04h = FF45h, of which callers get 45h.
    for (int i = 0; i < 32; ++i)
      t[i] = static_cast<uint16_t>(0xFF01 + (i & 7) * 0x20 + (i & 8 ? 0x04 : 0) + (i & 16 ? 0x08 : 0));
    return t;
  }();
  return static_cast<uint8_t>(kTable[colour & 31] & 0xFF);
}

int BuiltinGlyphIndex(uint8_t code) {
  if (code >= 0x20 && code <= 0x80) return code - 0x20;
  if (code >= 0xA0 && code <= 0xDF) return code - 0x3F;
  return -1;
}

const BuiltinGlyph* BuiltinFont() {
  struct Font {
    BuiltinGlyph glyphs[kBuiltinGlyphCount];
  };
  static const Font font = [] {
    Font f{};
    for (int code = 0; code < 256; ++code) {
      const int index = BuiltinGlyphIndex(static_cast<uint8_t>(code));
      if (index < 0) continue;
      const uint8_t* rows = glyphrom::Ank(static_cast<uint8_t>(code));
      BuiltinGlyph& g = f.glyphs[index];
      // With 18h above and 10h in this row, the shifted 30h loses the glyph's own pixel, leaving
      // 20h and the mask DFh.
      for (int r = 0; r < 16; ++r) {
        // A shadow pixel only where the glyph itself leaves the background.
        const uint8_t mask = r == 0 ? 0xFF : static_cast<uint8_t>(~((rows[r - 1] << 1) & ~rows[r]));
        (r < 8 ? g.rows_top : g.rows_bottom)[r & 7] = rows[r];
        (r < 8 ? g.mask_top : g.mask_bottom)[r & 7] = mask;
      }
    }
    return f;
  }();
  return font.glyphs;
}

void GetBuiltinGlyph(uint8_t code, KanjiGlyph* dest) {
  *dest = KanjiGlyph{};
  // Zeroed masks would mean shadow everywhere, so they are filled before an unknown code can
  // return early.
  std::fill(std::begin(dest->left_mask), std::end(dest->left_mask), uint8_t{0xFF});
  std::fill(std::begin(dest->right_mask), std::end(dest->right_mask), uint8_t{0xFF});
  const int index = BuiltinGlyphIndex(code);
  if (index < 0) return;
  const BuiltinGlyph& g = BuiltinFont()[index];
  std::copy(std::begin(g.rows_top), std::end(g.rows_top), dest->left);
  std::copy(std::begin(g.rows_bottom), std::end(g.rows_bottom), dest->left + 8);
  std::copy(std::begin(g.mask_top), std::end(g.mask_top), dest->left_mask);
  std::copy(std::begin(g.mask_bottom), std::end(g.mask_bottom), dest->left_mask + 8);
}

void DrawTextString(OwnerWord owner, int column, int text_row, const char* text, uint8_t attribute) {
  InterruptsOff cli;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    const uint8_t b = *p;
    if (IsTextLeadByte(b)) {
      if (!p[1]) break;
      DrawDouble(owner, column, text_row, static_cast<uint16_t>(b << 8 | p[1]), attribute);
      column += 2;
      p += 2;
      continue;
    }
    ++p;
    if (b == 0x0A) {
      ++text_row;
      column = GetClipRect().x1;
      DrawSingle(owner, column++, text_row, b, attribute);
    } else if (b == 0x09) {
      // Stops are counted from screen column 0, and at least one space is drawn: column 8 runs on
      // to 16.
      do DrawSingle(owner, column++, text_row, ' ', attribute);
      while (column % 8 != 0);
    } else {
      DrawSingle(owner, column++, text_row, b, attribute);
    }
  }
}

void DrawTextChar(OwnerWord owner, int column, int text_row, uint16_t character, uint8_t attribute) {
  if (character > 0xFF)
    DrawDouble(owner, column, text_row, character, attribute);
  else
    DrawSingle(owner, column, text_row, character == 0x09 ? ' ' : static_cast<uint8_t>(character), attribute);
}

namespace {

// The scroll's rows and columns pulled into the clip; false when nothing is left.
bool ClampScroll(int* x1, int* t1, int* x2, int* t2) {
  const ClipRect& c = GetClipRect();
  if (*t1 > c.text_last || *t2 < c.text_first || *x1 > c.column_last || *x2 < c.column_first) return false;
  *t1 = std::max(*t1, c.text_first);
  *t2 = std::min(*t2, c.text_last);
  *x1 = std::max(*x1, c.column_first);
  *x2 = std::min(*x2, c.column_last);
  // Catches a rectangle given with its ends reversed, which passes the test above.
  return *t1 <= *t2 && *x1 <= *x2;
}

void CopyTextRow(int x1, int x2, int to, int from) {
  for (const uint16_t seg : {mem::kTextSeg, mem::kAttrSeg})
    mem::Copy(seg, TextOffset(x1, to), TextOffset(x1, from), 2 * (x2 - x1 + 1));
}

}  // namespace

void ScrollTextUp(int x1, int t1, int x2, int t2) {
  if (!ClampScroll(&x1, &t1, &x2, &t2)) return;
  // Going downwards reads each row before it is overwritten; ScrollTextDown needs the opposite
  // order for the same reason.
  for (int row = t1; row < t2; ++row) CopyTextRow(x1, x2, row, row + 1);
}

// The first row is clamped as ScrollTextUp clamps it, so that text and planes scroll together.
void ScrollTextDown(int x1, int t1, int x2, int t2) {
  if (!ClampScroll(&x1, &t1, &x2, &t2)) return;
  for (int row = t2; row > t1; --row) CopyTextRow(x1, x2, row, row - 1);
}

void ClearTextRect(int x1, int y1, int x2, int y2) {
  const ClipRect& c = GetClipRect();
  // Two cell rows make one text row, so y 5 falls in text row 2.
  const int t1 = std::max(y1 / 2, c.text_first), t2 = std::min(y2 / 2, c.text_last);
  const int c1 = std::max(x1, c.column_first), c2 = std::min(x2, c.column_last);
  if (t1 > t2 || c1 > c2) return;
  for (int row = t1; row <= t2; ++row) {
    int first = c1, last = c2;
    const uint16_t head = mem::Read16(mem::kTextSeg, TextOffset(first, row));
    const uint16_t tail = mem::Read16(mem::kTextSeg, TextOffset(last, row));
    // A nonzero high byte marks a double-byte cell and bit 7 its right half. Each row is widened
    // on its own, and by one cell even beyond the clip, so that no half character stays behind.
    if ((head >> 8) && (head & 0x80) && first > 0) --first;               // a right half
    if ((tail >> 8) && !(tail & 0x80) && last < kTextColumns - 1) ++last;  // a left half
    for (int x = first; x <= last; ++x) {
      mem::Write16(mem::kTextSeg, TextOffset(x, row), kBlankCell);
      mem::Write16(mem::kAttrSeg, TextOffset(x, row), kBlankAttribute);
    }
  }
}

uint16_t SjisToJis(uint16_t sjis) { return jis::FromSjis(static_cast<uint8_t>(sjis >> 8), sjis & 0xFF); }

void GetKanjiGlyph(uint16_t sjis, KanjiGlyph* dest) {
  InterruptsOff cli;
  uint16_t rows[16];
  ReadGenerator(sjis, rows);
  StoreKanjiGlyph(rows, dest);
}

void GetKanjiGlyphCondensed(uint16_t sjis, KanjiGlyph* dest) {
  InterruptsOff cli;
  uint16_t rows[16], out[16];
  ReadGenerator(sjis, rows);
  CondenseGlyphRows(rows, out);
  StoreKanjiGlyph(out, dest);
}

void CondenseGlyphRows(const uint16_t rows[16], uint16_t out[16]) {
  int bottom_blank = 0;
  while (bottom_blank < 2 && rows[15 - bottom_blank] == 0) ++bottom_blank;
  // Blank rows at the bottom, up to two, count as already removed; a glyph that fills row 15 needs
  // two more gone. With two blanks below, a blank row 0 still asks for one removal.
  int remove = 2 - bottom_blank;
  if (remove == 0 && rows[0] == 0) remove = 1;

  // A row that repeats the row kept before it goes first.
  uint16_t kept[16];
  int n = 0;
  for (int r = 0; r < 16; ++r) {
    // Comparing with the last kept row lets a run of three equal rows lose two. Blank rows are
    // kept.
    if (remove > 0 && rows[r] != 0 && n > 0 && rows[r] == kept[n - 1]) {
      --remove;
      continue;
    }
    kept[n++] = rows[r];
  }

  // Then a thin row merges into the row before it, each row taking at most one.
  bool merged[16] = {};
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const uint16_t v = kept[i];
    // The merged flag stops a third row from piling onto the same one, and blank rows neither
    // merge nor take a merge.
    if (remove > 0 && v != 0 && Thin(v) && m > 0 && out[m - 1] != 0 && !merged[m - 1]) {
      out[m - 1] |= v;
      merged[m - 1] = true;
      --remove;
      continue;
    }
    out[m++] = v;
  }
  std::fill(out + m, out + 16, uint16_t{0});
  // A filled row 0 pushes everything down one row, and row 15 drops out. The ranges overlap with
  // the target higher, so the copy must run backwards.
  if (out[0] != 0) {
    std::copy_backward(out, out + 15, out + 16);
    out[0] = 0;
  }
}
