/*
 * Shrinks folder windows to icons on the desktop and brings them back. Iconising hides the folder
 * window and creates a numbered control whose data block holds the window's handle, caption, icon
 * file and path; the window itself stays alive meanwhile. A double-click on the control queues a
 * restore, which shows the hidden window again and then queues the control's own destruction. The
 * block belongs to the control from creation until MSG_DESTROY frees it, and painting and mouse
 * handling work from a copy of it.
 */
#include "shell/desktop_icon.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/text_screen.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "shell/link_table.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/tile_painters.h"
#include "window/window_records.h"
#include "window/zoom.h"

namespace {

constexpr int kScreenW = 640;
constexpr int16_t kIconSize = 32;
constexpr int16_t kIconHeight = 48;
constexpr int16_t kIconColumns = 5;
constexpr int16_t kIconPitch = 104;
constexpr int16_t kBottomRowY = 352;
constexpr uint32_t kIconStyle = 0x14;
constexpr TextColour kCaptionColour = 7;

// A copy of the icon's block, so that nothing holds it locked across a send.
bool ReadBlock(WindowHandle icon, DesktopIcon* out) {
  LockedBlock<DesktopIcon> block(icon);
  if (!block) return false;
  *out = *block;
  return true;
}

void Paint(WindowHandle self, const MessageFrame& f) {
  // The background is filled before the block is read, so an icon whose block cannot be read still
  // paints as a plain area.
  FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), static_cast<ColourCode>(f.e));
  DesktopIcon data;
  if (!ReadBlock(self, &data)) return;
  char path[kPathSize];
  IconImage icon{};
  // An icon file that cannot be had leaves the picture out; the caption still shows.
  if (MakeIconPath(path, sizeof path, data.icon_file) == 0 && GfxLoadIcon(path, &icon) == 0)
    GfxDrawIcon(self, static_cast<int16_t>(f.a + (f.c - kIconSize) / 2), f.b, &icon);
  GfxDrawText(self, f.a, static_cast<int16_t>(f.b + kIconSize), data.caption, kCaptionColour);
}

// The low byte of wparam is the button and the high byte the kind of click; anything but a primary
// double-click is swallowed. With a folder window recorded the restore is queued, so it runs after
// this handler has returned. With none, a new folder window is opened from the stored path.
int32_t OnMouse(WindowHandle self, const MessageFrame& f) {
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY || f.wparam >> 8 != MOUSE_DOUBLE_CLICK) return kDone;
  DesktopIcon data;
  if (!ReadBlock(self, &data)) return kDone;
  if (data.FolderWindow() != 0) {
    QueueMessage(self, DESKTOP_ICON_RESTORE, 0, 0);
    return kDone;
  }
  OpenFolderWindow(static_cast<int16_t>(HiWord(f.lparam)), static_cast<int16_t>(LoWord(f.lparam)), data.path, -1);
  return kDone;
}

// Both rectangles are read before anything is hidden, since the zoom runs from the icon's centre
// to the window's rectangle. Corners are inclusive, hence the + 1: left 100 and right 299 make a
// width of 200.
int32_t Restore(WindowHandle self) {
  DesktopIcon data;
  if (ReadBlock(self, &data)) {
    const WindowHandle window = data.FolderWindow();
    int16_t icon[4], rect[4];
    // The block may have come back from memory.swp: its window must still be a folder's.
    if (window != 0 && FindFolderSlot(window) >= 0 && HandleClass(window) == CLS_FOLDER &&
        GetWindowRect(self, icon) == kDone && GetWindowRect(window, rect) == kDone) {
      HideWindow(self);
      RepaintScreen();
      AnimateZoomOpen((icon[0] + icon[2]) / 2, (icon[1] + icon[3]) / 2, rect[0], rect[1], rect[2] - rect[0] + 1,
                      rect[3] - rect[1] + 1);
      ShowWindow(window);
      RepaintScreen();
    }
  }
  // Queued on every path, so the icon goes even when its block is unreadable or its window is no
  // longer a folder's.
  QueueMessage(self, MSG_DESTROY, 0, 0);
  return kDone;
}

// Folder slot 0 counts as the desktop only while in use by a window of that class; otherwise 0,
// which makes iconising fail.
WindowHandle Desktop() {
  const FolderSlot& s = GetFolderSlot(0);
  return s.in_use && HandleClass(s.window) == CLS_DESKTOP ? s.window : 0;
}

