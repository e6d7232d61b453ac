/*
 * Builds the pulldown menus of the folder windows and carries out commands that come from them.
 * The tables are static and shared by the windows, so a table is filled in or retargeted before it
 * is shown for one of them. InstallFolderMenus sets up the folder menu and the late calls;
 * ShowFolderMenu, OpenFrameButtonMenu and HandleFolderShortcut then show menus, and a chosen row's
 * message ends in functions such as ApplyDisplayPattern or HandleWindowListMessage. Rows with a
 * late call carry no window of their own, so FolderState().menu_target is set before they can run.
 */
#include "shell/folder_menus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/device_layer.h"
#include "core/file_service.h"
#include "core/input_service.h"
#include "core/settings_file.h"
#include "core/text_screen.h"
#include "core/window_hooks.h"
#include "platform/sjis.h"
#include "shell/desktop_icon.h"
#include "shell/file_lists.h"
#include "shell/file_op_dialogs.h"
#include "shell/folder_class.h"
#include "shell/folder_command.h"
#include "shell/folder_mouse.h"
#include "shell/folder_view.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "shell/menu_bar.h"
#include "shell/pulldown.h"
#include "shell/shell_variant.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

constexpr uint32_t kPopupStyle = 0x22;  // its own frame, a popup menu
constexpr int16_t kDirectoryAttribute = 0x10;
// Caps the browsers that one command opens; items passed over do not count.
constexpr int kBrowsersAtOnce = 16;
// Item texts answered through CTL_GET_STRING.
constexpr uint16_t kItemPathSize = 160;

constexpr const char* kDisplayFileChange = "表示ﾌｧｲﾙ変更  <Ctl+P>"_sj;
constexpr const char* kDisplayFileAdd = "表示ﾌｧｲﾙ追加  <Ctl+P>"_sj;

// The rows of these four makers start without a target; Retarget, MarkFilterMenu or the function
// that shows the table fills it in.
constexpr MenuItem Row(int16_t type, const char* text = nullptr) {
  return {type, text, nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone};
}
constexpr MenuItem Command(const char* text, uint16_t message, uint16_t wparam = 0, LParam lparam = 0) {
  return {kItemCommand, text, nullptr, 0, message, wparam, lparam, 0, {}, LateCall::kNone};
}
constexpr MenuItem Call(const char* text, LateCall call) {
  return {kItemCommand, text, nullptr, 0, 0, 0, 0, 0, {}, call};
}
constexpr MenuItem Cascade(const char* text, MenuItem* submenu) {
  return {kItemCascade, text, submenu, 0, 0, 0, 0, 0, {}, LateCall::kNone};
}

// wparam is the order itself: 0, 2, 4 and 6 ascend, the odd number after each descends, and 8 is
// no sorting.
SortMenuTable g_sort = {
    Command("ファイル名（昇順）"_sj, FOLDER_SET_SORT, 0), Command("          （降順）"_sj, FOLDER_SET_SORT, 1),
    Command("拡張子    （昇順）"_sj, FOLDER_SET_SORT, 2), Command("          （降順）"_sj, FOLDER_SET_SORT, 3),
    Command("日付      （昇順）"_sj, FOLDER_SET_SORT, 4), Command("          （降順）"_sj, FOLDER_SET_SORT, 5),
    Command("サイズ    （昇順）"_sj, FOLDER_SET_SORT, 6), Command("          （降順）"_sj, FOLDER_SET_SORT, 7),
    Command("無し              "_sj, FOLDER_SET_SORT, 8), Row(kItemEnd),
};

// An entry is a mark byte followed by the pattern. Its row holds the entry's address both as text
// and as lparam, so changing the mark here changes what is shown and what the command receives.
std::array<std::array<char, kDisplayFileEntrySize>, kDisplayFileEntries> g_entries{};
DisplayFileTable g_display_files = {Row(kItemEnd)};
HistoryMenuTable g_history = {Row(kItemEnd)};

