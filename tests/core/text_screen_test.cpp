#include "core/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/display.h"
#include "platform/glyph_rom.h"
#include "platform/sjis.h"
#include "tests/core/screen_fixture.h"

namespace {

constexpr uint16_t kMarker = 0x2E2E;  // ".." in every cell before a test writes
constexpr uint8_t kAttr = 0xE1;       // white

// 漢 is Shift-JIS 8ABFh, JIS 3441h: its cells hold 14h | 41h << 8 and that with bit 7 set.
constexpr uint16_t kKanjiLeft = 0x4114, kKanjiRight = 0x4194;

class TextScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetCellOwner(kWindowA, 0, 0, kCellColumns - 1, kCellRows - 1);
    // Row 25 and beyond are text memory that is not shown: marked too, to catch strays.
    for (uint16_t off = 0; off < 0x1000; off += 2) {
      mem::Write16(mem::kTextSeg, off, kMarker);
      mem::Write16(mem::kAttrSeg, off, 0);
    }
  }

  // Each row r holds the letter 'a' + r in every column, attribute r.
  static void FillRows() {
    for (int r = 0; r < kTextRows; ++r)
      for (int c = 0; c < kTextColumns; ++c) {
        mem::Write16(mem::kTextSeg, static_cast<uint16_t>(r * 160 + c * 2), static_cast<uint16_t>('a' + r));
        mem::Write8(mem::kAttrSeg, static_cast<uint16_t>(r * 160 + c * 2), static_cast<uint8_t>(r));
      }
  }
};

struct Cell {
  int column, row;
  uint16_t word;
};

