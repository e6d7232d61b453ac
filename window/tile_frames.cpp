// Colour codes, relief, frames, the window frame, the caption bar and the menu-bar painters.
#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "window/client_calls.h"
#include "window/shadow_overlap.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

// In row 0, AAh sets x = 0, 2, 4, 6 and 55h the pixels between, and the two swap on the next row.
// Even marks pixels with x + y even, odd the rest, and both ORed give FFh.
constexpr uint8_t kEvenBoard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
constexpr uint8_t kOddBoard[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
constexpr int kIntensity = 3;

// One buffer for all painters: the next MakeWorkTiles or MakeFrameTiles overwrites it, so tiles
// must be made after any call that paints with another set.
std::array<CellPattern, 9> g_work_tiles;

int Cells(int count) { return std::clamp(count, 0, kRectListSize); }

// A RectList with something to paint: its rectangle count, else 0.
int Usable(int count, const PixelRect* list) { return list ? Cells(count) : 0; }

void Put(WindowHandle window, int x, int y, const CellPattern& tile) {
  GfxPutCellPattern(window, static_cast<int16_t>(x), static_cast<int16_t>(y), &tile, kOpStore);
}

// FillPatternGrcg over the cells of a pixel rectangle; an empty one draws nothing.
void FillCells(int x1, int y1, int x2, int y2, const CellPattern& tile) {
  // Tested before dividing, because division truncates toward zero: x1 = 0 with x2 = -1 would
  // become cells 0 to 0 and paint a column.
  if (x1 > x2 || y1 > y2) return;
  FillPatternGrcg(x1 / 8, y1 / 8, x2 / 8, y2 / 8, tile);
}

void Claim(WindowHandle window, const PixelRect& r) {
  GfxClearText(r.x1, r.y1, r.x2, r.y2);
  GfxSetOwner(window, r.x1, r.y1, r.x2, r.y2);
}

// The six window-frame tiles in the frame colour: on a light colour the highlight in every
// plane and the mask's intensity plane, on a dark one the highlight's intensity plane and the
// whole mask.
void MakeFrameTiles(ColourCode colour) {
  CellPattern base;
  MakeColourTile(colour, &base);
  const bool light = IsLightColour(colour);
  for (size_t i = 0; i < kWindowFrameSet.size(); ++i) {
    CellPattern& t = g_work_tiles[i];
    t = base;
    const FrameTile& f = kWindowFrameSet[i];
    for (int k = 0; k < 4; ++k) {
      // The highlight goes in before the mask, so in the intensity plane, which gets both, a pixel
      // cleared by the mask stays clear. Unlike ColourTileSet, the picture has its own bits for
      // each plane.
      if (light || k == kIntensity) OrBlock(t.plane[k], f.highlight.plane[light ? k : kIntensity], 8);
      if (!light || k == kIntensity) AndBlock(t.plane[k], f.mask.plane[k], 8);
    }
  }
}

// One rectangle of a 9-tile frame (x, y)-(right, bottom) from the work tiles: the left and
// right columns with their corners, then the top and bottom rows between them, then the rest
// in the plain colour.
void PaintFrameRect(WindowHandle window, int x, int y, int right, int bottom, const PixelRect& r, ColourCode colour) {
  const auto& t = g_work_tiles;
  // These shrink as edges are painted, so the later fills leave finished cells alone. With x = 16
  // and right = 79, a rectangle from 16 to 79 paints cell columns 2 and 9 and goes on with 24 to
  // 71.
  int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
  for (const bool left : {true, false}) {
    const int column = left ? x1 : x2;
    // A rectangle that stops short of the frame's edge has no border on that side; its cells stay
    // for the fills below.
    if (column != (left ? x : right)) continue;
    FillCells(column, y1, column, y2, t[left ? kLeft : kRight]);
    // Corners go over the side tile that the line above has just put in the same cell.
    if (y1 == y) Put(window, column, y1, t[left ? kTopLeft : kTopRight]);
    if (y2 == bottom) Put(window, column, y2, t[left ? kBottomLeft : kBottomRight]);
    if (left)
      x1 += 8;
    else
      x2 -= 8;
  }
  if (y1 == y) {
    FillCells(x1, y1, x2, y1, t[kTop]);
    y1 += 8;
  }
  if (y2 == bottom) {
    FillCells(x1, y2, x2, y2, t[kBottom]);
    y2 -= 8;
  }
  if (x1 <= x2 && y1 <= y2)
    GfxFillHalftoneGrcg(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y2), colour);
}

