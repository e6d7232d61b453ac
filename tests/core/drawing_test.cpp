/*
 * Calls the drawing routines against simulated video memory, then reads back pixels, plane bytes
 * and cell owners. A test prepares three pieces of shared state, the four bit planes, the owner
 * map and the clip rectangle, before it draws, because their contents decide what a routine may
 * change. Bit k of a palette index lives in plane k, so colours are built and checked one plane at
 * a time. Units differ between routines: cells are 8 by 8 pixels, tiles and icons take a cell
 * column with a pixel row, and halftone lines take pixels only. Tables of cases carry hand-worked
 * results, and loops that change the screen between cases restore or rewrite it first.
 */
#include "core/drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "tests/core/screen_fixture.h"

namespace {

// Helpers here turn a palette index into plane bytes and back. They are static and hold no state,
// so a test may mix them with direct writes to the planes.
class DrawingTest : public ScreenTest {
 protected:
  // Expects the pixels of x1..x2, y1..y2 (inclusive) to hold palette index i.
  static void ExpectRect(int x1, int y1, int x2, int y2, int i, const std::string& what) {
    // A failed ASSERT returns from this helper only: the first wrong pixel ends the rectangle,
    // while the calling test goes on to its next statement.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) ASSERT_EQ(Pixel(x, y), i) << what << " at " << x << "," << y;
  }

  // A pattern whose pixel row r shows palette index r + 1 in every pixel.
  static CellPattern RowIndexPattern() {
    // Value initialisation clears the planes, so a new field would start at zero too.
    CellPattern p{};
    // Row r takes bit k of r + 1 into plane k. Row 4 has index 5, binary 0101, so planes 0 and 2
    // get FFh there. The rows run from 1 to 8, so none of them looks like a cleared screen.
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 8; ++r) p.plane[k][r] = ((r + 1) >> k & 1) ? 0xFF : 0x00;
    return p;
  }

  static CellPattern SolidPattern(int index) {
    CellPattern p{};
    // A set bit of the index fills its plane and a clear bit empties it: index 6, binary 0110,
    // gives FFh in planes 1 and 2 and 00h in planes 0 and 3.
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 8; ++r) p.plane[k][r] = (index >> k & 1) ? 0xFF : 0x00;
    return p;
  }

  // An icon of one palette index, opaque wherever mask_byte0 (the first byte of every row)
  // and the other bytes have 0 bits.
  static IconImage SolidIcon(int index, uint8_t mask_byte0 = 0x00) {
    IconImage icon{};
    // A plane of the icon has 32 rows of 4 bytes, which makes the 128 bytes filled here.
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 128; ++i) icon.plane[k][i] = (index >> k & 1) ? 0xFF : 0x00;
    // r * 4 is the first byte of row r. The other three mask bytes keep the zero from the
    // initialisation, so those 24 pixels stay opaque.
    for (int r = 0; r < 32; ++r) icon.mask[r * 4] = mask_byte0;
    return icon;
  }

  // Reads one raw byte, eight pixels of a single plane. The column counts bytes, 80 to a row, so
  // the last shown byte is 399 * 80 + 79 = 31999.
  static uint8_t PlaneByte(int k, int column, int row) {
    return mem::Read8(mem::kPlaneSeg[k], static_cast<uint16_t>(row * 80 + column));
  }
};

TEST_F(DrawingTest, PutCellPatternCombinesByOp) {
  // Screen bytes: blue CCh, red CCh, green 00h, intensity FFh; pattern bytes: blue AAh,
  // red 00h, green AAh, intensity 0Fh. Indices worked out per pixel from the plane bits.
  const std::vector<int> screen = {11, 11, 8, 8, 11, 11, 8, 8};
  // Pixel 4 has its bit set in AAh for blue and green and in 0Fh for intensity: 1 + 4 + 8 = 13.
  const std::vector<int> pattern = {5, 0, 5, 0, 13, 8, 13, 8};
  struct Case {
    // Applied in order to the same cell without a repaint, so a second operation works on the
    // result of the first.
    std::vector<uint16_t> ops;
    std::vector<int> expect;
  };
  // The results combine the two index lists pixel by pixel. For pixel 4, screen 11 and pattern 13
  // give 15 by OR, 9 by AND and 6 by XOR. The values 4, 5 and 7 behave as a plain store.
  const Case cases[] = {
      {{kOpStore}, pattern},
      {{kOpOr}, {15, 11, 13, 8, 15, 11, 13, 8}},
      {{kOpAnd}, {1, 0, 0, 0, 9, 8, 8, 8}},
      {{kOpXor}, {14, 11, 13, 8, 6, 3, 5, 0}},
      {{kOpXor, kOpXor}, screen},  // XOR twice restores
      {{4}, pattern},
      {{5}, pattern},
      {{7}, pattern},
  };
  CellPattern p{};
  for (int r = 0; r < 8; ++r) {
    p.plane[0][r] = 0xAA;
    p.plane[2][r] = 0xAA;
    p.plane[3][r] = 0x0F;
  }
  for (const Case& c : cases) {
    // The screen bytes are rewritten for each case, since the case before left its result in
    // column 7. Columns 6 and 8 get the same bytes so that a write spilling into a neighbour
    // shows.
    for (int r = 0; r < 8; ++r)
      for (int column = 6; column <= 8; ++column) {
        // Cell row 3 starts at pixel row 3 * 8 = 24.
        const uint16_t off = static_cast<uint16_t>((24 + r) * 80 + column);
        for (int k = 0; k < 4; ++k) mem::Write8(mem::kPlaneSeg[k], off, k == 3 ? 0xFF : k == 2 ? 0x00 : 0xCC);
      }
    for (const uint16_t op : c.ops) PutCellPattern(kOwnerNoTest, 7, 3, p, op);
    const std::string what = "op " + std::to_string(c.ops[0]) + " x" + std::to_string(c.ops.size());
    for (int y = 24; y < 32; ++y)
      for (int i = 0; i < 8; ++i) {
        // Cell column 7 covers pixels 56-63, and i = 0 is the leftmost pixel, the top bit of the
        // byte.
        ASSERT_EQ(Pixel(56 + i, y), c.expect[i]) << what << " pixel " << i << " row " << y;
        ASSERT_EQ(Pixel(48 + i, y), screen[i]) << what << ": the cell to the left changed";
        ASSERT_EQ(Pixel(64 + i, y), screen[i]) << what << ": the cell to the right changed";
      }
  }
}

