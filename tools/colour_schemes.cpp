/*
 * Converts colour schemes between settings lines and fixed-size records, and performs the editor's
 * load, apply, register, delete and save on one memory block of those records. Loading fills the
 * block from the settings cache, picks the current scheme by name and programs the hardware
 * palette with it. Registering and deleting change the block first, then the combo box, and set
 * modified, which makes saving rewrite the section. The record count in the editor's data, not the
 * block's size, says how many records are valid.
 */
#include "tools/colour_schemes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/memory_manager.h"
#include "core/settings_file.h"
#include "tools/colour_editor.h"
#include "window/client_calls.h"
#include "window/window_ids.h"

namespace {

constexpr char kSchemesSection[] = "COLOR_SCHEMES";
constexpr int kSchemeValues = kPaletteEntries + kRoleCount;

// The cast matters for double-byte text: isxdigit is undefined for negative values, which bytes
// from 80h up are where char is signed.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The run of hexadecimal digits at the front of text, held at FFFFFFFFh.
uint32_t HexRun(std::string_view text, size_t* used) {
  uint64_t v = 0;
  size_t n = 0;
  for (; n < text.size() && IsHex(text[n]); ++n) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
    // v is at most FFFFFFFFh before the step, so v * 16 + 15 fits in 64 bits, and the cap stops a
    // long run from wrapping to a small number. 1FFFFFFFFh becomes FFFFFFFFh.
    v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10), UINT32_MAX);
  }
  *used = n;
  return static_cast<uint32_t>(v);
}

WindowHandle Combo(const ColorEditorData& d) { return MakeControlHandle(d.self, kSchemeComboNumber, CLS_COMBO_BOX); }
WindowHandle ComboList(const ColorEditorData& d) { return MakeControlHandle(d.self, kSchemeComboNumber, CLS_LIST_BOX); }

// The scheme of that exact name, or -1.
int FindScheme(const ColorScheme* schemes, int count, std::string_view name) {
  // The first match wins, so when the settings hold two lines of one name, the later one is not
  // found by name.
  for (int i = 0; i < count; ++i)
    if (name == schemes[i].name) return i;
  return -1;
}

// The product is cut to 16 bits, so a count that has grown must pass FitsOneBlock first.
uint16_t BlockSize(int count) { return static_cast<uint16_t>(count * static_cast<int>(sizeof(ColorScheme))); }

bool FitsOneBlock(int count) { return static_cast<size_t>(count) * sizeof(ColorScheme) <= UINT16_MAX; }

// The schemes of the cache's [COLOR_SCHEMES] body that have a valid name.
std::vector<ColorScheme> ReadSchemes() {
  std::vector<ColorScheme> out;
  int first = 0, lines = 0;
  if (FindIniSection(kSchemesSection, &first, &lines) != 0) return out;
  for (int i = first; i < first + lines; ++i)
    if (ColorScheme s{}; ParseSchemeLine(GetIniLine(i), &s)) out.push_back(s);
  return out;
}

// The levels of the editor and of the hardware, and the element codes, from a scheme.
void PutIntoEditor(ColorEditorData* d, const SchemeLevels& levels, const ColourRoles& codes) {
  d->levels = levels;
  d->codes = codes;
  ProgramLevels(levels);
}

}  // namespace

SchemeLevels BuiltinLevels() {
  SchemeLevels levels{};
  // The window system keeps the same palette as blue, red, green.
  for (int i = 0; i < kPaletteEntries; ++i) {
    levels.blue[i] = kBuiltinPalette[i][0];
    levels.red[i] = kBuiltinPalette[i][1];
    levels.green[i] = kBuiltinPalette[i][2];
  }
  return levels;
}

bool IsValidSchemeName(std::string_view name) {
  // 31 bytes at most, so a name copied into a zeroed record leaves its final zero in place.
  if (name.empty() || name.size() >= kSchemeNameSize) return false;
  if (name[0] == '[' || name[0] == ' ' || name[0] == '\t') return false;
  // Neither '=' nor a control byte is ever the second byte of a double-byte character.
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return c == '=' || b < 0x20 || b == 0x7F;
  });
}

