/*
 * Packs a composed screen into a complete PNG in memory, then writes it out. Encode first tries
 * palette rows and falls back to RGB rows, deflates the result and wraps it in chunks. Write opens
 * the file only once the bytes exist, so a failed compression leaves a file already there
 * untouched.
 */
#include "platform/frontend/png.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace png {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, while the CRC covers type and data, which is why start
// is taken after the length is written. data may be null when n is 0.
void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(n + 4))));
}

// Takes the 4 bits of p at shift and spreads 0-15 over 0-255: for F80h, shifts 8, 4 and 0 give
// 255, 136 and 0.
uint8_t Level(display::Pixel p, int shift) { return static_cast<uint8_t>((p >> shift & 15) * 17); }

// The rows as palette indices, each after its filter byte; false when the screen holds
// more than 256 colours.
bool IndexedRows(const display::Pixel* screen, std::vector<uint8_t>* raw, std::vector<uint8_t>* palette) {
  constexpr int w = display::kScreenWidth, h = display::kScreenHeight;
  std::array<int16_t, 4096> index;  // Pixel -> palette index, -1 while unseen
  index.fill(-1);
  raw->resize(static_cast<size_t>(1 + w) * h);
  uint8_t* r = raw->data();
  for (int y = 0; y < h; ++y) {
    *r++ = 0;
    for (int x = 0; x < w; ++x) {
      // The mask keeps p inside the 4096 entries of index.
      const display::Pixel p = screen[y * w + x] & 0xFFF;
      if (index[p] < 0) {
        // Tested before adding, so 256 colours fit and the 257th fails. Encode then lets RgbRows
        // overwrite the rows.
        if (palette->size() == 3 * 256) return false;
        index[p] = static_cast<int16_t>(palette->size() / 3);
        palette->insert(palette->end(), {Level(p, 8), Level(p, 4), Level(p, 0)});
      }
      *r++ = static_cast<uint8_t>(index[p]);
    }
  }
  return true;
}

void RgbRows(const display::Pixel* screen, std::vector<uint8_t>* raw) {
  constexpr int w = display::kScreenWidth, h = display::kScreenHeight;
  raw->resize(static_cast<size_t>(1 + 3 * w) * h);
  uint8_t* r = raw->data();
  for (int y = 0; y < h; ++y) {
    *r++ = 0;
    for (int x = 0; x < w; ++x) {
      const display::Pixel p = screen[y * w + x];
      *r++ = Level(p, 8);
      *r++ = Level(p, 4);
      *r++ = Level(p, 0);
    }
  }
}

}  // namespace

std::vector<uint8_t> Encode(const display::Pixel* screen) {
  constexpr int w = display::kScreenWidth, h = display::kScreenHeight;
  // A composed screen has at most 24 colours: a palette and a byte per pixel deflate a
  // third of what RGB would.
  std::vector<uint8_t> raw, palette;
  const bool indexed = IndexedRows(screen, &raw, &palette);
  if (!indexed) RgbRows(screen, &raw);
  // compressBound gives room for the worst case; compress2 then sets packed_size to the bytes
  // really used, so IDAT takes packed_size and not packed.size().
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
    return {};

  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  // Width, height, bit depth 8, colour type 3 (palette) or 2 (RGB), deflate, adaptive
  // filtering, no interlace.
  const uint8_t colour_type = indexed ? 3 : 2;
  // Sizes are big-endian: 640 becomes 0, 0, 2, 128 and 400 becomes 0, 0, 1, 144.
  const uint8_t ihdr[13] = {0, 0, w >> 8, w & 0xFF, 0, 0, h >> 8, h & 0xFF, 8, colour_type, 0, 0, 0};
  Chunk(out, "IHDR", ihdr, sizeof ihdr);
  if (indexed) Chunk(out, "PLTE", palette.data(), palette.size());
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
  // Kept because fclose may change errno before the message is made.
  const int saved = errno;
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // fail only here.
  if (std::fclose(f) != 0 || !written) {
    *error = path + ": cannot write the screenshot: " + std::strerror(written ? errno : saved);
    return false;
  }
  return true;
}

}  // namespace png
