/*
 * Runs a list box window: ListBoxProc gathers a message's window, instance block and rectangle
 * into a View and picks the handler. Handlers lock the instance, change it and unlock it before
 * they repaint or send to the scroll bar, because those calls can come back into this code. Mouse
 * and arrow keys change the selection and turn their message into a notification for the owner,
 * while item messages edit the packed block. Item offsets are not kept but found by walking from
 * the start, so an edit has to keep the bytes, size and last in step.
 */
#include "window/list_box.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/text_screen.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr uint16_t kBuildBar = 0x7000;
constexpr uint16_t kPressing = 0x01;
constexpr int16_t kWidthValue = 80;
constexpr uint16_t kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeyUp = 0x3A00, kKeyDown = 0x3D00;
constexpr uint16_t kShiftGrph = 0x08, kShiftCtrl = 0x10;
constexpr uint8_t kMark = '*';
constexpr TextColour kMarkedColour = 8, kPlainColour = 0;
// A row is formatted into a line of this size.
constexpr size_t kLineSize = 128;

// Set while a list box moves itself and its bar, so that the MSG_MOVE this causes (the bar's
// bubbles into its list box) ends at once.
bool g_moving = false;

// The offset just past the item that starts at `at`, or -1 when no complete item starts
// there: a last item without its zero is no item.
int ItemEnd(const uint8_t* data, size_t size, size_t at) {
  // An item needs at least two bytes, its mark and its zero. The search starts one past the mark
  // because an unmarked item's mark byte is itself 0: for the bytes '*', 'a', 'b', 0 the zero is
  // at 3 and the answer is 4.
  if (at + 1 >= size) return -1;
  const void* zero = std::memchr(data + at + 1, 0, size - at - 1);
  return zero ? static_cast<int>(static_cast<const uint8_t*>(zero) - data) + 1 : -1;
}

// The offset of item index, or -1.
int ItemAt(const uint8_t* data, size_t size, int index) {
  if (index < 0) return -1;
  // The walk starts at the front, so its cost grows with index. An index equal to the number of
  // items reaches the end of the block and gives -1, because the last line also demands a complete
  // item at the offset found.
  int at = 0;
  for (int i = 0; i < index && at >= 0; ++i) at = ItemEnd(data, size, static_cast<size_t>(at));
  return at >= 0 && ItemEnd(data, size, static_cast<size_t>(at)) >= 0 ? at : -1;
}

int CountItems(const uint8_t* data, size_t size) {
  int n = 0;
  for (int at = 0; (at = ItemEnd(data, size, static_cast<size_t>(at))) >= 0;) ++n;
  return n;
}

// Walks items 0 to last: f(index, offset) for each.
template <typename F>
void ForEachItem(const uint8_t* data, const ListBoxData& d, F f) {
  // Two limits hold: last, which may be lower than what the block holds, and the first incomplete
  // item, so that a last that is too high reads nothing past size.
  int at = 0;
  for (int i = 0; i <= d.last; ++i) {
    const int end = ItemEnd(data, d.size, static_cast<size_t>(at));
    if (end < 0) return;
    f(i, at);
    at = end;
  }
}

// Every selection change comes here: item index becomes the only marked one (-1 only
// unmarks), and the selected count is the marks that stand.
void MarkOnly(ListBoxData& d, uint8_t* data, int index) {
  // The count is taken again from the marks instead of being set to 1, so an index past last
  // leaves it 0. A mark byte that is neither '*' nor 0, which a block from CTL_SET_BUFFER may
  // hold, stays unless its item is chosen.
  int selected = 0;
  ForEachItem(data, d, [&](int i, int at) {
    if (i == index)
      data[at] = kMark;
    else if (data[at] == kMark)
      data[at] = 0;
    selected += data[at] == kMark;
  });
  d.selected_count = static_cast<int16_t>(selected);
}

void MarkOnly(ListBoxData& d, int index) {
  if (uint8_t* data = LockHandle(d.items)) {
    MarkOnly(d, data, index);
    UnlockHandle(d.items);
  }
}

// What a message names: the list box, its instance block and its rows.
struct View {
  WindowHandle self;
  MemHandle block;
  // OnMove takes w as the whole width with the bar's strip in it, while BuildBar takes it as the
  // width left of the bar.
  int16_t x, y, w, h;
  ColourCode colour;
  // A row that fits only in part does not count: a height of 100 gives 6 rows.
  int rows() const { return h / 16; }
};

