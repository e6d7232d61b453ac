// The input members of the event-source chain SVC_INPUT: MouseInputProc turns expired
// software timers and the mouse ring into MSG_TIMER and MSG_MOUSE events (clicks, double
// clicks, drags, held buttons), KeyboardInputProc turns one key per poll into MSG_KEY and lets
// GRPH open the menu bar.
#pragma once
#include <cstdint>

#include "core/message_bus.h"
#include "window/window_ids.h"

inline constexpr int16_t CLS_MENU_BAR = 278;
inline constexpr int16_t CLS_MENU_TITLE = 279;
inline constexpr int16_t CLS_PULLDOWN = 280;

inline constexpr uint16_t MENU_OPEN = 0x4103;
inline constexpr uint16_t MENU_DONE = 0x4104;
inline constexpr uint16_t MENU_LAUNCH = 0x410A;  // lparam -> LaunchRequest
inline constexpr uint16_t MENU_SHORTCUT = 0x410B;  // wparam the key, lparam the shift state
inline constexpr uint16_t PULLDOWN_CLOSE_ALL = 0x7002;

// Messages of SVC_INPUT answered by MouseInputProc, besides EVT_INIT and EVT_GET.
inline constexpr uint16_t EVT_GET_CLICK_TIMES = 0x4204;      // lparam -> uint32_t: DCLICK low, CLICK high
inline constexpr uint16_t EVT_SET_CLICK_TIMES = 0x4205;      // lparam: DCLICK low, CLICK high; -1 the setting
inline constexpr uint16_t EVT_GET_MOUSE_SPEED = 0x4206;      // lparam -> int32_t: MOVE
inline constexpr uint16_t EVT_SET_MOUSE_SPEED = 0x4207;      // lparam low word: MOVE
inline constexpr uint16_t EVT_CANCEL_DOUBLE_CLICK = 0x4208;
inline constexpr uint16_t EVT_SET_CLICK_POS = 0x4209;        // lparam: x high, y low
inline constexpr uint16_t EVT_GET_CLICK_POS = 0x420A;        // lparam -> uint32_t: x high, y low
inline constexpr uint16_t EVT_GET_BUTTON_MODE = 0x420B;      // lparam -> uint16_t: 1 swapped
inline constexpr uint16_t EVT_SET_BUTTON_MODE = 0x420C;      // wparam: 0 normal, else swapped

// The mouse event word: event in the high byte, button code in the low byte.
inline constexpr uint16_t MOUSE_MOVE = 1;
inline constexpr uint16_t MOUSE_DRAG = 2;
inline constexpr uint16_t MOUSE_DOUBLE_CLICK = 4;
inline constexpr uint16_t MOUSE_DOWN = 5;
inline constexpr uint16_t MOUSE_UP = 6;
inline constexpr uint16_t MOUSE_PRIMARY = 1;
inline constexpr uint16_t MOUSE_SECONDARY = 4;

// The software timers of the click and the double click (id 0 each).
inline constexpr int32_t kClickTimerTarget = 1;
inline constexpr int32_t kDoubleClickTimerTarget = 2;

// Held buttons repeat, and a held GRPH opens the menu bar again, at most this often.
inline constexpr int64_t kHeldRepeatUs = 50000;

int32_t MouseInputProc(MessageFrame frame);
int32_t KeyboardInputProc(MessageFrame frame);

// Client calls.
void CancelDoubleClick();
void GetClickPos(int16_t* x, int16_t* y);
void SetClickPos(int16_t x, int16_t y);

// The state of both members as a program starts (tests).
void ResetInputService();
