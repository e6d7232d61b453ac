// Pulldown menus: top-level windows of CLS_PULLDOWN that show one MenuItem table as a column
// of rows with a cursor bar, follow the arrow keys and the mouse, open cascades, and hand the
// chosen row to the menu bar (MENU_COMMAND). The menu bar creates them for its titles and
// for cascades (MENU_OPEN); the folder windows create the same class, with style bit
// kPopupMenuStyle, as their popup menu. At most two exist at a time, a menu and one cascade
// opened from it, held in one class-wide table that starts empty in every run.
#pragma once
#include <array>
#include <cstdint>

#include "core/message_bus.h"
#include "shell/menu_data.h"

inline constexpr uint16_t MENU_SET_CURSOR = 0x4106;       // wparam: the absolute row
inline constexpr uint16_t PULLDOWN_CLOSE_ABOVE = 0x7001;  // destroys those newer than the anchor

// A popup menu: Right and Left go to the menu bar's first and last titles.
inline constexpr uint32_t kPopupMenuStyle = 0x20;

inline constexpr int kPulldownSlots = 2;
inline constexpr int kPulldownVisibleRows = 16;
// A table without its end row is read no further.
inline constexpr int kPulldownMaxRows = 64;
// The widest pulldown, 78 columns: longer texts are cut.
inline constexpr int16_t kPulldownMaxWidth = 624;
// The control number of a long menu's scroll bar.
inline constexpr uint8_t kPulldownScrollBarNumber = 99;

struct PulldownTable {
  int16_t count;  // slot k holds the k-th pulldown opened
  std::array<WindowHandle, kPulldownSlots> window;
  std::array<const MenuItem*, kPulldownSlots> items;
  std::array<int16_t, kPulldownSlots> top;     // the first visible row
  std::array<int16_t, kPulldownSlots> cursor;  // counted from top, 0 to 15
  std::array<int16_t, kPulldownSlots> pressed;
  std::array<int16_t, kPulldownSlots> mouse_placed;
  std::array<WindowHandle, kPulldownSlots> scroll_bar;  // 0 none
  int16_t closing;      // focus changes are ignored while set
  WindowHandle anchor;  // PULLDOWN_CLOSE_ABOVE keeps it and every older pulldown; 0 none
  int16_t key_switch;   // set while Left or Right hands over to the next title
};

PulldownTable& ThePulldownTable();

int32_t PulldownProc(MessageFrame frame);

// Opens the cascade of the cursor row of the pulldown in slot, a window at (x, y, w, h) in
// colour: through the menu bar, which creates it. Only the first slot opens one.
void OpenSubmenu(int slot, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour);
