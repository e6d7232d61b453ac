// A stand-in for the repaint pass in test programs, registered newer on SVC_WINDOW: on
// MSG_PAINT_ACTIVE each visible window, head of the ZOrderList first and its visible controls
// before it, fills the free cells of its rectangle in the colour ColourOf names for it and
// takes them; cells it already owns keep their pixels. Like the real pass it ends by saving the
// background under the erased mouse cursor again. It takes the message whole: it clears the
// pending flag itself, and the window manager's own pass does not run.
#pragma once
#include <cstdint>

#include "core/graphics.h"
#include "window/mouse_cursor.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace standin {

// The colour code of palette index p on every pixel.
constexpr ColourCode Solid(int p) {
  ColourCode code = 0;
  for (int k = 0; k < 4; ++k)
    if (p >> k & 1) code = static_cast<ColourCode>(code | 3 << (2 * k));
  return code;
}

inline void FillFreeCells(WindowHandle owner, int x, int y, int w, int h, ColourCode colour) {
  const auto x1 = static_cast<int16_t>(x), y1 = static_cast<int16_t>(y);
  const auto x2 = static_cast<int16_t>(x + w - 1), y2 = static_cast<int16_t>(y + h - 1);
  PixelRect free{};
  // Each fill takes at least one cell, so the search ends.
  while (GfxFindFreeRect(x1, y1, x2, y2, &free.x1, &free.y1, &free.x2, &free.y2) == 1)
    FillRects(owner, 1, &free, colour);
}

template <ColourCode (*ColourOf)(WindowHandle)>
int32_t RepaintProc(MessageFrame f) {
  if (f.class_id != SVC_WINDOW || f.message != MSG_PAINT_ACTIVE) return kPassOn;
  GfxSetClip(0, 0, 639, 399);
  for (const WindowHandle h : WmState().z_order) {
    const WindowRecord* rec = WindowRecordOf(h);
    if (!rec || rec->state != kWindowVisible) continue;
    for (int i = 0; i < rec->control_count; ++i) {
      const ControlRecord& c = rec->controls[i];
      if (c.state() == kWindowVisible) FillFreeCells(c.handle(), c.x(), c.y(), c.w(), c.h(), ColourOf(c.handle()));
    }
    FillFreeCells(h, rec->x, rec->y, rec->w, rec->h, ColourOf(h));
  }
  RefreshCursorBackground();
  WmState().repaint_pending = 0;
  return kDone;
}

}  // namespace standin
