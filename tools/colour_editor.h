// The colour-scheme editor CLS_TOOL_COLOR: the sixteen palette levels on spinners, the nine
// element codes picked from a grid of 81 dithered codes and shown on a miniature desktop, and
// the named schemes (tools/colour_schemes.h) registered, deleted and made current. Every level
// it changes is programmed at once, so the whole screen shows the palette being edited.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "core/drawing.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "tools/colour_schemes.h"

inline constexpr uint8_t kElementListNumber = 1;
inline constexpr uint8_t kSchemeComboNumber = 2;

// The instance block; its MemHandle is the window's user value.
struct ColorEditorData {
  WindowHandle self;
  int16_t index;          // the palette entry on the spinners
  SchemeLevels levels;    // the palette being edited, as programmed
  int16_t element;        // the current element (ColourRoles order)
  int16_t code;           // and its code
  ColourRoles codes;      // the element codes being edited
  MemHandle schemes;      // the ColorScheme records, kNoHandle for none
  int16_t count;
  int16_t current;        // the scheme loaded as the current one, -1 none
  int16_t modified;       // schemes registered or deleted since loading
  SchemeLevels saved;     // the palette at loading, put back when the editor closes unsaved
  int16_t saved_by_ok;    // OK has written the file: closing leaves the palette to it
};
static_assert(std::is_trivially_copyable_v<ColorEditorData>);

// The grid's codes row by row: the high nibble from the row, the low one from the column, both
// from F, D, C, 7, 5, 4, 3, 1, 0, the nibbles whose plane pairs are each full, half or off.
inline constexpr int kGridSide = 9;
inline constexpr std::array<ColourCode, kGridSide * kGridSide> ColorEditorGrid = [] {
  constexpr uint8_t nibbles[kGridSide] = {0xF, 0xD, 0xC, 0x7, 0x5, 0x4, 0x3, 0x1, 0x0};
  std::array<ColourCode, kGridSide * kGridSide> grid{};
  for (int r = 0; r < kGridSide; ++r)
    for (int c = 0; c < kGridSide; ++c) grid[r * kGridSide + c] = static_cast<ColourCode>(nibbles[r] << 4 | nibbles[c]);
  return grid;
}();

// The code whose plane pairs repeat the bits of palette index n: 1 gives 03h, 15 gives FFh.
constexpr ColourCode SolidCode(int n) {
  ColourCode code = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (n >> bit & 1) code = static_cast<ColourCode>(code | 3 << (2 * bit));
  return code;
}

// The grid code under a press at (px, py) in the window at (x, y), if any.
std::optional<ColourCode> GridCodeAt(int x, int y, int px, int py);
// The code a step of the grid bars gives: control 15 walks the grid by rows, 16 by columns;
// scroll code bit 0 steps back, else bit 1 forward. A code outside the grid starts at (0, 0).
ColourCode StepGridCode(uint8_t control, ColourCode code, uint8_t scroll_code);

int32_t ColorEditorProc(MessageFrame frame);
