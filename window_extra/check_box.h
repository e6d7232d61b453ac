// The check box CLS_CHECK_BOX, which toggles on each click, and the radio button
// CLS_RADIO_BUTTON, of which at most one in a window is selected. Only the full build has them.
#pragma once
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"

// The state bits of both.
inline constexpr uint8_t kTwoStatePressed = 0x01;
inline constexpr uint8_t kTwoStateChanged = 0x02;  // since the last paint
inline constexpr uint8_t kTwoStateChecked = 0x10;  // checked, or selected
inline constexpr uint8_t kTwoStateDisabled = 0x40; // radio buttons only

// The instance block of both.
struct TwoStateData {
  WindowHandle self;
  uint8_t state;
  uint16_t caption_size;  // strlen + 1
  MemHandle caption;      // kNoHandle: none
};
using CheckBoxData = TwoStateData;
using RadioButtonData = TwoStateData;

int32_t CheckBoxProc(MessageFrame frame);
int32_t RadioButtonProc(MessageFrame frame);
