// Feeds arbitrary bytes as a [COLOR_SCHEMES] line to both of its readers: the editor's keeps
// every level within 0-15, every code within a byte and its name terminated, what it writes
// reads back the same in both readers, and the window manager's reader never fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/colour_schemes.h"
#include "window/colour_settings.h"

namespace {

bool InRange(const ColorScheme& s) {
  for (int i = 0; i < kPaletteEntries; ++i)
    for (const int16_t level : {s.levels.red[i], s.levels.green[i], s.levels.blue[i]})
      if (level < 0 || level > 15) return false;
  for (const int16_t code : s.codes)
    if (code < 0 || code > 0xFF) return false;
  return std::memchr(s.name, 0, kSchemeNameSize) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  Palette palette = kBuiltinPalette;
  ColourRoles roles = kInitialRoles;
  ReadSchemeValue(line, &palette, &roles);
  ColorScheme s{};
  if (!ParseSchemeLine(line, &s)) return 0;
  if (!InRange(s)) std::abort();
  char written[kSchemeLineSize];
  FormatSchemeLine(s, written);
  ColorScheme back{};
  if (!ParseSchemeLine(written, &back) || std::memcmp(&back, &s, sizeof s) != 0) std::abort();
  palette = kBuiltinPalette;
  roles = kInitialRoles;
  ReadSchemeValue(std::string_view(written).substr(std::strlen(s.name) + 1), &palette, &roles);
  for (int i = 0; i < kPaletteEntries; ++i)
    if (palette[i] != PaletteLevels{s.levels.blue[i], s.levels.red[i], s.levels.green[i]}) std::abort();
  if (roles != s.codes) std::abort();
  return 0;
}
