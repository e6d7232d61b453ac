/*
 * Runs a push button: mouse, key and focus messages set or clear its pressed bit, ask for a
 * repaint and tell the owner of presses, drags and clicks. ButtonProc finds the window from the
 * message and picks the handler, which locks the instance for as long as it works on it. Enter
 * goes through the same press and click paths as the mouse, by way of key messages the button
 * sends to itself. Paint reads the pressed bit, the caption and the enabled flag, so a change to
 * these shows at the next paint.
 */
#include "window/push_button.h"

#include "core/input_service.h"
#include "core/main_loop.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/control_text.h"
#include "window/tile_painters.h"

namespace {

constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kShiftGrph = 0x08;
constexpr uint16_t kShiftCtrl = 0x10;
constexpr uint16_t kReleasePrimary = MOUSE_UP << 8 | MOUSE_PRIMARY;
constexpr ColourCode kEnabledTextColour = 255;

using Button = LockedBlock<ButtonData>;

// A press while the button is already down counts as a drag, so the owner gets CTL_PRESSED once
// until the next release.
int32_t Press(ButtonData& b) {
  if (b.state & kButtonPressed) return NotifyOwner(b.self, CTL_DRAGGED);
  b.state |= kButtonPressed;
  InvalidateWindow(b.self, 0, 0, 0, 0);
  return NotifyOwner(b.self, CTL_PRESSED);
}

void Release(ButtonData& b) {
  b.state &= ~kButtonPressed;
  InvalidateWindow(b.self, 0, 0, 0, 0);
}

int32_t OnMouse(const MessageFrame& f, WindowHandle self) {
  const Button b(self);
  if (!b) return kFailed;
  // A disabled button answers kDone and tells the owner nothing.
  if (!b->enabled) return kDone;
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kPassOn;
  switch (f.wparam >> 8) {
    case MOUSE_DRAG:
      return NotifyOwner(self, CTL_DRAGGED);
    case MOUSE_DOWN:
      return Press(*b);
    case MOUSE_UP: {
      CancelDoubleClick();
      Release(*b);
      const auto px = static_cast<int16_t>(HiWord(f.lparam)), py = static_cast<int16_t>(LoWord(f.lparam));
      // The right and bottom edges count as inside.
      const bool inside = px >= f.a && px <= f.a + f.c && py >= f.b && py <= f.b + f.d;
      // A release outside still raises the button but makes no click, so a press can be called off
      // by moving away. A button at x 100 and 60 wide takes 100 to 160 as inside.
      return inside ? NotifyOwner(self, CTL_CLICKED) : kDone;
    }
    default:
      return kPassOn;
  }
}

int32_t OnKey(const MessageFrame& f, WindowHandle self) {
  if (f.wparam == kKeyTab || (LoWord(f.lparam) & (kShiftCtrl | kShiftGrph))) return kPassToOwner;
  {
    const Button b(self);
    if (!b) return kFailed;
    if (!b->enabled) return kDone;
    switch (f.wparam) {
      case kKeyEnter:
        break;
      case kButtonKeyPress:
        return Press(*b);
      case kButtonKeyDrag:
        return NotifyOwner(self, CTL_DRAGGED);
      case kButtonKeyClick:
        Release(*b);
        return NotifyOwner(self, CTL_CLICKED);
      default:
        return kPassToOwner;
    }
  }
  // Enter is a press, the pushed look on the screen, and a click. The owner may destroy the
  // button's window inside either send (a box closes on CTL_CLICKED), so the instance is
  // unlocked before them and nothing of it is touched after.
  if (SendMessage(self, MSG_KEY, kButtonKeyPress, 0) == kFailed) return kFailed;
  // Press just invalidates the window. Without a repaint here, the click would clear the pressed
  // bit before the pushed look was ever drawn.
  RepaintScreen();
  return SendMessage(self, MSG_KEY, kButtonKeyClick, 0) == kFailed ? kFailed : kDone;
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const Button b(self);
  if (!b) return kFailed;
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const bool pressed = b->state & kButtonPressed;
  if (b->caption == kNoHandle) {
    const auto painter = pressed ? PaintOutlineFrame : PaintBevelFrame;
    return painter(self, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, list);
  }
  const char* text = reinterpret_cast<const char*>(LockHandle(b->caption));
  if (!text) return kFailed;
  const auto painter = pressed ? PaintTextButtonPressed : PaintTextButton;
  // A disabled button's caption is drawn in the colour the message carries instead of the enabled
  // one.
  const ColourCode text_colour = b->enabled ? kEnabledTextColour : f.e;
  painter(self, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, list, text, text_colour);
  UnlockHandle(b->caption);
  return kDone;
}

void OnDestroy(WindowHandle self) {
  MemHandle caption = kNoHandle;
  // The guard lives in this if statement alone, so the instance is unlocked before
  // FreeControlBlock takes it away.
  if (const Button b(self); b) caption = b->caption;
  FreeControlBlock(self, caption);
  DestroyWindow(self);
}

}  // namespace

int32_t ButtonProc(MessageFrame f) {
  if (f.instance == 0) return f.message == MSG_CREATE || f.message == MSG_DESTROY ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return AllocControlBlock(self, ButtonData{self, 0, kNoHandle, 1});
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT: {
      const int32_t answer = Paint(f, self);
      if (answer == kFailed) QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
      return answer;
    }
    case MSG_MOUSE:
      return OnMouse(f, self);
    case MSG_KEY:
      return OnKey(f, self);
    case MSG_FOCUS:
      if (f.wparam != 0) return kDone;
      // Losing the focus is a release at the point the focus message carries.
      f.wparam = kReleasePrimary;
      // For an enabled button this is handled like a mouse release: a point inside gives
      // CTL_CLICKED, one outside just raises the button.
      return OnMouse(f, self);
    case MSG_DESTROY:
      OnDestroy(self);
      return kDone;
    case MSG_ENABLE: {
      const Button b(self);
      if (!b) return kFailed;
      b->enabled = f.wparam;
      InvalidateWindow(self, 0, 0, 0, 0);
      return kDone;
    }
    case CTL_ADD_STRING: {
      const Button b(self);
      if (!b) return kFailed;
      return PutTextAt(&b->caption, 0, LParamToPtr<const char>(f.lparam)) == kFailed ? kFailed : kDone;
    }
    default:
      return kPassOn;
  }
}
