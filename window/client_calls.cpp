/*
 * Wraps the messages of windows and controls in plain functions. Calls served by the window
 * manager run through ToWindowManager, with Request, AskHandle and NextHandle layered on it, while
 * control calls go to the control itself through SendMessage. Request records live in the frame of
 * the function that fills them, so the receiver has to write its answer before the send returns.
 * The composite calls towards the end are built from the simpler ones and count list rows as 16
 * pixels high. The resume index of GetNextSelectedItem is the one value kept here between calls.
 */
#include "window/client_calls.h"

#include <algorithm>
#include <cstring>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/window_hooks.h"
#include "window/dialogs.h"
#include "window/mouse_cursor.h"

namespace {

// Addresses instance 0 of SVC_WINDOW, the service itself, so the window meant travels in wparam,
// in lparam or inside the record. The five zeros are the rectangle and colour places of the
// message, which these requests leave unused.
int32_t ToWindowManager(uint16_t message, uint16_t wparam, LParam lparam) {
  return SendToClass(SVC_WINDOW, 0, message, 0, 0, 0, 0, 0, wparam, lparam);
}

template <typename T>
int32_t Request(uint16_t message, T* record, uint16_t wparam = 0) {
  return ToWindowManager(message, wparam, PtrToLParam(record));
}

// For questions whose whole answer is one handle: lparam points at out, and wparam carries the
// high word of the handle asked about, or 0 when the question names no window.
WindowHandle AskHandle(uint16_t message, uint16_t wparam) {
  WindowHandle out = -1;
  Request(message, &out, wparam);
  return out;
}

// The record carries the starting handle in and the neighbour out; out is a separate field, so a
// request without an answer gives -1 and not the starting handle.
WindowHandle NextHandle(uint16_t message, WindowHandle handle) {
  NextHandleRequest request{handle, -1};
  Request(message, &request);
  return request.out;
}

// Fields of a ColourRequest that a set leaves as they are.
constexpr int16_t kKeep = -1;

// Starts each colour at kKeep, so a field the window manager does not write reads -1, and narrows
// the send's answer to kDone or kFailed for both colour getters.
int32_t GetColours(WindowHandle handle, ColourRequest* request) {
  *request = {handle, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
  return Request(MSG_GET_COLOURS, request) == kDone ? kDone : kFailed;
}

// The control writes x, y, w, h in pixels. With the rectangle preset, rect[1] == -1 tells the
// callers that nothing is selected or that nobody wrote an answer.
int32_t GetSelection(WindowHandle control, int16_t* rect) {
  std::fill(rect, rect + 4, int16_t{-1});
  return SendMessage(control, CTL_GET_SELECTION, 0, PtrToLParam(rect));
}

int32_t SendText(WindowHandle control, uint16_t message, uint16_t wparam, char* buffer, uint16_t capacity) {
  // Makes the buffer read as an empty string if the receiver writes nothing. With capacity 0 there
  // is no byte to write, so the buffer is left alone.
  if (capacity > 0) buffer[0] = '\0';
  TextBuffer text{buffer, capacity};
  return SendMessage(control, message, wparam, PtrToLParam(&text));
}

// GetNextSelectedItem's place, for the whole program.
int g_next_selected = 0;

bool CopyLaunchField(char* field, const char* text) {
  const char* s = text ? text : "";
  // The comparison leaves room for the terminator: 128 characters fill the 129 bytes exactly, 129
  // are refused before anything is copied. A null text counts as an empty one.
  if (std::strlen(s) >= kLaunchFieldSize) return false;
  std::strcpy(field, s);
  return true;
}

// GetActiveWindow answers 0 when no window exists, whereas the callers in core get the -1 that the
// other handle calls use for none.
WindowHandle ActiveWindowOrNone() {
  const WindowHandle head = GetActiveWindow();
  return head == 0 ? -1 : head;
}

}  // namespace

// A control shares the slot byte of its window and differs in the low byte of the high word and in
// the class. A window with high word 0x0300 and number 5 gives high word 0x0305, with class_id in
// the low word. Whatever number the given handle carried is masked out, so a control's handle
// serves as well as its window's.
WindowHandle MakeControlHandle(WindowHandle window, uint8_t number, int16_t class_id) {
  return static_cast<WindowHandle>(
      MakeLParam(static_cast<uint16_t>(class_id), static_cast<uint16_t>((HiWord(window) & 0xFF00) | number)));
}

WindowHandle CreateWindow(int16_t class_id, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                          int16_t colour, uint8_t number, WindowHandle parent) {
  // The record takes the slot byte of the parent and not its handle, so a control may be passed as
  // parent and its window's slot is used.
  const auto parent_field = static_cast<uint16_t>(parent == 0 ? 0 : HandleSlotByte(parent));
  CreateWindowRequest request{number, parent_field, class_id, x, y, w, h, 0,
                              colour, -1, style};
  // The new handle comes back in the record, not in the answer. That lets a refused creation still
  // name the half-made window, while a handle of -1 means that there is nothing to destroy.
  const int32_t answer = Request(WND_CREATE, &request);
  if (answer == kDone) return request.handle;
  // The class refused MSG_CREATE: the record stands and is destroyed here.
  if (answer == kFailed && request.handle != -1) DestroyWindow(request.handle);
  return -1;
}

WindowHandle GetOwnerWindow(WindowHandle handle) { return AskHandle(WND_GET_OWNER, HiWord(handle)); }

int32_t GetWindowRect(WindowHandle handle, int16_t* rect) {
  return ToWindowManager(MSG_GET_RECT, HiWord(handle), PtrToLParam(rect));
}

WindowHandle ActivateWindow(WindowHandle handle) {
  ToWindowManager(WND_ACTIVATE, 0, handle);
  return handle;
}

WindowHandle GetActiveWindow() { return AskHandle(WND_GET_ACTIVE, 0); }

WindowHandle GetFocusControl(WindowHandle window) { return AskHandle(WND_GET_FOCUS_CONTROL, HiWord(window)); }

WindowHandle GetNextWindow(WindowHandle handle) { return NextHandle(WND_GET_NEXT_WINDOW, handle); }

WindowHandle GetNextControl(WindowHandle control) { return NextHandle(WND_GET_NEXT_CONTROL, control); }

int32_t MoveWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h) {
  WindowRectRequest request{handle, x, y, w, h};
  return Request(MSG_MOVE, &request);
}

