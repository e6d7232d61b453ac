// Standard output of DOS on the text screen: characters at the cursor with line feeds and
// scrolling, and the console's escape sequences for the function-key line (ESC "[>1h" hides
// it, "[>1l" shows it), the text cursor ("[>5h" hides it, "[>5l" shows it) and "[2J", which
// clears the screen.
#pragma once
#include <cstddef>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kFunctionKeyRow = 24;

// Writes bytes of Shift-JIS text to the screen.
void Write(const char* data, size_t n);

// Draws the function-key line from the labels kept in the DOS state, when it is shown.
void RedrawFunctionKeyLine();

}  // namespace console
