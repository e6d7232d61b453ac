/*
 * Keeps one owner word for each 8-pixel screen cell and decides, from that and the clip rectangle,
 * whether a plane byte or a character may be drawn. The clip is converted once into columns, pixel
 * rows and text rows, so the tests only compare. The plane test also writes the map, claiming free
 * cells as it goes, while the text test only reads it. A block move needs SaveOwnerMap first,
 * because MoveSavedOwners takes its owners from that copy. The coverage map is independent of both
 * and is built from pixel rectangles.
 */
#include "core/owner_map.h"

#include <algorithm>

namespace {

constexpr int kPixelRows = kCellRows * 8;

OwnerWord g_owner[kCellRows][kCellColumns];
OwnerWord g_saved[kCellRows][kCellColumns];
// Its own buffer rather than an overlay of the saved map, so that a coverage map built
// between a save and a block move cannot hand the moved cells stray owners.
uint8_t g_coverage[kCellRows][kCellColumns];

// Only text rows wholly inside the clip count, each being two cell rows high. For y1 = 3 and y2 =
// 8 the pixel rows are 24 to 71 and the text rows 2 to 3, which are cells 4 to 7; cells 3 and 8
// are halves of rows cut by the edge.
constexpr ClipRect DeriveClip(int x1, int y1, int x2, int y2) {
  // >> 1 floors, also for negative values: (y1 + 1) >> 1 is the ceiling of y1 / 2.
  return {x1, y1, x2, y2,
          std::max(x1, 0), std::min(x2, kCellColumns - 1),
          std::max(y1, 0) * 8, std::min(y2, kCellRows - 1) * 8 + 7,
          std::max((y1 + 1) >> 1, 0), std::min((y2 - 1) >> 1, kTextRows - 1)};
}

// (0, 0, 0, 0) at start: cell (0, 0) and no text row.
ClipRect g_clip = DeriveClip(0, 0, 0, 0);

// The owner-map row of the last 8-pixel band the plane test looked up, and of the last text
// row the text test looked up.
struct BandCache {
  // With first above last no pixel row matches, so the first lookup fills the cache.
  int first = 1, last = 0;
  OwnerWord* row = nullptr;
};
// Both caches hold addresses within g_owner, not owners, so a change to the map needs no reset
// here.
BandCache g_plane_band;
int g_text_row = -1;
const OwnerWord* g_text_cells = nullptr;

// There is no range check: the caller must have tested the row against the clip. Pixel row 17
// gives cell row 2 and the band 16 to 23.
OwnerWord* PlaneRow(int pixel_row) {
  if (pixel_row < g_plane_band.first || pixel_row > g_plane_band.last) {
    const int r = pixel_row >> 3;
    g_plane_band = {r * 8, r * 8 + 7, g_owner[r]};
  }
  return g_plane_band.row;
}

const OwnerWord* TextRowCells(int text_row) {
  if (text_row != g_text_row) {
    g_text_row = text_row;
    // The upper of the two cell rows stands for the whole text row: text row 3 reads cell row 6.
    g_text_cells = g_owner[text_row * 2];
  }
  return g_text_cells;
}

// Owners that differ only in the low byte count as one here: 0x0301 matches 0x0305 but not 0x0401.
bool HighByteEqual(OwnerWord a, OwnerWord b) { return (a >> 8) == (b >> 8); }

// The screen clamp of the owner and release routines: a start beyond the screen or an end
// before it leaves nothing; otherwise both ends are pulled onto the screen.
bool ClampToScreen(int* x1, int* y1, int* x2, int* y2) {
  if (*y1 >= kCellRows || *y2 < 0 || *x1 >= kCellColumns || *x2 < 0) return false;
  *y1 = std::max(*y1, 0);
  *x1 = std::max(*x1, 0);
  *y2 = std::min(*y2, kCellRows - 1);
  *x2 = std::min(*x2, kCellColumns - 1);
  // Also turns away a rectangle whose ends are reversed. Both ends are inclusive.
  return *x1 <= *x2 && *y1 <= *y2;
}

bool ColumnInClip(int column) { return column >= g_clip.column_first && column <= g_clip.column_last; }

}  // namespace

void SetClipRect(int x1, int y1, int x2, int y2) { g_clip = DeriveClip(x1, y1, x2, y2); }

const ClipRect& GetClipRect() { return g_clip; }

void SetCellOwner(OwnerWord owner, int x1, int y1, int x2, int y2) {
  if (!ClampToScreen(&x1, &y1, &x2, &y2)) return;
  for (int y = y1; y <= y2; ++y) std::fill(&g_owner[y][x1], &g_owner[y][x2] + 1, owner);
}

OwnerWord GetCellOwner(int x, int y) {
  if (x < 0 || x >= kCellColumns || y < 0 || y >= kCellRows) return 0;
  return g_owner[y][x];
}