// Column c of a bar's two cell rows (r0 and r0 + 1), each tile where its cell is covered.
void PutCoveredPair(WindowHandle window, int c, int r0, const CellPattern& upper, const CellPattern& lower) {
  // Reads the coverage map, so BuildCoverageMap must have run for the current list.
  if (GetCoverageCell(c, r0)) Put(window, 8 * c, 8 * r0, upper);
  if (GetCoverageCell(c, r0 + 1)) Put(window, 8 * c, 8 * (r0 + 1), lower);
}

// The left or right end of a bar from the six work tiles.
void PutBarEnd(WindowHandle window, int c, int r0, BarSlot upper) {
  // Relies on BarSlot and the tile sets keeping each lower tile directly after its upper one.
  PutCoveredPair(window, c, r0, g_work_tiles[upper], g_work_tiles[upper + 1]);
}

// Expects a count already passed through Usable. With x = 16, w = 48 and four bytes of text, the
// left end is cell 2, the text cells 3 to 6 and the right end cell 7. PaintTextTiles runs to the
// end of the text and isn't told w, so w must match the length.
int32_t PaintTextBarWith(WindowHandle window, int16_t x, int16_t y, int16_t w, ColourCode text_colour,
                         ColourCode bar_colour, const char* text, int count, const PixelRect* list,
                         const BarSet& set) {
  MakeWorkTiles(bar_colour, set.data(), static_cast<int>(set.size()));
  BuildCoverageMap(count, list);
  const int r0 = y / 8;
  PutBarEnd(window, x / 8, r0, kLeftUpper);
  PaintTextTiles(window, static_cast<int16_t>(x + 8), y, &g_work_tiles[kMiddleUpper], text, text_colour, bar_colour,
                 count, list);
  PutBarEnd(window, (x + w) / 8 - 1, r0, kRightUpper);
  return 0;
}

}  // namespace

// Claiming takes the rectangle out of the free cells, so a loop on this call moves on and ends,
// and later searches over a wider area find just what earlier ones left. On false, found is
// unchanged.
bool FindAndClaim(WindowHandle window, int x1, int y1, int x2, int y2, PixelRect* found) {
  int16_t fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0;
  if (GfxFindFreeRect(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                      static_cast<int16_t>(y2), &fx1, &fy1, &fx2, &fy2) != 1)
    return false;
  *found = {fx1, fy1, fx2, fy2};
  GfxSetOwner(window, fx1, fy1, fx2, fy2);
  return true;
}

std::array<CellPattern, 9>& WorkTiles() { return g_work_tiles; }

void MakeColourTile(ColourCode colour, CellPattern* tile) {
  if (!tile) return;
  std::memset(tile, 0, sizeof *tile);
  // Two colour bits per plane, the lower for even pixels and the upper for odd. Code 43h has bits
  // 0, 1 and 6: plane 0 is solid, plane 3 is set on even pixels and planes 1 and 2 stay empty.
  for (int k = 0; k < 4; ++k) {
    if (colour >> (2 * k) & 1) OrBlock(tile->plane[k], kEvenBoard, 8);
    if (colour >> (2 * k + 1) & 1) OrBlock(tile->plane[k], kOddBoard, 8);
  }
}

void ReplicateTile(CellPattern* dest, const CellPattern& tile, int n) {
  if (!dest) return;
  std::fill(dest, dest + std::max(n, 0), tile);
}

// Works on what dest already holds, so the base colour must be there first. n isn't limited here:
// both arrays need n tiles. On light colour C3h, a mask row of FEh turns plane 3 from FFh to FEh
// while plane 0 stays FFh, so the last pixel loses its intensity but keeps its colour.
void ColourTileSet(CellPattern* dest, const ReliefTile* relief, int n, ColourCode colour) {
  if (!dest || !relief) return;
  const bool light = IsLightColour(colour);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k)
      if (light || k == kIntensity) OrBlock(dest[i].plane[k], relief[i].highlight, 8);
    for (int k = 0; k < 4; ++k)
      if (!light || k == kIntensity) AndBlock(dest[i].plane[k], relief[i].mask, 8);
  }
}

void MakeWorkTiles(ColourCode colour, const ReliefTile* set, int n) {
  // Keeps a larger n from writing past the nine tiles; set must still hold as many as remain.
  n = std::clamp(n, 0, static_cast<int>(g_work_tiles.size()));
  CellPattern base;
  MakeColourTile(colour, &base);
  ReplicateTile(g_work_tiles.data(), base, n);
  ColourTileSet(g_work_tiles.data(), set, n, colour);
}

