/*
 * Draws scroll bars and turns mouse input on them into notifications for their owner. Both window
 * procedures meet in ScrollBarProc, which gives instance 0 to the class handler and builds a Bar
 * from the frame for the rest. Position, range and flags live in a slot of g_slots found by
 * handle, so a bar must be created before these messages have an effect. Mouse handling stores no
 * new position: the thumb moves when CTL_SET_SCROLL_POS comes back. SaveTable and RestoreTable
 * carry the slots through a work file.
 */
#include "window/scroll_bar.h"

#include <algorithm>
#include <array>

#include "core/input_service.h"
#include "core/path_helpers.h"
#include "platform/dos.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

struct ScrollSlot {
  WindowHandle handle;  // 0: free
  int16_t position, step, total, page, enabled;
  bool first_pressed, second_pressed;
};

std::array<ScrollSlot, kScrollSlots> g_slots;

// The one thumb drag of the whole system.
struct ThumbDrag {
  bool on;
  WindowHandle bar;
  int grip;  // the thumb offset minus the pointer coordinate at the grab
};
ThumbDrag g_drag;

ScrollSlot* SlotOf(WindowHandle self) {
  // Free slots hold handle 0, so without this test a zero handle would match the first free one.
  if (self == 0) return nullptr;
  for (ScrollSlot& s : g_slots)
    if (s.handle == self) return &s;
  return nullptr;
}

// A bar as its frame gives it; the horizontal bar reads x and w where the vertical one reads
// y and h.
struct Bar {
  WindowHandle self;
  bool vertical;
  int16_t x, y, w, h;
  ColourCode colour;

  int start() const { return vertical ? y : x; }
  int length() const { return vertical ? h : w; }
  int track() const { return length() - 32; }
  // Two 16-pixel arrows and the 16-pixel thumb come off the length: a bar of 208 has a track of
  // 176 and thumb offsets from 0 to 160.
  int travel() const { return length() - 48; }
  int16_t ThumbX(int t) const { return static_cast<int16_t>(vertical ? x : x + 16 + t); }
  int16_t ThumbY(int t) const { return static_cast<int16_t>(vertical ? y + 16 + t : y); }
  int16_t SecondX() const { return static_cast<int16_t>(vertical ? x : x + w - 16); }
  int16_t SecondY() const { return static_cast<int16_t>(vertical ? y + h - 16 : y); }
};

Bar BarOf(const MessageFrame& f, bool vertical) {
  const WindowHandle self =
      static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
  return {self, vertical, f.a, f.b, f.c, f.d, static_cast<ColourCode>(f.e)};
}

int Offset(const ScrollSlot& s, const Bar& b) { return ScrollThumbOffset(s.step, s.position, s.total, s.page, b.travel()); }

// A track of 16 is a length of 48, where the thumb just fits but has no room to travel.
bool ThumbShown(const ScrollSlot& s, const Bar& b) { return s.page < s.total && b.track() >= 16; }

void PaintFirstArrow(const Bar& b, bool pressed) {
  const Picture16& up = pressed ? kArrowUpPressed : kArrowUp;
  const Picture16& left = pressed ? kArrowLeftPressed : kArrowLeft;
  PaintArrow(b.self, b.x, b.y, b.vertical ? up : left, b.colour);
}

void PaintSecondArrow(const Bar& b, bool pressed) {
  const Picture16& down = pressed ? kArrowDownPressed : kArrowDown;
  const Picture16& right = pressed ? kArrowRightPressed : kArrowRight;
  PaintArrow(b.self, b.SecondX(), b.SecondY(), b.vertical ? down : right, b.colour);
}

// The notification replaces the message being delivered and bubbles on: to the older
// controls of the bar's number, then to its window.
int32_t Notify(const Bar& b, uint8_t code, int value) {
  // Control 5 with kScrollDrag gives a wparam of 0x0503. A handler must return the answer given
  // here, since kPassToOwner is what sends the rewritten message on.
  RetargetMessage(b.self, MSG_SCROLL_NOTIFY, static_cast<uint16_t>(HandleNumber(b.self) << 8 | code),
                  MakeLParam(static_cast<uint16_t>(value), 0));
  return kPassToOwner;
}

int32_t Paint(const MessageFrame& f, const Bar& b) {
  PaintOutlineFrame(b.self, f.message, b.x, b.y, b.w, b.h, b.colour, f.wparam, LParamToPtr<const PixelRect>(f.lparam));
  const ScrollSlot* s = SlotOf(b.self);
  if (s && ThumbShown(*s, b)) {
    const int t = Offset(*s, b);
    PaintThumbHighlighted(b.self, b.ThumbX(t), b.ThumbY(t), b.colour);
  }
  PaintFirstArrow(b, s && s->first_pressed);
  PaintSecondArrow(b, s && s->second_pressed);
  RefreshCursorBackground();
  return kDone;
}

