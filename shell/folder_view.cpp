/*
 * Loads a directory or search result into a folder window or the desktop, then paints, hit-tests,
 * scrolls and resizes what it holds. Handlers find the window's slot and work on its shared
 * fields: list, first_item, row_offset, cell_w and cell_h. Cells and row_offset count units of 8
 * pixels, while the scroll bar counts lines of 16. LoadFolderContents fills the slot and
 * invalidates the window, and PaintFolder later draws from it as lines or as icon cells. Icon
 * painting finds its items through the same hit test that serves points in the window, so the two
 * agree on where an item lies.
 */
#include "shell/folder_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/graphics.h"
#include "core/icon_image.h"
#include "core/main_loop.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_lists.h"
#include "shell/folder_reading.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"

namespace {

constexpr const char* kFolderCaption = "フォルダー"_sj;
constexpr const char* kNoMemory = "メモリが足りません"_sj;
constexpr const char* kNoPath = "パスが存在しません"_sj;
constexpr const char* kSearchStatus = "    [検索]    %d Files"_sj;

// Indexed by the slot's sort value. MakeFolderStatusText caps the index at kSortNone, so the table
// needs an entry for every value up to that one.
constexpr const char* kOrderNames[] = {
    "[ﾌｧｲﾙ名昇順]"_sj, "[ﾌｧｲﾙ名降順]"_sj, "[拡張子昇順]"_sj, "[拡張子降順]"_sj, "[日付昇順]"_sj,
    "[日付降順]"_sj,   "[ｻｲｽﾞ昇順]"_sj,   "[ｻｲｽﾞ降順]"_sj,   "",
};

constexpr ColourCode kSelectedBackground = 12;
constexpr ColourCode kCursorBackground = 0;
constexpr TextColour kReverse = 8;
constexpr size_t kLineSize = 160;

WindowHandle Self(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

// Rounds up for a of 0 or more and b above 0: 10 items in 3 columns give 12 / 3 = 4 rows, and 0
// items give 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// One item's name in the caption font, with the colours of its attribute and its state.
void DrawItemText(int slot, WindowHandle window, int x, int y, const char* text, int index, uint8_t attribute,
                  bool selected, const MessageFrame& f) {
  // The cursor's look replaces that of a selected item, so it is applied last in both branches.
  // With the graphic font it changes the background; otherwise kReverse is added to the colour
  // planes for a selection and stands alone for the cursor. PaintText also gets the frame's
  // rectangle count and list, GfxDrawText gets neither.
  const FolderSlot& s = GetFolderSlot(slot);
  const ColourCode colour = GetItemColor(attribute);
  const bool cursor = index == s.cursor_item;
  if (FolderState().caption_font == kGraphicFont) {
    int16_t text_colour = 0, background = 0;
    GetWindowColours(window, &text_colour, &background);
    ColourCode back = static_cast<ColourCode>(background);
    if (selected) back = kSelectedBackground;
    if (cursor) back = kCursorBackground;
    PaintText(window, static_cast<int16_t>(x), static_cast<int16_t>(y), text, colour, back, f.wparam,
              LParamToPtr<const PixelRect>(f.lparam));
    return;
  }
  TextColour planes = ColourToTextPlanes(colour);
  if (selected) planes = static_cast<TextColour>(planes + kReverse);
  if (cursor) planes = kReverse;
  GfxDrawText(window, static_cast<int16_t>(x), static_cast<int16_t>(y), text, planes);
}

// Stem and extension of a name split at its first '.'; a name that begins with '.' stays whole.
void SplitName(const char* name, std::string* stem, std::string* ext) {
  // Without the test for a leading dot, ".." would split into an empty stem and the extension ".".
  const char* dot = name[0] == '.' ? nullptr : std::strchr(name, '.');
  *stem = dot ? std::string(name, dot) : std::string(name);
  *ext = dot ? std::string(dot + 1) : std::string();
}

void MakeListLine(const FolderSlot& s, const FileItemInfo& item, char* out, size_t out_size) {
  if (s.view & kViewSearch) {
    std::snprintf(out, out_size, "%-20s %10lu %s", item.name, static_cast<unsigned long>(item.size), item.date_text);
    return;
  }
  // Stem and extension are padded apart so that extensions line up below each other. The <DIR>
  // text is ten characters wide like the number, which keeps the dates in one column.
  std::string stem, ext;
  SplitName(item.name, &stem, &ext);
  char size_field[16];
  if (item.attribute & dos::kDirectory)
    std::snprintf(size_field, sizeof size_field, "  <DIR>   ");
  else
    std::snprintf(size_field, sizeof size_field, "%10lu", static_cast<unsigned long>(item.size));
  std::snprintf(out, out_size, "%-8s %-3s %s %s", stem.c_str(), ext.c_str(), size_field, item.date_text);
}

// An .ICO item shows its own picture; any other its association's icon.
void ItemIconPath(WindowHandle window, const FileItemInfo& item, char* out, size_t out_size) {
  // The text after the first dot must be exactly "ICO", so "A.B.ICO" does not count. When the
  // directory cannot be had or the joined path does not fit, the association's icon is used after
  // all.
  const char* dot = std::strchr(item.name, '.');
  if (dot && std::strcmp(dot + 1, "ICO") == 0) {
    char dir[kPathSize];
    if (GetFolderDir(window, dir, sizeof dir) == 0 && CopyPath(out, out_size, std::string(dir) + item.name) == 0)
      return;
  }
  CopyPath(out, out_size, item.icon_path);
}

void DrawIconCell(int slot, WindowHandle window, int cell_x, int cell_top, int index, const MessageFrame& f) {
  const FolderSlot& s = GetFolderSlot(slot);
  FileItemInfo item;
  if (GetFileItem(s.list, index, &item) != 0) return;
  const bool selected = item.selection != 0;
  // Six units are 48 pixels, room for a 32-pixel icon with a 16-pixel name below; lower cells show
  // just the name. Multiplying the spare units by 4 halves them in pixels and so centres: in a
  // cell 10 wide the icon starts 24 pixels in and a 6-letter name 16 pixels in. A name longer than
  // the cell starts left of it.
  if (s.cell_h >= 6) {
    char path[kPathSize];
    ItemIconPath(window, item, path, sizeof path);
    IconImage icon{};
    if (GfxLoadIcon(path, &icon) == 0)
      GfxDrawIcon(window, static_cast<int16_t>(cell_x + (s.cell_w - 4) * 4), static_cast<int16_t>(cell_top), &icon);
    const int len = static_cast<int>(std::strlen(item.name));
    DrawItemText(slot, window, cell_x + (s.cell_w - len) * 4, cell_top + 32, item.name, index, item.attribute,
                 selected, f);
  } else {
    DrawItemText(slot, window, cell_x, cell_top, item.name, index, item.attribute, selected, f);
  }
}

// Window calls take 16-bit values; a plain cast would wrap 40000 to a negative number, here it
// becomes 32767.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// One flag for every folder window, raised just while ResizeFolderWindow's own MoveWindow call
// runs.
bool g_correcting_size = false;

}  // namespace

void MakeFolderStatusText(const FolderSlot& s, uint32_t free_kb, char* out, size_t out_size) {
  char text[kLineSize];
  if (s.view & kViewSearch)
    std::snprintf(text, sizeof text, kSearchStatus, s.item_count);
  else
    std::snprintf(text, sizeof text, "   %d Files    %luK Bytes Free", s.item_count, static_cast<unsigned long>(free_kb));
  std::snprintf(out, out_size, "%s %s", text, kOrderNames[std::min<int>(s.sort, kSortNone)]);
  // Both texts begin with blanks, so the star replaces a blank and moves nothing.
  if ((s.view & kViewCommandLine) && out_size > 2 && out[0] && out[1]) out[1] = '*';
}

void ShowNoPathBox() { winsys::MessageBox(kFolderCaption, kNoPath, nullptr, 0, 0); }

// The old list is freed before the new one is read, which returns its place to the table first. If
// reading fails the slot stays at kNoFileList, and PaintFolder then draws no items.
int32_t LoadFolderContents(const MessageFrame& f, uint32_t free_kb) {
  const WindowHandle self = Self(f);
  int slot = FindFolderSlot(self);
  if (slot < 0) return kFailed;
  const char* text = LParamToPtr<const char>(f.lparam);
  if (!text) text = "";
  {
    FolderSlot& s = GetFolderSlot(slot);
    FreeFileList(s.list == kNoFileList ? -1 : s.list);
    s.list = kNoFileList;
  }
  char stored[2];
  // Only the success of the call matters here, not the bytes. A window that yields no text gets
  // this one stored, and the call ends without reading a directory.
  if (GetWindowText(self, 0, stored, sizeof stored) != 0) return SetWindowText(self, 0, text) == 0 ? kDone : kFailed;
  int16_t count = 0;
  const int32_t list = (GetFolderSlot(slot).view & kViewSearch) ? SearchFolderList(text, &count, -1)
                                                                 : ReadFolderList(text, &count);
  if (list < 0) {
    // The desktop fails silently; a folder window tells a missing directory from the other
    // failures.
    if (f.class_id == CLS_DESKTOP) return kFailed;
    winsys::MessageBox(kFolderCaption, list == kFailed ? kNoMemory : kNoPath, nullptr, 0, 0);
    return kFailed;
  }
  // Reading and the box that may come with it ran no other code of this window, but the
  // slot is found again before it takes the list.
  slot = FindFolderSlot(self);
  // Without a slot nothing would own the new list, so it is freed here.
  if (slot < 0) {
    FreeFileList(list);
    return kFailed;
  }
  FolderSlot& s = GetFolderSlot(slot);
  s.list = static_cast<uint8_t>(list);
  s.item_count = count;
  // The view goes back to the top with no cursor item, since old positions mean nothing in a new
  // list. The count must be stored before the scroll bar is updated, which computes its range from
  // it.
  SortFileList(list, s.sort);
  s.first_item = 0;
  s.row_offset = 0;
  s.cursor_item = -1;
  if (f.class_id != CLS_DESKTOP) {
    UpdateFolderScrollBar(slot, f.c, f.d);
    SetScrollPos(s.scroll_bar, 0);
    char status[kLineSize];
    MakeFolderStatusText(s, free_kb, status, sizeof status);
    SetControlText(s.status_line, status);
    MakeFolderDirCurrent(self);
  }
  InvalidateWindow(self, f.a, f.b, f.c, f.d);
  return kDone;
}

// The order of the tests is the precedence: a hidden directory takes colours[1], not colours[4].
ColourCode GetItemColor(uint8_t attribute) {
  const auto& colours = FolderState().file_colours;
  if (attribute & dos::kSystem) return colours[0];
  if (attribute & dos::kHidden) return colours[1];
  if (attribute & dos::kReadOnly) return colours[2];
  if (attribute & dos::kVolume) return colours[3];
  if (attribute & dos::kDirectory) return colours[4];
  return colours[5];
}

// Works in 8-pixel units: a width of 320 with cells 10 wide gives (40 - 3) / 10 = 3. Never below
// 1, so callers can divide by it.
int GetFolderColumns(int slot, int w) {
  const int cw = std::max<int>(1, GetFolderSlot(slot).cell_w);
  return std::max(1, (w / 8 - 3) / cw);
}

// The five units taken off are the 16-pixel title strip and the bottom 24 pixels: a height of 240
// with cells 6 high gives (30 - 5) / 6 = 4.
int GetFolderRows(int slot, int h) {
  const int ch = std::max<int>(1, GetFolderSlot(slot).cell_h);
  return std::max(1, (h / 8 - 5) / ch);
}

int32_t HitTestFolderItem(int slot, int x, int y, int w, int h, int px, int py) {
  const FolderSlot& s = GetFolderSlot(slot);
  if (py >= y && py < y + 16) return kHitTitleStrip;
  if (py > y + h - 9 || px < x + 8 || px > x + w - 9) return kHitNothing;
  int index;
  if (s.view & kViewList) {
    index = s.first_item + (py - y - 16) / 16;
  } else {
    // With the window at 0, 0 and 320 wide, cells of 10 by 6, first_item 0 and row_offset 2, the
    // point 100, 70 gives column 11 / 10 = 1 and row (6 + 2) / 6 = 1, so index 1 * 3 + 1 = 4.
    const int cw = std::max<int>(1, s.cell_w), ch = std::max<int>(1, s.cell_h);
    const int c = ((px - x - 8) / 8) / cw;
    const int r = ((py - y - 16) / 8 + s.row_offset) / ch;
    const int columns = GetFolderColumns(slot, w);
    // A point right of the last column would otherwise count as an item of the next row.
    if (c >= columns || r < 0) return kHitNothing;
    index = s.first_item + r * columns + c;
  }
  return index >= 0 && index < s.item_count ? index : kHitNothing;
}

void UpdateFolderScrollBar(int slot, int w, int h) {
  const FolderSlot& s = GetFolderSlot(slot);
  const int columns = GetFolderColumns(slot, w);
  // Rows times lines per row: 10 items in 3 columns with cells 6 high make 4 * 3 = 12 lines.
  const int total = CeilDiv(std::max<int>(0, s.item_count), columns) * (s.cell_h / 2);
  SetScrollRange(s.scroll_bar, 1, Clamp16(total), Clamp16((h / 8 - 5) / 2));
}

int FolderScrollPos(int slot, int w) {
  const FolderSlot& s = GetFolderSlot(slot);
  // Position 4 of ScrollFolder undoes this sum. With 3 columns and cells 6 high, first_item 6 and
  // row_offset 2 give 2 * 3 + 1 = 7.
  return CeilDiv(s.first_item, GetFolderColumns(slot, w)) * (s.cell_h / 2) + s.row_offset / 2;
}

int32_t PaintFolder(const MessageFrame& f) {
  const WindowHandle self = Self(f);
  // The desktop's background is filled before the slot is looked up, so it appears even when there
  // is no slot.
  if (f.class_id == CLS_DESKTOP)
    FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), static_cast<ColourCode>(f.e));
  const int slot = FindFolderSlot(self);
  if (slot < 0) return kDone;
  if (FolderState().zoom_back_pending) {
    // Cleared before the message is queued, so one request leads to one message however often
    // painting follows.
    FolderState().zoom_back_pending = false;
    QueueMessage(self, FOLDER_ZOOM_BACK, 0, 0);
  }
  const FolderSlot& s = GetFolderSlot(slot);
  if (s.list == kNoFileList) return kDone;
  return (s.view & kViewList) ? DrawFolderList(slot, f) : DrawFolderIcons(slot, f);
}

