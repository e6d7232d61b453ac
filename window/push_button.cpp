#include "window/push_button.h"

#include <cstring>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"

namespace {

constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kShiftGrph = 0x08;
constexpr uint16_t kShiftCtrl = 0x10;
constexpr uint16_t kReleasePrimary = MOUSE_UP << 8 | MOUSE_PRIMARY;
constexpr ColourCode kEnabledTextColour = 255;

// The instance, locked; null when the user value cannot be read or the block not locked.
ButtonData* LockButton(WindowHandle self, MemHandle* block) {
  int32_t value = kNoHandle;
  if (GetWindowData(self, &value) != kDone) return nullptr;
  *block = value;
  return LockHandleAs<ButtonData>(value);
}

// Replaces the message being delivered by a notification that bubbles on to the owner.
int32_t Notify(WindowHandle self, uint16_t notification) {
  RetargetMessage(self, notification, 0, self);
  return kPassToOwner;
}

int32_t Press(ButtonData& b) {
  if (b.state & kButtonPressed) return Notify(b.self, CTL_DRAGGED);
  b.state |= kButtonPressed;
  InvalidateWindow(b.self, 0, 0, 0, 0);
  return Notify(b.self, CTL_PRESSED);
}

void Release(ButtonData& b) {
  b.state &= ~kButtonPressed;
  InvalidateWindow(b.self, 0, 0, 0, 0);
}

int32_t OnCreate(WindowHandle self) {
  const MemHandle block = AllocHandle(sizeof(ButtonData), 0);
  if (block == kNoHandle) return kFailed;
  ButtonData* b = nullptr;
  if (SetWindowData(self, block) != kDone || !(b = LockHandleAs<ButtonData>(block))) {
    FreeHandle(block);
    return kFailed;
  }
  *b = ButtonData{self, 0, kNoHandle, 1};
  UnlockHandle(block);
  return kDone;
}

int32_t OnMouse(const MessageFrame& f, ButtonData& b) {
  if (!b.enabled) return kDone;
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kPassOn;
  switch (f.wparam >> 8) {
    case MOUSE_DRAG:
      return Notify(b.self, CTL_DRAGGED);
    case MOUSE_DOWN:
      return Press(b);
    case MOUSE_UP: {
      CancelDoubleClick();
      Release(b);
      const int16_t px = static_cast<int16_t>(HiWord(f.lparam)), py = static_cast<int16_t>(LoWord(f.lparam));
      // The right and bottom edges count as inside.
      const bool inside = px >= f.a && px <= f.a + f.c && py >= f.b && py <= f.b + f.d;
      return inside ? Notify(b.self, CTL_CLICKED) : kDone;
    }
    default:
      return kPassOn;
  }
}

int32_t OnKey(const MessageFrame& f, ButtonData& b) {
  switch (f.wparam) {
    case kButtonKeyPress:
      return Press(b);
    case kButtonKeyDrag:
      return Notify(b.self, CTL_DRAGGED);
    case kButtonKeyClick:
      Release(b);
      return Notify(b.self, CTL_CLICKED);
    default:
      return kPassToOwner;
  }
}

// Enter is a press, the pushed look on the screen, and a click. The owner may destroy the
// button's window inside either send (a box closes on CTL_CLICKED), so the instance is
// unlocked before them and nothing of it is touched after.
int32_t OnEnter(WindowHandle self) {
  if (SendMessage(self, MSG_KEY, kButtonKeyPress, 0) == kFailed) return kFailed;
  RepaintScreen();
  return SendMessage(self, MSG_KEY, kButtonKeyClick, 0) == kFailed ? kFailed : kDone;
}

int32_t Paint(const MessageFrame& f, const ButtonData& b) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const bool pressed = b.state & kButtonPressed;
  if (b.caption == kNoHandle) {
    const auto painter = pressed ? PaintOutlineFrame : PaintBevelFrame;
    return painter(b.self, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, list);
  }
  const char* text = reinterpret_cast<const char*>(LockHandle(b.caption));
  if (!text) return kFailed;
  const auto painter = pressed ? PaintTextButtonPressed : PaintTextButton;
  const ColourCode text_colour = b.enabled ? kEnabledTextColour : f.e;
  painter(b.self, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, list, text, text_colour);
  UnlockHandle(b.caption);
  return kDone;
}

int32_t SetCaption(ButtonData& b, const char* text) {
  const char* s = text ? text : "";
  const size_t size = std::strlen(s) + 1;
  if (size > UINT16_MAX) return kFailed;
  if (b.caption == kNoHandle) {
    const MemHandle block = AllocHandle(static_cast<uint16_t>(size), 0);
    if (block == kNoHandle) return kFailed;
    b.caption = block;
  } else if (ReallocHandle(static_cast<uint16_t>(size), b.caption) != kDone) {
    return kFailed;
  }
  uint8_t* dest = LockHandle(b.caption);
  if (!dest) return kFailed;
  std::memcpy(dest, s, size);
  UnlockHandle(b.caption);
  return kDone;
}

void OnDestroy(WindowHandle self, MemHandle block, ButtonData& b) {
  if (b.caption != kNoHandle) FreeHandle(b.caption);
  UnlockHandle(block);
  FreeHandle(block);
  DestroyWindow(self);
}

}  // namespace

int32_t ButtonProc(MessageFrame f) {
  if (f.instance == 0) return f.message == MSG_CREATE || f.message == MSG_DESTROY ? kDone : kPassOn;
  const WindowHandle self = FrameHandle(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_KEY:
      if (f.wparam == kKeyTab || (LoWord(f.lparam) & (kShiftCtrl | kShiftGrph))) return kPassToOwner;
      break;
    case MSG_FOCUS:
      if (f.wparam != 0) return kDone;
      // Losing the focus is a release at the point the focus message carries.
      f.message = MSG_MOUSE;
      f.wparam = kReleasePrimary;
      break;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
    case MSG_MOUSE:
    case MSG_DESTROY:
    case MSG_ENABLE:
    case CTL_ADD_STRING:
      break;
    default:
      return kPassOn;
  }
  MemHandle block = kNoHandle;
  ButtonData* b = LockButton(self, &block);
  if (!b) {
    if (f.message == MSG_PAINT_ACTIVE || f.message == MSG_PAINT) QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
    return kFailed;
  }
  int32_t answer = kDone;
  switch (f.message) {
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      answer = Paint(f, *b);
      if (answer == kFailed) QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
      break;
    case MSG_MOUSE:
      answer = OnMouse(f, *b);
      break;
    case MSG_KEY:
      if (!b->enabled) break;
      if (f.wparam == kKeyEnter) {
        UnlockHandle(block);
        return OnEnter(self);
      }
      answer = OnKey(f, *b);
      break;
    case MSG_DESTROY:
      OnDestroy(self, block, *b);
      return kDone;
    case MSG_ENABLE:
      b->enabled = f.wparam;
      InvalidateWindow(self, 0, 0, 0, 0);
      break;
    case CTL_ADD_STRING:
      answer = SetCaption(*b, LParamToPtr<const char>(f.lparam));
      break;
  }
  UnlockHandle(block);
  return answer;
}
