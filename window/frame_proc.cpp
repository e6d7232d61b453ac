/*
 * Turns mouse and key messages of a top-level window into outline dragging, focus changes and
 * shortcut offers. OnMouse works out whether the pointer is on the caption or the corner cell,
 * then hands primary-button events to OnPrimary. There a press arms, the first drag draws the
 * outline, later drags redraw it, and the release erases it and calls MoveWindow. The drag state,
 * the outline and the cursor shapes sit in the one global g, so each step relies on the one before
 * it.
 */
#include "window/frame_proc.h"

#include <string>

#include "core/graphics.h"
#include "core/icon_image.h"
#include "core/input_service.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/mouse_cursor.h"
#include "window/window_records.h"

namespace {

constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kShiftShift = 0x01;
constexpr int kMinOutline = 32;

enum DragState : uint16_t { kIdle = 0, kArmed = 1, kDragging = 2 };

struct Outline {
  int16_t x1, y1, x2, y2;
  bool operator==(const Outline&) const = default;
};

// At most one of move and resize is not idle, because a press that arms one clears the other.
// drawn has a meaning only from the first drag on.
struct FrameState {
  DragState move = kIdle, resize = kIdle;
  Outline drawn{};
  // From the pointer to the outline's corners, taken at the first drag.
  int16_t dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
  bool loaded = false;
  IconImage move_shape{}, resize_shape{}, saved_shape{};
};
FrameState g;

// CURSORPATH and the file the key names; an over-long path loads nothing.
void LoadShape(const char* key, IconImage* shape) {
  char dir[kPathSize] = "", name[kPathSize] = "", path[kPathSize];
  ReadIniValue("WORK", "CURSORPATH", dir, sizeof dir);
  ReadIniValue("MOUSE", key, name, sizeof name);
  if (CopyPath(path, sizeof path, std::string(dir) + name) != 0) return;
  LoadMouseCursorFile(path, shape);
}

// Runs at the first MSG_CREATE only: loaded is set even when a file gave no shape, so later
// windows do not try again.
void LoadShapes() {
  WmState().cursor_shape_changed = 0;
  LoadShape("RESIZE_CURSOR", &g.resize_shape);
  LoadShape("MOVE_CURSOR", &g.move_shape);
  g.loaded = true;
}

// The flag protects saved_shape: on a second move over the caption the current shape is already
// the special one, and saving it would lose the one to restore. RouteMouseEvent reads the same
// flag when the pointer moves onto a control.
void PutUpShape(const IconImage& shape) {
  if (WmState().cursor_shape_changed) return;
  GetMouseCursorShape(&g.saved_shape);
  SetMouseCursorShape(shape);
  WmState().cursor_shape_changed = 1;
}

void TakeDownShape() {
  if (!WmState().cursor_shape_changed) return;
  SetMouseCursorShape(g.saved_shape);
  WmState().cursor_shape_changed = 0;
}

// XOR twice restores the screen; the cursor's saved pixels must see the change.
void XorOutline(const Outline& o) {
  GfxXorFrame(kOwnerNoTest, o.x1, o.y1, o.x2, o.y2, 0, 0);
  RefreshCursorBackground();
}

// g.drawn must be on the screen already, since the first XOR is what erases it.
void Redraw(const Outline& next) {
  XorOutline(g.drawn);
  g.drawn = next;
  XorOutline(g.drawn);
}

// The first drag: the outline is the window, and the pointer's offsets to its corners are
// kept (a resize uses those to the bottom right only).
void StartOutline(int16_t x, int16_t y, int16_t w, int16_t h, int16_t px, int16_t py) {
  // Corners are inclusive: x 80 and w 160 give x2 239. With the pointer at 100, dx1 is 20 and dx2
  // is -139, so a drag to 110 gives 90 and 249, still 160 wide.
  g.drawn = {x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)};
  g.dx1 = static_cast<int16_t>(px - g.drawn.x1);
  g.dy1 = static_cast<int16_t>(py - g.drawn.y1);
  g.dx2 = static_cast<int16_t>(px - g.drawn.x2);
  g.dy2 = static_cast<int16_t>(py - g.drawn.y2);
  XorOutline(g.drawn);
}