// Values are taken by position: runs 0 to 15 are palette entries, 16 to 24 the codes. "X=F00, 0F0"
// sets entry 0 to red 15 and entry 1 to green 15, and leaves the rest at the defaults.
bool ParseSchemeLine(std::string_view line, ColorScheme* out) {
  std::string_view name, value;
  SplitKeyValue(line, &name, &value);
  if (!IsValidSchemeName(name)) return false;
  ColorScheme s{};
  name.copy(s.name, name.size());
  s.levels = BuiltinLevels();
  s.codes = kInitialRoles;
  size_t at = 0;
  // Whatever is not a hexadecimal digit separates runs, so a 0x prefix would count as a value 0 of
  // its own and shift the following ones.
  for (int n = 0; n < kSchemeValues; ++n) {
    while (at < value.size() && !IsHex(value[at])) ++at;
    if (at == value.size()) break;  // the rest stays built in
    size_t used = 0;
    const uint32_t v = HexRun(value.substr(at), &used);
    at += used;
    if (n < kPaletteEntries) {
      // One digit per level: 1234h gives red 2, green 3, blue 4, and the 1 is dropped.
      s.levels.red[n] = static_cast<int16_t>(v >> 8 & 15);
      s.levels.green[n] = static_cast<int16_t>(v >> 4 & 15);
      s.levels.blue[n] = static_cast<int16_t>(v & 15);
    } else {
      s.codes[n - kPaletteEntries] = static_cast<int16_t>(v & 0xFF);
    }
  }
  *out = s;
  return true;
}

void FormatSchemeLine(const ColorScheme& scheme, char (&out)[kSchemeLineSize]) {
  const std::string_view name(scheme.name, strnlen(scheme.name, kSchemeNameSize - 1));
  std::string line(name);
  line += '=';
  char value[16];
  for (int i = 0; i < kPaletteEntries; ++i) {
    // The masks hold each level to one digit. Red 0, green 1, blue 10 become 1A; the lost leading
    // zero does no harm, as ParseSchemeLine splits the number from its low end.
    const unsigned v = static_cast<unsigned>((scheme.levels.red[i] & 15) << 8 | (scheme.levels.green[i] & 15) << 4 |
                                             (scheme.levels.blue[i] & 15));
    std::snprintf(value, sizeof value, i == 0 ? "%X" : ", %X", v);
    line += value;
  }
  for (int i = 0; i < kRoleCount; ++i) {
    std::snprintf(value, sizeof value, i == 0 ? ",  %X" : ", %X", static_cast<unsigned>(scheme.codes[i] & 0xFF));
    line += value;
  }
  // At most 31 + 1 + 16 x 3 + 9 x 2 + 49 separator bytes.
  const size_t n = std::min(line.size(), kSchemeLineSize - 1);
  line.copy(out, n);
  out[n] = 0;
}

void ProgramLevel(const SchemeLevels& levels, int index) {
  SetPaletteEntry(static_cast<uint8_t>(index), static_cast<uint8_t>(levels.blue[index] & 15),
                  static_cast<uint8_t>(levels.red[index] & 15), static_cast<uint8_t>(levels.green[index] & 15));
}

void ProgramLevels(const SchemeLevels& levels) {
  for (int i = 0; i < kPaletteEntries; ++i) ProgramLevel(levels, i);
}

int32_t LoadColorSchemes(ColorEditorData* d) {
  // An empty state is set before anything can fail, so after a failure the data names no block and
  // holds no records.
  d->schemes = kNoHandle;
  d->count = 0;
  d->modified = 0;
  const std::vector<ColorScheme> read = ReadSchemes();
  if (!read.empty()) {
    if (!FitsOneBlock(static_cast<int>(read.size()))) return kFailed;
    const auto count = static_cast<int>(read.size());
    const MemHandle block = AllocHandle(BlockSize(count), 0);
    auto* schemes = block == kNoHandle ? nullptr : LockHandleAs<ColorScheme>(block);
    if (!schemes) {
      FreeHandle(block);
      return kFailed;
    }
    std::copy(read.begin(), read.end(), schemes);
    UnlockHandle(block);
    d->schemes = block;
    d->count = static_cast<int16_t>(count);
  }
  char name[kSchemeNameSize] = "";
  if (GetIniValue("DESK_TOP", "COLOR_SCHEME_NAME", name, sizeof name) != 0) name[0] = 0;
  // The search runs on read, whose order the block shares, so the index is valid for both. An
  // unknown name gives -1 and the built-in defaults.
  const int current = name[0] ? FindScheme(read.data(), static_cast<int>(read.size()), name) : -1;
  if (current < 0)
    PutIntoEditor(d, BuiltinLevels(), kBuiltinElementCodes);
  else
    PutIntoEditor(d, read[static_cast<size_t>(current)].levels, read[static_cast<size_t>(current)].codes);
  d->current = static_cast<int16_t>(current);
  d->element = 0;
  d->code = d->codes[0];
  // Taken after PutIntoEditor has filled the levels; earlier it would keep what was there before
  // loading.
  d->saved = d->levels;
  return kDone;
}

void ApplyColorScheme(ColorEditorData* d, int index) {
  if (index < 0 || index >= d->count) return;
  const auto* schemes = LockHandleAs<ColorScheme>(d->schemes);
  if (!schemes) return;
  const ColorScheme s = schemes[index];
  UnlockHandle(d->schemes);
  PutIntoEditor(d, s.levels, s.codes);
}

