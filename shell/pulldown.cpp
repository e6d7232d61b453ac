/*
 * Runs the open pulldown menus: it sizes and paints them, moves their cursor by key, mouse and
 * scroll bar, and hands the chosen row to the menu bar. PulldownProc turns each message into a
 * View and passes it to a handler; the handlers move the cursor and finish a choice by sending
 * further messages to the same window. They share one table of open pulldowns, oldest first, in
 * which a cascade sits above its parent. Closing a pulldown shifts the slots, so a slot number
 * must be looked up again after a call that may close one.
 */
#include "shell/pulldown.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/text_screen.h"
#include "shell/menu_bar.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/scroll_bar.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

constexpr uint16_t kKeyReturn = 0x0D, kKeyEscape = 0x1B;
constexpr uint16_t kKeyUp = 0x3A00, kKeyLeft = 0x3B00, kKeyRight = 0x3C00, kKeyDown = 0x3D00;
constexpr int16_t kRowHeight = 16;
constexpr ColourCode kCursorColour = 12, kCursorColourOnCursorColour = 15;
constexpr TextColour kHighlighted = 8;
constexpr uint32_t kScrollBarStyle = 0x10001;
// Control numbers of the first and last title, where Right and Left lead from a popup menu.
constexpr uint8_t kSystemTitle = 1, kOtherTitle = 5;

PulldownTable g_table{};

PulldownTable& T() { return g_table; }

// The pulldown a message is for: its handle, slot and rectangle as the frame brings them.
struct View {
  WindowHandle self;
  int slot;  // -1: not in the table
  int16_t x, y, w, h;
  int16_t colour;
};

int FindSlot(WindowHandle w) {
  for (int k = 0; k < T().count; ++k)
    if (T().window[k] == w) return k;
  return -1;
}

// The View is a snapshot: its slot and rectangle don't follow later moves or closings. During
// creation the slot is still -1, because OnCreate has yet to enter the window.
View ViewOf(const MessageFrame& f) {
  const auto self = static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id),
                                                         static_cast<uint16_t>(f.instance)));
  return {self, FindSlot(self), f.a, f.b, f.c, f.d, f.e};
}

bool Selectable(const MenuItem& row) { return row.type == kItemCommand || row.type == kItemCascade; }

// The rows before the end row, and no more than a table may hold.
int RowCount(const MenuItem* items) {
  // Null stands for a pulldown that has no rows yet. Only kItemEnd stops the count; kItemHiddenEnd
  // doesn't.
  if (!items) return 0;
  int n = 0;
  while (n < kPulldownMaxRows && items[n].type != kItemEnd) ++n;
  return n;
}

int16_t RowMargin() { return MenuBar().row_margin; }

// The text columns of a row: up to the frame's right edge, or up to a long menu's bar.
int RowColumns(const View& v) {
  const int bar = T().scroll_bar[v.slot] != 0 ? 2 : 0;
  // One column goes to the frame at each side: a width of 160 gives 20 - 2 = 18 text columns, or
  // 16 beside a scroll bar. The slot must be valid here.
  return std::max(0, v.w / 8 - 2 - bar);
}

// The first selectable row from `from` on in the direction step, or -1.
int FindSelectable(const MenuItem* items, int n, int from, int step) {
  // A start outside the list gives -1 at once, so callers may pass the row just past either end.
  for (int r = from; r >= 0 && r < n; r += step)
    if (Selectable(items[r])) return r;
  return -1;
}

bool Shown(WindowHandle w) {
  const WindowRecord* rec = WindowRecordOf(w);
  return rec && rec->state == kWindowVisible;
}

