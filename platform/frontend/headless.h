// The headless front end: no window. It plays a script of keys, text, mouse moves, clicks
// and waits into the machine in virtual time and writes screenshots as PNG files.
//
// Script lines (a word starting with # begins a comment):
//   key NAME | down NAME | up NAME      a PC-98 key (see keymap.h), pressed and released
//   text "UTF-8 text"                  ASCII through the keys, other characters as Shift-JIS
//   move X Y                           the pointer to screen pixel (X, Y)
//   press|release|click left|right     a mouse button
//   wait MS                            MS milliseconds of machine time pass
//   screenshot FILE                    once the program is idle, the screen as a PNG file
#pragma once
#include <string>
#include <string_view>

namespace headless {

// How long a screenshot waits for the running program to become idle.
inline constexpr int kIdleTimeoutMs = 60000;

// Composes the current screen and writes it to path as a PNG file.
bool Screenshot(const std::string& path, std::string* error);

// Checks every line of the script, then plays it on the current machine; false with
// "line N: ..." in *error for the first bad line (nothing is played) or failed step.
bool RunScript(std::string_view script, std::string* error, int idle_timeout_ms = kIdleTimeoutMs);

// RunScript on the contents of a script file; messages start with the file's path.
bool RunScriptFile(const std::string& path, std::string* error);

}  // namespace headless
