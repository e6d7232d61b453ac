// What the tile painters' colours and relief make of a pixel, for the tests.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text_screen.h"
#include "window/tile_pictures.h"

// The palette index that a ColourCode gives pixel (x, y).
inline int HalftoneIndex(ColourCode colour, int x, int y) {
  const int odd = (x + y) & 1;
  int index = 0;
  for (int k = 0; k < 4; ++k)
    if (colour >> (2 * k + odd) & 1) index |= 1 << k;
  return index;
}

// A pixel of colour with relief: on a light code a white highlight and a shadow without
// intensity, on a dark one a highlight with intensity and a black shadow; highlight first.
inline int ReliefIndex(ColourCode colour, int x, int y, bool highlight, bool shadow) {
  const bool light = (colour & 0xC0) != 0;
  int index = HalftoneIndex(colour, x, y);
  if (highlight) index = light ? 15 : index | 8;
  if (shadow) index = light ? index & 7 : 0;
  return index;
}

// Whether pixel (c, r) of a relief tile is a highlight or a shadow pixel.
inline bool TileHighlight(const ReliefTile& t, int c, int r) { return t.highlight[r] >> (7 - c) & 1; }
inline bool TileShadow(const ReliefTile& t, int c, int r) { return !(t.mask[r] >> (7 - c) & 1); }

// The order of a 16x16 picture's tiles: by columns (arrows, close box, PaintIcon16) or by
// rows (diamonds), as quarters 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
inline constexpr int kByColumns[4] = {0, 2, 1, 3};
inline constexpr int kByRows[4] = {0, 1, 2, 3};

// A 16x16 picture at (x, y) as it must look in colour, tiles in the order of the quarters.
inline std::vector<int> ExpectedPicture(const Picture16& p, const int (&quarters)[4], ColourCode colour, int x, int y) {
  std::vector<int> v(256);
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const int px = (quarters[i] & 1) * 8 + c, py = (quarters[i] >> 1) * 8 + r;
        v[py * 16 + px] =
            ReliefIndex(colour, x + px, y + py, TileHighlight(p.tile[i], c, r), TileShadow(p.tile[i], c, r));
      }
  return v;
}

// Pixel (x, y) of a grey (3Fh) text button at (x0, y0): the bevel plain frame (lit top and
// right, shaded left and bottom) or, pressed, the outline (the other way round), and the
// caption's ROM glyphs one byte a column from the second column, on face rows 4 on (5 pressed).
inline int TextButtonPixel(int x0, int y0, int w, int h, const char* text, bool pressed, int x, int y) {
  const int right = x0 + w - 1, bottom = y0 + h - 1, column = (x - x0) / 8, g = y - y0 - (pressed ? 5 : 4);
  int want;
  if (pressed)
    want = x == x0 ? 15 : x == right ? 0 : y == y0 ? 0 : y == bottom ? 15 : 7;
  else
    want = x == x0 ? 0 : x == right ? 15 : y == y0 ? 15 : y == bottom ? 0 : 7;
  KanjiGlyph glyph;
  GetBuiltinGlyph(column >= 1 && column <= 6 ? static_cast<uint8_t>(text[column - 1]) : ' ', &glyph);
  const int bit = 7 - (x - x0) % 8;
  if (g >= 0 && g < 16 && !(glyph.left_mask[g] >> bit & 1)) want = 0;
  if (g >= 0 && g < 16 && (glyph.left[g] >> bit & 1)) want = 15;
  return want;
}
