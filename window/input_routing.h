// Who receives input and who is active: the window manager's routing of MSG_MOUSE (capture
// and modal filter) and MSG_KEY, and WND_ACTIVATE with its focus messages.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// MSG_MOUSE: wparam the event (high byte) and button (low byte), lparam x (high word) and
// y (low word). 0 when delivered; 1 when nobody is under the point, the modal filter drops
// it, or the capture names no live slot.
int32_t RouteMouseEvent(uint16_t event_word, LParam point);
// MSG_KEY: to the active window's focus control, or to the window when it has none; 0.
int32_t RouteKeyEvent(uint16_t key, LParam shift_state);
// WND_ACTIVATE: brings h's window to the head of the ZOrderList and makes h, when a control,
// its focus control, telling the old and new holders and freeing their cells; 0.
int32_t ActivateHandle(WindowHandle h);
