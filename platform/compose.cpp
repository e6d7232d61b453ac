#include "platform/compose.h"

#include <array>
#include <cstring>

#include "platform/glyph_rom.h"

namespace display {
namespace {

constexpr uint32_t kPlaneBase[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};

// Spread[k][b]: the bits of plane byte b as bit k of eight 4-bit palette indices, the
// leftmost pixel in the lowest nibble; OR-ing the four planes' entries gives eight indices.
struct SpreadTables {
  std::array<std::array<uint32_t, 256>, 4> t{};
  constexpr SpreadTables() {
    for (int k = 0; k < 4; ++k)
      for (int b = 0; b < 256; ++b) {
        uint32_t v = 0;
        for (int i = 0; i < 8; ++i)
          if (b & (0x80 >> i)) v |= 1u << (4 * i + k);
        t[k][b] = v;
      }
  }
};
constexpr SpreadTables kSpread;

Pixel Rgb(int r, int g, int b) { return static_cast<Pixel>((r & 15) << 8 | (g & 15) << 4 | (b & 15)); }

// The pixel pattern of one text cell's row, as the CRT shows it with the cell's attribute.
uint8_t TextRow(uint16_t word, uint8_t attr, int row) {
  uint8_t bits = 0;
  if (attr & 0x01) {  // shown (not secret)
    const uint8_t lo = word & 0xFF, hi = word >> 8;
    if (hi == 0) {
      bits = glyphrom::Ank(lo)[row];
    } else {
      const uint8_t j1 = static_cast<uint8_t>((lo & 0x7F) + 0x20);
      const uint8_t* g = glyphrom::Kanji(j1, hi);
      // Rows 29h-2Bh hold half-width characters: one cell, the glyph in the left half.
      const bool right = (lo & 0x80) && !(j1 >= 0x29 && j1 <= 0x2B);
      bits = g ? g[row * 2 + (right ? 1 : 0)] : 0;
    }
    if ((attr & 0x08) && row == 15) bits = 0xFF;  // underline
    if (attr & 0x10) bits |= 0x80;                  // vertical line
  }
  if (attr & 0x04) bits = static_cast<uint8_t>(~bits);  // reverse
  return bits;
}

void ComposeText(const machine::State& s, Pixel* out) {
  const uint8_t* chars = s.memory + 0xA0000;
  const uint8_t* attrs = s.memory + 0xA2000;
  const bool cursor = s.display.cursor_on;
  const int cursor_cell = s.display.cursor_offset / 2;
  for (int cell = 0; cell < 80 * 25; ++cell) {
    const uint16_t word = static_cast<uint16_t>(chars[cell * 2] | chars[cell * 2 + 1] << 8);
    const uint8_t attr = attrs[cell * 2];
    const bool has_cursor = cursor && cell == cursor_cell;
    if (word == 0x20 && !(attr & 0x1C) && !has_cursor) continue;  // a plain blank shows nothing
    const Pixel colour = TextColour(attr >> 5);
    Pixel* p = out + (cell / 80) * 16 * kScreenWidth + (cell % 80) * 8;
    for (int row = 0; row < 16; ++row, p += kScreenWidth) {
      uint8_t bits = TextRow(word, attr, row);
      if (has_cursor) bits = static_cast<uint8_t>(~bits);
      if (!bits) continue;
      for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) p[i] = colour;
    }
  }
}

}  // namespace

Pixel TextColour(int colour) {
  return Rgb(colour & 2 ? 15 : 0, colour & 4 ? 15 : 0, colour & 1 ? 15 : 0);
}

Pixel PaletteColour(const machine::State& s, int i) {
  const auto& d = s.display;
  if (d.analog_mode) return Rgb(d.palette[i][1], d.palette[i][2], d.palette[i][0]);
  // Digital mode: eight colours from the planes blue, red, green; ports A8h-AEh hold
  // entries (3,7), (2,6), (1,5), (0,4), each nibble green-red-blue.
  static constexpr int kReg[8] = {3, 2, 1, 0, 3, 2, 1, 0};
  const int e = i & 7;
  const uint8_t reg = d.digital_palette[kReg[e]];
  const int c = e < 4 ? reg >> 4 : reg & 0x0F;
  return Rgb(c & 2 ? 15 : 0, c & 4 ? 15 : 0, c & 1 ? 15 : 0);
}

int PlaneIndexAt(const machine::State& s, int x, int y) {
  const uint32_t off = static_cast<uint32_t>(y * 80 + x / 8);
  const int bit = 7 - (x & 7);
  int index = 0;
  for (int k = 0; k < 4; ++k) index |= ((s.memory[kPlaneBase[k] + off] >> bit) & 1) << k;
  return index;
}

void ComposeScreen(const machine::State& s, Pixel* out) {
  if (s.display.graphics_on) {
    // Pair[n]: the two pixels of palette indices (n & 15, n >> 4), first in the low half.
    std::array<Pixel, 16> colour;
    for (int i = 0; i < 16; ++i) colour[i] = PaletteColour(s, i);
    std::array<uint32_t, 256> pair;
    for (int n = 0; n < 256; ++n) pair[n] = colour[n & 15] | static_cast<uint32_t>(colour[n >> 4]) << 16;
    const uint8_t* b = s.memory + kPlaneBase[0];
    const uint8_t* r = s.memory + kPlaneBase[1];
    const uint8_t* g = s.memory + kPlaneBase[2];
    const uint8_t* e = s.memory + kPlaneBase[3];
    for (uint32_t off = 0; off < 32000; ++off) {
      const uint32_t v = kSpread.t[0][b[off]] | kSpread.t[1][r[off]] | kSpread.t[2][g[off]] | kSpread.t[3][e[off]];
      const uint32_t px[4] = {pair[v & 0xFF], pair[(v >> 8) & 0xFF], pair[(v >> 16) & 0xFF], pair[v >> 24]};
      std::memcpy(out + off * 8, px, sizeof px);
    }
  } else {
    std::memset(out, 0, sizeof(Pixel) * kScreenWidth * kScreenHeight);
  }
  if (s.display.text_on) ComposeText(s, out);
}

}  // namespace display
