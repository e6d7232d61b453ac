/*
 * Draws a frame chosen once at creation and turns mouse events into notifications to the owner.
 * The block holds only the handle and two style bits, which painting reads and nothing here
 * changes later, so a press or click causes no repaint.
 */
#include "window_extra/panel.h"

#include "core/input_service.h"
#include "core/main_loop.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

// Either button alike; a double click and a move reach the owner as the raw MSG_MOUSE.
int32_t OnMouse(WindowHandle self, uint16_t word) {
  switch (word >> 8) {
    case MOUSE_DRAG:
      return NotifyOwner(self, CTL_DRAGGED);
    case MOUSE_DOWN:
      return NotifyOwner(self, CTL_PRESSED);
    case MOUSE_UP:
      return NotifyOwner(self, CTL_CLICKED);
    default:
      return kPassToOwner;
  }
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  // The look is copied out so that the painters run after the lock has ended.
  uint16_t look = 0;
  if (LockedBlock<PanelData> d(self); d) {
    look = d->look;
  } else {
    QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
    return kFailed;
  }
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto colour = static_cast<ColourCode>(f.e);
  // The bevel is tested first and wins when both bits are set: 0x300 draws the bevel, 0x200
  // nothing and 0 the outline.
  if (look & kPanelBevel)
    PaintBevelFrame(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  else if (!(look & kPanelNoFrame))
    PaintOutlineFrame(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  return kDone;
}

}  // namespace

int32_t PanelProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  if (f.instance == 0) return f.message == MSG_CREATE || f.message == MSG_DESTROY ? kDone : kPassOn;
  switch (f.message) {
    case MSG_CREATE:
      // On creation lparam carries the style; the mask keeps the two look bits, so 0x1100 is
      // stored as 0x100.
      return AllocControlBlock(self, PanelData{self, static_cast<uint16_t>(f.lparam & 0x300)});
    case MSG_SET_COLOURS:
      // No colour is stored here: the repaint gets it from the paint message.
      InvalidateWindow(self, f.a, f.b, f.c, f.d);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_MOUSE:
      return OnMouse(self, f.wparam);
    case MSG_KEY:
      return kPassToOwner;
    case MSG_DESTROY:
      // A panel owns no second memory block, hence kNoHandle.
      FreeControlBlock(self, kNoHandle);
      DestroyWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kRefused;
    default:
      return kPassOn;
  }
}
