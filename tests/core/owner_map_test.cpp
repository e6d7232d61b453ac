/*
 * Checks the map that gives each 8-pixel cell of an 80 by 50 screen an owner word, and the
 * operations that read and change it. Map and clip rectangle are shared state: a test paints
 * owners with SetCellOwner, sets the clip where it matters, runs an operation and compares its
 * answer or the cells read back. The plane and text tests decide whether an owner may draw, while
 * searching and releasing work on rectangles. The coverage map and byte-block tests at the end do
 * not involve owners.
 */
#include "core/owner_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "tests/core/screen_fixture.h"

namespace {

using Cell = std::pair<int, int>;  // (column, row)

// Several tests paint just the cells they need and rely on the rest starting at 0, or on a clip
// already wide enough for their search.
class OwnerMapTest : public ScreenTest {};

// The start state is seen only by a fresh process: the check runs in a re-executed child.
bool StartStateHoldsZeroAndClipsToCellZero() {
  for (int y = 0; y < kCellRows; ++y)
    for (int x = 0; x < kCellColumns; ++x)
      if (GetCellOwner(x, y) != 0) return false;
  // Clip (0, 0, 0, 0): pixel rows 0-7 of column 0, and no text row.
  return PlaneOwnerTest(kOwnerNoTest, 0, 7) && !PlaneOwnerTest(kOwnerNoTest, 0, 8) &&
         !PlaneOwnerTest(kOwnerNoTest, 1, 0) && !TextOwnerTest(0, 0, 0, TextHalf::kSingle);
}

TEST(OwnerMapStart, EveryCellHoldsZeroAndTheClipIsCellZero) {
  // The threadsafe style runs the binary again for the child, so no earlier test has touched the
  // map; a plain fork would inherit their changes. The exit code carries the result out of the
  // child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(StartStateHoldsZeroAndClipsToCellZero() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Text row t covers cell rows 2t and 2t+1. With clip rows 3 to 8 the first usable row is ceil(3/2)
// = 2 and the last floor((8-1)/2) = 3; row 4 would need cell row 9.
TEST_F(OwnerMapTest, ClipTextRowsNeedBothCellRowsInside) {
  struct Case {
    int y1, y2;
    int first, last;  // expected text rows; first > last: none
  };
  const Case cases[] = {
      {0, 0, 1, 0},     // ceil(0/2) = 0, floor(-1/2) = -1
      {1, 2, 1, 0},     // ceil(1/2) = 1, floor(1/2) = 0
      {0, 1, 0, 0},
      {1, 4, 1, 1},     // floor(3/2) = 1
      {3, 8, 2, 3},
      {0, 49, 0, 24},
      {-3, 1, 0, 0},    // ceil(-3/2) = -1, pulled onto the screen
      {47, 60, 24, 24}, // floor(59/2) = 29, pulled onto the screen
  };
  SetCellOwner(kWindowA, 0, 0, 79, 49);
  for (const Case& c : cases) {
    SetClipRect(0, c.y1, 79, c.y2);
    for (int t = 0; t < kTextRows; ++t)
      EXPECT_EQ(TextOwnerTest(kWindowA, 10, t, TextHalf::kSingle), t >= c.first && t <= c.last)
          << "clip rows " << c.y1 << "-" << c.y2 << ", text row " << t;
  }
}

// A successful plane test can have a side effect: it writes a tested owner into a free cell. Each
// case therefore checks the cell afterwards as well as the answer, and repaints the cells first.
TEST_F(OwnerMapTest, PlaneTestTakesFreeCellsAndKeepsOthersOut) {
  struct Case {
    int clip_x2;
    OwnerWord owner;
    int column;
    bool drawn;
    OwnerWord after;
  };
  const Case cases[] = {
      {79, kWindowA, 10, true, kWindowA},          // free: taken
      {79, kWindowA, 11, true, kWindowA},          // own cell
      {79, kWindowA, 12, false, kWindowB},         // another window's
      {79, kWindowA, 13, false, 0},                // 0 belongs to nobody and is not free
      {79, kControlA, 11, false, kWindowA},        // the window's control is another owner
      {79, kOwnerNoTest, 10, true, kOwnerFree},    // -2 draws and takes nothing
      {79, kOwnerNoTest, 12, true, kWindowB},
      {9, kWindowA, 10, false, kOwnerFree},        // outside the clip, whatever the owner
      {9, kOwnerNoTest, 12, false, kWindowB},
  };
  for (const Case& c : cases) {
    SetCellOwner(kOwnerFree, 10, 5, 10, 5);
    SetCellOwner(kWindowA, 11, 5, 11, 5);
    SetCellOwner(kWindowB, 12, 5, 12, 5);
    SetCellOwner(0, 13, 5, 13, 5);
    SetClipRect(0, 0, c.clip_x2, 49);
    EXPECT_EQ(PlaneOwnerTest(c.owner, c.column, 5 * 8 + 3), c.drawn)
        << "owner " << c.owner << " column " << c.column;
    EXPECT_EQ(GetCellOwner(c.column, 5), c.after) << "owner " << c.owner << " column " << c.column;
  }
  // The band cache must follow the pixel row into the next cell row.
  SetClipRect(0, 0, 79, 49);
  SetCellOwner(kWindowB, 10, 6, 10, 6);
  // Pixel row 47 is the last of cell row 5 and 48 the first of row 6. Column 10 is free in row 5
  // but B's in row 6, so an answer still taken from row 5 would be true.
  EXPECT_TRUE(PlaneOwnerTest(kWindowA, 11, 47));
  EXPECT_FALSE(PlaneOwnerTest(kWindowA, 10, 48));
}

// Ownership is read from the upper of the two cell rows: column 21 passes with a free cell below,
// column 25 fails although its lower cell is A's. A left half also needs the next column, so
// column 31 fails as a left half because cell 32 is B's.
TEST_F(OwnerMapTest, TextTestNeedsTheTopCellAndBothHalves) {
  // Text row 3 lies over cell rows 6 and 7.
  SetCellOwner(kOwnerFree, 0, 6, 79, 7);
  SetCellOwner(kWindowA, 21, 6, 21, 6);   // top owned, bottom free
  SetCellOwner(kWindowA, 25, 7, 25, 7);   // top free, bottom owned
  SetCellOwner(kWindowA, 30, 6, 31, 6);
  SetCellOwner(kWindowB, 32, 6, 32, 6);
  struct Case {
    int clip_x2;
    OwnerWord owner;
    int column;
    TextHalf half;
    bool written;
  };
  const Case cases[] = {
      {79, kWindowA, 20, TextHalf::kSingle, false},      // a free cell is not taken
      {79, kWindowA, 21, TextHalf::kSingle, true},
      {79, kWindowA, 25, TextHalf::kSingle, false},
      {79, kOwnerNoTest, 21, TextHalf::kSingle, false},  // -2 never matches
      {79, kOwnerNoTest, 20, TextHalf::kSingle, false},
      {79, kWindowA, 30, TextHalf::kLeft, true},
      {79, kWindowA, 31, TextHalf::kRight, true},
      {79, kWindowA, 31, TextHalf::kLeft, false},        // right half's cell is B's
      {79, kWindowA, 32, TextHalf::kRight, false},
      {30, kWindowA, 30, TextHalf::kLeft, false},        // right half beyond clip x2
      {30, kWindowA, 30, TextHalf::kSingle, true},
  };
  for (const Case& c : cases) {
    SetClipRect(0, 0, c.clip_x2, 49);
    EXPECT_EQ(TextOwnerTest(c.owner, c.column, 3, c.half), c.written)
        << "owner " << c.owner << " column " << c.column << " half " << static_cast<int>(c.half);
  }
  // Unlike the plane test, a text test leaves a free cell free.
  EXPECT_EQ(GetCellOwner(20, 6), kOwnerFree);
  EXPECT_EQ(GetCellOwner(20, 7), kOwnerFree);
}

TEST_F(OwnerMapTest, SetCellOwnerClampsToTheScreenNotTheClip) {
  struct Case {
    int x1, y1, x2, y2;
    int ex1, ey1, ex2, ey2;  // expected cells; ex1 > ex2: none
  };
  const Case cases[] = {
      {0, 50, 10, 55, 1, 0, 0, 0},      // y1 = 50
      {70, 10, 120, 10, 70, 10, 79, 10},
      {-5, -3, 2, 1, 0, 0, 2, 1},
      {5, -10, 6, -1, 1, 0, 0, 0},      // y2 below 0
      {80, 0, 90, 3, 1, 0, 0, 0},
      {-3, 2, -1, 3, 1, 0, 0, 0},
      {75, 45, 300, 300, 75, 45, 79, 49},
  };
  for (const Case& c : cases) {
    SetCellOwner(0, 0, 0, 79, 49);
    // A clip of one cell, so if it were applied here, cells such as (70, 10) would stay unpainted.
    SetClipRect(0, 0, 0, 0);
    SetCellOwner(kWindowA, c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) {
        const bool inside = x >= c.ex1 && x <= c.ex2 && y >= c.ey1 && y <= c.ey2;
        ASSERT_EQ(GetCellOwner(x, y), inside ? kWindowA : 0)
            << "rect " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " cell " << x << "," << y;
      }
  }
  // Reads off the map answer 0, which a caller cannot tell from a cell whose owner is 0.
  for (const Cell& off : {Cell{-1, 0}, Cell{80, 0}, Cell{0, -1}, Cell{0, 50}})
    EXPECT_EQ(GetCellOwner(off.first, off.second), 0);
}

TEST_F(OwnerMapTest, FindFreeRectCutsFreeAreasRowMajor) {
  SetCellOwner(kOwnerFree, 0, 3, 9, 3);
  SetCellOwner(kOwnerFree, 0, 4, 4, 4);
  int r[4];
  // Row 4 is free in columns 0 to 4 alone, so the ten-column rectangle found first stops at row 3.
  // Claiming the result makes the next call find the remainder; repeated until the answer is 0,
  // this covers the whole free area.
  ASSERT_EQ(FindFreeRect(0, 3, 9, 4, &r[0], &r[1], &r[2], &r[3]), 1);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 3, 9, 3}));
  SetCellOwner(kWindowA, r[0], r[1], r[2], r[3]);
  ASSERT_EQ(FindFreeRect(0, 3, 9, 4, &r[0], &r[1], &r[2], &r[3]), 1);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 4, 4, 4}));
  SetCellOwner(kWindowA, r[0], r[1], r[2], r[3]);
  // Marker values: a search that finds nothing must leave the outputs untouched.
  int out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(FindFreeRect(0, 3, 9, 4, &out[0], &out[1], &out[2], &out[3]), 0);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{-7, -7, -7, -7}));
}

