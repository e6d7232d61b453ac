// A converted 32x32 icon in the layout that the charger's icon primitives draw.
#pragma once
#include <cstdint>
#include <type_traits>

// Four planes (blue, red, green, intensity), each 32 rows of 4 bytes, top row first, the
// leftmost pixel in bit 7; then the mask in the same shape, 1 = transparent.
struct IconImage {
  uint8_t plane[4][128];
  uint8_t mask[128];
};

static_assert(sizeof(IconImage) == 640);
static_assert(std::is_trivially_copyable_v<IconImage>);
