#include "window/repaint.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "core/text_screen.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/shadows.h"
#include "window/tile_painters.h"
#include "window/window_manager.h"

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// An inclusive pixel rectangle.
struct Box {
  int x1, y1, x2, y2;
};

Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

void Clip(const Box& b) { GfxSetClip(Clamp16(b.x1), Clamp16(b.y1), Clamp16(b.x2), Clamp16(b.y2)); }

int32_t SendPaint(WindowHandle h, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t ht, int16_t background,
                  int count, PixelRect* list) {
  return SendToClass(HandleClass(h), static_cast<int16_t>(HiWord(h)), message, x, y, w, ht, background,
                     static_cast<uint16_t>(count), PtrToLParam(list));
}

// Claims the free rectangles of area (cell origins) under clip for owner, and hands them to
// paint in lists of at most 10. The clip is set again before every search, since a paint
// handler may have moved it.
template <typename Paint>
void ClaimInLists(WindowHandle owner, const Box& clip, const Box& area, Paint paint) {
  PixelRect list[kRectListSize];
  int n = 0;
  PixelRect found;
  for (;;) {
    Clip(clip);
    if (!FindAndClaim(owner, area.x1, area.y1, area.x2, area.y2, &found)) break;
    list[n++] = found;
    if (n == kRectListSize) {
      paint(n, list);
      n = 0;
    }
  }
  if (n > 0) paint(n, list);
}

// The window's geometry as the pass took it.
struct Frame {
  WindowHandle handle;
  int index;  // in the ZOrderList: 0 is the active window
  int16_t x, y, w, h;
  Box whole() const { return {x, y, x + w - 1, y + h - 1}; }
  // The clip of a paint: one cell row more when the window's last cell row shares its text
  // row with the row below it.
  Box paint_clip() const {
    const int y2 = y + h - 1;
    return y2 % 16 != 0 && y2 < 392 ? Box{x, y, x + w - 1, y2 + 8} : whole();
  }
  uint16_t message() const { return index == 0 ? MSG_PAINT_ACTIVE : MSG_PAINT; }
};

// The window still stands and shows; after any send it may not (it may end in its paint).
const WindowRecord* Showing(WindowHandle h) {
  const WindowRecord* rec = WindowRecordOf(h);
  return rec && rec->state == kWindowVisible ? rec : nullptr;
}

void PaintControls(const Frame& f, bool own_frame) {
  const Box limit = own_frame ? f.whole() : Box{f.x + 8, f.y, f.x + f.w - 9, f.y + f.h - 9};
  // By index, the record found again after every send.
  for (int k = 0;; ++k) {
    const WindowRecord* rec = Showing(f.handle);
    if (!rec || !rec->controls || k >= rec->control_count) return;
    const ControlRecord c = rec->controls[k];
    if (c.state() != kWindowVisible) continue;
    const Box clip = Intersect({c.x(), c.y(), c.x() + c.w() - 1, c.y() + c.h() - 1}, limit);
    const uint16_t message = f.index == 0 && k == 0 ? MSG_PAINT_ACTIVE : MSG_PAINT;
    ClaimInLists(c.handle(), clip, {c.x(), c.y(), c.x() + c.w() - 8, c.y() + c.h() - 8}, [&](int n, PixelRect* list) {
      SendPaint(c.handle(), message, c.x(), c.y(), c.w(), c.h(), c.background(), n, list);
      Clip(clip);
      ShadeOverlaps(c.handle(), n, list);
    });
  }
}

void PaintOwnFrame(const Frame& f) {
  const WindowRecord* rec = Showing(f.handle);
  if (!rec) return;
  const int16_t background = rec->background;
  ClaimInLists(f.handle, f.whole(), {f.x, f.y, f.x + f.w - 8, f.y + f.h - 8}, [&](int n, PixelRect* list) {
    Clip(f.paint_clip());
    SendPaint(f.handle, f.message(), f.x, f.y, f.w, f.h, background, n, list);
    Clip(f.whole());
    ShadeOverlaps(f.handle, n, list);
  });
}

void PaintStandardFrame(const Frame& f) {
  char text[256];
  const bool has_caption = GetWindowText(f.handle, 0, text, sizeof text) == 0;
  char caption[kCaptionBufferSize];
  MakeCaptionBuffer(has_caption ? text : nullptr, f.w, caption);
  const Box client{f.x + 8, f.y + 16, f.x + f.w - 9, f.y + f.h - 9};
  PixelRect list[kRectListSize];
  int k = 0;
  do {
    const WindowRecord* rec = Showing(f.handle);
    if (!rec) return;
    const bool active = f.index == 0;
    const auto frame = static_cast<ColourCode>(active ? rec->active_frame : rec->inactive_frame);
    const auto title = static_cast<ColourCode>(active ? rec->active_title : rec->inactive_title);
    const int16_t background = rec->background;
    Clip(f.paint_clip());
    k = PaintWindowFrame(f.handle, f.message(), f.x, f.y, f.w, f.h, static_cast<ColourCode>(background), list, frame,
                         caption, static_cast<ColourCode>(rec->text), title);
    Clip(client);
    if (k > 0) {
      SendPaint(f.handle, f.message(), f.x, f.y, f.w, f.h, background, k, list);
      Clip(client);
      ShadeOverlaps(f.handle, k, list);
    }
  } while (k == kRectListSize);
}

