/*
 * Keeps the fixed table of folder windows and routes their messages, with the desktop in slot 0.
 * FolderProc splits off class messages, finds the window's slot by its handle and hands the rest
 * to handlers that share g_slots and g_state. A folder's contents follow its window text, a path
 * with a pattern: setting the text loads the list, and setting the same text again refreshes it.
 * The class must be initialised before any window is made, because that clears the table. Saving
 * writes the table to a work file, and restoring keeps only rows whose windows still exist.
 */
#include "shell/folder_class.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/file_service.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/desktop_icon.h"
#include "shell/dust_bag.h"
#include "shell/file_lists.h"
#include "shell/folder_command.h"
#include "shell/folder_items.h"
#include "shell/folder_keys.h"
#include "shell/folder_menus.h"
#include "shell/folder_mouse.h"
#include "shell/folder_view.h"
#include "shell/frame_button.h"
#include "shell/late_calls.h"
#include "window/client_calls.h"
#include "window/frame_proc.h"
#include "window/zoom.h"

namespace {

// A window keeps its index as long as it is open, and handlers pass that index around. After
// anything that can run other messages it has to be looked up again.
std::array<FolderSlot, kFolderSlots> g_slots;
FolderClassState g_state;

constexpr const char* kFolderCaption = "フォルダー"_sj;
constexpr const char* kTooManyFolders = "これ以上フォルダーは開けません ！！"_sj;
constexpr const char* kDriveNotReady = "ドライブの準備が出来ていません"_sj;

// The position in this table is the sort number that SortOrderFromName answers, so the order must
// not change.
constexpr const char* kSortNames[] = {
    "ファイル名昇順"_sj, "ファイル名降順"_sj, "拡張子昇順"_sj, "拡張子降順"_sj, "日付昇順"_sj,
    "日付降順"_sj,       "サイズ昇順"_sj,     "サイズ降順"_sj, "無し"_sj,
};

constexpr std::array<ColourCode, kFileColours> kDefaultFileColours = {1, 4, 5, 0x10, 0x11, 0xFF};
constexpr int16_t kDefaultCellW = 13, kDefaultCellH = 6;
constexpr int16_t kFolderW = 424, kFolderH = 232;
constexpr int kScreenW = 640, kScreenH = 400;
constexpr int kMenuTargetNone = 0;

// Texts of the folder windows are kept to 128 characters.
constexpr size_t kFolderTextSize = 129;

// A zeroed slot would not do as a free one: list 0 is a real file list and item 0 a real item, so
// both get their own "none" values.
constexpr FolderSlot kFreeSlot = [] {
  FolderSlot s{};
  s.list = kNoFileList;
  s.cursor_item = -1;
  return s;
}();

// Builds the same handle that the slots store, so windows can be compared by plain equality.
WindowHandle FrameHandleOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

void ResetClassState() {
  g_slots.fill(kFreeSlot);
  // Everything goes to zero first, and the values whose default is not zero follow. In
  // sort_default, -1 means that the setting has not been read yet; in open_walk_index it means
  // that no walk is under way.
  g_state = FolderClassState{};
  g_state.default_view = kViewIcons;
  g_state.caption_font = kTextFont;
  g_state.file_colours = kDefaultFileColours;
  g_state.icon_cell_w = kDefaultCellW;
  g_state.icon_cell_h = kDefaultCellH;
  g_state.open_walk_index = -1;
  g_state.menu_target = kMenuTargetNone;
  g_state.sort_default = -1;
}

void FreeSlot(FolderSlot& s) {
  // The list is given back before its number is overwritten. From here on FindFolderSlot no longer
  // finds the window, and OnDestroy relies on that for windows that failed to load.
  FreeFileList(s.list == kNoFileList ? -1 : s.list);
  s.list = kNoFileList;
  s.window = 0;
  s.in_use = 0;
}

// An absent, unreadable or empty setting all answer false, so callers simply keep their default.
bool IniValue(const char* section, const char* key, char* out, size_t out_size) {
  out[0] = '\0';
  return ReadIniValue(section, key, out, out_size) == 0 && out[0] != '\0';
}

// --- Class initialisation -------------------------------------------------------------------

int32_t ReadHistoryFile() {
  const int fd = OpenWorkFileRead(kHistoryFileName);
  if (fd < 0) return kFailed;
  uint8_t bytes[sizeof(CommandHistory)] = {};
  uint16_t got = 0;
  const dos::Error e = dos::Read(static_cast<uint16_t>(fd), bytes, sizeof bytes, &got);
  dos::Close(static_cast<uint16_t>(fd));
  // All or nothing: a file of another length leaves the history empty instead of half filled.
  if (e != dos::kOk || got != sizeof bytes) return kFailed;
  for (int i = 0; i < kHistoryLines; ++i) {
    std::memcpy(g_state.history[i].data(), bytes + i * kHistoryLineSize, kHistoryLineSize);
    // Each line is closed by force, since the file's bytes need not contain a zero.
    g_state.history[i].back() = '\0';
  }
  return kDone;
}

int32_t InitFolderClass() {
  // Defaults come first; each setting below replaces its default only when it is present.
  ResetClassState();
  InstallFolderMenus();
  InitFileLists();
  char value[kIniPathSize];
  if (IniValue("SYSTEM", "FONT", value, sizeof value)) g_state.caption_font = CaptionFontFromSetting(value);
  // Only the exact text NAME chooses the list view.
  if (IniValue("FOLDER", "DEF_OPEN_MODE", value, sizeof value) && std::strcmp(value, "NAME") == 0)
    g_state.default_view = kViewList;
  if (IniValue("FOLDER", "FILE_COLOR", value, sizeof value)) ReadFileColours(value, &g_state.file_colours);
  // The frame buttons' fresh id is kept in saved control handles: it must be taken here, in
  // this order, on every start.
  RegisterClassProc(CLS_DUST_BAG, -1, DustBagProc);
  RegisterClassProc(CLS_DUST_BAG, -1, FrameProc);
  // Class -1 asks for a new id. It is kept because the buttons are created with it and
  // CheckRestoredSlot compares saved handles against it.
  g_state.frame_button_class = static_cast<int16_t>(RegisterClassProc(-1, -1, FrameButtonProc));
  // The present width is passed as the fallback, so a refused setting changes nothing.
  if (IniValue("FOLDER", "FILE_WIDTH", value, sizeof value))
    g_state.icon_cell_w = IconCellWidthFromSetting(value, g_state.icon_cell_w);
  if (IniValue("FOLDER", "FILE_HEIGHT", value, sizeof value))
    g_state.icon_cell_h = IconCellHeightFromSetting(value, g_state.icon_cell_h);
  CallLate(LateCall::kReadDisplayFiles);
  // Its failure is no error: without the file the history stays empty and new windows get no
  // history button.
  ReadHistoryFile();
  return kDone;
}

// --- Window creation ------------------------------------------------------------------------

int TakeFreeSlot() {
  for (int i = 0; i < kFolderSlots; ++i)
    if (!g_slots[i].in_use) return i;
  return -1;
}

constexpr const char* DriveKey(int16_t drive_class) {
  // Only the low byte counts, compared as unsigned, so a sign extension in the 16-bit value does
  // no harm.
  switch (static_cast<uint8_t>(drive_class)) {
    case 0xA0: return "SCSI_DRIVE";
    case 0x80: return "SASI_DRIVE";
    case 0xE0: return "RAM_DRIVE";
    case 0xF0: return "SUBST_DRIVE";
    case 0xFF: return "NET_DRIVE";
    default: return "FD_DRIVE";
  }
}

// Columns of four from y = 64, the last column ending at the screen's right edge; a drive
// whose icon cannot be made is left out.
void CreateDriveIcons(WindowHandle desktop, int16_t colour) {
  const int n = GetDriveCount();
  if (n <= 0) return;
  // (n + 3) / 4 rounds the number of columns up: 5 drives need 2, so x0 = 640 - 96 = 544, and the
  // fifth icon stands at x = 592, y = 64.
  const int x0 = kScreenW - 48 * ((n + 3) / 4);
  for (int k = 0; k < n; ++k) {
    char drive[3];
    int16_t drive_class = 0;
    // The control number follows k, not the icons made, so a skipped drive leaves a gap in the
    // numbers. Loops over these icons must not stop at the first missing one.
    if (GetDriveEntry(k, drive, &drive_class) != kDone) continue;
    const WindowHandle icon =
        CreateWindow(CLS_DESKTOP_ICON, 0x14, static_cast<int16_t>(x0 + 48 * (k / 4)),
                     static_cast<int16_t>(64 * (k % 4 + 1)), 48, 48, colour,
                     static_cast<uint8_t>(kFirstDriveIconNumber + k), desktop);
    if (icon == kFailed) continue;
    // Each icon owns a memory block with its caption, icon file and path. The block's handle
    // becomes the window's data, where GetCloseZoomTarget finds it.
    const MemHandle block = AllocHandle(sizeof(DesktopIcon), 0);
    auto* data = block == kNoHandle ? nullptr : LockHandleAs<DesktopIcon>(block);
    if (!data) {
      // An icon without its block could not answer its own messages; its MSG_DESTROY would
      // free whatever block its empty user value names.
      FreeHandle(block);
      DestroyWindow(icon);
      continue;
    }
    *data = DesktopIcon{};
    std::snprintf(data->caption, sizeof data->caption, "  %s", drive);
    // An icon file name that is not an 8.3 name is not cut into another one.
    IniValue("FOLDER", DriveKey(drive_class), data->icon_file, sizeof data->icon_file);
    // A path such as "A:\*.*"; its first letter is later compared with the drive of a closing
    // folder.
    std::snprintf(data->path, sizeof data->path, "%s\\*.*", drive);
    UnlockHandle(block);
    SetWindowData(icon, block);
    // Shown last, when its block is already attached.
    ShowWindow(icon);
  }
}

int32_t CreateDesktop(int slot, WindowHandle self, const MessageFrame& f) {
  char dir[kPathSize];
  // Without this setting there is no desktop and creation fails. The key is matched in exactly
  // this spelling.
  if (!IniValue("FOLDER", "DESKTOP_DIRECTRY", dir, sizeof dir)) return kFailed;
  std::string text = dir;
  // "A:\DESK" becomes "A:\DESK\*.*". FindLastSeparator is used rather than the last byte, because
  // a Shift-JIS character can end in the code of '\'.
  if (FindLastSeparator(text, false) != text.size() - 1) text += '\\';
  text += "*.*";
  // A text that is too long is refused, not cut. Setting it loads the contents through OnSetText,
  // which works only because the slot is already marked in use.
  if (text.size() >= kFolderTextSize || SetWindowText(self, 0, text.c_str()) != 0) return kFailed;
  // 0 says that the desktop has no scroll bar, as opposed to kFailed for one that could not be
  // made; CheckRestoredSlot leaves 0 untouched.
  g_slots[slot].scroll_bar = 0;
  if (CreateWindow(CLS_DUST_BAG, 0x11, static_cast<int16_t>(f.a + f.c - 88), static_cast<int16_t>(f.b + f.d - 64),
                   64, 48, f.e, kDustBagNumber, self) == kFailed)
    return kFailed;
  CreateDriveIcons(self, f.e);
  return kDone;
}

void CreateFolderControls(int slot, WindowHandle self, const MessageFrame& f) {
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d, c = f.e;
  // The bar starts below the title row and ends at y + 16 + h - 40 = y + h - 24, where the status
  // line begins.
  g_slots[slot].scroll_bar = CreateWindow(CLS_VSCROLL_BAR, WS_VISIBLE, static_cast<int16_t>(x + w - 24),
                                          static_cast<int16_t>(y + 16), 16, static_cast<int16_t>(h - 40), c,
                                          kScrollBarNumber, self);
  // The buttons in the title row are created in the title colour, the other controls in the
  // window's own colour.
  int16_t active_frame = 0, inactive_frame = 0, title = 0, inactive_title = 0;
  GetFrameColours(self, &active_frame, &inactive_frame, &title, &inactive_title);
  CreateWindow(CLS_CLOSE_BOX, WS_VISIBLE, static_cast<int16_t>(x + 8), y, 16, 16, title, kFolderCloseBoxNumber, self);
  const int16_t buttons = g_state.frame_button_class;
  g_slots[slot].filter_button = CreateWindow(buttons, WS_VISIBLE, static_cast<int16_t>(x + w - 24), y, 16, 16, title,
                                             kFilterButtonNumber, self);
  CreateWindow(buttons, WS_VISIBLE, static_cast<int16_t>(x + 24), y, 16, 16, title, kIconiseButtonNumber, self);
  g_slots[slot].invert_button = CreateWindow(buttons, WS_VISIBLE, static_cast<int16_t>(x + w - 40), y, 16, 16, title,
                                             kInvertButtonNumber, self);
  int16_t status_w = w;
  char value[kIniPathSize];
  if (IniValue("FOLDER", "CMD_INPUT", value, sizeof value) && std::strcmp(value, "ON") == 0) {
    g_slots[slot].view |= kViewCommandLine;
    // The history button is made only when the first history line is filled.
    if (g_state.history[0][0] != '\0') {
      g_slots[slot].history_button =
          CreateWindow(buttons, WS_VISIBLE, static_cast<int16_t>(x + w - 24), static_cast<int16_t>(y + h - 24), 16, 16,
                       c, kHistoryButtonNumber, self);
      // Leaves the last 24 dots of the row to the button, which starts at x + w - 24.
      status_w = static_cast<int16_t>(w - 24);
    }
  }
  g_slots[slot].status_line = CreateWindow(CLS_LABEL, 0x101, x, static_cast<int16_t>(y + h - 24), status_w, 16, c,
                                           kStatusLineNumber, self);
  ColourRoles roles{};
  GetColourRoles(&roles);
  SetWindowColours(g_slots[slot].status_line, roles[2], c);
}

int32_t CreateFolderWindow(const MessageFrame& f) {
  const int slot = TakeFreeSlot();
  if (slot < 0) return kFailed;
  const WindowHandle self = FrameHandleOf(f);
  FolderSlot& s = g_slots[slot];
  // The whole slot is reset, so no value of the window that used it before survives.
  s = kFreeSlot;
  s.window = self;
  // The slot must be complete and marked before the controls and the text are made, because their
  // messages look it up through FindFolderSlot.
  s.in_use = -1;
  s.view = g_state.default_view;
  s.sort = kSortNone;
  // 2 stands for no open edit; OnDestroy treats 0 as an edit that must be ended first.
  s.edit_state = 2;
  // Each handle stays kFailed until its control has been created.
  s.scroll_bar = s.filter_button = s.invert_button = s.status_line = s.history_button = kFailed;
  // Needs the view set above, since the cell size depends on it.
  SetCellSizeForView(s, f.c);
  SetWindowText(self, 1, g_state.caption_font == kTextFont ? "TEXT" : "GRPH");
  if (f.class_id == CLS_DESKTOP) {
    if (CreateDesktop(slot, self, f) == kDone) return kDone;
    // The window manager destroys the half-made desktop; its slot goes first.
    const int again = FindFolderSlot(self);
    if (again >= 0) FreeSlot(g_slots[again]);
    return kFailed;
  }
  // A folder's text is not set here. OpenFolderWindow sets it after creation, and only then are
  // the contents read.
  CreateFolderControls(slot, self, f);
  return kDone;
}

// --- The folder text ------------------------------------------------------------------------

int32_t OnSetText(int slot, const MessageFrame& f) {
  const char* text = LParamToPtr<const char>(f.lparam);
  if (!text) text = "";
  // A leading '!' is not part of the path: "!a:\*.*" is checked as drive A. The cast keeps bytes
  // above 0x7F valid for toupper.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0] == '!' ? text[1] : text[0])));
  DriveInfo info{};
  int32_t answer = kFailed;
  if (letter >= 'A' && letter <= 'Z') {
    const char drive[3] = {letter, ':', '\0'};
    answer = FsGetDriveInfo(drive, &info);
  }
  // A drive that reports no parameters still counts as ready; text without a drive letter keeps
  // kFailed and gets the same message as a drive that is not ready.
  if (answer != kDone && answer != kDriveNoParameters) {
    winsys::MessageBox(kFolderCaption, kDriveNotReady, nullptr, 0, winsys::MB_OK);
    // The box ran a modal loop: the window may be gone.
    const int again = FindFolderSlot(FrameHandleOf(f));
    if (again >= 0) {
      // Only the list is dropped; the slot and the window stay. The caller decides what follows:
      // OpenFolderWindow closes the window, SetFolderPath goes back to the old text.
      FreeFileList(g_slots[again].list == kNoFileList ? -1 : g_slots[again].list);
      g_slots[again].list = kNoFileList;
    }
    return kFailed;
  }
  (void)slot;
  return LoadFolderContents(f, info.free_kb);
}

// --- Focus, closing, colours ----------------------------------------------------------------

int32_t OnFocus(int slot, const MessageFrame& f) {
  if (f.class_id == CLS_DESKTOP) return kDone;
  const WindowHandle self = FrameHandleOf(f);
  // With wparam 1 the folder's directory becomes the current one; other values only reach the
  // scroll bar.
  if (f.wparam == 1) MakeFolderDirCurrent(self);
  // The index from before the directory change is not relied on; the slot is looked up afresh.
  const int again = FindFolderSlot(self);
  if (again >= 0) QueueMessage(g_slots[again].scroll_bar, MSG_ENABLE, f.wparam, 0);
  (void)slot;
  return kDone;
}

int32_t OnDestroy(int slot, const MessageFrame& f) {
  const WindowHandle self = FrameHandleOf(f);
  // The desktop answers the request but is not taken down.
  if (f.class_id == CLS_DESKTOP) return kDone;
  // OpenFolderWindow and SetFolderPath free the slot before they ask for the close, so such a
  // window goes without a zoom.
  if (slot < 0) {
    DestroyWindow(self);
    return kDone;
  }
  FolderSlot& s = g_slots[slot];
  if (s.edit_state == 0) {
    // The open edit is cancelled first; the close follows it.
    s.edit_state = 2;
    // The second pass finds edit_state 2 and closes the window. Left at 0, the message would be
    // queued again without end.
    QueueMessage(self, MSG_DESTROY, 0, 0);
    return kDone;
  }
  char dir[kPathSize] = "";
  // Read while the window still has its text; the zoom below needs the directory after the window
  // is gone.
  GetFolderDir(self, dir, sizeof dir);
  // Freed before the zoom target is sought, so the closing window is not among the candidates.
  FreeSlot(s);
  // The handle is about to become invalid, so the menus must not keep it as their target.
  if (g_state.menu_target == self) g_state.menu_target = kMenuTargetNone;
  int px = 0, py = 0;
  GetCloseZoomTarget(dir, &px, &py);
  DestroyWindow(self);
  // The screen is repainted without the window before the zoom runs over it.
  RepaintScreen();
  AnimateZoomClose(f.a, f.b, px, py, f.c, f.d);
  return kDone;
}

void SetFolderColours(int slot, const MessageFrame& f) {
  const WindowHandle self = FrameHandleOf(f);
  int16_t active_frame = 0, inactive_frame = 0, title = 0, inactive_title = 0;
  GetFrameColours(self, &active_frame, &inactive_frame, &title, &inactive_title);
  const FolderSlot& s = g_slots[slot];
  SetWindowColours(s.scroll_bar, 255, f.e);
  SetWindowColours(s.filter_button, 255, title);
  // These controls are looked up by number; the scroll bar and the filter button come from the
  // slot.
  for (uint8_t n : {kFolderCloseBoxNumber, kIconiseButtonNumber, kInvertButtonNumber})
    SetWindowColours(FindControlByNumber(self, n), 255, title);
  SetWindowColours(FindControlByNumber(self, kStatusLineNumber), 255, f.e);
  const WindowHandle history = FindControlByNumber(self, kHistoryButtonNumber);
  // The history button exists only in windows created with the command line on and a filled
  // history.
  if (history != kFailed) SetWindowColours(history, 255, f.e);
}

void SetDesktopRoleColours(WindowHandle desktop) {
  ColourRoles roles{};
  GetColourRoles(&roles);
  const int16_t text = roles[2], background = roles[0];
  SetWindowColours(desktop, text, background);
  SetWindowColours(FindControlByNumber(desktop, kDustBagNumber), text, background);
  const int drives = GetDriveCount();
  for (int k = 0; k < drives; ++k)
    SetWindowColours(FindControlByNumber(desktop, static_cast<uint8_t>(kFirstDriveIconNumber + k)), text, background);
  // Desktop items are numbered from 1 without gaps, so the first missing number ends the loop. The
  // drive icons above can have gaps and are therefore counted through.
  for (int n = 1; n < kDustBagNumber; ++n) {
    const WindowHandle icon = FindControlByNumber(desktop, static_cast<uint8_t>(n));
    if (icon == kFailed) break;
    SetWindowColours(icon, text, background);
  }
}

// --- ~FOL.SWP and COM.LST -------------------------------------------------------------------

constexpr size_t kSlotBytes = 48;
// Byte offsets in the state file. The first 768 bytes hold at most 16 slot rows of 48, so more
// slots would run into the zoom point.
constexpr size_t kZoomAt = 768, kCascadeAt = 772, kWalkIndexAt = 776, kWalkWindowAt = 778, kHistoryAt = 782;

// Writes each field at a fixed offset, so the file does not depend on how the compiler lays out
// the struct. DecodeSlot must read the same offsets. Bytes 5 and 27 are not used and stay 0 from
// the cleared image.
void EncodeSlot(const FolderSlot& s, uint8_t* p) {
  Put16(p + 0, static_cast<uint16_t>(s.in_use));
  p[2] = s.view;
  p[3] = s.sort;
  p[4] = s.extend;
  Put32(p + 6, static_cast<uint32_t>(s.edit_state));
  Put16(p + 10, static_cast<uint16_t>(s.cell_w));
  Put16(p + 12, static_cast<uint16_t>(s.cell_h));
  Put32(p + 14, static_cast<uint32_t>(s.window));
  Put16(p + 18, static_cast<uint16_t>(s.row_offset));
  Put16(p + 20, static_cast<uint16_t>(s.first_item));
  Put16(p + 22, static_cast<uint16_t>(s.item_count));
  Put16(p + 24, static_cast<uint16_t>(s.cursor_item));
  p[26] = s.list;
  Put32(p + 28, static_cast<uint32_t>(s.scroll_bar));
  Put32(p + 32, static_cast<uint32_t>(s.filter_button));
  Put32(p + 36, static_cast<uint32_t>(s.invert_button));
  Put32(p + 40, static_cast<uint32_t>(s.status_line));
  Put32(p + 44, static_cast<uint32_t>(s.history_button));
}

// false when the row's numbers cannot be a slot's.
bool DecodeSlot(const uint8_t* p, FolderSlot* s) {
  s->in_use = static_cast<int16_t>(Get16(p + 0));
  s->view = p[2];
  s->sort = p[3];
  s->extend = p[4];
  s->edit_state = static_cast<int32_t>(Get32(p + 6));
  s->cell_w = static_cast<int16_t>(Get16(p + 10));
  s->cell_h = static_cast<int16_t>(Get16(p + 12));
  s->window = static_cast<WindowHandle>(Get32(p + 14));
  s->row_offset = static_cast<int16_t>(Get16(p + 18));
  s->first_item = static_cast<int16_t>(Get16(p + 20));
  s->item_count = static_cast<int16_t>(Get16(p + 22));
  s->cursor_item = static_cast<int16_t>(Get16(p + 24));
  s->list = p[26];
  s->scroll_bar = static_cast<WindowHandle>(Get32(p + 28));
  s->filter_button = static_cast<WindowHandle>(Get32(p + 32));
  s->invert_button = static_cast<WindowHandle>(Get32(p + 36));
  s->status_line = static_cast<WindowHandle>(Get32(p + 40));
  s->history_button = static_cast<WindowHandle>(Get32(p + 44));
  // A free row is accepted unchecked, because CheckRestoredSlot replaces it by kFreeSlot.
  if (!s->in_use) return true;
  // Cell heights and row offsets are even, and the offset lies within one row: a cell height of 6
  // allows 0, 2 and 4. One bad row makes the caller reject the whole file.
  return (s->list < kFileLists || s->list == kNoFileList) && s->sort <= kSortNone && s->view <= 0x0F &&
         s->cell_w >= 1 && s->cell_w <= 80 && s->cell_h >= 2 && s->cell_h <= 24 && s->cell_h % 2 == 0 &&
         s->row_offset >= 0 && s->row_offset < s->cell_h && s->row_offset % 2 == 0 && s->first_item >= 0;
}

bool LiveWindow(WindowHandle h, int16_t class_id) {
  // Control number 0 means the window itself, so a control's handle is refused here.
  return HandleClass(h) == class_id && HandleNumber(h) == 0 && WindowRecordOf(h) != nullptr;
}

// A control handle read back that is not the window's control of that class is dropped.
WindowHandle CheckedControl(WindowHandle h, WindowHandle window, int16_t class_id) {
  // Class, window and number must all fit and the control must exist, since a handle from the file
  // could by now belong to something else.
  const bool ok = HandleClass(h) == class_id && HandleSlot(h) == HandleSlot(window) && HandleNumber(h) != 0 &&
                  FindControl(h) != nullptr;
  return ok ? h : kFailed;
}

void CheckRestoredSlot(int i, FolderSlot& s) {
  if (!s.in_use) {
    s = kFreeSlot;
    return;
  }
  // Slot 0 must be the desktop and the others folders; a row whose window is of the other class is
  // cleared.
  const int16_t class_id = i == 0 ? CLS_DESKTOP : CLS_FOLDER;
  if (!LiveWindow(s.window, class_id)) {
    s = kFreeSlot;
    return;
  }
  // Any value other than 0 from the file becomes the -1 that new slots get.
  s.in_use = -1;
  if (s.scroll_bar != 0) s.scroll_bar = CheckedControl(s.scroll_bar, s.window, CLS_VSCROLL_BAR);
  s.filter_button = CheckedControl(s.filter_button, s.window, g_state.frame_button_class);
  s.invert_button = CheckedControl(s.invert_button, s.window, g_state.frame_button_class);
  s.status_line = CheckedControl(s.status_line, s.window, CLS_LABEL);
  s.history_button = CheckedControl(s.history_button, s.window, g_state.frame_button_class);
}

int32_t WriteWorkFile(const char* name, const uint8_t* bytes, uint16_t size) {
  const int fd = CreateWorkFile(name);
  if (fd < 0) return kFailed;
  uint16_t written = 0;
  // DOS reports success when a full disk takes only part of the data, so the count has to be
  // compared too.
  const bool ok = dos::Write(static_cast<uint16_t>(fd), bytes, size, &written) == dos::kOk && written == size;
  dos::Close(static_cast<uint16_t>(fd));
  return ok ? kDone : kFailed;
}

int32_t SaveFolderState() {
  uint8_t image[kFolderStateSize] = {};
  // Free slots are written as well, which keeps every row at its fixed place.
  for (int i = 0; i < kFolderSlots; ++i) EncodeSlot(g_slots[i], image + i * kSlotBytes);
  Put16(image + kZoomAt, static_cast<uint16_t>(g_state.zoom_x));
  Put16(image + kZoomAt + 2, static_cast<uint16_t>(g_state.zoom_y));
  Put16(image + kCascadeAt, static_cast<uint16_t>(g_state.cascade_x));
  Put16(image + kCascadeAt + 2, static_cast<uint16_t>(g_state.cascade_y));
  Put16(image + kWalkIndexAt, static_cast<uint16_t>(g_state.open_walk_index));
  Put32(image + kWalkWindowAt, static_cast<uint32_t>(g_state.open_walk_window));
  std::memcpy(image + kHistoryAt, g_state.history.data(), sizeof(CommandHistory));
  WriteWorkFile(kFolderStateName, image, sizeof image);
  SaveFileLists();
  // The history goes into a file of its own too: the state file is deleted when it is restored,
  // while InitFolderClass reads the history file each time.
  WriteWorkFile(kHistoryFileName, image + kHistoryAt, sizeof(CommandHistory));
  return kDone;
}

using FolderStateImage = std::array<uint8_t, kFolderStateSize>;

// The file whole with every row a slot's, or false; the file is deleted only when asked.
bool ReadFolderStateImage(FolderStateImage* image, std::array<FolderSlot, kFolderSlots>* slots, bool delete_file) {
  if (ReadWorkFile(kFolderStateName, image->data(), kFolderStateSize, delete_file) !=
      static_cast<int32_t>(kFolderStateSize))
    return false;
  // The rows are decoded into the caller's array, not into g_slots, so a bad row leaves the live
  // table alone.
  for (int i = 0; i < kFolderSlots; ++i)
    if (!DecodeSlot(image->data() + i * kSlotBytes, &(*slots)[i])) return false;
  return true;
}

// The file's values, or nothing of it when it is short or a row cannot be a slot's.
void ReadFolderStateFile() {
  FolderStateImage bytes;
  std::array<FolderSlot, kFolderSlots> slots;
  // true deletes the file with the read, so one saved state is not restored a second time.
  if (!ReadFolderStateImage(&bytes, &slots, true)) return;
  const uint8_t* image = bytes.data();
  for (int i = 0; i < kFolderSlots; ++i) CheckRestoredSlot(i, slots[i]);
  // The live table is replaced in one step, after every row has been checked.
  g_slots = slots;
  g_state.zoom_x = static_cast<int16_t>(Get16(image + kZoomAt));
  g_state.zoom_y = static_cast<int16_t>(Get16(image + kZoomAt + 2));
  // A new window starts 2 cells beyond the origin and measures 424 / 8 = 53 by 232 / 8 = 29 cells,
  // hence 55 and 31. The largest origins allowed are 25 across (80 * 8 = 640) and 19 down (50 * 8
  // = 400).
  const auto cx = static_cast<int16_t>(Get16(image + kCascadeAt));
  const auto cy = static_cast<int16_t>(Get16(image + kCascadeAt + 2));
  // The cascade origin stays on the screen as the wrap keeps it.
  g_state.cascade_x = (cx >= 0 && (cx + 55) * 8 <= kScreenW) ? cx : 0;
  g_state.cascade_y = (cy >= 0 && (cy + 31) * 8 <= kScreenH) ? cy : 0;
  g_state.open_walk_index = static_cast<int16_t>(Get16(image + kWalkIndexAt));
  g_state.open_walk_window = static_cast<WindowHandle>(Get32(image + kWalkWindowAt));
  // The walk is dropped when its window did not come back, and RestoreFolderState then queues
  // nothing for it.
  if (FindFolderSlot(g_state.open_walk_window) < 0) g_state.open_walk_index = -1;
  for (int i = 0; i < kHistoryLines; ++i) {
    std::memcpy(g_state.history[i].data(), image + kHistoryAt + i * kHistoryLineSize, kHistoryLineSize);
    g_state.history[i].back() = '\0';
  }
}

}  // namespace

