/*
 * Runs the menu bar at the top of the screen, its clock and its five titles through two window
 * procedures. A press on a title makes it send itself MENU_OPEN; the title fills a request and
 * passes it to the bar, which opens a pulldown, and MENU_DONE lets the bar open the next one. A
 * chosen item comes back as MENU_COMMAND and is carried out, as is one found by a shortcut. Both
 * procedures share the state in g_bar and g_titles, which class creation resets, so the class must
 * be created before its windows. Save and restore carry the handles across a launch.
 */
#include "shell/menu_bar.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/device_layer.h"
#include "core/file_service.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/exit_and_version.h"
#include "shell/file_op_dialogs.h"
#include "shell/folder_class.h"
#include "shell/late_calls.h"
#include "shell/launch.h"
#include "shell/pulldown.h"
#include "shell/shell_variant.h"
#include "shell/user_menus.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/delivery.h"
#include "window/shadows.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"
#include "window/window_records.h"
#include "window/zoom.h"

namespace {

constexpr TextColour kClockColour = 7;
constexpr int16_t kBarWidth = 640;
constexpr int16_t kBarHeight = 16;

// The arrays are indexed by the title's control number less one. The request lives here and not on
// the stack because its address travels in messages that are handled after the title's own handler
// has returned.
struct TitleState {
  std::array<const MenuItem*, kTitleCount> row;
  std::array<int16_t, kTitleCount> open;
  std::array<int16_t, kTitleCount> pressed;
  // The title last asked to open, set even when that title is shut; -1 when there is none.
  WindowHandle open_title;
  // The title a drag has just left, which still has to get its MENU_DONE; 0 when there is none.
  WindowHandle handed_from;
  OpenMenuRequest request;
};

MenuBarState g_bar;
TitleState g_titles;

// ---------------------------------------------------------------------------------------------
// The bar.

int32_t InitialiseClass() {
  g_bar = MenuBarState{};
  g_bar.enabled = 1;
  g_bar.text_colour = 0xFF;
  ResetMenuBlocks();
  ResetShortcuts();
  // Both classes are registered before their MSG_CREATE is sent, and before BuildTitles or OnOpen
  // creates windows of them.
  RegisterClassProc(CLS_MENU_TITLE, -1, MenuTitleProc);
  SendToClass(CLS_MENU_TITLE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_PULLDOWN, -1, PulldownProc);
  SendToClass(CLS_PULLDOWN, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  // Set before a bar window exists, because creating the bar reloads the menus, which goes through
  // kReadWinMenuKeys.
  SetLateCall(LateCall::kConfirmExit, [](LParam) { return ConfirmExit(); });
  SetLateCall(LateCall::kShowVersionBox, [](LParam) { return ShowVersionBox(); });
  SetLateCall(LateCall::kRestoreFromDustDialog, [](LParam) -> int32_t { return RestoreFromDustDialog(); });
  SetLateCall(LateCall::kReadWinMenuKeys, [](LParam) { return ReadWinMenuKeys(); });

  char value[kIniPathSize] = "";
  // The values for a missing FONT or one that does not begin with "GRP".
  g_bar.row_margin = 16;
  g_bar.painter = 2;
  if (ReadIniValue("SYSTEM", "FONT", value, sizeof value) == 0 && std::string_view(value).starts_with("GRP")) {
    g_bar.row_margin = 8;
    g_bar.painter = 1;
  }

  char work[kIniPathSize] = "";
  if (ReadIniValue("WORK", "WORKPATH", work, sizeof work) != 0) work[0] = '\0';
  const int n = std::snprintf(g_bar.def_path, sizeof g_bar.def_path, "%s%s", work, kMenuItemDefName);
  // snprintf answers the length it needed, so a value at or above the buffer size means a cut
  // path, and the class creation fails.
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_bar.def_path) return kFailed;
  // Saves the menus while they are still as ResetMenuBlocks left them, before the user's menus are
  // read. ReloadMenus takes its clean copy from this file.
  if (WriteMenuItemDef(g_bar.def_path) != kDone) return kFailed;

  // Emptied because the buffer was last used for FONT; without AFTERIMAGE the comparison then sees
  // "" and gives 0.
  value[0] = '\0';
  ReadIniValue("SYSTEM", "AFTERIMAGE", value, sizeof value);
  g_bar.after_image = std::string_view(value) == "ON" ? 1 : 0;
  SetZoomAfterimage(g_bar.after_image != 0);
  return kDone;
}

// Turns the window's corners into a position and a size. The corners are inclusive, hence the + 1:
// 0 to 639 is a width of 640. On false the outputs are untouched.
bool BarRect(int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  int16_t rect[4];
  if (GetWindowRect(g_bar.self, rect) != kDone) return false;
  *x = rect[0];
  *y = rect[1];
  *w = static_cast<int16_t>(rect[2] - rect[0] + 1);
  *h = static_cast<int16_t>(rect[3] - rect[1] + 1);
  return true;
}

void DrawClock() {
  char date[11], time[9];
  int16_t x, y, w, h;
  if (!BarRect(&x, &y, &w, &h) || !FormatClock(date, time)) return;
  // With the bar at 0 and 640 wide, the date starts at 480 and the time at 568. At 8 pixels a
  // character the ten of the date end before 560, which leaves one column between them.
  GfxDrawText(g_bar.self, static_cast<int16_t>(x + w - 160), y, date, kClockColour);
  GfxDrawText(g_bar.self, static_cast<int16_t>(x + w - 72), y, time, kClockColour);
}

void ApplyColours() {
  ColourRoles roles = kInitialRoles;
  GetColourRoles(&roles);
  // Stored before the window colours are set, because the titles take their text colour from g_bar
  // when they are coloured and painted.
  g_bar.text_colour = static_cast<ColourCode>(roles[8]);
  SetWindowColours(g_bar.self, g_bar.text_colour, roles[7]);
  InvalidateWindow(g_bar.self, 0, 0, 0, 0);
}

// The built-in menus put back from the clean copy, then the user's menus and keys read again.
void ReloadMenus() {
  char work[kIniPathSize] = "";
  if (ReadIniValue("WORK", "WORKPATH", work, sizeof work) != 0) work[0] = '\0';
  const int n = std::snprintf(g_bar.def_path, sizeof g_bar.def_path, "%s%s", work, kMenuItemDefName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_bar.def_path)
    ResetMenuBlocks();
  else
    ReadMenuItemDef(g_bar.def_path);
  // Cleared before the keys are read again, so shortcuts of the previous reading do not linger
  // beside the new ones.
  ResetShortcuts();
  // The error is queued instead of shown here, since this also runs inside the bar's creation; the
  // box comes when the queue is served.
  if (CallLate(LateCall::kReadWinMenuKeys) == kFailed) QueueMessage(g_bar.self, MENUBAR_MEMORY_ERROR, 0, 0);
}

// wparam 0 stands for the colours and 1 for the menus; other values are passed on.
int32_t OnSettingsChanged(uint16_t wparam) {
  if (wparam == 0) {
    ApplyColours();
    return kDone;
  }
  if (wparam != 1) return kPassOn;
  ReloadMenus();
  return kDone;
}

int32_t OnWindowCreated(WindowHandle self) {
  // Stored first, because the two settings messages below work on g_bar.self.
  g_bar.self = self;
  SendMessage(self, WND_SETTINGS_CHANGED, 0, 0);
  SendMessage(self, WND_SETTINGS_CHANGED, 1, 0);
  AddTimer(self, kClockTimerId, kClockTicks);
  // Queued, so the titles are made after the creation message has been answered, from the menus
  // that the second settings message has just read.
  QueueMessage(self, MENUBAR_BUILD_TITLES, 0, 0);
  return kDone;
}

void BuildTitles() {
  int16_t x, y, w, h;
  if (!BarRect(&x, &y, &w, &h)) return;
  int16_t text = 0, colour = 0;
  GetWindowColours(g_bar.self, &text, &colour);
  // Counts in columns of 8 pixels. A title of n characters is n + 2 columns wide and is followed
  // by one free column: a 4-character title starts at x + 8, is 48 wide, and the next one starts
  // at x + 64.
  int column = 1;
  MainMenu& menu = TheMainMenu();
  for (int i = 0; i < kTitleCount && menu.top_level[i].type != kItemEnd; ++i) {
    const MenuItem& row = menu.top_level[i];
    const int n = row.text ? static_cast<int>(std::strlen(row.text)) : 0;
    const WindowHandle title =
        CreateWindow(CLS_MENU_TITLE, WS_OWN_FRAME, static_cast<int16_t>(x + 8 * column), y,
                     static_cast<int16_t>((n + 2) * 8), h, colour, static_cast<uint8_t>(i + 1), g_bar.self);
    // A title that could not be created is remembered as 0, which later loops skip, but its
    // columns stay reserved.
    g_bar.titles[i] = title == kFailed ? 0 : title;
    if (title != kFailed) {
      // The row is handed over before the title is shown, so its first painting already has the
      // text.
      SendMessage(title, MENU_SET_ITEMS, 0, PtrToLParam(&row));
      ShowWindow(title);
    }
    column += n + 3;
  }
  InvalidateWindow(0, x, y, w, h);
}

int32_t OnOpen(const MessageFrame& f) {
  const auto* request = LParamToPtr<const OpenMenuRequest>(f.lparam);
  if (g_bar.opening || !g_bar.enabled) return kDone;
  // Nothing to show (the Window title before anyone answers it), or no pulldowns yet.
  if (!request || !request->table || !ClassHasProc(CLS_PULLDOWN)) return kDone;
  // Stays set until MENU_DONE clears it; until then further MENU_OPEN messages are answered
  // without opening a second pulldown.
  g_bar.opening = 1;
  const WindowHandle pulldown = CreateWindow(CLS_PULLDOWN, WS_OWN_FRAME, request->x, request->y, 64, 64, f.e, 0, 0);
  if (pulldown == kFailed) return kDone;
  // The items go in while the pulldown is still hidden, so it does not appear empty.
  SendMessage(pulldown, MENU_SET_ITEMS, 0, PtrToLParam(request->table));
  ShowWindow(pulldown);
  return kDone;
}

void CarryOut(const MenuItem* item) {
  if (!item) return;
  // The pulldowns are closed and the zoom point is handed over before the command runs, since the
  // command may open windows or start a launch.
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  SendToClass(CLS_FOLDER, 0, FOLDER_SET_ZOOM_POINT, 0, 0, 0, 0, 0, 0,
              MakeLParam(static_cast<uint16_t>(g_bar.zoom_y), static_cast<uint16_t>(g_bar.zoom_x)));
  // The receiver is chosen in a fixed order: a late call first, then a target, then the active
  // window.
  if (item->callback != LateCall::kNone) {
    // The late call gets a pointer to an empty text that lives until CallLate returns.
    char empty[1] = "";
    CallLate(item->callback, PtrToLParam(empty));
    return;
  }
  if (item->target != 0) {
    // A target whose high word is 0 is a class number and goes to the class; anything else is a
    // window handle.
    if (HiWord(item->target) == 0)
      SendToClass(static_cast<int16_t>(LoWord(item->target)), 0, item->message, 0, 0, 0, 0, 0, item->wparam,
                  item->lparam);
    else
      SendMessage(static_cast<WindowHandle>(item->target), item->message, item->wparam, item->lparam);
    return;
  }
  WindowHandle target = GetActiveWindow();
  // The bar itself may be active, as after a shortcut, so the command then goes to the window
  // right below it.
  if (target == g_bar.self) target = GetNextWindow(target);
  if (target == 0 || target == kFailed) return;
  SendMessage(target, item->message, item->wparam, item->lparam);
}

// Answers kPassOn when the key is not the bar's, so that others can have it, and kDone when it has
// been used up.
int32_t OnShortcut(uint16_t key, LParam shift_state) {
  if (g_bar.self == 0) return kPassOn;
  const MainMenu& menu = TheMainMenu();
  // Shift state bits outside the mask are dropped, so they cannot keep a shortcut from matching.
  const uint32_t shift = LoWord(shift_state) & kShortcutShiftMask;
  const MenuShortcut* found = nullptr;
  for (int i = 0; i < menu.shortcut_count && i < kShortcutRows; ++i) {
    const MenuShortcut& s = menu.shortcuts[i];
    // Key 0 is a row whose key name was not understood: no press matches it.
    if (s.key != 0 && s.key == key && s.modifiers == shift && (s.modifiers >> 16) == 0) {
      found = &s;
      break;
    }
  }
  if (!found) return kPassOn;
  // A row without an item starts a keyboard move with its index. This comes before the enabled
  // test, so it works with the bar disabled too.
  if (!found->item) {
    SendToClass(SVC_WINDOW, 0, WND_KEYBOARD_MOVE, 0, 0, 0, 0, 0, found->index, 0);
    return kDone;
  }
  if (!g_bar.enabled) return kPassOn;
  // A shortcut whose item is not a command is swallowed: the key is used up and nothing runs.
  if (found->item->type != kItemCommand) return kDone;
  const MenuItem* item = found->item;
  int16_t rect[4];
  // For a row with an item, index is the title's control number, and the zoom starts at that
  // title. If it has no rectangle, the previous zoom point stays.
  if (GetWindowRect(FindControlByNumber(g_bar.self, found->index), rect) == kDone) {
    g_bar.zoom_x = static_cast<int16_t>(rect[0] + 24);
    g_bar.zoom_y = static_cast<int16_t>(rect[1] + 8);
  }
  // Makes the bar active as a click on it would, so CarryOut sends a command without a target to
  // the window below.
  ActivateWindow(g_bar.self);
  SendMessage(g_bar.self, MENU_COMMAND, 0, PtrToLParam(item));
  return kDone;
}

// Past the last title or before the first: the folder menu of the topmost folder or desktop.
void OpenFolderMenu() {
  // Walks from the active window downwards and stops at the first folder or desktop.
  for (WindowHandle w = GetActiveWindow(); w != 0 && w != kFailed; w = GetNextWindow(w)) {
    const int16_t cls = HandleClass(w);
    if (cls != CLS_FOLDER && cls != CLS_DESKTOP) continue;
    int16_t rect[4], text = 0, background = 0;
    if (GetWindowRect(w, rect) != kDone) return;
    GetWindowColours(w, &text, &background);
    // The menu opens 64 right of and 32 below the window's corner. The call block is on the stack,
    // so it is valid only while CallLate runs.
    FolderMenuCall call{w, static_cast<int16_t>(rect[0] + 64), static_cast<int16_t>(rect[1] + 32),
                        static_cast<ColourCode>(background)};
    CallLate(LateCall::kShowFolderMenu, PtrToLParam(&call));
    return;
  }
}

void CycleTitles(bool next) {
  const MainMenu& menu = TheMainMenu();
  const WindowHandle focus = GetFocusControl(g_bar.self);
  // The focused title's number, counted from 1, or 0 for none. The index of the next title is
  // therefore n and that of the previous one n - 2: from title 2 the search starts at index 2 or
  // index 0. With no focus, forward starts at the first title and backward finds nothing.
  const int n = focus == 0 || focus == kFailed ? 0 : HandleNumber(focus);
  const auto selectable = [&](int i) {
    const int16_t type = menu.top_level[i].type;
    return type != kItemDisabled && type != kItemInactive;
  };
  int found = -1;
  if (next) {
    for (int i = n; i < kTitleCount && menu.top_level[i].type != kItemEnd; ++i)
      if (selectable(i)) {
        found = i;
        break;
      }
  } else {
    for (int i = n - 2; i >= 0; --i)
      if (selectable(i)) {
        found = i;
        break;
      }
  }
  // Running off either end leads to the folder menu instead of wrapping round.
  if (found < 0) {
    OpenFolderMenu();
    return;
  }
  const WindowHandle title = FindControlByNumber(g_bar.self, static_cast<uint8_t>(found + 1));
  if (title == 0 || title == kFailed) return;
  ActivateWindow(title);
  // Both are queued because activating a title closes the open pulldowns, which must not hit the
  // new one. MENU_DONE follows so that the bar can open another pulldown on the next step.
  QueueMessage(title, MENU_OPEN, 0, 0);
  QueueMessage(title, MENU_DONE, 0, 0);
}

// With no window below the bar there is nobody to give the activation to: nothing happens.
void OnRefocus() {
  // This arrives through the queue, so the activation may have moved on since; then only the
  // repaint is left to do.
  if (GetActiveWindow() == g_bar.self) {
    const WindowHandle below = GetNextWindow(g_bar.self);
    if (below == 0 || below == kFailed) return;
    ActivateWindow(below);
  }
  RepaintScreen();
}

void OpenMenuHelp() {
  char path[kPathSize] = "";
  if (GetShellPath(path, sizeof path) != 0) path[0] = '\0';
  const size_t used = std::strlen(path);
  // The name is added in the room left behind the path. A result that does not fit opens no help.
  if (std::snprintf(path + used, sizeof path - used, "menu.hlp") >= static_cast<int>(sizeof path - used)) return;
  CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(path));
}

