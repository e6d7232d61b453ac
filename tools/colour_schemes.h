// Colour schemes: the sixteen palette levels and the nine colour roles under a name, one line
// each in [COLOR_SCHEMES] of NAVORA.INI, the current one named by [DESK_TOP]
// COLOR_SCHEME_NAME. The colour-scheme editor keeps them in one memory block while it lives;
// the window manager reads the same lines with its own reader (window/colour_settings.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "window/window_records.h"

inline constexpr size_t kSchemeNameSize = 32;  // 31 bytes and the zero
inline constexpr size_t kSchemeLineSize = 256;
inline constexpr int kPaletteEntries = 16;

// Red, green and blue levels (0 to 15) of the sixteen palette entries.
struct SchemeLevels {
  std::array<int16_t, kPaletteEntries> red, green, blue;
};

struct ColorScheme {
  char name[kSchemeNameSize];
  SchemeLevels levels;
  ColourRoles codes;  // the element codes, in ColourRoles order
};
static_assert(std::is_trivially_copyable_v<ColorScheme>);

// The levels of the built-in palette, and the element codes that go with them.
SchemeLevels BuiltinLevels();
inline constexpr ColourRoles kBuiltinElementCodes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Whether a name can stand before the '=' of a line and be found again: 1 to 31 bytes, no
// '=', no control character, not starting with '[', a blank or a TAB.
bool IsValidSchemeName(std::string_view name);

// A line "name=values": 25 hexadecimal runs, whatever separates them; the sixteen palette
// values (red x 256 + green x 16 + blue) keep their low 12 bits and the codes their low 8,
// and what the line lacks comes from the built-in palette and the initial roles. False, with
// *out untouched, for a name IsValidSchemeName refuses.
bool ParseSchemeLine(std::string_view line, ColorScheme* out);
// The line as it is written: name, '=', the sixteen palette values with ", " between them,
// ",  " and the nine codes with ", " between them, each "%X".
void FormatSchemeLine(const ColorScheme& scheme, char (&out)[kSchemeLineSize]);

// Programs palette entry index with its levels (ports A8h, AEh, ACh, AAh), or all sixteen.
void ProgramLevel(const SchemeLevels& levels, int index);
void ProgramLevels(const SchemeLevels& levels);

// The editor's operations on its schemes (its instance block, locked by the caller).
struct ColorEditorData;
// From the loaded settings cache: every scheme line of [COLOR_SCHEMES] into a new block, the
// current scheme (or the built-in defaults) put into the editor and programmed, the element
// list on its first row and the levels kept for Cancel. 0, or -1 without memory.
int32_t LoadColorSchemes(ColorEditorData* editor);
// Scheme index's levels and codes into the editor, and the palette programmed.
void ApplyColorScheme(ColorEditorData* editor, int index);
// The editor's levels and codes under name: the scheme of that name replaced, or a new one
// added to the block and the combo box's list. 0 (an empty name does nothing), or -1 for a
// name that cannot be stored or a block that cannot grow.
int32_t RegisterColorScheme(ColorEditorData* editor, std::string_view name);
// The scheme of that name taken out of the block and the combo box's list, and the combo
// box's text emptied. 0 (nothing for an empty or unknown name), or -1 when the block cannot
// be locked.
int32_t DeleteColorScheme(ColorEditorData* editor, std::string_view name);
// Into the loaded settings cache: name as COLOR_SCHEME_NAME and, after a registration or a
// deletion, the whole body of [COLOR_SCHEMES]: the schemes in block order, then the lines
// that are no scheme as they were. 0, or -1 when a write fails.
int32_t SaveColorSchemes(ColorEditorData* editor, std::string_view name);
