// The composed screen as a PNG image: 8-bit palette indices (8-bit RGB past 256 colours),
// each 4-bit level v stored as v * 17.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/compose.h"

namespace png {

// Encodes kScreenWidth x kScreenHeight composed pixels as the bytes of a PNG file; empty
// when compression fails.
std::vector<uint8_t> Encode(const display::Pixel* screen);

// Writes the composed pixels to path as a PNG file; false with a message in *error.
bool Write(const std::string& path, const display::Pixel* screen, std::string* error);

}  // namespace png
