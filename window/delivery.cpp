#include "window/delivery.h"

#include <algorithm>

#include "core/graphics.h"
#include "window/window_records.h"

namespace {

int32_t SendToWindow(const WindowRecord& rec, const MessageLevel& level) {
  return SendToClass(HandleClass(rec.handle), static_cast<int16_t>(HiWord(rec.handle)), level.message, rec.x, rec.y,
                     rec.w, rec.h, rec.background, level.wparam, level.lparam);
}

int32_t SendToControl(const ControlRecord& c, const MessageLevel& level) {
  return SendToClass(HandleClass(c.handle()), static_cast<int16_t>(HiWord(c.handle())), level.message, c.x(), c.y(),
                     c.w(), c.h(), c.background(), level.wparam, level.lparam);
}

// The handle's high word alone: a retargeted message goes on by control number.
WindowHandle HighWordOnly(WindowHandle h) { return static_cast<WindowHandle>(MakeLParam(0, HiWord(h))); }

// Steps 4 to 6: from the control at level d through the older controls of its number to the
// window. Every receiver may create or destroy controls, or the window, so the walk goes by
// index and looks at the slot again after each delivery.
int32_t Bubble(int slot, int d) {
  WindowManagerState& s = WmState();
  const WindowRecord& rec = s.records[slot];
  const WindowHandle window = rec.handle;
  MessageLevel& level = s.levels[d];
  WindowHandle h = level.target;
  bool found = false;
  int32_t answer = kPassToOwner;
  for (int i = rec.control_count - 1; i >= 0; --i) {
    i = std::min(i, rec.control_count - 1);
    if (i < 0) break;
    const WindowHandle entry = rec.levels[i];
    if (found ? HandleNumber(entry) != HandleNumber(h) : entry != h) continue;
    found = true;
    const int index = FindControlIndex(rec, entry);
    if (index < 0) continue;
    level.target = entry;
    answer = SendToControl(rec.controls[index], level);
    level.result = answer;
    if (answer != kPassToOwner) return answer;
    h = HighWordOnly(level.target);
    if (rec.state == kWindowFree || rec.handle != window) return answer;
    for (int j = std::min(i, rec.control_count - 1); j >= 0; --j) {
      if (rec.levels[j] == entry) {
        i = j;
        break;
      }
    }
  }
  const WindowRecord* owner = SlotRecord(h);
  if (!owner || owner->handle == h) return answer;
  level.target = owner->handle;
  level.result = SendToWindow(*owner, level);
  return level.result;
}

void DestroyWholeWindow(int slot) {
  WindowRecord& rec = WmState().records[slot];
  const WindowHandle window = rec.handle;
  for (int n = rec.control_count; n > 0 && rec.control_count > 0; --n) {
    const ControlRecord c = rec.controls[0];
    SendToClass(HandleClass(c.handle()), static_cast<int16_t>(HiWord(c.handle())), MSG_DESTROY, c.x(), c.y(), c.w(),
                c.h(), c.background(), 0, 0);
    // The control's class may have destroyed the window meanwhile.
    if (rec.state == kWindowFree || rec.handle != window) return;
    const int still = FindControlIndex(rec, c.handle());
    if (still >= 0) RemoveControl(slot, still);
  }
  // Controls made while the others were destroyed leave with the window.
  while (rec.control_count > 0) RemoveControl(slot, rec.control_count - 1);
  for (MemHandle text : rec.text_slots) {
    if (text == kNoHandle) continue;
    UnlockHandle(text);
    FreeHandle(text);
  }
  RemoveFromZOrder(window);
  rec = WindowRecord{};
}

}  // namespace

int32_t SendMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam) {
  WindowManagerState& s = WmState();
  if (s.depth >= kMessageLevels) return kRefused;
  const int slot = HandleSlot(handle);
  const WindowRecord* rec = slot < 0 ? nullptr : &s.records[slot];
  const bool service = HiWord(handle) == 0;
  if (!service) {
    if (!rec || rec->state == kWindowFree) return kPassOn;
    if (HandleNumber(handle) == 0 && rec->handle != handle) return kPassOn;
  }
  const int d = ++s.depth;
  s.levels[d] = {handle, message, wparam, lparam, kPassOn};
  int32_t result;
  if (service)
    result = SendToClass(HandleClass(handle), 0, message, 0, 0, 0, 0, 0, wparam, lparam);
  else if (rec->handle == handle)
    result = SendToWindow(*rec, s.levels[d]);
  else
    result = Bubble(slot, d);
  --s.depth;
  return result;
}

int32_t RetargetMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam) {
  WindowManagerState& s = WmState();
  if (s.depth == 0) return kRefused;
  MessageLevel& level = s.levels[s.depth];
  level.target = handle;
  level.message = message;
  level.wparam = wparam;
  level.lparam = lparam;
  return kDone;
}

WindowHandle WindowFromPoint(int16_t x, int16_t y) {
  const OwnerWord owner = GfxOwnerAt(x, y);
  if (owner == kOwnerFree) return -1;
  // An owner word read as a handle's high word: every cell starts with 0, no window.
  const WindowRecord* rec = SlotRecord(static_cast<WindowHandle>(MakeLParam(0, owner)));
  if (!rec) return -1;
  if ((owner & 0xFF) == 0) return rec->handle;
  for (int i = 0; i < rec->control_count; ++i) {
    const ControlRecord& c = rec->controls[i];
    if (c.state() == kWindowVisible && x >= c.x() && x < c.x() + c.w() && y >= c.y() && y < c.y() + c.h())
      return c.handle();
  }
  return -1;
}

void DestroyWindow(WindowHandle handle) {
  SendToClass(SVC_WINDOW, 0, MSG_SHOW, 0, 0, 0, 0, 0, 0, handle);
  // Hiding may have reached procedures that changed the records.
  WindowRecord* rec = SlotRecord(handle);
  if (!rec) return;
  const int slot = HandleSlot(handle);
  // The rest of a press on what goes away reaches nobody, not a window made in its slot.
  WindowHandle& capture = WmState().capture_handle;
  if (capture == handle || (rec->handle == handle && HandleSlot(capture) == slot)) capture = 0;
  if (rec->handle == handle) {
    DestroyWholeWindow(slot);
    return;
  }
  if (HandleNumber(handle) == 0) return;
  const int index = FindControlIndex(*rec, handle);
  if (index >= 0) RemoveControl(slot, index);
}