// Row i of the view (counted from top) in the list's cells; nothing past the end row or for
// a hidden row.
void PaintRow(const View& v, int i, int count, const PixelRect* list) {
  const PulldownTable& t = T();
  const MenuItem* items = t.items[v.slot];
  // The cursor and i count from the first visible row, the items from 0: with top 3, row i = 2
  // shows item 5.
  const int r = t.top[v.slot] + i;
  if (r >= RowCount(items) || items[r].hidden) return;
  const MenuItem& row = items[r];
  const int cols = RowColumns(v);
  if (cols <= 0) return;
  char line[kTextColumns + 1];
  const bool cascade = row.type == kItemCascade;
  const int mark = cascade ? 2 : 0;
  const char* text = row.text ? row.text : "";
  // A cascade keeps its last two columns for the mark. With 18 columns the text gets at most 16,
  // and the blanks up to the full width wipe what the cells showed before.
  const size_t n = TextFitBytes(text, static_cast<size_t>(std::max(0, cols - mark)));
  std::memcpy(line, text, n);
  std::memset(line + n, ' ', static_cast<size_t>(cols) - n);
  if (cascade && cols >= 2) std::memcpy(line + cols - 2, ">>", 2);
  line[cols] = 0;

  const bool on_cursor = i == t.cursor[v.slot];
  const auto background = static_cast<ColourCode>(v.colour);
  // A disabled row is written in the background colour.
  const ColourCode text_colour = row.type == kItemDisabled ? background : MenuBar().text_colour;
  const auto px = static_cast<int16_t>(v.x + 8);
  const auto py = static_cast<int16_t>(v.y + RowMargin() + kRowHeight * i);
  if (MenuBar().painter == 1) {
    // The cursor row is marked by its background, colour 12, or 15 where the pulldown itself is
    // already 12. The text screen branch marks it through the text colour instead.
    const ColourCode back = !on_cursor ? background
                            : background == kCursorColour ? kCursorColourOnCursorColour
                                                          : kCursorColour;
    PaintText(v.self, px, py, line, text_colour, back, count, list);
  } else {
    GfxDrawText(v.self, px, py, line,
                static_cast<TextColour>(ColourToTextPlanes(text_colour) + (on_cursor ? kHighlighted : 0)));
  }
}

void RepaintRow(const View& v, int i) {
  // Both corners belong to the rectangle, hence the - 1. With a margin of 16, row 2 covers v.y +
  // 48 to v.y + 63.
  const PixelRect cells{static_cast<int16_t>(v.x + 8), static_cast<int16_t>(v.y + RowMargin() + kRowHeight * i),
                        static_cast<int16_t>(v.x + 8 + 8 * RowColumns(v) - 1),
                        static_cast<int16_t>(v.y + RowMargin() + kRowHeight * (i + 1) - 1)};
  PaintRow(v, i, 1, &cells);
}

int32_t Paint(const MessageFrame& f, const View& v) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  PaintPopupFrame(v.self, f.message, v.x, v.y, v.w, v.h, static_cast<ColourCode>(v.colour), f.wparam, list);
  if (v.slot < 0) return kDone;
  // Goes over all visible places even for a short list, as PaintRow skips those past the end.
  for (int i = 0; i < kPulldownVisibleRows; ++i) PaintRow(v, i, f.wparam, list);
  return kDone;
}

// Takes the pulldown out of the table (newer slots move down) and destroys its window with
// its scroll bar; the last one gives the menu bar its activation back.
void DestroyPulldown(WindowHandle w) {
  PulldownTable& t = T();
  const int k = FindSlot(w);
  if (k >= 0) {
    // All the per-slot arrays move together; a new one in the table must be added to this loop, or
    // a cascade's values would stay behind when its parent goes.
    for (int j = k; j + 1 < t.count; ++j) {
      t.window[j] = t.window[j + 1];
      t.items[j] = t.items[j + 1];
      t.top[j] = t.top[j + 1];
      t.cursor[j] = t.cursor[j + 1];
      t.pressed[j] = t.pressed[j + 1];
      t.mouse_placed[j] = t.mouse_placed[j + 1];
      t.scroll_bar[j] = t.scroll_bar[j + 1];
    }
    --t.count;
    t.window[t.count] = 0;
    t.items[t.count] = nullptr;
    t.scroll_bar[t.count] = 0;
  }
  // The slot is already gone, so a focus message caused by the destruction finds no slot and
  // OnFocus ignores it.
  DestroyWindow(w);
  if (k >= 0 && t.count == 0) QueueMessage(CLS_MENU_BAR, MENU_REFOCUS, 0, 0);
}

// Newest first, down to the pulldown keep (all of them for 0). The anchor is read once: the
// destruction moves the focus, which may set it again.
void CloseAbove(WindowHandle keep) {
  PulldownTable& t = T();
  // While this is set, OnFocus takes a lost focus as part of the closing and queues nothing. A
  // keep that isn't in the table closes every pulldown, just as 0 does.
  t.closing = 1;
  while (t.count > 0 && t.window[t.count - 1] != keep) DestroyPulldown(t.window[t.count - 1]);
  t.closing = 0;
}

