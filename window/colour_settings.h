// The window manager's settings: the shadow flag, the sixteen-colour palette and the colour
// roles of the current colour scheme, read again on WND_SETTINGS_CHANGED, and the roles
// handed to every window that leaves the change to the window manager.
#pragma once
#include <cstdint>
#include <string_view>

#include "window/window_records.h"

// The value of a [COLOR_SCHEMES] line as the window manager reads it: sixteen palette values
// (red x 256 + green x 16 + blue) and nine roles, each a token of up to 7 characters ended
// by ','. The scan stops at the end of the value; an entry whose token is missing or holds no
// hexadecimal digit keeps what *palette or *roles held.
void ReadSchemeValue(std::string_view value, Palette* palette, ColourRoles* roles);

// The current scheme's line: [DESK_TOP] COLOR_SCHEME_NAME names it exactly, an empty name
// takes the first line. With a line, *palette and *roles get its values over the built-in
// palette and the initial roles; true. Without one, *palette becomes the built-in palette and
// *roles stays; false.
bool ReadColourScheme(Palette* palette, ColourRoles* roles);

// Programs all sixteen entries and keeps them as the palette copy.
void ProgramPalette(const Palette& palette);

// WND_SETTINGS_CHANGED to SVC_WINDOW: every pending event delivered first; wparam 1 goes on
// to every window, anything else reloads the shadow flag, the palette and (through
// WND_SET_COLOUR_ROLES) the roles. Answers 0.
int32_t ApplySettingsChange(uint16_t wparam);

// WND_SET_COLOUR_ROLES: the roles kept, and every window that leaves WND_SETTINGS_CHANGED 0
// unhandled takes roles 1 to 6 and gets MSG_SET_COLOURS; then the screen is repainted.
int32_t ApplyColourRoles(ColourRoles roles);