bool SavedFolderStateUsable() {
  FolderStateImage image;
  std::array<FolderSlot, kFolderSlots> slots;
  // Leaves the file in place, so the restore that follows can still read it. It checks the rows'
  // numbers, not whether their windows exist.
  return ReadFolderStateImage(&image, &slots, false);
}

namespace {

int32_t RestoreFolderState() {
  ReadFolderStateFile();
  // Continues the opening of several items that the save interrupted.
  if (g_state.open_walk_index != -1) QueueMessage(g_state.open_walk_window, FOLDER_OPEN_SELECTED, 0, 0);
  // Comes before the loop, which asks each list whether it is in use.
  RestoreFileLists();
  // A list that did not come back is read again from the folder's text.
  for (FolderSlot& s : g_slots) {
    if (!s.in_use || s.list == kNoFileList || GetFileList(s.list)->in_use) continue;
    // The missing list is unlinked before the refresh, so the reload does not start from a list
    // that is not there.
    s.list = kNoFileList;
    RefreshFolder(s.window);
  }
  g_state.zoom_back_pending = true;
  return kDone;
}

// --- The message table ----------------------------------------------------------------------

int32_t OnMenuCommand(uint16_t wparam) {
  if (wparam == 0x1002) RefreshAllFolders();
  return kDone;
}

int32_t OnClassMessage(const MessageFrame& f) {
  // The folder and desktop classes share this procedure. Initialising, saving and restoring answer
  // to the folder class alone; otherwise the desktop's message would reset or write the same table
  // again.
  const bool folder = f.class_id == CLS_FOLDER;
  switch (f.message) {
    case MSG_CREATE:
      return folder ? InitFolderClass() : kDone;
    case MSG_SAVE_STATE:
      return folder ? SaveFolderState() : kDone;
    case MSG_RESTORE_STATE:
      return folder ? RestoreFolderState() : kDone;
    case FOLDER_SET_ZOOM_POINT:
      // x travels in the high word and y in the low word.
      g_state.zoom_x = static_cast<int16_t>(HiWord(f.lparam));
      g_state.zoom_y = static_cast<int16_t>(LoWord(f.lparam));
      return kDone;
    case FOLDER_COMPACT_MEMORY:
      SendToClass(SVC_WINDOW, 0, WND_REQUEST_LAUNCH, 0, 0, 0, 0, 0, 0, 0);
      return kDone;
    case MENU_WINDOW_LIST:
    case FOLDER_ACTIVATE:
    case FOLDER_OPEN_DRIVE:
      return HandleWindowListMessage(f);
    default:
      return kPassOn;
  }
}

}  // namespace

