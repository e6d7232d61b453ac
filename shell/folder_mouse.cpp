/*
 * Turns mouse messages for a folder window into selection, dragging, dropping, opening and the
 * in-place path edit. A press on an item may become a drag, whose frame lives in the shared
 * FolderState(); letting go posts the drop to the window under the pointer, and the receiving side
 * then runs the copy or dust dialog. Opening is a walk over the selected items whose position is
 * also kept in FolderState(), so that it can go on after a program launch. Dialogs and the path
 * edit run nested loops in which windows may close, so handlers compare FindFolderSlot with the
 * slot they started from before they touch the window again.
 */
#include "shell/folder_mouse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/device_layer.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "shell/file_op_dialogs.h"
#include "shell/file_operations.h"
#include "shell/folder_class.h"
#include "shell/folder_view.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "window/delivery.h"
#include "window/dialogs.h"
#include "window/mouse_cursor.h"

namespace {

constexpr const char* kCopyCaption = "ファイル複写"_sj;
constexpr const char* kCopySource = "コピー元：%s"_sj;
constexpr uint32_t kPathEditStyle = 0x4001;
constexpr size_t kFolderTextSize = kPathSize;

// The frame carries the window as two words, class and instance; handlers here rebuild the handle
// from them.
WindowHandle SelfOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

// Coordinates are summed as int and saturate here instead of wrapping: 32760 + 24 gives 32767, not
// a negative position.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

bool ShiftHeld() { return GetShiftState() & 1; }

// Every other selected item is cleared; those with index in [first, end) lose their name
// strip's picture too.
void ClearOtherItems(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int kept, int end) {
  // Items outside the visible range are cleared as well, but only those in [first, end) need
  // repainting. A negative GetItemSelected counts as not selected.
  const FolderSlot& s = GetFolderSlot(slot);
  const int first = s.first_item;
  for (int i = 0; i < s.item_count; ++i) {
    if (i == kept || GetItemSelected(s.list, i) <= 0) continue;
    SetItemSelected(s.list, i, 0);
    if (i >= first && i < end) InvalidateNameStrip(window, slot, x, y, w, i);
  }
}

// --- The drag frame -------------------------------------------------------------------------

void XorFrame(const FolderDrag& d) {
  // The frame is drawn by XOR, so a second call with the same corners takes it off again. The
  // corners must therefore not change between drawing and erasing.
  GfxXorFrame(0, d.x1, d.y1, d.x2, d.y2, 0, 1);
  RefreshCursorBackground();
}

// Ends a drag, taking a drawn frame off the screen; an armed frame was never drawn.
void EndDrag() {
  // Two flags give the drag's state: pressed alone is a button down on an item, active with
  // pressed is an armed frame not yet drawn, active alone is a frame on the screen. With neither
  // set this call changes nothing on the screen, so it can be made at any time.
  FolderDrag& d = FolderState().drag;
  if (d.active && !d.pressed) XorFrame(d);
  d.active = false;
  d.pressed = false;
}

// The drag is armed with the cell under the pointer as its frame, one column wider to the
// left; the frame shows at the next move.
void ArmDrag(int slot, int16_t x, int16_t y, int16_t px, int16_t py) {
  const FolderSlot& s = GetFolderSlot(slot);
  // Cell sizes count units of 8 pixels; the minimum of 1 keeps the divisions below from dividing
  // by zero.
  const int cw = std::max<int>(1, s.cell_w), ch = std::max<int>(1, s.cell_h), ro = s.row_offset;
  FolderDrag& d = FolderState().drag;
  // Rounds the pointer down to its cell. With x = y = 0, cells of 10 by 4 units, no row offset and
  // the pointer at (200, 100): column 25 / 10 = 2 gives x1 = 160, row (12 - 2) / 4 = 2 gives y1 =
  // 8 * (2 + 8) = 80, and the frame ends at (248, 112).
  d.x1 = Clamp16(x + 8 * cw * (((px - x) / 8) / cw));
  d.y1 = Clamp16(y + 8 * (2 - ro + ch * (((py / 8) + ro - (y / 8) - 2) / ch)));
  d.x2 = Clamp16(d.x1 + 8 * (cw + 1));
  d.y2 = Clamp16(d.y1 + 8 * ch);
  // The pointer's distance from each edge is kept, so that later moves carry the frame along
  // without it jumping to the pointer. In the example above grab[0] is 40 and grab[2] is -48.
  d.grab[0] = Clamp16(px - d.x1);
  d.grab[1] = Clamp16(py - d.y1);
  d.grab[2] = Clamp16(px - d.x2);
  d.grab[3] = Clamp16(py - d.y2);
  // pressed stays set here, which marks the frame as armed but not drawn.
  d.active = true;
}

void MoveDrag(int16_t px, int16_t py) {
  FolderDrag& d = FolderState().drag;
  const int16_t x1 = Clamp16(px - d.grab[0]), y1 = Clamp16(py - d.grab[1]);
  const int16_t x2 = Clamp16(px - d.grab[2]), y2 = Clamp16(py - d.grab[3]);
  // An unmoved pointer leaves the frame alone. For an armed frame this also keeps pressed set, so
  // letting go then drops nothing.
  if (x1 == d.x1 && y1 == d.y1 && x2 == d.x2 && y2 == d.y2) return;
  // The first real move has no old frame to erase; clearing pressed records that from now on one
  // is on the screen.
  if (d.pressed)
    d.pressed = false;
  else
    XorFrame(d);
  d.x1 = x1;
  d.y1 = y1;
  d.x2 = x2;
  d.y2 = y2;
  XorFrame(d);
}

// The selection goes to the window under the point, unless that is this window itself (its
// own dust bag aside).
void DropAt(WindowHandle self, int16_t px, int16_t py) {
  // A dust bag is accepted even inside the window the items come from; any other point of that
  // window is no drop. The message is posted with the source window in lparam, so the receiver
  // must check that it still exists.
  const WindowHandle under = WindowFromPoint(px, py);
  if (under == kFailed) return;
  const WindowHandle owner = GetOwnerWindow(under);
  if (owner == kFailed || (owner == self && HandleClass(under) != CLS_DUST_BAG)) return;
  QueueMessage(owner, MSG_DROP_ITEMS, 1, self);
}

// --- The path edit --------------------------------------------------------------------------

void EditFolderPath(int slot, const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  const uint32_t kept = GetWindowStyle(self);
  // Resizing is off while the field is open, as the field is placed once from the frame's present
  // size. The saved style goes back on each exit where the window still stands.
  SetWindowStyle(self, kept | WS_NO_RESIZE);
  int16_t active_frame = 0, inactive_frame = 0, title = 0, inactive_title = 0;
  GetFrameColours(self, &active_frame, &inactive_frame, &title, &inactive_title);
  const WindowHandle field = CreateWindow(CLS_EDIT_FIELD, kPathEditStyle, Clamp16(f.a + 24), f.b, Clamp16(f.c - 48),
                                          16, title, kPathEditNumber, self);
  if (field == kFailed) {
    SetWindowStyle(self, kept);
    return;
  }
  char text[kFolderTextSize] = "";
  GetWindowText(self, 0, text, sizeof text);
  SetControlText(field, text);
  ActivateWindow(field);
  // The slot table never moves, so its edit state can be the loop's running word; Enter
  // sets it to 1, ESC, a frame button or a close request to 2.
  FolderSlot& s = GetFolderSlot(slot);
  // Zero marks the edit as running: OnFolderMouse ignores the mouse and HoldClickDuringEdit holds
  // back clicks until the word changes.
  s.edit_state = 0;
  const int16_t result = RunModalLoop(&s.edit_state, self);
  // The loop delivered every kind of event: the window may be gone, and the field with it.
  if (FindFolderSlot(self) != slot) return;
  char typed[kFolderTextSize] = "";
  // The text must be read before the field is destroyed, and the path is set only after the field
  // is gone.
  if (result == 1) GetControlText(field, typed, sizeof typed);
  SendMessage(field, MSG_DESTROY, 0, 0);
  if (result == 1) {
    UpperCaseSjis(typed);
    SetFolderPath(self, typed);
  }
  // The slot is looked up once more because SetFolderPath ran in between.
  if (FindFolderSlot(self) == slot) SetWindowStyle(self, kept);
}

// --- The primary and the other buttons ------------------------------------------------------

void OnPrimaryButton(int slot, const MessageFrame& f, uint8_t event, int16_t px, int16_t py) {
  const WindowHandle self = SelfOf(f);
  FolderDrag& d = FolderState().drag;
  switch (event) {
    case MOUSE_DOWN:
      // Open pulldown menus are closed first, then a drag left over from an earlier press is
      // ended, so its frame cannot stay on the screen.
      SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
      EndDrag();
      d.pressed = HitTestFolderItem(slot, f.a, f.b, f.c, f.d, px, py) >= 0;
      return;
    case MOUSE_DRAG:
      if (d.active) {
        MoveDrag(px, py);
      } else if (d.pressed &&
                 SelectItemAtPoint(self, slot, f.a, f.b, f.c, f.d, py, px, GetFolderSlot(slot).extend || ShiftHeld(),
                                   true) == 0) {
        ArmDrag(slot, f.a, f.b, px, py);
      }
      return;
    case MOUSE_UP: {
      const bool shift = ShiftHeld();
      // Remembered for the next drag, which keeps or clears the rest of the selection by it.
      GetFolderSlot(slot).extend = shift;
      if (!d.active) {
        d.pressed = false;
        SelectItemAtPoint(self, slot, f.a, f.b, f.c, f.d, py, px, shift, false);
        return;
      }
      // A drag that never drew its frame (a press and a tiny move) drops nothing.
      const bool drawn = !d.pressed;
      EndDrag();
      if (drawn) DropAt(self, px, py);
      return;
    }
    case MOUSE_DOUBLE_CLICK: {
      EndDrag();
      const int32_t hit = HitTestFolderItem(slot, f.a, f.b, f.c, f.d, px, py);
      if (hit >= 0) {
        // The clicks before this event may have toggled the item off, so it is forced on before
        // the open request is posted.
        SelectItemAtPoint(self, slot, f.a, f.b, f.c, f.d, py, px, ShiftHeld(), true);
        QueueMessage(self, FOLDER_OPEN_SELECTED, 0, 0);
      } else if (hit == kHitTitleStrip && f.class_id == CLS_FOLDER) {
        EditFolderPath(slot, f);
      }
      return;
    }
    default:
      return;
  }
}

// A drawn frame is taken off before the menu appears. The call record lies on this function's
// stack, so the receiver must not keep its address.
void ShowMenuAt(const MessageFrame& f, int16_t px, int16_t py) {
  EndDrag();
  const WindowHandle self = SelfOf(f);
  FolderState().menu_target = self;
  FolderMenuCall call{self, px, py, static_cast<ColourCode>(f.e)};
  CallLate(LateCall::kShowFolderMenu, PtrToLParam(&call));
}

// --- The open walk --------------------------------------------------------------------------

// Where the zoom of opening item index starts: its cell, or the window's top or bottom edge
// when the item lies above or below the visible cells.
void ZoomOrigin(int slot, const MessageFrame& f, int index, int16_t* ox, int16_t* oy) {
  const FolderSlot& s = GetFolderSlot(slot);
  const int columns = GetFolderColumns(slot, f.c), rows = GetFolderRows(slot, f.d);
  // Example with the window at (0, 0), three columns, cells of 10 by 4 units and first_item 3:
  // item 10 has rel 7, so column 1 and row 2, and the zoom starts at (4 + 10 * 12, 8 * (2 + 8)) =
  // (124, 80).
  const int rel = index - s.first_item;
  if (rel < 0) {
    *ox = f.a;
    *oy = Clamp16(f.b + 8);
  } else if (rel >= (rows + 1) * columns) {
    *ox = f.a;
    *oy = Clamp16(f.b + f.d + 8);
  } else {
    *ox = Clamp16(f.a + 4 + s.cell_w * (8 * (rel % columns) + 4));
    *oy = Clamp16(f.b + 8 * (2 + s.cell_h * (rel / columns)));
  }
}

// The directory part of text up to its last separator, kept whole when it has none.
std::string ParentDirectory(const std::string& dir) {
  if (dir.size() <= 3) return dir;  // a root has no parent
  // dir must end in a separator, which is dropped before the search: "C:\A\B\" becomes "C:\A\B",
  // and the result is "C:\A\".
  const std::string without = dir.substr(0, dir.size() - 1);
  const size_t cut = FindLastSeparator(without, true);
  return cut == std::string::npos ? dir : without.substr(0, cut + 1);
}

// False when CopyPath reports an error. Callers chain these calls with &&, so after a failure the
// earlier fields are already filled and the request must not be used.
bool FitsField(char* field, std::string_view text) { return CopyPath(field, kLaunchFieldSize, text) == 0; }

}  // namespace

