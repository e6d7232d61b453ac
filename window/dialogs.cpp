/*
 * Runs dialogs and message boxes as nested event loops. Each call pushes a frame, registers a
 * class of three procedures, makes its window hidden, stores the frame's token in it, and pumps
 * events until the frame's running word changes. Keys and button clicks in a message box set the
 * shared result word and queue MSG_DESTROY; DialogFrameProc then clears running, and the class's
 * own procedure destroys the window. The caller finally removes the class and then the frame, and
 * returns the result word. Only one RunDialog runs at a time, while message boxes may nest.
 */
#include "window/dialogs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/text_screen.h"
#include "platform/cpu.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/frame_proc.h"
#include "window/mouse_cursor.h"
#include "window/tile_painters.h"

namespace {

constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeyEsc = 27;
constexpr uint16_t kKnownFlags = MB_OK | MB_YES | MB_NO | MB_CANCEL | MB_INPUT;

constexpr int16_t kBoxY = 128, kBoxH = 128, kMaxTextW = 560;
constexpr ColourCode kBoxColour = 0x37, kButtonColour = 0x3F;
constexpr int16_t kButtonW = 64, kButtonH = 24;
constexpr uint8_t kInputNumber = 5;
constexpr uint16_t kInputMaxLength = 129;
constexpr int kShownTextBytes = 127;
constexpr char kTextFont[] = "TEXT";
constexpr int16_t kCaptionSlot = 0, kFontSlot = 1, kIconSlot = 2, kTextSlot = 8;

// The result word, one for the whole program.
int16_t g_result = ID_CANCEL;

// A modal frame for each open dialog or box. The window's user value names its frame by a
// token, never by address: the value reaches the window manager's work file.
struct ModalFrame {
  int32_t token;  // 0: free
  // 0 until the window is ready, 1 while its loop runs, and 0 again once DialogFrameProc sees
  // MSG_DESTROY.
  int32_t running;
  uint16_t flags;
  char* buffer;
  size_t capacity;
};
// With 16 frames in use, a further message box is not opened and answers ID_CANCEL.
constexpr int kModalFrames = 16;
constexpr int32_t kTokenBase = 0x4D000000;
std::array<ModalFrame, kModalFrames> g_frames{};
int g_frame_count = 0;
int32_t g_token_serial = 0;

bool g_dialog_running = false;

// The close box that is pressed, one in the whole program.
bool g_close_pressed = false;
// Kept beside the flag so that only the box under the press is painted pressed, not the close
// boxes of other windows.
WindowHandle g_pressed_close_box = 0;

ModalFrame* PushFrame(uint16_t flags, char* buffer, size_t capacity) {
  if (g_frame_count == kModalFrames) return nullptr;
  // The serial runs from 1 to 0xFFFFFF and then starts at 1 again, so it stays within the low 24
  // bits. A new token differs from those of recently closed windows, which therefore find no
  // frame.
  g_token_serial = g_token_serial % 0xFFFFFF + 1;
  ModalFrame& frame = g_frames[g_frame_count++];
  frame = {kTokenBase | g_token_serial, 0, flags, buffer, capacity};
  return &frame;
}

// Takes off the newest frame, whichever that is, so every push needs its pop in reverse order, on
// the failure paths too.
void PopFrame() { g_frames[--g_frame_count] = ModalFrame{}; }

// Null also for a window whose token is not stored yet, or whose frame has been popped; callers
// then act as if no flags were set.
ModalFrame* FrameOf(WindowHandle window) {
  int32_t token = 0;
  if (GetWindowData(window, &token) != kDone || token == 0) return nullptr;
  for (int i = 0; i < g_frame_count; ++i)
    if (g_frames[i].token == token) return &g_frames[i];
  return nullptr;
}

bool WindowExists(WindowHandle window) { return WindowRecordOf(window) != nullptr; }

// Delivers what is pending before a modal window opens; keys and mouse events meant for what
// lay under it are dropped. Never waits.
void DeliverPendingDroppingInput() {
  for (;;) {
    EventRecord event{};
    if (SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&event)) != kDone) return;
    EraseMouseCursor();
    if (event.message == MSG_KEY || event.message == MSG_MOUSE) continue;
    DeliverEvent(event);
  }
}

void DeliverPending() {
  while (DispatchNextEvent() == 1) {
  }
}