// A press at coordinate p along the bar: an arrow steps, the trough pages, the thumb is
// grabbed.
int32_t PressAt(const Bar& b, ScrollSlot& s, int p) {
  const int t = Offset(s, b);
  if (p < b.start() + 16) {
    PaintFirstArrow(b, true);
    RefreshCursorBackground();
    // At the limit the arrow still looks pushed in but nothing is sent; Release redraws both
    // arrows whatever the flags say.
    if (s.position <= 0) return kDone;
    s.first_pressed = true;
    return Notify(b, kScrollBack, s.step);
  }
  if (p >= b.start() + b.length() - 16) {
    PaintSecondArrow(b, true);
    RefreshCursorBackground();
    if (s.total - s.page <= s.position) return kDone;
    s.second_pressed = true;
    return Notify(b, kScrollForward, s.step);
  }
  // Under 48 pixels there is no thumb, and the strip between the arrows does nothing.
  if (b.travel() < 0) return kDone;
  // Paging stops at the last full page: with position 70, page 20 and total 100 the value is 80,
  // not 90.
  if (p > b.start() + t + 32 && t < b.travel()) return Notify(b, kScrollGoTo, std::min(s.position + s.page, s.total - s.page));
  if (p < b.start() + t + 16 && s.position > 0) return Notify(b, kScrollGoTo, std::max(s.position - s.page, 0));
  // With start 100, travel 160 and t = 50 the thumb begins at 166. A grab at 170 stores 50 - 170 =
  // -120, and a drag to 186 then gives offset 66: the thumb keeps its place under the pointer.
  g_drag = {true, b.self, t - p};
  return kDone;
}

int32_t DragThumb(const Bar& b, const ScrollSlot& s, int p) {
  int t = p + g_drag.grip;
  // std::clamp needs a lower bound not above the upper one, so a negative travel skips it;
  // ScrollPositionAt then gives no position and nothing is sent.
  if (b.travel() >= 0) t = std::clamp(t, 0, b.travel());
  const std::optional<int> position = ScrollPositionAt(s.step, s.total, s.page, b.travel(), t);
  return position ? Notify(b, kScrollDrag, *position) : kDone;
}

int32_t Release(const Bar& b, ScrollSlot& s) {
  if (b.vertical) CancelDoubleClick();
  s.first_pressed = s.second_pressed = false;
  PaintFirstArrow(b, false);
  PaintSecondArrow(b, false);
  RefreshCursorBackground();
  if (!g_drag.on) return kDone;
  g_drag.on = false;
  // The stored position is the one the owner last set, so letting go confirms where the owner
  // went, not where the pointer is.
  return Notify(b, kScrollGoTo, s.position);
}

int32_t OnMouse(const MessageFrame& f, const Bar& b) {
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kDone;
  const int kind = f.wparam >> 8;
  ScrollSlot* s = SlotOf(b.self);
  if (!s || !s->enabled || s->page >= s->total) {
    // Whichever bar sees the release, the drag ends: else every bar would ignore presses.
    if (kind == MOUSE_UP) g_drag.on = false;
    return kDone;
  }
  // The y coordinate is in the low word and x in the high word; the signed cast keeps a pointer
  // left of or above the origin negative.
  const int p = static_cast<int16_t>(b.vertical ? LoWord(f.lparam) : HiWord(f.lparam));
  const bool dragging_here = g_drag.on && g_drag.bar == b.self;
  switch (kind) {
    case MOUSE_DRAG:
      // A drag without a grabbed thumb counts as another press: an arrow steps or the trough pages
      // again, and once paging has brought the thumb under the pointer it is grabbed.
      if (dragging_here) return DragThumb(b, *s, p);
      [[fallthrough]];
    case MOUSE_DOWN:
    case MOUSE_DOUBLE_CLICK: {
      if (g_drag.on) return kDone;
      const int32_t answer = PressAt(b, *s, p);
      // A double click pages once more and lets go at once.
      if (kind == MOUSE_DOUBLE_CLICK) SendMessage(b.self, MSG_MOUSE, MOUSE_UP << 8 | MOUSE_PRIMARY, f.lparam);
      return answer;
    }
    case MOUSE_UP:
      return Release(b, *s);
    default:
      return kDone;
  }
}

int32_t OnCreate(const Bar& b) {
  for (ScrollSlot& s : g_slots) {
    if (s.handle != 0) continue;
    // The provisional total is above the page of 0, so the bar takes presses at once; with a step
    // of 0 a drag reports nothing until a range is set. A length of 208 gives a total of 176.
    s = {b.self, 0, 0, static_cast<int16_t>(std::max(b.track(), 16)), 0, 1, false, false};
    return kDone;
  }
  return kFailed;
}

