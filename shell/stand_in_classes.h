// A stand-in for a class that the folder class registers before the part that builds it
// exists: it fills its cells with its background, destroys itself on MSG_DESTROY, never
// takes the activation and passes on everything else.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// The folder windows' frame buttons.
int32_t FrameButtonProc(MessageFrame frame);