// Registers the three procedures of a modal class, newest last; answers the class id, or -1
// with exactly what was registered taken out again.
int16_t RegisterModalClass(int16_t class_id, ClassProc own) {
  // Given -1, the registration answers an id of its own; the other two procedures must join that
  // id, not the argument.
  const int32_t id = RegisterClassProc(class_id, -1, own);
  if (id == -1) return -1;
  const auto cls = static_cast<int16_t>(id);
  if (RegisterClassProc(cls, -1, DialogFrameProc) == -1) {
    UnregisterClassProc(cls);
    return -1;
  }
  if (RegisterClassProc(cls, -1, FrameProc) == -1) {
    UnregisterClassProc(cls);
    UnregisterClassProc(cls);
    return -1;
  }
  return cls;
}

void UnregisterModalClass(int16_t class_id) {
  // Matches the three registrations, so it may be called only after RegisterModalClass has
  // succeeded.
  for (int i = 0; i < 3; ++i) UnregisterClassProc(class_id);
}

// [WORK] ICONPATH (at most 63 characters; longer counts as missing) followed by name: 0, or
// -1 when the whole does not fit.
int32_t JoinIconPath(char* out, size_t out_size, const char* name) {
  char dir[64] = "";
  // Emptied on failure, so that the name alone becomes the path.
  if (ReadIniValue("WORK", "ICONPATH", dir, sizeof dir) != 0) dir[0] = '\0';
  return CopyPath(out, out_size, std::string(dir) + name);
}

// The input line's text into the box's buffer, within its capacity; nothing without a line.
void CopyInputBack(WindowHandle box, const ModalFrame& frame) {
  if (!(frame.flags & MB_INPUT) || !frame.buffer || frame.capacity == 0) return;
  // The handle is rebuilt from the fixed control number, so the frame need not hold it; the line
  // may be absent because it could not be made.
  const WindowHandle line = MakeControlHandle(box, kInputNumber, CLS_EDIT_FIELD);
  if (!FindControl(line)) return;
  // The size argument has 16 bits: without the limit a capacity of 65,536 would arrive as 0.
  GetControlText(line, frame.buffer, static_cast<uint16_t>(std::min<size_t>(frame.capacity, UINT16_MAX)));
}

// Closes the box after the message being handled.
int32_t CloseBox(WindowHandle box, int16_t result) {
  g_result = result;
  QueueMessage(box, MSG_DESTROY, 0, 0);
  return kDone;
}

int32_t OnBoxKey(const MessageFrame& f, WindowHandle box) {
  if (f.wparam != kKeyEnter && f.wparam != kKeyEsc) return kDone;
  const ModalFrame* frame = FrameOf(box);
  const uint16_t flags = frame ? frame->flags : 0;
  // Esc copies the text back just as Enter does, so the caller must go by the result and not by a
  // changed buffer.
  if (frame) CopyInputBack(box, *frame);
  // Leaves the result word as it stands: ID_CANCEL from the opening, unless something has set it
  // since.
  if (f.wparam == kKeyEsc) return CloseBox(box, g_result);
  // OK goes before Yes: with MB_OK and MB_YES both set, Enter answers ID_OK. With neither, as in a
  // box without buttons, it answers 0.
  return CloseBox(box, flags & MB_OK ? ID_OK : flags & MB_YES ? ID_YES : 0);
}

int32_t OnBoxClicked(const MessageFrame& f, WindowHandle box) {
  const auto from = static_cast<WindowHandle>(f.lparam);
  if (HandleClass(from) != CLS_BUTTON) return kPassOn;
  if (const ModalFrame* frame = FrameOf(box)) CopyInputBack(box, *frame);
  // The buttons were made with their result ids as control numbers, so the number is the answer.
  return CloseBox(box, HandleNumber(from));
}

// Up to 127 bytes of the box's text after one blank, cut on a character boundary.
std::string ShownText(WindowHandle box) {
  char text[kShownTextBytes + 2] = "";
  GetWindowText(box, kTextSlot, text, sizeof text);
  int n = 0;
  while (text[n]) {
    const int bytes = TextCharBytes(text + n);
    // A double-byte character that starts at offset 126 would end at 128, so the text stops at 126
    // bytes.
    if (n + bytes > kShownTextBytes) break;
    n += bytes;
  }
  return " " + std::string(text, static_cast<size_t>(n));
}

