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

// One text row as the pixels of its 16 lines: a bit per pixel where the text shows, and
// each cell's colour (attribute bits 5-7).
struct TextBand {
  uint8_t bits[machine::kBandLines][80];
  uint8_t colour[80];
};

// The 16 glyph rows of one text cell as the CRT takes them, a byte each; none for a code
// outside the kanji generator.
__m128i CellRows(uint16_t word) {
  const uint8_t lo = word & 0xFF, hi = word >> 8;
  if (hi == 0) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphrom::Ank(lo)));
  const uint8_t j1 = static_cast<uint8_t>((lo & 0x7F) + 0x20);
  const uint8_t* g = glyphrom::Kanji(j1, hi);
  if (!g) return _mm_setzero_si128();
  // Rows 29h-2Bh hold half-width characters: one cell, the glyph in the left half.
  const bool right = (lo & 0x80) && !(j1 >= 0x29 && j1 <= 0x2B);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 16));
  if (right) return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
  const __m128i low = _mm_set1_epi16(0x00FF);
  return _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
}

// Text row of band b into *t; false when nothing of it shows.
bool BuildTextBand(const machine::State& s, int b, TextBand* t) {
  const uint8_t* chars = s.memory + 0xA0000;
  const uint8_t* attrs = s.memory + 0xA2000;
  const int cursor_cell = s.display.cursor_on ? s.display.cursor_offset / 2 : -1;
  const __m128i underline = _mm_set_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // the last row
  std::memset(t->bits, 0, sizeof t->bits);
  __m128i any = _mm_setzero_si128();
  for (int col = 0; col < 80; ++col) {
    const int cell = b * 80 + col;
    const uint16_t word = static_cast<uint16_t>(chars[cell * 2] | chars[cell * 2 + 1] << 8);
    const uint8_t attr = attrs[cell * 2];
    const bool cursor = cell == cursor_cell;
    t->colour[col] = attr >> 5;
    if (word == 0x20 && !(attr & 0x1C) && !cursor) continue;  // a plain blank shows nothing
    __m128i rows = (attr & 0x01) ? CellRows(word) : _mm_setzero_si128();  // bit 0: not secret
    if ((attr & 0x09) == 0x09) rows = _mm_or_si128(rows, underline);
    if ((attr & 0x11) == 0x11) rows = _mm_or_si128(rows, _mm_set1_epi8(static_cast<char>(0x80)));  // vertical line
    if (((attr & 0x04) != 0) != cursor) rows = _mm_xor_si128(rows, _mm_set1_epi8(-1));  // reverse, or the cursor
    any = _mm_or_si128(any, rows);
    alignas(16) uint8_t r[machine::kBandLines];
    _mm_store_si128(reinterpret_cast<__m128i*>(r), rows);
    for (int line = 0; line < machine::kBandLines; ++line) t->bits[line][col] = r[line];
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
}

// The text band laid over a band of pixels, one pixel at a time.
void OverlayText(const TextBand& t, Pixel* out) {
  Pixel colour[8];
  for (int i = 0; i < 8; ++i) colour[i] = TextColour(i);
  for (int row = 0; row < machine::kBandLines; ++row)
    for (int col = 0; col < 80; ++col)
      for (int i = 0; i < 8; ++i)
        if (t.bits[row][col] & (0x80 >> i)) out[row * kScreenWidth + col * 8 + i] = colour[t.colour[col]];
}

// Shuffles work within each 128-bit half, so the tables and the source bytes sit in both.
__attribute__((target("avx2"))) inline __m256i BothHalves(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// FFh in each lane whose pixel's bit is set in the byte that spread puts there.
__attribute__((target("avx2"))) inline __m256i Lit(__m256i bytes, __m256i spread, __m256i bit) {
  return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(bytes, spread), bit), bit);
}