int32_t DrawFolderList(int slot, const MessageFrame& f) {
  const WindowHandle self = Self(f);
  const FolderSlot& s = GetFolderSlot(slot);
  const int lines = (f.d - 24) / 16;
  for (int i = 0; i < lines; ++i) {
    const int index = s.first_item + i;
    FileItemInfo item;
    // The first index past the end of the list ends the drawing.
    if (GetFileItem(s.list, index, &item) != 0) break;
    char line[kLineSize];
    MakeListLine(s, item, line, sizeof line);
    DrawItemText(slot, self, f.a + 8, f.b + 16 * (i + 1), line, index, item.attribute, item.selection != 0, f);
  }
  return kDone;
}

int32_t DrawFolderIcons(int slot, const MessageFrame& f) {
  const WindowHandle self = Self(f);
  const int x = f.a, y = f.b, w = f.c, h = f.d;
  const int count = std::min<int>(f.wparam, kRectListSize);
  const auto* rects = LParamToPtr<const PixelRect>(f.lparam);
  if (!rects) return kDone;
  for (int k = 0; k < count; ++k) {
    const PixelRect& r = rects[k];
    // Painting an item may not move the slot, but it is read afresh for every rectangle.
    const FolderSlot& s = GetFolderSlot(slot);
    const int cw = std::max<int>(1, s.cell_w), ch = std::max<int>(1, s.cell_h);
    // The cells that the rectangle touches, both ends included. With x 0 and cells 10 wide, x1 100
    // and x2 200 give columns 1 to 2. The lower ends are held at 0 because a rectangle may start
    // in the border or the title strip.
    const int c1 = std::max(0, ((r.x1 - x - 8) / 8) / cw), c2 = ((r.x2 - x - 8) / 8) / cw;
    const int r1 = std::max(0, ((r.y1 - y - 16) / 8 + s.row_offset) / ch);
    const int r2 = ((r.y2 - y - 16) / 8 + s.row_offset) / ch;
    GfxSetClip(r.x1, r.y1, r.x2, r.y2);
    for (int row = r1; row <= r2; ++row) {
      for (int col = c1; col <= c2; ++col) {
        // The point leaves row_offset out because the hit test adds it. As long as the offset is
        // below ch the division drops it again: row 1 with ch 6 and offset 2 gives 8 / 6 = 1.
        const int index = HitTestFolderItem(slot, x, y, w, h, x + 8 + 8 * cw * col, y + 16 + 8 * ch * row);
        // A negative answer ends this row; the next row is still tried.
        if (index < 0) break;
        DrawIconCell(slot, self, x + 8 + 8 * cw * col, y + 16 + 8 * (ch * row - s.row_offset), index, f);
      }
    }
  }
  // The clip is shared drawing state, so it goes back to the whole 640 by 400 screen.
  GfxSetClip(0, 0, 639, 399);
  return kDone;
}

