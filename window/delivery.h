// Delivery to windows and controls: SendMessage with bubbling from a control to the older
// controls of its number and then to its window, on a stack of 16 levels; RetargetMessage,
// by which a procedure replaces the message that bubbles on; the hit test; and the
// destruction of windows and controls.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// A handle with high word 0 goes to its class through the bus (a to e = 0); a handle that
// names no live window or control answers 1 and reaches nobody; at depth 16 the answer is 2.
int32_t SendMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam);
// Replaces the current level's four values: 0, or 2 when no SendMessage is running.
int32_t RetargetMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam);
// The window or visible control under the point, or -1.
WindowHandle WindowFromPoint(int16_t x, int16_t y);
// Hides the window or control; a window's controls each get MSG_DESTROY and its text slots
// and record are freed; a control leaves its window's tables.
void DestroyWindow(WindowHandle handle);
