/*
 * Runs two window procedures over one kind of instance block: each message is dispatched to a
 * handler that locks the block, changes or copies its state bits, and asks for the repaint only
 * after the lock's scope has closed. Painting then shows the new state and clears the changed bit.
 * Creation, destruction, caption and selection reading are shared; presses and painting differ. A
 * check box flips its own bit on release, while a radio button first clears the selected sibling
 * in the same owner window. MSG_CREATE has to come first, since it allocates the block that the
 * other handlers look up.
 */
#include "window_extra/check_box.h"

#include <cstring>
#include <string>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "platform/sjis.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/control_text.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

using Block = LockedBlock<TwoStateData>;

// The widths repainted when only the mark changes: the check box redraws its box column, the radio
// button its mark area. The caption to the right is left alone.
constexpr int16_t kBoxColumnW = 16, kMarkAreaW = 24;

// Starts unpressed, unchecked and without a caption; the answer is that of the block's allocation.
int32_t Create(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  return AllocControlBlock(self, TwoStateData{self, 0, 0, kNoHandle});
}

// The caption handle is copied out first because it is stored in the block about to be freed. If
// the block does not lock, kNoHandle is passed instead.
void Destroy(WindowHandle self) {
  MemHandle caption = kNoHandle;
  if (Block d(self); d) caption = d->caption;
  FreeControlBlock(self, caption);
  DestroyWindow(self);
}

// The caption becomes a copy of text; the whole control is marked dirty.
int32_t SetCaption(WindowHandle self, const char* text) {
  {
    // This scope ends the lock before the repaint is requested. A negative size from PutTextAt
    // leaves caption_size as it was and asks for no repaint.
    Block d(self);
    if (!d) return kFailed;
    const int32_t size = PutTextAt(&d->caption, 0, text);
    if (size < 0) return kFailed;
    d->caption_size = static_cast<uint16_t>(size);
  }
  InvalidateWindow(self, 0, 0, 0, 0);
  return kDone;
}

// The caption as a string, empty without one.
std::string Caption(const TwoStateData& d) {
  if (d.caption == kNoHandle) return {};
  const auto* text = reinterpret_cast<const char*>(LockHandle(d.caption));
  if (!text) return {};
  // The copy is made while the handle is locked, so the string stays valid after the unlock.
  // caption_size bounds the scan: "OK" is stored with size 3 and the scan stops at 2.
  std::string caption(text, strnlen(text, d.caption_size));
  UnlockHandle(d.caption);
  return caption;
}

// Writes 0x10 for checked, not 1, so callers should test for non-zero. A block that does not lock
// reads as 0, and the answer is kDone even then.
int32_t GetSelection(WindowHandle self, int16_t* word) {
  if (!word) return kDone;
  Block d(self);
  *word = d && (d->state & kTwoStateChecked) ? kTwoStateChecked : 0;
  return kDone;
}

// --- Check box -----------------------------------------------------------------------------