// Showing and hiding are the same message; wparam 1 shows and 0 hides.
int32_t ShowWindow(WindowHandle handle) { return ToWindowManager(MSG_SHOW, 1, handle); }

int32_t HideWindow(WindowHandle handle) { return ToWindowManager(MSG_SHOW, 0, handle); }

int32_t SetCapture(WindowHandle handle) { return ToWindowManager(WND_SET_CAPTURE, 0, handle); }

WindowHandle GetCapture() { return AskHandle(WND_GET_CAPTURE, 0); }

// The four frame and title colours go out as kKeep and so stay unchanged. Passing -1 for text or
// background keeps that colour in the same way.
int32_t SetWindowColours(WindowHandle handle, int16_t text, int16_t background) {
  ColourRequest request{handle, text, background, kKeep, kKeep, kKeep, kKeep};
  return Request(MSG_SET_COLOURS, &request);
}

int32_t GetWindowColours(WindowHandle handle, int16_t* text, int16_t* background) {
  ColourRequest request;
  // On failure the outputs are not touched, so a caller's earlier values survive.
  if (GetColours(handle, &request) != kDone) return kFailed;
  *text = request.text;
  *background = request.background;
  return kDone;
}

int32_t SetFrameColours(WindowHandle handle, int16_t active_frame, int16_t inactive_frame, int16_t active_title,
                        int16_t inactive_title) {
  // The counterpart of SetWindowColours: here text and background are the fields kept.
  ColourRequest request{handle, kKeep, kKeep, active_frame, inactive_frame, active_title, inactive_title};
  return Request(MSG_SET_COLOURS, &request);
}

