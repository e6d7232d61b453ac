// The window system's calls that core makes. Core lies below the window system, so the
// window system installs them when it starts; until then a message box prints its caption
// and text on the text screen, and the other calls reach nobody.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/message_bus.h"
#include "window/window_ids.h"

namespace winsys {

struct Calls {
  int32_t (*message_box)(const char* caption, const char* text, char* input, size_t input_size,
                         uint16_t flags);
  int32_t (*send_message)(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam);
  int32_t (*invalidate_window)(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h);
  void (*update_mouse_cursor)();
  void (*erase_mouse_cursor)();
  WindowHandle (*get_active_window)();
  WindowHandle (*get_next_window)(WindowHandle handle);
  int32_t (*activate_window)(WindowHandle handle);
};

void Install(const Calls& calls);

// A box that nobody could answer answers ID_CANCEL.
using ::ID_CANCEL;
using ::MB_OK;

// Shift-JIS caption and text; input (of input_size bytes) is the box's input line or null.
int32_t MessageBox(const char* caption, const char* text, char* input, size_t input_size,
                   uint16_t flags);
// 1 (not delivered) until the window system stands.
int32_t SendMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam);
int32_t InvalidateWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h);
void UpdateMouseCursor();
void EraseMouseCursor();
// The head of the Z order and the next visible window below a window: -1 when there is none
// (always until the window system stands).
WindowHandle GetActiveWindow();
WindowHandle GetNextWindow(WindowHandle handle);
// Makes the window or control active; 1 (nobody) until the window system stands.
int32_t ActivateWindow(WindowHandle handle);

}  // namespace winsys