View ViewOf(const MessageFrame& f) {
  const WindowHandle self =
      static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
  // A window without a user value ends up with kNoHandle, which makes Lock answer null, so
  // handlers have one test for a missing instance.
  int32_t value = kNoHandle;
  if (GetWindowData(self, &value) != kDone) value = kNoHandle;
  return {self, value, f.a, f.b, f.c, f.d, static_cast<ColourCode>(f.e)};
}

ListBoxData* Lock(const View& v) { return v.block == kNoHandle ? nullptr : LockHandleAs<ListBoxData>(v.block); }

// The bar follows the list. A send to the bar may come back into this very list box (a range
// without room answers with code 4, which sets first to 0), so the instance is read again
// for every send and nothing read before it is used after it.
void SendRange(const View& v) {
  const ListBoxData* d = Lock(v);
  if (!d || d->scroll_bar == 0) return;
  const WindowHandle bar = d->scroll_bar;
  const int16_t count = static_cast<int16_t>(d->last + 1);
  UnlockHandle(v.block);
  // The range runs from 1 to last + 1: twelve items, with last at 11, give 1 to 12.
  SetScrollRange(bar, 1, count, static_cast<int16_t>(v.rows()));
}

void SendPosition(const View& v) {
  const ListBoxData* d = Lock(v);
  if (!d || d->scroll_bar == 0) return;
  const WindowHandle bar = d->scroll_bar;
  const int16_t first = d->first;
  UnlockHandle(v.block);
  SetScrollPos(bar, first);
}

void PaintNow(const View& v) { InvalidateWindow(v.self, -1, -1, -1, -1); }

// Replaces the message being delivered by a notification that bubbles on to the owner.
int32_t Notify(const View& v, uint16_t notification, uint16_t wparam) {
  // Callers return the answer as their own. In wparam the owner sees the source, 1 for the mouse
  // and 0 for a key.
  RetargetMessage(v.self, notification, wparam, v.self);
  return kPassToOwner;
}

int32_t OnCreate(const MessageFrame& f, WindowHandle self) {
  const MemHandle block = AllocHandle(sizeof(ListBoxData), 0);
  if (block == kNoHandle) return kFailed;
  ListBoxData* d = nullptr;
  if (SetWindowData(self, block) != kDone || !(d = LockHandleAs<ListBoxData>(block))) {
    FreeHandle(block);
    return kFailed;
  }
  *d = {self, 0, kWidthValue, kListItemLimit, 0, 0, -1, -1, 0, kNoHandle, 0};
  UnlockHandle(block);
  // The window gives up its right 16 pixels to the bar: a box created 200 wide becomes 184 wide. A
  // MSG_MOVE from this call ends at once in OnMove, since scroll_bar is still 0.
  MoveWindow(self, f.a, f.b, static_cast<int16_t>(f.c - 16), f.d);
  // A message and not a direct call, because f still holds the width from before the move and
  // BuildBar places the bar at x + w of the narrowed window. Of the style, just the visible bit
  // goes on to the bar.
  SendMessage(self, kBuildBar, 0, static_cast<LParam>(f.lparam & WS_VISIBLE));
  return kDone;
}

void BuildBar(const View& v, uint32_t style) {
  const WindowHandle bar = CreateWindow(CLS_CHILD_VSCROLL_BAR, style, static_cast<int16_t>(v.x + v.w), v.y, 16, v.h,
                                        v.colour, HandleNumber(v.self), v.self);
  // The bar's creation went through the window manager: read the instance again.
  ListBoxData* d = Lock(v);
  if (!d) return;
  // A bar that could not be made leaves scroll_bar at 0, which the other methods take as having no
  // bar.
  if (bar != -1) d->scroll_bar = bar;
  UnlockHandle(v.block);
}

int32_t OnMove(const View& v) {
  const ListBoxData* d = Lock(v);
  if (!d) return kPassOn;
  const WindowHandle bar = d->scroll_bar;
  UnlockHandle(v.block);
  // While g_moving is set, the message is an echo of the two moves below; without this test each
  // echo would start another layout and take 16 more pixels off the width. From outside, w is the
  // new whole width: 200 at x 40 gives a list of 184 and a bar at 224.
  if (g_moving || bar == 0) return kDone;
  g_moving = true;
  MoveWindow(v.self, v.x, v.y, static_cast<int16_t>(v.w - 16), v.h);
  MoveWindow(bar, static_cast<int16_t>(v.x + v.w - 16), v.y, 16, v.h);
  g_moving = false;
  return kDone;
}