FolderSlot& GetFolderSlot(int i) { return g_slots[static_cast<size_t>(i)]; }
FolderClassState& FolderState() { return g_state; }

int FindFolderSlot(WindowHandle window) {
  for (int i = 0; i < kFolderSlots; ++i)
    if (g_slots[i].in_use && g_slots[i].window == window) return i;
  return -1;
}

// Looks for the drive's icon first and then for an open window of the parent folder, which
// overrides the icon. With neither the point stays 0, 0.
void GetCloseZoomTarget(const char* dir, int* px, int* py) {
  *px = 0;
  *py = 0;
  const FolderSlot& desktop = g_slots[0];
  if (desktop.in_use && HandleClass(desktop.window) == CLS_DESKTOP && dir[0]) {
    // An int counter, because a uint8_t could never pass 0xFF and the loop would not end.
    for (int n = kFirstDriveIconNumber; n <= 0xFF; ++n) {
      const WindowHandle icon = FindControlByNumber(desktop.window, static_cast<uint8_t>(n));
      // Goes on past a missing number, since skipped drives leave gaps.
      if (icon == kFailed) continue;
      int32_t block = kNoHandle;
      if (GetWindowData(icon, &block) != kDone) continue;
      const auto* data = LockHandleAs<DesktopIcon>(static_cast<MemHandle>(block));
      if (!data) continue;
      // Compared while the block is locked; the lock is given back before the window is asked for
      // its place.
      const bool same_drive = data->path[0] == dir[0];
      UnlockHandle(static_cast<MemHandle>(block));
      int16_t rect[4];
      if (same_drive && GetWindowRect(icon, rect) == kDone) {
        *px = rect[0] + 32;
        *py = rect[1] + 24;
        break;
      }
    }
  }
  std::string parent = dir;
  // "A:\DOC\SUB\" without its last '\' reads as an entry SUB in A:\DOC\, so its directory part is
  // the parent.
  if (!parent.empty()) parent.pop_back();
  char parent_dir[kPathSize];
  if (GetSpecDirectory(parent_dir, sizeof parent_dir, parent) != 0 && parent_dir[0] == '\0') return;
  for (const FolderSlot& s : g_slots) {
    if (!s.in_use) continue;
    char other[kPathSize];
    int16_t rect[4];
    // Both texts come from GetSpecDirectory and have the same form, so a plain comparison is
    // enough.
    if (GetFolderDir(s.window, other, sizeof other) == kDone && std::strcmp(other, parent_dir) == 0 &&
        GetWindowRect(s.window, rect) == kDone) {
      *px = rect[0] + (rect[2] - rect[0] + 1) / 2;
      *py = rect[1] + (rect[3] - rect[1] + 1) / 2;
      return;
    }
  }
}