TEST_F(DrawingTest, DrawnCellsBelongToTheFirstOwnerUntilReleased) {
  // The cell has to be free first: drawing takes over a free cell but is refused on one that
  // another owner holds.
  SetCellOwner(kOwnerFree, 20, 10, 20, 10);
  const CellPattern red = SolidPattern(2);
  PutCellPattern(kWindowA, 20, 10, red, kOpStore);
  ExpectRect(160, 80, 167, 87, 2, "A on a free cell");
  EXPECT_EQ(GetCellOwner(20, 10), kWindowA);
  const CellPattern white = SolidPattern(15);
  // White over index 2 would give 15 by store or OR and 13 by XOR, so a drawing that got through
  // would show. The braces around 5 give it the type of the constants, as the list needs a single
  // element type.
  for (const uint16_t op : {kOpStore, kOpOr, kOpAnd, kOpXor, uint16_t{5}})
    PutCellPattern(kWindowB, 20, 10, white, op);
  ExpectRect(160, 80, 167, 87, 2, "B on A's cell");
  // Release gives up only the ownership: the red pixels stay until the next owner draws over them.
  ReleaseOwnCells(kWindowA, 20, 10, 20, 10);
  PutCellPattern(kWindowB, 20, 10, white, kOpStore);
  ExpectRect(160, 80, 167, 87, 15, "B after A's release");
  EXPECT_EQ(GetCellOwner(20, 10), kWindowB);

  // An AND with all ones leaves the pixels but still takes the free cell.
  SetCellOwner(kOwnerFree, 21, 10, 21, 10);
  PutCellPattern(kWindowA, 21, 10, SolidPattern(15), kOpAnd);
  ExpectRect(168, 80, 175, 87, 0, "AND with ones");
  EXPECT_EQ(GetCellOwner(21, 10), kWindowA);
}

TEST_F(DrawingTest, PutTile8TestsEachRowAgainstItsOwnCell) {
  // Rows 20-23 lie in cell row 2, rows 24-27 in cell row 3.
  SetCellOwner(kWindowA, 30, 2, 30, 2);
  SetCellOwner(kWindowB, 30, 3, 30, 3);
  // Both cell rows are painted, so the rows above and below the tile can be checked as well as the
  // rows refused in B's cell.
  PaintRect(240, 16, 247, 31, 6);
  const CellPattern p = RowIndexPattern();
  // The tile starts in the middle of a cell, so half of it may be drawn and half refused. A
  // refused row still uses up its pattern row.
  PutTile8(kWindowA, 30, 20, p);
  for (int r = 0; r < 4; ++r) ExpectRect(240, 20 + r, 247, 20 + r, r + 1, "own cell");
  ExpectRect(240, 24, 247, 27, 6, "B's cell");
  ExpectRect(240, 16, 247, 19, 6, "above the tile");
  SetCellOwner(kOwnerFree, 30, 3, 30, 3);
  PutTile8(kWindowA, 30, 20, p);
  // Pattern row 4 lands on pixel row 24 with index 5: the second cell continues the pattern and
  // does not restart it.
  for (int r = 4; r < 8; ++r)
    ExpectRect(240, 20 + r, 247, 20 + r, r + 1, "free cell, pattern row " + std::to_string(r));
  ExpectRect(240, 28, 247, 31, 6, "below the tile");
  EXPECT_EQ(GetCellOwner(30, 3), kWindowA);
}

TEST_F(DrawingTest, GetBlock8ReadsPatternOrderAndZeroOffTheScreen) {
  // The stored value names its plane and row. Plane 2, row 397 holds 2 * 16 + 397 - 390 = 39,
  // which is what the block read from row 396 must return as its row 1.
  for (int k = 0; k < 4; ++k)
    for (int row = 392; row < 400; ++row)
      mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(row * 80 + 5),
                  static_cast<uint8_t>(k * 16 + row - 390));
  // Bytes past the shown rows exist in the planes but are not screen.
  for (int k = 0; k < 4; ++k)
    for (uint16_t off = 32000; off < 32768; ++off) mem::Write8(mem::kPlaneSeg[k], off, 0x5A);
  CellPattern got{};
  // Rows 396-399 are on the screen and the next four are not. Row 400 would be read from offset
  // 400 * 80 + 5 = 32005, where 5Ah now lies, so the zeros cannot come from memory.
  GetBlock8(5, 396, &got);
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(got.plane[k][r], r < 4 ? k * 16 + 6 + r : 0) << "plane " << k << " row " << r;
  for (const int column : {-1, 80}) {
    // When column -1 is read, got still holds bytes from the read before, so the zeros must be
    // written into it and not just left there.
    GetBlock8(column, 392, &got);
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 8; ++r) EXPECT_EQ(got.plane[k][r], 0) << "column " << column;
  }
}