// The row's text cut to cells characters on a character boundary and padded with blanks to
// them, so that it never runs into the bar's cells beside it.
void FormatRow(const char* text, size_t cells, char* line) {
  // The caller keeps cells below the size of line, since line[cells] takes the closing zero.
  const size_t n = TextFitBytes(text, cells);
  std::memcpy(line, text, n);
  std::memset(line + n, ' ', cells - n);
  line[cells] = 0;
}

void PaintRows(const View& v, const ListBoxData& d, const uint8_t* data) {
  // Text starts 8 pixels in, so one cell comes off the width: 184 pixels give 22 cells, ending
  // exactly at the right edge. The other bound leaves room for the zero, so a very wide box shows
  // at most 127 cells.
  const int cells = std::min(v.w / 8 - 1, static_cast<int>(kLineSize) - 1);
  if (cells < 1) return;
  char line[kLineSize];
  // The top item is found once by walking; each further row continues from the end of the one
  // before it. A negative first gives -1 and draws nothing.
  int at = ItemAt(data, d.size, d.first);
  for (int r = 0; r < v.rows() && d.first + r <= d.last && at >= 0; ++r) {
    const char* text = reinterpret_cast<const char*>(data + at + 1);
    // An empty text ends the list on the screen.
    if (!*text) return;
    FormatRow(text, static_cast<size_t>(cells), line);
    GfxDrawText(v.self, static_cast<int16_t>(v.x + 8), static_cast<int16_t>(v.y + 16 * r), line,
                data[at] == kMark ? kMarkedColour : kPlainColour);
    at = ItemEnd(data, d.size, static_cast<size_t>(at));
  }
}

int32_t PaintFailed(const View& v) {
  QueueMessage(GetOwnerWindow(v.self), MSG_PAINT_FAILED, 0, 0);
  return kFailed;
}

int32_t Paint(const MessageFrame& f, const View& v) {
  // The frame is drawn before anything is locked, so a list box without items, or one whose memory
  // cannot be locked, still shows its frame.
  PaintOutlineFrame(v.self, f.message, v.x, v.y, v.w, v.h, v.colour, f.wparam, LParamToPtr<const PixelRect>(f.lparam));
  const ListBoxData* d = Lock(v);
  if (!d) return PaintFailed(v);
  if (d->items == kNoHandle) {
    UnlockHandle(v.block);
    return kPassOn;
  }
  const uint8_t* data = LockHandle(d->items);
  if (!data) {
    UnlockHandle(v.block);
    return PaintFailed(v);
  }
  PaintRows(v, *d, data);
  UnlockHandle(d->items);
  UnlockHandle(v.block);
  return kDone;
}

int32_t Press(ListBoxData& d, int row, int rows) {
  // The row must lie in the view and hold an item: with first at 5 and last at 7, rows 0 to 2 are
  // accepted. A second press before the release is refused as well.
  if ((d.press_state & kPressing) || row < 0 || row >= rows || row > d.last - d.first || d.first + row < 0)
    return kPassOn;
  d.current = static_cast<int16_t>(d.first + row);
  MarkOnly(d, d.current);
  // MOUSE_UP tests this bit, so that a release whose press did not begin on an item reports
  // nothing.
  d.press_state |= kPressing;
  return kDone;
}

// A drag moves the selection, and beyond the view's ends scrolls it by one item.
int32_t Drag(ListBoxData& d, int row, int rows) {
  if (row == d.current - d.first) return kPassOn;
  // However far outside the pointer is, it counts as the row just above or just below the view,
  // which gives one scroll step for a message. With 5 rows, first 3, current 7 and last 9, a point
  // far below becomes row 5, and first goes to 4 and current to 8.
  row = std::clamp(row, -1, rows);
  if (d.first + row > d.last) return kPassOn;
  if (row == -1) {
    if (d.first == 0 || d.current <= 0) return kPassOn;
    --d.first;
    --d.current;
  } else if (row == rows) {
    if (d.current >= d.last) return kPassOn;
    ++d.first;
    ++d.current;
  } else {
    d.current = static_cast<int16_t>(d.first + row);
  }
  MarkOnly(d, d.current);
  return kDone;
}

