// The window system's ids: the window manager service, the messages windows and controls
// receive, the window manager's requests, the style bits and the window system's classes.
// Constants only, so that core can name them without linking the window system.
#pragma once
#include <cstdint>

inline constexpr int16_t SVC_WINDOW = 8;

// Messages of windows and controls (MSG_CREATE 0, MSG_DESTROY 13, MSG_SAVE_STATE 25 and
// MSG_RESTORE_STATE 26 belong to every class and live with the bus).
inline constexpr uint16_t MSG_SET_COLOURS = 1;
inline constexpr uint16_t MSG_PAINT_ACTIVE = 2;
inline constexpr uint16_t MSG_TIMER = 3;
inline constexpr uint16_t MSG_MOVE = 4;
inline constexpr uint16_t MSG_SIZE = 5;
inline constexpr uint16_t MSG_MOUSE = 6;
inline constexpr uint16_t MSG_KEY = 7;
inline constexpr uint16_t MSG_FOCUS = 8;
inline constexpr uint16_t MSG_SET_TEXT = 9;
inline constexpr uint16_t MSG_GET_TEXT = 10;         // lparam -> TextBuffer
inline constexpr uint16_t MSG_GET_TEXT_LENGTH = 11;
inline constexpr uint16_t MSG_SHOW = 12;
inline constexpr uint16_t MSG_PAINT = 14;
inline constexpr uint16_t MSG_SCROLL = 15;
inline constexpr uint16_t MSG_SCROLL_NOTIFY = 16;
inline constexpr uint16_t MSG_GET_RECT = 22;
inline constexpr uint16_t MSG_QUERY_ACTIVATE = 29;
inline constexpr uint16_t MSG_PAINT_FAILED = 30;
inline constexpr uint16_t MSG_GET_COLOURS = 32;
inline constexpr uint16_t MSG_ENABLE = 35;
inline constexpr uint16_t MSG_DROP_ITEMS = 36;

// Requests of SVC_WINDOW.
inline constexpr uint16_t WND_CREATE = 0x4000;
inline constexpr uint16_t WND_GET_OWNER = 0x4004;
inline constexpr uint16_t WND_OWNER_AT_POINT = 0x4005;
inline constexpr uint16_t WND_GET_NEXT_WINDOW = 0x4006;
inline constexpr uint16_t WND_GET_NEXT_CONTROL = 0x4007;
inline constexpr uint16_t WND_ACTIVATE = 0x4008;
inline constexpr uint16_t WND_GET_ACTIVE = 0x4009;
inline constexpr uint16_t WND_GET_FOCUS_CONTROL = 0x400A;
inline constexpr uint16_t WND_SET_CAPTURE = 0x400B;
inline constexpr uint16_t WND_GET_CAPTURE = 0x400C;
inline constexpr uint16_t WND_SET_TEXT = 0x400D;
inline constexpr uint16_t WND_GET_TEXT = 0x400E;
inline constexpr uint16_t WND_GET_TABLES = 0x400F;
inline constexpr uint16_t WND_INVALIDATE = 0x4010;
inline constexpr uint16_t WND_SET_DATA = 0x4011;
inline constexpr uint16_t WND_GET_DATA = 0x4012;
inline constexpr uint16_t WND_SET_MODAL = 0x4013;
inline constexpr uint16_t WND_SETTINGS_CHANGED = 0x4014;
inline constexpr uint16_t WND_SET_COLOUR_ROLES = 0x4015;
inline constexpr uint16_t WND_GET_COLOUR_ROLES = 0x4016;
inline constexpr uint16_t WND_SET_STYLE = 0x4017;
inline constexpr uint16_t WND_GET_STYLE = 0x4018;
inline constexpr uint16_t WND_LAUNCH = 0x4019;
inline constexpr uint16_t WND_REQUEST_LAUNCH = 0x401A;
inline constexpr uint16_t WND_FIND_CONTROL = 0x401B;
inline constexpr uint16_t WND_KEYBOARD_MOVE = 0x401C;

