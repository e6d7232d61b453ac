/*
 * Runs two modal dialogs: one applies an operation to the items selected in a folder window or the
 * dust bag, the other copies or renames one entry by name. An entry function finds the source
 * window, stores mode, source and, where needed, the target in the globals, and then calls
 * RunDialog, whose messages read those globals back. The list dialog copies the selection into its
 * own list box on creation, so RunFileOperation works on what is left in that list, not on the
 * source's later selection. The globals hold one dialog of each kind at a time, and they must be
 * filled before RunDialog.
 */
#include "shell/file_op_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/path_helpers.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/dust_bag.h"
#include "shell/file_copy.h"
#include "shell/file_operations.h"
#include "shell/folder_class.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/window_ids.h"

namespace {

// Private message that CreateListDialog queues to its own dialog, so that the focus is set only
// after creation has finished.
constexpr uint16_t kActivateFirst = 0x7000;
constexpr uint16_t kEnter = 13, kEsc = 27;
constexpr int16_t kDialogX = 160, kDialogY = 112, kDialogW = 320, kDialogH = 160;
constexpr ColourCode kDialogColour = 0x3C;
constexpr int16_t kButtonW = 56, kButtonH = 24;
// Bounds in cells of 8 dots. The frame adds 8 cells, so the dialog is between (40 + 8) * 8 = 384
// and (72 + 8) * 8 = 640 dots wide.
constexpr int kMinWidth = 40, kMaxWidth = 72;

// List dialog controls.
constexpr uint8_t kListNumber = 1, kRunNumber = 2, kRemoveNumber = 3, kEndNumber = 4, kTargetNumber = 5;
// Name dialog controls.
constexpr uint8_t kOldNumber = 1, kNewNumber = 2, kNameRunNumber = 3, kNameEndNumber = 4;

constexpr uint8_t kPlainDirectory = 0x10, kListedItem = 0x80;

struct ListDialog {
  // True while the controls are made and again from MSG_DESTROY on; MSG_QUERY_ACTIVATE is refused
  // as long as it is set.
  bool building;
  // Lets the first selection change enable the remove button and spares the later ones the call.
  bool remove_enabled;
  WindowHandle source;
} g_list{false, false, 0};

// The mode numbers here are not those of FileOpMode, where 0 is delete and 1 is copy, so the two
// must not be mixed.
struct NameDialog {
  int16_t mode;  // 0 copy, 1 rename
  WindowHandle source;
} g_name{0, 0};

WindowHandle Control(WindowHandle dialog, uint8_t number) { return FindControlByNumber(dialog, number); }

// The result is sent, while Close only queues, so it is stored before the dialog is taken down.
void SetResult(WindowHandle self, int16_t result) { SendMessage(self, DLG_SET_RESULT, static_cast<uint16_t>(result), 0); }

// Queued rather than done at once: callers go on using the dialog and its controls after this
// call, as the Esc branch does with SetResult.
void Close(WindowHandle self) { QueueMessage(self, MSG_DESTROY, 0, 0); }

// Only these two modes have the target edit field; the dust modes take the dust directory and
// delete needs no target.
bool IsModeWithTarget() { return FileOps().mode == kFileOpCopy || FileOps().mode == kFileOpMove; }

void AddButton(WindowHandle self, uint8_t number, const char* caption, int16_t x, int16_t y, ColourCode c) {
  const WindowHandle b = CreateWindow(CLS_BUTTON, WS_VISIBLE, x, y, kButtonW, kButtonH, c, number, self);
  if (b != -1) AddControlString(b, caption);
}

// The source's selected items, but plain directories when moving into the dust bag.
std::vector<std::string> SelectedItems(WindowHandle source) {
  // Walks the item numbers upwards until one of the two queries fails, which marks the end of the
  // source's list.
  std::vector<std::string> items;
  for (int16_t n = 0;; ++n) {
    ItemState state{0, 0};
    char text[kOpItemTextSize];
    if (GetListItemState(source, n, &state) != kDone || GetListItemText(source, n, text, sizeof text) != kDone) break;
    if (state.selected != 1) continue;
    // Attribute 0x10 alone is skipped. With bit 0x80 set as well (0x90) the masked value differs
    // from 0x10, and the item stays, as does a file without bit 0x10.
    if (FileOps().mode == kFileOpToDust && (state.attribute & (kPlainDirectory | kListedItem)) == kPlainDirectory)
      continue;
    items.emplace_back(text);
  }
  return items;
}

// The list box's item block: a 0 mark byte and the text with its zero per item.
bool GiveItems(WindowHandle self, WindowHandle list, const std::vector<std::string>& items) {
  // Two extra bytes per item, for the mark and the zero: "A.TXT" and "B" need 7 + 3 = 10.
  uint32_t total = 0;
  for (const std::string& s : items) total += static_cast<uint32_t>(s.size() + 2);
  // The allocation size has 16 bits. A larger total would be cut by the cast and the copy loop
  // would then write past the block, so it is treated like a failed allocation.
  const MemHandle block = total > UINT16_MAX ? kNoHandle : AllocHandle(static_cast<uint16_t>(total), 0);
  uint8_t* data = block == kNoHandle ? nullptr : LockHandle(block);
  if (!data) {
    // The block may have been allocated and only its lock refused; it has to be given back then.
    if (block != kNoHandle) FreeHandle(block);
    // The message box borrows the dialog's own title, which names the operation in progress.
    char caption[kPathSize] = "";
    GetWindowText(self, 0, caption, sizeof caption);
    MessageBox(caption, "メモリーが獲得できませんでした"_sj, nullptr, 0, MB_OK);
    return false;
  }
  for (const std::string& s : items) {
    *data++ = 0;
    // size() + 1 takes the terminating zero along, and the next item's mark byte follows it
    // directly.
    std::memcpy(data, s.c_str(), s.size() + 1);
    data += s.size() + 1;
  }
  UnlockHandle(block);
  // The list receives the address of the handle, not the handle itself. The buffer goes before the
  // count, so that the count describes a block the list already has. After this the block is no
  // longer freed here.
  SendMessage(list, CTL_SET_BUFFER, 0, PtrToLParam(&block));
  const auto count = static_cast<int16_t>(items.size());
  SendMessage(list, CTL_SET_ITEM_COUNT, 0, PtrToLParam(&count));
  return true;
}

// Builds the controls, fills the list from the source and fits the dialog to the widest text. With
// nothing selected, or no memory for the list, it queues the close and answers kFailed.
int32_t CreateListDialog(const MessageFrame& f, WindowHandle self) {
  g_list.building = true;
  g_list.remove_enabled = false;
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d, c = f.e;
  if (IsModeWithTarget()) {
    const WindowHandle field =
        CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, x + 128, y + 16, w - 144, 16, c, kTargetNumber, self);
    // Offers the target that the entry function stored; what the user leaves in the field is read
    // again when the operation runs.
    SetControlText(field, FileOps().target);
  }
  const WindowHandle list = CreateWindow(CLS_LIST_BOX, WS_VISIBLE, x + 16, y + 32, w - 32, h - 80, c, kListNumber, self);
  const int16_t by = y + h - 40;
  AddButton(self, kRunNumber, "実 行"_sj, x + 16, by, c);
  AddButton(self, kRemoveNumber, "取 消"_sj, x + 72, by, c);
  // Nothing is selected in a new list, so there is nothing to take out until CTL_SELECTION_CHANGED
  // arrives.
  EnableWindow(Control(self, kRemoveNumber), 0);
  AddButton(self, kEndNumber, "終 了"_sj, x + 128, by, c);
  const std::vector<std::string> items = SelectedItems(g_list.source);
  size_t widest = 0;
  for (const std::string& s : items) widest = std::max(widest, s.size());
  // On this way out building stays true, so the dialog cannot be activated before its queued close
  // arrives.
  if (items.empty() || !GiveItems(self, list, items)) {
    Close(self);
    return kFailed;
  }
  // For a widest text of 50 characters x becomes (73 - 50) / 2 * 8 = 88 and the width (50 + 8) * 8
  // = 464.
  MoveWindow(self, FileOpDialogX(static_cast<int>(widest)), y,
             static_cast<int16_t>((FileOpDialogWidth(static_cast<int>(widest)) + 8) * 8), h);
  // Queued, so it is handled after building has gone back to false; until then activation is
  // refused.
  QueueMessage(self, kActivateFirst, 0, 0);
  g_list.building = false;
  return kDone;
}

