// The calls through which every component talks to windows: each fills a request record on
// its own stack and sends one message to SVC_WINDOW, or sends one message to a window or
// control with SendMessage. Out values start at -1, so a request nobody answered reads so.
#pragma once
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"
#include "window/delivery.h"
#include "window/window_records.h"

// The record of MSG_GET_TEXT and CTL_GET_STRING: the receiver writes at most capacity - 1
// bytes and a terminator.
struct TextBuffer {
  char* data;
  uint16_t capacity;
};

struct ScrollRange {
  int16_t step, total, page;
};

struct ItemState {
  int16_t attribute;
  int16_t selected;  // 1 selected
};

// The record of MENU_LAUNCH: directory, program or command, file; each at most 128
// characters and the zero.
inline constexpr int kLaunchFieldSize = 129;
struct LaunchRequest {
  char directory[kLaunchFieldSize];
  char program[kLaunchFieldSize];
  char file[kLaunchFieldSize];
};

// Buffers of item texts.
inline constexpr uint16_t kItemTextSize = 129;

// Window calls.
WindowHandle MakeControlHandle(WindowHandle window, uint8_t number, int16_t class_id);
// parent 0 makes a top-level window; colour -1 takes the window-background role. The new
// handle, or -1 (a half-made window that its class refused is destroyed again).
WindowHandle CreateWindow(int16_t class_id, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                          int16_t colour, uint8_t number, WindowHandle parent);
// The window of the handle's slot, or -1.
WindowHandle GetOwnerWindow(WindowHandle handle);
// rect: x1, y1, x2, y2 (a window's corners inclusive, a control's right and bottom one beyond).
int32_t GetWindowRect(WindowHandle handle, int16_t* rect);
// Answers its argument.
WindowHandle ActivateWindow(WindowHandle handle);
// The head of the ZOrderList: 0 when no window exists.
WindowHandle GetActiveWindow();
WindowHandle GetFocusControl(WindowHandle window);
// The next visible window below, the next control in table order: -1 when none.
WindowHandle GetNextWindow(WindowHandle handle);
WindowHandle GetNextControl(WindowHandle control);
int32_t MoveWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h);
int32_t ShowWindow(WindowHandle handle);
int32_t HideWindow(WindowHandle handle);
int32_t SetCapture(WindowHandle handle);
WindowHandle GetCapture();
int32_t SetWindowColours(WindowHandle handle, int16_t text, int16_t background);
// 0, or -1; the outputs mean something only for an existing window or control.
int32_t GetWindowColours(WindowHandle handle, int16_t* text, int16_t* background);
int32_t SetFrameColours(WindowHandle handle, int16_t active_frame, int16_t inactive_frame, int16_t active_title,
                        int16_t inactive_title);
int32_t GetFrameColours(WindowHandle handle, int16_t* active_frame, int16_t* inactive_frame, int16_t* active_title,
                        int16_t* inactive_title);
int32_t SetColourRoles(const ColourRoles* roles);
int32_t GetColourRoles(ColourRoles* roles);
int32_t SetWindowText(WindowHandle handle, int16_t slot, const char* text);
// At most capacity - 1 bytes and a terminator; 0, or -1 for an empty slot.
int32_t GetWindowText(WindowHandle handle, int16_t slot, char* buffer, uint16_t capacity);
int32_t InvalidateWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h);
int32_t SetWindowData(WindowHandle handle, int32_t value);
int32_t GetWindowData(WindowHandle handle, int32_t* value);
int32_t SetWindowStyle(WindowHandle handle, uint32_t style);
// 0 when nothing was found.
uint32_t GetWindowStyle(WindowHandle handle);
int32_t SetModalWindow(WindowHandle handle, uint16_t mode);
// flag 0 enables the menu bar, anything else disables it.
int32_t LockMenuBar(uint16_t flag);
int32_t EnableWindow(WindowHandle handle, uint16_t flag);
int32_t RepaintScreen();
WindowHandle FindControlByNumber(WindowHandle window, uint8_t number);

// Control calls.
int32_t SetSelectionRect(WindowHandle control, int16_t x, int16_t y, int16_t w, int16_t h);
int32_t GetSelectionRect(WindowHandle control, int16_t* x, int16_t* y, int16_t* w, int16_t* h);
int32_t GetSelectedRow(WindowHandle control, int16_t* row);
int32_t GetLastSelectedRow(WindowHandle control, int16_t* row);
int32_t SetScrollRange(WindowHandle control, int16_t step, int16_t total, int16_t page);
int32_t SetScrollPos(WindowHandle control, int16_t position);
int32_t GetScrollPos(WindowHandle control, int16_t* position);
int32_t AddControlString(WindowHandle control, const char* text);
// Non-zero: no such item.
int32_t GetListItemText(WindowHandle control, int16_t index, char* buffer, uint16_t capacity);
int32_t GetListItemState(WindowHandle control, int16_t index, ItemState* state);
int32_t SetControlText(WindowHandle control, const char* text);
int32_t GetControlText(WindowHandle control, char* buffer, uint16_t capacity);
int32_t ClearControl(WindowHandle control);
int32_t SetControlModified(WindowHandle control, uint16_t flag);
int32_t GetControlModified(WindowHandle control);

// Composite calls.
// Selects the first item equal to text as if the user had chosen it: its index, or -1.
int32_t SelectListItemByText(WindowHandle control, const char* text);
// The first selected item from 0 (resume 0) or from the index it answered last: its index
// with its text in out, or -1.
int32_t GetNextSelectedItem(WindowHandle control, int resume, char* out, uint16_t capacity);
// The menu bar's answer; -1 and nothing sent when a text is over 128 characters.
int32_t RequestLaunch(const char* directory, const char* program, const char* file, int16_t x, int16_t y);
// Whether a window lives is asked of the window manager, never of static data that a restart
// loses while the windows come back: a window in use, hidden ones included, with this very
// handle and the class.
bool WindowLives(WindowHandle window, int16_t class_id);
// Whether any window of the class is in use.
bool ClassHasWindow(int16_t class_id);
// Bit 0, 1, 2 for colour pairs 0, 1, 2.
uint8_t ColourToTextPlanes(ColourCode colour);

// Hands core the window system's calls (winsys::Install): delivery, invalidation, the active
// and next window, activation, and the mouse cursor's draw and erase for the main loop. Later parts of the window system add theirs here.
void InstallWindowCalls();