int32_t OnCreate(const View& v) {
  PulldownTable& t = T();
  // A creation without a window of its own resets the whole table.
  if (v.self == 0 || HiWord(v.self) == 0) {
    t = PulldownTable{};
    return kDone;
  }
  // A cascade inside a cascade would need a third slot.
  if (t.count >= kPulldownSlots) return kFailed;
  if (t.count == 0) {
    t.closing = 0;
    t.anchor = 0;
  }
  const int k = t.count++;
  t.window[k] = v.self;
  t.items[k] = nullptr;
  t.top[k] = t.cursor[k] = t.pressed[k] = t.mouse_placed[k] = 0;
  t.scroll_bar[k] = 0;
  return kDone;
}

int32_t SetItems(const View& v, const MenuItem* items) {
  if (v.slot < 0) return kDone;
  T().items[v.slot] = items;
  const int n = RowCount(items);
  int widest = 0;
  for (int r = 0; r < n; ++r) {
    // Bytes serve as columns, since a two-byte Shift-JIS character is two columns wide. A cascade
    // adds 3: a blank and the two-column mark.
    const int len = items[r].text ? static_cast<int>(std::strlen(items[r].text)) : 0;
    widest = std::max(widest, len + (items[r].type == kItemCascade ? 3 : 0));
  }
  int visible = n;
  if (n > kPulldownVisibleRows) {
    visible = kPulldownVisibleRows;
    widest += 2;
  }
  // Four rows with a widest text of 10 and a margin of 16 give a height of 64 + 32 = 96 and a
  // width of 12 * 8 = 96.
  const int height = visible * kRowHeight + 2 * RowMargin();
  const int width = std::min((widest + 2) * 8, static_cast<int>(kPulldownMaxWidth));
  int x = v.x, y = v.y;
  // Keeps the menu on the 640 by 400 screen and on text cells of 8 by 16. At x = 600, y = 350 and
  // a size of 96 by 96, x becomes 632 - 96 = 536, and y becomes 392 - 96 = 296, rounded down to
  // 288.
  if (x + width >= 640) x = 632 - width;
  x = std::max(x, 0) & ~7;
  if (y + height >= 400) y = 392 - height;
  y = std::max(y, 0) & ~15;
  const auto x16 = static_cast<int16_t>(x), y16 = static_cast<int16_t>(y);
  const auto w16 = static_cast<int16_t>(width), h16 = static_cast<int16_t>(height);
  MoveWindow(v.self, x16, y16, w16, h16);
  if (n > kPulldownVisibleRows) {
    const WindowHandle bar = CreateWindow(CLS_VSCROLL_BAR, kScrollBarStyle, static_cast<int16_t>(x + width - 24),
                                          static_cast<int16_t>(y + 16), 16, static_cast<int16_t>(height - 24),
                                          v.colour, kPulldownScrollBarNumber, v.self);
    // The bar's creation went through the window manager: find the slot again.
    const int k = FindSlot(v.self);
    if (k < 0) return kDone;
    // Without a bar the slot keeps 0, which the other code reads as no scroll bar, and the menu
    // still works by keys.
    if (bar != kFailed) {
      T().scroll_bar[k] = bar;
      SetScrollRange(bar, 1, static_cast<int16_t>(n), kPulldownVisibleRows);
    }
  }
  // Skips headings and disabled rows at the top. The cursor is set by message because v still
  // holds the rectangle from before MoveWindow.
  const int first = FindSelectable(items, n, 0, 1);
  if (first >= 0) SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(first), 0);
  return kDone;
}