int32_t FolderProc(MessageFrame f) {
  if (f.instance == 0) return OnClassMessage(f);
  const WindowHandle self = FrameHandleOf(f);
  const int slot = FindFolderSlot(self);
  const bool desktop = f.class_id == CLS_DESKTOP;
  // The first switch handles what needs no slot and passes on what is unknown; the second serves
  // windows that have a slot. A new message for the second must also be listed in the first, or it
  // is passed on before it gets there.
  switch (f.message) {
    case MSG_CREATE:
      return CreateFolderWindow(f);
    case MSG_DESTROY:
      return OnDestroy(slot, f);
    case MSG_QUERY_ACTIVATE:
      return desktop ? kRefused : kDone;
    case WND_SETTINGS_CHANGED:
      if (!desktop) return kPassOn;
      if (slot >= 0) SetDesktopRoleColours(self);
      return kDone;
    case MSG_DROP_ITEMS:
      if (f.wparam != 1) return kPassOn;
      break;
    case MENU_SHORTCUT:
      return HandleFolderShortcut(self, f);
    case MSG_SET_COLOURS:
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
    case MSG_SIZE:
    case MSG_MOUSE:
    case MSG_KEY:
    case MSG_FOCUS:
    case MSG_SET_TEXT:
    case MSG_SCROLL_NOTIFY:
    case MENU_COMMAND:
    case MENU_WINDOW_LIST:
    case CTL_GET_STRING:
    case CTL_CLICKED:
    case CTL_GET_ITEM_STATE:
    case FOLDER_ZOOM_BACK:
    case FOLDER_OPEN_SELECTED:
    case FOLDER_DELETE:
    case FOLDER_SET_SORT:
    case FOLDER_SET_ZOOM_POINT:
    case FOLDER_TOGGLE_VIEW:
    case FOLDER_SET_VIEW:
    case FOLDER_SEARCH:
    case FOLDER_COMPACT_MEMORY:
    case FOLDER_OPEN_DRIVE:
    case FOLDER_ACTIVATE:
    case FOLDER_EDIT:
    case FOLDER_BROWSE:
      break;
    default:
      return kPassOn;
  }
  // A window without a slot, such as one whose load failed, answers the listed messages without
  // doing anything.
  if (slot < 0) return kDone;
  switch (f.message) {
    case MSG_SET_COLOURS:
      if (!desktop) SetFolderColours(slot, f);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintFolder(f);
    case MSG_SIZE:
      return ResizeFolderWindow(f);
    case MSG_FOCUS:
      return OnFocus(slot, f);
    case MSG_SET_TEXT:
      return OnSetText(slot, f);
    case MSG_SCROLL_NOTIFY:
      return ScrollFolder(f);
    case MSG_KEY:
      return HandleFolderKey(slot, self, f.a, f.b, f.c, f.d, f.e, f.wparam, LoWord(f.lparam));
    case MENU_COMMAND:
      if (f.wparam == kMenuDisplayPattern) return ApplyDisplayPattern(self, f.lparam);
      if (f.wparam == kMenuCommandText)
        return PutCommandLineText(slot, self, f.a, f.b, f.c, f.d, f.e, LParamToPtr<const char>(f.lparam));
      return OnMenuCommand(f.wparam);
    case MENU_WINDOW_LIST:
    case FOLDER_ACTIVATE:
    case FOLDER_OPEN_DRIVE:
      return HandleWindowListMessage(f);
    case FOLDER_DELETE:
      return DeleteSelectedFiles(self);
    case FOLDER_SEARCH:
      return SearchFromFolder(self);
    case FOLDER_EDIT:
      return EditSelectedFiles(f);
    case FOLDER_BROWSE:
      return BrowseSelectedFiles(self);
    case FOLDER_ZOOM_BACK:
      AnimateZoomClose(0, 0, g_state.zoom_x, g_state.zoom_y, 632, 392);
      return kDone;
    case FOLDER_SET_SORT:
      return SetFolderSort(f);
    case FOLDER_SET_ZOOM_POINT:
      return OnClassMessage(f);
    case FOLDER_TOGGLE_VIEW:
      return ToggleFolderView(f);
    case FOLDER_SET_VIEW:
      return SetFolderView(f);
    case FOLDER_COMPACT_MEMORY:
      return OnClassMessage(f);
    case MSG_MOUSE:
      return OnFolderMouse(slot, f);
    case MSG_DROP_ITEMS:
      return ReceiveDroppedItems(slot, f);
    case FOLDER_OPEN_SELECTED:
      return OpenSelectedItems(slot, f);
    case CTL_CLICKED:
      // Checked first, so a click made during an open edit does not reach the buttons.
      if (HoldClickDuringEdit(slot, f)) return kDone;
      if (HandleNumber(static_cast<WindowHandle>(f.lparam)) == kInvertButtonNumber) return InvertSelection(slot, f);
      if (!desktop && HandleNumber(static_cast<WindowHandle>(f.lparam)) == kIconiseButtonNumber)
        IconiseFolderWindow(self);
      OpenFrameButtonMenu(self, f);
      return kDone;
    case CTL_GET_ITEM_STATE:
      return AnswerItemState(g_slots[slot].list, f.wparam, reinterpret_cast<ItemState*>(f.lparam));
    case CTL_GET_STRING:
      return AnswerItemString(self, g_slots[slot].list, g_slots[slot].view & kViewSearch, f.wparam,
                              reinterpret_cast<const TextBuffer*>(f.lparam));
    default:
      // Selection, mouse, keys, menus and the frame buttons come with their own parts.
      return kDone;
  }
}