void FillRects(WindowHandle window, int count, const PixelRect* list, ColourCode colour) {
  count = Usable(count, list);
  for (int i = 0; i < count; ++i) {
    const PixelRect& r = list[i];
    GfxFillHalftoneGrcg(r.x1, r.y1, r.x2, r.y2, colour);
    GfxClearText(r.x1, r.y1, r.x2, r.y2);
    GfxSetOwner(window, r.x1, r.y1, r.x2, r.y2);
  }
}

int32_t PaintTileFrame(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour, int count,
                       const PixelRect* list, const TileSet9& set) {
  count = Usable(count, list);
  if (count == 0) return 0;
  MakeWorkTiles(colour, set.data(), static_cast<int>(set.size()));
  for (int i = 0; i < count; ++i) {
    Claim(window, list[i]);
    // The whole frame's edges are passed with each rectangle, inclusive, so a partial repaint
    // still knows which cells are border.
    PaintFrameRect(window, x, y, x + w - 1, y + h - 1, list[i], colour);
  }
  return 0;
}

int32_t PaintBevelFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode colour, int count, const PixelRect* list) {
  return PaintTileFrame(window, x, y, w, h, colour, count, list,
                        message == MSG_PAINT ? kBevelPlainSet : kBevelFocusSet);
}

int32_t PaintOutlineFrame(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour,
                          int count, const PixelRect* list) {
  return PaintTileFrame(window, x, y, w, h, colour, count, list, kOutlineSet);
}

int32_t PaintPopupFrame(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour,
                        int count, const PixelRect* list) {
  return PaintTileFrame(window, x, y, w, h, colour, count, list, kPopupSet);
}

// The parts are claimed in order: caption bar, top corners, bottom row, sides, client. Each search
// may overlap earlier parts because their cells are no longer free. On a repeat call for more
// client rectangles, the frame loops therefore find nothing new in the same clip.
int PaintWindowFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                     ColourCode client_colour, PixelRect* result, ColourCode frame_colour, const char* caption,
                     ColourCode caption_text_colour, ColourCode caption_bar_colour) {
  if (!result) return 0;
  const int right = x + w - 1, bottom = y + h - 1;
  PixelRect found;

  // The caption bar, in batches of up to 10 rectangles.
  PixelRect bar[kRectListSize];
  int n = 0;
  const auto flush_bar = [&] {
    // The bar lies between the two side columns: for x = 0 and w = 160 it starts at 8 and is 144
    // wide, ending at 151, which is right - 8.
    PaintCaptionBar(window, message, static_cast<int16_t>(x + 8), y, static_cast<int16_t>(w - 16), 16,
                    caption_bar_colour, n, bar, caption, caption_text_colour);
    // Shading comes after the paint, which would otherwise cover it.
    DrawShadowOverlap(window, n, bar);
    n = 0;
  };
  while (FindAndClaim(window, x + 8, y, right - 8, y + 15, &found)) {
    GfxClearText(found.x1, found.y1, found.x2, found.y2);
    bar[n++] = found;
    // Flushing as soon as the array is full keeps the next store within bar.
    if (n == kRectListSize) flush_bar();
  }
  if (n > 0) flush_bar();

  // Has to follow the last flush_bar, since PaintCaptionBar fills the same work tiles with its own
  // set.
  MakeFrameTiles(frame_colour);
  const auto& t = g_work_tiles;
  const auto shade = [window](const PixelRect& r) {
    GfxClearText(r.x1, r.y1, r.x2, r.y2);
    DrawShadowOverlap(window, 1, &r);
  };

  // The top corners of both sides, beside the caption bar.
  while (FindAndClaim(window, x, y, right, y + 15, &found)) {
    for (const int column : {static_cast<int>(x), right}) {
      if (column != (column == x ? found.x1 : found.x2)) continue;
      // A rectangle may hold one of the two cell rows: with y = 32, one from 40 to 47 gets just
      // the lower tile.
      if (found.y1 <= y && y <= found.y2) Put(window, column, y, t[kFrameTopUpper]);
      if (found.y1 <= y + 8 && y + 8 <= found.y2) Put(window, column, y + 8, t[kFrameTopLower]);
    }
    shade(found);
  }

  // The bottom border.
  while (FindAndClaim(window, x, bottom, right, bottom, &found)) {
    int x1 = found.x1, x2 = found.x2;
    if (x1 == x) {
      Put(window, x1, bottom, t[kFrameBottomLeft]);
      x1 += 8;
    }
    if (x2 == right) {
      Put(window, x2, bottom, t[kFrameBottomRight]);
      x2 -= 8;
    }
    // A lone corner cell leaves x1 above x2, for example 24 and 23, and FillCells then draws
    // nothing.
    FillCells(x1, bottom, x2, bottom, t[kFrameBottom]);
    shade(found);
  }

  // The left and right borders.
  for (const int column : {static_cast<int>(x), right}) {
    // The search spans the full height, but the top corners and bottom row are already claimed, so
    // the rows between them remain.
    while (FindAndClaim(window, column, y, column, bottom, &found)) {
      FillCells(found.x1, found.y1, found.x2, found.y2, t[kFrameSide]);
      shade(found);
    }
  }

  // The client, up to 10 rectangles a call.
  int k = 0;
  // The count is tested first: the other way round, an eleventh rectangle would be claimed and
  // then lost to the caller. result needs room for 10.
  while (k < kRectListSize && FindAndClaim(window, x + 8, y + 16, right - 8, bottom - 8, &found)) {
    GfxFillHalftoneGrcg(found.x1, found.y1, found.x2, found.y2, client_colour);
    GfxClearText(found.x1, found.y1, found.x2, found.y2);
    result[k++] = found;
  }
  return k;
}

