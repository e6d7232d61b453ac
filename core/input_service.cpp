#include "core/input_service.h"

#include <cstdlib>
#include <utility>

#include "core/device_layer.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

constexpr uint16_t kUp = 0, kDown = 1, kDragging = 2;
constexpr uint16_t kSettingUnchanged = 0xFFFF;

struct Point {
  int16_t x, y;
  friend bool operator==(Point, Point) = default;
};

// At most one held repeat per kHeldRepeatUs of machine time: the poll waits out the rest, so
// the repeats keep coming while nothing else wakes the loop.
struct Pace {
  bool started;
  int64_t last_us;

  void Wait() {
    if (started) {
      const int64_t since = clock::NowUs() - last_us;
      if (since >= 0 && since < kHeldRepeatUs) clock::Wait(kHeldRepeatUs - since);
    }
    started = true;
    last_us = clock::NowUs();
  }
};

struct MouseInput {
  uint16_t primary;    // P: the left button
  uint16_t secondary;  // S: the right button
  bool click_running;  // T
  bool double_armed;   // D
  Point last;          // L
  Point click;         // K
  Point read;          // the last position read from the ring
  uint16_t left_code;
  uint16_t right_code;
  bool swapped;
  uint16_t click_ticks;
  uint16_t dclick_ticks;
  uint16_t ini_click_ticks;
  uint16_t ini_dclick_ticks;
  int16_t move;
  Pace repeat;
  // A window timer expired in a poll that gave a mouse event: it was handed back to the
  // timer table, where removing or stopping it clears it, and goes out first at the next poll.
  bool timer_held;
};

struct KeyboardInput {
  Pace grph;
  uint8_t pushed_back;  // the byte after an ESC that names no key; read before the console
};

constexpr MouseInput kMouseAtStart{kUp, kUp, false, false, {-1, -1}, {0, 0}, {0, 0},
                                   MOUSE_PRIMARY, MOUSE_SECONDARY, false, 0, 0, 3, 3, 0,
                                   {}, false};

MouseInput g_mouse = kMouseAtStart;
KeyboardInput g_keys{};

uint16_t Word(uint16_t event, uint16_t code) { return static_cast<uint16_t>(event << 8 | code); }

void StartClickTimer() {
  AddTimer(kClickTimerTarget, 0, g_mouse.click_ticks);
  g_mouse.click_running = true;
}

void CancelClick() {
  RemoveTimer(kClickTimerTarget, 0);
  g_mouse.click_running = false;
  g_mouse.double_armed = false;
}

void SetButtonMode(bool swapped) {
  g_mouse.swapped = swapped;
  g_mouse.left_code = swapped ? MOUSE_SECONDARY : MOUSE_PRIMARY;
  g_mouse.right_code = swapped ? MOUSE_PRIMARY : MOUSE_SECONDARY;
}