// The browser's row, which a program without the browser leaves out.
constexpr int kBrowserRow = 11;
// A row of the menu, and the key that carries it out with CTRL (0 none).
struct FolderRow {
  MenuItem item;
  char key;
};
FolderMenuTable g_folder{};
// These point at rows inside g_folder, so the two must be rebuilt together.
std::array<MenuShortcut, kFolderShortcutCount> g_shortcuts{};
int g_shortcut_count = 0;

// The rows, without the browser's when the program has none, and the shortcuts to them.
void BuildFolderMenu(bool browser) {
  const FolderRow rows[] = {
      {Command("ｱｲｺﾝ/ﾌｧｲﾙ表示 <Ctl+I>"_sj, FOLDER_TOGGLE_VIEW), 'I'},
      {Command("検索          <Ctl+F>"_sj, FOLDER_SEARCH), 'F'},
      {Cascade("並びかえ      <Ctl+S>"_sj, g_sort.data()), 'S'},
      {Command("削除          <Ctl+D>"_sj, FOLDER_DELETE), 'D'},
      {Call("名前変更      <Ctl+N>"_sj, LateCall::kRenameDialog), 'N'},
      {Call("複写          <Ctl+C>"_sj, LateCall::kCopyByNameDialog), 'C'},
      {Call("新規ﾌｫﾙﾀﾞｰ作成<Ctl+K>"_sj, LateCall::kPromptNewFolder), 'K'},
      {Call("ｸﾞﾙｰﾌﾟﾌｧｲﾙ作成<Ctl+G>"_sj, LateCall::kOpenGroupWindow), 'G'},
      {Cascade(kDisplayFileChange, g_display_files.data()), 'P'},
      {Call("関連付け      <Ctl+L>"_sj, LateCall::kOpenAssocWindow), 'L'},
      {Command("エディター    <Ctl+E>"_sj, FOLDER_EDIT), 'E'},
      {Command("ブラウザ      <Ctl+B>"_sj, FOLDER_BROWSE), 'B'},
      {Row(kItemEnd), 0},
      // The history button's click, for CTRL+H: its control number in the low byte of
      // lparam's high word, as a control's handle has it.
      {Command(nullptr, CTL_CLICKED, 0, MakeLParam(0, kHistoryButtonNumber)), 'H'},
      {Row(kItemHiddenEnd), 0},
  };
  // Cleared first: a menu without the browser is one row shorter and would leave an old row behind
  // its end.
  g_folder.fill(MenuItem{});
  g_shortcut_count = 0;
  int n = 0;
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    // The rows after the one left out move up: without the browser the end row lands at 11 and the
    // hidden row for CTRL+H at 12. The rows before it keep their index, so the display-file row
    // can be addressed by a constant.
    if (i == kBrowserRow && !browser) continue;
    g_folder[n] = rows[i].item;
    if (rows[i].key)
      g_shortcuts[g_shortcut_count++] = {&g_folder[n], static_cast<uint16_t>(rows[i].key), kShortcutCtrl, 0, 0};
    ++n;
  }
}

// navora's until the folder class initialises with the program's variant.
[[maybe_unused]] const bool g_navora_menu_at_start = (BuildFolderMenu(true), true);

WindowListTable g_window_list{};
std::array<std::array<char, kWindowListTextSize>, kWindowListBuiltRows> g_list_texts{};

uint32_t AsTarget(WindowHandle h) { return static_cast<uint32_t>(h); }

// Every row of a table up to its end row (or, with hidden, its end of hidden rows).
template <typename F>
void ForRows(MenuItem* rows, bool hidden, F&& f) {
  // kItemEnd closes the visible rows and kItemHiddenEnd the hidden ones after it. A table without
  // hidden rows must be walked with hidden false, or the loop would run past its end row.
  for (int i = 0; i < kPulldownMaxRows && rows[i].type != kItemHiddenEnd; ++i) {
    if (rows[i].type == kItemEnd) {
      if (!hidden) return;
      continue;
    }
    f(rows[i]);
  }
}

void Retarget(MenuItem* rows, WindowHandle window) {
  ForRows(rows, false, [&](MenuItem& row) { row.target = AsTarget(window); });
}