int32_t GetFrameColours(WindowHandle handle, int16_t* active_frame, int16_t* inactive_frame, int16_t* active_title,
                        int16_t* inactive_title) {
  ColourRequest request;
  if (GetColours(handle, &request) != kDone) return kFailed;
  *active_frame = request.active_frame;
  *inactive_frame = request.inactive_frame;
  *active_title = request.active_title;
  *inactive_title = request.inactive_title;
  return kDone;
}

int32_t SetColourRoles(const ColourRoles* roles) {
  return ToWindowManager(WND_SET_COLOUR_ROLES, 0, PtrToLParam(roles)) == kDone ? kDone : kFailed;
}

int32_t GetColourRoles(ColourRoles* roles) {
  return Request(WND_GET_COLOUR_ROLES, roles) == kDone ? kDone : kFailed;
}

int32_t SetWindowText(WindowHandle handle, int16_t slot, const char* text) {
  // The record serves both directions: a set fills the source text and leaves the buffer null with
  // length 0. The outcome is read from result, which stays -1 if the request was not handled.
  TextSlotRequest request{handle, slot, text, nullptr, 0, -1};
  Request(WND_SET_TEXT, &request);
  return request.result;
}

int32_t GetWindowText(WindowHandle handle, int16_t slot, char* buffer, uint16_t capacity) {
  // Besides having no room for a terminator, a capacity of 0 would turn capacity - 1 into 65535 in
  // the 16-bit field. With capacity 129 the record says 128, and the terminator lands at
  // buffer[128] at the latest.
  if (capacity == 0) return kFailed;
  // The window manager writes its terminator at buffer[length].
  TextSlotRequest request{handle, slot, nullptr, buffer, static_cast<uint16_t>(capacity - 1), -1};
  Request(WND_GET_TEXT, &request);
  return request.result;
}

int32_t InvalidateWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h) {
  WindowRectRequest request{handle, x, y, w, h};
  return Request(WND_INVALIDATE, &request);
}

int32_t SetWindowData(WindowHandle handle, int32_t value) {
  ValueRequest request{handle, value, -1};
  Request(WND_SET_DATA, &request);
  return request.result;
}

// A stored value of -1 looks the same as no answer in *value, so callers have to go by the
// returned result.
int32_t GetWindowData(WindowHandle handle, int32_t* value) {
  ValueRequest request{handle, -1, -1};
  Request(WND_GET_DATA, &request);
  *value = request.value;
  return request.result;
}

int32_t SetWindowStyle(WindowHandle handle, uint32_t style) {
  ValueRequest request{handle, static_cast<int32_t>(style), -1};
  Request(WND_SET_STYLE, &request);
  return request.result;
}

uint32_t GetWindowStyle(WindowHandle handle) {
  ValueRequest request{handle, -1, -1};
  // Both the send and the record's own result must be kDone before value is taken as a style;
  // otherwise the preset -1 would read as a style with every bit set.
  if (Request(WND_GET_STYLE, &request) != kDone || request.result != kDone) return 0;
  return static_cast<uint32_t>(request.value);
}

int32_t SetModalWindow(WindowHandle handle, uint16_t mode) {
  ToWindowManager(WND_SET_MODAL, mode, handle);
  return kDone;
}

int32_t LockMenuBar(uint16_t flag) {
  // MSG_ENABLE takes 1 for enabled, the reverse of this call's flag, hence the inversion. Instance
  // 0 addresses the menu bar's class and needs no window handle.
  SendToClass(CLS_MENU_BAR, 0, MSG_ENABLE, 0, 0, 0, 0, 0, flag == 0 ? 1 : 0, 0);
  return kDone;
}

int32_t EnableWindow(WindowHandle handle, uint16_t flag) { return SendMessage(handle, MSG_ENABLE, flag, 0); }

int32_t RepaintScreen() { return ToWindowManager(MSG_PAINT_ACTIVE, 0, 0); }

