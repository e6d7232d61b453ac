/*
 * Turns the keys of a folder window into cursor moves, openings, dialogs and messages.
 * HandleFolderKey is the entry: it deals with the special keys first and hands what is left to the
 * command line or, outside command-line mode, to LetterCommand. The slot record holds the shared
 * state: the cursor, the first visible item, the row offset and the edit state, which decides
 * whether the arrows move at all and whether Enter and ESC go to the open edit. Several commands
 * leave their window in FolderState().menu_target before they call a dialog or menu.
 */
#include "shell/folder_keys.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_lists.h"
#include "shell/file_op_dialogs.h"
#include "shell/file_operations.h"
#include "shell/folder_class.h"
#include "shell/folder_command.h"
#include "shell/folder_mouse.h"
#include "shell/folder_view.h"
#include "shell/late_calls.h"
#include "shell/shell_variant.h"
#include "window/client_calls.h"

namespace {

constexpr uint16_t kShiftShift = 0x01;
constexpr uint16_t kInputBoxFlags = MB_OK | MB_CANCEL | MB_INPUT;

void OpenFolderHelp() {
  char path[kPathSize];
  if (GetShellPath(path, sizeof path) != kDone) return;
  const std::string help = std::string(path) + kFolderHelpName;
  // A path that would not fit kPathSize with its terminator opens nothing.
  if (help.size() < kPathSize) CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(help.c_str()));
}

// Backspace: the parent folder; at a root the folder is read again.
void GoToParentFolder(WindowHandle window) {
  const std::optional<std::string> parent = ParentFolderText(FolderTextOf(window));
  if (parent)
    SetFolderPathWhole(window, *parent);
  else
    RefreshFolder(window);
}

// The cursor forward (Right 1, Down a row) or back (Left 1, Up a row). A cursor that stays in
// view repaints two name strips; otherwise its row becomes the first (forward) or the last
// full row (back) and everything below the title strip is drawn again.
void MoveCursor(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, bool forward,
                bool by_row) {
  FolderSlot& s = GetFolderSlot(slot);
  const int columns = GetFolderColumns(slot, w), rows = GetFolderRows(slot, h);
  const int step = by_row ? columns : 1;
  int c = 0, last_in_view = 0;
  if (forward) {
    // The target is held to the last item. With 4 columns, 10 items and the cursor on 7, Down
    // would reach 11 and stops at 9.
    c = std::min(s.cursor_item + step, s.item_count - 1);
    last_in_view = s.first_item + rows * columns - 1;
  } else {
    // A cursor of -1 (none) counts as item 0 here, so the first key back lands on item 0.
    c = std::max(std::max<int>(s.cursor_item, 0) - step, 0);
    last_in_view = s.first_item + rows * columns;
  }
  const bool in_view = s.first_item <= c && c <= last_in_view;
  // Two strips are enough only while the rows stand still. A row_offset other than 0 is reset
  // below, which shifts the rows and needs the full redraw.
  if (in_view && s.row_offset == 0) {
    const int old = s.cursor_item;
    s.cursor_item = static_cast<int16_t>(c);
    if (old >= 0) InvalidateNameStrip(window, slot, x, y, w, old);
    InvalidateNameStrip(window, slot, x, y, w, c);
    return;
  }
  if (!in_view) {
    // With 4 columns and 3 full rows, item 14 lies in row 3. Forward, the view starts at item 12;
    // back, at (3 - 3 + 1) * 4 = 4, so that items 4 to 15 show. Going back into the top rows can
    // give a negative start, which becomes 0.
    const int first = forward ? (c / columns) * columns : (c / columns - rows + 1) * columns;
    s.first_item = static_cast<int16_t>(std::max(first, 0));
  }
  s.row_offset = 0;
  s.cursor_item = static_cast<int16_t>(c);
  if (s.scroll_bar != 0 && s.scroll_bar != kFailed)
    SetScrollPos(s.scroll_bar, static_cast<int16_t>(FolderScrollPos(slot, w)));
  InvalidateWindow(window, x, static_cast<int16_t>(y + 16), w, static_cast<int16_t>(h - 16));
}

