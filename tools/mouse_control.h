// The mouse control CLS_TOOL_MOUSE: sliders for the pointer speed and the double-click time,
// which the input service takes at once, a TEST area that shows whether a double click was
// recognised, a check box that swaps the buttons, and OK writing all three to [MOUSE].
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/message_bus.h"

// Both sliders run from 0 to 49.
inline constexpr int kSliderLast = 49;
// The pointer's mickey ratio is kSpeedBase - the movement slider's value.
inline constexpr int kSpeedBase = 50;

// The instance block; its MemHandle is the window's user value. The values stay as the input
// service gave them, outside the sliders too, until an arrow moves their slider.
struct MouseControlData {
  WindowHandle self;
  int32_t movement;      // kSpeedBase - [MOUSE] MOVE
  int32_t double_click;  // [MOUSE] DCLICK: ticks of 100 ms
  int16_t button_mode;   // 1 swapped, 0 normal
};
static_assert(std::is_trivially_copyable_v<MouseControlData>);

// Where a slider shows a value.
constexpr int SliderPosition(int32_t value) { return value < 0 ? 0 : value > kSliderLast ? kSliderLast : static_cast<int>(value); }

int32_t MouseControlProc(MessageFrame frame);