// ~MENU.SWP: the five title handles, the bar's handle and the enabled flag.
void Put32(uint8_t* p, uint32_t v) {
  // Low byte first whatever the machine's order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int32_t SaveState() {
  uint8_t image[kMenuSwapSize] = {};
  // The titles take bytes 0 to 19, the bar 20 to 23 and the enabled flag 24 and 25.
  // ReadSavedHandles reads the same places, so both must change together.
  for (int i = 0; i < kTitleCount; ++i) Put32(image + 4 * i, static_cast<uint32_t>(g_bar.titles[i]));
  Put32(image + 20, static_cast<uint32_t>(g_bar.self));
  image[24] = static_cast<uint8_t>(g_bar.enabled);
  image[25] = static_cast<uint8_t>(static_cast<uint16_t>(g_bar.enabled) >> 8);
  const int fd = CreateWorkFile(kMenuSwapName);
  // Not being able to save is no error here: RestoreState can find the bar in the window tables.
  if (fd < 0) return kDone;
  uint16_t written = 0;
  dos::Write(static_cast<uint16_t>(fd), image, sizeof image, &written);
  dos::Close(static_cast<uint16_t>(fd));
  return kDone;
}

bool IsLiveWindowOf(WindowHandle h, int16_t cls) {
  // Control number 0 is the window itself, so a handle to one of its controls is turned down.
  return HandleClass(h) == cls && HandleNumber(h) == 0 && WindowRecordOf(h) != nullptr;
}
bool IsLiveTitle(WindowHandle h, uint8_t number) {
  return HandleClass(h) == CLS_MENU_TITLE && HandleNumber(h) == number && FindControl(h) != nullptr;
}

