#include "shell/menu_bar.h"

MenuBarState& MenuBar() {
  static MenuBarState state{0, 0, 0xFF, 16, 2};
  return state;
}
