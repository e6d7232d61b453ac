/*
 * Runs a combo box as a small control that owns an edit field and a list and passes messages
 * between them. ComboBoxProc works out the combo and its instance block from each message, then
 * handles it or forwards text calls to the edit field and item calls to the list. Creation takes
 * two steps: OnCreate makes the block and queues kBuildParts, which shrinks the combo to its own
 * corner and creates the parts around it. The block holds the kind, the pressed and shown flags
 * and the modified state; handlers unlock it before they move, show or hide anything.
 */
#include "window/combo_box.h"

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

// These two message numbers are private to the combo: it queues them to itself to finish work
// after the current message has been answered.
constexpr uint16_t kBuildParts = 0x7000;
constexpr uint16_t kCloseOnFocusLoss = 0x7001;
constexpr uint16_t kKeyUp = 0x3A00, kKeyDown = 0x3D00;
// The edit field's text is fetched into this much room when it changes.
constexpr uint16_t kTypedTextSize = 256;

// What a message names: the combo, its instance block and its rectangle.
struct Combo {
  WindowHandle self;
  // kNoHandle when the window data could not be read; Lock then answers null and the handlers take
  // their failure path.
  MemHandle block;
  int16_t x, y, w, h;
  int16_t colour;

  // The parts carry the combo's own number in the same window and differ from it just by class, so
  // their handles are computed and need not be stored.
  WindowHandle Part(int16_t class_id) const { return MakeControlHandle(self, HandleNumber(self), class_id); }
  WindowHandle edit() const { return Part(CLS_EDIT_FIELD); }
  WindowHandle list() const { return Part(CLS_LIST_BOX); }
  WindowHandle bar() const { return Part(CLS_CHILD_VSCROLL_BAR); }
};

Combo ComboOf(const MessageFrame& f) {
  const WindowHandle self =
      static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
  // During MSG_CREATE no block has been stored yet, which is why OnCreate is given the handle
  // alone.
  int32_t value = kNoHandle;
  if (GetWindowData(self, &value) != kDone) value = kNoHandle;
  return {self, value, f.a, f.b, f.c, f.d, f.e};
}

// Each non-null result has to be matched by an UnlockHandle of the block.
ComboBoxData* Lock(const Combo& c) { return c.block == kNoHandle ? nullptr : LockHandleAs<ComboBoxData>(c.block); }

// A message to a part that does not exist would reach the window itself: it is not sent.
int32_t ToPart(WindowHandle part, uint16_t message, uint16_t wparam, LParam lparam) {
  // A missing part answers kPassOn and leaves the caller's buffers as they were, so callers preset
  // them.
  return FindControl(part) ? SendMessage(part, message, wparam, lparam) : kPassOn;
}

// The list and its scroll bar are separate controls and have to appear and vanish together.
void ShowList(const Combo& c, bool shown) {
  const auto call = shown ? ShowWindow : HideWindow;
  call(c.list());
  call(c.bar());
}

int32_t OnCreate(const MessageFrame& f, WindowHandle self) {
  const MemHandle block = AllocHandle(sizeof(ComboBoxData), 0);
  // A kFailed answer to MSG_CREATE makes CreateWindow destroy the half-made control, so here only
  // the block needs freeing.
  if (block == kNoHandle) return kFailed;
  ComboBoxData* d = nullptr;
  if (SetWindowData(self, block) != kDone || !(d = LockHandleAs<ComboBoxData>(block))) {
    FreeHandle(block);
    return kFailed;
  }
  const bool always = static_cast<uint32_t>(f.lparam) & kComboAlwaysShown;
  *d = {self, always ? kComboKindAlwaysShown : kComboKindDropDown, 0, 0};
  UnlockHandle(block);
  // The style bits in lparam travel on with the queued message, because BuildParts needs them for
  // the edit field.
  QueueMessage(self, kBuildParts, f.wparam, f.lparam);
  return kDone;
}