// The saved handles, when each still names the bar and its titles.
bool ReadSavedHandles() {
  uint8_t image[kMenuSwapSize];
  const int fd = OpenWorkFileRead(kMenuSwapName);
  if (fd < 0) return false;
  uint16_t got = 0;
  const dos::Error e = dos::Read(static_cast<uint16_t>(fd), image, sizeof image, &got);
  dos::Close(static_cast<uint16_t>(fd));
  if (e != dos::kOk || got != sizeof image) return false;
  const auto self = static_cast<WindowHandle>(Get32(image + 20));
  if (!IsLiveWindowOf(self, CLS_MENU_BAR)) return false;
  // Collected in a local first: g_bar changes only after the bar and its five titles have passed,
  // so a half-valid file leaves nothing behind for the fallback.
  std::array<WindowHandle, kTitleCount> titles;
  for (int i = 0; i < kTitleCount; ++i) {
    titles[i] = static_cast<WindowHandle>(Get32(image + 4 * i));
    // The slot byte must agree with the bar's, or the title would belong to another window.
    if (!IsLiveTitle(titles[i], static_cast<uint8_t>(i + 1)) || HandleSlotByte(titles[i]) != HandleSlotByte(self))
      return false;
  }
  g_bar.self = self;
  g_bar.titles = titles;
  g_bar.enabled = static_cast<int16_t>(image[24] | image[25] << 8);
  return true;
}