// The search takes the first free cell in row order, extends it right as far as cells are free,
// then downwards while the full width stays free. From (6, 11) that gives columns 6 to 8, and row
// 13 is refused because column 8 is not free there.
TEST_F(OwnerMapTest, FindFreeRectGrowsDownWhileWholeRowsAreFree) {
  struct Case {
    int clip[4];
    int search[4];
    int expect[4];
  };
  // Free: columns 5-8 of rows 10-12, columns 5-7 of row 13, and columns 20-30 of rows 20-30.
  const Case cases[] = {
      {{0, 0, 79, 49}, {0, 0, 79, 49}, {5, 10, 8, 12}},
      {{0, 0, 79, 49}, {6, 11, 79, 49}, {6, 11, 8, 12}},
      {{0, 0, 79, 49}, {0, 0, 7, 49}, {5, 10, 7, 13}},     // row 13 fits a narrower search
      {{22, 21, 25, 24}, {0, 0, 79, 49}, {22, 21, 25, 24}}, // the clip bounds the search
      {{0, 14, 79, 49}, {-40, -40, 400, 400}, {20, 20, 30, 30}},
      {{-10, -10, 200, 200}, {15, 15, 200, 200}, {20, 20, 30, 30}},  // off-screen clip
  };
  SetCellOwner(kOwnerFree, 5, 10, 8, 12);
  SetCellOwner(kOwnerFree, 5, 13, 7, 13);
  SetCellOwner(kOwnerFree, 20, 20, 30, 30);
  for (const Case& c : cases) {
    SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    int r[4];
    ASSERT_EQ(FindFreeRect(c.search[0], c.search[1], c.search[2], c.search[3], &r[0], &r[1], &r[2], &r[3]), 1);
    EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(c.expect, c.expect + 4))
        << "search from " << c.search[0];
  }
  SetClipRect(0, 0, 79, 49);
  int r[4];
  EXPECT_EQ(FindFreeRect(40, 0, 79, 49, &r[0], &r[1], &r[2], &r[3]), 0);
}

