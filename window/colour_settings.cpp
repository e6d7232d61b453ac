#include "window/colour_settings.h"

#include <cstring>
#include <optional>

#include "core/drawing.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "window/client_calls.h"

namespace {

constexpr size_t kTokenChars = 7;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

uint32_t HexDigit(char c) {
  if (c <= '9') return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// A token converted as "%x" converts it: leading blanks skipped, an optional 0x, then the
// hexadecimal digits, held at FFFFFFFFh; none when no digit follows.
std::optional<uint32_t> HexValue(std::string_view token) {
  const size_t start = token.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return std::nullopt;
  token.remove_prefix(start);
  if (token.size() > 2 && token[0] == '0' && (token[1] | 0x20) == 'x' && IsHexDigit(token[2])) token.remove_prefix(2);
  if (token.empty() || !IsHexDigit(token[0])) return std::nullopt;
  uint64_t v = 0;
  for (size_t i = 0; i < token.size() && IsHexDigit(token[i]); ++i) v = std::min<uint64_t>(v * 16 + HexDigit(token[i]), 0xFFFFFFFF);
  return static_cast<uint32_t>(v);
}

// The next token of *rest: up to 7 characters up to a ',', then one more character skipped
// (the ',', or the eighth of a longer token). None once the value is used up.
std::optional<uint32_t> NextToken(std::string_view* rest) {
  if (rest->empty()) return std::nullopt;
  size_t n = 0;
  while (n < kTokenChars && n < rest->size() && (*rest)[n] != ',') ++n;
  const std::string_view token = rest->substr(0, n);
  rest->remove_prefix(std::min(n + 1, rest->size()));
  return HexValue(token);
}

// WND_SETTINGS_CHANGED with wparam to the window in slot, through the bus.
int32_t SendSettingsChanged(const WindowRecord& rec, uint16_t wparam) {
  return SendToClass(HandleClass(rec.handle), static_cast<int16_t>(HiWord(rec.handle)), WND_SETTINGS_CHANGED, rec.x,
                     rec.y, rec.w, rec.h, rec.background, wparam, 0);
}

}  // namespace

void ReadSchemeValue(std::string_view value, Palette* palette, ColourRoles* roles) {
  for (PaletteLevels& entry : *palette)
    if (const std::optional<uint32_t> v = NextToken(&value))
      entry = {static_cast<int16_t>(*v & 15), static_cast<int16_t>(*v >> 8 & 15), static_cast<int16_t>(*v >> 4 & 15)};
  for (int16_t& role : *roles)
    if (const std::optional<uint32_t> v = NextToken(&value)) role = static_cast<int16_t>(*v & 0xFF);
}

bool ReadColourScheme(Palette* palette, ColourRoles* roles) {
  *palette = kBuiltinPalette;
  char name[256] = "";
  if (ReadIniValue("DESK_TOP", "COLOR_SCHEME_NAME", name, sizeof name) != 0) name[0] = 0;
  char line[kIniMaxLine + 1];
  if (ReadIniValue("COLOR_SCHEMES", name, line, sizeof line) != 0) return false;
  std::string_view value = line;
  // The first line comes whole, its name included; a line without '=' holds no values.
  if (name[0] == 0) {
    const size_t eq = value.find('=');
    value = eq == std::string_view::npos ? std::string_view{} : value.substr(eq + 1);
  }
  *roles = kInitialRoles;
  ReadSchemeValue(value, palette, roles);
  return true;
}

void ProgramPalette(const Palette& palette) {
  for (uint8_t i = 0; i < palette.size(); ++i) {
    const PaletteLevels& e = palette[i];
    SetPaletteEntry(i, static_cast<uint8_t>(e[0]), static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]));
  }
  WmState().palette = palette;
}

int32_t ApplySettingsChange(uint16_t wparam) {
  // Nothing queued may see half-changed settings.
  while (DispatchNextEvent() != 0) {
  }
  WindowManagerState& s = WmState();
  if (wparam == 1) {
    // By slot: a window that a delivery ends is skipped from then on.
    for (const WindowRecord& rec : s.records)
      if (rec.state != kWindowFree) SendSettingsChanged(rec, 1);
    return kDone;
  }
  char shadow[4] = "";
  s.shadow = ReadIniValue("SYSTEM", "SHADOW", shadow, sizeof shadow) == 0 && std::strcmp(shadow, "ON") == 0;
  Palette palette;
  ColourRoles roles = s.roles;
  const bool found = ReadColourScheme(&palette, &roles);
  ProgramPalette(palette);
  if (found) SetColourRoles(&roles);
  return kDone;
}

int32_t ApplyColourRoles(ColourRoles roles) {
  WindowManagerState& s = WmState();
  s.roles = roles;
  bool taken = false;
  for (const WindowRecord& rec : s.records) {
    if (rec.state == kWindowFree) continue;
    const WindowHandle handle = rec.handle;
    if (SendSettingsChanged(rec, 0) != kPassOn) continue;
    // The window may have ended, or its slot been taken, during the delivery.
    WindowRecord* now = WindowRecordOf(handle);
    if (!now) continue;
    now->background = roles[1];
    now->text = roles[2];
    now->active_frame = roles[3];
    now->inactive_frame = roles[4];
    now->active_title = roles[5];
    now->inactive_title = roles[6];
    SendToClass(HandleClass(handle), static_cast<int16_t>(HiWord(handle)), MSG_SET_COLOURS, now->x, now->y, now->w,
                now->h, now->background, 0, 0);
    taken = true;
  }
  if (taken) InvalidateWindow(-1, 0, 0, 0, 0);
  return kDone;
}
