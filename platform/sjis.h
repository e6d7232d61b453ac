// Shift-JIS literals: the sources are UTF-8, the system's texts are Shift-JIS (CP932) bytes.
// "ファイル"_sj is a const char* to the Shift-JIS bytes, converted while compiling; a
// character that CP932 cannot encode stops the build.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace sjis {

namespace table {
struct Row {
  uint32_t code_point;
  uint16_t sjis;
};
inline constexpr Row kRows[] = {
#include "platform/gen/sjis_table.inc"
};
}  // namespace table

// The literal as it stands in the source, kept as a template argument.
template <size_t N>
struct Utf8 {
  char bytes[N];
  consteval Utf8(const char (&s)[N]) {  // NOLINT: implicit on purpose, for the literal operator
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

void CharacterNotInShiftJis();  // not constexpr: reaching it makes the conversion fail to compile

// Called only while a literal converts (clang 14 refuses an immediate call from a consteval
// function here).
constexpr uint16_t Encode(uint32_t cp) {
  size_t lo = 0, hi = sizeof table::kRows / sizeof table::kRows[0];
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (table::kRows[mid].code_point < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == sizeof table::kRows / sizeof table::kRows[0] || table::kRows[lo].code_point != cp)
    CharacterNotInShiftJis();
  return table::kRows[lo].sjis;
}

// Shift-JIS never needs more bytes than UTF-8 for the same text.
template <size_t N>
struct Converted {
  std::array<char, N> bytes{};
  size_t size = 0;
};

template <size_t N>
consteval Converted<N> Convert(const Utf8<N>& in) {
  Converted<N> out;
  for (size_t i = 0; i + 1 < N;) {
    const auto b = static_cast<unsigned char>(in.bytes[i]);
    uint32_t cp = b;
    size_t len = 1;
    if (b >= 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else if (b >= 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      len = 2;
    }
    for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(in.bytes[i + k]) & 0x3F);
    i += len;
    const uint16_t code = cp < 0x80 ? static_cast<uint16_t>(cp) : Encode(cp);
    if (code > 0xFF) out.bytes[out.size++] = static_cast<char>(code >> 8);
    out.bytes[out.size++] = static_cast<char>(code & 0xFF);
  }
  return out;
}

template <Utf8 L>
struct Holder {
  static constexpr Converted value = Convert(L);
};

}  // namespace sjis

template <sjis::Utf8 L>
constexpr const char* operator""_sj() {
  return sjis::Holder<L>::value.bytes.data();
}