int32_t OnMouse(const MessageFrame& f, const View& v) {
  ListBoxData* d = Lock(v);
  if (!d) return kPassOn;
  int32_t answer = kPassOn;
  if (d->items != kNoHandle) {
    // Both heights are turned into rows before subtracting: a pointer at 70 over a box at 32 gives
    // 4 - 2 = 2. The cast keeps a y above the screen's top edge negative.
    const int row = static_cast<int16_t>(LoWord(f.lparam)) / 16 - v.y / 16;
    switch (f.wparam >> 8) {
      case MOUSE_DOWN:
        answer = Press(*d, row, v.rows());
        break;
      case MOUSE_DRAG:
        answer = Drag(*d, row, v.rows());
        break;
      case MOUSE_DOUBLE_CLICK:
        answer = Notify(v, CTL_DOUBLE_CLICKED, 1);
        break;
      case MOUSE_UP:
        // The new selection is reported once, at the release, and not at each step of a drag.
        if (d->press_state & kPressing) {
          d->press_state &= ~kPressing;
          answer = Notify(v, CTL_SELECTION_CHANGED, 1);
        }
        break;
      default:
        break;
    }
  }
  UnlockHandle(v.block);
  const int kind = f.wparam >> 8;
  // This waits for the unlock, since SendPosition locks the instance itself and the bar can call
  // back. A notification answers kPassToOwner and so skips it.
  if (answer == kDone && (kind == MOUSE_DOWN || kind == MOUSE_DRAG)) {
    PaintNow(v);
    SendPosition(v);
  }
  return answer;
}

// Up (step -1) and Down (step 1): a first key with nothing selected marks the current item
// (item 0 when there is none) without moving; later ones move it, and scroll the view when
// it stands in the view's end row or outside the view.
int32_t MoveSelection(ListBoxData& d, int rows, int step) {
  int cur = d.current;
  const int sel = d.selected_count;
  // The row of the current item in the view, or -1 when nothing is current or marked, so that a
  // first key does not count as standing in an end row.
  const int from = cur == -1 || sel == 0 ? -1 : cur - d.first;
  if (cur == (step < 0 ? 0 : d.last) && sel > 0) return kPassOn;
  // With 5 rows, first 0 and current 4, Down finds 5 - 4 == 1: first becomes 1 and current 5, so
  // the mark stays in the bottom row.
  const bool in_end_row = step < 0 ? from == 0 && d.first > 0 : rows - from == 1;
  if (in_end_row) {
    if (step > 0 && cur >= d.last) return kPassOn;
    d.first = static_cast<int16_t>(d.first + step);
    cur += step;
  } else if (cur < d.first || cur > d.first + rows - 1) {
    if (cur == -1) {
      d.first = 0;
      cur = 0;
    } else {
      const bool above = cur < d.first;
      if (step > 0 && !above && cur >= d.last) return kDone;
      if (sel > 0) cur += step;
      // The view jumps to the item, which lands in the top row when it was above and in the bottom
      // row when it was below: with 5 rows, first 0 and a marked current of 9, Up gives current 8
      // and first 4.
      d.first = static_cast<int16_t>(above ? cur : cur - rows + 1);
    }
  } else if (sel > 0) {
    cur += step;
  }
  d.current = static_cast<int16_t>(cur);
  MarkOnly(d, cur);
  return kDone;
}

int32_t OnKey(const MessageFrame& f, const View& v) {
  const uint16_t key = f.wparam;
  if (LoWord(f.lparam) & (kShiftCtrl | kShiftGrph)) return kPassToOwner;
  if (key == kKeyTab) return kPassToOwner;
  // A hidden list box leaves Return and Escape to its owner even without items; a visible one
  // without items answers them with kPassOn further down.
  if ((key == kKeyReturn || key == kKeyEscape) && !(GetWindowStyle(v.self) & WS_VISIBLE)) return kPassToOwner;
  ListBoxData* d = Lock(v);
  if (!d) return kPassOn;
  int32_t answer;
  if (d->items == kNoHandle)
    answer = kPassOn;
  else if (key != kKeyUp && key != kKeyDown)
    answer = kPassToOwner;
  else if (d->last < 0)
    answer = kPassOn;  // nothing to mark
  else
    answer = MoveSelection(*d, v.rows(), key == kKeyUp ? -1 : 1);
  const bool moved = (key == kKeyUp || key == kKeyDown) && answer == kDone;
  UnlockHandle(v.block);
  if (!moved) return answer;
  // Repaint and bar come before the notification, so that the list and its bar have been brought
  // along by the time the message goes on to the owner.
  PaintNow(v);
  SendPosition(v);
  return Notify(v, CTL_SELECTION_CHANGED, 0);
}