void PaintWindow(int index, WindowHandle h) {
  const WindowRecord* rec = Showing(h);
  if (!rec) return;
  const Frame f{h, index, rec->x, rec->y, rec->w, rec->h};
  Clip(f.whole());
  int16_t x1, y1, x2, y2;
  if (GfxFindFreeRect(f.x, f.y, Clamp16(f.x + f.w - 8), Clamp16(f.y + f.h - 8), &x1, &y1, &x2, &y2) != 1) return;
  GfxClearText(x1, y1, x2, y2);
  PaintControls(f, rec->style & WS_OWN_FRAME);
  rec = Showing(h);
  if (!rec) return;
  Clip(f.whole());
  if (rec->style & WS_OWN_FRAME)
    PaintOwnFrame(f);
  else
    PaintStandardFrame(f);
}

// "Paint now": the window, or each control with exactly handle h, gets its paint message at
// once with a count of 0 and an empty list.
void PaintNow(WindowHandle h) {
  PixelRect empty[kRectListSize] = {};
  const WindowManagerState& s = WmState();
  if (HandleNumber(h) == 0) {
    const WindowRecord* rec = SlotRecord(h);
    const uint16_t message = s.z_order[0] == rec->handle ? MSG_PAINT_ACTIVE : MSG_PAINT;
    SendPaint(h, message, rec->x, rec->y, rec->w, rec->h, rec->background, 0, empty);
    return;
  }
  for (int k = 0;; ++k) {
    const WindowRecord* rec = SlotRecord(h);
    if (!rec || !rec->controls || k >= rec->control_count) return;
    const ControlRecord c = rec->controls[k];
    if (c.handle() != h) continue;
    const uint16_t message = k == 0 && s.z_order[0] == rec->handle ? MSG_PAINT_ACTIVE : MSG_PAINT;
    SendPaint(h, message, c.x(), c.y(), c.w(), c.h(), c.background(), 0, empty);
  }
}

}  // namespace

void RunRepaintPass() {
  WindowManagerState& s = WmState();
  s.repaint_pending = 0;
  // By index: a window that ends during the pass closes the gap, and the pass goes on below.
  for (int i = 0; i < kWindowSlots; ++i)
    if (s.z_order[i] != 0) PaintWindow(i, s.z_order[i]);
  GfxSetClip(0, 0, 639, 399);
  DrawActiveShadow();
  // The pass may have painted under the cursor.
  RefreshCursorBackground();
}

int32_t InvalidateOwnArea(const WindowRectRequest& r) {
  const WindowRecord* rec = SlotRecord(r.handle);
  if (!rec || rec->state != kWindowVisible) return kDone;
  const auto all = [&r](int16_t v) { return r.x == v && r.y == v && r.w == v && r.h == v; };
  if (all(-1)) {
    PaintNow(r.handle);
    return kDone;
  }
  int x = r.x, y = r.y, w = r.w, h = r.h;
  if (all(0)) {
    if (HandleNumber(r.handle) == 0) {
      // With the shadow: 8 pixels to the left and below.
      x = rec->x - 8, y = rec->y, w = rec->w + 8, h = rec->h + 8;
    } else {
      const ControlRecord* c = FindControl(r.handle);
      if (!c) return kDone;
      x = c->x(), y = c->y(), w = c->w(), h = c->h();
    }
  }
  // Cells of other windows lying over the rectangle stay theirs.
  GfxReleaseOwnCells(r.handle, Clamp16(x), Clamp16(y), Clamp16(x + w - 1), Clamp16(y + h - 1));
  RequestRepaint();
  return kDone;
}

void MakeCaptionBuffer(const char* caption, int w, char* out) {
  out[0] = 0;
  if (!caption) return;
  const size_t n = static_cast<size_t>(std::clamp(w / 8, 0, kCaptionBufferSize - 1));
  std::memset(out, ' ', n);
  out[n] = 0;
  const size_t len = std::strlen(caption);
  if (len + 2 > n) {
    // As many whole characters as fit in n bytes.
    size_t cut = 0;
    for (int b; (b = TextCharBytes(caption + cut)) > 0 && cut + static_cast<size_t>(b) <= n;) cut += b;
    std::memcpy(out, caption, cut);
  } else {
    std::memcpy(out + (n - len) / 2 - 1, caption, len);
  }
}