TEST_F(DrawingTest, IconShowsOnOwnAndFreeCellsThroughItsMask) {
  // Columns 40-41 free, 42-43 B's, over cell rows 10-13 (pixel rows 80-111).
  SetCellOwner(kOwnerFree, 40, 10, 41, 13);
  SetCellOwner(kWindowB, 42, 10, 43, 13);
  // Index 6 is 0110 and the icon's index 9 is 1001. They differ in all four planes, so a plane
  // left unwritten would show as a third colour.
  PaintRect(320, 80, 351, 111, 6);
  // Blue and intensity: index 9; in the first byte of each row pixels 4-7 are transparent.
  DrawIcon32(kWindowA, 40, 80, SolidIcon(9, 0x0F));
  ExpectRect(320, 80, 323, 111, 9, "opaque");
  ExpectRect(324, 80, 327, 111, 6, "transparent");
  ExpectRect(328, 80, 335, 111, 9, "opaque");
  ExpectRect(336, 80, 351, 111, 6, "B's cells");
  // Column 40 is taken over although half of its pixels are transparent: ownership goes by cell,
  // not by opaque pixel.
  for (int r = 10; r <= 13; ++r) {
    EXPECT_EQ(GetCellOwner(40, r), kWindowA);
    EXPECT_EQ(GetCellOwner(41, r), kWindowA);
    EXPECT_EQ(GetCellOwner(42, r), kWindowB);
  }
}

TEST_F(DrawingTest, Icon16DrawsTheTopLeftQuarter) {
  // Two columns of 8 pixels and 16 rows are drawn from the same 32 by 32 image that the larger
  // routine takes.
  DrawIcon16(kOwnerNoTest, 50, 200, SolidIcon(12));
  ExpectRect(400, 200, 415, 215, 12, "quarter");
  ExpectRect(416, 200, 431, 231, 0, "right of it");
  ExpectRect(400, 216, 415, 231, 0, "below it");
  EXPECT_EQ(GetCellOwner(50, 25), 0);  // -2 takes nothing
}

TEST_F(DrawingTest, ChargerRoutinesSwitchItOffAndRestoreTheInterruptFlag) {
  // The lambdas below capture the pattern and the icon by reference, so both must outlive the list
  // of routines.
  const CellPattern p = RowIndexPattern();
  const IconImage icon = SolidIcon(3);
  const std::vector<std::pair<const char*, std::function<void()>>> routines = {
      {"PutTile8", [&] { PutTile8(kOwnerNoTest, 1, 8, p); }},
      {"DrawIcon32", [&] { DrawIcon32(kOwnerNoTest, 1, 8, icon); }},
      {"DrawIcon16", [&] { DrawIcon16(kOwnerNoTest, 1, 8, icon); }},
      {"FillHalftoneGrcg", [] { FillHalftoneGrcg(1, 1, 3, 3, 0x0F); }},
      {"FillPatternGrcg", [&] { FillPatternGrcg(1, 1, 3, 3, p); }},
  };
  // Both starting states are needed. A routine that simply enabled interrupts at its end would
  // pass with true and fail with false.
  for (const auto& [name, draw] : routines)
    for (const bool enabled : {true, false}) {
      enabled ? cpu::Sti() : cpu::Cli();
      draw();
      EXPECT_EQ(machine::Get().display.grcg_mode, 0) << name;
      EXPECT_EQ(cpu::InterruptsEnabled(), enabled) << name;
    }
  // The last pass leaves interrupts disabled, so they are enabled again before the test ends.
  cpu::Sti();
}

TEST_F(DrawingTest, HalftoneFillPhaseFollowsXPlusY) {
  struct Case {
    ColourCode colour;
    int even, odd;  // palette index where x + y is even, odd
  };
  // The code has two bits for each plane: bit 2k for pixels where x + y is even, bit 2k + 1 where
  // it is odd. 99h is 10011001, so blue and green are set on even pixels, 1 + 4 = 5, and red and
  // intensity on odd ones, 2 + 8 = 10.
  const Case cases[] = {
      {0x01, 1, 0}, {0x02, 0, 1}, {0x03, 1, 1}, {0x00, 0, 0},
      {0x06, 2, 1},  // red on even, blue on odd
      {0xC0, 8, 8}, {0xFF, 15, 15}, {0x99, 5, 10},
  };
  for (const Case& c : cases) {
    // White has every plane set, so the fill must clear bits as well as set them. With colour 00h
    // that is its whole effect.
    PaintRect(72, 32, 111, 63, 15);
    // Cells 10-12 by 5-6, both ends included, are pixels 80-103 by 40-55.
    FillHalftoneGrcg(10, 5, 12, 6, c.colour);
    for (int y = 40; y <= 55; ++y)
      for (int x = 80; x <= 103; ++x)
        ASSERT_EQ(Pixel(x, y), (x + y) % 2 == 0 ? c.even : c.odd)
            << "colour " << int{c.colour} << " at " << x << "," << y;
    ExpectRect(72, 32, 79, 63, 15, "left of the fill");
    ExpectRect(104, 32, 111, 63, 15, "right of the fill");
    ExpectRect(80, 32, 103, 39, 15, "above the fill");
    ExpectRect(80, 56, 103, 63, 15, "below the fill");
  }
}

