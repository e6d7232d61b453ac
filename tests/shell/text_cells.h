// The text screen as words: what a row holds and what a Shift-JIS text puts there.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/jis.h"
#include "platform/mem.h"

namespace textcells {

// The character words of a text-screen row up to its last non-blank cell.
inline std::vector<uint16_t> TextRow(int row) {
  std::vector<uint16_t> cells;
  for (int col = 0; col < 80; ++col) {
    const auto at = static_cast<uint16_t>((row * 80 + col) * 2);
    cells.push_back(static_cast<uint16_t>(mem::Read8(mem::kTextSeg, at) | mem::Read8(mem::kTextSeg, at + 1) << 8));
  }
  while (!cells.empty() && (cells.back() == ' ' || cells.back() == 0)) cells.pop_back();
  return cells;
}

// The words a Shift-JIS text takes on the text screen: a single byte in one cell; a
// double-byte character as its second JIS byte high and its first JIS byte less 20h low,
// in two cells, the right one with bit 7 set.
inline std::vector<uint16_t> TextCells(const char* sjis) {
  std::vector<uint16_t> cells;
  for (const auto* p = reinterpret_cast<const uint8_t*>(sjis); *p; ++p) {
    if (*p < 0x80 || (*p >= 0xA0 && *p < 0xE0)) {
      cells.push_back(*p);
      continue;
    }
    const uint16_t code = jis::FromSjis(p[0], p[1]);
    const auto word = static_cast<uint16_t>((code & 0xFF) << 8 | ((code >> 8) - 0x20));
    cells.push_back(word);
    cells.push_back(static_cast<uint16_t>(word | 0x80));
    ++p;
  }
  return cells;
}

}  // namespace textcells
