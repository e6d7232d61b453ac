#include "core/drawing.h"

#include <algorithm>

#include "core/interrupts_off.h"
#include "platform/crt_bios.h"
#include "platform/io.h"
#include "platform/mem.h"

namespace {

constexpr int kRowBytes = 80;
constexpr int kPixelRows = 400;
constexpr uint16_t kTextRowBytes = 160;

constexpr uint16_t kGrcgModePort = 0x7C;
constexpr uint16_t kGrcgTilePort = 0x7E;
constexpr uint8_t kGrcgOff = 0x00;
constexpr uint8_t kGrcgTileWrite = 0x80;
constexpr uint8_t kGrcgReadModifyWrite = 0xF0;

constexpr uint16_t kOpKeepMask = 5;  // (screen AND keep) OR data

uint16_t PlaneOffset(int column, int row) { return static_cast<uint16_t>(row * kRowBytes + column); }
uint16_t TextOffset(int column, int text_row) {
  return static_cast<uint16_t>(text_row * kTextRowBytes + column * 2);
}

void LoadTiles(uint8_t blue, uint8_t red, uint8_t green, uint8_t intensity) {
  io::Out(kGrcgTilePort, blue);
  io::Out(kGrcgTilePort, red);
  io::Out(kGrcgTilePort, green);
  io::Out(kGrcgTilePort, intensity);
}

void LoadPatternRow(const CellPattern& p, int r) {
  LoadTiles(p.plane[0][r], p.plane[1][r], p.plane[2][r], p.plane[3][r]);
}

// The byte plot: the owner test, then data combined with the screen byte by op.
void PlotByte(OwnerWord owner, int plane, int column, int row, uint8_t data, uint8_t keep, uint16_t op) {
  if (!PlaneOwnerTest(owner, column, row)) return;
  const uint16_t seg = mem::kPlaneSeg[plane];
  const uint16_t off = PlaneOffset(column, row);
  uint8_t v = data;
  switch (op) {
    case kOpStore:
    case 4:
      break;
    case kOpOr:
      v = mem::Read8(seg, off) | data;
      break;
    case kOpAnd:
      v = mem::Read8(seg, off) & data;
      break;
    case kOpXor:
      v = mem::Read8(seg, off) ^ data;
      break;
    default:
      v = static_cast<uint8_t>((mem::Read8(seg, off) & keep) | data);
      break;
  }
  mem::Write8(seg, off, v);
}

// Plane k's checkerboard byte of a pixel row: AAh for bit 2k and 55h for bit 2k+1 on even
// rows, exchanged on odd rows, so that the phase follows x + y.
uint8_t HalftoneByte(ColourCode colour, int plane, int row) {
  const bool even = (row & 1) == 0;
  uint8_t v = 0;
  if (colour >> (2 * plane) & 1) v |= even ? 0xAA : 0x55;
  if (colour >> (2 * plane + 1) & 1) v |= even ? 0x55 : 0xAA;
  return v;
}

// The halftone as a pattern whose row 0 is an even row.
CellPattern HalftonePattern(ColourCode colour) {
  CellPattern p;
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 8; ++r) p.plane[k][r] = HalftoneByte(colour, k, r);
  return p;
}

// The pixels of mask in one plane byte in the checkerboard colour, the others kept.
void PlotHalftone(OwnerWord owner, int column, int row, uint8_t mask, ColourCode colour) {
  for (int k = 0; k < 4; ++k)
    PlotByte(owner, k, column, row, HalftoneByte(colour, k, row) & mask, static_cast<uint8_t>(~mask),
             kOpKeepMask);
}

struct Span {
  int first, last;
  bool Empty() const { return first > last; }
  int Count() const { return last - first + 1; }
};

Span Intersect(int first, int last, int lo, int hi) { return {std::max(first, lo), std::min(last, hi)}; }

Span ClipColumns(int x1, int x2) {
  const ClipRect& c = GetClipRect();
  return Intersect(x1, x2, c.column_first, c.column_last);
}

Span ClipPixelRows(int top, int bottom) {
  const ClipRect& c = GetClipRect();
  return Intersect(top, bottom, c.pixel_first, c.pixel_last);
}

void DrawIcon(OwnerWord owner, int column, int y, const IconImage& icon, int rows, int bytes) {
  InterruptsOff cli;
  io::Out(kGrcgModePort, kGrcgReadModifyWrite);
  for (int r = 0; r < rows; ++r) {
    for (int b = 0; b < bytes; ++b) {
      if (!PlaneOwnerTest(owner, column + b, y + r)) continue;
      const int i = r * 4 + b;
      LoadTiles(icon.plane[0][i], icon.plane[1][i], icon.plane[2][i], icon.plane[3][i]);
      mem::Write8(mem::kPlaneSeg[0], PlaneOffset(column + b, y + r), static_cast<uint8_t>(~icon.mask[i]));
    }
  }
  io::Out(kGrcgModePort, kGrcgOff);
}