// A pulldown of the popup kind for rows, which sizes and places itself.
void PopUp(const MenuItem* rows, int x, int y, int16_t colour) {
  const WindowHandle p = CreateWindow(CLS_PULLDOWN, kPopupStyle, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                      0, 0, colour, 0, 0);
  if (p == kFailed) return;
  // The rows go in before ShowWindow, as the pulldown is created with width and height 0.
  SendMessage(p, MENU_SET_ITEMS, 0, PtrToLParam(rows));
  ShowWindow(p);
}

bool IsPlainDirectory(int16_t attribute) {
  // The directory bit alone is not enough: an item with a group bit set is not a plain directory.
  return (attribute & kDirectoryAttribute) && !(attribute & kGroupItemBits);
}

// The item's full path; false when it is no item or its path is no path of the shell.
bool ItemPath(WindowHandle window, int n, char (&out)[kItemPathSize]) {
  return GetListItemText(window, static_cast<int16_t>(n), out, sizeof out) == 0 && std::strlen(out) < kPathSize;
}

// --- The history popup ------------------------------------------------------------------------

void ShowHistoryMenu(WindowHandle window, const FolderSlot& slot, const MessageFrame& f) {
  if (FindControlByNumber(window, kHistoryButtonNumber) == kFailed ||
      FindControlByNumber(window, kPathEditNumber) != kFailed || !(slot.view & kViewCommandLine))
    return;
  CommandHistory& lines = FolderState().history;
  int n = 0;
  // The first empty line ends the history. With three lines held, rows 0 to 2 are commands and row
  // 3 is the end row; with none, n stays 0 and no popup opens.
  for (; n < kHistoryLines && lines[n][0] != '\0'; ++n) {
    // Text and lparam both point into the history itself, so the command line is given exactly the
    // line that the row shows.
    g_history[n] = Command(lines[n].data(), MENU_COMMAND, kMenuCommandText, PtrToLParam(lines[n].data()));
    g_history[n].target = AsTarget(window);
  }
  g_history[n] = Row(kItemEnd);
  if (n > 0) PopUp(g_history.data(), f.a + f.c - 24, f.b + f.d - 24, f.e);
}

// --- The window list --------------------------------------------------------------------------

WindowHandle Desktop() {
  const FolderSlot& s = GetFolderSlot(0);
  // Slot 0 counts as the desktop only while its window is of that class; otherwise the answer is
  // 0, which AddIconRows and OpenDrive test for.
  return s.in_use && HandleClass(s.window) == CLS_DESKTOP ? s.window : 0;
}

// Appends rows behind the two fixed ones that BuildWindowList writes, so built row 0 is table row
// 2. Text and Add do not check for room: a caller tests Full first, fills Text, then calls Add,
// which moves on to the next buffer. The table needs one more row after the last built one for
// End.
class ListBuilder {
 public:
  bool Full() const { return built_ >= kWindowListBuiltRows; }
  // The next row's text buffer; Add then makes the row.
  char* Text() { return g_list_texts[built_].data(); }
  void Add(uint32_t target, uint16_t message, uint16_t wparam, LParam lparam) {
    MenuItem& row = g_window_list[2 + built_];
    row = Command(g_list_texts[built_].data(), message, wparam, lparam);
    row.target = target;
    ++built_;
  }
  void End() { g_window_list[2 + built_] = Row(kItemEnd); }

 private:
  int built_ = 0;
};