TEST_F(DrawingTest, FillsStayInsideTheClip) {
  // The clip is given in cells with both ends included. It leaves columns 11-12 of cell row 5 from
  // the fill below.
  SetClipRect(11, 0, 79, 5);
  FillHalftoneGrcg(10, 5, 12, 6, 0x03);
  ExpectRect(88, 40, 103, 47, 1, "inside");
  ExpectRect(80, 40, 87, 55, 0, "column 10");
  ExpectRect(88, 48, 103, 55, 0, "cell row 6");

  // The pattern's rows count from the first row drawn, the top of the clip.
  SetClipRect(0, 4, 79, 49);
  // Cell row 3 is cut off by the clip, so pixel row 32 is the first one drawn and shows index 1.
  // Row 39 shows 8 and row 40 starts again at 1.
  FillPatternGrcg(2, 3, 4, 5, RowIndexPattern());
  ExpectRect(16, 24, 39, 31, 0, "cell row 3");
  for (int y = 32; y <= 47; ++y) ExpectRect(16, y, 39, y, (y - 32) % 8 + 1, "pattern row");
  ExpectRect(40, 32, 47, 47, 0, "column 5");
}

TEST_F(DrawingTest, DirectHalftoneCoversOneMoreColumnAndCellRow) {
  struct Case {
    int clip[4];
    int x1, y1, x2, y2;  // painted pixels; x1 > x2: none
  };
  // The extra column lies on the left, column 9, and the extra cell row below, row 7. Both obey
  // the clip, but they are drawn only when the rectangle itself meets it: in the fourth case row 7
  // is inside the clip and still nothing is painted.
  const Case cases[] = {
      {{0, 0, 79, 49}, 72, 40, 103, 63},   // columns 9-12, cell rows 5-7
      {{10, 5, 79, 6}, 80, 40, 103, 55},   // the extra column and row lie outside
      {{12, 0, 79, 49}, 96, 40, 103, 63},  // the extra column lies outside
      {{0, 7, 79, 49}, 1, 0, 0, 0},        // only the extra cell row lies inside the clip
      {{13, 0, 79, 49}, 1, 0, 0, 0},       // the rectangle lies beside the clip
  };
  for (const Case& c : cases) {
    // The area is cleared for each case, with a margin around the largest painted rectangle, so
    // pixels from the case before cannot count.
    PaintRect(64, 32, 111, 71, 0);
    SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    FillHalftone(10, 5, 12, 6, 0x03);
    for (int y = 32; y <= 71; ++y)
      for (int x = 64; x <= 111; ++x) {
        const bool painted = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(Pixel(x, y), painted ? 1 : 0)
            << "clip x1 " << c.clip[0] << " y1 " << c.clip[1] << " at " << x << "," << y;
      }
  }
}

TEST_F(DrawingTest, HalftoneLinesChangeOnlyTheirPixels) {
  struct Case {
    bool vertical;
    int a, b, c;  // horizontal: x1, y, x2; vertical: x, y1, y2
    ColourCode colour;
  };
  // The horizontal lines cover the ways a line can meet byte borders: pixels 3-5 lie within one
  // byte, 5-18 have a part at both ends and a full byte between, and 8-15 are exactly one byte.
  const Case cases[] = {
      {false, 3, 10, 5, 0xFF},
      {false, 5, 11, 18, 0x01},   // blue where x + y is even
      {false, 8, 12, 15, 0x22},   // blue and green where x + y is odd
      {true, 13, 3, 12, 0x11},    // blue and green where x + y is even: index 5
      {true, 16, 4, 9, 0xC0},
  };
  for (const Case& c : cases) {
    PaintRect(0, 0, 23, 15, 6);
    c.vertical ? DrawHalftoneVLine(kOwnerNoTest, c.a, c.b, c.c, c.colour)
               : DrawHalftoneHLine(kOwnerNoTest, c.a, c.b, c.c, c.colour);
    for (int y = 0; y <= 15; ++y)
      for (int x = 0; x <= 23; ++x) {
        const bool on_line = c.vertical ? x == c.a && y >= c.b && y <= c.c : y == c.b && x >= c.a && x <= c.c;
        int expect = 6;
        if (on_line) {
          // The line replaces what it covers. A pixel whose phase has no bit set becomes 0 and
          // does not keep the background 6.
          expect = 0;
          const bool even = (x + y) % 2 == 0;
          // With colour 01h on row 11, pixel 5 has an even sum, uses bit 0 and shows 1. Pixel 6
          // has an odd sum, uses bit 1 and shows 0.
          for (int k = 0; k < 4; ++k)
            if (c.colour >> (2 * k + (even ? 0 : 1)) & 1) expect |= 1 << k;
        }
        ASSERT_EQ(Pixel(x, y), expect) << "line " << c.a << "," << c.b << "," << c.c << " at " << x << "," << y;
      }
  }
}

