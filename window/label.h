// The text label CLS_LABEL: lines of text in a frame that report the mouse actions on them
// to their owner, and never take the focus.
#pragma once
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"

// The creation style's look bits, tested in this order.
inline constexpr uint16_t kLabelBevel = 0x100;
inline constexpr uint16_t kLabelNoFrame = 0x200;
inline constexpr uint16_t kLabelCentred = 0x400;
inline constexpr uint16_t kLabelRightAligned = 0x800;

// The instance block. The text block holds the lines back to back, each ended by a zero, so
// that it travels through memory.swp as it is.
struct LabelData {
  WindowHandle self;
  uint16_t look;        // style & 0x0F00
  uint16_t pressed;     // bit 0
  uint16_t line_count;
  uint16_t text_size;   // bytes used in the text block
  MemHandle text;       // kNoHandle: none
};

int32_t LabelProc(MessageFrame frame);
