#include "platform/frontend/png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace png {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(n + 4))));
}

}  // namespace

std::vector<uint8_t> Encode(const display::Pixel* screen) {
  constexpr int w = display::kScreenWidth, h = display::kScreenHeight;
  constexpr size_t row_bytes = 1 + 3 * w;  // filter type 0, then RGB triples
  std::vector<uint8_t> raw(row_bytes * h);
  for (int y = 0; y < h; ++y) {
    uint8_t* r = raw.data() + y * row_bytes;
    *r++ = 0;
    for (int x = 0; x < w; ++x) {
      const display::Pixel p = screen[y * w + x];
      *r++ = static_cast<uint8_t>((p >> 8 & 15) * 17);
      *r++ = static_cast<uint8_t>((p >> 4 & 15) * 17);
      *r++ = static_cast<uint8_t>((p & 15) * 17);
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
    return {};

  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  // Width, height, bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  const uint8_t ihdr[13] = {0, 0, w >> 8, w & 0xFF, 0, 0, h >> 8, h & 0xFF, 8, 2, 0, 0, 0};
  Chunk(out, "IHDR", ihdr, sizeof ihdr);
  Chunk(out, "IDAT", packed.data(), packed_size);
  Chunk(out, "IEND", nullptr, 0);
  return out;
}

bool Write(const std::string& path, const display::Pixel* screen, std::string* error) {
  const std::vector<uint8_t> bytes = Encode(screen);
  if (bytes.empty()) {
    *error = path + ": cannot compress the screenshot";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = path + ": cannot write the screenshot: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int saved = errno;
  if (std::fclose(f) != 0 || !written) {
    *error = path + ": cannot write the screenshot: " + std::strerror(written ? errno : saved);
    return false;
  }
  return true;
}

}  // namespace png