// Without a usable work file: the bar is the window of its class in the window tables, its
// titles its controls 1 to 5.
bool FindBarInTables() {
  for (const WindowRecord& rec : WmState().records) {
    if (rec.state == kWindowFree || !IsLiveWindowOf(rec.handle, CLS_MENU_BAR)) continue;
    g_bar.self = rec.handle;
    for (int i = 0; i < kTitleCount; ++i) {
      const WindowHandle title = FindControlByNumber(rec.handle, static_cast<uint8_t>(i + 1));
      // A title that is not there becomes 0. The enabled flag is not in the tables and keeps the
      // value it had.
      g_bar.titles[i] = IsLiveTitle(title, static_cast<uint8_t>(i + 1)) ? title : 0;
    }
    return true;
  }
  return false;
}

int32_t RestoreState() {
  // The tables are searched only when the work file gives no usable handles.
  if (!ReadSavedHandles() && !FindBarInTables()) {
    // No bar came back: made as on a fresh start, which does everything below itself.
    const WindowHandle bar = CreateWindow(CLS_MENU_BAR, WS_OWN_FRAME | WS_NO_RESIZE, 0, 0, kBarWidth, kBarHeight,
                                          0x3D, 0, 0);
    if (bar != kFailed) ShowWindow(bar);
    return kDone;
  }
  // The titles' text colour is the class's own, which the class initialisation reset.
  ApplyColours();
  ResetShortcuts();
  if (CallLate(LateCall::kReadWinMenuKeys) == kFailed) QueueMessage(g_bar.self, MENUBAR_MEMORY_ERROR, 0, 0);
  const MainMenu& menu = TheMainMenu();
  // The title class has been reset as well and has lost its row pointers, so the titles are given
  // their rows again.
  for (int i = 0; i < kTitleCount; ++i)
    if (g_bar.titles[i]) SendMessage(g_bar.titles[i], MENU_SET_ITEMS, 0, PtrToLParam(&menu.top_level[i]));
  AddTimer(g_bar.self, kClockTimerId, kClockTicks);
  return kDone;
}