TEST_F(DrawingTest, HalftoneLineSkipsForeignCells) {
  SetCellOwner(kWindowB, 1, 0, 1, 0);
  SetCellOwner(kOwnerFree, 0, 0, 0, 0);
  SetCellOwner(kOwnerFree, 2, 0, 2, 0);
  // The line crosses three cells and the owner test is made for each of them, so the foreign cell
  // in the middle leaves a gap but does not end the line.
  DrawHalftoneHLine(kWindowA, 0, 4, 23, 0x3F);  // blue, red, green solid: index 7
  ExpectRect(0, 4, 7, 4, 7, "free cell");
  ExpectRect(8, 4, 15, 4, 0, "B's cell");
  ExpectRect(16, 4, 23, 4, 7, "free cell");
  EXPECT_EQ(GetCellOwner(0, 0), kWindowA);
  EXPECT_EQ(GetCellOwner(2, 0), kWindowA);
}

TEST_F(DrawingTest, XorFrameFlipsIntensityAndRestores) {
  // The indices vary along both axes, so intensity is set on some pixels and clear on others and
  // the flip is seen in both directions.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) SetPixel(x, y, (x * 7 + y * 3) % 16);
  const auto original = [](int x, int y) { return (x * 7 + y * 3) % 16; };
  struct Case {
    int clip_x2;
    int x1, y1, x2, y2;
    std::function<bool(int, int)> flipped;
  };
  // The columns are bytes and the rows are pixels: columns 2-5 are pixels 16-47. A corner belongs
  // to a horizontal and a vertical side, so its two flips cancel. In the single-row frame the end
  // pixels are flipped three times, by both rows and by the side, and so do change.
  const Case cases[] = {
      {79, 2, 10, 5, 20,
       [](int x, int y) {
         if (y == 10 || y == 20) return x >= 17 && x <= 46;  // corners flipped twice
         return y > 10 && y < 20 && (x == 16 || x == 47);
       }},
      {3, 2, 10, 5, 20,  // bytes 4 and 5 lie outside the clip
       [](int x, int y) {
         if (y == 10 || y == 20) return x >= 17 && x <= 31;
         return y > 10 && y < 20 && x == 16;
       }},
      {79, 2, 12, 5, 12,  // one row: XORed twice, only the side pixels change
       [](int x, int y) { return y == 12 && (x == 16 || x == 47); }},
  };
  for (const Case& c : cases) {
    SetClipRect(0, 0, c.clip_x2, 49);
    DrawXorFrame(c.x1, c.y1, c.x2, c.y2);
    // Intensity is bit 3 of the index, so a flipped pixel differs from its old value by exactly 8.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(Pixel(x, y), original(x, y) ^ (c.flipped(x, y) ? 8 : 0))
            << "frame rows " << c.y1 << "-" << c.y2 << " at " << x << "," << y;
    // The clip must still be the one used for the first frame, or other pixels would be flipped.
    // This restores the screen for the next case too, since the starting pixels are set only once,
    // ahead of the loop.
    DrawXorFrame(c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(Pixel(x, y), original(x, y)) << "after the second frame at " << x << "," << y;
  }
}

TEST_F(DrawingTest, SolidFrameDrawsOutlineUnderTheOwnerTest) {
  // Rows 100-103 lie in cell row 12, 104-107 in cell row 13; B holds cell (12, 13).
  SetCellOwner(kOwnerFree, 10, 12, 12, 13);
  SetCellOwner(kWindowB, 12, 13, 12, 13);
  // Index 10 is 1010 and the frame's 5 is 0101, so every plane has to change along the outline.
  PaintRect(72, 96, 111, 111, 10);
  // The last argument is a palette index, not a halftone code: 5 gives the same colour on even and
  // odd pixels.
  DrawSolidFrame(kWindowA, 10, 100, 12, 107, 5);
  for (int y = 96; y <= 111; ++y)
    for (int x = 72; x <= 111; ++x) {
      const bool in_frame = x >= 80 && x <= 103 && y >= 100 && y <= 107;
      const bool outline = in_frame && (y == 100 || y == 107 || x == 80 || x == 103);
      // This reaches beyond the cell on the right and below, which does no harm because it is used
      // only together with outline.
      const bool b_cell = x >= 96 && y >= 104;
      ASSERT_EQ(Pixel(x, y), outline && !b_cell ? 5 : 10) << "at " << x << "," << y;
    }
  EXPECT_EQ(GetCellOwner(10, 13), kWindowA);
  EXPECT_EQ(GetCellOwner(11, 12), kWindowA);
  EXPECT_EQ(GetCellOwner(12, 13), kWindowB);
}

TEST_F(DrawingTest, ZoomFrameIsADottedComplementOutline) {
  struct Case {
    int x1, y1, x2, y2;
    int dots;  // dots the display controller visits, each once
  };
  // Both ends are included: 10-25 is 16 dots. The rectangle is 21 dots wide and high, and since a
  // corner is visited once, a side counts 20.
  const Case cases[] = {
      {100, 10, 100, 25, 16},  // x1 = x2: a vertical line
      {200, 30, 231, 30, 32},  // y1 = y2: a horizontal line
      {50, 60, 70, 80, 80},    // a rectangle: four sides of 20 dots
  };
  // Complementing planes 0-2 turns 1 into 1 ^ 7 = 6. The painted area holds all the frames, so
  // stray dots can be looked for around them.
  PaintRect(0, 0, 639, 99, 1);  // blue everywhere: the complement shows as index 6
  for (const Case& c : cases) {
    DrawZoomFrame(c.x1, c.y1, c.x2, c.y2, 1);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 640; ++x) {
        const int p = Pixel(x, y);
        if (p == 1) continue;
        ASSERT_EQ(p, 6) << "blue, red and green are complemented; intensity is not";
        const bool on_outline = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2 &&
                                (x == c.x1 || x == c.x2 || y == c.y1 || y == c.y2);
        ASSERT_TRUE(on_outline) << "dot off the outline at " << x << "," << y;
        ++lit;
      }
    EXPECT_EQ(lit, c.dots / 2) << "the line pattern CCCCh sets every other pair of dots";
    // A complement done twice cancels, provided that the second frame puts its dots at the same
    // places. The screen is then plain again for the next case.
    DrawZoomFrame(c.x1, c.y1, c.x2, c.y2, 1);
    ExpectRect(0, 0, 639, 99, 1, "after the second frame");
  }
  // CCCCh: two dots on, two off, whatever the phase: a dot and the one two further differ.
  DrawZoomFrame(100, 10, 100, 25, 1);
  // The loop ends at 23 so that y + 2 stays on the last row of the line, 25.
  for (int y = 10; y <= 23; ++y)
    EXPECT_NE(Pixel(100, y), Pixel(100, y + 2)) << "rows " << y << " and " << y + 2;
}

