/*
 * Runs the picture buttons of a window's frame; one procedure serves them all and picks the
 * picture by control number. A primary press records the button and invalidates it, so that the
 * next paint takes the pressed picture. The release clears the state, invalidates again and sends
 * CTL_CLICKED to the owner, which does the actual work.
 */
#include "shell/frame_button.h"

#include "core/input_service.h"
#include "shell/folder_class.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/tile_painters.h"
#include "window/tile_pictures.h"
#include "window/window_records.h"

namespace {

// One button at a time can be pressed.
bool g_pressed = false;
// Keeps its value after a release, so it counts only while g_pressed is true.
WindowHandle g_pressed_button = 0;

const Picture16& PictureOf(WindowHandle self, bool pressed) {
  switch (HandleNumber(self)) {
    case kIconiseButtonNumber:
      return pressed ? kIconiseButtonPressed : kIconiseButton;
    case kInvertButtonNumber:
      return pressed ? kInvertButtonPressed : kInvertButton;
    default:  // the filter and the history buttons
      return pressed ? kFilterButtonPressed : kFilterButton;
  }
}

int32_t OnMouse(WindowHandle self, const MessageFrame& f) {
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kDone;
  if (f.wparam >> 8 == MOUSE_DOWN) {
    g_pressed = true;
    g_pressed_button = self;
    InvalidateWindow(self, f.a, f.b, f.c, f.d);
  } else if (f.wparam >> 8 == MOUSE_UP) {
    CancelDoubleClick();
    g_pressed = false;
    InvalidateWindow(self, f.a, f.b, f.c, f.d);
    // Sent last: whatever the owner does on the click, the button is already released and marked
    // for repainting.
    SendMessage(GetOwnerWindow(self), CTL_CLICKED, 0, self);
  }
  return kDone;
}

}  // namespace

int32_t FrameButtonProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
    case MSG_FOCUS:
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      PaintIcon16(self, f.a, f.b, f.c, f.d, f.e, f.wparam, LParamToPtr<const PixelRect>(f.lparam),
                  &PictureOf(self, g_pressed && g_pressed_button == self));
      return kDone;
    case MSG_KEY:
      return kPassToOwner;
    case MSG_MOUSE:
      return OnMouse(self, f);
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kRefused;
    default:
      return kPassOn;
  }
}