int32_t PaintCheckBox(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  std::string caption;
  bool checked = false;
  {
    Block d(self);
    if (!d) {
      QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
      return kFailed;
    }
    // State and caption are copied out and the changed bit is cleared under the lock; the painters
    // below work from the copies alone.
    checked = d->state & kTwoStateChecked;
    d->state &= static_cast<uint8_t>(~kTwoStateChanged);
    caption = Caption(*d);
  }
  const auto colour = static_cast<ColourCode>(f.e);
  if (checked)
    PaintCheckBoxChecked(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  else
    PaintCheckBoxUnchecked(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  // Puts the caption on the middle 16-pixel row, or the upper of two middle ones: a height of 48
  // gives (3 - 1) / 2 = 1, so 16 pixels down, and 32 gives 0, the top row. The test below skips
  // the text when that row starts beneath the control's last pixel row, as with a height of 0.
  const int x = f.a + 24, y = f.b + ((f.d / 16 - 1) / 2) * 16;
  if (y / 16 <= (f.b + f.d - 1) / 16)
    DrawTextWithin(self, static_cast<int16_t>(x), static_cast<int16_t>(y), x, f.a + f.c, caption.c_str(), 0);
  return kDone;
}

// The low byte of wparam is the button and the high byte the kind of event. Other buttons are
// passed on, and kinds other than drag, press and release end here with kDone.
int32_t CheckBoxMouse(const MessageFrame& f, WindowHandle self) {
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kPassOn;
  const uint16_t kind = f.wparam >> 8;
  if (kind == MOUSE_DRAG) return NotifyOwner(self, CTL_DRAGGED);
  if (kind != MOUSE_DOWN && kind != MOUSE_UP) return kDone;
  if (kind == MOUSE_UP) CancelDoubleClick();
  {
    Block d(self);
    if (!d) return kPassOn;
    // A press while already pressed counts as a drag. The release flips both bits with one XOR, so
    // it relies on an earlier press: 0x00 becomes 0x01 on the press, then 0x10, and 0x12 with the
    // changed bit.
    if (kind == MOUSE_DOWN) {
      if (d->state & kTwoStatePressed) return NotifyOwner(self, CTL_DRAGGED);
      d->state |= kTwoStatePressed;
    } else {
      // Wherever the pointer is now: the capture brings the release here.
      d->state ^= kTwoStatePressed | kTwoStateChecked;
      d->state |= kTwoStateChanged;
    }
  }
  InvalidateWindow(self, f.a, f.b, kBoxColumnW, f.d);
  return NotifyOwner(self, kind == MOUSE_DOWN ? CTL_PRESSED : CTL_CLICKED);
}

// Any non-zero word checks the box. An unchanged state returns before the repaint, and the owner
// is not notified of a change made this way.
int32_t SetChecked(WindowHandle self, const int16_t* word) {
  if (!word) return kDone;
  {
    Block d(self);
    if (!d) return kDone;
    const uint8_t state = *word ? d->state | kTwoStateChecked : d->state & ~kTwoStateChecked;
    if (state == d->state) return kDone;
    d->state = state;
  }
  InvalidateWindow(self, 0, 0, 0, 0);
  return kDone;
}

// --- Radio button --------------------------------------------------------------------------

// The radio buttons of a window form one group, whatever their numbers: the selected one from
// the focus control on is cleared and repainted as a whole.
void ClearSelectedSibling(WindowHandle self) {
  // The walk ends at a handle of 0 or -1 and stops at the first selected radio button, which is
  // enough as long as at most one is selected. If that one is self, nothing is cleared.
  WindowHandle c = GetFocusControl(GetOwnerWindow(self));
  for (; c != -1 && c != 0; c = GetNextControl(c)) {
    if (HandleClass(c) != CLS_RADIO_BUTTON) continue;
    {
      Block sibling(c);
      if (!sibling || !(sibling->state & kTwoStateChecked)) continue;
      if (c == self) return;
      sibling->state &= static_cast<uint8_t>(~kTwoStateChecked);
      sibling->state |= kTwoStateChanged;
    }
    InvalidateWindow(c, 0, 0, 0, 0);
    return;
  }
}

// Selects the radio button, clearing the sibling first; toggle_pressed for a click's release.
void Select(WindowHandle self, bool toggle_pressed) {
  bool selected = false;
  if (Block d(self); d) selected = d->state & kTwoStateChecked;
  if (!selected) ClearSelectedSibling(self);
  // The sibling's repaint request may have reached anything: the block is looked up again.
  Block d(self);
  if (!d) return;
  // RadioPress set the pressed bit, so the XOR clears it: 0x01 becomes 0x00, then 0x12 with the
  // two bits below. A selection set by message has no press to undo and leaves the bit alone.
  if (toggle_pressed) d->state ^= kTwoStatePressed;
  d->state |= kTwoStateChanged | kTwoStateChecked;
}

// Serves both the mouse release and key code 3. Clicking a button that is already selected still
// repaints the mark and notifies the owner.
int32_t RadioClick(const MessageFrame& f, WindowHandle self) {
  Select(self, true);
  InvalidateWindow(self, f.a, f.b, kMarkAreaW, f.d);
  return NotifyOwner(self, CTL_CLICKED);
}

// mark is true for the keyboard only, which repaints the mark on a press; a second press without a
// release is reported as a drag.
int32_t RadioPress(const MessageFrame& f, WindowHandle self, bool mark) {
  {
    Block d(self);
    if (!d) return kPassOn;
    if (d->state & kTwoStatePressed) return NotifyOwner(self, CTL_DRAGGED);
    d->state |= kTwoStatePressed;
  }
  if (mark) InvalidateWindow(self, f.a, f.b, kMarkAreaW, f.d);
  return NotifyOwner(self, CTL_PRESSED);
}

// A block that does not lock counts as enabled; the handlers that follow make their own check.
bool Disabled(WindowHandle self) {
  Block d(self);
  return d && (d->state & kTwoStateDisabled);
}

// Unlike the check box, this does not look at the button byte, so either button selects.
int32_t RadioMouse(const MessageFrame& f, WindowHandle self) {
  if (Disabled(self)) return kPassOn;
  switch (f.wparam >> 8) {
    case MOUSE_DRAG:
      return NotifyOwner(self, CTL_DRAGGED);
    case MOUSE_DOWN:
      return RadioPress(f, self, false);  // nothing is repainted
    case MOUSE_UP:
      return RadioClick(f, self);
    default:
      return kPassOn;
  }
}

// Codes 1 to 3 press, drag and release; any other key goes on, also past a disabled radio
// button, so that Tab still reaches the frame procedure.
int32_t RadioKey(const MessageFrame& f, WindowHandle self) {
  if (f.wparam < 1 || f.wparam > 3) return kPassToOwner;
  if (Disabled(self)) return kPassOn;
  if (f.wparam == 1) return RadioPress(f, self, true);
  if (f.wparam == 2) return NotifyOwner(self, CTL_DRAGGED);
  return RadioClick(f, self);
}

// -1 disables and -2 enables, which repaints the whole control (the caption's colour
// changes too); any other non-zero word selects, 0 deselects, each repainting the mark.
int32_t SetRadioSelection(const MessageFrame& f, WindowHandle self, const int16_t* word) {
  if (!word) return kDone;
  const int16_t value = *word;
  // Selecting goes through Select because a sibling may have to be cleared; the remaining values
  // touch only this button's block.
  if (value != 0 && value != -1 && value != -2) {
    bool selected = false;
    if (Block d(self); d) selected = d->state & kTwoStateChecked;
    if (selected) return kDone;
    Select(self, false);
    InvalidateWindow(self, f.a, f.b, kMarkAreaW, f.d);
    return kDone;
  }
  {
    Block d(self);
    if (!d) return kDone;
    // The new state is built in a copy and compared, so enabling an enabled button repaints
    // nothing. Disabling keeps the selection: 0x10 becomes 0x50. A 0 can leave the group with none
    // selected.
    uint8_t state = d->state;
    if (value == -1) state |= kTwoStateDisabled;
    if (value == -2) state &= static_cast<uint8_t>(~kTwoStateDisabled);
    if (value == 0) state &= static_cast<uint8_t>(~kTwoStateChecked);
    if (state == d->state) return kDone;
    d->state = state;
  }
  if (value == 0)
    InvalidateWindow(self, f.a, f.b, kMarkAreaW, f.d);
  else
    InvalidateWindow(self, 0, 0, 0, 0);
  return kDone;
}

// The messages that a radio button leaves to others (20 has no name in this system).
bool NotForRadioButtons(uint16_t message) {
  switch (message) {
    case MSG_MOVE:
    case MSG_FOCUS:
    case 20:
    case CTL_INSERT_STRING:
    case CTL_DELETE_STRING:
    case CTL_SELECT_STRING:
      return true;
    default:
      // This range follows the numeric order of the ids, so an id placed between the two is passed
      // on as well.
      return message >= CTL_SET_MODIFIED && message <= CTL_GET_BUFFER;
  }
}

int32_t PaintRadio(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  std::string text;
  bool disabled = false;
  {
    Block d(self);
    if (!d) {
      QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, f.message, self);
      return kFailed;
    }
    d->state &= static_cast<uint8_t>(~kTwoStateChanged);
    disabled = d->state & kTwoStateDisabled;
    // Mark and caption form one string, so the caption follows the mark directly; the pressed bit
    // plays no part in the look.
    text = (d->state & kTwoStateChecked ? "◎ "_sj : "○ "_sj) + Caption(*d);
  }
  const auto colour = static_cast<ColourCode>(f.e);
  PaintTextButtonPressed(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list, text.c_str(),
                         disabled ? colour : 0xFF);
  return kDone;
}

}  // namespace