int32_t PaintBox(const MessageFrame& f, WindowHandle box) {
  const ModalFrame* frame = FrameOf(box);
  const uint16_t flags = frame ? frame->flags : 0;
  const std::string text = ShownText(box);
  int16_t text_colour = 0, background = f.e;
  GetWindowColours(box, &text_colour, &background);
  // With an input line the text goes to the upper left and no icon is drawn, leaving the room
  // below it to the line.
  if (flags & MB_INPUT) {
    GfxDrawText(box, static_cast<int16_t>(f.a + 16), static_cast<int16_t>(f.b + 16), text.c_str(),
                ColourToTextPlanes(text_colour));
    return kDone;
  }
  const int length = static_cast<int>(text.size());
  const int yoff = (f.d - 56) / 2;
  // Centres icon and text as one group. For a width of 320 and 20 bytes, blank included, xoff is
  // (320 - 160 - 48) / 2 = 56: the icon starts at 64, the text runs from 96 to 256, and 64 pixels
  // stay free on both sides. Text too wide for this starts from offset 0 instead of a negative
  // one.
  const int xoff = std::max((f.c - 8 * length - 48) / 2, 0);
  char path[kPathSize];
  IconImage icon;
  // A missing path or a failed load only leaves the icon's place empty; the text does not move.
  if (GetWindowText(box, kIconSlot, path, sizeof path) == kDone && GfxLoadIcon(path, &icon) == 0)
    GfxDrawIcon(box, static_cast<int16_t>(f.a + xoff + 8), static_cast<int16_t>(f.b + yoff + 8), &icon);
  PaintText(box, static_cast<int16_t>(f.a + xoff + 40), static_cast<int16_t>(f.b + yoff + 16), text.c_str(),
            text_colour, background, f.wparam, LParamToPtr<const PixelRect>(f.lparam));
  return kDone;
}

// Cuts toward zero to a multiple of 8.
constexpr int CutTo8(int v) { return v / 8 * 8; }

}  // namespace

// Works in screen pixels, for the box and its buttons alike. 20 bytes of text with MB_OK give w =
// 160, so the box is 240 wide at x = 200; the button's spacing is 224 and it starts at 288,
// centred on 320 like the box.
MessageBoxLayout LayOutMessageBox(size_t text_length, uint16_t flags) {
  MessageBoxLayout l{};
  const int n = std::popcount(static_cast<unsigned>(flags & (MB_OK | MB_YES | MB_NO | MB_CANCEL)));
  // The length is limited to 70 before it is multiplied, so a very long text cannot overflow the
  // int.
  const int text_w = static_cast<int>(std::min<size_t>(text_length, kMaxTextW / 8)) * 8;
  const int w = std::min(std::max(text_w, kButtonW * n), static_cast<int>(kMaxTextW));
  l.w = static_cast<int16_t>(w + 80);
  l.x = static_cast<int16_t>(CutTo8((kMaxTextW - w) / 2));
  l.y = kBoxY;
  l.h = kBoxH;
  l.button_y = kBoxY + kBoxH - 40;
  if (n > 0) {
    // Each button gets an equal share of the width and sits in its middle. In a box 240 wide at x
    // = 200, Yes and No have 112 each and start at 232 and 344.
    const int spacing = CutTo8((l.w - 16) / n);
    int x = CutTo8((spacing - kButtonW) / 2 + l.x + 8);
    const auto add = [&](uint8_t id, const char* caption) {
      l.button_x[l.button_count] = static_cast<int16_t>(x);
      l.button_id[l.button_count] = id;
      l.button_caption[l.button_count++] = caption;
      x += spacing;
    };
    // The order of these calls is the order from left to right, and MessageBox activates the first
    // button made when there is no input line.
    if (flags & MB_OK) add(ID_OK, " O  K ");
    if (flags & (MB_YES | MB_NO)) {
      add(ID_YES, " Yes  ");
      add(ID_NO, "  No  ");
    }
    if (flags & MB_CANCEL) add(ID_CANCEL, "Cancel");
  }
  if (n == 0) {
    l.icon = "STOP.ICO";
  } else if (!(flags & MB_INPUT)) {
    if (flags & MB_OK) l.icon = "B.ICO";
    // Comes second so that it wins: MB_OK with MB_CANCEL shows Q.ICO.
    if (flags & (MB_YES | MB_NO | MB_CANCEL)) l.icon = "Q.ICO";
  }
  return l;
}