WindowHandle OpenFolderWindow(int16_t x, int16_t y, const char* path, int16_t sort) {
  // An origin of 0 puts the window at 16, 16.
  const WindowHandle h = CreateWindow(CLS_FOLDER, 0, static_cast<int16_t>((g_state.cascade_x + 2) * 8),
                                      static_cast<int16_t>((g_state.cascade_y + 2) * 8), kFolderW, kFolderH, -1, 0, 0);
  // Creation also fails when every slot is in use, because CreateFolderWindow then answers
  // kFailed.
  if (h == kFailed) {
    winsys::MessageBox(kFolderCaption, kTooManyFolders, nullptr, 0, winsys::MB_OK);
    return kFailed;
  }
  // -1 asks for the default order. It is read from the settings on first use and kept in
  // sort_default afterwards.
  if (sort == -1) {
    if (g_state.sort_default == -1) {
      char value[kIniPathSize] = "";
      ReadIniValue("FOLDER", "ORDER_MODE", value, sizeof value);
      g_state.sort_default = SortOrderFromName(value);
    }
    sort = g_state.sort_default;
  }
  int slot = FindFolderSlot(h);
  // Stored before the text is set, so the first load can already use it.
  if (slot >= 0) g_slots[slot].sort = static_cast<uint8_t>(sort);
  // x = -1 asks for the search view, and such a window opens without a zoom.
  if (x == -1) SendMessage(h, FOLDER_SET_VIEW, kViewList | kViewSearch, 0);
  if (SetWindowText(h, 0, path) != 0) {
    slot = FindFolderSlot(h);
    // The slot goes first, so that OnDestroy only destroys the window and skips the zoom.
    if (slot >= 0) FreeSlot(g_slots[slot]);
    ShowWindow(h);
    SendMessage(h, MSG_DESTROY, 0, 0);
    return kFailed;
  }
  int16_t rect[4];
  if (x != -1 && GetWindowRect(h, rect) == kDone)
    AnimateZoomOpen(x, y, rect[0], rect[1], kFolderW, kFolderH);
  ShowWindow(h);
  // Each window moves the origin by 2 cells, 16 dots. At 20 down, (20 + 31) * 8 = 408 exceeds 400
  // and y starts over; x starts over at 26, where 648 exceeds 640. The two wrap independently.
  g_state.cascade_x = static_cast<int16_t>(g_state.cascade_x + 2);
  g_state.cascade_y = static_cast<int16_t>(g_state.cascade_y + 2);
  if ((g_state.cascade_y + 31) * 8 > kScreenH) g_state.cascade_y = 0;
  if ((g_state.cascade_x + 55) * 8 > kScreenW) g_state.cascade_x = 0;
  return h;
}