int32_t OnSetRange(const Bar& b, const ScrollRange* range) {
  ScrollSlot* s = SlotOf(b.self);
  if (!s || !range) return kDone;
  s->step = range->step;
  s->total = range->total;
  s->page = range->page;
  // Content that now fits in one page leaves nothing to scroll, so the owner is asked to go to 0;
  // the bar does not reset its own position.
  if (s->page >= s->total && s->position != 0) return Notify(b, kScrollGoTo, 0);
  InvalidateWindow(b.self, b.x, b.y, b.w, b.h);
  return kDone;
}

// The position is always stored; the thumb moves on the screen only where it is shown.
int32_t OnSetPos(const Bar& b, int16_t position) {
  ScrollSlot* s = SlotOf(b.self);
  if (!s) return kDone;
  if (!ThumbShown(*s, b)) {
    s->position = position;
    return kDone;
  }
  // Offset reads the stored position, so the old place is drawn over before the new position goes
  // in.
  int t = Offset(*s, b);
  PaintThumb(b.self, b.ThumbX(t), b.ThumbY(t), b.colour);
  s->position = position;
  t = Offset(*s, b);
  PaintThumbHighlighted(b.self, b.ThumbX(t), b.ThumbY(t), b.colour);
  RefreshCursorBackground();
  return kDone;
}

void OnDestroy(WindowHandle self) {
  if (ScrollSlot* s = SlotOf(self)) *s = ScrollSlot{};
  // A bar destroyed in the middle of its drag takes the drag with it.
  if (g_drag.bar == self) g_drag = {};
  DestroyWindow(self);
}

// "~SCROLL.SWP", column by column: the handles, then the positions, steps, totals, pages and
// enabled words.
constexpr size_t kPositionsAt = 128, kStepsAt = 192, kTotalsAt = 256, kPagesAt = 320, kEnabledAt = 384;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Slot i has its handle at 4 * i, low word first, and its words at 2 * i in each column: for slot
// 3 the handle is at 12, the position at 134 and the total at 262. The pressed flags are left out.
void SaveTable() {
  std::array<uint8_t, kScrollImageSize> image{};
  for (int i = 0; i < kScrollSlots; ++i) {
    const ScrollSlot& s = g_slots[i];
    const auto handle = static_cast<uint32_t>(s.handle);
    Put16(&image[4 * i], static_cast<uint16_t>(handle));
    Put16(&image[4 * i + 2], static_cast<uint16_t>(handle >> 16));
    Put16(&image[kPositionsAt + 2 * i], static_cast<uint16_t>(s.position));
    Put16(&image[kStepsAt + 2 * i], static_cast<uint16_t>(s.step));
    Put16(&image[kTotalsAt + 2 * i], static_cast<uint16_t>(s.total));
    Put16(&image[kPagesAt + 2 * i], static_cast<uint16_t>(s.page));
    Put16(&image[kEnabledAt + 2 * i], static_cast<uint16_t>(s.enabled));
  }
  const int file = CreateWorkFile(kScrollImageName);
  if (file < 0) return;
  uint16_t done = 0;
  dos::Write(static_cast<uint16_t>(file), image.data(), kScrollImageSize, &done);
  dos::Close(static_cast<uint16_t>(file));
}

bool IsScrollBarClass(int16_t class_id) {
  return class_id == CLS_VSCROLL_BAR || class_id == CLS_HSCROLL_BAR || class_id == CLS_CHILD_VSCROLL_BAR ||
         class_id == CLS_CHILD_HSCROLL_BAR;
}

// A table read back from bytes: none when they are short, name another class or repeat a
// handle.
std::optional<std::array<ScrollSlot, kScrollSlots>> ReadTable(const uint8_t* image, size_t size) {
  if (size < kScrollImageSize) return std::nullopt;
  std::array<ScrollSlot, kScrollSlots> table{};
  for (int i = 0; i < kScrollSlots; ++i) {
    // Get16 returns a signed value; the cast to 16 unsigned bits keeps a low word of 0x8000 or
    // more from filling the high word with ones.
    const auto handle = static_cast<WindowHandle>(static_cast<uint16_t>(Get16(&image[4 * i])) |
                                                  static_cast<uint32_t>(static_cast<uint16_t>(Get16(&image[4 * i + 2]))) << 16);
    if (handle == 0) continue;
    if (!IsScrollBarClass(HandleClass(handle))) return std::nullopt;
    // SlotOf stops at the first match, so a second slot with the same handle could not be reached
    // while the first stands.
    for (int j = 0; j < i; ++j)
      if (table[j].handle == handle) return std::nullopt;
    table[i] = {handle,
                Get16(&image[kPositionsAt + 2 * i]),
                Get16(&image[kStepsAt + 2 * i]),
                Get16(&image[kTotalsAt + 2 * i]),
                Get16(&image[kPagesAt + 2 * i]),
                Get16(&image[kEnabledAt + 2 * i]),
                false,
                false};
  }
  return table;
}

