// What the monitor shows: the graphics planes through the palette with the text screen and
// its cursor laid over them. Both front ends and the tests use this one composition.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace display {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;

// A pixel as 4 bits each of red, green and blue (0RGB), which the PC-98's palette fills exactly.
using Pixel = uint16_t;

// Composes the whole screen into out, kScreenWidth x kScreenHeight pixels, row by row.
void ComposeScreen(const machine::State& s, Pixel* out);

// What a front end composed last: the machine, and each band's generation then.
struct Composed {
  bool valid = false;
  uint64_t instance = 0;
  uint32_t band[machine::kBands] = {};
};

// Composes again the bands of out that changed since *composed recorded them (every band
// for a machine it did not record), and records them; answers how many it composed.
int ComposeChanged(const machine::State& s, Pixel* out, Composed* composed);

// The same by the AVX2 path or the portable one (tests compare both).
void ComposeScreen(const machine::State& s, Pixel* out, bool vector_unit);

// The palette index of graphics pixel (x, y), read from the planes.
int PlaneIndexAt(const machine::State& s, int x, int y);

// The colour that palette index i shows now, as a Pixel.
Pixel PaletteColour(const machine::State& s, int i);

// The eight digital text colours (attribute bits 5-7: blue, red, green).
Pixel TextColour(int colour);

}  // namespace display