// The first bytes of text that fit limit, whole characters only.
void CopyCut(char* out, const char* text, size_t limit) {
  // limit leaves out the terminator, so out must hold limit + 1 bytes.
  const size_t n = TextFitBytes(text, limit);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

void AddWindowRows(ListBuilder& list) {
  WindowHandle w = GetActiveWindow();
  // The walk starts at the active window. The step limit ends it after kWindowSlots windows even
  // if the chain never reaches 0 or kFailed.
  for (int steps = 0; steps < kWindowSlots && w != 0 && w != kFailed && !list.Full(); ++steps, w = GetNextWindow(w)) {
    const WindowRecord* rec = WindowRecordOf(w);
    if (!rec || !(rec->state & kWindowVisible) || HandleClass(w) == CLS_DESKTOP) continue;
    char caption[kPathSize];
    if (GetWindowText(w, 0, caption, sizeof caption) != 0 || caption[0] == '\0') continue;
    CopyCut(list.Text(), caption, kWindowListTextSize - 1);
    // The row is addressed to the folder class with the listed window in lparam, so that
    // HandleWindowListMessage can check that the window still exists.
    list.Add(CLS_FOLDER, FOLDER_ACTIVATE, 0, w);
  }
}

void AddIconRows(ListBuilder& list, WindowHandle desktop) {
  if (!desktop) return;
  for (int n = kFirstFolderIconNumber; n <= kLastFolderIconNumber && !list.Full(); ++n) {
    const WindowHandle icon = FindControlByNumber(desktop, static_cast<uint8_t>(n));
    if (icon == kFailed || HandleClass(icon) != CLS_DESKTOP_ICON) continue;
    LockedBlock<DesktopIcon> block(icon);
    if (!block) continue;
    char* text = list.Text();
    text[0] = ' ';
    // The local copy with its last byte set to zero bounds the text, even where the block's
    // caption fills its array.
    char caption[sizeof block->caption];
    std::memcpy(caption, block->caption, sizeof caption);
    caption[sizeof caption - 1] = '\0';
    // One byte less than for a window's caption, because the leading blank takes one.
    CopyCut(text + 1, caption, kWindowListTextSize - 2);
    list.Add(AsTarget(icon), DESKTOP_ICON_RESTORE, 0, 0);
  }
}

void AddDriveRows(ListBuilder& list) {
  const int n = GetDriveCount();
  for (int k = 0; k < n && !list.Full(); ++k) {
    char drive[3];
    int16_t drive_class = 0;
    if (GetDriveEntry(k, drive, &drive_class) != kDone) continue;
    std::snprintf(list.Text(), kWindowListTextSize, "Drive %s", drive);
    // The row carries the drive's index, not its letter; OpenDrive looks the entry up again.
    list.Add(CLS_FOLDER, FOLDER_OPEN_DRIVE, static_cast<uint16_t>(k), 0);
  }
}

void BuildWindowList() {
  const WindowHandle desktop = Desktop();
  // Refreshing goes to the desktop, which every folder message reaches, whatever is active.
  g_window_list[0] = Command("更新内容反映"_sj, MENU_COMMAND, kMenuRefreshAll);
  g_window_list[0].target = AsTarget(desktop);
  g_window_list[1] = Row(kItemInactive, "----ウインド切り替えリスト----"_sj);
  ListBuilder list;
  // The order decides what is dropped when the rows run out: the drives first, then the icons,
  // then the last windows.
  AddWindowRows(list);
  AddIconRows(list, desktop);
  AddDriveRows(list);
  list.End();
}

void OpenDrive(uint16_t row) {
  char drive[3];
  int16_t drive_class = 0;
  // The index arrives in a message, so it is checked against the present drive count.
  if (row >= GetDriveCount() || GetDriveEntry(row, drive, &drive_class) != kDone) return;
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s\\*.*", drive);
  // From the centre of the drive's icon; without one, from the screen's corner.
  int16_t x = 0, y = 0, rect[4];
  const WindowHandle desktop = Desktop();
  // A control number is one byte. The test on row keeps kFirstDriveIconNumber + row at 255 or
  // below, so the cast cannot wrap round to another control.
  const WindowHandle icon =
      desktop && row <= 0xFF - kFirstDriveIconNumber
          ? FindControlByNumber(desktop, static_cast<uint8_t>(kFirstDriveIconNumber + row))
          : kFailed;
  if (icon != kFailed && GetWindowRect(icon, rect) == kDone) {
    // rect holds two opposite corners: 40 and 72 give an x of 56.
    x = static_cast<int16_t>((rect[0] + rect[2]) / 2);
    y = static_cast<int16_t>((rect[1] + rect[3]) / 2);
  }
  OpenFolderWindow(x, y, path, -1);
}

// --- Display files ----------------------------------------------------------------------------

int32_t ReadDisplayFiles(LParam) {
  // A settings line holds at most 255 characters.
  char value[256];
  const bool found = ReadIniValue("FOLDER", "DISP_FILE", value, sizeof value) == 0;
  // Without the setting, the null pointer gives a menu of the end row alone.
  BuildDisplayFileMenu(found ? value : nullptr);
  return kDone;
}

}  // namespace