// Enter: a directory opens in the same window with the mark kept in front (a group's target
// replaces the whole text); a file is launched from the cursor's cell.
void OpenCursorItem(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w) {
  const FolderSlot& s = GetFolderSlot(slot);
  FileItemInfo item;
  if (s.cursor_item < 0 || GetFileItem(s.list == kNoFileList ? -1 : s.list, s.cursor_item, &item) != 0) return;
  const FolderTextParts t = SplitFolderText(FolderTextOf(window));
  if (item.attribute & dos::kDirectory) {
    char opened[kPathSize];
    if (OpenedFolderText(t.dir.c_str(), t.pattern.c_str(), item, opened, sizeof opened) != 0) {
      ShowNoPathBox();
      return;
    }
    SetFolderPathWhole(window, ((item.attribute & kGroupItemBits) ? "" : t.mark) + opened);
    return;
  }
  const int columns = GetFolderColumns(slot, w), rel = s.cursor_item - s.first_item;
  // The zoom starts from the middle of the cell's width. With x 0, cell_w 10, 4 columns and the
  // cursor 5 items past the first visible one, column 1 gives 4 + 10 * 12 = 124. With y 0 and
  // cell_h 3, row 1 gives 8 * 5 = 40.
  const auto zx = static_cast<int16_t>(x + 4 + s.cell_w * (8 * (rel % columns) + 4));
  const auto zy = static_cast<int16_t>(y + 8 * (2 + s.cell_h * (rel / columns)));
  LaunchRequest request;
  if (!FileItemLaunch(t.dir.c_str(), item, &request)) return;
  FolderState().zoom_x = zx;
  FolderState().zoom_y = zy;
  RequestLaunch(request.directory, request.program, request.file, zx, zy);
}

// Space: the cursor item's selection flips, and the cursor moves on as Right moves it.
void ToggleAndMove(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t shift) {
  const int cursor = GetFolderSlot(slot).cursor_item;
  if (cursor >= 0) SelectItemAtIndex(window, slot, x, y, w, h, cursor, shift & kShiftShift);
  // Sent as a Right key, so that the end of the list and the scrolling are left to MoveCursor.
  SendMessage(window, MSG_KEY, kFolderKeyRight, 0);
}

// C: one selected item in the copy box, with an empty target; none or several in the copy
// dialog.
void CopySelection(WindowHandle window) {
  int16_t index = -1;
  ItemState state{};
  // index and state are used only when the count is exactly 1.
  if (CountSelectedItems(window, &index, &state) == 1) {
    char source[kOpItemTextSize];
    if (GetListItemText(window, index, source, sizeof source) == kDone) CopyItemWithBox(source, state.attribute, "");
    return;
  }
  FolderState().menu_target = window;
  CopyFilesDialog("");
}

// L: the folder goes to the current directory of the drive typed.
void AskForDrive(WindowHandle window) {
  char typed[kPathSize] = "";
  if (winsys::MessageBox("ドライブ変更"_sj, "ドライブ名を入力してください"_sj, typed, sizeof typed, kInputBoxFlags) !=
      ID_OK)
    return;
  // The box ran its own loop: the window may be gone.
  if (FindFolderSlot(window) < 0) return;
  // Only the first character typed is looked at; when it is no drive letter there is no text, and
  // the folder stays.
  const std::optional<std::string> text = DriveFolderText(typed[0], FolderTextOf(window));
  if (text) SetFolderPathWhole(window, *text);
}

