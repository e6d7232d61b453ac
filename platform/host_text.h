// Text crossing to the host: the system's Shift-JIS (CP932) and the host's UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace hosttext {

// Converts a Shift-JIS text to UTF-8; false when some byte sequence has no UTF-8 form.
bool SjisToUtf8(std::string_view in, std::string* out);
// Converts a UTF-8 text to Shift-JIS, leaving out what has no Shift-JIS form; false when
// anything was left out.
bool Utf8ToSjis(std::string_view in, std::string* out);
// The code that the double-byte Shift-JIS character lead, trail has after a round trip
// through UTF-8: CP932 gives some characters two codes (NEC row 13 and the IBM extensions)
// and converts back to one of them. A code without a UTF-8 form stays as it is.
uint16_t CanonicalSjis(uint8_t lead, uint8_t trail);

}  // namespace hosttext