TEST_F(DrawingTest, ClearGraphicsZeroesEveryByteOfEachPlane) {
  // Filling goes up to the end of the planes, past the shown rows, so a clear that stopped at the
  // visible part would fail.
  for (int k = 0; k < 4; ++k)
    for (uint32_t off = 0; off < mem::kPlaneBytes; ++off)
      mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(off), 0xFF);
  // A marker outside the planes: clearing the graphics must leave the text memory alone.
  mem::Write8(mem::kTextSeg, 0, 'A');
  ClearGraphics();
  for (int k = 0; k < 4; ++k)
    for (uint32_t off = 0; off < mem::kPlaneBytes; ++off)
      ASSERT_EQ(mem::Read8(mem::kPlaneSeg[k], static_cast<uint16_t>(off)), 0)
          << "plane " << k << " offset " << off;
  EXPECT_EQ(mem::Read8(mem::kTextSeg, 0), 'A');
}

TEST_F(DrawingTest, ScrollMovesWholeBytesAndKeepsTheVacatedRows) {
  // Rows 16 apart differ by 16 * 7 = 112 in the stored byte, so a row that moved can be told from
  // one that stayed.
  const auto fill = [](int k, int column, int row) {
    return static_cast<uint8_t>(row * 7 + column * 3 + k * 50);
  };
  struct Case {
    bool up;
    int clip[4];
    int col_first, col_last;  // the columns that move
    int dst_first, dst_last;  // the rows that take another row
    int offset;               // ... from row + offset
  };
  // Cells (3, 2)-(9, 9): seven columns, pixel rows 16-79, scrolled by 2 cell rows.
  const Case cases[] = {
      {true, {0, 0, 79, 49}, 3, 9, 16, 63, 16},
      {false, {0, 0, 79, 49}, 3, 9, 32, 79, -16},
      {true, {0, 4, 79, 49}, 3, 9, 32, 63, 16},
      {false, {0, 0, 79, 7}, 3, 9, 32, 63, -16},
      {true, {5, 0, 79, 49}, 5, 9, 16, 63, 16},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k)
      for (int row = 0; row < 96; ++row)
        for (int column = 0; column < 12; ++column)
          mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(row * 80 + column), fill(k, column, row));
    // The clip narrows the block before it moves. With its top at cell row 4, pixel rows 32-79
    // take part, and scrolling up by 16 fills rows 32-63 from 48-79.
    SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    (c.up ? ScrollPlanesUp : ScrollPlanesDown)(3, 2, 9, 9, 2);
    for (int k = 0; k < 4; ++k)
      for (int row = 0; row < 96; ++row)
        for (int column = 0; column < 12; ++column) {
          // The rows that nothing moves into keep their old bytes: after the first case rows 64-79
          // still show what rows 48-63 now show too.
          const bool moved =
              column >= c.col_first && column <= c.col_last && row >= c.dst_first && row <= c.dst_last;
          ASSERT_EQ(PlaneByte(k, column, row), fill(k, column, moved ? row + c.offset : row))
              << (c.up ? "up" : "down") << " clip " << c.clip[0] << "," << c.clip[1] << " plane " << k
              << " column " << column << " row " << row;
        }
  }
}

