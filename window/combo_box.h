// The combo box: not one control but four under one control number in one window: the combo
// itself (the 16 x 16 arrow cell of a drop-down, or a thin strip beside an always-shown
// list), a list box below the top line with its scroll bar, and an edit field on the top
// line, made in that order once the posted build message arrives. Their notifications bubble
// through one another, newest first: edit field, bar, list box, combo, then the window.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

int32_t ComboBoxProc(MessageFrame frame);

// Creation style bit of the kind whose list is always shown; without it the list drops down.
inline constexpr uint32_t kComboAlwaysShown = 0x10;

// The instance block; its MemHandle is the combo's user value.
struct ComboBoxData {
  WindowHandle self;
  int16_t kind;   // 16 always shown, 32 drop-down
  uint8_t flags;  // kComboArrowPressed, kComboListShown
  uint8_t state;  // kComboModified
};
inline constexpr int16_t kComboKindAlwaysShown = 16, kComboKindDropDown = 32;
inline constexpr uint8_t kComboArrowPressed = 0x02, kComboListShown = 0x10;
inline constexpr uint8_t kComboModified = 0x01;