int32_t OnScrollNotify(const MessageFrame& f, const View& v) {
  ListBoxData* d = Lock(v);
  if (!d) return kPassOn;
  if (d->items == kNoHandle) {
    UnlockHandle(v.block);
    return kPassOn;
  }
  const WindowHandle bar = d->scroll_bar;
  const auto value = static_cast<int16_t>(LoWord(f.lparam));
  int step = 0;
  // The low byte is the bar's code: 1 and 2 move the view up and down by one item, 3 moves it one
  // item towards value, and 4 makes value the top item.
  switch (f.wparam & 0xFF) {
    case 1:
      step = -1;
      break;
    case 2:
      step = 1;
      break;
    case 3: {
      // The bar is another window, so the instance is unlocked while it is asked. The distance
      // does not matter: value 9 against position 4 gives a step of 1.
      UnlockHandle(v.block);
      int16_t position = 0;
      GetScrollPos(bar, &position);
      step = value < position ? -1 : value > position ? 1 : 0;
      // The bar was asked: read the instance again.
      if (!(d = Lock(v))) return kPassOn;
      break;
    }
    case 4:
      d->first = value;
      break;
    default:
      UnlockHandle(v.block);
      return kDone;
  }
  d->first = static_cast<int16_t>(d->first + step);
  UnlockHandle(v.block);
  SendPosition(v);
  PaintNow(v);
  return kDone;
}

int32_t SetSelection(ListBoxData& d, const int16_t* rect, int rows) {
  // The rectangle's y names the item, counted from the top of the list and not of the view.
  // Division rounds toward zero, so unmarking takes a y of -16 or less, while -1 gives item 0.
  const int r = rect[1] / 16;
  if (r < 0) {
    MarkOnly(d, -1);
    d.first = 0;
    d.current = -1;
    return kDone;
  }
  if (r > d.last) return kPassOn;
  if (r < d.first) d.first = static_cast<int16_t>(std::max(r, 0));
  // The view moves no further than needed: item 7 with 5 rows and first 0 puts first at 3 and the
  // item in the bottom row.
  if (r > d.first + rows - 1) d.first = static_cast<int16_t>(r - rows + 1);
  d.current = static_cast<int16_t>(r);
  MarkOnly(d, r);
  return kDone;
}

int32_t GetSelection(const ListBoxData& d, int16_t* rect, int16_t w) {
  // Filled in before the first return, so that a rectangle of -1 tells the caller nothing marked
  // was found, whichever way the method ends.
  std::fill(rect, rect + 4, int16_t{-1});
  if (d.current < 0 || d.items == kNoHandle) return kPassOn;
  const uint8_t* data = LockHandle(d.items);
  if (!data) return kPassOn;
  int marked = -1;
  ForEachItem(data, d, [&](int i, int at) {
    if (marked < 0 && data[at] == kMark) marked = i;
  });
  UnlockHandle(d.items);
  // One rectangle, the first marked item's: every caller has room for one.
  if (marked >= 0) {
    // The y ignores first, the same measure SetSelection takes: item 3 gives 48, and 48 / 16 is 3
    // again.
    const int16_t out[4] = {0, static_cast<int16_t>(marked * 16), w, 16};
    std::copy(out, out + 4, rect);
  }
  return kDone;
}

// The count is what the block holds: never more than its complete items.
void SetItemCount(ListBoxData& d, int n) {
  const uint8_t* data = d.items == kNoHandle ? nullptr : LockHandle(d.items);
  const int held = data ? CountItems(data, d.size) : 0;
  // A request for 10 with 4 complete items gives last 3; a negative request, or no block, gives
  // -1.
  d.last = static_cast<int16_t>(std::clamp(n, 0, held) - 1);
  int selected = 0;
  if (data) ForEachItem(data, d, [&](int, int at) { selected += data[at] == kMark; });
  if (data) UnlockHandle(d.items);
  d.selected_count = static_cast<int16_t>(selected);
  if (d.current > d.last) d.current = -1;
  if (d.first > d.last) d.first = 0;
}