int32_t GetFolderDir(WindowHandle window, char* out, size_t out_size) {
  char text[kFolderTextSize];
  if (out_size) out[0] = '\0';
  if (GetWindowText(window, 0, text, sizeof text) != 0) return kFailed;
  GetSpecDirectory(out, out_size, text);
  // Success is judged by the text received: an empty directory counts as a failure.
  return out_size && out[0] ? kDone : kFailed;
}

void MakeFolderDirCurrent(WindowHandle window) {
  char dir[kPathSize];
  if (GetFolderDir(window, dir, sizeof dir) != kDone) return;
  const size_t n = std::strlen(dir);
  // A root keeps its '\'.
  if (n > 3 && dir[n - 1] == '\\') dir[n - 1] = '\0';
  // DOS keeps a current directory for each drive, and changing it does not select the drive, so
  // both calls are needed.
  FsChangeDrive(dir);
  FsChangeDir(dir);
}

void RefreshFolder(WindowHandle window) {
  char text[kFolderTextSize];
  if (GetWindowText(window, 0, text, sizeof text) != 0) return;
  // Setting the unchanged text sends it through OnSetText again, which reads the directory anew.
  SetWindowText(window, 0, text);
}

void SetFolderPath(WindowHandle window, const char* text) {
  char old[kFolderTextSize] = "";
  GetWindowText(window, 0, old, sizeof old);
  if (SetWindowText(window, 0, text) == 0) return;
  // A refused path brings the old one back. When that cannot be read either, the slot is freed and
  // the window closes by the short way in OnDestroy.
  if (SetWindowText(window, 0, old) == 0) return;
  const int slot = FindFolderSlot(window);
  if (slot >= 0) FreeSlot(g_slots[slot]);
  QueueMessage(window, MSG_DESTROY, 0, 0);
}