void OnDestroy(WindowHandle self) {
  RemoveTimer(self, kClockTimerId);
  DestroyWindow(self);
  // Another window of this class may be destroyed without forgetting the remembered bar. With self
  // at 0, shortcuts pass on and title cycling does nothing.
  if (self == g_bar.self) {
    g_bar.self = 0;
    g_bar.titles = {};
  }
}

// Messages of the window alone.
int32_t OnWindowMessage(const MessageFrame& f, WindowHandle self) {
  switch (f.message) {
    case MSG_CREATE:
      return OnWindowCreated(self);
    case MSG_SET_COLOURS:
      // The titles follow the bar's new background but keep the text colour held in g_bar.
      for (WindowHandle title : g_bar.titles)
        if (title) SetWindowColours(title, g_bar.text_colour, f.e);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      PaintBar(self, f.a, f.b, f.c, f.d, static_cast<ColourCode>(f.e), f.wparam, LParamToPtr<const PixelRect>(f.lparam));
      DrawClock();
      return kDone;
    case MSG_TIMER:
      DrawClock();
      return kDone;
    case MSG_MOVE:
      // Repaints the given area and leaves the bar where it is.
      InvalidateWindow(0, f.a, f.b, f.c, f.d);
      return kDone;
    case MSG_SIZE:
      // Whatever size was asked for, the bar stays 640 by 16; only the position is taken over.
      MoveWindow(self, f.a, f.b, kBarWidth, kBarHeight);
      return kDone;
    case MSG_KEY:
      // Without help keys the bar takes no key at all.
      if (!CurrentShellVariant().help_keys) return kPassOn;
      if (f.wparam == kHelpKey) OpenMenuHelp();
      return kDone;
    case MSG_FOCUS:
      if (f.wparam == 1) {
        // The bar does not keep the activation: the queued message hands it to the window below
        // once the present action is over.
        QueueMessage(self, MENU_REFOCUS, 0, 0);
        DrawActiveShadow();
      }
      return kDone;
    case MSG_SET_TEXT:
      return kDone;
    case MSG_DESTROY:
      OnDestroy(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      // A disabled bar cannot be activated.
      return g_bar.enabled ? kDone : kRefused;
    case WND_SETTINGS_CHANGED:
      return OnSettingsChanged(f.wparam);
    case MENUBAR_BUILD_TITLES:
      BuildTitles();
      return kDone;
    default:
      return kPassOn;
  }
}

// ---------------------------------------------------------------------------------------------
// The titles.

int TitleIndex(WindowHandle self) {
  const int n = HandleNumber(self);
  return n >= 1 && n <= kTitleCount ? n - 1 : -1;
}

// A title that never opens: no row, a heading or disabled row, or an empty submenu.
bool TitleShut(const MenuItem* row) {
  // A row without a submenu is not shut: its items are asked for when it opens.
  return !row || row->type == kItemDisabled || row->type == kItemInactive ||
         (row->submenu && row->submenu[0].type == kItemEnd);
}

void FillRequest(WindowHandle self, const MenuItem& row) {
  int16_t rect[4] = {0, 0, 0, 0};
  GetWindowRect(self, rect);
  // Places the pulldown 8 pixels in from the title's left edge and 16 below its top, which is the
  // bar's height.
  g_titles.request.x = static_cast<int16_t>(rect[0] + 8);
  g_titles.request.y = static_cast<int16_t>(rect[1] + 16);
  // Without a submenu the table is left alone, so a table that the row's target supplied survives.
  if (row.submenu) g_titles.request.table = row.submenu;
}

int32_t OnTitleOpen(const MessageFrame& f, WindowHandle self, int i) {
  // A drag sends MENU_OPEN with each movement over the title; the repeats end here.
  if (g_titles.open_title == self) return kDone;
  g_titles.open_title = self;
  const MenuItem* row = g_titles.row[i];
  if (g_titles.open[i] || TitleShut(row)) return kDone;
  g_titles.open[i] = g_titles.pressed[i] = 1;
  InvalidateWindow(self, 0, 0, 0, 0);
  // Cleared so that a table from the previous title cannot be shown when nobody answers the
  // question below.
  g_titles.request.table = nullptr;
  FillRequest(self, *row);
  if (!row->submenu)
    SendToClass(static_cast<int16_t>(LoWord(row->target)), static_cast<int16_t>(HiWord(row->target)), row->message, 0,
                0, 0, 0, 0, row->wparam, PtrToLParam(&g_titles.request.table));
  RetargetMessage(self, MENU_OPEN, f.wparam, PtrToLParam(&g_titles.request));
  // Passes the message, now carrying the request, to the bar, where OnOpen creates the pulldown.
  return kPassToOwner;
}

int32_t OnTitleDone(const MessageFrame& f, WindowHandle self, int i) {
  // Reset before the shut test, so that a shut title also counts as left and can be pressed again.
  g_titles.open_title = -1;
  const MenuItem* row = g_titles.row[i];
  if (TitleShut(row)) return kDone;
  g_titles.open[i] = g_titles.pressed[i] = 0;
  InvalidateWindow(self, 0, 0, 0, 0);
  FillRequest(self, *row);
  RetargetMessage(self, MENU_DONE, f.wparam, PtrToLParam(&g_titles.request));
  return kPassToOwner;
}

void OnTitleMouse(const MessageFrame& f, WindowHandle self, int i) {
  // The low byte of wparam is the button and the high byte the action.
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY) return;
  switch (f.wparam >> 8) {
    case MOUSE_DOWN:
    case MOUSE_UP:
      // A press on a new title closes the old pulldown before opening its own. For a release on
      // the title already open this is skipped and only MENU_DONE follows.
      if (g_titles.open_title != self) {
        SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
        SendMessage(self, MENU_OPEN, 0, 0);
      }
      if ((f.wparam >> 8) == MOUSE_UP) SendMessage(self, MENU_DONE, 0, 0);
      return;
    case MOUSE_DRAG: {
      const WindowHandle under =
          WindowFromPoint(static_cast<int16_t>(HiWord(f.lparam)), static_cast<int16_t>(LoWord(f.lparam)));
      if (under != self && HandleClass(under) == CLS_MENU_TITLE) {
        // The drag has reached another title, which takes over the capture and the activation.
        // This title's MENU_DONE is put off until the drag goes on over the new one.
        g_titles.handed_from = self;
        SetCapture(under);
        ActivateWindow(under);
        g_titles.open[i] = g_titles.pressed[i] = 0;
      } else if (HandleClass(under) == CLS_PULLDOWN) {
        // Ends the title's part before the pulldown under the pointer gets the rest of the drag.
        SendMessage(self, MENU_DONE, 0, 0);
        SetCapture(under);
      } else {
        // The title left behind must finish first: its MENU_DONE clears the bar's opening flag and
        // sets open_title to -1, so sent after MENU_OPEN it would undo the new title's opening.
        if (g_titles.handed_from) {
          const WindowHandle from = g_titles.handed_from;
          g_titles.handed_from = 0;
          SendMessage(from, MENU_DONE, 0, 0);
        }
        SendMessage(self, MENU_OPEN, 0, 0);
      }
      return;
    }
    default:
      return;
  }
}