TEST_F(TextScreenTest, DrawTextStringPlacesEveryKindOfByte) {
  struct Case {
    std::string what;
    int clip_x1, clip_x2;
    int column, row;
    std::string text;
    std::vector<Cell> expect;  // cells named here hold the word; neighbours keep the marker
  };
  const std::vector<Case> cases = {
      {"TAB after column 6", 0, 79, 5, 0, "AB\tZ", {{5, 0, 'A'}, {6, 0, 'B'}, {7, 0, ' '}, {8, 0, 'Z'}, {9, 0, kMarker}}},
      {"TAB on a multiple of 8",
       0,
       79,
       8,
       0,
       "AB\tZ",
       {{8, 0, 'A'}, {9, 0, 'B'}, {10, 0, ' '}, {15, 0, ' '}, {16, 0, 'Z'}, {17, 0, kMarker}}},
      {"kanji", 0, 79, 3, 1, "漢A"_sj, {{3, 1, kKanjiLeft}, {4, 1, kKanjiRight}, {5, 1, 'A'}}},
      {"kanji at clip x2", 0, 20, 20, 1, "漢"_sj, {{19, 1, kMarker}, {20, 1, kMarker}, {21, 1, kMarker}}},
      {"kanji at column 79", 0, 79, 79, 1, "漢"_sj, {{79, 1, kMarker}, {0, 2, kMarker}}},
      // 9F40h is JIS 5D21h, EF9Fh JIS 7E21h; F0h is no lead byte.
      {"lead 9Fh", 0, 79, 0, 2, "\x9F\x40Z", {{0, 2, 0x213D}, {1, 2, 0x21BD}, {2, 2, 'Z'}}},
      {"lead EFh", 0, 79, 0, 3, "\xEF\x9F", {{0, 3, 0x215E}, {1, 3, 0x21DE}}},
      {"F0h single", 0, 79, 0, 4, "\xF0" "A", {{0, 4, 0x00F0}, {1, 4, 'A'}}},
      {"lead byte before the end", 0, 79, 0, 5, "A\x88", {{0, 5, 'A'}, {1, 5, kMarker}}},
      {"line feed", 4, 79, 10, 6, "AB\nCD", {{10, 6, 'A'}, {11, 6, 'B'}, {4, 7, 0x0A}, {5, 7, 'C'}, {6, 7, 'D'}, {12, 6, kMarker}}},
      {"line feed past row 24", 4, 79, 6, 24, "A\nB", {{6, 24, 'A'}, {4, 25, kMarker}, {5, 25, kMarker}}},
      {"before clip x1", 4, 79, 2, 8, "ABCD", {{2, 8, kMarker}, {3, 8, kMarker}, {4, 8, 'C'}, {5, 8, 'D'}}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetClipRect(c.clip_x1, 0, c.clip_x2, kCellRows - 1);
    DrawTextString(kWindowA, c.column, c.row, c.text.c_str(), kAttr);
    for (const Cell& e : c.expect) {
      EXPECT_EQ(TextCell(e.column, e.row), e.word) << c.what << " at " << e.column << "," << e.row;
      EXPECT_EQ(TextAttr(e.column, e.row), e.word == kMarker ? 0 : kAttr) << c.what << " at " << e.column;
    }
  }
}

TEST_F(TextScreenTest, OwnerTestSkipsCellsAndKeepsCounting) {
  // A kanji whose right half lies on another window shows neither half; the next
  // character still lands two columns on. A free cell is not taken either.
  SetCellOwner(kWindowB, 31, 0, 31, 1);
  SetCellOwner(kOwnerFree, 33, 0, 33, 1);
  DrawTextString(kWindowA, 30, 0, "漢AB"_sj, kAttr);
  EXPECT_EQ(TextCell(30, 0), kMarker);
  EXPECT_EQ(TextCell(31, 0), kMarker);
  EXPECT_EQ(TextCell(32, 0), 'A');
  EXPECT_EQ(TextCell(33, 0), kMarker);
}

TEST_F(TextScreenTest, DrawTextStringRestoresInterrupts) {
  cpu::Sti();
  DrawTextString(kWindowA, 0, 0, "A", kAttr);
  EXPECT_TRUE(cpu::InterruptsEnabled());
  cpu::Cli();
  DrawTextString(kWindowA, 0, 0, "A", kAttr);
  EXPECT_FALSE(cpu::InterruptsEnabled());
  cpu::Sti();
}

TEST_F(TextScreenTest, DrawTextCharTakesOneOrTwoCells) {
  DrawTextChar(kWindowA, 0, 0, '\t', kAttr);
  DrawTextChar(kWindowA, 1, 0, 0x8ABF, kAttr);
  DrawTextChar(kWindowA, 3, 0, 0x0A, kAttr);
  EXPECT_EQ(TextCell(0, 0), ' ');
  EXPECT_EQ(TextCell(1, 0), kKanjiLeft);
  EXPECT_EQ(TextCell(2, 0), kKanjiRight);
  EXPECT_EQ(TextCell(3, 0), 0x0A);
  EXPECT_EQ(TextCell(4, 0), kMarker);
}

// Walking a text with TextCharBytes meets the cells that DrawTextString fills: a pair takes
// two cells, any other byte one, a lead byte alone at the end none.
TEST_F(TextScreenTest, TextCharBytesCountsAsDrawTextStringDraws) {
  const char* const texts[] = {"\x81\x40\x9F\x01\xE0\x7F\xEF\xFF", "\x80\x41\xF0\x40\xFC\xFC\xA0",
                               "x\x88\x9F\x82", "\x88"};
  for (const char* text : texts) {
    for (int c = 0; c < kTextColumns; ++c) mem::Write16(mem::kTextSeg, static_cast<uint16_t>(c * 2), kMarker);
    DrawTextString(kWindowA, 0, 0, text, kAttr);
    int column = 0;
    for (const char* at = text; *at; at += TextCharBytes(at)) {
      const auto b = static_cast<uint8_t>(*at);
      if (TextCharBytes(at) == 2) {
        EXPECT_NE(TextCell(column, 0) >> 8, 0) << column << " of " << text;
        column += 2;
      } else if (IsTextLeadByte(b)) {
        EXPECT_EQ(at[1], 0) << text;
      } else {
        EXPECT_EQ(TextCell(column++, 0), b) << column << " of " << text;
      }
    }
    EXPECT_EQ(TextCell(column, 0), kMarker) << text;
  }
}

TEST_F(TextScreenTest, TextAttributes) {
  // 01h + colour * 20h + 04h reverse + 08h underline.
  const std::vector<std::pair<int, uint8_t>> cases = {
      {0, 0x01}, {1, 0x21}, {7, 0xE1}, {8, 0x05}, {11, 0x65}, {16, 0x09}, {31, 0xED}};
  for (const auto& [colour, attr] : cases) EXPECT_EQ(TextAttribute(static_cast<TextColour>(colour)), attr) << colour;
}

TEST_F(TextScreenTest, ClearTextRectWidensOverCutKanji) {
  // Kanji at 9-10 and 12-13 of text row 3; clearing columns 10-12 (cell rows 6-7) clears 9-13.
  DrawTextString(kWindowA, 9, 3, "漢A漢"_sj, kAttr);
  ClearTextRect(10, 6, 12, 7);
  for (int c = 9; c <= 13; ++c) {
    EXPECT_EQ(TextCell(c, 3), 0x0020) << c;
    EXPECT_EQ(mem::Read16(mem::kAttrSeg, static_cast<uint16_t>(3 * 160 + c * 2)), 0xFF01) << c;
  }
  EXPECT_EQ(TextCell(8, 3), kMarker);
  EXPECT_EQ(TextCell(14, 3), kMarker);
  EXPECT_EQ(TextCell(10, 2), kMarker);
  EXPECT_EQ(TextCell(10, 4), kMarker);

  // Cell rows 3-8 are text rows 1-4; the clip on cell rows 4-11 holds text rows 2-5.
  SetUp();
  SetClipRect(0, 4, 79, 11);
  ClearTextRect(0, 3, 0, 8);
  EXPECT_EQ(TextCell(0, 1), kMarker);
  EXPECT_EQ(TextCell(0, 2), 0x0020);
  EXPECT_EQ(TextCell(0, 4), 0x0020);
  EXPECT_EQ(TextCell(0, 5), kMarker);
}

TEST_F(TextScreenTest, ScrollsMoveRowsWithinTheClip) {
  struct Case {
    std::string what;
    bool up;
    int clip_x1, clip_y1, clip_x2, clip_y2;  // cells
    int x1, t1, x2, t2;
    std::vector<std::pair<int, int>> rows;  // text row, the row whose letter it holds after
  };
  const std::vector<Case> cases = {
      {"up 3-7", true, 0, 0, 79, 49, 0, 3, 79, 7, {{2, 2}, {3, 4}, {6, 7}, {7, 7}, {8, 8}}},
      {"down 3-7", false, 0, 0, 79, 49, 0, 3, 79, 7, {{2, 2}, {3, 3}, {4, 3}, {7, 6}, {8, 8}}},
      // Text rows 2 to 5 lie inside cell rows 4 to 11: both scrolls clamp their first row.
      {"up clamped", true, 0, 4, 79, 11, 0, 0, 79, 9, {{1, 1}, {2, 3}, {4, 5}, {5, 5}, {6, 6}}},
      {"down clamped", false, 0, 4, 79, 11, 0, 0, 79, 9, {{1, 1}, {2, 2}, {3, 2}, {5, 4}, {6, 6}}},
  };
  for (const Case& c : cases) {
    SetUp();
    FillRows();
    SetClipRect(c.clip_x1, c.clip_y1, c.clip_x2, c.clip_y2);
    (c.up ? ScrollTextUp : ScrollTextDown)(c.x1, c.t1, c.x2, c.t2);
    for (const auto& [row, from] : c.rows) {
      for (int col : {0, 79}) {
        EXPECT_EQ(TextCell(col, row), 'a' + from) << c.what << " row " << row;
        EXPECT_EQ(TextAttr(col, row), from) << c.what << " row " << row;
      }
    }
  }

  // Columns outside the clip stay.
  FillRows();
  SetClipRect(10, 0, 19, 49);
  ScrollTextUp(0, 0, 79, 24);
  EXPECT_EQ(TextCell(9, 0), 'a');
  EXPECT_EQ(TextCell(10, 0), 'b');
  EXPECT_EQ(TextCell(19, 23), 'a' + 24);
  EXPECT_EQ(TextCell(20, 0), 'a');
}

TEST(SjisToJisTest, StandardConversion) {
  const std::vector<std::pair<uint16_t, uint16_t>> cases = {
      {0x8140, 0x2121}, {0x8180, 0x2160}, {0x829F, 0x2421}, {0x889F, 0x3021}, {0x8ABF, 0x3441},
      {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426}, {0xEF9F, 0x7E21}};
  for (const auto& [sjis, jis] : cases) EXPECT_EQ(SjisToJis(sjis), jis) << std::hex << sjis;
}

// Pixel p (0 leftmost) of a 16-pixel row whose left half is in the high byte.
bool PixelOf(unsigned row16, int p) { return p < 16 && (row16 >> (15 - p) & 1); }

TEST_F(TextScreenTest, KanjiGlyphComesFromTheGeneratorWithItsShadow) {
  KanjiGlyph g;
  GetKanjiGlyph(0x8ABF, &g);
  const uint8_t* rom = glyphrom::Kanji(0x34, 0x41);
  ASSERT_NE(rom, nullptr);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(g.left[r], rom[2 * r]) << r;
    EXPECT_EQ(g.right[r], rom[2 * r + 1]) << r;
    // A shadow pixel lies one row below and one pixel left of a glyph pixel.
    for (int p = 0; p < 16; ++p) {
      const unsigned mask = g.left_mask[r] << 8 | g.right_mask[r];
      const bool shadow = r > 0 && PixelOf(rom[2 * (r - 1)] << 8 | rom[2 * (r - 1) + 1], p + 1);
      EXPECT_EQ(!PixelOf(mask, p), shadow) << "row " << r << " pixel " << p;
    }
  }
  // The generator is back in code access.
  EXPECT_FALSE(machine::Get().display.mode_ff >> display::kFfCgDotAccess & 1);
}

