#include "window/input_routing.h"

#include <algorithm>

#include "core/graphics.h"
#include "core/input_service.h"
#include "window/delivery.h"
#include "window/mouse_cursor.h"
#include "window/window_ids.h"
#include "window/window_manager.h"
#include "window/window_records.h"

namespace {

WindowManagerState& S() { return WmState(); }

struct Rect {
  int16_t x, y, w, h, background;
};

// The rectangle and background of a live window or control; false when h names neither.
bool RectOf(WindowHandle h, Rect* out) {
  if (const WindowRecord* rec = WindowRecordOf(h)) {
    *out = {rec->x, rec->y, rec->w, rec->h, rec->background};
    return true;
  }
  if (const ControlRecord* c = FindControl(h)) {
    *out = {c->x(), c->y(), c->w(), c->h(), c->background()};
    return true;
  }
  return false;
}

bool IsLive(WindowHandle h) {
  Rect r;
  return RectOf(h, &r);
}

bool IsVisible(WindowHandle h) {
  if (const WindowRecord* rec = WindowRecordOf(h)) return rec->state == kWindowVisible;
  const ControlRecord* c = FindControl(h);
  return c && c->state() == kWindowVisible;
}

// Through the bus, so neither bubbles. A handle that no longer names anything is asked
// nothing and refuses nothing.
bool Refuses(WindowHandle h) {
  if (!IsLive(h)) return false;
  return SendToClass(HandleClass(h), static_cast<int16_t>(HiWord(h)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0) ==
         kRefused;
}

void SendFocus(WindowHandle h, uint16_t gained) {
  Rect r;
  if (!RectOf(h, &r)) return;
  SendToClass(HandleClass(h), static_cast<int16_t>(HiWord(h)), MSG_FOCUS, r.x, r.y, r.w, r.h, r.background, gained,
              0);
}

// Index 0 of the window's control table, or 0 when it has no controls (or is gone).
WindowHandle FocusControlOf(WindowHandle window) {
  const WindowRecord* rec = WindowRecordOf(window);
  return rec && rec->control_count > 0 ? rec->controls[0].handle() : 0;
}

void FreeOwnCells(WindowHandle h) {
  Rect r;
  if (RectOf(h, &r)) FreeCells(r.x, r.y, r.x + r.w - 8, r.y + r.h - 8);
}

// The top 16 pixel rows, the left and right 8-pixel columns and the bottom 8-pixel row.
void FreeFrameStrips(WindowHandle window) {
  Rect r;
  if (!RectOf(window, &r)) return;
  const int right = r.x + r.w - 8, bottom = r.y + r.h - 8;
  FreeCells(r.x, r.y, right, r.y + 8);
  FreeCells(r.x, r.y, r.x, bottom);
  FreeCells(right, r.y, right, bottom);
  FreeCells(r.x, bottom, right, bottom);
}

// The other windows' cells inside W, its caption rows and its two rightmost columns, so
// that the repaint pass paints W over them with its active frame.
void FreeRaisedWindow(WindowHandle window) {
  Rect r;
  if (!RectOf(window, &r)) return;
  const int right = r.x + r.w - 8, bottom = r.y + r.h - 8;
  GfxReleaseForeignCells(window, r.x, r.y, static_cast<int16_t>(right), static_cast<int16_t>(bottom));
  FreeCells(r.x, r.y, right, r.y + 8);
  FreeCells(right - 8, r.y, right, bottom);
}

void MoveToHead(WindowHandle window) {
  const int index = ZOrderIndex(window);
  if (index > 0) std::rotate(S().z_order.begin(), S().z_order.begin() + index, S().z_order.begin() + index + 1);
}

// The control moves to index 0 and the ones before it up by one; the LevelTable keeps its
// creation order.
void MoveToFocus(WindowHandle control) {
  WindowRecord* rec = SlotRecord(control);
  const int index = rec ? FindControlIndex(*rec, control) : -1;
  if (index > 0) std::rotate(rec->controls, rec->controls + index, rec->controls + index + 1);
}

// The old head gives up the focus: its focus control hears of it unless h refuses, then
// the window itself; both give their cells to the next repaint.
void DeactivateHead(WindowHandle old_head, WindowHandle h) {
  if (!IsVisible(old_head)) return;
  const bool refused = Refuses(h);
  // Every send may change the records: the focus control is looked up afresh.
  if (!refused) SendFocus(FocusControlOf(old_head), 0);
  FreeOwnCells(FocusControlOf(old_head));
  SendFocus(old_head, 0);
  FreeFrameStrips(old_head);
}

void RaiseWindow(WindowHandle window, WindowHandle h) {
  DeactivateHead(S().z_order[0], h);
  if (!WindowRecordOf(window)) return;
  MoveToHead(window);
  if (h != window && FindControl(h) && !Refuses(h)) MoveToFocus(h);
  SendFocus(FocusControlOf(window), 1);
  SendFocus(window, 1);
  if (!IsVisible(window)) return;  // a hidden window (a dialog being built) becomes head unpainted
  FreeRaisedWindow(window);
  FreeOwnCells(FocusControlOf(window));
  FreeFrameStrips(window);
}

// Within the active window: the focus moves from its focus control to control h.
void MoveFocus(WindowHandle window, WindowHandle h) {
  if (Refuses(h)) return;
  const WindowHandle old_focus = FocusControlOf(window);
  if (IsVisible(old_focus)) {
    SendFocus(old_focus, 0);
    if (IsVisible(window) && IsVisible(old_focus)) FreeOwnCells(old_focus);
  }
  MoveToFocus(h);
  SendFocus(h, 1);
  if (IsVisible(window)) FreeOwnCells(h);
}

}  // namespace

int32_t RouteMouseEvent(uint16_t event_word, LParam point) {
  const uint8_t event = static_cast<uint8_t>(event_word >> 8);
  WindowHandle target;
  if (S().capture_on) {
    target = S().capture_handle;  // no filter: the rest of a press goes where it began
  } else {
    target = WindowFromPoint(static_cast<int16_t>(HiWord(point)), static_cast<int16_t>(LoWord(point)));
    if (target == -1) return kPassOn;
    const bool passes = HandleClass(target) == CLS_PULLDOWN || event == MOUSE_MOVE || S().modal_mode == 0 ||
                        (S().modal_mode == 1) == (HandleSlotByte(target) == HandleSlotByte(S().modal_handle));
    if (!passes) return kPassOn;
    if (event == MOUSE_DOWN) {
      S().capture_on = 1;
      S().capture_handle = target;
      SendToClass(SVC_WINDOW, 0, WND_ACTIVATE, 0, 0, 0, 0, 0, 0, target);
    }
  }
  if (event == MOUSE_UP) S().capture_on = 0;
  // A capture given up by a destroyed window, or set to a stale handle, reaches nobody.
  if (!SlotRecord(target)) return kPassOn;
  if (event == MOUSE_MOVE && S().cursor_shape_changed && HandleNumber(target) != 0) RestoreDefaultMouseCursor();
  SendMessage(target, MSG_MOUSE, event_word, point);
  return kDone;
}

int32_t RouteKeyEvent(uint16_t key, LParam shift_state) {
  const WindowHandle head = S().z_order[0];
  if (!WindowRecordOf(head)) return kDone;
  const WindowHandle focus = FocusControlOf(head);
  SendMessage(focus ? focus : head, MSG_KEY, key, shift_state);
  return kDone;
}

int32_t ActivateHandle(WindowHandle h) {
  const WindowRecord* rec = SlotRecord(h);
  if (!rec) return kDone;
  const WindowHandle window = rec->handle;
  if (HandleNumber(h) == 0 && h != window) return kDone;  // the slot holds another window now
  const bool is_head = S().z_order[0] == window;
  // Already active and focused: not a single message, nor a repaint.
  if (is_head && (h == window || FocusControlOf(window) == h)) return kDone;
  if (Refuses(window) || !WindowRecordOf(window)) return kDone;
  if (!is_head) {
    RaiseWindow(window, h);
  } else if (FindControl(h)) {
    // A control that is not found is left alone, as when the window is raised.
    MoveFocus(window, h);
  }
  RequestRepaint();
  return kDone;
}