// An armed press has drawn nothing yet, and an XOR for it would leave a stray frame.
void CancelDrag() {
  if (g.move == kDragging || g.resize == kDragging) XorOutline(g.drawn);
  g.move = g.resize = kIdle;
}

// Cuts toward zero to a multiple of m: -13 becomes -8 for 8.
constexpr int16_t CutTo(int v, int m) { return static_cast<int16_t>(v / m * m); }

// RouteMouseEvent captures the target at MOUSE_DOWN, so drags and the release arrive here even
// from outside the window. Hence caption and corner count for the press alone; after it the drag
// state decides.
int32_t OnPrimary(const MessageFrame& f, uint16_t event, int16_t px, int16_t py, bool caption, bool corner) {
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d;
  switch (event) {
    case MOUSE_DOWN:
      if (caption) {
        g.resize = kIdle;
        if (g.move != kIdle) return kPassOn;
        g.move = kArmed;
        return kDone;
      }
      if (corner) {
        g.move = kIdle;
        if (g.resize != kIdle) return kPassOn;
        g.resize = kArmed;
        return kDone;
      }
      return kPassOn;
    case MOUSE_DRAG:
      if (g.move == kArmed) {
        StartOutline(x, y, w, h, px, py);
        g.move = kDragging;
        return kDone;
      }
      if (g.move == kDragging) {
        // Nothing keeps the outline on the screen.
        const Outline next{static_cast<int16_t>(px - g.dx1), static_cast<int16_t>(py - g.dy1),
                           static_cast<int16_t>(px - g.dx2), static_cast<int16_t>(py - g.dy2)};
        if (!(next == g.drawn)) Redraw(next);
        return kDone;
      }
      if (g.resize == kArmed) {
        StartOutline(x, y, w, h, px, py);
        g.resize = kDragging;
        return kDone;
      }
      if (g.resize == kDragging) {
        int x2 = px - g.dx2, y2 = py - g.dy2;
        // Also catches a pointer left of or above the window, where the difference is negative. At
        // the minimum the outline is 33 pixels wide, which the release cuts to 32.
        if ((x2 - x) / 8 < 4) x2 = x + kMinOutline;
        if ((y2 - y) / 8 < 4) y2 = y + kMinOutline;
        const Outline next{x, y, static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
        if (!(next == g.drawn)) Redraw(next);
        return kDone;
      }
      return kPassOn;
    case MOUSE_UP:
      if (g.move == kDragging) {
        // The outline goes before the window moves: XOR restores only pixels that have not been
        // repainted since.
        XorOutline(g.drawn);
        g.move = kIdle;
        // An outline at x 90, y 50 puts the window at 88, 48. The step of 16 keeps the caption
        // within one text row, which the caption test in OnMouse compares.
        MoveWindow(SelfOf(f), CutTo(g.drawn.x1, 8), CutTo(g.drawn.y1, 16), w, h);
        return kDone;
      }
      if (g.resize == kDragging) {
        XorOutline(g.drawn);
        g.resize = kIdle;
        const int16_t nw = CutTo(g.drawn.x2 - x + 1, 8);
        int16_t nh = CutTo(g.drawn.y2 - y + 1, 8);
        // Heights end on an odd multiple of 8: 100 is cut to 96 and becomes 104, while 90 is cut
        // to 88 and stays.
        if (nh % 16 == 0) nh = static_cast<int16_t>(nh + 8);
        MoveWindow(SelfOf(f), x, y, nw, nh);
        return kDone;
      }
      // A press released without a drag moves nothing, and the release is passed on.
      g.move = g.resize = kIdle;
      return kPassOn;
    default:
      return kPassOn;
  }
}

int32_t OnMouse(const MessageFrame& f) {
  const uint16_t event = f.wparam >> 8, button = f.wparam & 0xFF;
  if (event < MOUSE_MOVE || event > MOUSE_UP) return kPassOn;
  const auto px = static_cast<int16_t>(HiWord(f.lparam)), py = static_cast<int16_t>(LoWord(f.lparam));
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d;
  const uint32_t style = GetWindowStyle(SelfOf(f));
  const bool caption = !(style & WS_NO_MOVE) && ((style & WS_DRAG_ANYWHERE) || py / 16 == y / 16);
  // The last 8 by 8 cell: x 80 and w 160 give column 29, pixels 232 to 239.
  const bool corner = !(style & WS_NO_RESIZE) && px / 8 == (x + w) / 8 - 1 && py / 8 == (y + h) / 8 - 1;
  if (event == MOUSE_MOVE) {
    if (caption)
      PutUpShape(g.move_shape);
    else if (corner)
      PutUpShape(g.resize_shape);
    else
      TakeDownShape();
    return kPassOn;
  }
  if (event == MOUSE_DOUBLE_CLICK) {
    CancelDrag();
    return kPassOn;
  }
  if (button != MOUSE_PRIMARY) {
    // Another button abandons the drag: the outline is erased and the window stays where it was.
    if (event == MOUSE_DOWN || event == MOUSE_DRAG || event == MOUSE_UP) CancelDrag();
    return kPassOn;
  }
  return OnPrimary(f, event, px, py, caption, corner);
}

// Tab and Shift+Tab walk the LevelTable in creation order from the focus control. The query
// reaches procedures that may change the tables, so they are read again after each.
int32_t CycleFocus(WindowHandle self, bool backwards) {
  const WindowRecord* rec = WindowRecordOf(self);
  if (!rec || rec->control_count == 0) return kPassOn;
  // controls[0] is the focus control and changes place with the focus; levels keeps creation
  // order, so the walk needs the index there.
  const uint16_t focus = HiWord(rec->controls[0].handle());
  int g_index = -1;
  for (int i = 0; i < rec->control_count && g_index < 0; ++i)
    if (HiWord(rec->levels[i]) == focus) g_index = i;
  if (g_index < 0) return kPassOn;
  int i = g_index;
  // The step limit ends the walk when a query has shrunk the table below g_index, which i could
  // then never reach again.
  for (int steps = 0; steps <= kMaxControls; ++steps) {
    rec = WindowRecordOf(self);
    if (!rec || rec->control_count == 0) return kPassOn;
    const int count = rec->control_count;
    // Wraps both ways: backwards from 0 with 3 controls, -1 % 3 + 3 gives 2.
    i = backwards ? ((i - 1) % count + count) % count : (i + 1) % count;
    if (i == g_index) return kPassOn;
    const WindowHandle entry = rec->levels[i];
    if (HiWord(entry) == focus) continue;
    const ControlRecord* c = FindControl(entry);
    if (!c || !(c->style() & WS_VISIBLE)) continue;
    const int32_t query = SendToClass(HandleClass(entry), static_cast<int16_t>(HiWord(entry)), MSG_QUERY_ACTIVATE,
                                      c->x(), c->y(), c->w(), c->h(), c->background(), 0, 0);
    // Labels answer this way, so Tab skips them.
    if (query == kRefused) continue;
    // The query may have destroyed the control it asked.
    if (!FindControl(entry)) continue;
    ActivateWindow(entry);
    return kDone;
  }
  return kPassOn;
}

int32_t OnKey(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  // Tab is never offered as a shortcut, even when no other control takes the focus.
  if (f.wparam == kKeyTab) return CycleFocus(self, LoWord(f.lparam) & kShiftShift);
  if (SendToClass(f.class_id, f.instance, MENU_SHORTCUT, f.a, f.b, f.c, f.d, f.e, f.wparam, f.lparam) == kDone)
    return kDone;
  // A missing menu bar answers 1, and the key goes on to the window's own procedures.
  return SendToClass(CLS_MENU_BAR, 0, MENU_SHORTCUT, 0, 0, 0, 0, 0, f.wparam, f.lparam);
}

}  // namespace

int32_t FrameProc(MessageFrame f) {
  switch (f.message) {
    case MSG_CREATE:
      if (!g.loaded) LoadShapes();
      return kPassOn;
    case MSG_KEY:
      return f.instance == 0 ? kPassOn : OnKey(f);
    case MSG_MOUSE:
      return f.instance == 0 ? kPassOn : OnMouse(f);
    default:
      return kPassOn;
  }
}

// Clears loaded too, so the next MSG_CREATE reads the cursor files again. An outline on the screen
// is not erased.
void ResetFrameProc() { g = FrameState{}; }