FolderMenuTable& FolderMenu() { return g_folder; }
SortMenuTable& SortMenu() { return g_sort; }
DisplayFileTable& DisplayFileMenu() { return g_display_files; }
HistoryMenuTable& HistoryMenu() { return g_history; }
WindowListTable& WindowListMenu() { return g_window_list; }
// Covers only the shortcuts in use. The span is sized at the call, so one kept across
// BuildFolderMenu may have the wrong length.
std::span<const MenuShortcut> FolderShortcuts() { return std::span(g_shortcuts).first(g_shortcut_count); }

void InstallFolderMenus() {
  // Replaces the table built at program start, now that the variant is known.
  BuildFolderMenu(CurrentShellVariant().browser);
  SetLateCall(LateCall::kReadDisplayFiles, ReadDisplayFiles);
  SetLateCall(LateCall::kShowFolderMenu, [](LParam argument) -> int32_t {
    const auto* call = LParamToPtr<const FolderMenuCall>(argument);
    if (!call) return kFailed;
    ShowFolderMenu(call->window, call->x, call->y, call->colour);
    return kDone;
  });
  SetLateCall(LateCall::kShowDisplayFileMenu, [](LParam argument) -> int32_t {
    const auto* call = LParamToPtr<const DisplayFileMenuCall>(argument);
    if (!call) return kFailed;
    // The window's background colour, as the filter button's.
    int16_t text = 0, background = 0;
    GetWindowColours(call->window, &text, &background);
    ShowDisplayFileMenu(call->window, call->x, call->y, call->shift, background);
    return kDone;
  });
  SetLateCall(LateCall::kRenameDialog, [](LParam) -> int32_t { return RenameDialog(); });
  SetLateCall(LateCall::kCopyByNameDialog, [](LParam) -> int32_t { return CopyByNameDialog(); });
}

// "*.C,*.H" fills rows 0 and 1 and puts the end row at 2. An empty value gives one entry with an
// empty pattern, and so does a "," at the end, because p then still points at the closing zero.
void BuildDisplayFileMenu(const char* value) {
  // A first byte just before the zero ends the value there.
  const auto char_bytes = [](const char* q) {
    if (!*q) return 0;
    if (!IsSjisLeadByte(static_cast<uint8_t>(*q))) return 1;
    return q[1] ? 2 : 0;
  };
  int i = 0;
  const char* p = value;
  for (; p && i < kDisplayFileEntries; ++i) {
    char* entry = g_entries[i].data();
    entry[0] = ' ';
    size_t n = 0;
    // A pattern ends at a ",", at the end, or at a character that would pass 12 bytes; that
    // character is skipped like the ",", so a long pattern loses its thirteenth.
    int bytes;
    while ((bytes = char_bytes(p)) > 0 && *p != ',' && n + static_cast<size_t>(bytes) <= kDisplayPatternMax) {
      std::memcpy(entry + 1 + n, p, static_cast<size_t>(bytes));
      n += static_cast<size_t>(bytes);
      p += bytes;
    }
    entry[1 + n] = '\0';
    g_display_files[i] = Command(entry, MENU_COMMAND, kMenuDisplayPattern, PtrToLParam(entry));
    // Null ends the loop at the end of the value. Otherwise the stopping character is stepped over
    // by its own width, two bytes for a double-byte one that did not fit.
    p = bytes == 0 ? nullptr : p + bytes;
  }
  // i can equal kDisplayFileEntries here, so the table needs one row more than there are entries.
  g_display_files[i] = Row(kItemEnd);
}

