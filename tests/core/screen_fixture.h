// A fresh machine and the screen layer's start state for each test: every cell owned by 0
// (no window), the clip on the whole screen.
#pragma once
#include <gtest/gtest.h>

#include "core/owner_map.h"
#include "platform/clock.h"
#include "platform/compose.h"
#include "platform/host_input.h"
#include "platform/machine.h"
#include "platform/mem.h"

// Owners as (window slot + 1) * 256 + control number.
inline constexpr OwnerWord kWindowA = 0x0100;
inline constexpr OwnerWord kControlA = 0x0101;
inline constexpr OwnerWord kWindowB = 0x0200;

// The screen layer's start state on the machine that is attached now.
inline void ResetScreenLayer() {
  hostinput::MoveHorizon(INT64_MAX);  // no script: drawing times pass freely
  SetCellOwner(0, 0, 0, kCellColumns - 1, kCellRows - 1);
  SaveOwnerMap();
  BuildCoverageMap(0, nullptr);
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
}

// The character word and attribute byte of a text cell.
inline uint16_t TextCell(int column, int text_row) {
  return mem::Read16(mem::kTextSeg, static_cast<uint16_t>(text_row * 160 + column * 2));
}
inline uint8_t TextAttr(int column, int text_row) {
  return mem::Read8(mem::kAttrSeg, static_cast<uint16_t>(text_row * 160 + column * 2));
}

inline int ScreenPixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

// Gives pixel (x, y) palette index i by writing the planes' bytes directly.
inline void SetScreenPixel(int x, int y, int i) {
  const uint16_t off = static_cast<uint16_t>(y * 80 + x / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  for (int k = 0; k < 4; ++k) {
    const uint8_t b = mem::Read8(mem::kPlaneSeg[k], off);
    mem::Write8(mem::kPlaneSeg[k], off, static_cast<uint8_t>((i >> k) & 1 ? b | bit : b & ~bit));
  }
}

// Paints the pixel rectangle x1..x2, y1..y2 (inclusive) in palette index i.
inline void PaintScreenRect(int x1, int y1, int x2, int y2, int i) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetScreenPixel(x, y, i);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    clock::UseVirtualTime(0);
    ResetScreenLayer();
  }

  static int Pixel(int x, int y) { return ScreenPixel(x, y); }
  static void SetPixel(int x, int y, int i) { SetScreenPixel(x, y, i); }
  static void PaintRect(int x1, int y1, int x2, int y2, int i) { PaintScreenRect(x1, y1, x2, y2, i); }
};