int32_t SetBuffer(ListBoxData& d, const MemHandle* named) {
  if (!named) return kFailed;
  const MemHandle block = *named;
  const int32_t size = GetHandleSize(block);
  // The size must fit the 16 bits of d.size. The lock is a trial, made so that an unusable handle
  // is refused before the old block is freed.
  if (size < 0 || size > UINT16_MAX || !LockHandle(block)) return kFailed;
  UnlockHandle(block);
  // From here on the list box owns the block: Clear, OnDestroy and an edit that replaces it free
  // it. Passing the current handle again just takes its size anew.
  if (d.items != block && d.items != kNoHandle) FreeHandle(d.items);
  // Neither last nor first nor current changes here; CTL_SET_ITEM_COUNT brings them in line with
  // the new block.
  d.items = block;
  d.size = static_cast<uint16_t>(size);
  return kDone;
}

// A new item block of new_size replaces the old one: the bytes before `at` are kept, `gap`
// bytes at `at` are filled by fill (insert) or `cut` bytes at `at` are dropped (delete). The
// list stays as it was when the block cannot be had.
bool ReplaceBlock(ListBoxData& d, size_t at, size_t cut, const char* text) {
  // An item takes two bytes more than its text, for the mark and the zero: the text abc needs 5.
  const size_t gap = text ? std::strlen(text) + 2 : 0;
  const size_t new_size = size_t{d.size} - cut + gap;
  if (new_size > UINT16_MAX) return false;
  const MemHandle block = AllocHandle(static_cast<uint16_t>(new_size), 0);
  uint8_t* data = block == kNoHandle ? nullptr : LockHandle(block);
  const uint8_t* old = d.items == kNoHandle ? nullptr : LockHandle(d.items);
  // Tested before d changes, so after a false answer it still names the old block with the old
  // size.
  if (!data || (d.items != kNoHandle && !old)) {
    if (block != kNoHandle) FreeHandle(block);
    return false;
  }
  if (old) {
    std::memcpy(data, old, at);
    // The tail moves to open or close the space. With 10 bytes, inserting abc at 4 moves bytes 4
    // to 9 to 9 to 14; deleting 4 bytes at 4 moves bytes 8 and 9 to 4 and 5.
    std::memcpy(data + at + gap, old + at + cut, d.size - at - cut);
    FreeHandle(d.items);
  }
  if (text) {
    data[at] = 0;
    std::memcpy(data + at + 1, text, gap - 1);
  }
  UnlockHandle(block);
  d.items = block;
  d.size = static_cast<uint16_t>(new_size);
  return true;
}

int32_t Insert(ListBoxData& d, int index, const char* text) {
  if (d.last + 1 >= d.item_limit) return kPassOn;
  if (index < 0 || index > d.last + 1) return kPassOn;
  size_t at = 0;
  if (index > 0) {
    // The place is the end of the item before, not the start of item index, because index may be
    // last + 1, where no item starts.
    const uint8_t* data = LockHandle(d.items);
    const int before = data ? ItemAt(data, d.size, index - 1) : -1;
    const int end = before < 0 ? -1 : ItemEnd(data, d.size, static_cast<size_t>(before));
    if (data) UnlockHandle(d.items);
    if (end < 0) return kPassOn;
    at = static_cast<size_t>(end);
  }
  if (!ReplaceBlock(d, at, 0, text ? text : "")) return kFailed;
  ++d.last;
  return kDone;
}

// The block grows in place (the first item allocates it) and keeps its handle.
int32_t Append(ListBoxData& d, const char* text) {
  if (d.last + 1 >= d.item_limit) return kPassOn;
  if (d.items == kNoHandle) {
    if (!ReplaceBlock(d, 0, 0, text ? text : "")) return kFailed;
    ++d.last;
    return kDone;
  }
  const char* s = text ? text : "";
  // With size 10 the text abc gives 15: its mark goes to 10, the text to 11 and the zero to 14.
  const size_t length = std::strlen(s), new_size = size_t{d.size} + length + 2;
  if (new_size > UINT16_MAX || ReallocHandle(static_cast<uint16_t>(new_size), d.items) != kDone) return kFailed;
  uint8_t* data = LockHandle(d.items);
  if (!data) return kFailed;
  data[d.size] = 0;
  std::memcpy(data + d.size + 1, s, length + 1);
  UnlockHandle(d.items);
  // size and last grow once the bytes are in place, so an earlier failure leaves the list reading
  // its old items.
  d.size = static_cast<uint16_t>(new_size);
  ++d.last;
  return kDone;
}

