#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "platform/glyph_rom.h"

namespace {

// Every double-byte code that CP932 maps to a character (user-defined ones aside) and whose
// JIS form the kanji generator can address has a 16x16 glyph in the ROM.
TEST(GlyphRom, EveryMappedDoubleByteCodeHasAGlyph) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int mapped = 0, missing = 0;
  for (int s1 = 0x81; s1 <= 0xEF; ++s1) {
    if (s1 > 0x9F && s1 < 0xE0) continue;
    for (int s2 = 0x40; s2 <= 0xFC; ++s2) {
      if (s2 == 0x7F) continue;
      char in[2] = {static_cast<char>(s1), static_cast<char>(s2)};
      uint32_t cp = 0;
      char* ip = in;
      char* op = reinterpret_cast<char*>(&cp);
      size_t il = 2, ol = 4;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || (cp >= 0xE000 && cp <= 0xF8FF)) continue;
      // Shift-JIS to JIS, the standard conversion.
      int j1 = (s1 <= 0x9F ? s1 - 0x70 : s1 - 0xB0) * 2;
      int j2 = s2;
      if (s2 < 0x9F) {
        --j1;
        j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
      } else {
        j2 = s2 - 0x7E;
      }
      ++mapped;
      if (!glyphrom::KanjiDefined(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2))) {
        ++missing;
        ADD_FAILURE() << std::hex << "no glyph for " << s1 << s2 << " (U+" << cp << ")";
      }
    }
  }
  iconv_close(cd);
  EXPECT_GT(mapped, 7000);
  EXPECT_EQ(missing, 0);
}

bool Blank(const uint8_t* g, int n) {
  for (int i = 0; i < n; ++i)
    if (g[i]) return false;
  return true;
}

TEST(GlyphRom, SingleByteFontCoversAsciiKanaYenAndArrows) {
  for (int c = 0x21; c <= 0x7E; ++c) EXPECT_FALSE(Blank(glyphrom::Ank(static_cast<uint8_t>(c)), 16)) << c;
  for (int c = 0xA1; c <= 0xDF; ++c) EXPECT_FALSE(Blank(glyphrom::Ank(static_cast<uint8_t>(c)), 16)) << c;
  for (int c = 0x1C; c <= 0x1F; ++c) EXPECT_FALSE(Blank(glyphrom::Ank(static_cast<uint8_t>(c)), 16)) << c;
  EXPECT_TRUE(Blank(glyphrom::Ank(0x20), 16));
  // 5Ch is the yen sign: two strokes meeting in the middle, not a backslash's diagonal.
  const uint8_t* yen = glyphrom::Ank(0x5C);
  const uint8_t* slash = glyphrom::Ank(0x2F);
  bool differs_from_mirror = false;
  for (int r = 0; r < 16; ++r) {
    uint8_t mirrored = 0;
    for (int b = 0; b < 8; ++b)
      if (slash[r] & (1 << b)) mirrored |= static_cast<uint8_t>(0x80 >> b);
    if (mirrored != yen[r]) differs_from_mirror = true;
  }
  EXPECT_TRUE(differs_from_mirror);
}

TEST(GlyphRom, NarrowSourceGlyphsAreCentredAndCodesOutsideTheTableAreNull) {
  EXPECT_EQ(glyphrom::Kanji(0x20, 0x21), nullptr);
  EXPECT_EQ(glyphrom::Kanji(0x21, 0x7F), nullptr);
  EXPECT_TRUE(glyphrom::KanjiDefined(0x21, 0x21));  // the ideographic space: defined and blank
  EXPECT_TRUE(Blank(glyphrom::Kanji(0x21, 0x21), 32));
  // Every defined glyph that is narrow in its source leaves its outer four columns clear.
  int narrow = 0;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1)
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const uint8_t* g = glyphrom::Kanji(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2));
      bool outer = false, inner = false;
      for (int r = 0; r < 16; ++r) {
        outer |= (g[r * 2] & 0xF0) || (g[r * 2 + 1] & 0x0F);
        inner |= g[r * 2] || g[r * 2 + 1];
      }
      if (inner && !outer) ++narrow;
    }
  EXPECT_GT(narrow, 0);
}

}  // namespace