// The mark tells ApplyDisplayPattern what to do: "+" appends the pattern to the folder text, a
// blank replaces the pattern part. The entries are shared by the windows and keep their last mark,
// so it is set anew before each showing.
void MarkFilterMenu(WindowHandle window, uint8_t shift_state) {
  const char mark = (shift_state & kShortcutShift) ? '+' : ' ';
  ForRows(g_display_files.data(), false, [&](MenuItem& row) {
    row.target = AsTarget(window);
    if (auto* entry = LParamToPtr<char>(row.lparam)) entry[0] = mark;
  });
}

void ShowDisplayFileMenu(WindowHandle window, int16_t x, int16_t y, uint8_t shift_state, int16_t colour) {
  MarkFilterMenu(window, shift_state);
  PopUp(g_display_files.data(), x, y, colour);
}

void ShowFolderMenu(WindowHandle window, int16_t x, int16_t y, ColourCode colour) {
  // Open pulldowns are closed first, as the tables changed below may be the ones they show.
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  // Read once, so that the row's text and the marks in its submenu agree even if SHIFT is let go
  // in between.
  const uint8_t shift = GetShiftState();
  g_folder[kFolderMenuDisplayFileRow].text = (shift & kShortcutShift) ? kDisplayFileAdd : kDisplayFileChange;
  // The hidden rows are included, so that the row for CTRL+H gets its target too. Rows with
  // message 0, the cascades and the late calls, are left alone.
  ForRows(g_folder.data(), true, [&](MenuItem& row) {
    if (row.message != 0) row.target = AsTarget(window);
  });
  MarkFilterMenu(window, shift);
  Retarget(g_sort.data(), window);
  FolderState().menu_target = window;
  // x is rounded down to a multiple of 8 and y to one of 16: 77 and 45 become 72 and 32.
  PopUp(g_folder.data(), x & ~7, y & ~15, colour);
}

int32_t HandleFolderShortcut(WindowHandle window, const MessageFrame& f) {
  const int slot = FindFolderSlot(window);
  // While an edit is open the keys are passed on, and no shortcut acts.
  if (slot < 0 || GetFolderSlot(slot).edit_state == 0) return kPassOn;
  const uint32_t shift = LoWord(f.lparam) & kShortcutShiftMask;
  const MenuShortcut* found = nullptr;
  // The modifiers must be equal after masking, so a further modifier from the mask held with CTRL
  // finds no row.
  for (const MenuShortcut& s : FolderShortcuts())
    if (s.key == f.wparam && s.modifiers == shift) {
      found = &s;
      break;
    }
  if (!found) return kPassOn;
  FolderState().menu_target = window;
  const MenuItem& row = *found->item;
  if (row.callback != LateCall::kNone) {
    char empty[1] = "";
    CallLate(row.callback, PtrToLParam(empty));
  } else if (row.type == kItemCascade) {
    // A marked display file from an earlier SHIFT would add where CTRL+P changes.
    if (row.submenu == g_display_files.data())
      MarkFilterMenu(window, static_cast<uint8_t>(shift));
    else
      Retarget(row.submenu, window);
    // A shortcut to a cascade row opens the submenu as a popup of its own, 32 in from the window's
    // corner both ways.
    PopUp(row.submenu, f.a + 32, f.b + 32, f.e);
  } else {
    // The key's own frame supplies the rectangle and the colour, so the command's handler works on
    // the window as it stood when the key came.
    SendToClass(HandleClass(window), static_cast<int16_t>(HiWord(window)), row.message, f.a, f.b, f.c, f.d, f.e,
                row.wparam, row.lparam);
  }
  return kDone;
}