// --- Selection ------------------------------------------------------------------------------

void InvalidateNameStrip(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int index) {
  // The strip is the lowest 16 pixels of the cell. With y = 0, cells 4 units high and no row
  // offset, row 2 covers 80 to 112 and its strip starts at 8 * 3 * 4 = 96. Items above the first
  // visible one are skipped.
  const FolderSlot& s = GetFolderSlot(slot);
  const int rel = index - s.first_item;
  if (rel < 0) return;
  const int columns = GetFolderColumns(slot, w), cw = std::max<int>(1, s.cell_w);
  const int r = rel / columns, c = rel % columns;
  InvalidateWindow(window, Clamp16(x + 8 + 8 * cw * c), Clamp16(y + 8 * ((r + 1) * s.cell_h - s.row_offset)),
                   Clamp16(8 * cw), 16);
}

// Note the order of the point: py comes before px. With select the item ends up selected,
// otherwise its state flips. The new value is taken before the others are cleared, so a plain
// click on one of three selected items leaves none selected.
int32_t SelectItemAtPoint(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int16_t h, int16_t py,
                          int16_t px, bool extend, bool select) {
  const int32_t hit = HitTestFolderItem(slot, x, y, w, h, px, py);
  if (hit < 0) return kFailed;
  const FolderSlot& s = GetFolderSlot(slot);
  const int value = select ? 1 : GetItemSelected(s.list, hit) == 0;
  if (!extend) {
    const int visible = (GetFolderRows(slot, h) + 1) * GetFolderColumns(slot, w);
    ClearOtherItems(window, slot, x, y, w, hit, s.first_item + visible);
  }
  SetItemSelected(s.list, hit, value);
  InvalidateNameStrip(window, slot, x, y, w, hit);
  return kDone;
}