int32_t ReadMouseSetting(const char* key) {
  char value[16];
  if (ReadIniValue("MOUSE", key, value, sizeof value) != 0) return 0;
  return static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

void Init() {
  g_mouse.move = static_cast<int16_t>(ReadMouseSetting("MOVE"));
  SetMickeyRatio(g_mouse.move, g_mouse.move);
  g_mouse.click_ticks = g_mouse.ini_click_ticks = static_cast<uint16_t>(ReadMouseSetting("CLICK"));
  g_mouse.dclick_ticks = g_mouse.ini_dclick_ticks = static_cast<uint16_t>(ReadMouseSetting("DCLICK"));
  SetButtonMode(ReadMouseSetting("BUTTON_MODE") == 1);
}

// A press (m = 2 or 8) of the button whose state is state; none when the click timer runs.
bool Press(uint16_t& state, uint16_t code, uint16_t* word) {
  MouseInput& s = g_mouse;
  if (s.double_armed) {
    *word = Word(MOUSE_DOUBLE_CLICK, code);
    RemoveTimer(kDoubleClickTimerTarget, 0);
    s.click = s.read;
    return true;
  }
  if (s.click_running) return false;
  *word = Word(MOUSE_DOWN, code);
  RemoveTimer(kDoubleClickTimerTarget, 0);
  StartClickTimer();
  state = kDown;
  return true;
}

// A release (m = 4 or 16); the release that ends a double click gives none.
bool Release(uint16_t& state, uint16_t code, uint16_t* word) {
  MouseInput& s = g_mouse;
  *word = Word(MOUSE_UP, code);
  if (s.double_armed) {
    s.double_armed = false;
    if (state == kUp) return false;
    // The button was reported down since (a move showed it held): left down, it would
    // repeat as held with nobody holding it.
    state = kUp;
    s.click = s.read;
    CancelClick();
    return true;
  }
  if (s.click_running) {
    RemoveTimer(kClickTimerTarget, 0);
    AddTimer(kDoubleClickTimerTarget, 0, s.dclick_ticks);
    s.click_running = false;
    s.double_armed = true;
  }
  state = kUp;
  s.click = s.read;
  return true;
}

// A ring entry that shows only motion (m = 1), with the buttons it reports held.
bool Move(uint16_t buttons, uint16_t* word) {
  MouseInput& s = g_mouse;
  const bool left_held = (buttons & 0x00FF) != 0;
  const bool right_held = (buttons & 0xFF00) != 0;
  const bool moved = s.read != s.last;
  bool event = true;
  if (s.primary == kUp) {
    if (left_held) {  // a press that the ring did not report
      *word = Word(MOUSE_DOWN, s.left_code);
      s.primary = kDown;
      StartClickTimer();
    } else if (s.secondary == kUp) {
      *word = Word(MOUSE_MOVE, 0);
      event = moved;
      CancelClick();
    } else if (right_held) {
      *word = Word(MOUSE_DRAG, s.right_code);
      event = moved;
      s.secondary = kDragging;
      CancelClick();
    } else {
      *word = Word(MOUSE_UP, s.right_code);
      s.secondary = kUp;
      s.click = s.read;
      CancelClick();
    }
  } else if (s.secondary == kUp && right_held) {
    *word = Word(MOUSE_DOWN, s.right_code);
    s.secondary = kDown;
    StartClickTimer();
  } else if (left_held) {
    *word = Word(MOUSE_DRAG, s.left_code);
    event = moved;
    s.primary = kDragging;
  } else {
    *word = Word(MOUSE_UP, s.left_code);
    s.primary = kUp;
    s.click = s.read;
    CancelClick();
  }
  s.last = s.read;
  return event;
}

// A poll with the ring empty while a button is down: after the click delay the held buttons
// repeat as pressed (not moved yet) or dragging.
bool Held(uint16_t* word) {
  MouseInput& s = g_mouse;
  if (s.click_running) return false;
  const auto part = [](uint16_t state, uint16_t code) -> uint16_t {
    if (state == kDown) return Word(MOUSE_DOWN, code);
    if (state == kDragging) return Word(MOUSE_DRAG, code);
    return 0;
  };
  s.repeat.Wait();
  *word = static_cast<uint16_t>(part(s.primary, s.left_code) | part(s.secondary, s.right_code));
  return true;
}

void FillTimerEvent(EventRecord& r, int32_t target, uint16_t id) {
  r = EventRecord{kDeliverToWindow, target, MSG_TIMER, id, 0};
}

int32_t GetMouseEvent(EventRecord& r) {
  MouseInput& s = g_mouse;
  bool timer_ready = false;
  int32_t target = 0;
  uint16_t id = 0;
  if (TakeExpiredTimer(&target, &id) != 0) {
    if (target == kClickTimerTarget || target == kDoubleClickTimerTarget) {
      RemoveTimer(kClickTimerTarget, 0);
      RemoveTimer(kDoubleClickTimerTarget, 0);
      s.click_running = false;
      s.double_armed = false;
    } else {
      timer_ready = true;
    }
  }
  // Held back once, a timer goes out before the mouse is read again, so that repeats of a
  // held button cannot starve it.
  if (std::exchange(s.timer_held, false) && timer_ready) {
    FillTimerEvent(r, target, id);
    return kDone;
  }
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  const uint16_t m = ReadMouseEvent(&buttons, &x, &y);
  if (m != 0) s.read = Point{x, y};
  uint16_t word = 0;
  bool event = false;
  switch (m) {
    case 0: event = (s.primary != kUp || s.secondary != kUp) && Held(&word); break;
    case kMouseMoved: event = Move(buttons, &word); break;
    case kLeftPressed: event = Press(s.primary, s.left_code, &word); break;
    case kLeftReleased: event = Release(s.primary, s.left_code, &word); break;
    case kRightPressed: event = Press(s.secondary, s.right_code, &word); break;
    case kRightReleased: event = Release(s.secondary, s.right_code, &word); break;
    default: break;  // several conditions in one report
  }
  if (!event) {
    if (!timer_ready) return kPassOn;
    FillTimerEvent(r, target, id);
    return kDone;
  }
  if (timer_ready) {
    PutBackExpiredTimer(target, id);
    s.timer_held = true;
  }
  const auto point = static_cast<uint32_t>(static_cast<uint16_t>(s.read.x)) << 16 |
                     static_cast<uint16_t>(s.read.y);
  r = EventRecord{kDeliverToClass, SVC_WINDOW, MSG_MOUSE, word, static_cast<LParam>(point)};
  return kDone;
}

template <typename T>
int32_t Answer(LParam lparam, T value) {
  T* out = LParamToPtr<T>(lparam);
  if (!out) return kPassOn;
  *out = value;
  return kDone;
}

// ESC and the second byte of the shell's function keys: F1-F10, then ROLL UP to HELP.
uint16_t FunctionKeyCode(uint8_t second) {
  if (second >= 0xEB && second <= 0xF4) return static_cast<uint16_t>((0x62 + second - 0xEB) << 8);
  if (second >= 0xF5 && second <= 0xFE) return static_cast<uint16_t>((0x36 + second - 0xF5) << 8);
  return 0;
}

// GRPH held: the menu bar, if one is on screen, opens its first title.
bool OpenMenuBar() {
  WindowHandle w = winsys::GetActiveWindow();
  while (w != -1 && static_cast<int16_t>(LoWord(w)) != CLS_MENU_BAR) w = winsys::GetNextWindow(w);
  if (w == -1) return false;
  g_keys.grph.Wait();
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  const auto slot = static_cast<uint16_t>(HiWord(w) & 0xFF00);
  const auto title = static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(CLS_MENU_TITLE),
                                                          static_cast<uint16_t>(slot | 1)));
  winsys::ActivateWindow(title);
  QueueMessage(title, MENU_OPEN, 0, 0);
  QueueMessage(title, MENU_DONE, 0, 0);
  return true;
}