WindowHandle FindControlByNumber(WindowHandle window, uint8_t number) {
  FindControlRequest request{window, number, -1};
  Request(WND_FIND_CONTROL, &request);
  return request.out;
}

int32_t SetSelectionRect(WindowHandle control, int16_t x, int16_t y, int16_t w, int16_t h) {
  int16_t rect[4] = {x, y, w, h};
  return SendMessage(control, CTL_SET_SELECTION, 0, PtrToLParam(rect));
}

int32_t GetSelectionRect(WindowHandle control, int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  int16_t rect[4];
  const int32_t answer = GetSelection(control, rect);
  if (answer == kDone) {
    *x = rect[0];
    *y = rect[1];
    *w = rect[2];
    *h = rect[3];
  }
  return answer;
}

// Row n starts at pixel 16 * n, so a selection with y 48 is row 3. The -1 of an empty selection is
// tested first because -1 / 16 would give 0, the first row.
int32_t GetSelectedRow(WindowHandle control, int16_t* row) {
  int16_t rect[4];
  const int32_t answer = GetSelection(control, rect);
  *row = rect[1] == -1 ? int16_t{-1} : static_cast<int16_t>(rect[1] / 16);
  return answer;
}

int32_t GetLastSelectedRow(WindowHandle control, int16_t* row) {
  int16_t rect[4];
  const int32_t answer = GetSelection(control, rect);
  // The last pixel line of the selection is y + h - 1: with y 32 and h 48 that is 79, row 4, so
  // rows 2 to 4 are selected.
  if (answer == kDone) *row = static_cast<int16_t>((rect[1] + rect[3] - 1) / 16);
  return answer;
}

int32_t SetScrollRange(WindowHandle control, int16_t step, int16_t total, int16_t page) {
  ScrollRange range{step, total, page};
  return SendMessage(control, CTL_SET_SCROLL_RANGE, 0, PtrToLParam(&range));
}

int32_t SetScrollPos(WindowHandle control, int16_t position) {
  return SendMessage(control, CTL_SET_SCROLL_POS, static_cast<uint16_t>(position), 0);
}

int32_t GetScrollPos(WindowHandle control, int16_t* position) {
  *position = -1;
  return SendMessage(control, CTL_GET_SCROLL_POS, 0, PtrToLParam(position));
}

int32_t AddControlString(WindowHandle control, const char* text) {
  return SendMessage(control, CTL_ADD_STRING, 0, PtrToLParam(text));
}

int32_t GetListItemText(WindowHandle control, int16_t index, char* buffer, uint16_t capacity) {
  return SendText(control, CTL_GET_STRING, static_cast<uint16_t>(index), buffer, capacity);
}

int32_t GetListItemState(WindowHandle control, int16_t index, ItemState* state) {
  return SendMessage(control, CTL_GET_ITEM_STATE, static_cast<uint16_t>(index), PtrToLParam(state));
}

int32_t SetControlText(WindowHandle control, const char* text) {
  // Anything but kFailed counts as success, so a caller sees just the two values whatever else the
  // control answers.
  return SendMessage(control, MSG_SET_TEXT, 0, PtrToLParam(text)) == kFailed ? kFailed : kDone;
}

int32_t GetControlText(WindowHandle control, char* buffer, uint16_t capacity) {
  return SendText(control, MSG_GET_TEXT, 0, buffer, capacity) == kFailed ? kFailed : kDone;
}

int32_t ClearControl(WindowHandle control) { return SendMessage(control, CTL_CLEAR, 0, 0); }

int32_t SetControlModified(WindowHandle control, uint16_t flag) {
  return SendMessage(control, CTL_SET_MODIFIED, flag, 0);
}

// Zero also stands for a control that does not answer. Test the result for non-zero, since a combo
// box answers with its flag bit and not necessarily with 1.
int32_t GetControlModified(WindowHandle control) {
  int16_t modified = 0;
  SendMessage(control, CTL_GET_MODIFIED, 0, PtrToLParam(&modified));
  return modified;
}