int32_t SetCursor(const View& v, int r) {
  PulldownTable& t = T();
  // The anchor must be set before the message, which closes everything above it. This is how a
  // cascade disappears when its parent's cursor moves.
  t.anchor = v.self;
  SendMessage(v.self, PULLDOWN_CLOSE_ABOVE, 0, 0);
  // Closing the cascades may have moved the table: look the slot up again.
  View now = v;
  now.slot = FindSlot(v.self);
  if (now.slot < 0) return kDone;
  const int k = now.slot;
  const int n = RowCount(t.items[k]);
  if (n == 0) return kDone;
  // Callers may ask for one row too many: with 12 rows, r = 12 becomes 11.
  r = std::clamp(r, 0, n - 1);
  const int old = t.cursor[k];
  const bool shown = Shown(v.self);
  const auto x1 = static_cast<int16_t>(v.x + 8), y1 = static_cast<int16_t>(v.y + RowMargin());
  const auto x2 = static_cast<int16_t>(x1 + 8 * RowColumns(now) - 1);
  const auto y2 = static_cast<int16_t>(y1 + kRowHeight * kPulldownVisibleRows - 1);
  // Above the visible part the list moves by one row: with top 3 and r = 2, top becomes 2 and the
  // cursor 0. The screen is scrolled only when the window is visible, but the table changes either
  // way.
  if (r < t.top[k]) {
    --t.top[k];
    t.cursor[k] = 0;
    if (shown) {
      GfxScrollAreaDown(x1, y1, x2, y2, kRowHeight);
      RepaintRow(now, 0);
      // The former cursor row was scrolled along with its highlight and is painted again without
      // it.
      RepaintRow(now, 1);
    }
  } else if (r - t.top[k] > kPulldownVisibleRows - 1) {
    ++t.top[k];
    t.cursor[k] = kPulldownVisibleRows - 1;
    if (shown) {
      GfxScrollAreaUp(x1, y1, x2, y2, kRowHeight);
      RepaintRow(now, kPulldownVisibleRows - 1);
      RepaintRow(now, kPulldownVisibleRows - 2);
    }
  } else {
    // Must be stored before the repaints, since PaintRow highlights the row that equals the
    // cursor; the old row then comes out plain. The top is unchanged here, so the scroll bar needs
    // no update.
    t.cursor[k] = static_cast<int16_t>(r - t.top[k]);
    RepaintRow(now, old);
    RepaintRow(now, t.cursor[k]);
    return kDone;
  }
  if (t.scroll_bar[k] != 0) SetScrollPos(t.scroll_bar[k], t.top[k]);
  return kDone;
}

// The menu bar's title number, activated, opens its menu through the queue.
void OpenTitle(uint8_t number) {
  // Walks the windows from the active one until it meets the menu bar, and gives up quietly if
  // there is none.
  WindowHandle w = GetActiveWindow();
  while (w > 0 && HandleClass(w) != CLS_MENU_BAR) w = GetNextWindow(w);
  if (w <= 0) return;
  const WindowHandle title = MakeControlHandle(w, number, CLS_MENU_TITLE);
  ActivateWindow(title);
  QueueMessage(title, MENU_OPEN, 0, 0);
  QueueMessage(title, MENU_DONE, 0, 0);
}

// Right and Left beyond the rows: a popup goes to a title of the menu bar, a menu to the
// title beside its own.
void SwitchTitle(const View& v, uint8_t popup_title, uint16_t message) {
  if (GetWindowStyle(v.self) & kPopupMenuStyle) {
    SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
    OpenTitle(popup_title);
    return;
  }
  // Tells OnFocus that the focus is leaving for another title, so the pulldowns close at once
  // instead of through the queue.
  T().key_switch = 1;
  SendToClass(CLS_MENU_BAR, 0, message, 0, 0, 0, 0, 0, 0, 0);
  T().key_switch = 0;
}

// Null for an empty list. The pointer leads into the table given with MENU_SET_ITEMS, not into the
// pulldown's slot, so it outlives the pulldown; Done relies on this.
const MenuItem* CursorRow(int slot) {
  const PulldownTable& t = T();
  const int r = t.top[slot] + t.cursor[slot];
  return r < RowCount(t.items[slot]) ? &t.items[slot][r] : nullptr;
}

void Open(const View& v) { OpenSubmenu(v.slot, v.x, v.y, v.w, v.h, v.colour); }

