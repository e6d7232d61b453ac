#include "window/shadows.h"

#include <algorithm>
#include <span>

#include "core/graphics.h"
#include "window/window_records.h"

namespace {

constexpr int kLastColumnX = 632;

void Shade(int x, int y) {
  GfxPutCellPattern(static_cast<WindowHandle>(MakeLParam(0, kOwnerNoTest)), static_cast<int16_t>(x),
                    static_cast<int16_t>(y), &kShadowPattern, kOpAnd);
}

// The ZOrderList index of the top-level window whose slot owns the cell at (x, y), or -1
// (free, no window, or off the screen).
int OwnerIndex(int x, int y) {
  const OwnerWord owner = GfxOwnerAt(static_cast<int16_t>(x), static_cast<int16_t>(y));
  const WindowRecord* rec = SlotRecord(static_cast<WindowHandle>(MakeLParam(0, owner)));
  return rec ? ZOrderIndex(rec->handle) : -1;
}

}  // namespace

void DrawActiveShadow() {
  if (WmState().shadow != 1) return;
  const WindowRecord* rec = WindowRecordOf(WmState().z_order[0]);
  if (!rec || rec->state != kWindowVisible) return;
  const int x = rec->x, y = rec->y, x2 = x + rec->w - 1, y2 = y + rec->h - 1;
  if (x > 7 && x < kLastColumnX)
    for (int row = y + 8; row < y2 + 8 && row <= 399; row += 8) Shade(x - 8, row);
  // From x - 8, which lies off the screen for a window at x = 0.
  if (y2 > 7 && y2 < 392)
    for (int column = x - 8; column < x2 - 8 && column <= 639; column += 8)
      if (column >= 0) Shade(column, y2 + 8);
}

void ShadeOverlaps(WindowHandle window, int count, const PixelRect* list) {
  if (WmState().shadow != 1 || !list) return;
  const WindowRecord* rec = SlotRecord(window);
  if (!rec) return;
  const int p = ZOrderIndex(rec->handle);
  // A cell is shaded when its up-right neighbour belongs to a window above this one.
  const auto shade_if_overlapped = [p](int x, int y) {
    const int q = OwnerIndex(x + 8, y - 8);
    if (q >= 0 && q < p) Shade(x, y);
  };
  for (const PixelRect& r : std::span(list, static_cast<size_t>(std::clamp(count, 0, 10)))) {
    if (r.y1 > 7)
      for (int column = r.x1 / 8; column <= r.x2 / 8; ++column)
        if (8 * column != kLastColumnX) shade_if_overlapped(8 * column, r.y1);
    if (r.x2 < kLastColumnX)
      for (int row = std::max(r.y1 / 8, 1); row <= r.y2 / 8; ++row) shade_if_overlapped(r.x2, 8 * row);
  }
}