// Takes the first free cell in reading order, widens it to the right, then extends it down while
// that full width stays free. The result need not be the largest one. Nothing is claimed, so the
// same call repeated finds the same rectangle until its cells get an owner. With no free cell it
// answers 0 and leaves the outputs untouched.
int FindFreeRect(int x1, int y1, int x2, int y2, int* fx1, int* fy1, int* fx2, int* fy2) {
  x1 = std::max(x1, g_clip.column_first);
  x2 = std::min(x2, g_clip.column_last);
  y1 = std::max(y1, g_clip.pixel_first >> 3);
  y2 = std::min(y2, g_clip.pixel_last >> 3);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (g_owner[y][x] != kOwnerFree) continue;
      int right = x;
      while (right < x2 && g_owner[y][right + 1] == kOwnerFree) ++right;
      int bottom = y;
      while (bottom < y2 && std::all_of(&g_owner[bottom + 1][x], &g_owner[bottom + 1][right] + 1,
                                        [](OwnerWord o) { return o == kOwnerFree; }))
        ++bottom;
      *fx1 = x;
      *fy1 = y;
      *fx2 = right;
      *fy2 = bottom;
      return 1;
    }
  }
  return 0;
}

void ReleaseForeignCells(OwnerWord owner, int x1, int y1, int x2, int y2) {
  if (!ClampToScreen(&x1, &y1, &x2, &y2)) return;
  for (int y = y1; y <= y2; ++y) {
    OwnerWord* row = g_owner[y];
    for (int x = x1; x <= x2; ++x) {
      if (HighByteEqual(row[x], owner)) continue;
      row[x] = kOwnerFree;
      // The left neighbour goes too, even when it has the owner's high byte or lies just outside
      // x1.
      if (x > 0) row[x - 1] = kOwnerFree;
    }
    if (y == 0) continue;
    // Rows run top down, so a free cell passes its state on: one free at y1 - 1 frees that column
    // down to y2.
    for (int x = x1; x <= x2; ++x)
      if (g_owner[y - 1][x] == kOwnerFree) row[x] = kOwnerFree;
  }
}

void ReleaseOwnCells(OwnerWord owner, int x1, int y1, int x2, int y2) {
  if (!ClampToScreen(&x1, &y1, &x2, &y2)) return;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (HighByteEqual(g_owner[y][x], owner)) g_owner[y][x] = kOwnerFree;
}

void SaveOwnerMap() { std::copy(&g_owner[0][0], &g_owner[0][0] + kCellRows * kCellColumns, &g_saved[0][0]); }

void MoveSavedOwners(int sx, int sy, int dx, int dy, int w, int h) {
  // A block that leaves the screen at either end is dropped whole, not trimmed.
  if (w <= 0 || h <= 0 || std::min({sx, sy, dx, dy}) < 0 || std::max(sx, dx) + w > kCellColumns ||
      std::max(sy, dy) + h > kCellRows)
    return;
  // Reading the saved copy keeps overlapping source and target cells from overwriting each other
  // before they are read.
  for (int i = 0; i < h; ++i) std::copy(&g_saved[sy + i][sx], &g_saved[sy + i][sx] + w, &g_owner[dy + i][dx]);
}

bool PlaneByteInClip(int column, int pixel_row) {
  return ColumnInClip(column) && pixel_row >= g_clip.pixel_first && pixel_row <= g_clip.pixel_last;
}

bool PlaneOwnerTest(OwnerWord owner, int column, int pixel_row) {
  if (!PlaneByteInClip(column, pixel_row)) return false;
  if (owner == kOwnerNoTest) return true;
  OwnerWord& cell = PlaneRow(pixel_row)[column];
  // The first owner to test a free cell takes it: 0x0301 passes and is stored, and 0x0302 then
  // fails there. The comparison is on the whole word, not the high byte.
  if (cell == kOwnerFree) cell = owner;
  return cell == owner;
}

bool TextOwnerTest(OwnerWord owner, int column, int text_row, TextHalf half) {
  if (!ColumnInClip(column) || text_row < g_clip.text_first || text_row > g_clip.text_last) return false;
  const OwnerWord* cells = TextRowCells(text_row);
  if (cells[column] != owner) return false;
  if (half == TextHalf::kSingle) return true;
  // A double-width character passes only if both halves do. At the last clip column a left half
  // fails, and the clip check on the other column comes before its cell is read.
  const int other = half == TextHalf::kLeft ? column + 1 : column - 1;
  return ColumnInClip(other) && cells[other] == owner;
}

void BuildCoverageMap(int n, const PixelRect* rects) {
  // Earlier rectangles do not add up across calls; n = 0 leaves the map empty.
  std::fill(&g_coverage[0][0], &g_coverage[0][0] + kCellRows * kCellColumns, uint8_t{0});
  for (int i = 0; i < n; ++i) {
    // Pulled onto the screen first; a rectangle on it marks every cell it covers.
    const int x1 = std::max<int>(rects[i].x1, 0), x2 = std::min<int>(rects[i].x2, kCellColumns * 8 - 1);
    const int y1 = std::max<int>(rects[i].y1, 0), y2 = std::min<int>(rects[i].y2, kPixelRows - 1);
    if (x1 > x2 || y1 > y2) continue;
    for (int r = y1 / 8; r <= y1 / 8 + (y2 - y1) / 8; ++r)
      std::fill(&g_coverage[r][x1 / 8], &g_coverage[r][x1 / 8 + (x2 - x1) / 8] + 1, uint8_t{1});
  }
}

uint8_t GetCoverageCell(int x, int y) {
  if (x < 0 || x >= kCellColumns || y < 0 || y >= kCellRows) return 0;
  return g_coverage[y][x];
}

// Bits are only added: 0x0F onto 0xF0 gives 0xFF, and a zero source byte changes nothing.
void OrBlock(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] |= src[i];
}

// Bits are only removed: a source byte of 0xFF keeps the target, 0x00 clears it.
void AndBlock(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] &= src[i];
}