int32_t CheckBoxProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  // Instance 0 addresses the class rather than a control, so no block exists to work on.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  switch (f.message) {
    case MSG_CREATE:
      return Create(f);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintCheckBox(f, self);
    case MSG_MOUSE:
      return CheckBoxMouse(f, self);
    case MSG_KEY:
      return kPassToOwner;
    case MSG_DESTROY:
      Destroy(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case CTL_SET_SELECTION:
      return SetChecked(self, LParamToPtr<const int16_t>(f.lparam));
    case CTL_GET_SELECTION:
      return GetSelection(self, LParamToPtr<int16_t>(f.lparam));
    case CTL_ADD_STRING:
      return SetCaption(self, LParamToPtr<const char>(f.lparam));
    default:
      return kPassOn;
  }
}

int32_t RadioButtonProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  // Has to come before the switch, whose default answers kDone and would end these messages here
  // instead of passing them on.
  if (NotForRadioButtons(f.message)) return kPassOn;
  switch (f.message) {
    case MSG_CREATE:
      return Create(f);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintRadio(f, self);
    case MSG_MOUSE:
      return RadioMouse(f, self);
    case MSG_KEY:
      return RadioKey(f, self);
    case MSG_DESTROY:
      Destroy(self);
      return kDone;
    case CTL_SET_SELECTION:
      return SetRadioSelection(f, self, LParamToPtr<const int16_t>(f.lparam));
    case CTL_GET_SELECTION:
      return GetSelection(self, LParamToPtr<int16_t>(f.lparam));
    case CTL_ADD_STRING:
      return SetCaption(self, LParamToPtr<const char>(f.lparam));
    default:
      return kDone;  // MSG_QUERY_ACTIVATE too: it may take the focus
  }
}