int32_t SelectListItemByText(WindowHandle control, const char* text) {
  char item[kItemTextSize];
  for (int16_t index = 0; index < INT16_MAX; ++index) {
    // The first index without an item ends the search, so the list's length need not be known.
    // Items are fetched into 129 bytes, and a text of more than 128 characters therefore finds no
    // match.
    if (GetListItemText(control, index, item, sizeof item) != kDone) return -1;
    if (std::strcmp(item, text) != 0) continue;
    // The row is marked first because the receiver of CTL_SELECTION_CHANGED reads the selection
    // back: a combo box fetches the marked item from its list and, with wparam 1, closes its
    // drop-down.
    SetSelectionRect(control, 0, static_cast<int16_t>(index * 16), 0, 16);
    SendMessage(control, CTL_SELECTION_CHANGED, 1, control);
    return index;
  }
  return -1;
}

int32_t GetNextSelectedItem(WindowHandle control, int resume, char* out, uint16_t capacity) {
  // A resumed scan starts at the last answered index itself, not after it. An item that is still
  // selected there is answered again, so the caller has to unmark or remove it first. The index is
  // shared by all lists, so finish one scan before starting another.
  for (int index = resume == 0 ? 0 : g_next_selected; index < INT16_MAX; ++index) {
    // Cleared for each item, so a state left unwritten cannot carry over from the item before.
    ItemState state{0, 0};
    if (GetListItemState(control, static_cast<int16_t>(index), &state) != kDone) return -1;
    if (state.selected != 1) continue;
    GetListItemText(control, static_cast<int16_t>(index), out, capacity);
    g_next_selected = index;
    return index;
  }
  return -1;
}

int32_t RequestLaunch(const char* directory, const char* program, const char* file, int16_t x, int16_t y) {
  LaunchRequest request;
  // The three fields are checked and copied before anything is sent, so an overlong text leaves
  // the click position unchanged too.
  if (!CopyLaunchField(request.directory, directory) || !CopyLaunchField(request.program, program) ||
      !CopyLaunchField(request.file, file))
    return kFailed;
  // The click position is set ahead of the launch, with y in the low word and x in the high word.
  SendToClass(SVC_INPUT, 0, EVT_SET_CLICK_POS, 0, 0, 0, 0, 0, 0,
              MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  return SendToClass(CLS_MENU_BAR, 0, MENU_LAUNCH, 0, 0, 0, 0, 0, 0, PtrToLParam(&request));
}

bool WindowLives(WindowHandle window, int16_t class_id) {
  // The number must be 0 because a control's handle has its window's slot but is no window. The
  // owner lookup comes last and costs a message; it must give back this same handle, which fails
  // once the slot is free or holds a window of another class.
  return HandleClass(window) == class_id && HandleNumber(window) == 0 && GetOwnerWindow(window) == window;
}

bool ClassHasWindow(int16_t class_id) {
  for (int slot = 0; slot < kWindowSlots; ++slot)
    if (WindowLives(MakeWindowHandle(class_id, slot, 0), class_id))
      return true;
  return false;
}

uint8_t ColourToTextPlanes(ColourCode colour) {
  // Each pair of bits that is not zero sets one plane: 0x14 has pair 0 empty and pairs 1 and 2 in
  // use, giving 2 + 4 = 6.
  return static_cast<uint8_t>(((colour & 0x03) ? 1 : 0) | ((colour & 0x0C) ? 2 : 0) | ((colour & 0x30) ? 4 : 0));
}

void InstallWindowCalls() {
  winsys::Calls calls{};
  calls.message_box = MessageBox;
  calls.send_message = SendMessage;
  calls.invalidate_window = InvalidateWindow;
  // The wrapper is installed here, not GetActiveWindow, so that core is given -1 for no window.
  calls.get_active_window = ActiveWindowOrNone;
  calls.get_next_window = GetNextWindow;
  calls.activate_window = ActivateWindow;
  calls.update_mouse_cursor = UpdateMouseCursor;
  calls.erase_mouse_cursor = EraseMouseCursor;
  winsys::Install(calls);
}
