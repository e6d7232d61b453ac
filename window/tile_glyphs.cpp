// Buttons, arrows, check-box diamonds, thumbs, 16x16 pictures and text in tiles.
#include <algorithm>

#include "core/graphics.h"
#include "core/text_screen.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr int kIntensity = 3;
constexpr int16_t kGlyphHeight = 14;  // condensed kanji
constexpr uint32_t kStyleNoThumb = 0x10000;

int Usable(int count, const PixelRect* list) { return list ? std::clamp(count, 0, kRectListSize) : 0; }

void Put(WindowHandle window, int x, int y, const CellPattern& tile) {
  GfxPutCellPattern(window, static_cast<int16_t>(x), static_cast<int16_t>(y), &tile, kOpStore);
}

void PutCovered(WindowHandle window, int c, int r, const CellPattern& tile) {
  if (GetCoverageCell(c, r)) Put(window, 8 * c, 8 * r, tile);
}

// The planes of text in tiles: plane k where either bit of pair k is set.
uint8_t TextPlanes(ColourCode colour) {
  uint8_t planes = 0;
  for (int k = 0; k < 4; ++k)
    if (colour >> (2 * k) & 3) planes = static_cast<uint8_t>(planes | 1 << k);
  return planes;
}

// One glyph row into a tile row: the mask's shadow (in every plane, or in the intensity
// plane alone), then the glyph's pixels cleared and set in the text's planes.
void StampGlyphRow(CellPattern& tile, int row, uint8_t glyph, uint8_t mask, uint8_t planes, bool shadow_all) {
  for (int k = 0; k < 4; ++k) {
    uint8_t& b = tile.plane[k][row];
    if (shadow_all || k == kIntensity) b &= mask;
    b = static_cast<uint8_t>(b & ~glyph);
    if (planes >> k & 1) b |= glyph;
  }
}

// The half of a glyph that one text column shows; no rows for a column that shows its tile
// plain (a lone lead byte, or a column nobody fetched).
struct ColumnGlyph {
  const uint8_t* rows = nullptr;
  const uint8_t* mask = nullptr;
};

// Walks a text one byte a column: a double-byte character gives its left half and then its
// right half, fetched only for a column that is drawn.
struct GlyphColumns {
  const char* text;
  KanjiGlyph glyph{};
  uint16_t code = 0;
  bool right_next = false;  // the next column is the right half of code
  bool fetched = false;     // glyph holds code

  bool AtEnd() const { return *text == '\0' && !right_next; }

  void Fetch(uint16_t c) {
    code = c;
    GfxGetGlyph(c, &glyph, kGlyphHeight);
    fetched = true;
  }

  ColumnGlyph Next(bool drawn) {
    if (right_next) {
      right_next = false;
      if (!drawn) return {};
      if (!fetched) Fetch(code);
      return {glyph.right, glyph.right_mask};
    }
    const auto lead = static_cast<uint8_t>(text[0]);
    const int bytes = TextCharBytes(text);
    fetched = false;
    if (bytes == 2) {
      code = static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(text[1]));
      right_next = true;
      ++text;  // the second byte is the next column's
    }
    if (bytes > 0) ++text;
    if (!drawn || bytes == 0 || (bytes == 1 && IsTextLeadByte(lead))) return {};
    Fetch(bytes == 2 ? code : lead);
    return {glyph.left, glyph.left_mask};
  }
};

