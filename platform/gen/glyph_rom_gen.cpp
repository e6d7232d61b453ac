// Builds the glyph ROM from unifont's hex files: glyphs of unifont_jp first, unifont for what
// it lacks. JIS codes reach Unicode through iconv's CP932, as DOS texts do.
//   glyph_rom_gen unifont_jp.hex unifont.hex out.bin
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gen/glyph_rom_layout.h"

namespace {

using Font = std::unordered_map<uint32_t, std::string>;

// Reads lines of the form code:digits, both hexadecimal, into a map from code point to digit
// string. A file that cannot be opened ends the program; a line without a colon is skipped.
Font ReadHex(const char* path) {
  Font font;
  FILE* f = std::fopen(path, "r");
  if (!f) {
    std::fprintf(stderr, "glyph_rom_gen: cannot read %s (install the Debian package 'unifont')\n", path);
    std::exit(1);
  }
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    char* colon = std::strchr(line, ':');
    if (!colon) continue;
    *colon = 0;
    // The line end has to go before the length test, or 32 digits would count as 33 and the glyph
    // would be dropped.
    std::string hex(colon + 1);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    // 32 digits are 16 rows of 8 pixels, 64 are 16 rows of 16. Other lengths stay out, as
    // NarrowRows and WideRows tell the width by these two alone.
    if (hex.size() == 32 || hex.size() == 64) font[static_cast<uint32_t>(std::strtoul(line, nullptr, 16))] = hex;
  }
  std::fclose(f);
  return font;
}

// The result points into one of the maps, so it holds only while that map lives and keeps the
// entry.
const std::string* Find(const Font& jp, const Font& base, uint32_t cp) {
  if (auto it = jp.find(cp); it != jp.end()) return &it->second;
  if (auto it = base.find(cp); it != base.end()) return &it->second;
  return nullptr;
}

// i counts hex digits, not bytes: row 3 of a narrow glyph starts at digit 6.
uint8_t HexByte(const std::string& s, size_t i) {
  return static_cast<uint8_t>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16));
}

// 16 rows of 8 pixels, or nothing when the glyph is wider.
bool NarrowRows(const std::string* hex, uint8_t rows[16]) {
  if (!hex || hex->size() != 32) return false;
  for (int r = 0; r < 16; ++r) rows[r] = HexByte(*hex, r * 2);
  return true;
}

// 16 rows of 16 pixels; a narrow glyph is centred in the cell.
void WideRows(const std::string& hex, uint8_t out[32]) {
  for (int r = 0; r < 16; ++r) {
    if (hex.size() == 64) {
      out[r * 2] = HexByte(hex, r * 4);
      out[r * 2 + 1] = HexByte(hex, r * 4 + 2);
    } else {
      // Four blank pixels go on each side: a row of FFh becomes 0Fh, F0h.
      const uint8_t b = HexByte(hex, r * 2);
      out[r * 2] = static_cast<uint8_t>(b >> 4);
      out[r * 2 + 1] = static_cast<uint8_t>(b << 4);
    }
  }
}

// Gives 0 when the conversion fails, which main skips as unmapped. The UTF-32LE bytes land
// directly in out, so the value is right only on a little-endian host.
uint32_t Cp932ToUnicode(iconv_t cd, const uint8_t* in, size_t n) {
  char src[2] = {static_cast<char>(in[0]), static_cast<char>(n > 1 ? in[1] : 0)};
  uint32_t out = 0;
  char* ip = src;
  char* op = reinterpret_cast<char*>(&out);
  size_t il = n, ol = sizeof out;
  // Resets the converter, so that no state from an earlier code, failed or not, reaches this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0) return 0;
  return out;
}