// A line step moves the view by 16 pixels, two units of row_offset. The picture is shifted and
// just the uncovered strip invalidated, so offset and shift must stay equal.
int32_t ScrollFolder(const MessageFrame& f) {
  const WindowHandle self = Self(f);
  const int slot = FindFolderSlot(self);
  if (slot < 0) return kDone;
  FolderSlot& s = GetFolderSlot(slot);
  const int x = f.a, y = f.b, w = f.c, h = f.d;
  const int columns = GetFolderColumns(slot, w);
  const int rows = GetFolderRows(slot, h);
  // At least 2, so that lines_per_row below cannot be 0 as a divisor.
  const int ch = std::max<int>(2, s.cell_h);
  switch (f.wparam & 0xFF) {
    case 1:  // line up
      if (s.first_item == 0 && s.row_offset == 0) return kDone;
      s.row_offset = static_cast<int16_t>(s.row_offset - 2);
      // Stepping above a row's top enters the last line of the row before: with ch 6 and 3
      // columns, first_item 3 and offset 0 become 0 and 4.
      if (s.row_offset < 0) {
        s.first_item = static_cast<int16_t>(s.first_item - columns);
        s.row_offset = static_cast<int16_t>(ch - 2);
      }
      // Reached at the first row, or when first_item is no multiple of the columns, as after a
      // change of width. The jump to the top need not be 16 pixels, so everything below the title
      // strip is repainted.
      if (s.first_item < 0) {
        s.first_item = 0;
        s.row_offset = 0;
        InvalidateWindow(self, Clamp16(x), Clamp16(y + 16), Clamp16(w), Clamp16(h - 16));
      } else {
        GfxScrollAreaDown(Clamp16(x + 8), Clamp16(y + 16), Clamp16(x + w - 32), Clamp16(y + h - 32), 16);
        InvalidateWindow(self, Clamp16(x + 8), Clamp16(y + 16), Clamp16(w - 32), 16);
      }
      break;
    case 2:  // line down
      // Stops once the full rows in view reach the last item: 4 rows of 3 hold 10 items, so
      // nothing moves.
      if (rows * columns + s.first_item >= s.item_count) return kDone;
      s.row_offset = static_cast<int16_t>(s.row_offset + 2);
      if (s.row_offset >= ch) {
        s.first_item = static_cast<int16_t>(s.first_item + columns);
        s.row_offset = 0;
      }
      GfxScrollAreaUp(Clamp16(x + 8), Clamp16(y + 16), Clamp16(x + w - 32), Clamp16(y + h - 32), 16);
      InvalidateWindow(self, Clamp16(x + 8), Clamp16(y + h - 40), Clamp16(w - 32), 16);
      break;
    case 3:  // the thumb dragged: the view waits for its release
      SetScrollPos(s.scroll_bar, static_cast<int16_t>(f.lparam));
      return kDone;
    case 4: {  // new position
      // The position is read as signed and a negative one counts as 0. With ch 6 and 3 columns,
      // position 7 gives offset (7 % 3) * 2 = 2 and first_item 2 * 3 = 6.
      const int p = std::max(0, static_cast<int>(static_cast<int16_t>(f.lparam)));
      const int lines_per_row = ch / 2;
      s.row_offset = static_cast<int16_t>((p % lines_per_row) * 2);
      s.first_item = Clamp16((p / lines_per_row) * columns);
      SetScrollPos(s.scroll_bar, static_cast<int16_t>(p));
      InvalidateWindow(self, Clamp16(x + 8), Clamp16(y + 16), Clamp16(w - 32), Clamp16(h - 16));
      return kDone;
    }
    default:
      return kDone;
  }
  SetScrollPos(s.scroll_bar, Clamp16(FolderScrollPos(slot, w)));
  return kDone;
}

