// PC-98 keyboard scan codes: the key names that scripts use, the host keyboard's keys, the
// PC-98 layout's ASCII characters, and host text turned into Shift-JIS.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace keymap {

inline constexpr uint8_t kShift = 0x70;
inline constexpr uint8_t kCaps = 0x71;  // a locking key
inline constexpr uint8_t kKana = 0x72;  // a locking key
inline constexpr uint8_t kGrph = 0x73;
inline constexpr uint8_t kCtrl = 0x74;

// The scan code of the key called name ("ESC", "A", "KP5", "ROLLUP", ...); -1 when unknown.
int CodeOf(std::string_view name);

// The scan code of the PC-98 key that an SDL scancode stands for; -1 when none does.
int FromSdl(int sdl_scancode);

// The key that types printable ASCII character c on the PC-98 layout.
struct Stroke {
  uint8_t code;
  bool shift;  // SHIFT is held while it is typed
};
// False when no key types c.
bool StrokeFor(char c, Stroke* out);


}  // namespace keymap