void LetterCommand(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t colour, char letter,
                   uint16_t shift) {
  // The cast keeps bytes above 7Fh from reaching toupper as negative numbers.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B':
      QueueMessage(window, FOLDER_BROWSE, 0, 0);
      return;
    case 'C':
      CopySelection(window);
      return;
    case 'D':
      SendMessage(window, FOLDER_DELETE, 0, 0);
      return;
    case 'E':
      QueueMessage(window, FOLDER_EDIT, 0, 0);
      return;
    case 'F': {
      FolderState().menu_target = window;
      // The record lives on this stack; the handler that InstallFolderMenus registers reads its
      // fields before it returns.
      FolderMenuCall call{window, static_cast<int16_t>(x + 64), static_cast<int16_t>(y + 32),
                          static_cast<ColourCode>(colour)};
      CallLate(LateCall::kShowFolderMenu, PtrToLParam(&call));
      return;
    }
    case 'I':
      QueueMessage(window, CTL_CLICKED, 0, FindControlByNumber(window, kIconiseButtonNumber));
      return;
    case 'K':
      FolderState().menu_target = window;
      CallLate(LateCall::kPromptNewFolder);
      return;
    case 'L':
      AskForDrive(window);
      return;
    case 'M':
      FolderState().menu_target = window;
      if (MoveFilesDialog("") == 1) RefreshFolder(window);
      return;
    case 'N':
      FolderState().menu_target = window;
      RenameDialog();
      return;
    case 'R':
      QueueMessage(window, CTL_CLICKED, 0, FindControlByNumber(window, kInvertButtonNumber));
      return;
    case 'S': {
      DisplayFileMenuCall call{window, static_cast<int16_t>(x + w - 24), y, static_cast<uint8_t>(shift)};
      CallLate(LateCall::kShowDisplayFileMenu, PtrToLParam(&call));
      return;
    }
    case 'W':
      QueueMessage(window, MSG_DESTROY, 0, 0);
      return;
    default:
      return;
  }
}

}  // namespace

int32_t HandleFolderKey(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                        uint16_t key, uint16_t shift) {
  const FolderSlot& s = GetFolderSlot(slot);
  // An edit_state of 0 means that an edit is open.
  const bool editing = s.edit_state == 0;
  switch (key) {
    case kFolderKeyUp:
    case kFolderKeyLeft:
      if (!editing) MoveCursor(slot, window, x, y, w, h, false, key == kFolderKeyUp);
      return kDone;
    case kFolderKeyRight:
    case kFolderKeyDown:
      if (!editing) MoveCursor(slot, window, x, y, w, h, true, key == kFolderKeyDown);
      return kDone;
    case kFolderKeySpace:
      ToggleAndMove(slot, window, x, y, w, h, shift);
      return kDone;
    case kFolderKeyDel:
      SendMessage(window, FOLDER_DELETE, 0, 0);
      return kDone;
    case kFolderKeyHelp:
    case kFolderKeyHomeClr:
      // HELP opens the help only in a variant with help_keys; in the others it acts as HOME CLR
      // does.
      if (key == kFolderKeyHelp && CurrentShellVariant().help_keys)
        OpenFolderHelp();
      else if (!editing && (s.view & kViewCommandLine))
        // A key without a character: in command-line mode the line opens empty.
        OpenCommandLine(slot, window, x, y, w, h, colour, key, shift);
      return kDone;
    case kFolderKeyEnter:
      if (editing)
        EndFolderEdit(slot, window, x, y, w, h, colour, 1);
      else
        OpenCursorItem(slot, window, x, y, w);
      return kDone;
    case kFolderKeyEsc:
      if (editing)
        EndFolderEdit(slot, window, x, y, w, h, colour, 2);
      else
        SwitchCommandLineMode(slot, window, x, y, w, h, colour);
      return kDone;
    case kFolderKeyBackspace:
      GoToParentFolder(window);
      return kDone;
    default:
      break;
  }
  // A special key not handled above has a low byte of 0 and stops here, as control characters do.
  // A double-byte lead byte passes the test and goes on with its whole key word.
  const auto character = static_cast<uint8_t>(key & 0xFF);
  if (editing || character < 0x20) return kDone;
  if (s.view & kViewCommandLine)
    OpenCommandLine(slot, window, x, y, w, h, colour, key, shift);
  else
    LetterCommand(window, x, y, w, colour, static_cast<char>(character), shift);
  return kDone;
}