TEST_F(DrawingTest, MoveCellBlockCopiesPlanesOwnersAndTextInEveryOrder) {
  const auto plane_fill = [](int k, int column, int row) {
    return static_cast<uint8_t>(row * 5 + column * 11 + k * 64);
  };
  // The value is unique for each cell, so a wrong source cell is noticed. The lowest, 1000h, is
  // above kLive, so copied and untouched cells cannot be confused.
  const auto owner_fill = [](int x, int y) { return static_cast<OwnerWord>(0x1000 + y * 80 + x); };
  const auto char_fill = [](int c, int t) { return static_cast<uint16_t>(0x2000 + t * 80 + c); };
  const auto attr_fill = [](int c, int t) { return static_cast<uint8_t>(c * 3 + t * 7); };
  constexpr OwnerWord kLive = 0x0300;
  struct Case {
    // Source corner, destination corner and size in cells, as passed to the call.
    int sx, sy, dx, dy, w, h;
    int esx, esy, edx, edy, ew, eh;  // after clipping, worked out by hand; ew 0: nothing
    // A text row spans two cell rows, so 3 cell rows move (3 + 1) / 2 = 2 text rows. When a block
    // moves down, the pairing starts from its last row: cell rows 11-12 going to 13-14 give text
    // row 12 / 2 = 6 going to 14 / 2 = 7.
    int ts, td, tn;                  // text rows: first source, first destination, count
  };
  // In the overlapping cases the copy must start at the side towards which the block moves. Moving
  // columns 10-29 to 12-31 from the left would overwrite column 12 before it had been read.
  // Clipping shifts both corners together: dx = -3 turns source column 5 into 8 and width 10 into
  // 7.
  const Case cases[] = {
      {12, 12, 10, 10, 20, 10, 12, 12, 10, 10, 20, 10, 6, 5, 5},  // left to right, top to bottom
      {12, 10, 10, 12, 20, 10, 12, 10, 10, 12, 20, 10, 5, 6, 5},  // left to right, bottom to top
      {10, 12, 12, 10, 20, 10, 10, 12, 12, 10, 20, 10, 6, 5, 5},  // right to left, top to bottom
      {10, 10, 12, 12, 20, 10, 10, 10, 12, 12, 20, 10, 5, 6, 5},  // right to left, bottom to top
      {10, 10, 12, 10, 20, 4, 10, 10, 12, 10, 20, 4, 5, 5, 2},    // along the row: right to left
      {5, 20, -3, 20, 10, 2, 8, 20, 0, 20, 7, 2, 10, 10, 1},      // dx = -3 drops three columns
      {70, 0, 60, 1, 20, 2, 70, 0, 60, 1, 10, 2, 0, 1, 1},        // source cut at column 79
      {-4, 30, 2, 31, 10, 3, 0, 30, 6, 31, 6, 3, 15, 15, 2},      // negative sx
      {0, 2, 0, -3, 5, 10, 0, 5, 0, 0, 5, 7, 2, 0, 4},            // negative dy
      {0, 45, 1, 47, 3, 5, 0, 45, 1, 47, 3, 3, 22, 23, 2},        // destination cut at row 49
      {20, 11, 20, 13, 5, 3, 20, 11, 20, 13, 5, 3, 5, 6, 2},      // odd rows: text by halves
      {30, 11, 31, 13, 4, 2, 30, 11, 31, 13, 4, 2, 6, 7, 1},      // odd rows counted up from the last
      {10, 10, 85, 10, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // beyond the screen
  };
  for (const Case& c : cases) {
    // Everything is written anew for each case, because the move before has changed planes, owners
    // and text.
    for (int k = 0; k < 4; ++k)
      for (int row = 0; row < 400; ++row)
        for (int column = 0; column < 80; ++column)
          mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(row * 80 + column), plane_fill(k, column, row));
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) SetCellOwner(owner_fill(x, y), x, y, x, y);
    // The move takes owners from this saved copy and not from the live map, so it has to be saved
    // before the move. Overwriting the live map afterwards makes the two sources distinguishable.
    SaveOwnerMap();
    SetCellOwner(kLive, 0, 0, 79, 49);
    for (int t = 0; t < kTextRows; ++t)
      for (int col = 0; col < 80; ++col) {
        // A text row is 80 words, 160 bytes, in the character segment and in the attribute segment
        // alike.
        mem::Write16(mem::kTextSeg, static_cast<uint16_t>(t * 160 + col * 2), char_fill(col, t));
        mem::Write16(mem::kAttrSeg, static_cast<uint16_t>(t * 160 + col * 2), attr_fill(col, t));
      }
    SetClipRect(0, 0, 0, 0);  // plays no part

    MoveCellBlock(c.sx, c.sy, c.dx, c.dy, c.w, c.h);

    const std::string what = "move " + std::to_string(c.sx) + "," + std::to_string(c.sy) + " to " +
                             std::to_string(c.dx) + "," + std::to_string(c.dy);
    for (int k = 0; k < 4; ++k)
      for (int row = 0; row < 400; ++row)
        for (int column = 0; column < 80; ++column) {
          // i and j are the position within the clipped destination block. With ew = 0 no i
          // qualifies, so the case beyond the screen expects every byte unchanged.
          const int i = column - c.edx, j = row - 8 * c.edy;
          const bool moved = i >= 0 && i < c.ew && j >= 0 && j < 8 * c.eh;
          ASSERT_EQ(PlaneByte(k, column, row),
                    moved ? plane_fill(k, c.esx + i, 8 * c.esy + j) : plane_fill(k, column, row))
              << what << ": plane " << k << " column " << column << " row " << row;
        }
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) {
        const int i = x - c.edx, j = y - c.edy;
        const bool moved = i >= 0 && i < c.ew && j >= 0 && j < c.eh;
        ASSERT_EQ(GetCellOwner(x, y), moved ? owner_fill(c.esx + i, c.esy + j) : kLive)
            << what << ": owner of cell " << x << "," << y;
      }
    for (int t = 0; t < kTextRows; ++t)
      for (int col = 0; col < 80; ++col) {
        const int i = col - c.edx, j = t - c.td;
        const bool moved = i >= 0 && i < c.ew && j >= 0 && j < c.tn;
        const int src_col = moved ? c.esx + i : col, src_row = moved ? c.ts + j : t;
        const uint16_t off = static_cast<uint16_t>(t * 160 + col * 2);
        ASSERT_EQ(mem::Read16(mem::kTextSeg, off), char_fill(src_col, src_row))
            << what << ": text " << col << "," << t;
        ASSERT_EQ(mem::Read16(mem::kAttrSeg, off), attr_fill(src_col, src_row))
            << what << ": attribute " << col << "," << t;
      }
  }
}

