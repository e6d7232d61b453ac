// The panel CLS_PANEL: a framed, clickable area without text that never takes the focus. Only
// the full build has it.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

inline constexpr uint16_t kPanelBevel = 0x100;
inline constexpr uint16_t kPanelNoFrame = 0x200;

struct PanelData {
  WindowHandle self;
  uint16_t look;  // style & 0x300
};

int32_t PanelProc(MessageFrame frame);