// A button face: the bevel (or outline) frame, and each inner column's stack of tiles with
// the caption's glyph rows from face row (n - 2) * 4 + shift on, n the face's cell rows.
int32_t PaintButton(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode face_colour,
                    int count, const PixelRect* list, const char* text, ColourCode text_colour, const TileSet9& set,
                    int shift) {
  count = Usable(count, list);
  if (count == 0) return 0;
  FillRects(window, count, list, face_colour);
  MakeWorkTiles(face_colour, set.data(), static_cast<int>(set.size()));
  BuildCoverageMap(count, list);
  const auto& t = WorkTiles();
  const int c1 = x / 8, c2 = (x + w) / 8 - 1, r1 = y / 8, r2 = (y + h) / 8 - 1, n = h / 8;
  if (n <= 0 || c2 < c1) return 0;

  PutCovered(window, c1, r1, t[kTopLeft]);
  PutCovered(window, c2, r1, t[kTopRight]);
  PutCovered(window, c1, r2, t[kBottomLeft]);
  PutCovered(window, c2, r2, t[kBottomRight]);
  // Rows off the screen are never covered.
  const int k_first = std::max(0, -r1), k_last = std::min(n - 1, kCellRows - 1 - r1);
  for (int k = std::max(k_first, 1); k <= std::min(k_last, n - 2); ++k) {
    PutCovered(window, c1, r1 + k, t[kLeft]);
    PutCovered(window, c2, r1 + k, t[kRight]);
  }

  const uint8_t planes = TextPlanes(text_colour);
  const int first_row = (n - 2) * 4 + shift;
  GlyphColumns glyphs{text ? text : ""};
  for (int c = c1 + 1; c < c2 && c < kCellColumns; ++c) {
    bool drawn = false;
    for (int k = k_first; k <= k_last; ++k) drawn = drawn || GetCoverageCell(c, r1 + k);
    const ColumnGlyph g = glyphs.AtEnd() ? ColumnGlyph{} : glyphs.Next(drawn);
    if (!drawn) continue;
    for (int k = k_first; k <= k_last; ++k) {
      if (!GetCoverageCell(c, r1 + k)) continue;
      CellPattern tile = t[k == 0 ? kTop : k == n - 1 ? kBottom : kCentre];
      for (int row = 0; g.rows && row < 8; ++row) {
        const int gr = 8 * k + row - first_row;  // the glyph row on this face row
        if (gr >= 0 && gr < 16) StampGlyphRow(tile, row, g.rows[gr], g.mask[gr], planes, true);
      }
      Put(window, 8 * c, 8 * (r1 + k), tile);
    }
  }
  return 0;
}

// A 16x16 picture from its four tiles (top-left, bottom-left, top-right, bottom-right),
// drawn where covered, or everywhere under the owner test alone.
void PutPicture(WindowHandle window, int x, int y, const Picture16& picture, ColourCode colour, bool covered_only) {
  MakeWorkTiles(colour, picture.tile, 4);
  const auto& t = WorkTiles();
  const int at[4][2] = {{x, y}, {x, y + 8}, {x + 8, y}, {x + 8, y + 8}};
  for (int i = 0; i < 4; ++i)
    if (!covered_only || GetCoverageCell(at[i][0] / 8, at[i][1] / 8)) Put(window, at[i][0], at[i][1], t[i]);
}

int32_t PaintCheckBox(WindowHandle window, int16_t x, int16_t y, ColourCode colour, int count, const PixelRect* list,
                      const Picture16& diamond) {
  count = Usable(count, list);
  if (count == 0) return 0;
  FillRects(window, count, list, colour);
  BuildCoverageMap(count, list);
  // The diamond's tiles run along its rows: top-left, top-right, bottom-left, bottom-right.
  const Picture16 by_columns = {{diamond.tile[0], diamond.tile[2], diamond.tile[1], diamond.tile[3]}};
  PutPicture(window, x, y, by_columns, colour, true);
  return 0;
}

bool ShowsThumb(WindowHandle window) {
  const uint32_t style = GetWindowStyle(window);
  return (style & WS_VISIBLE) && !(style & kStyleNoThumb);
}

// The thumb's four lines in this order: top, bottom, left, right (which ends a row early
// when highlighted).
void DrawThumb(WindowHandle window, int x, int y, ColourCode top, ColourCode bottom, ColourCode left,
               ColourCode right, int right_end) {
  const OwnerWord owner = HiWord(window);
  DrawHalftoneHLine(owner, x + 2, y + 1, x + 13, top);
  DrawHalftoneHLine(owner, x + 2, y + 14, x + 13, bottom);
  DrawHalftoneVLine(owner, x + 2, y + 1, y + 14, left);
  DrawHalftoneVLine(owner, x + 13, y + 1, right_end, right);
}

}  // namespace

int32_t PaintTextButton(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode face_colour, int count, const PixelRect* list, const char* text,
                        ColourCode text_colour) {
  return PaintButton(window, x, y, w, h, face_colour, count, list, text, text_colour,
                     message == MSG_PAINT ? kBevelPlainSet : kBevelFocusSet, 0);
}