TEST_F(DrawingTest, DisplaySwitches) {
  // Bound once and read after each call, so it has to refer to the live display state.
  const auto& d = machine::Get().display;
  DisplayOn();
  EXPECT_EQ(d.graphics_on, 1);
  DisplayOff();
  EXPECT_EQ(d.graphics_on, 0);
  SetGraphicsMode();
  EXPECT_EQ(d.display_area, 0xC0);
  EnableAnalogColour();
  EXPECT_EQ(d.analog_mode, 1);
}

TEST_F(DrawingTest, DrawingPartlyOffTheScreenNeverWritesBesideIt) {
  struct Area {
    int x1, y1, x2, y2;
  };
  struct Case {
    const char* name;
    std::function<void()> draw;
    int index;
    // Pixels that must show the index, with everything else 0. The XOR frame's area starts at 625,
    // not 624, because the corner pixel is flipped twice, and its index is 8 because only
    // intensity flips on a cleared screen.
    std::vector<Area> drawn;
  };
  // The cases hold references to these two images, so they must stay alive until the loop has run.
  const IconImage icon = SolidIcon(9);
  const CellPattern white = SolidPattern(15);
  const Area screen = {0, 0, 639, 399};
  const std::vector<Case> cases = {
      {"icon at the bottom right",
       [&] { DrawIcon32(kOwnerNoTest, 78, 390, icon); },
       9,
       {{624, 390, 639, 399}}},
      {"icon above the top left", [&] { DrawIcon32(kOwnerNoTest, -2, -20, icon); }, 9, {{0, 0, 15, 11}}},
      {"icon 16 at the right", [&] { DrawIcon16(kWindowA, 79, 0, icon); }, 9, {{632, 0, 639, 15}}},
      {"charger fill", [] { FillHalftoneGrcg(-10, -10, 100, 100, 0xFF); }, 15, {screen}},
      {"pattern fill", [&] { FillPatternGrcg(-10, -10, 100, 100, white); }, 15, {screen}},
      {"direct fill", [] { FillHalftone(-10, -10, 100, 100, 0xFF); }, 15, {screen}},
      {"tiles beside the screen",
       [&] {
         PutTile8(kOwnerNoTest, 80, 0, white);
         PutTile8(kOwnerNoTest, -1, 0, white);
       },
       15,
       {}},
      {"tile over the bottom", [&] { PutTile8(kWindowA, 79, 396, white); }, 15, {{632, 396, 639, 399}}},
      {"cell patterns at the edge",
       [&] {
         // Cell (79, 49) is the last one on the screen. The two calls after it go one column and
         // one row too far and must draw nothing.
         PutCellPattern(kOwnerNoTest, 79, 49, white, kOpStore);
         PutCellPattern(kOwnerNoTest, 80, 49, white, kOpStore);
         PutCellPattern(kOwnerNoTest, 0, 50, white, kOpStore);
       },
       15,
       {{632, 392, 639, 399}}},
      {"long horizontal line",
       [] { DrawHalftoneHLine(kOwnerNoTest, -20, 399, 700, 0xFF); },
       15,
       {{0, 399, 639, 399}}},
      {"long vertical line",
       [] { DrawHalftoneVLine(kOwnerNoTest, 639, -5, 405, 0xFF); },
       15,
       {{639, 0, 639, 399}}},
      {"solid frame over the corner",
       [] { DrawSolidFrame(kOwnerNoTest, 78, 395, 85, 410, 15); },
       15,
       {{624, 395, 639, 395}, {624, 396, 624, 399}}},
      {"XOR frame over the corner",
       [] { DrawXorFrame(78, 395, 85, 410); },
       8,
       {{625, 395, 639, 395}, {624, 396, 624, 399}}},
  };
  for (const Case& c : cases) {
    ClearGraphics();
    // Some cases draw as kWindowA and would be refused on cells left to another owner.
    SetCellOwner(kOwnerFree, 0, 0, 79, 49);
    // The requested clip reaches past all four screen edges, so a drawing that stays on the screen
    // does not owe it to a tight clip.
    SetClipRect(-10, -10, 100, 100);
    c.draw();
    // The whole screen is compared because a column too far right does not vanish: byte 80 of row
    // 0 is byte 0 of row 1.
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x) {
        bool in = false;
        for (const Area& a : c.drawn) in = in || (x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2);
        ASSERT_EQ(Pixel(x, y), in ? c.index : 0) << c.name << " at " << x << "," << y;
      }
    // A row too far down lands at offset 400 * 80 = 32000 or later, where no pixel shows it, so
    // these bytes are checked directly.
    for (int k = 0; k < 4; ++k)
      for (uint32_t off = mem::kPlaneShown; off < mem::kPlaneBytes; ++off)
        ASSERT_EQ(mem::Read8(mem::kPlaneSeg[k], static_cast<uint16_t>(off)), 0)
            << c.name << ": unshown byte " << off;
  }
}

}  // namespace