// A foreign cell inside the rectangle is freed together with its left neighbour, even if that
// neighbour lies left of x1. A cell below a free one is freed too, down to y2, but such a carried
// cell does not free its neighbour: in the first case (5, 11) goes and (4, 11) stays. Passing the
// control's word treats window A's cells as own too, and the control at (7, 10) survives.
TEST_F(OwnerMapTest, ReleaseForeignCellsFreesNeighboursAndCarriesDown) {
  struct Case {
    const char* name;
    std::vector<Cell> b_cells, zero_cells, control_cells, free_cells;  // the rest is window A's
    int x1, y1, x2, y2;
    std::set<Cell> expect_free;
  };
  const std::vector<Case> cases = {
      {"left neighbour and own cells below",
       {{5, 10}},
       {{9, 11}},
       {{7, 10}},
       {},
       5, 10, 10, 12,
       // Row 10: B's cell 5 and its neighbour 4. Row 11: cell 9 (owner 0) and 8, cell 5 below
       // a free cell (cell 4 lies left of x1). Row 12: below 5, 8 and 9.
       {{4, 10}, {5, 10}, {5, 11}, {8, 11}, {9, 11}, {5, 12}, {8, 12}, {9, 12}}},
      {"the row above the rectangle counts", {}, {}, {}, {{30, 19}}, 30, 20, 31, 22,
       {{30, 19}, {30, 20}, {30, 21}, {30, 22}}},
      {"row 0 has no row above", {{2, 0}}, {}, {}, {}, 0, 0, 3, 1, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {"column 0 has no left neighbour; negative corners clamp", {{0, 0}}, {}, {}, {}, -5, -5, 1, 0, {{0, 0}}},
      {"a free cell is foreign and frees its neighbour", {}, {}, {}, {{40, 30}}, 40, 30, 40, 30,
       {{39, 30}, {40, 30}}},
      {"nothing beyond the screen", {{79, 49}}, {}, {}, {}, 79, 50, 120, 60, {}},
  };
  for (const Case& c : cases) {
    SetCellOwner(kWindowA, 0, 0, 79, 49);
    for (const Cell& p : c.b_cells) SetCellOwner(kWindowB, p.first, p.second, p.first, p.second);
    for (const Cell& p : c.zero_cells) SetCellOwner(0, p.first, p.second, p.first, p.second);
    for (const Cell& p : c.control_cells) SetCellOwner(kControlA, p.first, p.second, p.first, p.second);
    for (const Cell& p : c.free_cells) SetCellOwner(kOwnerFree, p.first, p.second, p.first, p.second);
    // Snapshot in row order, x fastest, matching the index y * kCellColumns + x below. Cells not
    // listed must keep this value, inside the rectangle and out.
    std::vector<OwnerWord> before;
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) before.push_back(GetCellOwner(x, y));
    SetClipRect(0, 0, 0, 0);  // plays no part
    ReleaseForeignCells(kControlA, c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) {
        const OwnerWord expect = c.expect_free.count({x, y}) ? kOwnerFree : before[y * kCellColumns + x];
        ASSERT_EQ(GetCellOwner(x, y), expect) << c.name << ": cell " << x << "," << y;
      }
  }
}