int32_t FailBuild(const Combo& c) {
  // Parts not created yet are skipped by ToPart. The combo's own end is queued because this code
  // still runs inside one of its messages.
  for (const WindowHandle part : {c.edit(), c.bar(), c.list()}) ToPart(part, MSG_DESTROY, 0, 0);
  QueueMessage(c.self, MSG_DESTROY, 0, 0);
  return kFailed;
}

// The parts, from the rectangle the combo was created with.
int32_t BuildParts(const MessageFrame& f, const Combo& c) {
  const ComboBoxData* d = Lock(c);
  if (!d) return kFailed;
  // The kind is copied out so that the block can be unlocked before the moves and creations below,
  // which send messages.
  const bool drop_down = d->kind == kComboKindDropDown;
  UnlockHandle(c.block);
  const uint8_t number = HandleNumber(c.self);
  // The combo keeps just the arrow's square or a narrow strip beside the list. A drop-down created
  // at x 100 with width 120 moves to x 204, 16 by 16. The rectangle in c stays the original one,
  // and the parts below are placed from it.
  if (drop_down)
    MoveWindow(c.self, static_cast<int16_t>(c.x + c.w - 16), c.y, 16, 16);
  else
    MoveWindow(c.self, c.x, static_cast<int16_t>(c.y + 16), 8, static_cast<int16_t>(c.h - 16));
  // The list takes everything below the first 16 pixels. In a drop-down it starts hidden and waits
  // for ShowList.
  if (CreateWindow(CLS_LIST_BOX, drop_down ? 0 : WS_VISIBLE, c.x, static_cast<int16_t>(c.y + 16), c.w,
                   static_cast<int16_t>(c.h - 16), c.colour, number, c.self) == -1)
    return FailBuild(c);
  // Delivers what is pending, including anything the new list has queued, before the edit field is
  // made.
  while (DispatchNextEvent()) {
  }
  // Anything may have run meanwhile, its window's end included: the combo and its block must
  // still stand before anything more is made.
  if (!FindControl(c.self) || !Lock(c)) return kDone;
  // The lock was taken just to test that the block still exists, so it is given back at once.
  UnlockHandle(c.block);
  const uint32_t style = static_cast<uint32_t>(f.lparam) | WS_VISIBLE;
  // In a drop-down the edit field ends where the arrow begins: width 120 leaves 104, from x 100 up
  // to x 204.
  if (CreateWindow(CLS_EDIT_FIELD, style, c.x, c.y, static_cast<int16_t>(drop_down ? c.w - 16 : c.w), 16, c.colour,
                   number, c.self) == -1)
    return FailBuild(c);
  SendMessage(c.self, MSG_SET_TEXT, 0, PtrToLParam(""));
  return kDone;
}

int32_t Paint(const MessageFrame& f, const Combo& c) {
  const ComboBoxData* d = Lock(c);
  if (!d) {
    // Without its block the combo cannot tell which kind it is, so it draws nothing and reports
    // the failed paint to its window.
    QueueMessage(GetOwnerWindow(c.self), MSG_PAINT_FAILED, 0, 0);
    return kFailed;
  }
  const bool drop_down = d->kind == kComboKindDropDown, pressed = d->flags & kComboArrowPressed;
  UnlockHandle(c.block);
  // An always-shown combo has no arrow to draw; its painting is left to the caller.
  if (!drop_down) return kPassOn;
  PaintIcon16(c.self, c.x, c.y, 16, 16, static_cast<ColourCode>(c.colour), f.wparam,
              LParamToPtr<const PixelRect>(f.lparam), pressed ? &kArrowDownPressed : &kArrowDown);
  RefreshCursorBackground();
  return kDone;
}

