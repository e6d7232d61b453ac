#include "platform/compose.h"

#include <immintrin.h>

#include <array>
#include <cstring>

#include "platform/glyph_rom.h"
#include "platform/mem.h"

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

constexpr uint32_t kBandBytes = 80 * machine::kBandLines;

// Plane bytes first to end through the palette, 8 pixels per byte column, with tables.
void ComposePlanesScalar(const uint8_t* const plane[4], const Pixel colour[16], uint32_t first, uint32_t end,
                         Pixel* out) {
  // Pair[n]: the two pixels of palette indices (n & 15, n >> 4), first in the low half.
  std::array<uint32_t, 256> pair;
  for (int n = 0; n < 256; ++n) pair[n] = colour[n & 15] | static_cast<uint32_t>(colour[n >> 4]) << 16;
  for (uint32_t off = first; off < end; ++off) {
    const uint32_t v = kSpread.t[0][plane[0][off]] | kSpread.t[1][plane[1][off]] |
                       kSpread.t[2][plane[2][off]] | kSpread.t[3][plane[3][off]];
    const uint64_t px[2] = {pair[v & 0xFF] | uint64_t{pair[(v >> 8) & 0xFF]} << 32,
                            pair[(v >> 16) & 0xFF] | uint64_t{pair[v >> 24]} << 32};
    std::memcpy(out + off * 8, px, sizeof px);
  }
}

// The same, 32 pixels at a time: each plane byte is spread over eight lanes and tested
// against its bit, the four planes OR-ed into indices, and the indices looked up by shuffle.
__attribute__((target("avx2"))) void ComposePlanesAvx2(const uint8_t* const plane[4], const Pixel colour[16],
                                                        uint32_t first, uint32_t end, Pixel* out) {
  alignas(16) uint8_t lo[16], hi[16];
  for (int i = 0; i < 16; ++i) {
    lo[i] = static_cast<uint8_t>(colour[i] & 0xFF);
    hi[i] = static_cast<uint8_t>(colour[i] >> 8);
  }
  // Shuffles work within each 128-bit half, so the tables and the plane bytes sit in both.
  const __m256i lo_tab = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo)));
  const __m256i hi_tab = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi)));
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);  // the leftmost pixel in the lowest lane
  constexpr int64_t kEight = 0x0101010101010101;
  __m256i spread[4];  // eight lanes each of bytes 4j, 4j + 1 (lower half), 4j + 2, 4j + 3 (upper)
  for (int j = 0; j < 4; ++j)
    spread[j] = _mm256_set_epi64x(kEight * (4 * j + 3), kEight * (4 * j + 2), kEight * (4 * j + 1), kEight * (4 * j));
  const __m256i weight[4] = {_mm256_set1_epi8(1), _mm256_set1_epi8(2), _mm256_set1_epi8(4), _mm256_set1_epi8(8)};
  for (uint32_t off = first; off < end; off += 16) {
    __m256i p[4];
    for (int k = 0; k < 4; ++k)
      p[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane[k] + off)));
    for (int j = 0; j < 4; ++j) {
      __m256i index = _mm256_setzero_si256();
      for (int k = 0; k < 4; ++k) {
        const __m256i b = _mm256_and_si256(_mm256_shuffle_epi8(p[k], spread[j]), bit);
        index = _mm256_or_si256(index, _mm256_and_si256(_mm256_cmpeq_epi8(b, bit), weight[k]));
      }
      const __m256i l = _mm256_shuffle_epi8(lo_tab, index), h = _mm256_shuffle_epi8(hi_tab, index);
      const __m256i first_half = _mm256_unpacklo_epi8(l, h), second_half = _mm256_unpackhi_epi8(l, h);
      Pixel* o = out + (off + 4 * j) * 8;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(first_half, second_half, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16),
                          _mm256_permute2x128_si256(first_half, second_half, 0x31));
    }
  }
}

// Mask[b]: 8 pixels, FFFFh where bit b is set, leftmost pixel first.
struct MaskTable {
  alignas(16) std::array<std::array<uint16_t, 8>, 256> t{};
  constexpr MaskTable() {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) t[b][i] = (b & (0x80 >> i)) ? 0xFFFF : 0;
  }
};
constexpr MaskTable kMask;

// The glyph rows of one text cell as the CRT takes them: 16 bytes, stride 1 or 2.
const uint8_t* CellGlyph(uint16_t word, int* stride) {
  const uint8_t lo = word & 0xFF, hi = word >> 8;
  *stride = 1;
  if (hi == 0) return glyphrom::Ank(lo);
  const uint8_t j1 = static_cast<uint8_t>((lo & 0x7F) + 0x20);
  const uint8_t* g = glyphrom::Kanji(j1, hi);
  if (!g) return nullptr;
  *stride = 2;
  // Rows 29h-2Bh hold half-width characters: one cell, the glyph in the left half.
  const bool right = (lo & 0x80) && !(j1 >= 0x29 && j1 <= 0x2B);
  return g + (right ? 1 : 0);
}

