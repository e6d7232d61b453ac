// The text screen a run left, read from its machine state: cells and what a text should put
// there.
#pragma once
#include <cstdint>
#include <string>

#include "core/text_screen.h"
#include "platform/mem.h"
#include "platform/sjis.h"

namespace cells {

inline uint16_t Cell(int column, int row) {
  return mem::Read16(mem::kTextSeg, static_cast<uint16_t>(row * 160 + column * 2));
}
inline uint8_t Attribute(int column, int row) {
  return mem::Read8(mem::kAttrSeg, static_cast<uint16_t>(row * 160 + column * 2));
}

// The text screen's word for cell i of a Shift-JIS text: the code of a single byte, and for
// a double-byte character its JIS code in two halves, the right one marked with 80h.
inline uint16_t CellWord(const std::string& text, size_t i) {
  size_t at = 0;
  while (at + TextCharBytes(text.c_str() + at) <= i) at += TextCharBytes(text.c_str() + at);
  const auto b = static_cast<uint8_t>(text[at]);
  if (TextCharBytes(text.c_str() + at) == 1) return b;
  const uint16_t jis = SjisToJis(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[at + 1])));
  const auto word = static_cast<uint16_t>((jis & 0xFF) << 8 | ((jis >> 8) - 0x20));
  return i == at ? word : static_cast<uint16_t>(word | 0x80);
}

}  // namespace cells
