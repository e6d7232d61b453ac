// The push button CLS_BUTTON: presses, drags and releases of the primary button and the
// Enter key become CTL_PRESSED, CTL_DRAGGED and CTL_CLICKED, which bubble to the older
// controls of the button's number and then to its window.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/memory_manager.h"
#include "core/message_bus.h"

// The instance block, whose handle is the button's user value.
struct ButtonData {
  WindowHandle self;
  uint16_t state;     // bit 0: drawn pushed in
  MemHandle caption;  // Shift-JIS, zero-terminated; kNoHandle while there is none
  uint16_t enabled;   // non-zero: reacts to mouse and keys
};
static_assert(std::is_trivially_copyable_v<ButtonData>);

inline constexpr uint16_t kButtonPressed = 0x1;

// The key codes a button takes from its own sends: press, drag, click.
inline constexpr uint16_t kButtonKeyPress = 1;
inline constexpr uint16_t kButtonKeyDrag = 2;
inline constexpr uint16_t kButtonKeyClick = 3;

int32_t ButtonProc(MessageFrame frame);