int32_t Delete(ListBoxData& d, int index) {
  if (d.last < 0 || index < 0 || index > d.last || d.items == kNoHandle) return kPassOn;
  const uint8_t* data = LockHandle(d.items);
  const int at = data ? ItemAt(data, d.size, index) : -1;
  if (at < 0) {
    if (data) UnlockHandle(d.items);
    return kPassOn;
  }
  const int end = ItemEnd(data, d.size, static_cast<size_t>(at));
  // Read now, because ReplaceBlock drops the item's bytes and the count below depends on its mark.
  const bool was_marked = data[at] == kMark;
  UnlockHandle(d.items);
  if (!ReplaceBlock(d, static_cast<size_t>(at), static_cast<size_t>(end - at), nullptr)) return kFailed;
  --d.last;
  if (d.last < 0) {
    d.current = -1;
    d.selected_count = 0;
    return kDone;
  }
  // With the marked item gone the count falls to 0, and its successor takes the mark: deleting
  // current item 2 of 5 marks the former item 3. Deleting current item 4, the last one, makes item
  // 3 current.
  if (was_marked) --d.selected_count;
  // Faithful: a removed item before current leaves current where it was.
  if (d.current > d.last)
    MarkOnly(d, --d.current);
  else if (d.selected_count == 0)
    MarkOnly(d, d.current);
  return kDone;
}

void Clear(ListBoxData& d) {
  if (d.items != kNoHandle) FreeHandle(d.items);
  // The new value is built from self and scroll_bar before it is assigned, so these two survive
  // while the rest, width_value included, goes back to its start.
  d = {d.self, 0, kWidthValue, kListItemLimit, 0, 0, -1, -1, 0, kNoHandle, d.scroll_bar};
}

int32_t SelectString(ListBoxData& d, int start, const char* text, int rows) {
  const uint8_t* data = LockHandle(d.items);
  if (!data) return kPassOn;
  int found = -1;
  ForEachItem(data, d, [&](int i, int at) {
    if (found < 0 && i >= start && std::strcmp(reinterpret_cast<const char*>(data + at + 1), text) == 0) found = i;
  });
  UnlockHandle(d.items);
  // The item found becomes current but gets no mark. With selected_count at 0, the next arrow key
  // marks it in place.
  MarkOnly(d, -1);
  if (found >= 0) {
    d.first = static_cast<int16_t>(found);
    // Keeps the view filled near the end: with last 9, 5 rows and item 8 found, first goes back to
    // 5. A list shorter than the view gets 0.
    if (d.last < d.first + rows - 1) d.first = static_cast<int16_t>(std::max(d.last + 1 - rows, 0));
  } else {
    d.first = 0;
  }
  d.current = static_cast<int16_t>(found);
  return kDone;
}

int32_t GetString(const ListBoxData& d, int index, const TextBuffer* out) {
  if (!out) return kFailed;
  if (d.items == kNoHandle) {
    if (out->capacity > 0) out->data[0] = 0;
    return kPassOn;
  }
  if (index < 0 || index > d.last) return kFailed;
  const uint8_t* data = LockHandle(d.items);
  const int at = data ? ItemAt(data, d.size, index) : -1;
  if (at >= 0 && out->capacity > 0) {
    const char* text = reinterpret_cast<const char*>(data + at + 1);
    const size_t n = TextFitBytes(text, out->capacity - 1u);
    std::memcpy(out->data, text, n);
    out->data[n] = 0;
  }
  if (data) UnlockHandle(d.items);
  return at >= 0 ? kDone : kFailed;
}

template <typename T>
T* Arg(const MessageFrame& f) {
  return LParamToPtr<T>(f.lparam);
}