// Builds 16 rows from a list; rows not named are blank.
std::vector<uint16_t> Rows(std::initializer_list<std::pair<int, uint16_t>> set) {
  std::vector<uint16_t> rows(16, 0);
  for (const auto& [r, v] : set) rows[r] = v;
  return rows;
}

// A row that is not thin (bits 6 and 7 adjacent) and differs for every k.
constexpr uint16_t Fat(int k) { return static_cast<uint16_t>(0x00C0 | k << 8); }

TEST(CondenseGlyphRowsTest, EachStepOfTheRule) {
  struct Case {
    std::string what;
    std::vector<uint16_t> in, out;
  };
  std::vector<Case> cases;
  {
    // Blank rows 14 and 15 and a non-blank row 0: nothing to remove, moved down one row.
    std::vector<uint16_t> in(16, 0), out(16, 0);
    for (int r = 0; r < 14; ++r) in[r] = Fat(r + 1);
    for (int r = 0; r < 14; ++r) out[r + 1] = Fat(r + 1);
    cases.push_back({"blank bottom rows", in, out});
  }
  {
    // No blank bottom row: two repeats go, the third repeat stays.
    std::vector<uint16_t> in(16), out;
    for (int r = 1; r < 16; ++r) in[r] = Fat(r);
    in[0] = 0;
    in[6] = in[5];
    in[10] = in[9];
    in[13] = in[12];
    for (int r = 0; r < 16; ++r)
      if (r != 6 && r != 10) out.push_back(in[r]);
    out.resize(16, 0);
    cases.push_back({"repeated rows", in, out});
  }
  {
    // No blank bottom row: thin row 4 merges into row 3; thin row 5 may not merge into the
    // merged row 3 and stays; thin row 7 merges into row 6.
    std::vector<uint16_t> in(16);
    for (int r = 1; r < 16; ++r) in[r] = Fat(r);
    in[0] = 0;
    in[4] = 0x0101;
    in[5] = 0x0404;
    in[7] = 0x1010;
    std::vector<uint16_t> out = {0, in[1], in[2], static_cast<uint16_t>(in[3] | in[4]), in[5],
                                 static_cast<uint16_t>(in[6] | in[7])};
    for (int r = 8; r < 16; ++r) out.push_back(in[r]);
    out.resize(16, 0);
    cases.push_back({"thin rows", in, out});
  }
  {
    // One blank bottom row: one to remove. 0180h has bits 7 and 8 adjacent, so it is not
    // thin; a thin row after a blank row does not merge; 0101h after row 4 does.
    std::vector<uint16_t> in = Rows({{1, Fat(1)}, {2, 0x0180}, {4, 0x0202}, {5, Fat(5)}, {6, 0x0101}, {14, Fat(14)}});
    std::vector<uint16_t> out = Rows({{1, Fat(1)}, {2, 0x0180}, {4, 0x0202}, {5, static_cast<uint16_t>(Fat(5) | 0x0101)}, {13, Fat(14)}});
    cases.push_back({"one blank bottom row", in, out});
  }
  {
    // Two blank bottom rows and a blank row 0: one row to remove, the repeat.
    std::vector<uint16_t> in(16, 0), out;
    for (int r = 1; r < 14; ++r) in[r] = Fat(r);
    in[7] = in[6];
    for (int r = 0; r < 16; ++r)
      if (r != 7) out.push_back(in[r]);
    out.resize(16, 0);
    cases.push_back({"blank row 0", in, out});
  }
  {
    // Nothing removable and row 0 non-blank: a blank row goes in front, row 15 falls off.
    std::vector<uint16_t> in(16), out(16, 0);
    for (int r = 0; r < 16; ++r) in[r] = Fat(r + 1);
    for (int r = 0; r < 15; ++r) out[r + 1] = in[r];
    cases.push_back({"nothing removable", in, out});
  }
  for (const Case& c : cases) {
    uint16_t out[16];
    CondenseGlyphRows(c.in.data(), out);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 16), c.out) << c.what;
  }
}