TEST_F(OwnerMapTest, ReleaseOwnCellsFreesTheWindowAndItsControls) {
  SetCellOwner(kWindowA, 0, 0, 0, 0);
  SetCellOwner(kWindowA, 10, 10, 10, 10);
  SetCellOwner(kControlA, 11, 10, 11, 10);
  SetCellOwner(kWindowB, 12, 10, 12, 10);
  SetCellOwner(kOwnerFree, 14, 10, 14, 10);
  SetCellOwner(kWindowA, 15, 10, 15, 10);  // beyond x2
  // One owner word releases the window's cells and its control's alike. Column 13 was not painted
  // and stays 0, so owner 0 is not freed, and column 12 stays B's.
  ReleaseOwnCells(0x0105, 10, 10, 14, 10);
  const OwnerWord expect[] = {kOwnerFree, kOwnerFree, kWindowB, 0, kOwnerFree, kWindowA};
  for (int x = 10; x <= 15; ++x) EXPECT_EQ(GetCellOwner(x, 10), expect[x - 10]) << "column " << x;
  ReleaseOwnCells(kWindowA, -3, -3, 0, 0);
  EXPECT_EQ(GetCellOwner(0, 0), kOwnerFree);
}

// Pixel corners are inclusive and divide by 8: x 8 to 23 gives columns 1 to 2, y 16 to 31 gives
// rows 2 to 3.
TEST_F(OwnerMapTest, CoverageMarksEveryCellOfEachRectangle) {
  const PixelRect rects[] = {
      {8, 16, 23, 31},     // cells 1-2 of rows 2-3
      {632, 392, 639, 399},
      {-16, -16, 7, 7},    // pulled onto the screen: cell (0, 0)
      {600, 0, 700, 7},    // columns 75-79 of row 0
      {100, 100, 50, 50},  // empty
  };
  BuildCoverageMap(5, rects);
  const std::set<Cell> covered = {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {79, 49}, {0, 0},
                                  {75, 0}, {76, 0}, {77, 0}, {78, 0}, {79, 0}};
  for (int y = 0; y < kCellRows; ++y)
    for (int x = 0; x < kCellColumns; ++x)
      ASSERT_EQ(GetCoverageCell(x, y), covered.count({x, y})) << x << "," << y;
  EXPECT_EQ(GetCoverageCell(80, 0), 0);
  EXPECT_EQ(GetCoverageCell(0, -1), 0);
  // A count of 0 must still wipe the marks of the previous build.
  BuildCoverageMap(0, rects);
  for (int y = 0; y < kCellRows; ++y)
    for (int x = 0; x < kCellColumns; ++x) ASSERT_EQ(GetCoverageCell(x, y), 0) << x << "," << y;
}