// The same, 32 pixels at a time: each plane byte is spread over eight lanes and tested
// against its bit, the four planes gathered into indices, and the indices looked up by shuffle;
// the text band, where there is one, is spread and looked up alike and laid over.
__attribute__((target("avx2"))) void ComposePlanesAvx2(const uint8_t* const plane[4], const Pixel colour[16],
                                                        uint32_t first, uint32_t end, const TextBand* text,
                                                        Pixel* out) {
  alignas(16) uint8_t lo[16], hi[16], text_lo[16] = {}, text_hi[16] = {};
  for (int i = 0; i < 16; ++i) {
    lo[i] = static_cast<uint8_t>(colour[i] & 0xFF);
    hi[i] = static_cast<uint8_t>(colour[i] >> 8);
  }
  for (int i = 0; i < 8; ++i) {
    text_lo[i] = static_cast<uint8_t>(TextColour(i) & 0xFF);
    text_hi[i] = static_cast<uint8_t>(TextColour(i) >> 8);
  }
  const __m256i lo_tab = BothHalves(lo), hi_tab = BothHalves(hi);
  const __m256i text_lo_tab = BothHalves(text_lo), text_hi_tab = BothHalves(text_hi);
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);  // the leftmost pixel in the lowest lane
  constexpr int64_t kEight = 0x0101010101010101;
  __m256i spread[4];  // eight lanes each of bytes 4j, 4j + 1 (lower half), 4j + 2, 4j + 3 (upper)
  for (int j = 0; j < 4; ++j)
    spread[j] = _mm256_set_epi64x(kEight * (4 * j + 3), kEight * (4 * j + 2), kEight * (4 * j + 1), kEight * (4 * j));
  for (uint32_t off = first; off < end; off += 16) {
    __m256i p[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) p[k] = BothHalves(plane[k] + off);
    const uint32_t line = (off - first) / 80, col = (off - first) % 80;
    const __m256i text_bits = text ? BothHalves(text->bits[line] + col) : __m256i{};
    const __m256i text_colour = text ? BothHalves(text->colour + col) : __m256i{};
    for (int j = 0; j < 4; ++j) {
      // Intensity first, doubled on: each plane's lit lanes (FFh, that is -1) subtract to a 1 bit.
      __m256i index = _mm256_setzero_si256();
#pragma GCC unroll 4
      for (int k = 3; k >= 0; --k)
        index = _mm256_sub_epi8(_mm256_add_epi8(index, index), Lit(p[k], spread[j], bit));
      __m256i l = _mm256_shuffle_epi8(lo_tab, index), h = _mm256_shuffle_epi8(hi_tab, index);
      if (text) {
        const __m256i shown = Lit(text_bits, spread[j], bit), c = _mm256_shuffle_epi8(text_colour, spread[j]);
        l = _mm256_blendv_epi8(l, _mm256_shuffle_epi8(text_lo_tab, c), shown);
        h = _mm256_blendv_epi8(h, _mm256_shuffle_epi8(text_hi_tab, c), shown);
      }
      const __m256i first_half = _mm256_unpacklo_epi8(l, h), second_half = _mm256_unpackhi_epi8(l, h);
      Pixel* o = out + (off + 4 * j) * 8;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(first_half, second_half, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16),
                          _mm256_permute2x128_si256(first_half, second_half, 0x31));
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
  // Band b, with the text band over it where text is given.
  void Band(int b, const TextBand* text, Pixel* out) const {
    const uint32_t from = static_cast<uint32_t>(b) * kBandBytes, to = from + kBandBytes;
    Pixel* band = out + from * 8;
    if (!s.display.graphics_on) {
      std::memset(band, 0, sizeof(Pixel) * kBandBytes * 8);
    } else if (vector_unit) {
      ComposePlanesAvx2(plane, colour, from, to, text, out);
      return;  // the text is laid over already
    } else {
      ComposePlanesScalar(plane, colour, from, to, out);
    }
    if (text) OverlayText(*text, band);
  }
  // Bands first to last, text and all.
  void Bands(int first, int last, Pixel* out) const {
    TextBand text;
    for (int b = first; b <= last; ++b) Band(b, s.display.text_on && BuildTextBand(s, b, &text) ? &text : nullptr, out);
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

void ComposeScreen(const machine::State& s, Pixel* out, bool vector_unit) {
  Frame(s, vector_unit).Bands(0, machine::kBands - 1, out);
}

void ComposeScreen(const machine::State& s, Pixel* out) { ComposeScreen(s, out, VectorUnit()); }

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