void LayOutListDialog(const MessageFrame& f, WindowHandle self) {
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d;
  // The smallest size that passes is 376 by 160: 376 / 8 - 7 = 40 and 160 / 8 = 20. Anything
  // smaller is set to 384 by 160, which passes the test itself, so the correction does not repeat.
  if (w / 8 - 7 < kMinWidth || h / 8 < 20) {
    MoveWindow(self, x, y, 384, 160);
    return;
  }
  MoveWindow(Control(self, kTargetNumber), x + 128, y + 16, w - 144, 16);
  // The list ends at y + 32 + h - 80 = y + h - 48, which leaves 8 dots above the buttons at y + h
  // - 40.
  MoveWindow(Control(self, kListNumber), x + 16, y + 32, w - 32, h - 80);
  const int16_t by = y + h - 40;
  // Buttons of 56 dots at steps of 64 leave gaps of 8.
  MoveWindow(Control(self, kRunNumber), x + 16, by, kButtonW, kButtonH);
  MoveWindow(Control(self, kRemoveNumber), x + 80, by, kButtonW, kButtonH);
  MoveWindow(Control(self, kEndNumber), x + 144, by, kButtonW, kButtonH);
}

void PaintLabel(WindowHandle self, int16_t x, int16_t y, const char* text) {
  int16_t fg = 0, bg = 0;
  GetWindowColours(self, &fg, &bg);
  GfxDrawText(self, x, y, text, static_cast<TextColour>(fg));
}