// Requests and notifications of the controls.
inline constexpr uint16_t CTL_SET_SELECTION = 0x5000;
inline constexpr uint16_t CTL_GET_SELECTION = 0x5001;
inline constexpr uint16_t CTL_SET_MODIFIED = 0x5002;
inline constexpr uint16_t CTL_GET_MODIFIED = 0x5003;
inline constexpr uint16_t CTL_SET_MAX_LENGTH = 0x5004;
inline constexpr uint16_t CTL_GET_MAX_LENGTH = 0x5005;
inline constexpr uint16_t CTL_SET_ITEM_COUNT = 0x5006;
inline constexpr uint16_t CTL_GET_ITEM_COUNT = 0x5007;
inline constexpr uint16_t CTL_SET_BUFFER = 0x500A;
inline constexpr uint16_t CTL_GET_BUFFER = 0x500B;
inline constexpr uint16_t CTL_ADD_STRING = 0x500C;
inline constexpr uint16_t CTL_INSERT_STRING = 0x500D;
inline constexpr uint16_t CTL_DELETE_STRING = 0x500E;
inline constexpr uint16_t CTL_CLEAR = 0x500F;
inline constexpr uint16_t CTL_SELECT_STRING = 0x5010;
inline constexpr uint16_t CTL_GET_STRING = 0x5011;  // wparam index, lparam -> TextBuffer
inline constexpr uint16_t CTL_SELECTION_CHANGED = 0x5012;
inline constexpr uint16_t CTL_TEXT_CHANGED = 0x5014;
inline constexpr uint16_t CTL_DOUBLE_CLICKED = 0x5018;
inline constexpr uint16_t CTL_PRESSED = 0x5019;
inline constexpr uint16_t CTL_CLICKED = 0x501A;
inline constexpr uint16_t CTL_DRAGGED = 0x501B;
inline constexpr uint16_t CTL_SET_SCROLL_RANGE = 0x501C;
inline constexpr uint16_t CTL_SET_SCROLL_POS = 0x501D;
inline constexpr uint16_t CTL_GET_SCROLL_POS = 0x501E;
inline constexpr uint16_t CTL_GET_ITEM_STATE = 0x501F;
inline constexpr uint16_t CTL_FOCUS_GAINED = 0x5020;
inline constexpr uint16_t CTL_FOCUS_LOST = 0x5021;

// WindowStyle bits; for a control only WS_VISIBLE is the window manager's.
inline constexpr uint32_t WS_VISIBLE = 0x1;
inline constexpr uint32_t WS_OWN_FRAME = 0x2;
inline constexpr uint32_t WS_NO_RESIZE = 0x4;
inline constexpr uint32_t WS_NO_MOVE = 0x8;
inline constexpr uint32_t WS_DRAG_ANYWHERE = 0x10;

// Record states.
inline constexpr uint16_t kWindowFree = 0;
inline constexpr uint16_t kWindowVisible = 1;
inline constexpr uint16_t kWindowHidden = 2;

// The window system's classes.
inline constexpr int16_t CLS_CHECK_BOX = 257;
inline constexpr int16_t CLS_RADIO_BUTTON = 258;
inline constexpr int16_t CLS_LABEL = 259;
inline constexpr int16_t CLS_EDIT_FIELD = 260;
inline constexpr int16_t CLS_COMBO_BOX = 261;
inline constexpr int16_t CLS_LIST_BOX = 262;
inline constexpr int16_t CLS_BUTTON = 263;
inline constexpr int16_t CLS_VSCROLL_BAR = 268;
inline constexpr int16_t CLS_HSCROLL_BAR = 269;
inline constexpr int16_t CLS_PANEL = 271;
inline constexpr int16_t CLS_CHILD_VSCROLL_BAR = 281;
inline constexpr int16_t CLS_CHILD_HSCROLL_BAR = 282;
inline constexpr int16_t CLS_DIALOG = 768;
inline constexpr int16_t CLS_CLOSE_BOX = 1025;

// The dialogs' close box always has this control number.
inline constexpr uint8_t kCloseBoxNumber = 255;

// Dialog and message-box results; the box's buttons carry them as their control numbers.
inline constexpr int16_t ID_OK = 1;
inline constexpr int16_t ID_YES = 2;
inline constexpr int16_t ID_NO = 3;
inline constexpr int16_t ID_CANCEL = 4;

// Message-box flags: its buttons (MB_YES or MB_NO alone makes both) and its input line.
inline constexpr uint16_t MB_OK = 0x01;
inline constexpr uint16_t MB_YES = 0x02;
inline constexpr uint16_t MB_NO = 0x04;
inline constexpr uint16_t MB_CANCEL = 0x08;
inline constexpr uint16_t MB_INPUT = 0x10;

// To a dialog or message box: wparam becomes the result word.
inline constexpr uint16_t DLG_SET_RESULT = 0x4300;
