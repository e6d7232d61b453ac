/*
 * Checks pixel by pixel how captions, text tiles, 16x16 pictures, arrows, diamonds and thumbs are
 * painted. A test gives screen cells to the painting window, often prefills them with a marker
 * index, calls a paint function and reads the plane indices back. Text is compared with the glyph
 * and mask bytes of the font, pictures with ExpectedPicture and a few chosen edge pixels. Cells
 * are 8 pixels square, so owner cells (10, 12) to (11, 13) are the 16x16 square at (80, 96). The
 * thumb painters also ask SVC_WINDOW for a style, which a probe answers from g_style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/window/tile_fixture.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

// The glyph that a text column shows, as GfxGetGlyph gives it at height 14.
KanjiGlyph Glyph(uint16_t code) {
  KanjiGlyph g;
  GfxGetGlyph(code, &g, 14);
  return g;
}
// Lead byte high, trail byte low: 0x8A 0xBF gives 0x8ABF. The casts through uint8_t matter where
// char is signed, because a sign-extended trail byte would overwrite the lead byte's bits.
uint16_t Kanji(const char* sj) {
  return static_cast<uint16_t>(static_cast<uint8_t>(sj[0]) << 8 | static_cast<uint8_t>(sj[1]));
}
// Bit 0 is the leftmost pixel: row 0x80 is true for b = 0 and false for 1 to 7.
bool Bit(uint8_t row, int b) { return row >> (7 - b) & 1; }

using TileGlyphs = TileTest;

// A 64x24 button at (64, 80), its caption " O  K " in columns 1-6.
class Button : public TileTest {
 protected:
  static constexpr int kX = 64, kY = 80, kW = 64, kH = 24;
  // Row by row, 64 entries to a row, so face pixel (x, y) is entry y * 64 + x, the order
  // ExpectGlyph relies on.
  static std::vector<int> Face() {
    std::vector<int> v;
    for (int y = kY; y < kY + kH; ++y)
      for (int x = kX; x < kX + kW; ++x) v.push_back(Pixel(x, y));
    return v;
  }
  static std::vector<int> Paint(const char* text, bool pressed, ColourCode text_colour = 0xFF) {
    // Freed before each paint so that two paints compared with each other start from the same
    // ownership. Corners are inclusive: 64..127 by 80..103 is the whole face.
    FreeCells(kX, kY, kX + kW - 1, kY + kH - 1);
    const PixelRect list[] = {{kX, kY, kX + kW - 1, kY + kH - 1}};
    (pressed ? PaintTextButtonPressed : PaintTextButton)(kPainter, MSG_PAINT, kX, kY, kW, kH, 0x3F, 1, list, text,
                                                         text_colour);
    return Face();
  }
  // Glyph g's left half (or right half) in column c, its rows from face row first: ink,
  // shadow, else the empty face.
  static void ExpectGlyph(const std::vector<int>& seen, const std::vector<int>& empty, int c,
                          const uint8_t* rows, const uint8_t* mask, int first, int ink) {
    // The ASSERT in this loop ends the helper at the first wrong pixel, but the calling test goes
    // on with its next column.
    for (int fr = 0; fr < kH; ++fr)
      for (int b = 0; b < 8; ++b) {
        // Column 1, face row 4, bit 0 gives i = 4 * 64 + 8 = 264, screen pixel (72, 84); with
        // first = 4 that is glyph row 0.
        const int g = fr - first, i = fr * kW + 8 * c + b;
        int want = empty[i];
        // A clear mask bit means shadow. The ink test comes second because an ink pixel may also
        // have its mask bit clear, and ink wins.
        if (g >= 0 && g < 16 && !Bit(mask[g], b)) want = 0;
        if (g >= 0 && g < 16 && Bit(rows[g], b)) want = ink;
        ASSERT_EQ(seen[i], want) << "column " << c << " face row " << fr << " bit " << b;
      }
  }
};

TEST_F(Button, TheCaptionSitsInColumnsOneToSixOnFaceRowsFourOnOrFiveWhenPressed) {
  const char* const ok = " O  K ";
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    // The empty caption supplies the bevel and face as a baseline, so the expected values need no
    // model of the frame itself.
    const std::vector<int> empty = Paint("", pressed);
    const std::vector<int> seen = Paint(ok, pressed);
    for (int c = 0; c < 8; ++c) {
      // Column c shows ok[c - 1], which puts the O in column 2 and the K in column 5. Columns 0
      // and 7 lie outside the caption and are held to the space glyph.
      const KanjiGlyph g = Glyph(c >= 1 && c <= 6 ? static_cast<uint8_t>(ok[c - 1]) : ' ');
      ExpectGlyph(seen, empty, c, g.left, g.left_mask, pressed ? 5 : 4, 15);
    }
    // The frame: bevel plain, or the outline when pressed.
    EXPECT_EQ(Pixel(kX + 20, kY), pressed ? 0 : 15);
    EXPECT_EQ(Pixel(kX, kY + 12), pressed ? 15 : 0);
  }
  // Glyph rows 0 and 15 of the condensed kanji are blank, so a 16-pixel face shows rows 1-14.
  const KanjiGlyph kanji = Glyph(Kanji("漢"_sj));
  // The OR of the four bytes is 0 only if each of them is, so one check covers both halves of both
  // rows.
  EXPECT_EQ(kanji.left[0] | kanji.right[0] | kanji.left[15] | kanji.right[15], 0);
}

TEST_F(Button, AKanjiInTheLastColumnShowsItsLeftHalfOnly) {
  const std::vector<int> empty = Paint("", false);
  // Five spaces fill columns 1 to 5 and the lead byte lands in column 6. The right half would need
  // column 7, which must stay as a space leaves it.
  const std::vector<int> seen = Paint("     漢"_sj, false);
  const KanjiGlyph g = Glyph(Kanji("漢"_sj));
  ExpectGlyph(seen, empty, 6, g.left, g.left_mask, 4, 15);
  ExpectGlyph(seen, empty, 7, Glyph(' ').left, Glyph(' ').left_mask, 4, 15);
}

TEST_F(Button, ADisabledCaptionInTheFaceColourShowsOnlyItsShadow) {
  const std::vector<int> empty = Paint("", false);
  // The text colour equals the face colour 0x3F that Paint passes, so ink pixels are expected as 7
  // and the black shadow is what remains to be seen.
  const std::vector<int> seen = Paint("A", false, 0x3F);
  const KanjiGlyph g = Glyph('A');
  ExpectGlyph(seen, empty, 1, g.left, g.left_mask, 4, 7);
}

TEST_F(TileGlyphs, TextTilesDrawARightHalfWhoseLeftColumnIsNotCovered) {
  SetCellOwner(kPainterOwner, 10, 12, 11, 13);
  // The window owns both columns but the list covers the second one alone. The painter must still
  // read the character from its lead byte to find the right half, while the left half keeps the
  // prefilled 6.
  const PixelRect right_half[] = {{88, 96, 95, 111}};
  Prefill(80, 96, 95, 111, 6);
  PaintText(kPainter, 80, 96, "漢"_sj, 0x0C, 0x3F, 1, right_half);
  const KanjiGlyph g = Glyph(Kanji("漢"_sj));
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(Pixel(80 + b, 96 + r), 6);
      // Ink is tested before shadow here, the same precedence as in ExpectGlyph: ink 2 for 0x0C,
      // shadow 0, then background 7 for 0x3F.
      const int want = Bit(g.right[r], b) ? 2 : !Bit(g.right_mask[r], b) ? 0 : 7;
      EXPECT_EQ(Pixel(88 + b, 96 + r), want) << r << "," << b;
    }
}

TEST_F(TileGlyphs, TheShadowIsBlackOnADarkBackgroundAndIndexAndSevenOnALightOne) {
  struct Case {
    ColourCode background;
    int shadow_even, shadow_odd;
  };
  SetCellOwner(kPainterOwner, 10, 12, 10, 13);
  const PixelRect list[] = {{80, 96, 87, 111}};
  const KanjiGlyph g = Glyph('W');
  // On a light background the shadow is the background's index & 7: white 0xFF shows as 15, and 15
  // & 7 = 7. The two dark cases expect plain black.
  for (const Case& k : {Case{0x3F, 0, 0}, Case{0x03, 0, 0}, Case{0xFF, 7, 7}, Case{0xC3, 1, 1}, Case{0x4C, 2, 2}}) {
    SCOPED_TRACE(k.background);
    PaintText(kPainter, 80, 96, "W", 0x30, k.background, 1, list);
    int shadows = 0;
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b) {
        const int x = 80 + b, y = 96 + r;
        // A background may be a mix of two indices, so the expected value depends on the pixel's
        // position and is worked out for each one.
        int want = HalftoneIndex(k.background, x, y);
        // The comma makes both the assignment and the count depend on the if.
        if (!Bit(g.left_mask[r], b)) want = (x + y) % 2 ? k.shadow_odd : k.shadow_even, ++shadows;
        if (Bit(g.left[r], b)) want = 4;  // green
        EXPECT_EQ(Pixel(x, y), want) << r << "," << b;
      }
    // Without this a glyph whose mask had no clear bit would pass without one shadow pixel being
    // compared.
    EXPECT_GT(shadows, 0);
  }
}

TEST_F(TileGlyphs, ALoneLeadByteAtTheEndShowsThePlainTile) {
  SetCellOwner(kPainterOwner, 10, 12, 11, 13);
  const PixelRect list[] = {{80, 96, 95, 111}};
  // 0x88 opens a double-byte character and the terminator follows at once. The cast is needed
  // because 0x88 does not fit a signed char, and a braced list refuses the narrowing.
  const char text[] = {'A', static_cast<char>(0x88), '\0'};
  PaintText(kPainter, 80, 96, text, 0xFF, 0x03, 1, list);
  for (int y = 96; y < 112; ++y)
    for (int x = 88; x < 96; ++x) EXPECT_EQ(Pixel(x, y), 1) << x << "," << y;
  // The A before it is still drawn: its upper cell is not 64 pixels of background index 1.
  EXPECT_NE(CellPixels(10, 12), std::vector<int>(64, 1));
  const auto before = Screen();
  // Each of these four calls lacks something it needs: the text, the tiles, the picture, or any
  // rectangle at all. The screen must stay exactly as it was.
  PaintText(kPainter, 80, 96, nullptr, 0xFF, 0x03, 1, list);
  PaintTextTiles(kPainter, 80, 96, nullptr, "A", 0xFF, 0x03, 1, list);
  PaintIcon16(kPainter, 80, 96, 16, 16, 0x3F, 1, list, nullptr);
  PaintText(kPainter, 80, 96, "A", 0xFF, 0x03, 0, list);
  EXPECT_EQ(Screen(), before);
}

std::vector<int> PicturePixels(int x, int y) {
  // Entry r * 16 + c is the pixel c to the right and r below (x, y); the tests index the result
  // that way.
  std::vector<int> v;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) v.push_back(display::PlaneIndexAt(machine::Get(), x + c, y + r));
  return v;
}

TEST_F(TileGlyphs, TheCloseBoxIsExactAndPressedInvertsItsInnerSquare) {
  SetCellOwner(kPainterOwner, 10, 12, 11, 13);
  // Text rows are 16 pixels high, so row 6 starts at y = 96 and the two letters lie under the
  // picture. Painting it must blank them, or they would show over the icon.
  DrawTextString(kPainterOwner, 10, 6, "XX", 0xE1);
  const PixelRect list[] = {{80, 96, 95, 111}};
  PaintIcon16(kPainter, 80, 96, 16, 16, 0x3F, 1, list, &kCloseBoxNormal);
  const std::vector<int> normal = PicturePixels(80, 96);
  EXPECT_EQ(normal, ExpectedPicture(kCloseBoxNormal, kByColumns, 0x3F, 80, 96));
  EXPECT_EQ(TextCell(10, 6), ' ');
  // Highlight then shadow: the outer left column and the bottom row are black, the top white.
  EXPECT_EQ(normal[0 * 16 + 5], 15);
  EXPECT_EQ(normal[5 * 16 + 0], 0);
  EXPECT_EQ(normal[15 * 16 + 5], 0);
  // The inner square: lit top, shaded left; pressed the other way round.
  EXPECT_EQ(normal[5 * 16 + 6], 15);
  EXPECT_EQ(normal[7 * 16 + 2], 0);
  PaintIcon16(kPainter, 80, 96, 16, 16, 0x3F, 1, list, &kCloseBoxPressed);
  const std::vector<int> pressed = PicturePixels(80, 96);
  EXPECT_EQ(pressed, ExpectedPicture(kCloseBoxPressed, kByColumns, 0x3F, 80, 96));
  EXPECT_EQ(pressed[5 * 16 + 6], 0);
  EXPECT_EQ(pressed[7 * 16 + 2], 15);
}

TEST_F(TileGlyphs, IconSixteenDrawsOnlyItsCoveredTiles) {
  SetCellOwner(kPainterOwner, 10, 12, 11, 13);
  Prefill(80, 96, 95, 111, 9);
  // One tile of the four, cell (11, 12). The other three keep the prefilled 9 although the window
  // owns them too.
  const PixelRect top_right[] = {{88, 96, 95, 103}};
  PaintIcon16(kPainter, 80, 96, 16, 16, 0x3F, 1, top_right, &kCloseBoxNormal);
  const std::vector<int> want = ExpectedPicture(kCloseBoxNormal, kByColumns, 0x3F, 80, 96);
  const std::vector<int> seen = PicturePixels(80, 96);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(seen[i], i % 16 >= 8 && i / 16 < 8 ? want[i] : 9) << i;
}

// The arrows' heads: the shadow pixels inside the square, as the width across the arrow at
// each step along it, from the tip side.
std::vector<int> HeadWidths(const std::vector<int>& px, bool vertical, bool tip_first) {
  // Steps 1 to 14 leave out the outer edge, whose own black lines would count as part of the head.
  // A step without a black pixel keeps hi at -1 and adds no width; black at 7 and 8 gives 8 - 7 +
  // 1 = 2.
  std::vector<int> widths;
  for (int a = 1; a < 15; ++a) {
    int lo = 99, hi = -1;
    for (int b = 1; b < 15; ++b) {
      // For the down and right arrows the tip is at the far end, so a = 1 reads row or column 14
      // and the walk still begins at the tip.
      const int along = tip_first ? a : 15 - a;
      const int i = vertical ? along * 16 + b : b * 16 + along;
      if (px[i] == 0) lo = std::min(lo, b), hi = std::max(hi, b);
    }
    if (hi >= 0) widths.push_back(hi - lo + 1);
  }
  return widths;
}

TEST_F(TileGlyphs, ArrowsWidenAwayFromTheTipAndPressedOnesInvertTheSquare) {
  using Painter = int32_t (*)(WindowHandle, int16_t, int16_t, int16_t, int16_t, ColourCode);
  struct Case {
    Painter normal, pressed;
    const Picture16 *normal_picture, *pressed_picture;
    bool vertical, tip_first;
  };
  SetCellOwner(kPainterOwner, 10, 12, 11, 13);
  for (const Case& k : {Case{PaintArrowUp, PaintArrowUpPressed, &kArrowUp, &kArrowUpPressed, true, true},
                        Case{PaintArrowDown, PaintArrowDownPressed, &kArrowDown, &kArrowDownPressed, true, false},
                        Case{PaintArrowLeft, PaintArrowLeftPressed, &kArrowLeft, &kArrowLeftPressed, false, true},
                        Case{PaintArrowRight, PaintArrowRightPressed, &kArrowRight, &kArrowRightPressed, false,
                             false}}) {
    k.normal(kPainter, 80, 96, 16, 16, 0x3F);
    const std::vector<int> normal = PicturePixels(80, 96);
    EXPECT_EQ(normal, ExpectedPicture(*k.normal_picture, kByColumns, 0x3F, 80, 96));
    const std::vector<int> widths = HeadWidths(normal, k.vertical, k.tip_first);
    // Guards front() and back() against an empty list and keeps the widening check from passing on
    // a head of a step or two.
    ASSERT_GE(widths.size(), 4u);
    EXPECT_LT(widths.front(), widths.back());
    for (size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]);
    EXPECT_EQ(normal[0 * 16 + 8], 15);  // lit top, shaded left
    EXPECT_EQ(normal[8 * 16 + 0], 0);
    k.pressed(kPainter, 80, 96, 16, 16, 0x3F);
    const std::vector<int> pressed = PicturePixels(80, 96);
    EXPECT_EQ(pressed, ExpectedPicture(*k.pressed_picture, kByColumns, 0x3F, 80, 96));
    EXPECT_EQ(pressed[0 * 16 + 8], 0);
    EXPECT_EQ(pressed[8 * 16 + 0], 15);
    // Pressing swaps the edges' light and shade, but the head keeps its widths at every step.
    EXPECT_EQ(HeadWidths(pressed, k.vertical, k.tip_first), widths);
  }
  // The owner test alone keeps an arrow off another window's cells.
  SetCellOwner(kOtherOwner, 10, 12, 11, 13);
  Prefill(80, 96, 95, 111, 9);
  PaintArrowUp(kPainter, 80, 96, 16, 16, 0x3F);
  EXPECT_EQ(PicturePixels(80, 96), std::vector<int>(256, 9));
}

TEST_F(TileGlyphs, DiamondsAreRaisedUntickedAndSunkenTicked) {
  SetCellOwner(kPainterOwner, 10, 12, 13, 13);
  const PixelRect list[] = {{80, 96, 111, 111}};
  PaintCheckBoxUnchecked(kPainter, MSG_PAINT, 80, 96, 32, 16, 0x3F, 1, list);
  const std::vector<int> raised = PicturePixels(80, 96);
  EXPECT_EQ(raised, ExpectedPicture(kDiamondUnticked, kByRows, 0x3F, 80, 96));
  EXPECT_EQ(Pixel(100, 100), 7);  // the rest of the control in its colour
  PaintCheckBoxChecked(kPainter, MSG_PAINT, 80, 96, 32, 16, 0x3F, 1, list);
  const std::vector<int> sunken = PicturePixels(80, 96);
  EXPECT_EQ(sunken, ExpectedPicture(kDiamondTicked, kByRows, 0x3F, 80, 96));
  // The upper edges lit and the lower ones shaded, and the other way round.
  for (const auto& [x, y] : {std::pair{7, 1}, {3, 5}, {12, 5}}) {
    EXPECT_EQ(raised[y * 16 + x], 15) << x << "," << y;
    EXPECT_EQ(sunken[y * 16 + x], 0) << x << "," << y;
    EXPECT_EQ(raised[(15 - y) * 16 + x], 0) << x << "," << y;
    EXPECT_EQ(sunken[(15 - y) * 16 + x], 15) << x << "," << y;
  }
}

// SVC_WINDOW as far as the thumbs ask it: the style of every window.
uint32_t g_style = 0;
int32_t StyleProbe(MessageFrame f) {
  if (f.message != WND_GET_STYLE) return 1;
  // The answer goes back through the request that lparam points to; the return value 0 says that
  // the message was handled.
  auto* r = LParamToPtr<ValueRequest>(f.lparam);
  r->value = static_cast<int32_t>(g_style);
  r->result = 0;
  return 0;
}

class Thumb : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    // Registered after the base SetUp, so that the painters' style question reaches StyleProbe. If
    // this fails, the test body does not run.
    ASSERT_EQ(RegisterClassProc(SVC_WINDOW, -1, StyleProbe), SVC_WINDOW);
    SetCellOwner(kPainterOwner, 10, 12, 11, 13);
    Prefill(80, 96, 95, 111, 9);
  }
};

TEST_F(Thumb, DrawsOnlyForAVisibleBarWithoutBitSixteen) {
  // Bit 0 must be set and bit 16 clear: 0x10001 is visible but has bit 16, 0x10000 and 0x2 lack
  // bit 0.
  for (const uint32_t style : {0x0u, 0x10001u, 0x10000u, 0x2u}) {
    g_style = style;
    PaintThumb(kPainter, 80, 96, 0x00);
    PaintThumbHighlighted(kPainter, 80, 96, 0x00);
    EXPECT_EQ(PicturePixels(80, 96), std::vector<int>(256, 9)) << style;
  }
  g_style = 0x1;
  PaintThumb(kPainter, 80, 96, 0x03);
  // The frame starts 2 right of and 1 below the given point and spans x 82..93, y 97..110. Twelve
  // steps cover the full width and the sides down to row 108.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Pixel(82 + i, 97), 1);
    EXPECT_EQ(Pixel(82 + i, 110), 1);
    EXPECT_EQ(Pixel(82, 97 + i), 1);
    EXPECT_EQ(Pixel(93, 97 + i), 1);
  }
  // The frame is hollow, and nothing is drawn to its left.
  EXPECT_EQ(Pixel(83, 98), 9);
  EXPECT_EQ(Pixel(81, 97), 9);
}

TEST_F(Thumb, HighlightedLinesAreLightAboveAndRightAndDarkBelowAndLeft) {
  struct Case {
    ColourCode colour, light, dark;
  };
  g_style = 0x1;
  // A colour with its top two bits clear gets them set for the light line and 0x00 for the dark
  // one: 0x0C gives 0xCC and 0x00. With either bit set, light is 0xFF and dark is the colour
  // without them: 0x43 gives 0xFF and 0x03.
  for (const Case& k : {Case{0x0C, 0xCC, 0x00}, Case{0xCC, 0xFF, 0x0C}, Case{0x05, 0xC5, 0x00}, Case{0x43, 0xFF, 0x03}}) {
    SCOPED_TRACE(k.colour);
    PaintThumbHighlighted(kPainter, 80, 96, k.colour);
    const auto light = [&](int x, int y) { return HalftoneIndex(k.light, x, y); };
    const auto dark = [&](int x, int y) { return HalftoneIndex(k.dark, x, y); };
    // The corner columns 82 and 93 are left out here because two lines meet there and the later
    // one decides.
    for (int x = 83; x <= 92; ++x) {
      EXPECT_EQ(Pixel(x, 97), light(x, 97)) << x;
      EXPECT_EQ(Pixel(x, 110), dark(x, 110)) << x;
    }
    for (int y = 98; y <= 108; ++y) {
      EXPECT_EQ(Pixel(82, y), dark(82, y)) << y;
      EXPECT_EQ(Pixel(93, y), light(93, y)) << y;
    }
    // The corners by the drawing order: top, bottom, left, then right up to row y + 13.
    EXPECT_EQ(Pixel(82, 97), dark(82, 97));
    EXPECT_EQ(Pixel(93, 97), light(93, 97));
    EXPECT_EQ(Pixel(82, 110), dark(82, 110));
    // The right line ends at row 109, so the bottom line's dark pixel survives at 110.
    EXPECT_EQ(Pixel(93, 110), dark(93, 110));
  }
  // The window's own cells only.
  SetCellOwner(kOtherOwner, 10, 12, 11, 13);
  Prefill(80, 96, 95, 111, 9);
  PaintThumbHighlighted(kPainter, 80, 96, 0x0C);
  EXPECT_EQ(PicturePixels(80, 96), std::vector<int>(256, 9));
}

}  // namespace