void RunAndMaybeClose(WindowHandle self) {
  // Set before the run and kept when the operation stops, so 1 means that it was started, not that
  // it succeeded. Closing with the end button afterwards still answers 1.
  SetResult(self, 1);
  if (RunFileOperation(self, Control(self, kListNumber)) == 0) Close(self);
}

void RemoveOrClose(WindowHandle self) {
  const WindowHandle list = Control(self, kListNumber);
  // 0 stands for an emptied list as well as for no selection, so both close the dialog.
  if (RemoveMarkedEntry(list) == 0)
    Close(self);
  else
    InvalidateWindow(list, 0, 0, 0, 0);
}

// MSG_CREATE reads the mode and the source during RunDialog, so both are stored first.
int16_t RunListDialog(int16_t mode, const char* caption, WindowHandle source) {
  FileOps().mode = mode;
  g_list.source = source;
  return RunDialog(caption, WS_VISIBLE, kDialogX, kDialogY, kDialogW, kDialogH, kDialogColour, FileOpDialogProc);
}

// The menu target, when its folder window still stands; else 0.
WindowHandle MenuTarget() {
  // The remembered handle can outlive its window; only one that still has a slot in use counts.
  const WindowHandle t = FolderState().menu_target;
  return t != 0 && FindFolderSlot(t) >= 0 ? t : 0;
}

// The given target without its last character.
void SetTargetFrom(const char* target) {
  // "A:\DIR\" is offered as "A:\DIR". A null or empty target leaves the field empty, and
  // PrepareTarget then asks for a path.
  std::string t = target ? target : "";
  if (!t.empty()) t.pop_back();
  CopyPath(FileOps().target, sizeof FileOps().target, t);
}

WindowHandle DustBag() {
  // Slot 0 belongs to the desktop, and the bag is one of its controls. The -1 without a desktop
  // makes DustDialog answer ID_CANCEL.
  const WindowHandle desktop = GetFolderSlot(0).window;
  return desktop ? Control(desktop, kDustBagNumber) : -1;
}

int16_t DustDialog(int16_t mode, const char* caption, WindowHandle source) {
  // The dust directory becomes the target before the dialog opens; FromDust later puts it in front
  // of each entry name.
  if (GetDustDir(FileOps().target, sizeof FileOps().target) != 0 || source == -1) return ID_CANCEL;
  const int16_t result = RunListDialog(mode, caption, source);
  // Restored files go back to their own paths, which may be shown in several folder windows, so
  // all of them are read again.
  if (mode == kFileOpFromDust && result == 1) RefreshAllFolders();
  // Its picture follows what the operation left in the bag.
  RecountDustBag();
  return result;
}

// An 8.3 name without wildcards or characters DOS refuses.
bool IsPlainShortName(const char* name) {
  // Splits at the first dot. "README.TXT" gives 6 and 3 and passes, "A." passes with an empty
  // extension, while ".TXT", "A.B.C" and a base of nine are refused. Lengths are bytes, so a
  // two-byte character counts as two.
  const char* dot = std::strchr(name, '.');
  const size_t base = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  const size_t ext = dot ? std::strlen(dot + 1) : 0;
  if (base == 0 || base > 8 || ext > 3 || (dot && std::strchr(dot + 1, '.'))) return false;
  for (const char* p = name; *p; ++p) {
    const auto b = static_cast<uint8_t>(*p);
    if (b < 0x20 || std::strchr("*?\\/:\"<>|+=;,[] ", b)) return false;
  }
  return true;
}