// The text rows first to last laid over out.
void ComposeText(const machine::State& s, int first, int last, Pixel* out) {
  const uint8_t* chars = s.memory + 0xA0000;
  const uint8_t* attrs = s.memory + 0xA2000;
  const int cursor_cell = s.display.cursor_on ? s.display.cursor_offset / 2 : -1;
  for (int cell = first * 80; cell < (last + 1) * 80; ++cell) {
    const uint16_t word = static_cast<uint16_t>(chars[cell * 2] | chars[cell * 2 + 1] << 8);
    const uint8_t attr = attrs[cell * 2];
    const bool cursor = cell == cursor_cell;
    if (word == 0x20 && !(attr & 0x1C) && !cursor) continue;  // a plain blank shows nothing
    int stride = 1;
    const uint8_t* glyph = (attr & 0x01) ? CellGlyph(word, &stride) : nullptr;  // bit 0: not secret
    const uint8_t invert = static_cast<uint8_t>(((attr & 0x04) ? 0xFF : 0) ^ (cursor ? 0xFF : 0));
    const uint8_t vline = (attr & 0x11) == 0x11 ? 0x80 : 0;
    const __m128i colour = _mm_set1_epi16(static_cast<short>(TextColour(attr >> 5)));
    Pixel* p = out + (cell / 80) * 16 * kScreenWidth + (cell % 80) * 8;
    for (int row = 0; row < 16; ++row, p += kScreenWidth) {
      uint8_t bits = glyph ? glyph[row * stride] : 0;
      if ((attr & 0x09) == 0x09 && row == 15) bits = 0xFF;  // underline
      bits = static_cast<uint8_t>((bits | vline) ^ invert);  // a blank row stores the old pixels: no branch to miss
      const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMask.t[bits].data()));
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_or_si128(_mm_andnot_si128(mask, old), _mm_and_si128(mask, colour)));
    }
  }
}

// What the bands of one composition share.
struct Frame {
  const machine::State& s;
  Pixel colour[16];
  const uint8_t* plane[4];
  bool vector_unit;
  explicit Frame(const machine::State& state, bool vector) : s(state), vector_unit(vector) {
    for (int i = 0; i < 16; ++i) colour[i] = PaletteColour(s, i);
    for (int k = 0; k < 4; ++k) plane[k] = s.memory + kPlaneBase[k];
  }
  // Graphics bands first to last.
  void Graphics(int first, int last, Pixel* out) const {
    const uint32_t from = static_cast<uint32_t>(first) * kBandBytes, to = static_cast<uint32_t>(last + 1) * kBandBytes;
    if (!s.display.graphics_on)
      std::memset(out + from * 8, 0, sizeof(Pixel) * (to - from) * 8);
    else if (vector_unit)
      ComposePlanesAvx2(plane, colour, from, to, out);
    else
      ComposePlanesScalar(plane, colour, from, to, out);
  }
  // Bands first to last whole, each while its pixels are still in the cache.
  void Bands(int first, int last, Pixel* out) const {
    for (int b = first; b <= last; ++b) {
      Graphics(b, b, out);
      if (s.display.text_on) ComposeText(s, b, b, out);
    }
  }
};

bool VectorUnit() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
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

void ComposeGraphics(const machine::State& s, Pixel* out, bool vector_unit) {
  Frame(s, vector_unit).Graphics(0, machine::kBands - 1, out);
}

void ComposeScreen(const machine::State& s, Pixel* out) { Frame(s, VectorUnit()).Bands(0, machine::kBands - 1, out); }

int ComposeChanged(const machine::State& s, Pixel* out, Composed* composed) {
  const Frame frame(s, VectorUnit());
  const bool known = composed->valid && composed->instance == s.instance;
  composed->valid = true;
  composed->instance = s.instance;
  int count = 0;
  for (int b = 0; b < machine::kBands;) {
    // A run of changed bands; each mark is read before its pixels, so that a write made
    // while they are composed leaves the band to be composed again.
    int end = b;
    for (; end < machine::kBands; ++end) {
      const uint32_t g = s.band_generation[end].load(std::memory_order_acquire);
      if (known && g == composed->band[end]) break;
      composed->band[end] = g;
    }
    if (end > b) {
      frame.Bands(b, end - 1, out);
      count += end - b;
    }
    b = end + 1;
  }
  return count;
}

}  // namespace display