int32_t PaintTitle(const MessageFrame& f, WindowHandle self, int i) {
  const MenuItem* row = g_titles.row[i];
  const char* text = row && row->type != kItemInactive && row->text ? row->text : "";
  const bool dimmed = row && (row->type == kItemDisabled || (row->submenu && row->submenu[0].type == kItemEnd));
  const auto bar = static_cast<ColourCode>(f.e);
  // A disabled title or one with an empty submenu is given the bar's own colour as its text
  // colour.
  const ColourCode text_colour = dimmed ? bar : g_bar.text_colour;
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  if (g_titles.pressed[i]) return PaintTextBarPressed(self, f.a, f.b, f.c, f.d, text_colour, bar, text, f.wparam, list);
  return PaintTextBar(self, f.a, f.b, f.c, f.d, text_colour, bar, text, f.wparam, list);
}

}  // namespace

MenuBarState& MenuBar() { return g_bar; }

// Fills "YYYY/MM/DD" and "HH:MM:SS", 10 and 8 characters and a zero, which is just what the
// buffers hold. On false neither buffer is touched.
bool FormatClock(char (&date)[11], char (&time)[9]) {
  std::tm tm{};
  if (!crt::LocalTime(crt::Time(nullptr), &tm)) return false;
  const int year = tm.tm_year + 1900;
  // Keeps the year to four digits, as the modulo below keeps the other fields to two, so nothing
  // is cut.
  if (year < 0 || year > 9999) return false;
  const auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
  std::snprintf(date, sizeof date, "%04u/%02u/%02u", static_cast<unsigned>(year), two(tm.tm_mon + 1), two(tm.tm_mday));
  std::snprintf(time, sizeof time, "%02u:%02u:%02u", two(tm.tm_hour), two(tm.tm_min), two(tm.tm_sec));
  return true;
}

