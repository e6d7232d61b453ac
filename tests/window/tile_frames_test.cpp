/*
 * Paints window frames, caption bars and title bars onto a fresh screen and compares pixels, text
 * cells and cell owners with what the tile sets and colour codes call for. Several tests first
 * fill the area with an index the painter does not use, or set cell owners, so that a tile drawn
 * or left out wrongly shows. The window frame tests also record the calls to the shadow hook. They
 * rest on ownership: painting claims free cells, so a repeat finds nothing unless the cells are
 * freed again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/window/tile_fixture.h"
#include "window/window_ids.h"

namespace {

// Every set's centre is plain, so that a caption's glyphs can stack on it.
constexpr bool Plain(const ReliefTile& t) {
  // The mask is inverted: a clear bit is shadow, so FFh means a row without any.
  for (int r = 0; r < 8; ++r)
    if (t.highlight[r] != 0 || t.mask[r] != 0xFF) return false;
  return true;
}
static_assert(Plain(kBevelPlainSet[kCentre]) && Plain(kBevelFocusSet[kCentre]) && Plain(kOutlineSet[kCentre]) &&
              Plain(kPopupSet[kCentre]) && Plain(kCaptionSet[kCentre]));

using TileFrames = TileTest;

TEST_F(TileFrames, ColourCodesAndReliefFollowTheCheckerboardRule) {
  struct Case {
    ColourCode colour;
    int even, odd;  // the plain tile's index on even and odd x + y
  };
  // The cases fit two bits of the code to each plane, lowest pair for plane 0: 11 sets the plane
  // on every pixel, 01 only where x + y is even. 10h has 01 in the third pair, hence 4 on even
  // pixels and 0 on odd ones.
  for (const Case& k : {Case{0x0F, 3, 3}, Case{0x05, 3, 0}, Case{0xC0, 8, 8}, Case{0x40, 8, 0}, Case{0x10, 4, 0},
                        Case{0x3F, 7, 7}, Case{0xFF, 15, 15}}) {
    SCOPED_TRACE(k.colour);
    CellPattern plain;
    MakeColourTile(k.colour, &plain);
    // Row 0 highlight, row 1 shadow, row 2 both, the others neither.
    const ReliefTile relief = {{0xFF, 0, 0xFF, 0, 0, 0, 0, 0}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    // Only tiles[1] gets the relief; tiles[0] must stay plain, which shows that a count of 1
    // touches a single tile.
    CellPattern tiles[2];
    ReplicateTile(tiles, plain, 2);
    ColourTileSet(&tiles[1], &relief, 1, k.colour);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        // The leftmost pixel is the top bit of its byte, and plane 0 gives bit 0 of the index: a
        // pixel set in planes 0, 1 and 2 is 7.
        const auto index = [&](const CellPattern& p) {
          int i = 0;
          for (int plane = 0; plane < 4; ++plane) i |= (p.plane[plane][r] >> (7 - c) & 1) << plane;
          return i;
        };
        EXPECT_EQ(index(tiles[0]), (c + r) % 2 ? k.odd : k.even) << c << "," << r;
        EXPECT_EQ(index(tiles[1]), ReliefIndex(k.colour, c, r, r == 0 || r == 2, r == 1 || r == 2)) << c << "," << r;
      }
  }
  // Worked examples: a highlight is palette 15 on 40h and green with intensity on 10h;
  // a pixel in both layers is 0 on a dark code and index & 7 on a light one.
  EXPECT_EQ(ReliefIndex(0x40, 0, 0, true, false), 15);
  EXPECT_EQ(ReliefIndex(0x10, 0, 0, true, false), 12);
  EXPECT_EQ(ReliefIndex(0x10, 0, 0, true, true), 0);
  EXPECT_EQ(ReliefIndex(0x40, 0, 0, true, true), 7);
}

// The bevel plain frame of a 64x24 control at (64, 80) in 3Fh, pixel for pixel.
int BevelPlainPixel(int x, int y) {
  // The order of the tests settles the corners: the sides win over the top and bottom, so (64, 80)
  // is 0 and (127, 103) is 15.
  const int left = 64, top = 80, right = 127, bottom = 103;
  if (x == left) return 0;
  if (x == right) return 15;
  if (y == top) return 15;
  if (y == bottom) return 0;
  return 7;
}

TEST_F(TileFrames, BevelPlainIsExactAndTakesTheCells) {
  FreeCells(64, 80, 127, 103);
  const PixelRect list[] = {{64, 80, 127, 103}};
  ASSERT_EQ(PaintBevelFrame(kPainter, MSG_PAINT, 64, 80, 64, 24, 0x3F, 1, list), 0);
  for (int y = 80; y <= 103; ++y)
    for (int x = 64; x <= 127; ++x) ASSERT_EQ(Pixel(x, y), BevelPlainPixel(x, y)) << x << "," << y;
  for (int r = 10; r <= 12; ++r)
    for (int c = 8; c <= 15; ++c) EXPECT_EQ(GetCellOwner(c, r), kPainterOwner);
  // Any other message is the focus look.
  const auto plain = Screen();
  PaintBevelFrame(kPainter, MSG_PAINT_ACTIVE, 64, 80, 64, 24, 0x3F, 1, list);
  EXPECT_NE(Screen(), plain);
  // Cell (9, 10) is the second along the top edge, so it holds the repeated top tile and not a
  // corner.
  EXPECT_EQ(CellPixels(9, 10), ExpectedTile(kBevelFocusSet[kTop], 0x3F, 9, 10));
}

TEST_F(TileFrames, AListOfTheLowerHalfDrawsNoTopTiles) {
  // Index 5 occurs nowhere in this frame, which uses 0, 7 and 15, so an untouched pixel can be
  // told from a painted one.
  Prefill(64, 80, 127, 111, 5);
  const PixelRect lower[] = {{64, 96, 127, 111}};
  PaintBevelFrame(kPainter, MSG_PAINT, 64, 80, 64, 32, 0x3F, 1, lower);
  for (int y = 80; y <= 95; ++y)
    for (int x = 64; x <= 127; ++x) ASSERT_EQ(Pixel(x, y), 5) << x << "," << y;
  for (int x = 65; x <= 126; ++x) EXPECT_EQ(Pixel(x, 96), 7) << x;  // the inside, not a top row
  EXPECT_EQ(Pixel(64, 96), 0);
  EXPECT_EQ(Pixel(127, 96), 15);
  for (int x = 64; x <= 126; ++x) EXPECT_EQ(Pixel(x, 111), 0) << x;
  EXPECT_EQ(Pixel(127, 111), 15);
}

TEST_F(TileFrames, ACountAboveTenIsReadAsTenAndBadInputDrawsNothing) {
  PixelRect list[12];
  // Single cells with a gap of one cell between them: the tenth starts at x 144 and must be
  // painted, the eleventh at 160, cell column 20, must not.
  for (int i = 0; i < 12; ++i) list[i] = {static_cast<int16_t>(16 * i), 200, static_cast<int16_t>(16 * i + 7), 207};
  PaintOutlineFrame(kPainter, MSG_PAINT, 0, 0, 640, 400, 0xFF, 12, list);
  EXPECT_EQ(Pixel(16 * 9 + 3, 203), 15);
  EXPECT_EQ(Pixel(16 * 10 + 3, 203), 0);
  EXPECT_EQ(GetCellOwner(20, 25), 0);

  const auto before = Screen();
  PaintTileFrame(kPainter, 0, 0, 64, 64, 0x3F, 1, nullptr, kBevelPlainSet);
  PaintCaptionBar(kPainter, MSG_PAINT, 0, 0, 64, 16, 0x3F, 0, list, "A", 0);
  PaintBar(kPainter, 0, 0, 640, 16, 0x3F, -3, list);
  FillRects(kPainter, 5, nullptr, 0x3F);
  EXPECT_EQ(Screen(), before);
  // Coordinates far off the screen are safe.
  const PixelRect far[] = {{-32768, -32768, 32767, 32767}, {32000, 32000, -32000, -32000}};
  // Both ends of the 16-bit range, where adding a width can overflow, and two values near the
  // screen's edges: -9 is no multiple of 8, and 632 is the last cell column.
  for (const int16_t v : {int16_t{-32768}, int16_t{-9}, int16_t{632}, int16_t{32767}}) {
    PaintBevelFrame(kPainter, MSG_PAINT, v, v, 64, 64, 0x3F, 2, far);
    PaintBar(kPainter, v, v, 32767, 16, 0x3F, 2, far);
    PaintTextBar(kPainter, v, v, 48, 16, 0, 0x3F, "AB", 2, far);
    PixelRect out[kRectListSize];
    // A full list means that more client pieces may wait, so the painter is called until it
    // returns fewer. The loop can end because each call claims the cells it reports.
    while (PaintWindowFrame(kPainter, MSG_PAINT, v, v, 32767, 32767, 0x3F, out, 0x3F, "A", 0, 0x3F) == kRectListSize) {
    }
  }
}

// A frame of 64x32 at (64, 64) in 3Fh (index 7, highlight 15, shadow 0) through the set.
class ReliefRoles : public TileTest {
 protected:
  void Paint(const TileSet9& set) {
    const PixelRect list[] = {{64, 64, 127, 95}};
    PaintTileFrame(kPainter, 64, 64, 64, 32, 0x3F, 1, list, set);
  }
  // The pixels along a row or a column of the frame, in from its corners.
  static std::vector<int> Line(int x, int y, int dx, int dy, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(Pixel(x + i * dx, y + i * dy));
    return v;
  }
  // The 48 pixels between the 8 pixel corner tiles, x 72 to 119; Column likewise reads the 16 from
  // y 72 to 87.
  static std::vector<int> Row(int y) { return Line(72, y, 1, 0, 48); }
  static std::vector<int> Column(int x) { return Line(x, 72, 0, 1, 16); }
  static std::vector<int> All(int i, size_t n) { return std::vector<int>(n, i); }
  // Alternates 0 and 7, starting with the given one.
  static std::vector<int> Dotted(size_t n, int first) {
    std::vector<int> v;
    for (size_t i = 0; i < n; ++i) v.push_back((i % 2 == 0) == (first == 0) ? 0 : 7);
    return v;
  }
};

TEST_F(ReliefRoles, FocusIsAShadowRingWithADottedRingInside) {
  Paint(kBevelFocusSet);
  EXPECT_EQ(Row(64), All(0, 48));
  EXPECT_EQ(Row(95), All(0, 48));
  EXPECT_EQ(Column(64), All(0, 16));
  EXPECT_EQ(Column(127), All(0, 16));
  EXPECT_EQ(Row(65), All(15, 48));  // the bevel inside the ring
  // The dots are dark where x + y is odd. Row 67 starts at 72 + 67 = 139 and so with 0; row 92
  // starts at 164 and so with 7.
  EXPECT_EQ(Row(67), Dotted(48, 0));
  EXPECT_EQ(Row(92), Dotted(48, 7));
  EXPECT_EQ(Column(67), Dotted(16, 0));
  EXPECT_EQ(Column(124), Dotted(16, 7));
  EXPECT_EQ(Pixel(96, 80), 7);
}

TEST_F(ReliefRoles, OutlineLightsTheLeftAndBottom) {
  Paint(kOutlineSet);
  EXPECT_EQ(Column(64), All(15, 16));
  EXPECT_EQ(Row(95), All(15, 48));
  EXPECT_EQ(Row(64), All(0, 48));
  EXPECT_EQ(Column(127), All(0, 16));
  // At these two corners the side's colour wins over that of the top or bottom edge.
  EXPECT_EQ(Pixel(64, 64), 15);
  EXPECT_EQ(Pixel(127, 95), 0);
}

TEST_F(ReliefRoles, PopupHasTwoLinesOnEveryEdge) {
  Paint(kPopupSet);
  // Each pair is the outermost line and the one two pixels further in. The first entry spells out
  // std::pair because the braced ones take their type from it.
  for (const auto& line : {std::pair{Row(64), Row(66)}, {Row(95), Row(93)}, {Column(64), Column(66)},
                           {Column(127), Column(125)}}) {
    EXPECT_EQ(line.first, All(0, line.first.size()));
    EXPECT_EQ(line.second, All(0, line.second.size()));
  }
  EXPECT_EQ(Row(65), All(15, 48));
  EXPECT_EQ(Column(126), All(15, 16));
}

TEST_F(ReliefRoles, CaptionHasTwoHighlightRows) {
  SetCellOwner(kPainterOwner, 8, 8, 15, 9);  // the caller gave the bar's cells to the window
  const PixelRect list[] = {{64, 64, 127, 79}};
  PaintCaptionBar(kPainter, MSG_PAINT, 64, 64, 64, 16, 0x3F, 1, list, nullptr, 0);
  for (const int y : {64, 65})
    for (int x = 65; x <= 127; ++x) EXPECT_EQ(Pixel(x, y), 15) << x << "," << y;
  for (int y = 64; y <= 79; ++y) {
    EXPECT_EQ(Pixel(64, y), 0) << y;
    EXPECT_EQ(Pixel(126, y), 15) << y;
    EXPECT_EQ(Pixel(127, y), 15) << y;
  }
  // Stops at 125 because the two lit columns on the right run down through the bottom row.
  for (int x = 64; x <= 125; ++x) EXPECT_EQ(Pixel(x, 79), 0) << x;
  EXPECT_EQ(Pixel(96, 72), 7);
}

TEST_F(TileFrames, CaptionTextGoesToTheTextScreenOneCellIn) {
  FreeCells(64, 64, 191, 79);
  SetCellOwner(kPainterOwner, 8, 8, 23, 9);
  const PixelRect list[] = {{64, 64, 191, 79}};
  PaintCaptionBar(kPainter, MSG_PAINT, 64, 64, 128, 16, 0x3F, 1, list, "AB", 0x0C);
  // Text cells are 8 by 16 pixels, so the bar at (64, 64) starts at cell (8, 4) and its text at
  // column 9.
  EXPECT_EQ(TextCell(9, 4), 'A');
  EXPECT_EQ(TextCell(10, 4), 'B');
  EXPECT_EQ(TextAttr(9, 4), TextAttribute(2));  // red, from the red pair
}

TEST_F(TileFrames, ABarCoveredOnlyAtItsLowerRightEndDrawsOnlyThatTile) {
  SetCellOwner(kPainterOwner, 0, 0, 79, 1);
  const PixelRect all[] = {{0, 0, 639, 15}};
  PaintBar(kPainter, 0, 0, 640, 16, 0x3F, 1, all);
  const std::vector<int> lower_right = CellPixels(79, 1);
  EXPECT_EQ(lower_right, ExpectedTile(kBarSet[kRightLower], 0x3F, 79, 1));
  EXPECT_EQ(CellPixels(0, 0), ExpectedTile(kBarSet[kLeftUpper], 0x3F, 0, 0));
  EXPECT_EQ(CellPixels(40, 1), ExpectedTile(kBarSet[kMiddleLower], 0x3F, 40, 1));

  Prefill(0, 0, 639, 15, 9);
  const PixelRect one[] = {{632, 8, 639, 15}};
  // The single cell (79, 1) lies in the bar's last column and lower row, so the left end, the
  // middle and the upper half must all be skipped.
  PaintBar(kPainter, 0, 0, 640, 16, 0x3F, 1, one);
  EXPECT_EQ(CellPixels(79, 1), lower_right);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 640; ++x)
      if (x < 632 || y < 8) {
        ASSERT_EQ(Pixel(x, y), 9) << x << "," << y;
      }
}

TEST_F(TileFrames, ATextBarDrawsItsEndsAroundOneColumnPerByte) {
  SetCellOwner(kPainterOwner, 10, 2, 15, 3);
  // Text row 1 covers y 16 to 31, the same pixels as the bar, so these letters lie right on top of
  // it.
  DrawTextString(kPainterOwner, 10, 1, "XXXXXX", 0xE1);
  const PixelRect list[] = {{80, 16, 127, 31}};
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    const BarSet& set = pressed ? kTextBarPressedSet : kTextBarSet;
    (pressed ? PaintTextBarPressed : PaintTextBar)(kPainter, 80, 16, 48, 16, 0x00, 0x3F, "ABCD", 1, list);
    EXPECT_EQ(CellPixels(10, 2), ExpectedTile(set[kLeftUpper], 0x3F, 10, 2));
    EXPECT_EQ(CellPixels(10, 3), ExpectedTile(set[kLeftLower], 0x3F, 10, 3));
    EXPECT_EQ(CellPixels(15, 2), ExpectedTile(set[kRightUpper], 0x3F, 15, 2));
    EXPECT_EQ(CellPixels(15, 3), ExpectedTile(set[kRightLower], 0x3F, 15, 3));
    for (int c = 11; c <= 14; ++c) {
      KanjiGlyph g;
      GfxGetGlyph(static_cast<uint16_t>('A' + c - 11), &g, 14);
      const std::vector<int> upper = CellPixels(c, 2), lower = CellPixels(c, 3);
      // The 16 glyph rows span two cells: row 10 is row 2 of the lower one. The plain colour is
      // worked out from screen coordinates, since the checkerboard depends on them.
      for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b) {
          const int seen = (r < 8 ? upper : lower)[(r % 8) * 8 + b];
          const ReliefTile& t = set[r < 8 ? kMiddleUpper : kMiddleLower];
          const int plain = ReliefIndex(0x3F, 8 * c + b, 16 + r, TileHighlight(t, b, r % 8), TileShadow(t, b, r % 8));
          // A set bit in left is ink and a clear bit in left_mask is shade; both show as 0 here,
          // and elsewhere the middle tile shows through.
          const bool ink = g.left[r] >> (7 - b) & 1, shade = !(g.left_mask[r] >> (7 - b) & 1);
          EXPECT_EQ(seen, ink || shade ? 0 : plain) << c << ":" << r << "," << b;
        }
    }
    // The normal title clears the text above it first; the pressed one leaves it.
    if (!pressed) {
      EXPECT_EQ(TextCell(10, 1), ' ');
      DrawTextString(kPainterOwner, 10, 1, "XXXXXX", 0xE1);
    } else {
      EXPECT_EQ(TextCell(10, 1), 'X');
    }
  }
}

// The shadow hook as the repaint will install it: every call and its rectangles.
struct HookCall {
  WindowHandle window;
  std::vector<PixelRect> rects;
};
// Global because the hook is a plain function with no argument for a test object; SetUp empties it
// for each test.
std::vector<HookCall> g_hook_calls;
void RecordShadow(WindowHandle window, int count, const PixelRect* list) {
  // The rectangles are copied, so the record does not depend on the list after the call returns.
  g_hook_calls.push_back({window, std::vector<PixelRect>(list, list + count)});
}

class WindowFrame : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    g_hook_calls.clear();
    // Has to follow the base SetUp, which installs a null hook and would remove the recorder.
    InstallShadowOverlap(RecordShadow);
  }
  void TearDown() override { InstallShadowOverlap(nullptr); }

  // A 160x96 window at (80, 64), every cell free.
  static constexpr int kX = 80, kY = 64, kW = 160, kH = 96;
  static void FreeWindow() { FreeCells(kX, kY, kX + kW - 1, kY + kH - 1); }
  static int Paint(PixelRect* out, ColourCode frame = 0x3F) {
    return PaintWindowFrame(kPainter, MSG_PAINT, kX, kY, kW, kH, 0xFF, out, frame, "  Title  ", 0x00, 0xF3);
  }
};

TEST_F(WindowFrame, OwnedCellsGiveNothing) {
  const auto before = Screen();
  PixelRect out[kRectListSize];
  // No cell was freed beforehand, so the painter finds nothing to claim.
  EXPECT_EQ(Paint(out), 0);
  EXPECT_EQ(Screen(), before);
  EXPECT_TRUE(g_hook_calls.empty());
}

TEST_F(WindowFrame, AFreeWindowGetsItsFrameAndOneClientRectangle) {
  FreeWindow();
  PixelRect out[kRectListSize];
  ASSERT_EQ(Paint(out), 1);
  // The sides and the bottom take 8 pixels and the caption 16, which leaves x 88 to 231 and y 80
  // to 151.
  EXPECT_EQ(out[0].x1, kX + 8);
  EXPECT_EQ(out[0].y1, kY + 16);
  EXPECT_EQ(out[0].x2, kX + 151);
  EXPECT_EQ(out[0].y2, kY + 87);
  for (int r = kY / 8; r < (kY + kH) / 8; ++r)
    for (int c = kX / 8; c < (kX + kW) / 8; ++c) EXPECT_EQ(GetCellOwner(c, r), kPainterOwner) << c << "," << r;
  EXPECT_EQ(Pixel(kX + 40, kY + 40), 15);  // the client colour
  // The side tile takes column 10, the caption starts at 11 and puts its text one cell in, at 12.
  // After the title's two blanks the T lands in column 14.
  EXPECT_EQ(TextCell(kX / 8 + 2, kY / 16), ' ');
  EXPECT_EQ(TextCell(kX / 8 + 4, kY / 16), 'T');
  EXPECT_EQ(Paint(out), 0);
}

TEST_F(WindowFrame, FrameHighlightsAndShadowsFollowTheFrameColour) {
  struct Case {
    ColourCode colour;
    int highlight, edge;  // the side tile's lit column and its outer edge line
  };
  for (const Case& k : {Case{0x3F, 15, 0}, Case{0x03, 9, 0}, Case{0xCC, 15, 2}, Case{0xF3, 15, 5}}) {
    SCOPED_TRACE(k.colour);
    // The previous round claimed these cells, and without freeing them the next colour would not
    // be drawn.
    FreeWindow();
    PixelRect out[kRectListSize];
    Paint(out, k.colour);
    for (int y = kY + 16; y < kY + kH - 8; ++y) {
      EXPECT_EQ(Pixel(kX, y), k.edge) << y;
      EXPECT_EQ(Pixel(kX + 1, y), k.highlight) << y;
      EXPECT_EQ(Pixel(kX + kW - 1, y), k.edge) << y;
    }
    for (int x = kX + 8; x < kX + kW - 8; ++x) {
      EXPECT_EQ(Pixel(x, kY + kH - 1), k.edge) << x;
      EXPECT_EQ(Pixel(x, kY + kH - 7), k.highlight) << x;
    }
  }
}

TEST_F(WindowFrame, TwelveClientPiecesComeTenThenTwoAndTheHookSeesEveryBatch) {
  FreeWindow();
  // The client's cells taken by another window, except twelve that touch nothing free;
  // the caption's cells likewise, with twelve free pieces.
  SetCellOwner(kOtherOwner, kX / 8 + 1, kY / 8, (kX + kW) / 8 - 2, (kY + kH) / 8 - 2);
  for (int i = 0; i < 12; ++i) {
    SetCellOwner(kOwnerFree, kX / 8 + 1 + (i % 6) * 3, kY / 8 + 3 + (i / 6) * 4, kX / 8 + 1 + (i % 6) * 3,
                 kY / 8 + 3 + (i / 6) * 4);
    // Gives (12, 8), (11, 9), (15, 8), (14, 9) and so on: neighbours meet only at corners, so they
    // cannot join into one rectangle.
    SetCellOwner(kOwnerFree, kX / 8 + 2 + (i / 2) * 3 - (i % 2), kY / 8 + (i % 2), kX / 8 + 2 + (i / 2) * 3 - (i % 2),
                 kY / 8 + (i % 2));
  }
  PixelRect out[kRectListSize];
  EXPECT_EQ(Paint(out), 10);
  ASSERT_GE(g_hook_calls.size(), 2u);
  // Ten and two match the twelve caption pieces.
  EXPECT_EQ(g_hook_calls[0].rects.size(), 10u);
  EXPECT_EQ(g_hook_calls[1].rects.size(), 2u);
  // Every claimed frame and caption cell went to the hook once, and nothing of the client.
  std::vector<int> seen(kCellColumns * kCellRows, 0);
  for (const HookCall& call : g_hook_calls) {
    EXPECT_EQ(call.window, kPainter);
    for (const PixelRect& r : call.rects)
      for (int y = r.y1 / 8; y <= r.y2 / 8; ++y)
        for (int x = r.x1 / 8; x <= r.x2 / 8; ++x) ++seen[y * kCellColumns + x];
  }
  for (int y = kY / 8; y < (kY + kH) / 8; ++y)
    for (int x = kX / 8; x < (kX + kW) / 8; ++x) {
      // In cells, the client is columns 11 to 28 and rows 10 to 18. The frame is columns 10 and 29
      // over the full height plus row 19; between them, rows 8 and 9 are the caption, where only
      // the freed cells now belong to the painter.
      const bool client = x > kX / 8 && x < (kX + kW) / 8 - 1 && y >= kY / 8 + 2 && y < (kY + kH) / 8 - 1;
      const bool frame = !client && (y >= kY / 8 + 2 || x == kX / 8 || x == (kX + kW) / 8 - 1);
      const bool caption_piece = !client && !frame && GetCellOwner(x, y) == kPainterOwner;
      EXPECT_EQ(seen[y * kCellColumns + x], frame || caption_piece ? 1 : 0) << x << "," << y;
    }
  g_hook_calls.clear();
  // The first call claimed the frame and the caption, so the last two client pieces come back
  // without another hook call.
  EXPECT_EQ(Paint(out), 2);
  EXPECT_EQ(Paint(out), 0);
  EXPECT_TRUE(g_hook_calls.empty());
}

TEST_F(WindowFrame, TheSearchesStayInsideTheClip) {
  FreeWindow();
  SetClipRect(kX / 8, kY / 8, kX / 8 + 4, (kY + kH) / 8 - 1);
  PixelRect out[kRectListSize];
  ASSERT_EQ(Paint(out), 1);
  // The clip is in cells and its corners are inclusive: column 14 is the last one, and its right
  // pixel is 14 * 8 + 7 = 119, or kX + 39.
  EXPECT_EQ(out[0].x2, kX + 39);
  EXPECT_EQ(GetCellOwner(kX / 8 + 5, kY / 8), kOwnerFree);
  EXPECT_EQ(GetCellOwner(kX / 8 + 4, kY / 8), kPainterOwner);
}

}  // namespace