// The same for a known item, without a hit test and toggling in each case. index is not checked,
// so the caller must pass an existing item.
int32_t SelectItemAtIndex(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int16_t h, int index,
                          bool extend) {
  const FolderSlot& s = GetFolderSlot(slot);
  const int value = GetItemSelected(s.list, index) == 0;
  if (!extend) {
    const int visible = GetFolderRows(slot, h) * GetFolderColumns(slot, w);
    ClearOtherItems(window, slot, x, y, w, index, s.first_item + visible);
  }
  SetItemSelected(s.list, index, value);
  InvalidateNameStrip(window, slot, x, y, w, index);
  return kDone;
}

// Stops at the second hit, so 2 means two or more. index and state are left untouched for 0 and
// describe the selected item for 1; with 2 they hold the second one.
int CountSelectedItems(WindowHandle window, int16_t* index, ItemState* state) {
  int count = 0;
  // n >= 0 ends the loop should the 16-bit index wrap past 32767.
  for (int16_t n = 0; count < 2 && n >= 0; ++n) {
    ItemState item{};
    if (GetListItemState(window, n, &item) != kDone) break;
    if (item.selected == 0) continue;
    ++count;
    *index = n;
    *state = item;
  }
  return count;
}

// Both results are set in any case, -1 standing for none; cursor is also -1 when window has no
// folder slot.
void GetCursorAndFirstSelected(WindowHandle window, int16_t* cursor, int16_t* first) {
  const int slot = FindFolderSlot(window);
  *cursor = slot >= 0 ? GetFolderSlot(slot).cursor_item : -1;
  *first = -1;
  for (int16_t n = 0; n >= 0; ++n) {
    ItemState item{};
    if (GetListItemState(window, n, &item) != kDone) return;
    if (item.selected != 0) {
      *first = n;
      return;
    }
  }
}