// The item messages: each changes the instance, then brings the bar along.
int32_t ItemMessage(const MessageFrame& f, const View& v) {
  ListBoxData* d = Lock(v);
  if (!d) return kPassOn;
  const int rows = v.rows();
  // Signed, so 0xFFFF arrives as -1: insert and delete pass it on, and CTL_SELECT_STRING searches
  // from item 0.
  const auto index = static_cast<int16_t>(f.wparam);
  int32_t answer = kDone;
  bool range = false, position = false, repaint = false;
  switch (f.message) {
    case CTL_SET_SELECTION:
      answer = d->items == kNoHandle || !Arg<const int16_t>(f) ? kPassOn : SetSelection(*d, Arg<const int16_t>(f), rows);
      position = answer == kDone;
      break;
    case CTL_GET_SELECTION:
      answer = Arg<int16_t>(f) ? GetSelection(*d, Arg<int16_t>(f), v.w) : kPassOn;
      break;
    case CTL_SET_MAX_LENGTH:
      if (Arg<const int16_t>(f)) d->width_value = *Arg<const int16_t>(f);
      break;
    case CTL_GET_MAX_LENGTH:
      if (Arg<int16_t>(f)) *Arg<int16_t>(f) = d->width_value;
      break;
    case CTL_SET_ITEM_COUNT:
      if (Arg<const int16_t>(f)) SetItemCount(*d, *Arg<const int16_t>(f));
      range = true;
      break;
    case CTL_GET_ITEM_COUNT:
      if (Arg<int16_t>(f)) *Arg<int16_t>(f) = static_cast<int16_t>(d->last + 1);
      break;
    case CTL_SET_BUFFER:
      answer = SetBuffer(*d, Arg<const MemHandle>(f));
      break;
    case CTL_GET_BUFFER:
      if (Arg<int32_t>(f)) *Arg<int32_t>(f) = d->items;
      break;
    case CTL_ADD_STRING:
      answer = Append(*d, Arg<const char>(f));
      range = answer == kDone;
      break;
    case CTL_INSERT_STRING:
      answer = Insert(*d, index, Arg<const char>(f));
      range = position = answer == kDone;
      break;
    case CTL_DELETE_STRING:
      answer = Delete(*d, index);
      range = position = answer == kDone;
      break;
    case CTL_CLEAR:
      Clear(*d);
      break;
    case CTL_SELECT_STRING:
      answer = d->items == kNoHandle ? kPassOn : SelectString(*d, std::max<int>(index, 0), Arg<const char>(f) ? Arg<const char>(f) : "", rows);
      position = repaint = answer == kDone;
      break;
    case CTL_GET_STRING:
      answer = GetString(*d, index, Arg<const TextBuffer>(f));
      break;
    default:
      answer = kPassOn;
      break;
  }
  UnlockHandle(v.block);
  // The range goes first: the bar's answer to it may change first, and SendPosition then reads the
  // value that holds.
  if (range) SendRange(v);
  if (position) SendPosition(v);
  if (repaint) InvalidateWindow(v.self, 0, 0, 0, 0);
  return answer;
}

void OnDestroy(const View& v) {
  if (ListBoxData* d = Lock(v)) {
    // The item block goes before the instance block, which holds its handle.
    if (d->items != kNoHandle) FreeHandle(d->items);
    UnlockHandle(v.block);
    FreeHandle(v.block);
  }
  DestroyWindow(v.self);
}

}  // namespace

int32_t ListBoxProc(MessageFrame f) {
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const View v = ViewOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(f, v.self);
    case kBuildBar:
      BuildBar(v, static_cast<uint32_t>(f.lparam));
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, v);
    case MSG_MOVE:
      return OnMove(v);
    case MSG_MOUSE:
      return OnMouse(f, v);
    case MSG_KEY:
      return OnKey(f, v);
    case MSG_FOCUS:
      // The list box sends the notification to itself, and the case below answers it with
      // kPassToOwner, which hands it on to the owner.
      SendMessage(v.self, f.wparam ? CTL_FOCUS_GAINED : CTL_FOCUS_LOST, 0, v.self);
      return kDone;
    case MSG_DESTROY:
      OnDestroy(v);
      return kDone;
    case MSG_SCROLL_NOTIFY:
      return OnScrollNotify(f, v);
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case CTL_TEXT_CHANGED:
    case CTL_FOCUS_GAINED:
    case CTL_FOCUS_LOST:
      return kPassToOwner;
    default:
      return ItemMessage(f, v);
  }
}
