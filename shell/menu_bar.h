// The menu bar's state and messages as far as the pulldowns meet them.
#pragma once
#include <cstdint>

#include "core/drawing.h"
#include "core/input_service.h"
#include "core/message_bus.h"
#include "shell/folder_class.h"
#include "shell/menu_data.h"

inline constexpr uint16_t MENU_SET_ITEMS = 0x4100;  // lparam -> MenuItem
inline constexpr uint16_t MENU_NEXT = 0x4107;
inline constexpr uint16_t MENU_PREV = 0x4108;
inline constexpr uint16_t MENU_REFOCUS = 0x410C;

struct MenuBarState {
  int16_t zoom_x, zoom_y;
  ColourCode text_colour;
  int16_t row_margin;  // of the pulldowns' rows: 16, or 8 with a graphic font
  int16_t painter;     // 2 pulldown rows in the text screen, 1 in graphics
};

// The request a title passes on to the menu bar with MENU_OPEN and MENU_DONE.
struct OpenMenuRequest {
  int16_t x, y;
  const MenuItem* table;
};

MenuBarState& MenuBar();
