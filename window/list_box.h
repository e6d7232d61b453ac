// The list box: a column of one-line items, 16 pixels a row, at most one of them marked, with
// its own vertical scroll bar (a child bar with the list box's control number, so that the
// bar's notifications bubble into it) in a 16-pixel strip at its right edge. The items live
// packed in one memory block: a mark byte ('*' or 0), the text, its zero, item after item.
#pragma once
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"

int32_t ListBoxProc(MessageFrame frame);

// The instance block; its MemHandle is the list box's user value.
struct ListBoxData {
  WindowHandle self;
  uint16_t press_state;  // bit 0: a press inside the items is under way
  int16_t width_value;   // kept for CTL_SET_MAX_LENGTH and CTL_GET_MAX_LENGTH alone
  int16_t item_limit;
  int16_t selected_count;
  int16_t first;    // the item in the top row
  int16_t last;     // -1 empty
  int16_t current;  // -1 none
  uint16_t size;    // of the item block
  MemHandle items;  // -1 none
  WindowHandle scroll_bar;  // 0 until it exists
};

// The most items CTL_ADD_STRING and CTL_INSERT_STRING take.
inline constexpr int kListItemLimit = 100;
