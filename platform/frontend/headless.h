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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_input.h"

namespace headless {

// How long a screenshot, and the end of a run, wait for the running program to become idle.
inline constexpr int kIdleTimeoutMs = 60000;

enum class StepKind { kEvent, kWait, kScreenshot };

struct Step {
  int line;
  StepKind kind;
  hostinput::Event event;  // kEvent; due when played
  int64_t wait_us;         // kWait
  std::string path;        // kScreenshot
};
using Script = std::vector<Step>;

// Composes the current screen and writes it to path as a PNG file.
bool Screenshot(const std::string& path, std::string* error);

// Checks every line of a script; false with "line N: ..." in *error for the first bad line.
bool ParseScript(std::string_view text, Script* script, std::string* error);

// ParseScript on the contents of a script file; messages start with the file's path.
bool ReadScript(const std::string& path, Script* script, std::string* error);

// Plays a checked script on the current machine. It ends once machine time has reached the
// script's clock (the sum of its waits) and the running program is idle with every event
// taken; false with "line N: ..." in *error for a failed step.
bool Play(const Script& script, std::string* error, int idle_timeout_ms = kIdleTimeoutMs);

// ParseScript, then Play: nothing is played when a line is bad.
bool RunScript(std::string_view text, std::string* error, int idle_timeout_ms = kIdleTimeoutMs);

}  // namespace headless