int32_t ResizeFolderWindow(const MessageFrame& f) {
  const WindowHandle self = Self(f);
  const int slot = FindFolderSlot(self);
  if (slot < 0) return kDone;
  const int x = f.a, y = f.b, w = f.c, h = f.d;
  FolderSlot& s = GetFolderSlot(slot);
  const bool list_view = s.view & kViewList;
  const bool too_narrow = list_view ? w / 8 - 4 < 2 : s.cell_w > w / 8 - 4;
  const bool too_low = s.cell_h > h / 8 - 3;
  // The corrected size comes back as a MSG_SIZE of its own, which corrects nothing more.
  if ((too_narrow || too_low) && !g_correcting_size) {
    // The new size just passes the tests above: a cell 10 wide asks for 14 * 8 = 112 pixels, and
    // 112 / 8 - 4 is 10 again. The controls are not placed in this pass, as the nested size
    // message does that.
    const int new_w = too_narrow ? (list_view ? 48 : (s.cell_w + 4) * 8) : w;
    const int new_h = too_low ? (s.cell_h + 3) * 8 : h;
    g_correcting_size = true;
    MoveWindow(self, Clamp16(x), Clamp16(y), Clamp16(new_w), Clamp16(new_h));
    g_correcting_size = false;
    return kDone;
  }
  // A list line spans the window, so the cell follows its width. This comes before the scroll bar
  // update, which derives the columns from cell_w.
  if (list_view) s.cell_w = static_cast<int16_t>(std::max(1, w / 8 - 4));
  UpdateFolderScrollBar(slot, w, h);
  MoveWindow(s.scroll_bar, Clamp16(x + w - 24), Clamp16(y + 16), 16, Clamp16(h - 40));
  MoveWindow(s.filter_button, Clamp16(x + w - 24), Clamp16(y), 16, 16);
  MoveWindow(s.invert_button, Clamp16(x + w - 40), Clamp16(y), 16, 16);
  const WindowHandle history = FindControlByNumber(self, kHistoryButtonNumber);
  // Without a history button the status line takes the full width.
  if (history != kFailed) {
    MoveWindow(s.status_line, Clamp16(x), Clamp16(y + h - 24), Clamp16(w - 24), 16);
    MoveWindow(history, Clamp16(x + w - 24), Clamp16(y + h - 24), 16, 16);
  } else {
    MoveWindow(s.status_line, Clamp16(x), Clamp16(y + h - 24), Clamp16(w), 16);
  }
  InvalidateWindow(self, Clamp16(x + w - 24), Clamp16(y + 16), 16, Clamp16(h - 24));
  return kDone;
}

