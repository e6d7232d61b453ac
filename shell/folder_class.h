// The desktop and the folder windows: one class procedure for both classes, sixteen slots
// (the desktop always slot 0), the values every folder window shares, opening and closing,
// the folder text and how it changes, and "~FOL.SWP" and "COM.LST", which carry the slots and
// the command history across a program launch.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"
#include "core/path_helpers.h"
#include "shell/menu_bar.h"

inline constexpr int16_t CLS_FOLDER = 276;
inline constexpr int16_t CLS_DESKTOP = 277;
inline constexpr int16_t CLS_DESKTOP_ICON = 283;
inline constexpr int16_t CLS_DUST_BAG = 284;

// The folder class's own messages (the menu bar's are in its header).
inline constexpr uint16_t FOLDER_ZOOM_BACK = 0x7001;
inline constexpr uint16_t FOLDER_OPEN_SELECTED = 0x7002;
inline constexpr uint16_t FOLDER_DELETE = 0x7003;
inline constexpr uint16_t FOLDER_SET_SORT = 0x7004;
inline constexpr uint16_t FOLDER_SET_ZOOM_POINT = 0x7005;  // lparam x high, y low
inline constexpr uint16_t FOLDER_TOGGLE_VIEW = 0x7007;
inline constexpr uint16_t FOLDER_SET_VIEW = 0x7008;
inline constexpr uint16_t FOLDER_SEARCH = 0x7009;
inline constexpr uint16_t FOLDER_COMPACT_MEMORY = 0x700A;
inline constexpr uint16_t FOLDER_OPEN_DRIVE = 0x700B;
inline constexpr uint16_t FOLDER_ACTIVATE = 0x700C;
inline constexpr uint16_t FOLDER_EDIT = 0x700D;
inline constexpr uint16_t FOLDER_BROWSE = 0x700E;

inline constexpr int kFolderSlots = 16;
inline constexpr uint8_t kNoFileList = 0xFF;

// View flags.
inline constexpr uint8_t kViewList = 0x01;
inline constexpr uint8_t kViewIcons = 0x02;
inline constexpr uint8_t kViewSearch = 0x04;
inline constexpr uint8_t kViewCommandLine = 0x08;

inline constexpr uint8_t kSortNone = 8;

// Caption fonts.
inline constexpr int16_t kGraphicFont = 1;
inline constexpr int16_t kTextFont = 2;

// Control numbers of a folder window and of the desktop.
inline constexpr uint8_t kScrollBarNumber = 8;
inline constexpr uint8_t kFolderCloseBoxNumber = 9;
inline constexpr uint8_t kFilterButtonNumber = 10;
inline constexpr uint8_t kIconiseButtonNumber = 11;
inline constexpr uint8_t kInvertButtonNumber = 12;
inline constexpr uint8_t kStatusLineNumber = 13;
inline constexpr uint8_t kHistoryButtonNumber = 14;
inline constexpr uint8_t kDustBagNumber = 99;
inline constexpr uint8_t kFirstDriveIconNumber = 100;

struct FolderSlot {
  int16_t in_use;  // 0 free, -1 in use
  uint8_t view;
  uint8_t sort;
  uint8_t extend;
  int32_t edit_state;  // 2 idle, 0 while the path edit or the command line is open
  int16_t cell_w, cell_h;  // 8-pixel units
  WindowHandle window;
  int16_t row_offset;  // 8-pixel units, even, below cell_h
  int16_t first_item;
  int16_t item_count;
  int16_t cursor_item;  // -1 none
  uint8_t list;  // kNoFileList none
  WindowHandle scroll_bar, filter_button, invert_button, status_line, history_button;
};

inline constexpr int kHistoryLines = 10;
inline constexpr size_t kHistoryLineSize = 129;
using CommandHistory = std::array<std::array<char, kHistoryLineSize>, kHistoryLines>;
static_assert(sizeof(CommandHistory) == 1290);

inline constexpr int kFileColours = 6;

// The drag of the selected items, one for the whole class and never saved.
struct FolderDrag {
  bool pressed;  // the primary button went down on an item and no frame is on the screen yet
  bool active;   // a drag frame exists
  int16_t x1, y1, x2, y2;  // the frame, screen pixels
  int16_t grab[4];         // the pointer's offsets from x1, y1, x2, y2
};

struct FolderClassState {
  uint8_t default_view;
  int16_t caption_font;
  std::array<ColourCode, kFileColours> file_colours;  // system, hidden, read-only, volume, directory, other
  int16_t icon_cell_w, icon_cell_h;
  int16_t cascade_x, cascade_y;  // 8-pixel units
  int16_t frame_button_class;
  int16_t zoom_x, zoom_y;
  bool zoom_back_pending;
  int16_t open_walk_index;  // -1 no walk
  WindowHandle open_walk_window;
  WindowHandle menu_target;  // 0 none
  int16_t sort_default;      // -1 until read
  uint32_t saved_style;
  CommandHistory history;
  FolderDrag drag;
};

FolderSlot& GetFolderSlot(int i);
FolderClassState& FolderState();

int32_t FolderProc(MessageFrame frame);
// Whether the saved folder slots can come back: without them a restored desktop would have
// no slot to paint or act by, so a restart without them starts fresh.
bool SavedFolderStateUsable();

// The slot in use whose window is the handle: 0 to 15, or -1.
int FindFolderSlot(WindowHandle window);
// x = -1 opens a search-result window; sort -1 takes the ORDER_MODE default. The new window's
// handle, or -1.
WindowHandle OpenFolderWindow(int16_t x, int16_t y, const char* path, int16_t sort);
// The directory part of text slot 0, with its final '\': 0, or -1 with out empty.
int32_t GetFolderDir(WindowHandle window, char* out, size_t out_size);
// The directory without its final '\' (kept for a root) becomes DOS's current drive and
// directory.
void MakeFolderDirCurrent(WindowHandle window);
void RefreshFolder(WindowHandle window);
// The old text comes back when the new one cannot be read; a window that can take neither
// is closed.
void SetFolderPath(WindowHandle window, const char* text);
void RefreshAllFolders();
// Where a closing folder of directory dir zooms to: the centre of the window that shows the
// parent directory, else the drive's icon, else the screen's corner.
void GetCloseZoomTarget(const char* dir, int* px, int* py);

// The settings' rules, apart so that they can be tested.
void ReadFileColours(const char* value, std::array<ColourCode, kFileColours>* colours);
int16_t CaptionFontFromSetting(const char* value);
// The sort order an ORDER_MODE name gives: 0 to 7, or 8 for any other text.
int16_t SortOrderFromName(const char* name);
// A FILE_WIDTH or FILE_HEIGHT value, or the default when it is outside the grid's bounds.
int16_t IconCellWidthFromSetting(const char* value, int16_t default_width);
int16_t IconCellHeightFromSetting(const char* value, int16_t default_height);

// "~FOL.SWP".
inline constexpr char kFolderStateName[] = "~FOL.SWP";
inline constexpr size_t kFolderStateSize = 2072;
inline constexpr char kHistoryFileName[] = "COM.LST";