// --- Opening items --------------------------------------------------------------------------

int32_t OpenedFolderText(const char* dir, const char* pat, const FileItemInfo& item, char* out, size_t out_size) {
  // With dir "C:\A\" and pat "*.TXT", item SUB gives "C:\A\SUB\*.TXT", and a name starting with a
  // dot gives the parent, "C:\*.TXT". A group item brings its own complete text. Nonzero means
  // that the result did not fit.
  std::string text;
  if (item.attribute & kGroupItemBits)
    text = item.program;
  else if (item.name[0] == '.')
    text = ParentDirectory(dir) + pat;
  else
    text = std::string(dir) + item.name + "\\" + pat;
  return CopyPath(out, out_size, text);
}

// "C:\T\ED.EXE A.TXT" is split at the first blank: the directory comes from the part before it and
// the program becomes "ED.EXE A.TXT". A target without a blank goes into the program field whole,
// with its directory.
bool GroupTargetLaunch(const char* target, LaunchRequest* out) {
  const std::string_view t = target;
  const size_t blank = t.find(' ');
  const std::string_view head = t.substr(0, blank);
  char dir[kPathSize];
  GetSpecDirectory(dir, sizeof dir, head);
  std::string_view program = t;
  if (blank != std::string_view::npos) {
    // The program keeps its arguments; only the directory written in front of it goes.
    const size_t cut = FindLastSeparator(head, true);
    if (cut != std::string_view::npos) program = t.substr(cut + 1);
  }
  return FitsField(out->directory, dir) && FitsField(out->program, program) && FitsField(out->file, "");
}

