// The 80x50 cell owner map of the graphics screen, the clip rectangle, the saved owner map
// of the block move, and the coverage map of the tile painters.
#pragma once
#include <cstddef>
#include <cstdint>

// The owner of an 8x8 cell: the high word of the owning WindowHandle, (slot + 1) * 256 +
// control number. Every cell holds 0 at start: no window, and not free.
using OwnerWord = uint16_t;
inline constexpr OwnerWord kOwnerFree = 0xFFFF;    // -1
inline constexpr OwnerWord kOwnerNoTest = 0xFFFE;  // -2 as a drawing owner; never stored

inline constexpr int kCellColumns = 80;
inline constexpr int kCellRows = 50;
inline constexpr int kTextRows = 25;

// An inclusive rectangle of screen pixels, as a RectList holds them.
struct PixelRect {
  int16_t x1, y1, x2, y2;
};

// The clip rectangle in cells as it was set, and the forms derived from it. The derived
// forms are also bounded to the screen, so that whatever a caller sets, nothing that the
// clip admits lies off the screen; an empty range has first > last.
struct ClipRect {
  int x1, y1, x2, y2;
  int column_first, column_last;  // x1 to x2
  int pixel_first, pixel_last;    // 8*y1 to 8*y2+7
  int text_first, text_last;      // ceil(y1/2) to floor((y2-1)/2): both cell rows inside
};

void SetClipRect(int x1, int y1, int x2, int y2);
const ClipRect& GetClipRect();

// Writes owner into the cells of the rectangle, clamped to the screen (not to the clip).
void SetCellOwner(OwnerWord owner, int x1, int y1, int x2, int y2);
// The owner of cell (x, y); a cell off the screen answers 0 (no window, not free).
OwnerWord GetCellOwner(int x, int y);

// Finds, within the rectangle and the clip, the first free cell row-major and the free
// rectangle that grows from it: right along its row, then down while whole rows are free.
// Answers 1 with the rectangle in cells, or 0 with the outputs untouched.
int FindFreeRect(int x1, int y1, int x2, int y2, int* fx1, int* fy1, int* fx2, int* fy2);

// Frees the cells of other top-level windows in the rectangle, with each one's left
// neighbour, and carries freeness down the rows.
void ReleaseForeignCells(OwnerWord owner, int x1, int y1, int x2, int y2);
// Frees the cells of owner's top-level window and its controls in the rectangle.
void ReleaseOwnCells(OwnerWord owner, int x1, int y1, int x2, int y2);

void SaveOwnerMap();
// The owners of a moved block: w x h cells of the saved map at (sx, sy) into the owner map at
// (dx, dy). A block that does not lie wholly on the screen moves nothing.
void MoveSavedOwners(int sx, int sy, int dx, int dy, int w, int h);

// The owner test of the primitives for one plane byte (8 pixels of one pixel row): inside
// the clip, then -2 draws, then a free cell is taken by owner, then only owner's own cell.
bool PlaneOwnerTest(OwnerWord owner, int column, int pixel_row);
// The clip part of the plane test alone, for the primitives without an owner.
bool PlaneByteInClip(int column, int pixel_row);

// Which cell of a character a text cell holds: the two halves of a double-byte character
// are written only when both pass.
enum class TextHalf { kSingle, kLeft, kRight };
// The owner test of the text screen: inside the clip's text rows and columns, and the top
// cell holding exactly owner (a free cell is not taken; -2 never matches). A half also needs
// the other half's column inside the clip and held by owner.
bool TextOwnerTest(OwnerWord owner, int column, int text_row, TextHalf half);

// Clears the coverage map, then marks the cells of each of the n pixel rectangles.
void BuildCoverageMap(int n, const PixelRect* rects);
// 1 for a covered cell, 0 otherwise (and off the screen).
uint8_t GetCoverageCell(int x, int y);

// dst[i] |= src[i] (&= for AndBlock) for i below n.
void OrBlock(uint8_t* dst, const uint8_t* src, size_t n);
void AndBlock(uint8_t* dst, const uint8_t* src, size_t n);