// Doesn't claim cells or clear old text itself; PaintWindowFrame does both beforehand. The caption
// starts one cell inside the bar and is drawn last, over the tiles; a null one leaves the bar
// bare.
int32_t PaintCaptionBar(WindowHandle window, uint16_t, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode bar_colour, int count, const PixelRect* list, const char* caption,
                        ColourCode text_colour) {
  count = Usable(count, list);
  if (count == 0) return 0;
  MakeWorkTiles(bar_colour, kCaptionSet.data(), static_cast<int>(kCaptionSet.size()));
  // Two cells tall, the bar has no side or centre cells: only its edges are drawn.
  for (int i = 0; i < count; ++i) PaintFrameRect(window, x, y, x + w - 1, y + h - 1, list[i], bar_colour);
  if (caption) GfxDrawText(window, static_cast<int16_t>(x + 8), y, caption, static_cast<TextColour>(ColourToTextPlanes(text_colour)));
  return 0;
}

int32_t PaintBar(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t, ColourCode colour, int count,
                 const PixelRect* list) {
  count = Usable(count, list);
  if (count == 0) return 0;
  MakeWorkTiles(colour, kBarSet.data(), static_cast<int>(kBarSet.size()));
  BuildCoverageMap(count, list);
  // cn is the right end's own column: x = 16 and w = 64 give ends at 2 and 9 and middles from 3 to
  // 8. The height is ignored, as the bar is two cell rows.
  const int c0 = x / 8, r0 = y / 8, cn = (x + w) / 8 - 1;
  PutBarEnd(window, c0, r0, kLeftUpper);
  // Columns off the screen are never covered.
  for (int c = std::max(c0 + 1, 0); c < std::min(cn, kCellColumns); ++c)
    PutCoveredPair(window, c, r0, g_work_tiles[kMiddleUpper], g_work_tiles[kMiddleLower]);
  PutBarEnd(window, cn, r0, kRightUpper);
  return 0;
}

int32_t PaintTextBar(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t, ColourCode text_colour,
                     ColourCode bar_colour, const char* text, int count, const PixelRect* list) {
  count = Usable(count, list);
  if (count == 0) return 0;
  // Clears the listed rectangles whole, even where they reach beyond the bar.
  for (int i = 0; i < count; ++i) GfxClearText(list[i].x1, list[i].y1, list[i].x2, list[i].y2);
  return PaintTextBarWith(window, x, y, w, text_colour, bar_colour, text, count, list, kTextBarSet);
}

int32_t PaintTextBarPressed(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t, ColourCode text_colour,
                            ColourCode bar_colour, const char* text, int count, const PixelRect* list) {
  count = Usable(count, list);
  if (count == 0) return 0;
  // Differs from PaintTextBar in its tile set and in leaving the text screen as it is.
  return PaintTextBarWith(window, x, y, w, text_colour, bar_colour, text, count, list, kTextBarPressedSet);
}
