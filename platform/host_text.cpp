/*
 * Converts text between Shift-JIS and UTF-8 with iconv, in chunks through a small stack buffer.
 * Both directions run the same loop: towards UTF-8 it stops at the first bad sequence, towards
 * Shift-JIS it drops the sequence and goes on. The table of canonical codes is built by sending
 * every code from 8100h up through both directions once.
 */
#include "platform/host_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace hosttext {
namespace {

// One iconv descriptor per direction for the whole run.
iconv_t Converter(bool to_utf8) {
  static iconv_t sjis_to_utf8 = iconv_open("UTF-8", "CP932");
  static iconv_t utf8_to_sjis = iconv_open("CP932", "UTF-8");
  return to_utf8 ? sjis_to_utf8 : utf8_to_sjis;
}

// Converts in; skip_bad drops each input sequence that does not convert. Answers whether
// everything converted.
bool Convert(iconv_t cd, std::string_view in, std::string* out, bool skip_bad) {
  out->clear();
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The descriptors are static and shared by all calls, so each call first puts the conversion
  // state back to its initial one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  bool all = true;
  char buf[256];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    // A full buffer is no error: src and left already stand past what was converted, and the next
    // turn goes on from there.
    if (errno == E2BIG) continue;
    all = false;
    // out keeps what was converted before the bad sequence.
    if (!skip_bad) return false;
    // Skip one UTF-8 sequence (or the one bad byte).
    size_t skip = 1;
    while (skip < left && (static_cast<uint8_t>(src[skip]) & 0xC0) == 0x80) ++skip;
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return all;
}

}  // namespace

bool SjisToUtf8(std::string_view in, std::string* out) { return Convert(Converter(true), in, out, false); }
bool Utf8ToSjis(std::string_view in, std::string* out) { return Convert(Converter(false), in, out, true); }

uint16_t CanonicalSjis(uint8_t lead, uint8_t trail) {
  using Table = std::array<uint16_t, 0x10000>;
  // Built on the first call; with 65536 entries, any lead and trail byte index it.
  static const std::unique_ptr<const Table> canonical = [] {
    auto t = std::make_unique<Table>();
    for (uint32_t code = 0; code < t->size(); ++code) {
      (*t)[code] = static_cast<uint16_t>(code);
      const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      std::string utf8, back;
      if (code < 0x8100 || !SjisToUtf8(std::string_view(pair, 2), &utf8) || !Utf8ToSjis(utf8, &back) ||
          back.size() != 2)
        continue;
      (*t)[code] = static_cast<uint16_t>(static_cast<uint8_t>(back[0]) << 8 | static_cast<uint8_t>(back[1]));
    }
    return std::unique_ptr<const Table>(std::move(t));
  }();
  return (*canonical)[lead << 8 | trail];
}

}  // namespace hosttext