TEST_F(TextScreenTest, CondensedGlyphOfARomGlyphWithBlankBottomRows) {
  // The first glyph of the ROM with a non-blank row 0 and blank rows 14 and 15 comes out
  // moved down one row, row 0 blank with an unshadowed mask.
  for (int j1 = glyphrom::kJisFirst; j1 <= glyphrom::kJisLast; ++j1) {
    for (int j2 = glyphrom::kJisFirst; j2 <= glyphrom::kJisLast; ++j2) {
      const uint8_t* rom = glyphrom::Kanji(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2));
      if (!rom || !(rom[0] | rom[1]) || (rom[28] | rom[29] | rom[30] | rom[31])) continue;
      // JIS (j1, j2) back to Shift-JIS.
      const int s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int s2 = j2 + (j1 & 1 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
      KanjiGlyph g;
      GetKanjiGlyphCondensed(static_cast<uint16_t>(s1 << 8 | s2), &g);
      EXPECT_EQ(g.left[0] | g.right[0], 0);
      EXPECT_EQ(g.left_mask[0] & g.right_mask[0], 0xFF);
      for (int r = 1; r < 16; ++r) {
        EXPECT_EQ(g.left[r], rom[2 * (r - 1)]) << r;
        EXPECT_EQ(g.right[r], rom[2 * (r - 1) + 1]) << r;
      }
      EXPECT_FALSE(machine::Get().display.mode_ff >> display::kFfCgDotAccess & 1);
      return;
    }
  }
  FAIL() << "the ROM has no glyph with a non-blank row 0 and blank rows 14 and 15";
}

