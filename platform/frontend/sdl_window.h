// The window front end: the composed screen in an SDL window, scaled by a whole factor,
// with the host's keyboard and mouse as PC-98 input, in real time. It lives in a module of
// its own (kModule, beside the running executable) that Open loads, so that a run without
// a window never loads SDL and the display and sound libraries under it. Host keys:
//   F12        releases the pointer that a click captured
//   Ctrl+F12   the reset button
//   Shift+F12  writes the screen as a PNG file into screenshot_dir, named by date and time
#pragma once
#include <functional>
#include <string>

namespace sdlwindow {

struct Options {
  int scale = 2;               // window pixels per screen pixel, 1 or more
  std::string title;           // the window's title; while the pointer is captured, how to release it follows
  std::string screenshot_dir;  // where the screenshot key writes
  std::function<void()> reset;                    // the reset button was pressed
  std::function<void(const std::string&)> say;    // a notice for the user (no sound, a screenshot written)
};

// Opens the window and the beeper's sound (without a sound device the machine runs silent and
// says so once); false with a message in *error when no window can be opened, also when
// the only video driver is one that shows nothing.
bool Open(const Options& options, std::string* error);

// Shows the current machine until the window is closed.
void Run();

// Closes what Open opened; nothing when it is not open.
void Close();

// What the module answers through the symbol kEntry.
struct Entry {
  bool (*open)(const Options& options, std::string* error);
  void (*run)();
  void (*close)();
};
inline constexpr char kModule[] = "sdl_window.so";
inline constexpr char kEntry[] = "navora_sdl_window";

}  // namespace sdlwindow