uint8_t NextConsoleByte() {
  const uint8_t c = g_keys.pushed_back ? g_keys.pushed_back : ConsoleReadKey();
  g_keys.pushed_back = 0;
  return c;
}

int32_t GetKeyEvent(EventRecord& r) {
  EnableKeyboardIrq();
  const uint8_t shift = GetShiftState();
  uint16_t key = 0;
  if (shift & bios::kShiftGrph) {
    if (OpenMenuBar()) {
      DisableKeyboardIrq();
      return kPassOn;
    }
    key = g_keys.pushed_back ? NextConsoleByte() : ReadKey();
  } else {
    key = NextConsoleByte();
  }
  if (key == 0) {
    DisableKeyboardIrq();
    return kPassOn;
  }
  if (key == 0x1B) {
    if (const uint8_t second = ConsoleReadKey()) {
      const uint16_t code = FunctionKeyCode(second);
      if (code) {
        key = code;
      } else {
        g_keys.pushed_back = second;  // no key is named: ESC now, the byte at the next poll
      }
    }
  }
  if (key < 0x20 && (shift & bios::kShiftCtrl)) key = static_cast<uint16_t>(key + 0x40);
  r = EventRecord{kDeliverToClass, SVC_WINDOW, MSG_KEY, key, shift};
  DisableKeyboardIrq();
  return kDone;
}

}  // namespace

