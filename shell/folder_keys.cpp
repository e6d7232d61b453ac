#include "shell/folder_keys.h"

#include <cctype>
#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_lists.h"
#include "shell/file_op_dialogs.h"
#include "shell/folder_class.h"
#include "shell/folder_command.h"
#include "shell/late_calls.h"
#include "window/client_calls.h"

namespace {

constexpr uint16_t kInputBoxFlags = MB_OK | MB_CANCEL | MB_INPUT;

std::string FolderText(WindowHandle window) {
  char text[kPathSize] = "";
  GetWindowText(window, 0, text, sizeof text);
  return text;
}

void OpenFolderHelp() {
  char path[kPathSize];
  if (GetShellPath(path, sizeof path) != kDone) return;
  const std::string help = std::string(path) + kFolderHelpName;
  if (help.size() < kPathSize) CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(help.c_str()));
}

// Backspace: the parent folder; at a root the folder is read again.
void GoToParentFolder(WindowHandle window) {
  const std::optional<std::string> parent = ParentFolderText(FolderText(window));
  if (parent)
    SetFolderPathWhole(window, *parent);
  else
    RefreshFolder(window);
}

// A directory item opens in the same window: a group's target replaces the whole text, ".."
// goes to the parent, any other keeps the mark and the pattern.
void OpenDirectoryItem(WindowHandle window, const FileItemInfo& item) {
  const std::string text = FolderText(window);
  if (item.attribute & kGroupItemBits) {
    SetFolderPathWhole(window, item.program);
    return;
  }
  if (item.name[0] == '.') {
    GoToParentFolder(window);
    return;
  }
  const FolderTextParts t = SplitFolderText(text);
  SetFolderPathWhole(window, t.mark + t.dir + item.name + "\\" + t.pattern);
}

// Enter: the cursor item opens.
void OpenCursorItem(const FolderSlot& s, WindowHandle window) {
  FileItemInfo item;
  if (s.cursor_item < 0 || GetFileItem(s.list == kNoFileList ? -1 : s.list, s.cursor_item, &item) != 0) return;
  if (item.attribute & dos::kDirectory) OpenDirectoryItem(window, item);
}

// L: the folder goes to the current directory of the drive typed.
void AskForDrive(WindowHandle window) {
  char typed[kPathSize] = "";
  if (winsys::MessageBox("ドライブ変更"_sj, "ドライブ名を入力してください"_sj, typed, sizeof typed, kInputBoxFlags) !=
      ID_OK)
    return;
  // The box ran its own loop: the window may be gone.
  if (FindFolderSlot(window) < 0) return;
  const std::optional<std::string> text = DriveFolderText(typed[0], FolderText(window));
  if (text) SetFolderPathWhole(window, *text);
}

void LetterCommand(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t colour, char letter,
                   uint16_t shift) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B':
      QueueMessage(window, FOLDER_BROWSE, 0, 0);
      return;
    case 'D':
      SendMessage(window, FOLDER_DELETE, 0, 0);
      return;
    case 'E':
      QueueMessage(window, FOLDER_EDIT, 0, 0);
      return;
    case 'F': {
      FolderState().menu_target = window;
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
  const bool editing = s.edit_state == 0;
  switch (key) {
    case kFolderKeyDel:
      SendMessage(window, FOLDER_DELETE, 0, 0);
      return kDone;
    case kFolderKeyHelp:
      OpenFolderHelp();
      return kDone;
    case kFolderKeyEnter:
      if (editing)
        EndFolderEdit(slot, window, x, y, w, h, colour, 1);
      else
        OpenCursorItem(s, window);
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
    case kFolderKeyHomeClr:
      return kDone;
    default:
      break;
  }
  const auto character = static_cast<uint8_t>(key & 0xFF);
  if (editing || character < 0x20) return kDone;
  if (s.view & kViewCommandLine)
    OpenCommandLine(slot, window, x, y, w, h, colour, key, shift);
  else
    LetterCommand(window, x, y, w, colour, static_cast<char>(character), shift);
  return kDone;
}