// The drop-down's arrow: a press draws it pressed, the release opens or closes the list.
int32_t OnMouse(const MessageFrame& f, const Combo& c) {
  ComboBoxData* d = Lock(c);
  if (!d) return kPassOn;
  // The high byte of wparam is the kind of mouse event and the low byte the button.
  const int kind = f.wparam >> 8;
  const bool arrow = d->kind == kComboKindDropDown && (f.wparam & 0xFF) == MOUSE_PRIMARY;
  const uint8_t shown_before = d->flags & kComboListShown;
  int32_t answer = kPassOn;
  if (arrow && kind == MOUSE_DOWN && !(d->flags & kComboArrowPressed)) {
    d->flags |= kComboArrowPressed;
    answer = kDone;
  } else if (arrow && kind == MOUSE_UP) {
    CancelDoubleClick();
    // Flips both bits at once: after a press with the list closed, the release clears the pressed
    // bit and sets the shown bit; the next press and release clear both.
    d->flags ^= kComboArrowPressed | kComboListShown;
    answer = kDone;
  }
  const uint8_t shown = d->flags & kComboListShown;
  UnlockHandle(c.block);
  if (answer != kDone) return answer;
  InvalidateWindow(c.self, c.x, c.y, 16, 16);
  // A press changes only the look of the arrow; the list is touched when the shown bit has really
  // changed.
  if (shown == shown_before) return kDone;
  ShowList(c, shown);
  if (shown) ActivateWindow(c.edit());
  return kDone;
}

// The chosen item goes into the edit field; a choice made with the mouse closes a drop-down.
int32_t CopyChoice(const MessageFrame& f, const Combo& c) {
  // Stays at -1 if the list is missing or does not answer, which the next test treats as nothing
  // marked.
  int16_t rect[4] = {-1, -1, -1, -1};
  ToPart(c.list(), CTL_GET_SELECTION, 0, PtrToLParam(rect));
  if (rect[1] == -1) return kPassToOwner;  // nothing marked: nothing to copy
  char text[kItemTextSize] = "";
  TextBuffer buffer{text, sizeof text};
  ToPart(c.list(), CTL_GET_STRING, static_cast<uint16_t>(rect[1] / 16), PtrToLParam(&buffer));
  // The list was asked: read the instance again.
  ComboBoxData* d = Lock(c);
  if (!d) return kFailed;
  // wparam 1 closes an open drop-down; any other choice, such as one made by key, copies the text
  // and leaves the list open.
  const bool close = d->kind == kComboKindDropDown && (d->flags & kComboListShown) && f.wparam == 1;
  if (close) d->flags &= ~kComboListShown;
  UnlockHandle(c.block);
  if (close) ShowList(c, false);
  // Sent to the combo itself, whose MSG_SET_TEXT case forwards it to the edit field. The answer
  // kPassToOwner then lets the owner hear of the choice as well.
  SendMessage(c.self, MSG_SET_TEXT, 0, PtrToLParam(text));
  return kPassToOwner;
}

// What is typed brings the first item that equals it into view.
int32_t FollowTyping(const Combo& c) {
  ComboBoxData* d = Lock(c);
  if (!d) return kFailed;
  // The combo records the change itself, so CTL_GET_MODIFIED can be answered without asking the
  // edit field.
  d->state |= kComboModified;
  UnlockHandle(c.block);
  char text[kTypedTextSize] = "";
  TextBuffer buffer{text, sizeof text};
  ToPart(c.edit(), MSG_GET_TEXT, 0, PtrToLParam(&buffer));
  ToPart(c.list(), CTL_SELECT_STRING, 0, PtrToLParam(text));
  return kDone;
}

int32_t CloseOnFocusLoss(const Combo& c) {
  ComboBoxData* d = Lock(c);
  if (!d) return kPassOn;
  if (d->kind != kComboKindDropDown) {
    UnlockHandle(c.block);
    return kPassOn;
  }
  const WindowHandle focus = GetFocusControl(GetOwnerWindow(c.self));
  // The high word holds slot and number, which the combo shares with its parts. Focus moving
  // between edit field, list and arrow therefore leaves the list open; focus on another control
  // closes it.
  const bool close = HiWord(focus) != HiWord(c.self) && (d->flags & kComboListShown);
  if (close) d->flags &= ~kComboListShown;
  UnlockHandle(c.block);
  if (close) ShowList(c, false);
  return kDone;
}