TEST(OwnerMapBlocks, OrAndAndCombineTheFirstNBytes) {
  struct Case {
    bool is_or;
    size_t n;
    std::vector<uint8_t> expect;
  };
  // The ninth source byte FFh lies past n = 8; or'ed in, it would turn the trailing 00h of the
  // target into FFh.
  const uint8_t src[9] = {0x0F, 0xF0, 0x55, 0xAA, 0x00, 0xFF, 0x81, 0x18, 0xFF};
  const std::vector<uint8_t> dst0 = {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x00};
  const Case cases[] = {
      {true, 8, {0x3F, 0xF3, 0x77, 0xBB, 0x33, 0xFF, 0xB3, 0x3B, 0x00}},
      {false, 8, {0x03, 0x30, 0x11, 0x22, 0x00, 0x33, 0x01, 0x10, 0x00}},
      {true, 3, {0x3F, 0xF3, 0x77, 0x33, 0x33, 0x33, 0x33, 0x33, 0x00}},
      {false, 3, {0x03, 0x30, 0x11, 0x33, 0x33, 0x33, 0x33, 0x33, 0x00}},
  };
  for (const Case& c : cases) {
    // Both functions work in place, so each case starts from a new copy. With n = 3, bytes 3 to 7
    // must keep 33h.
    std::vector<uint8_t> dst = dst0;
    (c.is_or ? OrBlock : AndBlock)(dst.data(), src, c.n);
    EXPECT_EQ(dst, c.expect) << (c.is_or ? "or " : "and ") << c.n;
  }
}

}  // namespace