// The lowest number no desktop control holds, so the place of a destroyed icon is reused first; 0
// when the whole range is taken.
uint8_t FreeIconNumber(WindowHandle desktop) {
  for (int n = kFirstFolderIconNumber; n <= kLastFolderIconNumber; ++n)
    if (FindControlByNumber(desktop, static_cast<uint8_t>(n)) == kFailed) return static_cast<uint8_t>(n);
  return 0;
}

// The icon of the window, shown; false when it or its block cannot be made.
bool MakeIcon(WindowHandle desktop, WindowHandle window, const char* text, const char* icon_file, uint8_t n,
              int16_t x, int16_t y, int16_t w, int16_t colour) {
  const WindowHandle icon = CreateWindow(CLS_DESKTOP_ICON, kIconStyle, x, y, w, kIconHeight, colour, n, desktop);
  if (icon == kFailed) return false;
  const MemHandle block = AllocHandle(sizeof(DesktopIcon), 0);
  auto* data = block == kNoHandle ? nullptr : LockHandleAs<DesktopIcon>(block);
  if (!data) {
    FreeHandle(block);
    DestroyWindow(icon);
    return false;
  }
  *data = DesktopIcon{};
  data->SetFolderWindow(window);
  // Only the caption is cut to fit, and this copy brings no terminator, so it relies on the reset
  // above. The path keeps the full text, because a double-click may reopen the folder from it.
  std::memcpy(data->caption, text, TextFitBytes(text, sizeof data->caption - 1));
  std::memcpy(data->icon_file, icon_file, std::strlen(icon_file) + 1);
  std::memcpy(data->path, text, std::strlen(text) + 1);
  UnlockHandle(block);
  // From here the window owns the block, and MSG_DESTROY finds it through the window data.
  SetWindowData(icon, block);
  ShowWindow(icon);
  // The desktop never takes the activation, so showing its control asks for no repaint.
  RepaintScreen();
  return true;
}

}  // namespace

int32_t DesktopIconProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
    case MSG_FOCUS:
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      Paint(self, f);
      return kDone;
    case MSG_MOUSE:
      return OnMouse(self, f);
    case MSG_DESTROY: {
      int32_t block = kNoHandle;
      // The block's handle is kept in the window data, so it must be fetched and freed before the
      // window is destroyed.
      if (GetWindowData(self, &block) == kDone) FreeHandle(static_cast<MemHandle>(block));
      DestroyWindow(self);
      return kDone;
    }
    case DESKTOP_ICON_RESTORE:
      return Restore(self);
    default:
      return kPassOn;
  }
}

// Every check that can refuse comes before the window is hidden; after that only making the icon
// can fail, and that shows the window again.
int32_t IconiseFolderWindow(WindowHandle window) {
  const int slot = FindFolderSlot(window);
  const WindowHandle desktop = Desktop();
  if (slot < 0 || HandleClass(window) != CLS_FOLDER || GetFolderSlot(slot).edit_state == 0 || !desktop)
    return kFailed;
  char text[kPathSize];
  if (GetWindowText(window, 0, text, sizeof text) != 0) return kFailed;
  char dir[kPathSize], name[kPathSize] = "";
  char icon_file[kLinkNameSize] = "", program[kLinkNameSize];
  if (GetFolderDir(window, dir, sizeof dir) == kDone) {
    dir[std::strlen(dir) - 1] = '\0';
    GetFileNamePart(name, sizeof name, dir);
  }
  LookupDirAssoc(name, icon_file, program);
  int16_t text_colour = 0, background = 0;
  GetWindowColours(desktop, &text_colour, &background);
  const uint8_t n = FreeIconNumber(desktop);
  int16_t rect[4];
  if (n == 0 || GetWindowRect(window, rect) != kDone) return kFailed;
  // Icons fill rows of five from the left, the first row lowest: number 7 gives x = 104 * 1 = 104
  // and y = 352 - 48 = 304.
  const auto x = static_cast<int16_t>(kIconPitch * ((n - 1) % kIconColumns));
  const auto y = static_cast<int16_t>(kBottomRowY - kIconHeight * ((n - 1) / kIconColumns));
  // A long text would reach past the screen's right edge.
  const auto w = static_cast<int16_t>(std::min<int>(8 * (static_cast<int>(std::strlen(text)) + 2), kScreenW - x));
  HideWindow(window);
  RepaintScreen();
  AnimateZoomClose(rect[0], rect[1], x + w / 2, y + kIconHeight / 2, rect[2] - rect[0] + 1, rect[3] - rect[1] + 1);
  if (MakeIcon(desktop, window, text, icon_file, n, x, y, w, background)) return kDone;
  // Without its icon a hidden window could never be had back.
  ShowWindow(window);
  RepaintScreen();
  return kFailed;
}