TEST_F(TextScreenTest, BuiltinFontLayoutAndMasks) {
  const std::vector<std::pair<int, int>> index = {{0x1F, -1}, {0x20, 0},  {0x41, 0x21}, {0x80, 0x60},
                                                  {0x81, -1}, {0x9F, -1}, {0xA0, 0x61}, {0xDF, 0xA0},
                                                  {0xE0, -1}, {0xFF, -1}, {0x0A, -1}};
  for (const auto& [code, i] : index) EXPECT_EQ(BuiltinGlyphIndex(static_cast<uint8_t>(code)), i) << code;

  for (const uint8_t code : {uint8_t{'A'}, uint8_t{'g'}, uint8_t{0xB1}}) {
    const BuiltinGlyph& g = BuiltinFont()[BuiltinGlyphIndex(code)];
    const uint8_t* rom = glyphrom::Ank(code);
    for (int r = 0; r < 16; ++r) {
      const uint8_t row = r < 8 ? g.rows_top[r] : g.rows_bottom[r - 8];
      const uint8_t mask = r < 8 ? g.mask_top[r] : g.mask_bottom[r - 8];
      EXPECT_EQ(row, rom[r]) << code << " row " << r;
      // A shadow pixel: the glyph pixel up and to the right is set, its own pixel is clear.
      for (int p = 0; p < 8; ++p) {
        const bool above_right = r > 0 && p < 7 && (rom[r - 1] >> (6 - p) & 1);
        const bool own = rom[r] >> (7 - p) & 1;
        EXPECT_EQ(!(mask >> (7 - p) & 1), above_right && !own) << code << " row " << r << " pixel " << p;
      }
    }
  }
}

TEST_F(TextScreenTest, BuiltinGlyphInKanjiLayout) {
  KanjiGlyph g;
  GetBuiltinGlyph('A', &g);
  const BuiltinGlyph& f = BuiltinFont()[0x21];
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(g.left[r], f.rows_top[r]);
    EXPECT_EQ(g.left[r + 8], f.rows_bottom[r]);
    EXPECT_EQ(g.left_mask[r], f.mask_top[r]);
    EXPECT_EQ(g.left_mask[r + 8], f.mask_bottom[r]);
  }
  // Codes outside the font are blank: no pixel, no shadow.
  for (const uint8_t code : {uint8_t{0x00}, uint8_t{0x1F}, uint8_t{0x90}, uint8_t{0xF0}}) {
    GetBuiltinGlyph(code, &g);
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(g.left[r] | g.right[r], 0) << code;
      EXPECT_EQ(g.left_mask[r] & g.right_mask[r], 0xFF) << code;
    }
  }
}

}  // namespace
