// The window front end: the composed screen in an SDL window, scaled by a whole factor,
// with the host's keyboard and mouse as PC-98 input, in real time. F12 releases the pointer
// that a click captured.
#pragma once
#include <string>

namespace sdlwindow {

struct Options {
  int scale = 2;      // window pixels per screen pixel, 1 or more
  std::string title;  // the window's title
};

// Shows the current machine until the window is closed; false with a message in *error
// when no window can be opened.
bool Run(const Options& options, std::string* error);

}  // namespace sdlwindow