int32_t OnKey(const MessageFrame& f, const Combo& c) {
  // Other keys go to the owner, as do these two while a part holds the focus.
  const bool move = f.wparam == kKeyUp || f.wparam == kKeyDown;
  // Only when the combo itself holds the focus: its edit field is read-only and refused it.
  if (move && GetFocusControl(GetOwnerWindow(c.self)) == c.self) return ToPart(c.list(), MSG_KEY, f.wparam, f.lparam);
  return kPassToOwner;
}

int32_t Modified(const MessageFrame& f, const Combo& c) {
  // Setting or clearing touches the modified bit alone and keeps the rest of state. A query with a
  // null pointer writes nothing and still answers kDone.
  ComboBoxData* d = Lock(c);
  if (!d) return kPassOn;
  if (f.message == CTL_SET_MODIFIED)
    d->state = static_cast<uint8_t>(f.wparam ? d->state | kComboModified : d->state & ~kComboModified);
  else if (auto* out = LParamToPtr<int16_t>(f.lparam))
    *out = d->state & kComboModified;
  UnlockHandle(c.block);
  return kDone;
}

void OnDestroy(const Combo& c) {
  // The block is freed before the window record that holds its handle goes. A combo without a
  // block still has its window destroyed.
  if (Lock(c)) {
    UnlockHandle(c.block);
    FreeHandle(c.block);
  }
  DestroyWindow(c.self);
}

}  // namespace

int32_t ComboBoxProc(MessageFrame f) {
  // Instance 0 is the class itself, with no window and no block, so it has to be answered before
  // ComboOf is used.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const Combo c = ComboOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(f, c.self);
    case kBuildParts:
      return BuildParts(f, c);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, c);
    case MSG_MOUSE:
      return OnMouse(f, c);
    case MSG_KEY:
      return OnKey(f, c);
    case MSG_FOCUS:
      // The combo hands the focus on to its edit field; if that refuses it, OnKey serves the arrow
      // keys.
      if (f.wparam == 1) ActivateWindow(c.edit());
      return kDone;
    // Forwarding these lets SetControlText and GetControlText work on a combo as they do on an
    // edit field.
    case MSG_SET_TEXT:
    case MSG_GET_TEXT:
    case MSG_GET_TEXT_LENGTH:
    case CTL_SET_BUFFER:
      return ToPart(c.edit(), f.message, f.wparam, f.lparam);
    case MSG_DESTROY:
      OnDestroy(c);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case CTL_SET_SELECTION:
    case CTL_GET_SELECTION:
    case CTL_ADD_STRING:
    case CTL_CLEAR:
    case CTL_GET_STRING:
      return ToPart(c.list(), f.message, f.wparam, f.lparam);
    case CTL_SET_MODIFIED:
    case CTL_GET_MODIFIED:
      return Modified(f, c);
    case CTL_SELECTION_CHANGED:
      return CopyChoice(f, c);
    case CTL_TEXT_CHANGED:
      return FollowTyping(c);
    case CTL_FOCUS_LOST:
      // Queued, not run at once, so that the check sees where the focus has ended up.
      QueueMessage(c.self, kCloseOnFocusLoss, 0, 0);
      [[fallthrough]];
    case CTL_FOCUS_GAINED:
      // The owner is to see the combo as the control that gained or lost the focus, not the part
      // inside it, so the message is given the combo's handle before it is passed up.
      RetargetMessage(c.self, f.message, f.wparam, c.self);
      return kPassToOwner;
    case kCloseOnFocusLoss:
      return CloseOnFocusLoss(c);
    default:
      return kPassOn;
  }
}