// Reads both fields and acts at once, so it must run while the dialog's controls still exist.
void RenameOrCopy(WindowHandle self) {
  char old_name[kOpItemTextSize], new_name[kOpItemTextSize];
  GetControlText(Control(self, kOldNumber), old_name, sizeof old_name);
  GetControlText(Control(self, kNewNumber), new_name, sizeof new_name);
  if (g_name.mode == 1) {
    char part[kPathSize];
    // The tests run from left to right and stop at the first failure, so FsRename is never reached
    // with a name that is not a plain 8.3 one. One message serves all three failures.
    if (GetFileNamePart(part, sizeof part, new_name) != 0 || !IsPlainShortName(part) || FsRename(old_name, new_name, 2) != 0)
      MessageBox("名前変更"_sj, "ファイル名が重複しているか、存在しません"_sj, nullptr, 0, MB_OK);
    else if (FindFolderSlot(g_name.source) >= 0)
      RefreshFolder(g_name.source);
  } else {
    // CopyTree takes the target first and the source second, and works between taking and freeing
    // the copy buffer. The copy can land in a directory shown by any folder window, hence the
    // refresh of all of them.
    AllocCopyBuffer();
    CopyTree(new_name, old_name, 1);
    FreeCopyBuffer();
    RefreshAllFolders();
  }
}

void CreateNameDialog(const MessageFrame& f, WindowHandle self) {
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d, c = f.e;
  const WindowHandle first = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, x + 168, y + 32, w - 184, 16, c, kOldNumber, self);
  const WindowHandle second =
      CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, x + 168, y + 64, w - 184, 16, c, kNewNumber, self);
  SetControlText(first, "");
  SetControlText(second, "");
  AddButton(self, kNameRunNumber, "実 行"_sj, x + 16, y + h - 40, c);
  AddButton(self, kNameEndNumber, "終 了"_sj, x + 128, y + h - 40, c);
  ActivateWindow(first);
  if (g_name.source == 0) return;
  char text[kOpItemTextSize];
  // Without a selected item both fields stay empty and the first one keeps the focus.
  if (GetNextSelectedItem(g_name.source, 0, text, sizeof text) < 0) return;
  SetControlText(first, text);
  // A rename starts from the old name, to be edited; a copy needs a new target, so its field stays
  // empty. Either way the old name is already known and the focus moves on to the second field.
  if (g_name.mode == 1) SetControlText(second, text);
  ActivateWindow(second);
}

int16_t RunNameDialog(int16_t mode, const char* caption) {
  g_name.mode = mode;
  g_name.source = MenuTarget();
  // Without a valid folder window no dialog appears at all.
  if (g_name.source == 0) return ID_CANCEL;
  return RunDialog(caption, WS_VISIBLE, kDialogX, kDialogY, kDialogW, kDialogH, kDialogColour, NameOpDialogProc);
}

}  // namespace

int16_t FileOpDialogWidth(int widest) { return static_cast<int16_t>(std::clamp(widest, kMinWidth, kMaxWidth)); }
// The division comes before the multiplication, so x is a multiple of 8: width 40 gives 33 / 2 * 8
// = 128, width 72 gives 0.
int16_t FileOpDialogX(int widest) { return static_cast<int16_t>((73 - FileOpDialogWidth(widest)) / 2 * 8); }