void RestoreTable() {
  std::array<uint8_t, kScrollImageSize> image{};
  uint16_t done = 0;
  const int file = OpenWorkFileRead(kScrollImageName);
  if (file >= 0) {
    if (dos::Read(static_cast<uint16_t>(file), image.data(), kScrollImageSize, &done) != dos::kOk) done = 0;
    dos::Close(static_cast<uint16_t>(file));
  }
  char path[kPathSize];
  // The file is deleted whether or not its contents turn out usable, so a later start does not
  // take up an old image.
  if (MakeWorkFilePath(path, sizeof path, kScrollImageName) == 0) dos::Delete(path);
  if (file < 0) return;
  std::optional<std::array<ScrollSlot, kScrollSlots>> table = ReadTable(image.data(), done);
  if (!table) return;
  // The window manager's records stand already: a handle that names no live bar now is
  // dropped, never destroyed, since its slot may hold another window's control.
  for (ScrollSlot& s : *table)
    if (s.handle != 0 && !FindControl(s.handle)) s = ScrollSlot{};
  g_slots = *table;
  g_drag = {};
  for (const ScrollSlot& s : g_slots)
    if (s.handle != 0) InvalidateWindow(s.handle, 0, 0, 0, 0);
}

int32_t ClassMessage(const MessageFrame& f) {
  switch (f.message) {
    case MSG_CREATE:
      // The program's start: every slot free, no drag.
      g_slots = {};
      g_drag = {};
      return kPassOn;
    case MSG_SAVE_STATE:
      // The four classes share one table, so a single class saves and restores it.
      if (f.class_id == CLS_VSCROLL_BAR) SaveTable();
      return kDone;
    case MSG_RESTORE_STATE:
      if (f.class_id == CLS_VSCROLL_BAR) RestoreTable();
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t ScrollBarProc(const MessageFrame& f, bool vertical) {
  if (f.instance == 0) return ClassMessage(f);
  const Bar b = BarOf(f, vertical);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(b);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, b);
    case MSG_MOUSE:
      return OnMouse(f, b);
    case MSG_FOCUS:
      SendMessage(b.self, f.wparam ? CTL_FOCUS_GAINED : CTL_FOCUS_LOST, 0, b.self);
      return kDone;
    case MSG_DESTROY:
      OnDestroy(b.self);
      return kDone;
    case MSG_SCROLL_NOTIFY:
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return f.class_id == CLS_VSCROLL_BAR || f.class_id == CLS_HSCROLL_BAR ? kRefused : kDone;
    case MSG_ENABLE:
      // Among the handlers only OnMouse acts on this flag: a disabled bar still paints and follows
      // the positions its owner sets.
      if (ScrollSlot* s = SlotOf(b.self)) s->enabled = static_cast<int16_t>(f.wparam);
      return kDone;
    case CTL_SET_SCROLL_RANGE:
      return OnSetRange(b, LParamToPtr<const ScrollRange>(f.lparam));
    case CTL_SET_SCROLL_POS:
      return OnSetPos(b, static_cast<int16_t>(f.wparam));
    case CTL_GET_SCROLL_POS: {
      const ScrollSlot* s = SlotOf(b.self);
      // Without a slot the caller's value stays as it was.
      if (auto* out = LParamToPtr<int16_t>(f.lparam); out && s) *out = s->position;
      return kDone;
    }
    default:
      return kPassToOwner;
  }
}

}  // namespace

int ScrollThumbOffset(int step, int position, int total, int page, int travel) {
  // Below a travel of 0 there is no thumb to place.
  if (page >= total || travel <= 0) return 0;
  // With step 1, position 25, total 100, page 20 and travel 160 the offset is 25 * 160 / 80 = 50.
  // Three 16-bit factors can pass 32 bits; the test above keeps the divisor positive.
  const int64_t offset = int64_t{step} * position * travel / (total - page);
  return static_cast<int>(std::clamp<int64_t>(offset, 0, travel));
}

std::optional<int> ScrollPositionAt(int step, int total, int page, int travel, int offset) {
  if (step == 0 || travel <= 0 || page >= total) return std::nullopt;
  // The inverse of ScrollThumbOffset: for step 1, offset 50 in a travel of 160 gives 80 * 50 / 160
  // = 25. Fractions are cut off both ways, so a position may come back one lower.
  return static_cast<int>(int64_t{total - page} * offset / travel / step);
}

int32_t VScrollBarProc(MessageFrame frame) { return ScrollBarProc(frame, true); }
int32_t HScrollBarProc(MessageFrame frame) { return ScrollBarProc(frame, false); }