// The caller sets running before the call and keeps it in place until the return. Any change from
// the value found here ends the loop, so that value must fit in 16 bits.
int16_t RunModalLoop(const int32_t* running, WindowHandle window) {
  SetModalWindow(window, 1);
  LockMenuBar(1);
  const auto remembered = static_cast<int16_t>(*running);
  // A window destroyed without its MSG_DESTROY would otherwise leave the loop polling for ever.
  while (*running == remembered && WindowExists(window)) {
    if (DispatchNextEvent() != 1) {
      cpu::Idle();
      continue;
    }
    UpdateMouseCursor();
    // A nested dialog may have reset them.
    SetModalWindow(window, 1);
    LockMenuBar(1);
  }
  EraseMouseCursor();
  SetModalWindow(window, 0);
  LockMenuBar(0);
  return static_cast<int16_t>(*running);
}

int16_t RunDialog(const char* caption, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                  ColourCode colour, ClassProc proc) {
  // All dialogs share CLS_DIALOG, so a second one would add its procedures to the class of the
  // window already open.
  if (g_dialog_running) return ID_CANCEL;
  DeliverPendingDroppingInput();
  ModalFrame* frame = PushFrame(0, nullptr, 0);
  if (!frame || RegisterModalClass(CLS_DIALOG, proc) == -1) {
    if (frame) PopFrame();
    g_result = ID_CANCEL;
    return g_result;
  }
  g_dialog_running = true;
  // Made hidden even when WS_VISIBLE is asked for, so that colours, caption and token are in place
  // before it first paints.
  const WindowHandle window = CreateWindow(CLS_DIALOG, style & ~WS_VISIBLE, x, y, w, h, colour, 0, 0);
  if (window != -1) {
    SetWindowColours(window, 255, colour);
    SetWindowText(window, kCaptionSlot, caption ? caption : "");
    SetWindowData(window, frame->token);
    if (style & WS_VISIBLE) ShowWindow(window);
    frame->running = 1;
    RunModalLoop(&frame->running, window);
  }
  // Messages still queued are delivered while the class has its procedures; input is not dropped
  // here, unlike at the opening.
  DeliverPending();
  UnregisterModalClass(CLS_DIALOG);
  PopFrame();
  g_dialog_running = false;
  return g_result;
}

int32_t MessageBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags) {
  flags &= kKnownFlags;
  const char* shown = text ? text : "";
  DeliverPendingDroppingInput();
  // Set after the pending events, since handling one of them may run another box and change the
  // word.
  g_result = ID_CANCEL;
  // Without a buffer the capacity is 0, whatever size was passed, so nothing is copied back.
  ModalFrame* frame = PushFrame(flags, input, input ? input_size : 0);
  if (!frame) return ID_CANCEL;
  const int16_t cls = RegisterModalClass(-1, MessageBoxProc);
  if (cls == -1) {
    PopFrame();
    return ID_CANCEL;
  }
  const MessageBoxLayout l = LayOutMessageBox(std::strlen(shown), flags);
  const WindowHandle box = CreateWindow(cls, WS_NO_RESIZE, l.x, l.y, l.w, l.h, kBoxColour, 0, 0);
  if (box == -1) {
    UnregisterModalClass(cls);
    PopFrame();
    g_result = ID_CANCEL;
    return ID_CANCEL;
  }
  WindowHandle first = -1;
  for (int i = 0; i < l.button_count; ++i) {
    const WindowHandle button = CreateWindow(CLS_BUTTON, WS_VISIBLE, l.button_x[i], l.button_y, kButtonW, kButtonH,
                                             kButtonColour, l.button_id[i], box);
    // A button that cannot be made is left out, and the others keep their places.
    if (button == -1) continue;
    AddControlString(button, l.button_caption[i]);
    if (first == -1) first = button;
  }
  char path[kPathSize];
  if (l.icon && JoinIconPath(path, sizeof path, l.icon) == 0) SetWindowText(box, kIconSlot, path);
  WindowHandle line = -1;
  if (flags & MB_INPUT) {
    // Without an edit-field class the line is not made, and the box works without it.
    line = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, static_cast<int16_t>(l.x + 16), kBoxY + 48,
                        static_cast<int16_t>(l.w - 32), 16, kBoxColour, kInputNumber, box);
    if (line != -1) {
      // One byte is kept for the zero: a buffer of 20 allows 19 bytes, and one of 200 is held to
      // 129 by the maximum length below. The same limit stops strnlen at the buffer's end when the
      // initial text has no zero.
      const size_t limit = frame->capacity > 0 ? frame->capacity - 1 : 0;
      const std::string initial = input ? std::string(input, strnlen(input, limit)) : std::string();
      SetControlText(line, initial.c_str());
      SendMessage(line, CTL_SET_MAX_LENGTH, static_cast<uint16_t>(std::min<size_t>(kInputMaxLength, limit)), 0);
    }
  }
  SetWindowText(box, kCaptionSlot, caption ? caption : "");
  SetWindowText(box, kFontSlot, kTextFont);
  SetWindowText(box, kTextSlot, shown);
  // Must come before ShowWindow: painting finds the flags through the token, and without it an
  // input box would be painted like a plain one.
  SetWindowData(box, frame->token);
  ShowWindow(box);
  // The input line is preferred, so typing can start at once; otherwise the first button made is
  // activated.
  if (line != -1 || first != -1) ActivateWindow(line != -1 ? line : first);
  frame->running = 1;
  RunModalLoop(&frame->running, box);
  UnregisterModalClass(cls);
  PopFrame();
  return g_result;
}

