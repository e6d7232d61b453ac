// The menu bar along the top line of the screen: its five titles, the clock at its right end,
// and the shell's executor of menu rows, shortcuts and launches. There is only ever one menu
// bar, so its state is class-wide.
#pragma once
#include <array>
#include <cstdint>

#include "core/drawing.h"
#include "core/input_service.h"
#include "core/message_bus.h"
#include "core/path_helpers.h"
#include "shell/menu_data.h"

// Messages of the menu bar and its titles, besides MENU_OPEN, MENU_DONE, MENU_LAUNCH and
// MENU_SHORTCUT.
inline constexpr uint16_t MENU_SET_ITEMS = 0x4100;  // lparam -> MenuItem
inline constexpr uint16_t MENU_COMMAND = 0x4105;    // lparam -> MenuItem
inline constexpr uint16_t MENU_NEXT = 0x4107;
inline constexpr uint16_t MENU_PREV = 0x4108;
inline constexpr uint16_t MENU_RUN = 0x4109;  // lparam -> command text
inline constexpr uint16_t MENU_REFOCUS = 0x410C;
inline constexpr uint16_t MENU_WINDOW_LIST = 0x410D;  // lparam -> the table pointer to fill
inline constexpr uint16_t MENUBAR_BUILD_TITLES = 0x7000;
inline constexpr uint16_t MENUBAR_MEMORY_ERROR = 0x7005;

// The clock's software timer: id 1, a tick of one second.
inline constexpr uint16_t kClockTimerId = 1;
inline constexpr uint16_t kClockTicks = 10;
inline constexpr uint16_t kHelpKey = 0x3F00;

inline constexpr char kMenuSwapName[] = "~MENU.SWP";
inline constexpr size_t kMenuSwapSize = 26;

struct MenuBarState {
  WindowHandle self;  // 0 until the window exists
  std::array<WindowHandle, kTitleCount> titles;
  int16_t enabled;
  int16_t opening;
  int16_t zoom_x, zoom_y;
  ColourCode text_colour;
  int16_t after_image;
  int16_t row_margin;  // of the pulldowns' rows: 16, or 8 with a graphic font
  int16_t painter;     // 2 pulldown rows in the text screen, 1 in graphics
  char def_path[kPathSize];
};

// The request a title passes on to the menu bar with MENU_OPEN and MENU_DONE.
struct OpenMenuRequest {
  int16_t x, y;
  const MenuItem* table;
};

// The class-wide states; the pulldowns read the layout and the text colour.
MenuBarState& MenuBar();

// The date and the time of the machine clock as the bar shows them: "YYYY/MM/DD" of the full
// year and "hh:mm:ss"; false when the clock is outside the calendar.
bool FormatClock(char (&date)[11], char (&time)[9]);

int32_t MenuBarProc(MessageFrame frame);
int32_t MenuTitleProc(MessageFrame frame);