// What the PC-98's single-byte codes outside ASCII and katakana show, as Unicode.
uint32_t AnkCodePoint(int c) {
  // Of the control codes only the arrows 1Ch-1Fh have glyphs.
  static const uint32_t kArrows[4] = {0x2192, 0x2190, 0x2191, 0x2193};
  static const uint32_t k80[0x20] = {
      0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588, 0x258F, 0x258E, 0x258D,
      0x258C, 0x258B, 0x258A, 0x2589, 0x253C, 0x2534, 0x252C, 0x2524, 0x251C, 0x2594, 0x2500,
      0x2502, 0x2595, 0x250C, 0x2510, 0x2514, 0x2518, 0x256D, 0x256E, 0x2570, 0x256F};
  static const uint32_t kE0[0x20] = {
      0x2550, 0x255E, 0x256A, 0x2561, 0x25E2, 0x25E3, 0x25E5, 0x25E4, 0x2660, 0x2665, 0x2666,
      0x2663, 0x25CF, 0x25CB, 0x2571, 0x2572, 0x2573, 0x2593, 0x2592, 0x2591, 0x2580, 0x2584,
      0x258C, 0x2590, 0x2598, 0x259D, 0x2596, 0x2597, 0x2599, 0x259F, 0x259B, 0x259C};
  // The tests run upwards and each relies on those before it; 5Ch has to be caught before the
  // ASCII range that contains it.
  if (c < 0x1C) return 0;
  if (c < 0x20) return kArrows[c - 0x1C];
  if (c == 0x5C) return 0x00A5;  // yen sign
  if (c < 0x7F) return static_cast<uint32_t>(c);
  if (c == 0x7F) return 0;
  if (c < 0xA0) return k80[c - 0x80];
  if (c == 0xA0) return 0;
  // The katakana block keeps its order in Unicode: B1h gives FF71h.
  if (c < 0xE0) return 0xFF61 + static_cast<uint32_t>(c - 0xA1);
  return kE0[c - 0xE0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: glyph_rom_gen unifont_jp.hex unifont.hex out.bin\n");
    return 2;
  }
  const Font jp = ReadHex(argv[1]);
  const Font base = ReadHex(argv[2]);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "glyph_rom_gen: iconv has no CP932\n");
    return 1;
  }
  namespace L = glyphrom::layout;
  std::vector<uint8_t> rom(L::kSize, 0);

  for (int c = 0; c < 256; ++c) {
    uint8_t rows[16] = {};
    // A code with no code point, no glyph or only a wide glyph keeps its 16 zero bytes and shows
    // blank.
    if (uint32_t cp = AnkCodePoint(c); cp && NarrowRows(Find(jp, base, cp), rows))
      std::memcpy(&rom[L::kAnkOffset + c * 16], rows, 16);
  }

  int missing = 0;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      // Two JIS rows share one Shift-JIS lead byte, the odd row taking the lower trail bytes.
      // 2121h gives 8140h and 3021h gives 889Fh. The step from 1Fh to 20h at j2 = 60h skips trail
      // byte 7Fh, and from j1 = 5Fh the lead bytes jump from 9Fh to E0h.
      const uint8_t sjis[2] = {
          static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0)),
          static_cast<uint8_t>(j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E))};
      const uint32_t cp = Cp932ToUnicode(cd, sjis, 2);
      if (cp == 0 || (cp >= 0xE000 && cp <= 0xF8FF)) continue;  // unmapped or user-defined
      const std::string* hex = Find(jp, base, cp);
      if (!hex) {
        ++missing;
        continue;
      }
      const uint32_t i = static_cast<uint32_t>((j1 - 0x21) * 94 + (j2 - 0x21));
      WideRows(*hex, &rom[L::kKanjiOffset + i * 32]);
      // Marks the glyph as present, which its rows alone cannot tell when they are blank. Index
      // 1410 is bit 2 of byte 176.
      rom[L::kDefinedOffset + i / 8] |= static_cast<uint8_t>(1 << (i % 8));
    }
  }
  iconv_close(cd);
  if (missing) std::fprintf(stderr, "glyph_rom_gen: %d mapped codes have no unifont glyph\n", missing);

  FILE* out = std::fopen(argv[3], "wb");
  // The result of fclose counts too, since buffered bytes may fail to reach the disk only then.
  if (!out || std::fwrite(rom.data(), 1, rom.size(), out) != rom.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "glyph_rom_gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
