// A fresh program with the graphics service on a fresh screen, for the tile painters: pixel
// and cell readers, the painting window's handle, and what a relief picture must look like.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/graphics.h"
#include "platform/compose.h"
#include "tests/core/fresh_program.h"
#include "tests/core/screen_fixture.h"
#include "tests/window/relief_rules.h"
#include "window/shadow_overlap.h"
#include "window/tile_painters.h"

// The painting window and another one.
inline constexpr WindowHandle kPainter = static_cast<WindowHandle>(0x0100'0400);
inline constexpr OwnerWord kPainterOwner = 0x0100;
inline constexpr OwnerWord kOtherOwner = 0x0200;

class TileTest : public FreshProgram {
 protected:
  void SetUp() override {
    FreshProgram::SetUp();
    clock::UseVirtualTime(0);
    ResetScreenLayer();
    InstallShadowOverlap(nullptr);
    ASSERT_EQ(RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc), SVC_GRAPHICS);
  }

  static int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

  // Frees the cells of the pixel rectangle, as the repaint does before it paints.
  static void FreeCells(int x1, int y1, int x2, int y2) { SetCellOwner(kOwnerFree, x1 / 8, y1 / 8, x2 / 8, y2 / 8); }

  // Paints the pixel rectangle in index i by direct plane writes.
  static void Prefill(int x1, int y1, int x2, int y2, int i) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        const auto off = static_cast<uint16_t>(y * 80 + x / 8);
        const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
        for (int k = 0; k < 4; ++k) {
          const uint8_t b = mem::Read8(mem::kPlaneSeg[k], off);
          mem::Write8(mem::kPlaneSeg[k], off, static_cast<uint8_t>((i >> k) & 1 ? b | bit : b & ~bit));
        }
      }
  }

  // Every byte of the four planes, the text screen and the owner map.
  static std::vector<uint8_t> Screen() {
    const machine::State& m = machine::Get();
    std::vector<uint8_t> s(m.memory + 0xA0000, m.memory + 0xE8000);
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) {
        s.push_back(static_cast<uint8_t>(GetCellOwner(x, y)));
        s.push_back(static_cast<uint8_t>(GetCellOwner(x, y) >> 8));
      }
    return s;
  }

  // The 8x8 pixels of a cell, row by row.
  static std::vector<int> CellPixels(int column, int row) {
    std::vector<int> v;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) v.push_back(Pixel(8 * column + c, 8 * row + r));
    return v;
  }

  // What a relief tile in colour looks like at cell (column, row).
  static std::vector<int> ExpectedTile(const ReliefTile& t, ColourCode colour, int column, int row) {
    std::vector<int> v;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        v.push_back(ReliefIndex(colour, 8 * column + c, 8 * row + r, TileHighlight(t, c, r), TileShadow(t, c, r)));
    return v;
  }
};