// An ordinary file runs its associated program, with the folder as directory and the file's own
// name as the file.
bool FileItemLaunch(const char* dir, const FileItemInfo& item, LaunchRequest* out) {
  if (item.attribute & kGroupItemBits) return GroupTargetLaunch(item.program, out);
  char icon[kLinkNameSize], program[kLinkNameSize];
  LookupFileAssoc(item.name, icon, program);
  return FitsField(out->directory, dir) && FitsField(out->program, program) && FitsField(out->file, item.name);
}

// Each call goes on from open_walk_index, where -1 means that no walk is running. With folder 1
// and files 3 and 4 selected, the first call opens 1, launches 3 and leaves 4; the second launches
// 4 and leaves 5; the third finds nothing and resets to -1.
int32_t OpenSelectedItems(int slot, const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  FolderClassState& st = FolderState();
  if (st.open_walk_index == -1) {
    st.open_walk_window = self;
    st.open_walk_index = 0;
  }
  char text[kFolderTextSize] = "", dir[kPathSize] = "", pat[kPathSize] = "";
  GetWindowText(self, 0, text, sizeof text);
  GetFolderDir(self, dir, sizeof dir);
  GetFileNamePart(pat, sizeof pat, text);
  for (;;) {
    // Opening a folder may have shown a box, whose loop may have closed this window.
    if (FindFolderSlot(self) != slot) {
      st.open_walk_index = -1;
      return kDone;
    }
    const FolderSlot& s = GetFolderSlot(slot);
    int index = st.open_walk_index;
    FileItemInfo item;
    while (GetFileItem(s.list, index, &item) == 0 && item.selection == 0) ++index;
    // The item is fetched again to tell why the scan stopped: at a selected item or at the end of
    // the list.
    if (GetFileItem(s.list, index, &item) != 0) {
      st.open_walk_index = -1;
      return kDone;
    }
    // Stored before the item is opened, so the walk has already moved past it whatever the opening
    // does.
    st.open_walk_index = static_cast<int16_t>(index + 1);
    int16_t ox = 0, oy = 0;
    ZoomOrigin(slot, f, index, &ox, &oy);
    if (item.attribute & dos::kDirectory) {
      char path[kPathSize];
      // A folder whose path does not fit is passed over and the walk goes on.
      if (OpenedFolderText(dir, pat, item, path, sizeof path) == 0) OpenFolderWindow(ox, oy, path, s.sort);
      continue;
    }
    // The walk's place is saved with the launch: after the restart the next item goes.
    st.zoom_x = ox;
    st.zoom_y = oy;
    LaunchRequest request;
    if (FileItemLaunch(dir, item, &request))
      RequestLaunch(request.directory, request.program, request.file, ox, oy);
    return kDone;
  }
}

// --- The copy box ---------------------------------------------------------------------------

bool CopyItemWithBox(const char* src, int16_t attribute, const char* target) {
  // The result tells that the user confirmed, not that the copy succeeded. dst goes in as the
  // suggested target and comes back as edited; a group item is copied as a file even if its
  // directory bit is set.
  char text[kOpItemTextSize + 16];
  std::snprintf(text, sizeof text, kCopySource, src);
  char dst[kPathSize];
  CopyPath(dst, sizeof dst, target);
  if (winsys::MessageBox(kCopyCaption, text, dst, sizeof dst, MB_OK | MB_CANCEL | MB_INPUT) != ID_OK) return false;
  const bool directory = (attribute & dos::kDirectory) && !(attribute & kGroupItemBits);
  CopyItem(dst, src, directory);
  return true;
}