int32_t OnKey(const View& v, uint16_t key) {
  if (v.slot < 0) return kDone;
  PulldownTable& t = T();
  const MenuItem* items = t.items[v.slot];
  const int n = RowCount(items);
  const int at = t.top[v.slot] + t.cursor[v.slot];
  const MenuItem* row = CursorRow(v.slot);
  const bool on_cascade = row && row->type == kItemCascade;
  // Stays -1 for keys that open, close or switch something, so nothing is sent to a window that
  // may be gone by then.
  int to = -1;
  switch (key) {
    case kKeyDown:
      // Passes over rows that can't be chosen: from row 0, with a heading in row 1, Down goes to
      // row 2. With nothing further on, the cursor stays.
      to = FindSelectable(items, n, at + 1, 1);
      break;
    case kKeyUp:
      if (at > 0) to = FindSelectable(items, n, at - 1, -1);
      break;
    case kKeyRight:
      if (on_cascade)
        Open(v);
      else
        SwitchTitle(v, kSystemTitle, MENU_NEXT);
      break;
    case kKeyLeft:
      // A full table means a cascade is open, and Left closes just that one.
      if (t.count == kPulldownSlots) {
        t.closing = 1;
        DestroyPulldown(t.window[kPulldownSlots - 1]);
        t.closing = 0;
      } else {
        SwitchTitle(v, kOtherTitle, MENU_PREV);
      }
      break;
    case kKeyReturn:
      if (on_cascade)
        Open(v);
      else
        SendMessage(v.self, MENU_DONE, 0, 0);
      break;
    case kKeyEscape:
      SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
      break;
    default:
      break;
  }
  if (to >= 0) SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(to), 0);
  return kDone;
}

// The pointer at pixel row py, with the button down.
void Track(const View& v, int py) {
  PulldownTable& t = T();
  const int k = v.slot;
  const MenuItem* items = t.items[k];
  const int n = RowCount(items);
  const int at = t.top[k] + t.cursor[k];
  int to = -1;
  if (py < v.y + RowMargin()) {
    to = FindSelectable(items, n, at, -1);
  } else if (py > v.y + v.h - RowMargin() - 1) {
    to = FindSelectable(items, n, at, 1);
  } else {
    t.pressed[k] = 1;
    // With v.y = 32, a margin of 16 and py = 70, the row is 22 / 16 = 1, plus the top.
    const int r = (py - v.y - RowMargin()) / kRowHeight + t.top[k];
    // Dragging within one row does nothing more. The first press still goes through even on the
    // row where the cursor already stands, so that a cascade there opens.
    if (r >= n || (r == at && t.mouse_placed[k])) return;
    if (!Selectable(items[r])) {
      // A release over such a row must not carry out the row the cursor was left on.
      t.pressed[k] = 0;
      return;
    }
    t.mouse_placed[k] = 1;
    SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(r), 0);
    View now = v;
    now.slot = FindSlot(v.self);
    if (now.slot < 0) return;
    const MenuItem* row = CursorRow(now.slot);
    if (row && row->type == kItemCascade) Open(now);
    return;
  }
  if (to >= 0) SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(to), 0);
}

int32_t OnMouse(const View& v, uint16_t word, LParam where) {
  const auto event = static_cast<uint16_t>(word >> 8);
  if (event == MOUSE_MOVE) {
    RestoreDefaultMouseCursor();
    return kDone;
  }
  // The low byte of the word is the button, the high byte the event.
  if ((word & 0xFF) != MOUSE_PRIMARY || v.slot < 0) return kDone;
  const auto px = static_cast<int16_t>(HiWord(where)), py = static_cast<int16_t>(LoWord(where));
  PulldownTable& t = T();
  switch (event) {
    case MOUSE_DRAG: {
      const WindowHandle under = WindowFromPoint(px, py);
      if (under != v.self && HandleClass(under) == CLS_PULLDOWN && FindSlot(under) >= 0) {
        // The mouse now belongs to the pulldown under the pointer, which handles the further drag
        // and the release. This pulldown's cursor stays where it was.
        SetCapture(under);
        return kDone;
      }
      if (under != -1 && HandleClass(under) == CLS_MENU_TITLE) {
        ActivateWindow(under);
        SetCapture(under);
        return kDone;
      }
      Track(v, py);
      return kDone;
    }
    case MOUSE_DOWN:
      Track(v, py);
      return kDone;
    case MOUSE_UP: {
      const bool pressed = t.pressed[v.slot] != 0;
      // Cleared before MENU_DONE, which may close the pulldowns and empty this slot.
      t.pressed[v.slot] = 0;
      const MenuItem* row = CursorRow(v.slot);
      // A release on a cascade row leaves its cascade open.
      if (pressed && !(row && row->type == kItemCascade)) SendMessage(v.self, MENU_DONE, 0, 0);
      return kDone;
    }
    default:
      return kDone;
  }
}

