#include "shell/stand_in_classes.h"

#include "window/client_calls.h"
#include "window/tile_painters.h"

int32_t FrameButtonProc(MessageFrame f) {
  const WindowHandle self = static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id),
                                                                 static_cast<uint16_t>(f.instance)));
  switch (f.message) {
    case MSG_CREATE:
      return kDone;
    case MSG_PAINT:
    case MSG_PAINT_ACTIVE:
      FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), static_cast<ColourCode>(f.e));
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kRefused;
    case MSG_KEY:
      return kPassToOwner;  // a focused stand-in must not take its window's keys
    default:
      return kPassOn;
  }
}