// --- FolderProc's messages ------------------------------------------------------------------

int32_t OnFolderMouse(int slot, const MessageFrame& f) {
  // While the path edit runs, the window ignores the mouse.
  if (GetFolderSlot(slot).edit_state == 0) return kDone;
  const auto event = static_cast<uint8_t>(f.wparam >> 8);
  const auto button = static_cast<uint8_t>(f.wparam & 0xFF);
  // The x position is in the high word: 0x00640032 is the point (100, 50).
  const auto px = static_cast<int16_t>(HiWord(f.lparam)), py = static_cast<int16_t>(LoWord(f.lparam));
  if (button == MOUSE_PRIMARY)
    OnPrimaryButton(slot, f, event, px, py);
  else if (event == MOUSE_UP)
    ShowMenuAt(f, px, py);
  return kDone;
}

// Runs in the window that received the drop; lparam names the one the items come from. The dust
// bag is tested first because a bag belongs to a folder window and the drop arrives at that owner.
int32_t ReceiveDroppedItems(int slot, const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  const auto sender = static_cast<WindowHandle>(f.lparam);
  // The drop was posted: its sender may have closed since.
  if (FindFolderSlot(sender) < 0) return kDone;
  int16_t index = -1;
  ItemState state{};
  const int count = CountSelectedItems(sender, &index, &state);
  int16_t cx = 0, cy = 0;
  GetClickPos(&cx, &cy);
  const WindowHandle under = WindowFromPoint(cx, cy);
  // Each dialog below runs its own loop; afterwards a window is refreshed only if it stands.
  if (under != kFailed && HandleClass(under) == CLS_DUST_BAG) {
    if (MoveToDustDialog(sender) == 1 && FindFolderSlot(sender) >= 0) RefreshFolder(sender);
    return kDone;
  }
  char dir[kPathSize];
  if (GetFolderDir(self, dir, sizeof dir) != kDone) return kDone;
  if (count == 1) {
    char src[kOpItemTextSize], name[kOpItemTextSize];
    if (GetListItemText(sender, index, src, sizeof src) != kDone) return kDone;
    GetFileNamePart(name, sizeof name, src);
    const std::string dst = std::string(dir) + name;
    // The joined path needs room for its closing zero, so a length equal to kPathSize is already
    // refused.
    if (dst.size() >= kPathSize) {
      winsys::MessageBox(kCopyErrorCaption, kCannotOpenFile, nullptr, 0, MB_OK);
      return kDone;
    }
    if (CopyItemWithBox(src, state.attribute, dst.c_str()) && FindFolderSlot(self) == slot) RefreshFolder(self);
    return kDone;
  }
  // CopyFilesDialog is given only the target directory; the source window is passed through
  // menu_target, which must be set before the call.
  FolderState().menu_target = sender;
  if (CopyFilesDialog(dir) == 1 && FindFolderSlot(self) == slot) RefreshFolder(self);
  return kDone;
}

int32_t InvertSelection(int slot, const MessageFrame& f) {
  FolderSlot& s = GetFolderSlot(slot);
  for (int i = 0; i < s.item_count; ++i) SetItemSelected(s.list, i, GetItemSelected(s.list, i) == 0);
  // Lets a following drag take the whole inverted selection instead of clearing all but the item
  // under the pointer.
  s.extend = 1;
  InvalidateWindow(SelfOf(f), f.a, f.b, f.c, f.d);
  return kDone;
}

// True means that the caller should not act on the click now. A click on another button ends the
// path edit as cancelled and is posted again; when it returns, edit_state is no longer 0 and it
// passes. The history button passes even during the edit.
bool HoldClickDuringEdit(int slot, const MessageFrame& f) {
  const auto sender = static_cast<WindowHandle>(f.lparam);
  if (HandleClass(sender) == CLS_EDIT_FIELD) return true;
  FolderSlot& s = GetFolderSlot(slot);
  if (s.edit_state != 0 || HandleNumber(sender) == kHistoryButtonNumber) return false;
  const WindowHandle self = SelfOf(f);
  if (FindControlByNumber(self, kPathEditNumber) != kFailed) {
    s.edit_state = 2;
    QueueMessage(self, CTL_CLICKED, f.wparam, f.lparam);
  }
  return true;
}
