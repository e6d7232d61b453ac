// The common frame procedure, registered last (so newest) on every top-level class: moving
// with the caption and resizing with the corner cell by an XOR outline, Tab and Shift+Tab
// through the controls, and keys offered as shortcuts to the window's class and then to the
// menu bar. It keeps no per-window data: one drag at a time in the whole program.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

int32_t FrameProc(MessageFrame frame);

// The drag states as a program starts (tests).
void ResetFrameProc();
