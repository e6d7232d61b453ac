// The shell's own 16x16 mouse cursor, drawn into the graphics planes over four saved 8x8
// tiles of background. The main loop erases it before an event is delivered and draws it
// again afterwards, so nothing painted meanwhile lands on it. It sits on byte columns: its
// left edge is 8 * (x / 8). Only the top-left 16x16 pixels of a shape show.
#pragma once
#include <cstdint>

#include "core/icon_image.h"

// Puts the saved background back; nothing before the first draw. The position stays, so a
// second call puts the same tiles back again.
void EraseMouseCursor();
// Draws the current shape at the mouse position, first saving the background when the
// cursor has moved to another column or row. The cursor must have been erased since its
// last draw.
void UpdateMouseCursor();
// Saves the background under the stored position again, for code that drew under the erased
// cursor; nothing before the first draw.
void RefreshCursorBackground();

// The current shape; a new one shows at the next UpdateMouseCursor.
void SetMouseCursorShape(const IconImage& shape);
void GetMouseCursorShape(IconImage* out);
// 0 when shape holds the cursor file's picture; -1 when it does not load (shape all zero).
int LoadMouseCursorFile(const char* name, IconImage* shape);
// Makes the default shape current and clears the window manager's shape-changed flag.
void RestoreDefaultMouseCursor();

// The cursor as the window manager's start leaves it: never drawn, and the default shape
// from [WORK] CURSORPATH followed by [MOUSE] CURSOR made current; without a CURSOR key both
// shapes stay all zero, an opaque square of palette colour 0.
void LoadDefaultMouseCursor();