// Only a command row is carried out; a cascade row opens its cascade.
int32_t Done(const View& v) {
  if (v.slot < 0) return kDone;
  const MenuItem* row = CursorRow(v.slot);
  if (!row) return kDone;
  if (row->type == kItemCascade) {
    Open(v);
    return kDone;
  }
  if (row->type != kItemCommand) return kDone;
  // Taken from v while the pulldown is still open: 24 pixels right of its corner and 8 above it.
  MenuBar().zoom_x = static_cast<int16_t>(v.x + 24);
  MenuBar().zoom_y = static_cast<int16_t>(v.y - 8);
  // The pulldowns go before the command runs, so it starts with none of them open.
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  SendToClass(CLS_MENU_BAR, 0, MENU_COMMAND, 0, 0, 0, 0, v.colour, 0, PtrToLParam(row));
  return kDone;
}

int32_t OnFocus(const View& v, uint16_t gained) {
  PulldownTable& t = T();
  if (v.slot < 0) return kDone;
  if (gained) {
    t.anchor = v.self;
    return kDone;
  }
  if (t.closing) return kDone;
  // If no pulldown gains the focus before the queued message arrives, the anchor is still 0 and
  // all of them close. If the parent gains it, only the cascade goes.
  t.anchor = 0;
  if (t.key_switch) {
    CloseAbove(0);
    return kDone;
  }
  // By the time this arrives, whichever pulldown gained the focus meanwhile is the anchor.
  QueueMessage(v.self, PULLDOWN_CLOSE_ABOVE, 0, 0);
  return kDone;
}

int32_t OnScrollNotify(const View& v, uint16_t wparam) {
  if (v.slot < 0) return kDone;
  const int at = T().top[v.slot] + T().cursor[v.slot];
  const uint8_t code = wparam & 0xFF;
  // MENU_SET_CURSOR keeps the row within the table.
  if (code == kScrollBack) SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(std::max(at - 1, 0)), 0);
  if (code == kScrollForward) SendMessage(v.self, MENU_SET_CURSOR, static_cast<uint16_t>(at + 1), 0);
  return kDone;
}

}  // namespace

PulldownTable& ThePulldownTable() { return T(); }

void OpenSubmenu(int slot, int16_t x, int16_t y, int16_t w, int16_t, int16_t colour) {
  PulldownTable& t = T();
  // A cascade opens from the first pulldown only: the table holds no third.
  if (slot != 0 || slot >= t.count) return;
  const MenuItem* row = CursorRow(slot);
  if (!row || row->type != kItemCascade || !row->submenu) return;
  // The cascade takes the focus from its parent; without this flag the parent's OnFocus would
  // queue a closing.
  t.closing = 1;
  // The cascade overlaps its parent's right half, on an 8-pixel column: x = 80 and w = 160 give
  // 159, rounded down to 152. The request lives on the stack, so it is sent and not queued.
  const OpenMenuRequest request{static_cast<int16_t>((x + w / 2 - 1) & ~7),
                                static_cast<int16_t>(y + kRowHeight * t.cursor[slot]), row->submenu};
  SendToClass(CLS_MENU_BAR, 0, MENU_OPEN, 0, 0, 0, 0, colour, 0, PtrToLParam(&request));
  SendToClass(CLS_MENU_BAR, 0, MENU_DONE, 0, 0, 0, 0, colour, 0, PtrToLParam(&request));
  t.closing = 0;
}

int32_t PulldownProc(MessageFrame f) {
  const View v = ViewOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(v);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, v);
    case MSG_MOUSE:
      return OnMouse(v, f.wparam, f.lparam);
    case MSG_KEY:
      return OnKey(v, f.wparam);
    case MSG_FOCUS:
      return OnFocus(v, f.wparam);
    case MSG_DESTROY:
      // Instance 0 is no single pulldown, so there is nothing to destroy.
      if (f.instance != 0) DestroyPulldown(v.self);
      return kDone;
    case MSG_SCROLL_NOTIFY:
      return OnScrollNotify(v, f.wparam);
    case MENU_SET_ITEMS:
      return SetItems(v, LParamToPtr<const MenuItem>(f.lparam));
    case MENU_DONE:
      return Done(v);
    case MENU_SET_CURSOR:
      return v.slot < 0 ? kDone : SetCursor(v, f.wparam);
    case PULLDOWN_CLOSE_ABOVE:
      // The anchor is read when the message arrives, not when it was queued, which lets a focus
      // change in between decide what stays open.
      CloseAbove(T().anchor);
      return kDone;
    case PULLDOWN_CLOSE_ALL:
      CloseAbove(0);
      return kDone;
    default:
      return kDone;
  }
}