int32_t FileOpDialogProc(MessageFrame f) {
  // Instance 0 addresses the class, not a dialog, so there is no window to work on.
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return CreateListDialog(f, self);
    case kActivateFirst:
      ActivateWindow(Control(self, IsModeWithTarget() ? kTargetNumber : kListNumber));
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      if (FileOps().mode == kFileOpCopy) PaintLabel(self, f.a + 16, f.b + 16, "コピー先パス："_sj);
      if (FileOps().mode == kFileOpMove) PaintLabel(self, f.a + 16, f.b + 16, "複写先パス："_sj);
      return kPassOn;
    case MSG_SIZE:
      LayOutListDialog(f, self);
      return kPassOn;
    case MSG_KEY:
      if (f.wparam == kEnter) {
        RunAndMaybeClose(self);
        return kDone;
      }
      // The call in this condition already takes the marked entry out. Esc therefore removes
      // entries one at a time and closes the dialog once none is left or none is marked.
      if (f.wparam == kEsc && RemoveMarkedEntry(Control(self, kListNumber)) != 0) {
        InvalidateWindow(Control(self, kListNumber), 0, 0, 0, 0);
        return kDone;
      }
      if (f.wparam == kEsc) Close(self);
      // Reached by Esc on closing and by any other key, which sets the result without closing.
      SetResult(self, 2);
      return kDone;
    case MSG_SET_TEXT:
      return kDone;
    case MSG_DESTROY:
      // Refuses activation again while the dialog and its controls go away.
      g_list.building = true;
      DestroyWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return g_list.building ? kRefused : kPassOn;
    case CTL_SELECTION_CHANGED:
      if (!g_list.remove_enabled) {
        g_list.remove_enabled = true;
        EnableWindow(Control(self, kRemoveNumber), 1);
      }
      return kDone;
    case CTL_DOUBLE_CLICKED:
      RemoveOrClose(self);
      return kDone;
    case CTL_CLICKED: {
      // The message carries the clicked control's handle; its number tells which button it was.
      const uint8_t from = HandleNumber(static_cast<WindowHandle>(f.lparam));
      if (from == kRunNumber) RunAndMaybeClose(self);
      if (from == kRemoveNumber) RemoveOrClose(self);
      if (from == kEndNumber) Close(self);
      return kDone;
    }
    default:
      return kPassOn;
  }
}

int32_t NameOpDialogProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      CreateNameDialog(f, self);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      PaintLabel(self, f.a + 8, f.b + 32, g_name.mode == 1 ? "変更前ファイル名"_sj : "コピー元ファイル名"_sj);
      PaintLabel(self, f.a + 8, f.b + 64, g_name.mode == 1 ? "変更後ファイル名"_sj : "コピー先ファイル名"_sj);
      return kPassOn;
    case MSG_KEY:
      if (f.wparam == kEnter) {
        const WindowHandle focus = GetFocusControl(self);
        // Enter only moves between the two fields here and does not start the work. Without a
        // focused control it goes to the old name.
        ActivateWindow(Control(self, focus != -1 && HandleNumber(focus) == kOldNumber ? kNewNumber : kOldNumber));
      } else if (f.wparam == kEsc) {
        Close(self);
      }
      return kDone;
    case CTL_CLICKED: {
      const uint8_t from = HandleNumber(static_cast<WindowHandle>(f.lparam));
      if (from == kNameRunNumber) RenameOrCopy(self);
      // Closes after the work whether or not it succeeded; RenameOrCopy has read the fields by
      // then.
      if (from == kNameRunNumber || from == kNameEndNumber) Close(self);
      return kDone;
    }
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case MSG_SIZE:
    case MSG_SET_TEXT:
    case CTL_SELECTION_CHANGED:
    case CTL_DOUBLE_CLICKED:
      return kDone;
    default:
      return kPassOn;
  }
}

int16_t DeleteFilesDialog() {
  const WindowHandle t = MenuTarget();
  return t ? RunListDialog(kFileOpDelete, "ファイル削除"_sj, t) : ID_CANCEL;
}

int16_t CopyFilesDialog(const char* target) {
  const WindowHandle t = MenuTarget();
  if (!t) return ID_CANCEL;
  // Done after the check, so a cancelled call leaves the stored target alone.
  SetTargetFrom(target);
  return RunListDialog(kFileOpCopy, "ファイル複写"_sj, t);
}

int16_t MoveToDustDialog(WindowHandle window) { return DustDialog(kFileOpToDust, "ごみ袋"_sj, window); }

// The source is the bag's control on the desktop; its item texts have the form "entry,path".
int16_t RestoreFromDustDialog() { return DustDialog(kFileOpFromDust, "ごみ袋戻し"_sj, DustBag()); }

int16_t MoveFilesDialog(const char* target) {
  const WindowHandle t = MenuTarget();
  if (!t) return ID_CANCEL;
  SetTargetFrom(target);
  return RunListDialog(kFileOpMove, "ファイル移動"_sj, t);
}

int16_t CopyByNameDialog() { return RunNameDialog(0, "ファイル複写"_sj); }

int16_t RenameDialog() { return RunNameDialog(1, "名前変更"_sj); }