int32_t ApplyDisplayPattern(WindowHandle window, LParam lparam) {
  const char* entry = LParamToPtr<const char>(lparam);
  // The pointer comes in a message, so only a marked entry that ends within kDisplayFileEntrySize
  // bytes is used.
  if (!entry || (entry[0] != ' ' && entry[0] != '+') || strnlen(entry, kDisplayFileEntrySize) == kDisplayFileEntrySize)
    return kDone;
  char text[kPathSize];
  if (GetWindowText(window, 0, text, sizeof text) != 0) return kDone;
  std::string path;
  // On A:\SRC\*.C the entry " *.H" gives A:\SRC\*.H, while "+*.H" gives A:\SRC\*.C+*.H: the mark
  // byte itself becomes the separator.
  if (entry[0] == ' ') {
    char dir[kPathSize];
    GetSpecDirectory(dir, sizeof dir, text);
    path = std::string(dir) + (entry + 1);
  } else {
    path = std::string(text) + entry;
  }
  // A cut text would name another pattern.
  if (path.size() >= kPathSize) return kDone;
  SetFolderPath(window, path.c_str());
  return kDone;
}

void OpenFrameButtonMenu(WindowHandle window, const MessageFrame& f) {
  const int slot = FindFolderSlot(window);
  if (slot < 0 || HandleClass(window) != CLS_FOLDER) return;
  const FolderSlot& s = GetFolderSlot(slot);
  // lparam is the clicked control's handle or, for CTRL+H, a value with only the number in it;
  // HandleNumber reads the number from both.
  switch (HandleNumber(static_cast<WindowHandle>(f.lparam))) {
    case kFilterButtonNumber:
      // The filter menu would change the folder text under the open edit, so it stays shut.
      if (s.edit_state == 0) return;
      ShowDisplayFileMenu(window, static_cast<int16_t>(f.a + f.c - 24), f.b, GetShiftState(), f.e);
      return;
    case kHistoryButtonNumber:
      ShowHistoryMenu(window, s, f);
      return;
    default:
      return;
  }
}