int32_t PaintTextButtonPressed(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t w, int16_t h,
                               ColourCode face_colour, int count, const PixelRect* list, const char* text,
                               ColourCode text_colour) {
  return PaintButton(window, x, y, w, h, face_colour, count, list, text, text_colour, kOutlineSet, 1);
}

int32_t PaintArrow(WindowHandle window, int16_t x, int16_t y, const Picture16& arrow, ColourCode colour) {
  PutPicture(window, x, y, arrow, colour, false);
  return 0;
}

int32_t PaintCheckBoxUnchecked(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t, int16_t, ColourCode colour,
                               int count, const PixelRect* list) {
  return PaintCheckBox(window, x, y, colour, count, list, kDiamondUnticked);
}

int32_t PaintCheckBoxChecked(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t, int16_t, ColourCode colour,
                             int count, const PixelRect* list) {
  return PaintCheckBox(window, x, y, colour, count, list, kDiamondTicked);
}

int32_t PaintThumb(WindowHandle window, int16_t x, int16_t y, ColourCode colour) {
  if (ShowsThumb(window)) DrawThumb(window, x, y, colour, colour, colour, colour, y + 14);
  return 0;
}

int32_t PaintThumbHighlighted(WindowHandle window, int16_t x, int16_t y, ColourCode colour) {
  if (!ShowsThumb(window)) return 0;
  const bool light = IsLightColour(colour);
  const ColourCode lit = light ? ColourCode{0xFF} : static_cast<ColourCode>(colour | 0xC0);
  const ColourCode dark = light ? static_cast<ColourCode>(colour & 0x3F) : ColourCode{0x00};
  DrawThumb(window, x, y, lit, dark, dark, lit, y + 13);
  return 0;
}

int32_t PaintIcon16(WindowHandle window, int16_t x, int16_t y, int16_t, int16_t, ColourCode colour, int count,
                    const PixelRect* list, const Picture16* picture) {
  count = Usable(count, list);
  if (count == 0 || !picture) return 0;
  BuildCoverageMap(count, list);
  GfxClearText(x, y, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8));
  PutPicture(window, x, y, *picture, colour, true);
  return 0;
}

int32_t PaintText(WindowHandle window, int16_t x, int16_t y, const char* text, ColourCode text_colour,
                  ColourCode background_colour, int count, const PixelRect* list) {
  auto& t = WorkTiles();
  MakeColourTile(background_colour, &t[0]);
  t[1] = t[0];
  return PaintTextTiles(window, x, y, &t[0], text, text_colour, background_colour, count, list);
}

int32_t PaintTextTiles(WindowHandle window, int16_t x, int16_t y, const CellPattern* pair, const char* text,
                       ColourCode text_colour, ColourCode background_colour, int count, const PixelRect* list) {
  count = Usable(count, list);
  if (count == 0 || !pair || !text) return 0;
  const CellPattern upper_tile = pair[0], lower_tile = pair[1];
  BuildCoverageMap(count, list);
  const uint8_t planes = TextPlanes(text_colour);
  const bool shadow_all = !IsLightColour(background_colour);
  const int c0 = x / 8, r = y / 8;
  GlyphColumns glyphs{text};
  // Columns right of the screen are never covered.
  for (int j = 0; c0 + j < kCellColumns && !glyphs.AtEnd(); ++j) {
    const int c = c0 + j;
    const bool up = GetCoverageCell(c, r), down = GetCoverageCell(c, r + 1);
    const ColumnGlyph g = glyphs.Next(up || down);
    if (!up && !down) continue;
    CellPattern upper = upper_tile, lower = lower_tile;
    for (int row = 0; g.rows && row < 8; ++row) {
      StampGlyphRow(upper, row, g.rows[row], g.mask[row], planes, shadow_all);
      StampGlyphRow(lower, row, g.rows[row + 8], g.mask[row + 8], planes, shadow_all);
    }
    if (up) Put(window, x + 8 * j, y, upper);
    if (down) Put(window, x + 8 * j, y + 8, lower);
  }
  return 0;
}
