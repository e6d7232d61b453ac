// The 16x16 buttons of a folder window's frame: a release clicks the button that was
// pressed, wherever the pointer is, and the window acts on its control number.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

int32_t FrameButtonProc(MessageFrame frame);