int32_t DialogFrameProc(MessageFrame f) {
  // Instance 0 means the message went to the class and not to one of its windows.
  if (f.instance == 0) return kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      g_result = ID_CANCEL;
      CreateWindow(CLS_CLOSE_BOX, WS_VISIBLE, static_cast<int16_t>(f.a + 8), f.b, 16, 16, f.e, kCloseBoxNumber, self);
      return kPassOn;
    case MSG_SIZE:
      // Keeps the close box 8 pixels from the left edge, as MSG_CREATE placed it.
      MoveWindow(MakeControlHandle(self, kCloseBoxNumber, CLS_CLOSE_BOX), static_cast<int16_t>(f.a + 8), f.b, 16, 16);
      return kPassOn;
    case MSG_DESTROY:
      // Done before the message is passed on, because the frame is found through the window's user
      // value, which is gone once the window is destroyed.
      if (ModalFrame* frame = FrameOf(self)) frame->running = 0;
      return kPassOn;
    case DLG_SET_RESULT:
      // A dialog's own procedure sends this to choose what RunDialog returns.
      g_result = static_cast<int16_t>(f.wparam);
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t MessageBoxProc(MessageFrame f) {
  if (f.instance == 0) return kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      // Sent to its own class: this procedure passes it on by default, and DialogFrameProc stores
      // it.
      SendToClass(f.class_id, f.instance, DLG_SET_RESULT, f.a, f.b, f.c, f.d, f.e, ID_CANCEL, 0);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintBox(f, self);
    case MSG_KEY:
      return OnBoxKey(f, self);
    case CTL_CLICKED:
      return OnBoxClicked(f, self);
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t CloseBoxProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_QUERY_ACTIVATE:
      // Refusing activation leaves the active control as it was when the close box is pressed.
      return kRefused;
    case MSG_KEY:
      return kPassToOwner;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT: {
      const bool pressed = g_close_pressed && g_pressed_close_box == self;
      PaintIcon16(self, f.a, f.b, f.c, f.d, f.e, f.wparam, LParamToPtr<const PixelRect>(f.lparam),
                  pressed ? &kCloseBoxPressed : &kCloseBoxNormal);
      return kDone;
    }
    case MSG_MOUSE:
      // The low byte of wparam tells the button and the high byte what it did.
      if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return kDone;
      if (f.wparam >> 8 == MOUSE_DOWN) {
        g_close_pressed = true;
        g_pressed_close_box = self;
        InvalidateWindow(self, f.a, f.b, f.c, f.d);
      } else if (f.wparam >> 8 == MOUSE_UP) {
        // The capture brings the release here wherever the pointer is: it always closes.
        g_close_pressed = false;
        InvalidateWindow(self, f.a, f.b, f.c, f.d);
        // Comes last, since the owner's MSG_DESTROY may destroy this control too. It sets no
        // result and copies no input back, so a message box closed this way leaves the caller's
        // buffer as it was.
        SendMessage(GetOwnerWindow(self), MSG_DESTROY, 0, 0);
      }
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    default:
      return kDone;
  }
}