// Instance 0 is the class itself. What the class or window switch does not take falls through to
// the shared messages below, so a new window message must answer something other than kPassOn to
// stop there.
int32_t MenuBarProc(MessageFrame f) {
  if (f.instance == 0) {
    switch (f.message) {
      case MSG_CREATE:
        return InitialiseClass();
      case MSG_DESTROY:
        return kDone;
      case MSG_SAVE_STATE:
        return SaveState();
      case MSG_RESTORE_STATE:
        return RestoreState();
      default:
        break;
    }
  } else if (const int32_t answer = OnWindowMessage(f, SelfOf(f)); answer != kPassOn) {
    return answer;
  }
  // Messages to the class and to the window alike.
  switch (f.message) {
    case MSG_ENABLE:
      g_bar.enabled = static_cast<int16_t>(f.wparam);
      return kDone;
    case MENU_OPEN:
      return OnOpen(f);
    case MENU_DONE:
      // While the bar is disabled the flag stays as it is.
      if (g_bar.enabled) g_bar.opening = 0;
      return kDone;
    case MENU_COMMAND:
      CarryOut(LParamToPtr<const MenuItem>(f.lparam));
      return kDone;
    case MENU_NEXT:
    case MENU_PREV:
      if (g_bar.self) CycleTitles(f.message == MENU_NEXT);
      return kDone;
    case MENU_RUN:
      return HandleMenuRun(f, g_bar.zoom_x, g_bar.zoom_y);
    case MENU_LAUNCH:
      return HandleMenuLaunch(f);
    case MENU_SHORTCUT:
      return OnShortcut(f.wparam, f.lparam);
    case MENU_REFOCUS:
      if (g_bar.self) OnRefocus();
      return kDone;
    case MENUBAR_MEMORY_ERROR:
      winsys::MessageBox("システムエラー"_sj, "メモリー不足のため環境が読み込めませんでした"_sj, nullptr, 0, 0);
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t MenuTitleProc(MessageFrame f) {
  if (f.instance == 0) {
    if (f.message == MSG_CREATE) {
      g_titles = TitleState{};
      // 0 would not do as the mark for none here, since OnTitleOpen compares this field with a
      // window handle.
      g_titles.open_title = -1;
    }
    return kDone;
  }
  const WindowHandle self = SelfOf(f);
  const int i = TitleIndex(self);
  // Only controls numbered 1 to 5 have a place in the arrays; others are answered without being
  // handled.
  if (i < 0) return kDone;
  switch (f.message) {
    case MSG_CREATE:
      g_titles.open[i] = g_titles.pressed[i] = 0;
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintTitle(f, self, i);
    case MSG_MOUSE:
      OnTitleMouse(f, self, i);
      return kDone;
    case MSG_KEY:
      // A title handles no keys itself; they go to the bar.
      return kPassToOwner;
    case MSG_FOCUS:
      // Runs when a title gains the focus, so the pulldown of the previous title disappears on a
      // drag or a step to the next one.
      if (f.wparam == 1) SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case MENU_SET_ITEMS:
      g_titles.row[i] = LParamToPtr<const MenuItem>(f.lparam);
      return kDone;
    case MENU_OPEN:
      return OnTitleOpen(f, self, i);
    case MENU_DONE:
      return OnTitleDone(f, self, i);
    default:
      return kDone;
  }
}