// count bytes of one pixel row in all four planes.
void CopyPlaneBytes(int dst_column, int dst_row, int src_column, int src_row, int count) {
  for (int k = 0; k < 4; ++k)
    mem::Copy(mem::kPlaneSeg[k], PlaneOffset(dst_column, dst_row), PlaneOffset(src_column, src_row), count);
}

// Rows of the clipped rectangle take the row 8n below (up) or above (down) them, starting
// from the edge they move towards; the 8n rows at the other edge keep their pixels.
void ScrollPlanes(int x1, int y1, int x2, int y2, int n, bool up) {
  const Span cols = ClipColumns(x1, x2);
  const Span rows = ClipPixelRows(y1 * 8, y2 * 8 + 7);
  if (n <= 0 || cols.Empty() || rows.Empty()) return;
  const int step = up ? 1 : -1;
  int dst = up ? rows.first : rows.last;
  for (int i = 0; i < rows.Count() - 8 * n; ++i, dst += step)
    CopyPlaneBytes(cols.first, dst, cols.first, dst + 8 * n * step, cols.Count());
}

// One axis of a block move: copies go forward when the source lies after the destination.
// What lies before the screen is cut off the block at the lower of the two, what lies
// beyond it at the higher, so that both end up on the screen.
bool ClipMoveAxis(int* s, int* d, int* len, int limit) {
  const bool forward = *s > *d;
  int& lower = forward ? *d : *s;
  int& higher = forward ? *s : *d;
  if (lower < 0) {
    higher -= lower;
    *len += lower;
    lower = 0;
  }
  if (higher + *len - 1 > limit - 1) *len = limit - higher;
  return forward;
}

void PutWord(uint8_t* block, int off, int v) {
  block[off] = static_cast<uint8_t>(v);
  block[off + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void PutCellPattern(OwnerWord owner, int column, int cell_row, const CellPattern& pattern, uint16_t op) {
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 4; ++k) PlotByte(owner, k, column, cell_row * 8 + r, pattern.plane[k][r], 0, op);
}

void PutTile8(OwnerWord owner, int column, int y, const CellPattern& pattern) {
  io::Out(kGrcgModePort, kGrcgTileWrite);
  for (int r = 0; r < 8; ++r) {
    if (!PlaneOwnerTest(owner, column, y + r)) continue;
    LoadPatternRow(pattern, r);
    mem::Write8(mem::kPlaneSeg[0], PlaneOffset(column, y + r), 0xFF);  // the tiles, whatever is written
  }
  io::Out(kGrcgModePort, kGrcgOff);
}

void GetBlock8(int column, int y, CellPattern* dest) {
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 8; ++r) {
      const int row = y + r;
      const bool on_screen = column >= 0 && column < kRowBytes && row >= 0 && row < kPixelRows;
      dest->plane[k][r] = on_screen ? mem::Read8(mem::kPlaneSeg[k], PlaneOffset(column, row)) : 0;
    }
}

void DrawIcon32(OwnerWord owner, int column, int y, const IconImage& icon) {
  DrawIcon(owner, column, y, icon, 32, 4);
}

void DrawIcon16(OwnerWord owner, int column, int y, const IconImage& icon) {
  DrawIcon(owner, column, y, icon, 16, 2);
}

void FillHalftoneGrcg(int x1, int y1, int x2, int y2, ColourCode colour) {
  // The first row drawn is the top of a cell, so the pattern's phase is the row's parity.
  FillPatternGrcg(x1, y1, x2, y2, HalftonePattern(colour));
}

void FillPatternGrcg(int x1, int y1, int x2, int y2, const CellPattern& pattern) {
  const Span cols = ClipColumns(x1, x2);
  const Span rows = ClipPixelRows(y1 * 8, y2 * 8 + 7);
  if (cols.Empty() || rows.Empty()) return;
  InterruptsOff cli;
  io::Out(kGrcgModePort, kGrcgTileWrite);
  for (int y = rows.first; y <= rows.last; ++y) {
    LoadPatternRow(pattern, (y - rows.first) & 7);
    mem::Fill(mem::kPlaneSeg[0], PlaneOffset(cols.first, y), cols.Count(), 0xFF);
  }
  io::Out(kGrcgModePort, kGrcgOff);
}

void FillHalftone(int x1, int y1, int x2, int y2, ColourCode colour) {
  // A rectangle outside the clip draws nothing, even where its extra column or row reaches in.
  if (ClipColumns(x1, x2).Empty() || ClipPixelRows(y1 * 8, y2 * 8 + 7).Empty()) return;
  const Span cols = ClipColumns(x1 - 1, x2);
  const Span rows = ClipPixelRows(y1 * 8, y2 * 8 + 15);
  for (int y = rows.first; y <= rows.last; ++y)
    for (int k = 0; k < 4; ++k)
      mem::Fill(mem::kPlaneSeg[k], PlaneOffset(cols.first, y), cols.Count(), HalftoneByte(colour, k, y));
}

