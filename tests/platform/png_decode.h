// The screenshots of the headless front end read back: 8-bit palette indices or RGB rows,
// no filter.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pngtest {

inline constexpr int kW = 640, kH = 400;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The first byte is widened to unsigned before its shift, because a value of 0x80 or more moved up
// by 24 would not fit a signed int.
inline uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads a PNG of 8-bit palette indices or RGB rows with no filter, checking the signature
// and every chunk's CRC.
inline testing::AssertionResult DecodePngBytes(const std::vector<uint8_t>& file, std::vector<Rgb>* pixels) {
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin()))
    return testing::AssertionFailure() << "no PNG signature";
  // The compressed stream may be split over several IDAT chunks at arbitrary places, so the pieces
  // are joined before inflating.
  std::vector<uint8_t> idat;
  std::vector<Rgb> palette;
  int colour_type = 0;
  bool end = false;
  // Ends at the IEND chunk, and whatever follows it is not looked at. A file without IEND fails
  // the length check below instead of looping on.
  for (size_t at = 8; !end;) {
    // A chunk has 12 bytes besides its data: length, type and CRC, four each. This check makes the
    // length readable, and the second one covers the data it announces.
    if (at + 12 > file.size()) return testing::AssertionFailure() << "chunk past the end";
    const uint32_t n = Be32(&file[at]);
    if (at + 12 + n > file.size()) return testing::AssertionFailure() << "chunk past the end";
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* data = &file[at + 8];
    // The CRC covers the type and the data but not the length, hence n + 4 bytes from the type on.
    // The stored value follows the data.
    if (crc32(0, &file[at + 4], n + 4) != Be32(data + n)) return testing::AssertionFailure() << type << " CRC";
    if (type == "IHDR") {
      // Width 640 is the bytes 2 and 0x80, height 400 is 1 and 0x90. The colour type is copied
      // from the file so that it matches itself here, and is then limited to 2 for RGB or 3 for
      // palette.
      const uint8_t want[13] = {0, 0, kW >> 8, kW & 0xFF, 0, 0, kH >> 8, kH & 0xFF, 8, data[9], 0, 0, 0};
      if (n != 13 || !std::equal(want, want + 13, data) || (data[9] != 2 && data[9] != 3))
        return testing::AssertionFailure() << "IHDR";
      colour_type = data[9];
    } else if (type == "PLTE") {
      // Three bytes per entry, and an 8-bit index reaches at most 256 entries.
      if (n % 3 || n > 3 * 256) return testing::AssertionFailure() << "PLTE";
      for (uint32_t i = 0; i < n; i += 3) palette.push_back({data[i], data[i + 1], data[i + 2]});
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + n);
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + n;
  }
  if (!colour_type) return testing::AssertionFailure() << "no IHDR";
  if (colour_type == 3 && palette.empty()) return testing::AssertionFailure() << "no PLTE";
  const int bytes = colour_type == 3 ? 1 : 3;
  // Each row starts with a filter byte, so a palette image inflates to 400 * 641 = 256,400 bytes
  // and an RGB one to 400 * 1921 = 768,400.
  std::vector<uint8_t> raw(kH * (1 + bytes * kW));
  uLongf raw_size = raw.size();
  // raw_size goes in as the room available and comes back as the bytes produced. Too much data
  // makes uncompress fail, and too little shows in the size.
  if (uncompress(raw.data(), &raw_size, idat.data(), idat.size()) != Z_OK || raw_size != raw.size())
    return testing::AssertionFailure() << "IDAT does not inflate to 400 rows";
  // The output is replaced, not appended to. After success the pixel at x, y is entry y * 640 + x,
  // but a failure in a later row leaves the rows before it in the vector.
  pixels->clear();
  for (int y = 0; y < kH; ++y) {
    const uint8_t* row = &raw[y * (1 + bytes * kW)];
    if (row[0] != 0) return testing::AssertionFailure() << "row " << y << " filter " << int(row[0]);
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = row + 1 + bytes * x;
      if (bytes == 3) {
        pixels->push_back({p[0], p[1], p[2]});
      } else if (*p < palette.size()) {
        pixels->push_back(palette[*p]);
      } else {
        return testing::AssertionFailure() << "index " << int(*p) << " past the palette";
      }
    }
  }
  return testing::AssertionSuccess();
}

// A file that cannot be opened reads as empty and is reported as having no PNG signature.
inline testing::AssertionResult DecodePng(const std::string& path, std::vector<Rgb>* pixels) {
  std::ifstream f(path, std::ios::binary);
  return DecodePngBytes(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()),
                        pixels);
}

}  // namespace pngtest