int32_t HandleWindowListMessage(const MessageFrame& f) {
  switch (f.message) {
    case MENU_WINDOW_LIST:
      // Rebuilt at each request, so the list shows the windows, icons and drives of that moment; a
      // null lparam only skips handing the table back.
      BuildWindowList();
      if (auto** out = LParamToPtr<const MenuItem*>(f.lparam)) *out = g_window_list.data();
      return kDone;
    case FOLDER_ACTIVATE: {
      const auto window = static_cast<WindowHandle>(f.lparam);
      // A row of a list built before the window went.
      const WindowRecord* rec = WindowRecordOf(window);
      if (rec && (rec->state & kWindowVisible)) ActivateWindow(window);
      return kDone;
    }
    case FOLDER_OPEN_DRIVE:
      OpenDrive(f.wparam);
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t DeleteSelectedFiles(WindowHandle window) {
  int16_t index = -1;
  ItemState state{};
  if (CountSelectedItems(window, &index, &state) < 1) return kDone;
  FolderState().menu_target = window;
  // The dialog ran a modal loop: the window may be gone.
  if (DeleteFilesDialog() == 1 && FindFolderSlot(window) >= 0) RefreshFolder(window);
  return kDone;
}

// The result opens as a new folder window on the text typed, with this folder's directory offered
// as the start; an answer other than OK changes nothing.
int32_t SearchFromFolder(WindowHandle window) {
  char input[kPathSize] = "";
  GetFolderDir(window, input, sizeof input);
  if (winsys::MessageBox("検　索"_sj, "", input, sizeof input, MB_OK | MB_CANCEL | MB_INPUT) != ID_OK) return kDone;
  UpperCaseSjis(input);
  OpenFolderWindow(-1, -1, input, -1);
  return kDone;
}

// Without a selection the cursor item alone is taken; with one, the selected items from the first
// on are strung together, each behind a blank. Plain directories are left out, and false means
// that nothing remains to edit.
bool BuildEditLaunch(const MessageFrame& f, EditLaunch* out) {
  const WindowHandle window = SelfOf(f);
  const int slot = FindFolderSlot(window);
  if (slot < 0) return false;
  int16_t cursor = -1, first = -1;
  GetCursorAndFirstSelected(window, &cursor, &first);
  if (cursor < 0 && first < 0) return false;
  std::string list;
  ItemState state{};
  char path[kItemPathSize];
  if (first < 0) {
    if (GetListItemState(window, cursor, &state) != 0 || IsPlainDirectory(state.attribute) ||
        !ItemPath(window, cursor, path))
      return false;
    list = path;
  } else {
    for (int n = first; GetListItemState(window, static_cast<int16_t>(n), &state) == 0; ++n) {
      if (state.selected != 1 || IsPlainDirectory(state.attribute) || !ItemPath(window, n, path)) continue;
      // The 1 counts the blank, and kPathSize - 1 leaves room for the zero: a list of 40 bytes and
      // a path of 20 need 61. The first path that does not fit ends the list, even if a shorter
      // one follows.
      if (list.size() + std::strlen(path) + 1 > kPathSize - 1) break;
      list += ' ';
      list += path;
    }
    if (list.empty()) return false;
  }
  std::memcpy(out->files, list.c_str(), list.size() + 1);

  const FolderSlot& s = GetFolderSlot(slot);
  // The cursor case zooms as from before the first visible item.
  const int place = first < 0 ? -1 : first;
  const int columns = GetFolderColumns(slot, f.c), rows = GetFolderRows(slot, f.d);
  const int rel = place - s.first_item;
  // The top middle serves an item above the view and the cursor case, where a place of -1 makes
  // rel negative. An item below the full rows zooms from the bottom edge instead.
  int x = f.a + f.c / 2, y = f.b + 8;
  if (rel >= rows * columns) {
    y = f.b + f.d - 8;
  } else if (rel >= 0) {
    // With 5 columns, rel 7 is column 2 of row 1. A cell_w of 12 gives 4 + 12 * 20 = 244 from the
    // left, and a cell_h of 4 gives 8 * 6 = 48 from the top.
    x = f.a + 4 + s.cell_w * (8 * (rel % columns) + 4);
    y = f.b + 8 * (2 + s.cell_h * (rel / columns));
  }
  out->zoom_x = static_cast<int16_t>(x);
  out->zoom_y = static_cast<int16_t>(y);
  return true;
}

int32_t EditSelectedFiles(const MessageFrame& f) {
  EditLaunch launch;
  if (!BuildEditLaunch(f, &launch)) return kDone;
  const WindowHandle window = SelfOf(f);
  FolderState().zoom_x = launch.zoom_x;
  FolderState().zoom_y = launch.zoom_y;
  char dir[kPathSize] = "";
  GetFolderDir(window, dir, sizeof dir);
  // A settings line holds at most 255 characters; a longer editor than a launch takes is
  // refused by the launch.
  char editor[256] = "";
  // Emptied again on failure, whatever the read left in the buffer.
  if (ReadIniValue("DEFINE", "EDITER", editor, sizeof editor) != 0) editor[0] = '\0';
  RequestLaunch(dir, editor, launch.files, launch.zoom_x, launch.zoom_y);
  return kDone;
}

int32_t BrowseSelectedFiles(WindowHandle window) {
  // The menu leaves its browser row out in this case, but the letter B queues the message all the
  // same, so the variant is tested here too.
  if (!CurrentShellVariant().browser) return kDone;
  int16_t cursor = -1, first = -1;
  GetCursorAndFirstSelected(window, &cursor, &first);
  ItemState state{};
  char path[kItemPathSize];
  if (first < 0) {
    if (cursor >= 0 && GetListItemState(window, cursor, &state) == 0 && !IsPlainDirectory(state.attribute) &&
        ItemPath(window, cursor, path))
      CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(path));
    return kDone;
  }
  int opened = 0;
  // Only opened items count: with 20 files and 3 plain directories selected, the directories are
  // passed over and the loop stops after the sixteenth file.
  for (int n = first; opened < kBrowsersAtOnce && GetListItemState(window, static_cast<int16_t>(n), &state) == 0;
       ++n) {
    if (state.selected != 1 || IsPlainDirectory(state.attribute) || !ItemPath(window, n, path)) continue;
    CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(path));
    ++opened;
    // Each browser came up through the window manager: the folder may be gone.
    if (FindFolderSlot(window) < 0) break;
  }
  return kDone;
}
