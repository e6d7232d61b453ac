// The drawing primitives of the four graphics planes, direct and through the graphic
// charger, under the owner map and the clip rectangle. x is a byte column (0 to 79) unless
// a pixel is named; y is a cell row or a pixel row as each routine says.
#pragma once
#include <cstdint>

#include "core/icon_image.h"
#include "core/owner_map.h"

// An 8x8 block of the four planes: 8 row bytes of blue, then of red, green and intensity,
// row 0 first in each.
struct CellPattern {
  uint8_t plane[4][8];
};
static_assert(sizeof(CellPattern) == 32);

// A checkerboard colour: bit 2k sets plane k where x + y is even, bit 2k+1 where it is odd.
using ColourCode = uint8_t;

// Raster operations; 4 stores, and so does 5 and above with an empty keep mask.
inline constexpr uint16_t kOpStore = 0;
inline constexpr uint16_t kOpOr = 1;
inline constexpr uint16_t kOpAnd = 2;
inline constexpr uint16_t kOpXor = 3;

// Owner-tested cell and tile writes.
void PutCellPattern(OwnerWord owner, int column, int cell_row, const CellPattern& pattern, uint16_t op);
void PutTile8(OwnerWord owner, int column, int y, const CellPattern& pattern);
// Pixel rows y to y+7 of the column into CellPattern order; no clip, no owner test; bytes
// off the screen read as 0.
void GetBlock8(int column, int y, CellPattern* dest);

// The icon at columns column to column+3 (column+1 for the 16x16 quarter), from pixel row
// y, transparent where its mask is 1.
void DrawIcon32(OwnerWord owner, int column, int y, const IconImage& icon);
void DrawIcon16(OwnerWord owner, int column, int y, const IconImage& icon);

// Cell-rectangle fills within the clip, without an owner test.
void FillHalftoneGrcg(int x1, int y1, int x2, int y2, ColourCode colour);
// By direct plane writes, over one more column on the left and one more cell row below.
void FillHalftone(int x1, int y1, int x2, int y2, ColourCode colour);
void FillPatternGrcg(int x1, int y1, int x2, int y2, const CellPattern& pattern);

// Pixels x1 to x2 of pixel row y, and pixel x of rows y1 to y2, in a checkerboard colour.
void DrawHalftoneHLine(OwnerWord owner, int x1, int y, int x2, ColourCode colour);
void DrawHalftoneVLine(OwnerWord owner, int x, int y1, int y2, ColourCode colour);

// Outlines over columns x1 to x2 and pixel rows y1 to y2: XORed into the intensity plane
// (no owner test; drawing it again restores the screen), or in palette colour 0 to 15.
void DrawXorFrame(int x1, int y1, int x2, int y2);
void DrawSolidFrame(OwnerWord owner, int x1, int y1, int x2, int y2, int colour);

// A dotted outline (or a line when x1 = x2 or y1 = y2) in pixels, drawn by the display
// controller into the blue, red and green planes; dot mode 1 complements.
void DrawZoomFrame(int x1, int y1, int x2, int y2, uint8_t dot_mode);

// Zeroes every byte of the four planes, the 768 unshown bytes of each included.
void ClearGraphics();

// The cell rectangle's pixels within the clip move up (down) by n cell rows.
void ScrollPlanesUp(int x1, int y1, int x2, int y2, int n);
void ScrollPlanesDown(int x1, int y1, int x2, int y2, int n);

// Moves a block of w x h cells from (sx, sy) to (dx, dy): the planes, the owners that
// SaveOwnerMap recorded, and the text screen; no clip, no owner test.
void MoveCellBlock(int sx, int sy, int dx, int dy, int w, int h);

void DisplayOn();           // INT 18h 40h
void DisplayOff();          // INT 18h 41h
void SetGraphicsMode();     // INT 18h 42h, CH = C0h: 640x400, all planes
void EnableAnalogColour();  // port 6Ah <- 1: sixteen-colour palette
// Palette entry index (0 to 15) to levels 0 to 15: ports A8h, then AEh, ACh and AAh.
void SetPaletteEntry(uint8_t index, uint8_t blue, uint8_t red, uint8_t green);