// The list width must follow the same formula as in ResizeFolderWindow. A height of 2 units is one
// 16-pixel text line.
void SetCellSizeForView(FolderSlot& s, int w) {
  if (s.view & kViewList) {
    s.cell_w = static_cast<int16_t>(std::max(1, w / 8 - 4));
    s.cell_h = 2;
  } else {
    s.cell_w = FolderState().icon_cell_w;
    s.cell_h = FolderState().icon_cell_h;
  }
}

// Keeps the low four bits of wparam and sets the matching cell size. It neither repaints nor
// updates the scroll bar; ToggleFolderView does both after sending this message.
int32_t SetFolderView(const MessageFrame& f) {
  const int slot = FindFolderSlot(Self(f));
  if (slot < 0) return kDone;
  FolderSlot& s = GetFolderSlot(slot);
  s.view = static_cast<uint8_t>(f.wparam & 0x0F);
  SetCellSizeForView(s, f.c);
  return kDone;
}

int32_t ToggleFolderView(const MessageFrame& f) {
  const WindowHandle self = Self(f);
  int slot = FindFolderSlot(self);
  if (slot < 0) return kDone;
  const uint8_t view = GetFolderSlot(slot).view;
  // Only the list and icon bits change, so a search or command line flag is carried over.
  const uint8_t toggled = (view & kViewList) ? static_cast<uint8_t>((view & ~kViewList) | kViewIcons)
                                             : static_cast<uint8_t>((view & ~kViewIcons) | kViewList);
  SendMessage(self, FOLDER_SET_VIEW, toggled, 0);
  slot = FindFolderSlot(self);
  if (slot < 0) return kDone;
  // An offset made for tall icon cells could exceed a list line's height of 2, and the hit test
  // would then land on a wrong row.
  GetFolderSlot(slot).row_offset = 0;
  UpdateFolderScrollBar(slot, f.c, f.d);
  InvalidateWindow(self, f.a, f.b, f.c, f.d);
  return kDone;
}

int32_t SetFolderSort(const MessageFrame& f) {
  const WindowHandle self = Self(f);
  const int slot = FindFolderSlot(self);
  // Values above kSortNone are refused before they reach the slot. The sorting itself is done in
  // LoadFolderContents, when the contents are next read.
  if (slot < 0 || f.wparam > kSortNone) return kDone;
  GetFolderSlot(slot).sort = static_cast<uint8_t>(f.wparam);
  RefreshFolder(self);
  return kDone;
}
