/*
 * Serves the requests of SVC_WINDOW: WindowManagerProc turns the message's lparam into the
 * matching request record and hands it to a handler, which reads or changes the shared state
 * behind S(), such as the records, the z-order and the pending flags. Painting is not done in the
 * handlers. They mark cells as free in the screen's owner map and raise repaint_pending; when the
 * input service is next asked for an event, OnEventGet offers MSG_PAINT_ACTIVE, and that message
 * runs the repaint pass. A launch request waits behind a flag in the same way. MSG_CREATE has to
 * come first, since it resets the state and installs the calls the others rely on.
 */
#include "window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "window/client_calls.h"
#include "window/colour_settings.h"
#include "window/control_text.h"
#include "window/input_routing.h"
#include "window/mouse_cursor.h"
#include "window/repaint.h"
#include "window/shadow_overlap.h"
#include "window/shadows.h"
#include "window/window_records.h"

namespace {

// A move request's size is held to these: the full 640 pixels across, but one 8-pixel cell row
// less than the 400 lines of the screen.
constexpr int16_t kScreenW = 640, kMaxMoveH = 392;
// Limits of the keyboard steps: 632 leaves one 8-pixel column of the window on the screen, 384
// leaves 16 lines.
constexpr int kRightmostX = 632, kLowestY = 384, kMinSide = 32;

WindowManagerState& S() { return WmState(); }

// Pixel coordinates that went past 16 bits stay at its ends, so no cell range wraps.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Towards zero, as the 16-bit division did: -13 becomes -8.
int16_t CutTo8(int16_t v) { return static_cast<int16_t>((v / 8) * 8); }

// Goes through SendToClass, so the manager's own requests enter WindowManagerProc like a caller's.
int32_t ToSelf(uint16_t message, uint16_t wparam, LParam lparam) {
  return SendToClass(SVC_WINDOW, 0, message, 0, 0, 0, 0, 0, wparam, lparam);
}

void Activate(WindowHandle h) { ToSelf(WND_ACTIVATE, 0, h); }

// Nothing checks the type: a case in WindowManagerProc must name the record its message carries,
// and the pointer must be tested for null before it is used.
template <typename T>
T* Record(const MessageFrame& f) {
  return LParamToPtr<T>(f.lparam);
}

// The state is reset before the calls are installed, so nothing that arrives through them can meet
// old records.
void Initialise() {
  ResetWindowManagerState();
  InstallWindowCalls();
  InstallShadowOverlap(ShadeOverlaps);
  LoadDefaultMouseCursor();
}

// Creation: the record first, then the class's MSG_CREATE, then activation of what still lives.
int32_t OnCreate(CreateWindowRequest& r) {
  const ColourRoles& roles = S().roles;
  WindowHandle handle;
  // parent is 0 for a window, otherwise the owner's slot plus one: parent 3 puts a control into
  // records[2].
  if (r.parent == 0) {
    const int slot = FindFreeSlot();
    if (slot < 0) return kPassOn;
    handle = MakeWindowHandle(r.class_id, slot, static_cast<uint8_t>(r.number));
    WindowRecord& rec = S().records[slot];
    // The slot may have served an earlier window; clearing the whole record drops what that one
    // left in it.
    rec = WindowRecord{};
    rec.handle = handle;
    rec.style = r.style;
    rec.state = r.style & WS_VISIBLE ? kWindowVisible : kWindowHidden;
    rec.x = r.x;
    rec.y = r.y;
    rec.w = r.w;
    rec.h = r.h;
    // FreeText and OnGetText take any value but kNoHandle for a live memory block, so an unused
    // slot must hold exactly that.
    rec.text_slots.fill(kNoHandle);
    GfxSetClip(0, 0, 639, 399);
    // Both ends are inclusive: x = 80 and w = 160 frees 72 to 240, which is one 8-pixel column
    // beyond each side of the window's own 80 to 239.
    if (rec.state == kWindowVisible) FreeCells(r.x - 8, r.y, r.x + r.w, r.y + r.h - 8);
    AppendToZOrder(handle);
    r.handle = handle;
    // -1 asks for the default background. It is written back into the request, so MSG_CREATE below
    // carries the resolved colour; a control's colour is stored as given.
    if (r.colour == -1) r.colour = roles[1];
    rec.background = r.colour;
    rec.text = roles[2];
    rec.active_frame = roles[3];
    rec.inactive_frame = roles[4];
    rec.active_title = roles[5];
    rec.inactive_title = roles[6];
  } else {
    if (r.parent > kWindowSlots) return kPassOn;
    const int slot = r.parent - 1;
    const WindowRecord& rec = S().records[slot];
    if (rec.state == kWindowFree) return kPassOn;
    handle = MakeWindowHandle(r.class_id, slot, static_cast<uint8_t>(r.number));
    ControlRecord c{};
    c.set_state(r.style & WS_VISIBLE ? kWindowVisible : kWindowHidden);
    c.set_handle(handle);
    c.set_style(r.style);
    c.set_rect(r.x, r.y, r.w, r.h);
    c.set_background(r.colour);
    c.set_text(roles[2]);
    if (AppendControl(slot, c) < 0) return kPassOn;
    GfxSetClip(0, 0, 639, 399);
    // A control has no shadow, so its range stays inside its own rectangle. In a hidden window
    // there is nothing of it on the screen to free.
    if (rec.state == kWindowVisible && c.state() == kWindowVisible)
      FreeCells(r.x, r.y, r.x + r.w - 8, r.y + r.h - 8);
    r.handle = handle;
  }
  // The record, its handle and its place in the tables are complete by now, because the class may
  // send requests about its new window or control while it handles this.
  const int32_t answer = SendToClass(HandleClass(handle), static_cast<int16_t>(HiWord(handle)), MSG_CREATE, r.x, r.y,
                                     r.w, r.h, r.colour, 0, static_cast<LParam>(r.style));
  if (answer != kDone) return kFailed;
  // The class's MSG_CREATE may have destroyed what was made for it.
  const bool lives = HandleNumber(handle) == 0 ? WindowRecordOf(handle) != nullptr : FindControl(handle) != nullptr;
  if (lives && (r.style & WS_VISIBLE)) {
    Activate(handle);
    // A window made at the head (the first one) or a control made focused is activated
    // without a repaint request, yet its freed cells must be painted.
    RequestRepaint();
  }
  return kDone;
}

// Answers for windows and controls alike, and refuses what is not hidden, so showing twice does
// nothing the second time.
int32_t ShowWindowRecord(WindowHandle h) {
  if (WindowRecord* rec = WindowRecordOf(h)) {
    if (rec->state != kWindowHidden) return kRefused;
    FreeCells(rec->x - 8, rec->y, rec->x + rec->w, rec->y + rec->h - 8);
    rec->style |= WS_VISIBLE;
    // Style bit and state are kept in step and set before Activate, so whatever activation sets
    // off already finds the window visible.
    rec->state = kWindowVisible;
    Activate(h);
    RequestRepaint();
    return kDone;
  }
  ControlRecord* c = FindControl(h);
  if (!c || c->state() != kWindowHidden) return kRefused;
  FreeCells(c->x(), c->y(), c->x() + c->w() - 8, c->y() + c->h() - 8);
  c->set_style(c->style() | WS_VISIBLE);
  c->set_state(kWindowVisible);
  Activate(h);
  return kDone;
}

// Refuses what is not visible; a control also counts as not visible while its window is hidden.
int32_t HideWindowRecord(WindowHandle h) {
  if (WindowRecord* rec = WindowRecordOf(h)) {
    if (rec->state != kWindowVisible) return kRefused;
    // Takes the shadow away too, one column left and one row below: a window at 80,48 of 160x96
    // frees 72 to 232 across and 48 to 144 down.
    FreeCells(rec->x - 8, rec->y, rec->x + rec->w - 8, rec->y + rec->h);
    rec->style &= ~WS_VISIBLE;
    rec->state = kWindowHidden;
    // The second entry takes over, hidden or not.
    if (S().z_order[0] == h && S().z_order[1] != 0) Activate(S().z_order[1]);
    RequestRepaint();
    return kDone;
  }
  WindowRecord* rec = SlotRecord(h);
  ControlRecord* c = FindControl(h);
  // c is tested first: a control that was found has an owning slot, so rec may be read after it.
  if (!c || c->state() != kWindowVisible || rec->state != kWindowVisible) return kRefused;
  FreeCells(c->x(), c->y(), c->x() + c->w() - 8, c->y() + c->h() - 8);
  c->set_style(c->style() & ~WS_VISIBLE);
  c->set_state(kWindowHidden);
  // controls[0] is the focus control. When it is hidden the next one takes the focus, whether
  // visible or not; a lone control leaves no one to activate.
  if (FindControlIndex(*rec, h) == 0 && rec->control_count > 1) Activate(rec->controls[1].handle());
  RequestRepaint();
  return kDone;
}

// Because the ends are inclusive, 0 to 7 and 8 to 15 do not meet, while 0 to 8 and 8 to 15 do.
struct Box {
  int x1, y1, x2, y2;  // inclusive
  bool Meets(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

// A block move carries pixels and owners of the whole block; it is right only when no
// visible window above, with its shadow, lies over the old or the new place.
bool BlockMoveIsClean(WindowHandle h, const Box& old_area, const Box& new_area) {
  int above = ZOrderIndex(h);
  // A window that is not in the z-order counts as lying below all others, so the whole list is
  // checked.
  if (above < 0) above = kWindowSlots;
  for (int i = 0; i < above; ++i) {
    const WindowRecord* upper = WindowRecordOf(S().z_order[i]);
    if (!upper || upper->state != kWindowVisible) continue;
    // The shadow adds 8 pixels on the left and 8 below: a window at 80,48 of 160x96 covers 72 to
    // 239 and 48 to 151.
    const Box shadowed{upper->x - 8, upper->y, upper->x + upper->w - 1, upper->y + upper->h + 7};
    if (shadowed.Meets(old_area) || shadowed.Meets(new_area)) return false;
  }
  return true;
}

// With the size unchanged the controls move along, the pixels are carried if possible, and the
// class gets MSG_MOVE. With a new size both places are freed and the class gets MSG_SIZE. The
// repaint request is left to OnMove.
void MoveWindowRecord(WindowRecord& rec, int16_t nx, int16_t ny, int16_t nw, int16_t nh) {
  const WindowHandle h = rec.handle;
  const bool visible = rec.state == kWindowVisible;
  const int x = rec.x, y = rec.y, w = rec.w, hh = rec.h;
  if (nw == w && nh == hh) {
    for (int i = 0; i < rec.control_count; ++i) {
      ControlRecord& c = rec.controls[i];
      // Controls are kept in screen coordinates, so they shift by the window's own distance: with
      // the window going from 80 to 96, a control at 104 goes to 120.
      c.set_rect(Clamp16(c.x() + nx - x), Clamp16(c.y() + ny - y), c.w(), c.h());
    }
    if (visible) {
      const Box old_area{x, y, x + w - 1, y + hh - 1}, new_area{nx, ny, nx + w - 1, ny + hh - 1};
      if (BlockMoveIsClean(h, old_area, new_area)) {
        // The owner map has to be saved before the two FreeCells calls overwrite it, since the
        // block move carries the owners to the new place.
        GfxSaveOwnerMap();
        FreeCells(x - 8, y, x + w - 8, y + hh);
        FreeCells(nx - 8, ny, nx + w, ny + hh);
        GfxMoveBlock(Clamp16(x), Clamp16(y), nx, ny, Clamp16(w), Clamp16(hh));
      } else {
        // Something lies over one of the places, so no pixels are carried: the old area with its
        // shadow and the new area are freed and painted afresh.
        FreeCells(x - 8, y, x + w - 8, y + hh);
        FreeCells(nx, ny, nx + w - 8, ny + hh - 8);
      }
    }
    rec.x = nx;
    rec.y = ny;
    // The new position is stored before the message, so a class that asks for its rectangle gets
    // the new one. rec is not used after this, as the receiver may change the tables.
    SendMessage(h, MSG_MOVE, 0, 0);
    return;
  }
  // The controls' rectangles are left alone on this path; the class learns of the new size from
  // MSG_SIZE.
  if (visible) FreeCells(x - 8, y, x + w - 8, y + hh);
  rec.x = nx;
  rec.y = ny;
  rec.w = nw;
  rec.h = nh;
  if (visible) FreeCells(nx, ny, nx + nw - 8, ny + nh - 8);
  SendMessage(h, MSG_SIZE, 0, 0);
}

// Works in whole 8-pixel cells: x = 83 becomes 80, a width of 650 becomes 648 and is then held to
// 640, a height of 399 becomes 392. No smallest size is enforced here.
int32_t OnMove(const WindowRectRequest& r) {
  const int16_t nx = CutTo8(r.x), ny = CutTo8(r.y);
  const int16_t nw = std::min(CutTo8(r.w), kScreenW), nh = std::min(CutTo8(r.h), kMaxMoveH);
  if (WindowRecord* rec = WindowRecordOf(r.handle)) {
    // Compared after the cut, so moving a window from 80 to 83 is refused as no change.
    if (rec->x == nx && rec->y == ny && rec->w == nw && rec->h == nh) return kRefused;
    MoveWindowRecord(*rec, nx, ny, nw, nh);
  } else {
    const WindowRecord* owner = SlotRecord(r.handle);
    ControlRecord* c = FindControl(r.handle);
    if (!c) return kRefused;
    if (c->x() == nx && c->y() == ny && c->w() == nw && c->h() == nh) return kRefused;
    const bool visible = owner->state == kWindowVisible && c->state() == kWindowVisible;
    if (visible) FreeCells(c->x(), c->y(), c->x() + c->w() - 8, c->y() + c->h() - 8);
    c->set_rect(nx, ny, nw, nh);
    if (visible) FreeCells(nx, ny, nx + nw - 8, ny + nh - 8);
    // A control hears MSG_MOVE even when its size changed; MSG_SIZE is sent to windows alone here.
    SendMessage(r.handle, MSG_MOVE, 0, 0);
  }
  RequestRepaint();
  RefreshCursorBackground();
  return kDone;
}

// The caller passes the handle's high word, which holds slot and number without the class, because
// lparam is taken by the result. out needs room for four values: left, top, right, bottom.
int32_t OnGetRect(uint16_t high_word, int16_t* out) {
  const WindowHandle h = static_cast<WindowHandle>(MakeLParam(0, high_word));
  const WindowRecord* rec = SlotRecord(h);
  if (!rec || !out) return kRefused;
  if (HandleNumber(h) == 0) {
    // A window's right and bottom are its last pixels: 160 wide at 80 gives 239.
    const int16_t rect[4] = {rec->x, rec->y, Clamp16(rec->x + rec->w - 1), Clamp16(rec->y + rec->h - 1)};
    std::copy(rect, rect + 4, out);
    return kDone;
  }
  for (int i = 0; i < rec->control_count; ++i) {
    const ControlRecord& c = rec->controls[i];
    if (HiWord(c.handle()) != high_word) continue;
    // A control's right and bottom lie one past its last pixel: 160 wide at 80 gives 240, so width
    // is right minus left without adding one.
    const int16_t rect[4] = {c.x(), c.y(), Clamp16(c.x() + c.w()), Clamp16(c.y() + c.h())};
    std::copy(rect, rect + 4, out);
    return kDone;
  }
  return kRefused;
}

// Background in the low word, text in the high one. The casts keep a negative colour from
// spreading its sign into the other half.
LParam ColourWord(int16_t background, int16_t text) {
  return MakeLParam(static_cast<uint16_t>(background), static_cast<uint16_t>(text));
}

int32_t OnSetColours(const ColourRequest& r) {
  if (WindowRecord* rec = WindowRecordOf(r.handle)) {
    // The two lists run in parallel and must keep the same order. For a window -1 means leave this
    // colour as it is; a control below stores both values as they come.
    const int16_t from[] = {r.text, r.background, r.active_frame, r.inactive_frame, r.active_title, r.inactive_title};
    int16_t* to[] = {&rec->text, &rec->background, &rec->active_frame, &rec->inactive_frame, &rec->active_title,
                     &rec->inactive_title};
    for (size_t i = 0; i < std::size(from); ++i)
      if (from[i] != -1) *to[i] = from[i];
    SendToClass(HandleClass(rec->handle), static_cast<int16_t>(HiWord(rec->handle)), MSG_SET_COLOURS, rec->x, rec->y,
                rec->w, rec->h, rec->background, 0, ColourWord(rec->background, rec->text));
    return kDone;
  }
  const int slot = HandleSlot(r.handle);
  if (slot < 0 || HandleNumber(r.handle) == 0) return kDone;
  const WindowRecord& rec = S().records[slot];
  // Each receiver may change the table: walk by index and look at the record again.
  for (int i = 0; rec.state != kWindowFree && i < rec.control_count; ++i) {
    ControlRecord& c = rec.controls[i];
    // The class part of the handle is ignored, and the walk goes on after a match, so controls
    // that share a number are all recoloured.
    if (HiWord(c.handle()) != HiWord(r.handle)) continue;
    c.set_text(r.text);
    c.set_background(r.background);
    // A copy is sent, because the receiver may shift the table under the reference while the
    // message's values are still being used.
    const ControlRecord sent = c;
    SendToClass(HandleClass(sent.handle()), static_cast<int16_t>(HiWord(sent.handle())), MSG_SET_COLOURS, sent.x(),
                sent.y(), sent.w(), sent.h(), sent.background(), 0, ColourWord(sent.background(), sent.text()));
  }
  return kDone;
}

// A control fills in text and background alone, and an unknown handle leaves the request as it
// came; the answer is kDone in each case.
int32_t OnGetColours(ColourRequest& r) {
  if (const WindowRecord* rec = WindowRecordOf(r.handle)) {
    r.text = rec->text;
    r.background = rec->background;
    r.active_frame = rec->active_frame;
    r.inactive_frame = rec->inactive_frame;
    r.active_title = rec->active_title;
    r.inactive_title = rec->inactive_title;
  } else if (const ControlRecord* c = FindControl(r.handle)) {
    r.text = c->text();
    r.background = c->background();
  }
  return kDone;
}

// The text slot of the handle's window, or null for a slot number outside 0-15 or a free slot.
MemHandle* TextSlot(WindowHandle h, int16_t slot) {
  WindowRecord* rec = SlotRecord(h);
  if (!rec || slot < 0 || slot >= kTextSlots) return nullptr;
  return &rec->text_slots[slot];
}

// The slot ends up as kNoHandle, so a second call does nothing.
void FreeText(MemHandle* slot) {
  if (*slot == kNoHandle) return;
  UnlockHandle(*slot);
  FreeHandle(*slot);
  *slot = kNoHandle;
}

// Success is reported in r.result, which stays -1 until the text is stored; the return value is
// kDone either way.
int32_t OnSetText(TextSlotRequest& r) {
  r.result = -1;
  MemHandle* slot = TextSlot(r.handle, r.slot);
  if (!slot) return kDone;
  // The old text goes before the new block is asked for, so a failed allocation leaves the slot
  // empty.
  FreeText(slot);
  const char* text = r.text ? r.text : "";
  const size_t size = std::strlen(text) + 1;
  // Block sizes are 16 bits and include the final zero: 65534 characters just fit, while one more
  // fails here without an allocation.
  const MemHandle block = size > UINT16_MAX ? kNoHandle : AllocHandle(static_cast<uint16_t>(size), 0);
  uint8_t* data = block == kNoHandle ? nullptr : LockHandle(block);
  if (!data) {
    FreeHandle(block);
    winsys::MessageBox("Window Manager", "Memory Alloc Error(Work Area)", nullptr, 0, winsys::MB_OK);
    return kDone;
  }
  std::memcpy(data, text, size);
  UnlockHandle(block);
  *slot = block;
  // Slot 0 is the text the class is told about, and its answer decides the result: a refusal gives
  // -1 although the block is already stored. The other slots are storage only.
  if (r.slot != 0) {
    r.result = 0;
    return kDone;
  }
  r.result = SendMessage(r.handle, MSG_SET_TEXT, 0, PtrToLParam(text)) == kDone ? 0 : -1;
  return kDone;
}

int32_t OnGetText(TextSlotRequest& r) {
  r.result = -1;
  const MemHandle* slot = TextSlot(r.handle, r.slot);
  if (!slot || *slot == kNoHandle || !r.buffer) return kDone;
  // The block's size bounds the search for the final zero, so a text without one is not read past
  // its end.
  const int32_t size = GetHandleSize(*slot);
  const auto* data = reinterpret_cast<const char*>(LockHandle(*slot));
  if (!data || size < 1) return kDone;
  // At most length bytes, and never half a double-byte character.
  CopyTextOut(data, strnlen(data, static_cast<size_t>(size)), r.buffer, size_t{r.length} + 1);
  // length does not count the final zero: a length of 10 needs a buffer of 11 bytes.
  r.buffer[r.length] = '\0';
  UnlockHandle(*slot);
  r.result = 0;
  return kDone;
}

// Overwrites the whole style word but not the state, so changing WS_VISIBLE here neither shows nor
// hides anything; MSG_SHOW does that.
int32_t OnSetValue(uint16_t message, ValueRequest& r) {
  r.result = -1;
  if (HandleNumber(r.handle) == 0) {
    const int slot = HandleSlot(r.handle);
    if (slot < 0) return kDone;
    // Kept as the system does it: a window's value is stored whatever the slot's state.
    WindowRecord& rec = S().records[slot];
    if (message == WND_SET_DATA)
      rec.user_value = r.value;
    else
      rec.style = static_cast<uint32_t>(r.value);
  } else {
    ControlRecord* c = FindControl(r.handle);
    if (!c) return kDone;
    if (message == WND_SET_DATA)
      c->set_user_value(r.value);
    else
      c->set_style(static_cast<uint32_t>(r.value));
  }
  r.result = 0;
  return kDone;
}

int32_t OnGetValue(uint16_t message, ValueRequest& r) {
  r.result = -1;
  const bool data = message == WND_GET_DATA;
  if (HandleNumber(r.handle) == 0) {
    const int slot = HandleSlot(r.handle);
    if (slot < 0) return kDone;
    const WindowRecord& rec = S().records[slot];
    // In a window -1 stands for no value: the result stays -1 and r.value is untouched. A
    // control's -1 is handed out as an ordinary value.
    if (data && rec.user_value == -1) return kDone;
    r.value = data ? rec.user_value : static_cast<int32_t>(rec.style);
  } else {
    const ControlRecord* c = FindControl(r.handle);
    if (!c) return kDone;
    r.value = data ? c->user_value() : static_cast<int32_t>(c->style());
  }
  r.result = 0;
  return kDone;
}

// Walks from r.in towards the back, skips hidden windows and does not wrap: with A, hidden B and C
// in order, A gives C and C gives -1.
int32_t OnGetNextWindow(NextHandleRequest& r) {
  r.out = -1;
  if (r.in == 0 || r.in == -1) return kDone;
  const int at = ZOrderIndex(r.in);
  if (at < 0) return kDone;
  for (int i = at + 1; i < kWindowSlots; ++i) {
    const WindowRecord* rec = WindowRecordOf(S().z_order[i]);
    if (rec && rec->state == kWindowVisible) {
      r.out = rec->handle;
      break;
    }
  }
  return kDone;
}

// Follows the control table, in which the focus control is first, and does not skip hidden
// controls. The last one gives -1, so a walk can start from WND_GET_FOCUS_CONTROL and end there.
int32_t OnGetNextControl(NextHandleRequest& r) {
  r.out = -1;
  const WindowRecord* rec = SlotRecord(r.in);
  if (!rec) return kDone;
  for (int i = 0; i + 1 < rec->control_count; ++i)
    if (rec->controls[i].handle() == r.in) {
      r.out = rec->controls[i + 1].handle();
      break;
    }
  return kDone;
}

int32_t OnFindControl(FindControlRequest& r) {
  r.out = -1;
  const WindowRecord* rec = SlotRecord(r.handle);
  if (!rec) return kDone;
  for (int i = 0; i < rec->control_count; ++i)
    if (HandleNumber(rec->controls[i].handle()) == r.number) {
      r.out = rec->controls[i].handle();
      break;
    }
  return kDone;
}

// Completes a handle: from the high word of a window or one of its controls it finds the owner's
// full handle, class included, or -1.
int32_t OnGetOwner(uint16_t high_word, WindowHandle* out) {
  if (!out) return kRefused;
  *out = -1;
  const WindowRecord* rec = SlotRecord(static_cast<WindowHandle>(MakeLParam(0, high_word)));
  if (!rec) return kRefused;
  *out = rec->handle;
  return kDone;
}

int32_t OnGetFocusControl(uint16_t high_word, WindowHandle* out) {
  if (!out) return kDone;
  *out = -1;
  const WindowRecord* rec = SlotRecord(static_cast<WindowHandle>(MakeLParam(0, high_word)));
  if (rec && rec->control_count > 0) *out = rec->controls[0].handle();
  return kDone;
}

int32_t OnInvalidate(const WindowRectRequest& r) {
  // Handle 0 takes the rectangle as screen pixels, with inclusive ends: x = 0 and w = 640 frees 0
  // to 639. Handle -1 ignores the rectangle and frees the whole screen.
  if (r.handle == 0) {
    FreeCells(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
  } else if (r.handle == -1) {
    FreeCells(0, 0, 639, 399);
  } else {
    return InvalidateOwnArea(r);
  }
  RequestRepaint();
  return kDone;
}

// The keyboard's move and size of the active window, through the same requests as anyone's.
int32_t OnKeyboardMove(uint16_t step) {
  const WindowHandle active = GetActiveWindow();
  if (active == 0 || active == -1) return kDone;
  const uint32_t style = GetWindowStyle(active);
  int16_t rect[4];
  if (GetWindowRect(active, rect) != kDone) return kDone;
  // The window's rectangle has inclusive ends, hence the added one: 80 to 239 is 160 wide.
  int x = rect[0], y = rect[1], w = rect[2] - rect[0] + 1, h = rect[3] - rect[1] + 1;
  // A blocked change leaves the rectangle as it is, which the move refuses.
  const bool blocked = style & (step <= 3 ? WS_NO_MOVE : WS_NO_RESIZE);
  // Steps 0 to 3 move and 4 to 7 resize, 8 pixels across or 16 down. Growth has no limit here
  // because OnMove sets it: a height of 384 becomes 400 and is then held to 392. An unknown step
  // changes nothing, like a blocked one.
  switch (blocked ? -1 : step) {
    case 0: x = std::max(x - 8, 0); break;
    case 1: x = std::min(x + 8, kRightmostX); break;
    case 2: y = std::max(y - 16, 0); break;
    case 3: y = std::min(y + 16, kLowestY); break;
    case 4: w = std::max(w - 8, kMinSide); break;
    case 5: w += 8; break;
    case 6: h = std::max(h - 16, kMinSide); break;
    case 7: h += 16; break;
    default: break;
  }
  MoveWindow(active, Clamp16(x), Clamp16(y), Clamp16(w), Clamp16(h));
  return kDone;
}

// Painting goes ahead of a launch. The flags are not cleared here, so the same event is offered
// again until its handler has run; with neither flag set, the request passes on to the others.
int32_t OnEventGet(EventRecord* e) {
  if (!e) return kPassOn;
  if (S().repaint_pending)
    *e = EventRecord{kDeliverToClass, SVC_WINDOW, MSG_PAINT_ACTIVE, 0, 0};
  else if (S().launch_pending)
    *e = EventRecord{kDeliverToClass, SVC_WINDOW, WND_LAUNCH, 0, 0};
  else
    return kPassOn;
  return kDone;
}

int32_t OnLaunch() {
  // Cleared first, or OnEventGet would keep offering the launch.
  S().launch_pending = 0;
  SaveStatesAndEndLoop(255);
  return kDone;
}

// At most the image's size is read: bytes past it are not looked at.
std::vector<uint8_t> ReadImageFile() {
  std::vector<uint8_t> bytes;
  const int file = OpenWorkFileRead(kWindowImageName);
  if (file < 0) return bytes;
  bytes.resize(kWindowImageSize);
  uint16_t done = 0;
  if (dos::Read(static_cast<uint16_t>(file), bytes.data(), kWindowImageSize, &done) != dos::kOk) done = 0;
  // A short read leaves a short vector, and a missing file or read error an empty one; it is left
  // to CheckWindowImage to turn these down.
  bytes.resize(done);
  dos::Close(static_cast<uint16_t>(file));
  return bytes;
}

// The image is made while the control blocks are still locked, and they are unlocked afterwards
// even if the file could not be created. OnRestoreState locks them again.
int32_t OnSaveState() {
  const WindowImage image = WriteWindowImage();
  const int file = CreateWorkFile(kWindowImageName);
  if (file >= 0) {
    uint16_t done = 0;
    dos::Write(static_cast<uint16_t>(file), image.data(), kWindowImageSize, &done);
  }
  for (int slot = 0; slot < kWindowSlots; ++slot)
    if (S().records[slot].state != kWindowFree) UnlockControlBlocks(slot);
  if (file >= 0) dos::Close(static_cast<uint16_t>(file));
  return kDone;
}

int32_t OnRestoreState() {
  const std::vector<uint8_t> bytes = ReadImageFile();
  // A file that cannot be restored counts as missing, and stays for a look afterwards.
  if (!CheckWindowImage(bytes)) {
    InvalidateWindow(-1, 0, 0, 0, 0);
    return kDone;
  }
  // Has to run before the loop below, which goes by the restored states to find the slots whose
  // blocks need locking.
  ReadWindowImage(bytes);
  for (int slot = 0; slot < kWindowSlots; ++slot)
    if (S().records[slot].state != kWindowFree) LockControlBlocks(slot);
  char path[kPathSize];
  // Deleted only after a successful restore, so the same image is not taken up a second time.
  if (MakeWorkFilePath(path, sizeof path, kWindowImageName) == 0) dos::Delete(path);
  return kDone;
}

}  // namespace

// Only raises a flag, so many changes in a row cost one repaint pass.
void RequestRepaint() { S().repaint_pending = 1; }

// Takes int so that callers' sums cannot wrap: 32760 + 640 is clamped to 32767. It asks for no
// repaint; a caller that wants the cells painted must also see to RequestRepaint.
void FreeCells(int x1, int y1, int x2, int y2) {
  GfxSetOwner(static_cast<WindowHandle>(MakeLParam(0, kOwnerFree)), Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2));
}

// Reads and checks the file without touching the window state or deleting it, so a restore can
// still follow.
bool SavedWindowImageValid() { return CheckWindowImage(ReadImageFile()); }

int32_t WindowManagerProc(MessageFrame f) {
  // The manager also sees the input service's messages, and uses EVT_GET to slip in its own
  // pending events.
  if (f.class_id == SVC_INPUT) return f.message == EVT_GET ? OnEventGet(Record<EventRecord>(f)) : kPassOn;
  if (f.class_id != SVC_WINDOW) return kPassOn;
  switch (f.message) {
    case MSG_CREATE:
      Initialise();
      return kDone;
    case MSG_SET_COLOURS:
      return Record<ColourRequest>(f) ? OnSetColours(*Record<ColourRequest>(f)) : kDone;
    case MSG_PAINT_ACTIVE:
      RunRepaintPass();
      return kDone;
    case MSG_MOVE:
      return Record<WindowRectRequest>(f) ? OnMove(*Record<WindowRectRequest>(f)) : kRefused;
    case MSG_SHOW:
      // Here lparam is the handle itself and not a pointer to a record.
      return f.wparam ? ShowWindowRecord(static_cast<WindowHandle>(f.lparam))
                      : HideWindowRecord(static_cast<WindowHandle>(f.lparam));
    case MSG_GET_RECT:
      return OnGetRect(f.wparam, Record<int16_t>(f));
    case MSG_SAVE_STATE:
      return OnSaveState();
    case MSG_RESTORE_STATE:
      return OnRestoreState();
    case MSG_GET_COLOURS:
      return Record<ColourRequest>(f) ? OnGetColours(*Record<ColourRequest>(f)) : kDone;
    case WND_CREATE:
      return Record<CreateWindowRequest>(f) ? OnCreate(*Record<CreateWindowRequest>(f)) : kPassOn;
    case WND_GET_OWNER:
      return OnGetOwner(f.wparam, Record<WindowHandle>(f));
    case WND_OWNER_AT_POINT:
      // Answered from the owner map and not from the rectangles, so overlaps are already settled,
      // and a freed cell gives the free mark until it is painted.
      if (PointOwnerRequest* r = Record<PointOwnerRequest>(f)) r->owner = GfxOwnerAt(r->x, r->y);
      return kDone;
    case WND_GET_NEXT_WINDOW:
      return Record<NextHandleRequest>(f) ? OnGetNextWindow(*Record<NextHandleRequest>(f)) : kDone;
    case WND_GET_NEXT_CONTROL:
      return Record<NextHandleRequest>(f) ? OnGetNextControl(*Record<NextHandleRequest>(f)) : kDone;
    case WND_GET_ACTIVE:
      if (WindowHandle* out = Record<WindowHandle>(f)) *out = S().z_order[0];
      return kDone;
    case WND_GET_FOCUS_CONTROL:
      return OnGetFocusControl(f.wparam, Record<WindowHandle>(f));
    case WND_GET_CAPTURE:
      if (WindowHandle* out = Record<WindowHandle>(f)) *out = S().capture_handle;
      return kDone;
    case WND_SET_TEXT:
      return Record<TextSlotRequest>(f) ? OnSetText(*Record<TextSlotRequest>(f)) : kDone;
    case WND_GET_TEXT:
      return Record<TextSlotRequest>(f) ? OnGetText(*Record<TextSlotRequest>(f)) : kDone;
    case WND_GET_TABLES:
      // Hands out pointers to the live tables, not copies: what is written through them changes
      // the manager's state.
      if (WindowTables* t = Record<WindowTables>(f))
        *t = {S().records.data(), S().z_order.data(), S().slot_count, S().blocks.data()};
      return kDone;
    case WND_INVALIDATE:
      return Record<WindowRectRequest>(f) ? OnInvalidate(*Record<WindowRectRequest>(f)) : kDone;
    case WND_SET_DATA:
    case WND_SET_STYLE:
      return Record<ValueRequest>(f) ? OnSetValue(f.message, *Record<ValueRequest>(f)) : kDone;
    case WND_GET_DATA:
    case WND_GET_STYLE:
      return Record<ValueRequest>(f) ? OnGetValue(f.message, *Record<ValueRequest>(f)) : kDone;
    case WND_SETTINGS_CHANGED:
      return ApplySettingsChange(f.wparam);
    case WND_SET_COLOUR_ROLES:
      if (const ColourRoles* roles = Record<ColourRoles>(f)) ApplyColourRoles(*roles);
      return kDone;
    case WND_GET_COLOUR_ROLES:
      if (ColourRoles* roles = Record<ColourRoles>(f)) *roles = S().roles;
      return kDone;
    case WND_LAUNCH:
      return OnLaunch();
    case WND_REQUEST_LAUNCH:
      // The launch itself waits for a later event request, so the sender can finish its own work
      // first.
      S().launch_pending = 1;
      return kDone;
    case WND_FIND_CONTROL:
      return Record<FindControlRequest>(f) ? OnFindControl(*Record<FindControlRequest>(f)) : kDone;
    case WND_KEYBOARD_MOVE:
      return OnKeyboardMove(f.wparam);
    case MSG_MOUSE:
      return RouteMouseEvent(f.wparam, f.lparam);
    case MSG_KEY:
      return RouteKeyEvent(f.wparam, f.lparam);
    case WND_ACTIVATE:
      return ActivateHandle(static_cast<WindowHandle>(f.lparam));
    case WND_SET_CAPTURE:
      // Stored without a look at whether the handle exists, as are the modal mode and handle
      // below.
      S().capture_handle = static_cast<WindowHandle>(f.lparam);
      return kDone;
    case WND_SET_MODAL:
      S().modal_mode = f.wparam;
      S().modal_handle = static_cast<WindowHandle>(f.lparam);
      return kDone;
    default:
      return kPassOn;
  }
}