void DrawHalftoneHLine(OwnerWord owner, int x1, int y, int x2, ColourCode colour) {
  // >> 3 and & 7 floor, so a pixel left of the screen lands in column -1, which the clip drops.
  const int first = x1 >> 3, last = x2 >> 3;
  for (int column = first; column <= last; ++column) {
    uint8_t mask = 0xFF;
    if (column == first) mask &= static_cast<uint8_t>(0xFF >> (x1 & 7));
    if (column == last) mask &= static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    PlotHalftone(owner, column, y, mask, colour);
  }
}

void DrawHalftoneVLine(OwnerWord owner, int x, int y1, int y2, ColourCode colour) {
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  for (int y = y1; y <= y2; ++y) PlotHalftone(owner, x >> 3, y, mask, colour);
}

void DrawXorFrame(int x1, int y1, int x2, int y2) {
  const auto xor_byte = [](int column, int row, uint8_t m) {
    if (!PlaneByteInClip(column, row)) return;
    const uint16_t seg = mem::kPlaneSeg[3], off = PlaneOffset(column, row);
    mem::Write8(seg, off, mem::Read8(seg, off) ^ m);
  };
  for (int column = x1; column <= x2; ++column) {
    xor_byte(column, y1, 0xFF);
    xor_byte(column, y2, 0xFF);
  }
  for (int row = y1; row <= y2; ++row) {
    xor_byte(x1, row, 0x80);
    xor_byte(x2, row, 0x01);
  }
}

void DrawSolidFrame(OwnerWord owner, int x1, int y1, int x2, int y2, int colour) {
  for (int k = 0; k < 4; ++k) {
    const bool on = (colour >> k) & 1;
    for (int column = x1; column <= x2; ++column) {
      PlotByte(owner, k, column, y1, on ? 0xFF : 0x00, 0, kOpStore);
      PlotByte(owner, k, column, y2, on ? 0xFF : 0x00, 0, kOpStore);
    }
    for (int row = y1; row <= y2; ++row) {
      PlotByte(owner, k, x1, row, on ? 0x80 : 0x00, 0x7F, kOpKeepMask);
      PlotByte(owner, k, x2, row, on ? 0x01 : 0x00, 0xFE, kOpKeepMask);
    }
  }
}

void DrawZoomFrame(int x1, int y1, int x2, int y2, uint8_t dot_mode) {
  uint8_t block[bios::kDrawBlockSize] = {};
  block[0x00] = 0x07;
  block[bios::kDrawDotMode] = dot_mode;
  PutWord(block, bios::kDrawX1, x1);
  PutWord(block, bios::kDrawY1, y1);
  PutWord(block, bios::kDrawX2, x2);
  PutWord(block, bios::kDrawY2, y2);
  PutWord(block, bios::kDrawPattern, 0xCCCC);
  block[bios::kDrawType] = (x1 == x2 || y1 == y2) ? 1 : 2;  // a line, or a rectangle
  // Once for each of the blue, red and green planes.
  for (const uint8_t plane : {0x80, 0x90, 0xA0}) bios::DrawLine(plane, block);
}

void ClearGraphics() {
  for (const uint16_t seg : mem::kPlaneSeg) mem::Fill(seg, 0, mem::kPlaneBytes, 0);
}

void ScrollPlanesUp(int x1, int y1, int x2, int y2, int n) { ScrollPlanes(x1, y1, x2, y2, n, true); }

void ScrollPlanesDown(int x1, int y1, int x2, int y2, int n) { ScrollPlanes(x1, y1, x2, y2, n, false); }

void MoveCellBlock(int sx, int sy, int dx, int dy, int w, int h) {
  // Within a row the copy takes care of overlap itself; rows go in the order the move needs.
  ClipMoveAxis(&sx, &dx, &w, kCellColumns);
  const bool top_to_bottom = ClipMoveAxis(&sy, &dy, &h, kCellRows);
  if (w <= 0 || h <= 0) return;

  for (int i = 0; i < 8 * h; ++i) {
    const int r = top_to_bottom ? i : 8 * h - 1 - i;
    CopyPlaneBytes(dx, 8 * dy + r, sx, 8 * sy + r, w);
  }
  MoveSavedOwners(sx, sy, dx, dy, w, h);
  // Text rows are two cell rows high: ceil(h/2) of them, from the halved first rows, or
  // counted upwards from the halved last rows.
  for (int i = 0; i < (h + 1) / 2; ++i) {
    const int src = top_to_bottom ? sy / 2 + i : (sy + h - 1) / 2 - i;
    const int dst = top_to_bottom ? dy / 2 + i : (dy + h - 1) / 2 - i;
    for (const uint16_t seg : {mem::kTextSeg, mem::kAttrSeg})
      mem::Copy(seg, TextOffset(dx, dst), TextOffset(sx, src), 2 * w);
  }
}

void DisplayOn() { bios::GraphicsOn(); }
void DisplayOff() { bios::GraphicsOff(); }
void SetGraphicsMode() { bios::SetDisplayArea(0xC0); }
void EnableAnalogColour() { io::Out(0x6A, 1); }

void SetPaletteEntry(uint8_t index, uint8_t blue, uint8_t red, uint8_t green) {
  io::Out(0xA8, index);
  io::Out(0xAE, blue);
  io::Out(0xAC, red);
  io::Out(0xAA, green);
}