int32_t MouseInputProc(MessageFrame frame) {
  MouseInput& s = g_mouse;
  switch (frame.message) {
    case MSG_CREATE:
      return kDone;
    case EVT_INIT:
      Init();
      return kPassOn;
    case EVT_GET: {
      auto* record = LParamToPtr<EventRecord>(frame.lparam);
      return record ? GetMouseEvent(*record) : kPassOn;
    }
    case EVT_GET_CLICK_TIMES:
      return Answer<uint32_t>(frame.lparam, static_cast<uint32_t>(s.click_ticks) << 16 | s.dclick_ticks);
    case EVT_SET_CLICK_TIMES: {
      const uint16_t dclick = LoWord(frame.lparam), click = HiWord(frame.lparam);
      s.dclick_ticks = dclick == kSettingUnchanged ? s.ini_dclick_ticks : dclick;
      s.click_ticks = click == kSettingUnchanged ? s.ini_click_ticks : click;
      return kDone;
    }
    case EVT_GET_MOUSE_SPEED:
      return Answer<int32_t>(frame.lparam, s.move);
    case EVT_SET_MOUSE_SPEED:
      s.move = static_cast<int16_t>(LoWord(frame.lparam));
      SetMickeyRatio(s.move, s.move);
      return kDone;
    case EVT_CANCEL_DOUBLE_CLICK:
      RemoveTimer(kClickTimerTarget, 0);
      RemoveTimer(kDoubleClickTimerTarget, 0);
      s.click_running = false;
      s.double_armed = false;
      return kDone;
    case EVT_SET_CLICK_POS:
      s.click = Point{static_cast<int16_t>(HiWord(frame.lparam)), static_cast<int16_t>(LoWord(frame.lparam))};
      return kDone;
    case EVT_GET_CLICK_POS:
      return Answer<uint32_t>(frame.lparam, static_cast<uint32_t>(static_cast<uint16_t>(s.click.x)) << 16 |
                                                static_cast<uint16_t>(s.click.y));
    case EVT_GET_BUTTON_MODE:
      return Answer<uint16_t>(frame.lparam, s.swapped ? 1 : 0);
    case EVT_SET_BUTTON_MODE:
      SetButtonMode(frame.wparam != 0);
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t KeyboardInputProc(MessageFrame frame) {
  switch (frame.message) {
    case MSG_CREATE:
      return kDone;
    case EVT_GET: {
      auto* record = LParamToPtr<EventRecord>(frame.lparam);
      return record ? GetKeyEvent(*record) : kPassOn;
    }
    default:
      return kPassOn;
  }
}

void CancelDoubleClick() { SendToClass(SVC_INPUT, 0, EVT_CANCEL_DOUBLE_CLICK, 0, 0, 0, 0, 0, 0, 0); }

void GetClickPos(int16_t* x, int16_t* y) {
  uint32_t point = 0;
  SendToClass(SVC_INPUT, 0, EVT_GET_CLICK_POS, 0, 0, 0, 0, 0, 0, PtrToLParam(&point));
  *x = static_cast<int16_t>(point >> 16);
  *y = static_cast<int16_t>(point & 0xFFFF);
}

void SetClickPos(int16_t x, int16_t y) {
  SendToClass(SVC_INPUT, 0, EVT_SET_CLICK_POS, 0, 0, 0, 0, 0, 0,
              MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
}

void ResetInputService() {
  g_mouse = kMouseAtStart;
  g_keys = KeyboardInput{};
}