void RefreshAllFolders() {
  // in_use is read afresh at each step, since a refresh can show a message box and let windows
  // close.
  for (int i = 0; i < kFolderSlots; ++i)
    if (g_slots[i].in_use) RefreshFolder(g_slots[i].window);
}

// Reads hexadecimal values separated by commas. An empty or invalid field keeps the colour it
// stands for: "1,,F0" sets colour 0 to 1, leaves colour 1 and sets colour 2 to 0xF0.
void ReadFileColours(const char* value, std::array<ColourCode, kFileColours>* colours) {
  const char* p = value;
  for (int i = 0; i < kFileColours && *p; ++i) {
    char field[8] = "";
    size_t n = 0;
    while (*p && *p != ',' && n < sizeof field - 1) field[n++] = *p++;
    field[n] = '\0';
    char* end = nullptr;
    const unsigned long v = std::strtoul(field, &end, 16);
    // The whole field must be a number. The test of its first character refuses a leading blank or
    // sign, which strtoul would accept.
    if (n > 0 && end && *end == '\0' && std::isxdigit(static_cast<unsigned char>(field[0])))
      (*colours)[i] = static_cast<ColourCode>(v);
    if (*p) ++p;  // the character that ended the field
  }
}

int16_t CaptionFontFromSetting(const char* value) {
  // Three characters decide, so GRP and GRPH both choose the graphic font.
  return std::strncmp(value, "GRP", 3) == 0 ? kGraphicFont : kTextFont;
}

int16_t SortOrderFromName(const char* name) {
  for (int16_t i = 0; i < 9; ++i)
    if (std::strcmp(name, kSortNames[i]) == 0) return i;
  return kSortNone;
}

namespace {

int16_t DecimalSetting(const char* value, int16_t lo, int16_t hi, bool even, int16_t fallback) {
  char* end = nullptr;
  const long v = std::strtol(value, &end, 10);
  // Refuses a text without digits, one with anything after the number such as "12x", a value out
  // of range and, where asked, an odd one.
  if (end == value || *end != '\0' || v < lo || v > hi || (even && v % 2 != 0)) return fallback;
  return static_cast<int16_t>(v);
}

}  // namespace

int16_t IconCellWidthFromSetting(const char* value, int16_t default_width) {
  return DecimalSetting(value, 1, 49, false, default_width);
}

int16_t IconCellHeightFromSetting(const char* value, int16_t default_height) {
  // The same even range from 2 to 24 that DecodeSlot demands of a saved cell height.
  return DecimalSetting(value, 2, 24, true, default_height);
}
