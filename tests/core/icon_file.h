// Icon files made for the tests: one 32x32 picture in 16 colours, in the byte layout of the
// icon file, header and palette included.
#pragma once
#include <cstdint>
#include <string>

struct IconPicture {
  uint8_t index[32][32];     // [y][x], top row first
  bool transparent[32][32];  // [y][x]
};

inline std::string MakeIconFile(const IconPicture& p) {
  std::string f(766, '\0');
  const auto put16 = [&](size_t at, unsigned v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  };
  const auto put32 = [&](size_t at, unsigned v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put16(2, 1);  // directory: an icon, one image
  put16(4, 1);
  f[6] = 32;  // entry: 32 x 32, 16 colours, one plane, 4 bits, 744 bytes from offset 22
  f[7] = 32;
  f[8] = 16;
  put16(10, 1);
  put16(12, 4);
  put32(14, 744);
  put32(18, 22);
  put32(22, 40);  // bitmap header: 32 wide, 64 high (pixels and mask), 4 bits, 640 bytes
  put32(26, 32);
  put32(30, 64);
  put16(34, 1);
  put16(36, 4);
  put32(42, 640);
  for (int i = 0; i < 16; ++i) put32(62 + 4 * static_cast<size_t>(i), i * 0x111111u);  // a grey ramp
  for (int y = 0; y < 32; ++y) {
    const size_t row = 31 - static_cast<size_t>(y);  // stored bottom-up
    for (int x = 0; x < 32; ++x) {
      char& px = f[126 + row * 16 + static_cast<size_t>(x / 2)];
      px = static_cast<char>(px | (x % 2 ? p.index[y][x] : p.index[y][x] << 4));
      if (p.transparent[y][x]) {
        char& m = f[638 + row * 4 + static_cast<size_t>(x / 8)];
        m = static_cast<char>(m | 0x80 >> (x % 8));
      }
    }
  }
  return f;
}