int32_t RegisterColorScheme(ColorEditorData* d, std::string_view name) {
  if (name.empty()) return kDone;
  if (!IsValidSchemeName(name)) return kFailed;
  ColorScheme s{};
  name.copy(s.name, name.size());
  s.levels = d->levels;
  s.codes = d->codes;
  if (d->schemes != kNoHandle) {
    auto* schemes = LockHandleAs<ColorScheme>(d->schemes);
    if (!schemes) return kFailed;
    const int at = FindScheme(schemes, d->count, name);
    // A replaced record keeps its index and its list row, so the combo box needs no change.
    if (at >= 0) schemes[at] = s;
    UnlockHandle(d->schemes);
    if (at >= 0) {
      d->modified = 1;
      return kDone;
    }
  }
  // One record more: the first in a new block, any other by growing the block.
  const int count = d->count + 1;
  if (!FitsOneBlock(count)) return kFailed;
  MemHandle block = d->schemes;
  if (block == kNoHandle) {
    block = AllocHandle(BlockSize(count), 0);
    if (block == kNoHandle) return kFailed;
  } else if (ReallocHandle(BlockSize(count), block) != kDone) {
    return kFailed;
  }
  auto* schemes = LockHandleAs<ColorScheme>(block);
  if (!schemes) {
    // Frees only a block made by this call. A grown one still belongs to the editor and stays
    // usable with its old count.
    if (d->schemes == kNoHandle) FreeHandle(block);
    return kFailed;
  }
  schemes[count - 1] = s;
  UnlockHandle(block);
  // The handle and the count are stored only once the record is in place, so no earlier failure
  // leaves the count covering an unfilled record.
  d->schemes = block;
  d->count = static_cast<int16_t>(count);
  d->modified = 1;
  const WindowHandle combo = Combo(*d);
  AddControlString(combo, s.name);
  SendMessage(combo, CTL_TEXT_CHANGED, 0, combo);
  return kDone;
}

int32_t DeleteColorScheme(ColorEditorData* d, std::string_view name) {
  if (name.empty() || d->schemes == kNoHandle) return kDone;
  auto* schemes = LockHandleAs<ColorScheme>(d->schemes);
  if (!schemes) return kFailed;
  const int at = FindScheme(schemes, d->count, name);
  // Moves the later records down by one: with count 4 and at 1, records 2 and 3 go to 1 and 2. A
  // forward copy is right for this overlap, since the target lies before the source.
  if (at >= 0) std::copy(schemes + at + 1, schemes + d->count, schemes + at);
  UnlockHandle(d->schemes);
  if (at < 0) return kDone;
  d->count = static_cast<int16_t>(d->count - 1);
  if (d->count == 0) {
    // The next registration starts a block of its own.
    FreeHandle(d->schemes);
    d->schemes = kNoHandle;
  } else {
    // A block that cannot shrink keeps its spare record; the count says what it holds.
    ReallocHandle(BlockSize(d->count), d->schemes);
  }
  d->modified = 1;
  // The record index serves as the row number, so the list must keep the block's order.
  SendMessage(ComboList(*d), CTL_DELETE_STRING, static_cast<uint16_t>(at), 0);
  const WindowHandle combo = Combo(*d);
  SetControlText(combo, "");
  SendMessage(combo, CTL_TEXT_CHANGED, 0, combo);
  return kDone;
}

int32_t SaveColorSchemes(ColorEditorData* d, std::string_view name) {
  if (SetIniValue("DESK_TOP", "COLOR_SCHEME_NAME", name) != 0) return kFailed;
  if (!d->modified) return kDone;
  std::vector<std::string> lines;
  if (d->count > 0) {
    const auto* schemes = LockHandleAs<ColorScheme>(d->schemes);
    if (!schemes) return kFailed;
    for (int i = 0; i < d->count; ++i) {
      char line[kSchemeLineSize];
      FormatSchemeLine(schemes[i], line);
      lines.emplace_back(line);
    }
    UnlockHandle(d->schemes);
  }
  // A line that is no scheme (a hand-made one under too long a name) is not the editor's to drop.
  int first = 0, count = 0;
  if (FindIniSection(kSchemesSection, &first, &count) == 0)
    for (int i = first; i < first + count; ++i)
      if (ColorScheme s{}; !ParseSchemeLine(GetIniLine(i), &s)) lines.emplace_back(GetIniLine(i));
  std::vector<const char*> texts;
  // These point into the strings of lines, which must not change from here until the write is
  // done.
  for (const std::string& line : lines) texts.push_back(line.c_str());
  texts.push_back(nullptr);  // never an empty vector's null data
  return WriteIniSection(kSchemesSection, texts.data(), static_cast<int>(lines.size()), kIniReplace);
}
