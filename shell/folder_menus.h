// The popup menu that the folder windows and the desktop share, its three submenus (sort
// order, display files, command history), the CTRL shortcuts behind it, the window list of
// the menu bar's Window title, and the folder commands that only menus and shortcuts reach:
// delete, search, the editor and the browser on the selected files, activating a listed
// window and opening a drive. The tables are retargeted in place at the window they act on.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/drawing.h"
#include "core/message_bus.h"
#include "core/path_helpers.h"
#include "shell/menu_data.h"

// MENU_COMMAND's words to a folder window (0x1001 is the command line's text).
inline constexpr uint16_t kMenuDisplayPattern = 0x1000;  // lparam -> a display-file entry
inline constexpr uint16_t kMenuRefreshAll = 0x1002;

// The folder menu: twelve rows, the end row, the history row that only CTRL+H reaches, and
// the end of the hidden rows; each with its CTRL shortcut. A program without the browser
// leaves out its row, the last of the twelve, and CTRL+B.
inline constexpr int kFolderMenuRows = 12;
inline constexpr int kFolderMenuSortRow = 2;
inline constexpr int kFolderMenuDisplayFileRow = 8;
inline constexpr int kFolderMenuHistoryRow = 13;
inline constexpr int kSortMenuRows = 9;
inline constexpr int kFolderShortcutCount = 13;

// A display-file entry: its mark (" " replaces the folder's patterns, "+" adds one), a
// pattern of at most 12 bytes and the zero.
inline constexpr int kDisplayFileEntries = 16;
inline constexpr size_t kDisplayFileEntrySize = 14;
inline constexpr size_t kDisplayPatternMax = 12;

// The window list: the refresh row, the title line, at most 16 built rows and the end row,
// their texts in a pool of 16 texts of 32 bytes and the zero.
inline constexpr int kWindowListBuiltRows = 16;
inline constexpr int kWindowListRows = kWindowListBuiltRows + 3;
inline constexpr size_t kWindowListTextSize = 33;

using FolderMenuTable = std::array<MenuItem, kFolderMenuRows + 3>;
using SortMenuTable = std::array<MenuItem, kSortMenuRows + 1>;
using DisplayFileTable = std::array<MenuItem, kDisplayFileEntries + 1>;
using HistoryMenuTable = std::array<MenuItem, 11>;
using WindowListTable = std::array<MenuItem, kWindowListRows>;

FolderMenuTable& FolderMenu();
SortMenuTable& SortMenu();
DisplayFileTable& DisplayFileMenu();
HistoryMenuTable& HistoryMenu();
WindowListTable& WindowListMenu();
std::span<const MenuShortcut> FolderShortcuts();

// The folder menu and its shortcuts as the program's variant has them, and the late calls
// that reach this file and the file operations from the menu rows.
void InstallFolderMenus();
// The display-file submenu from a [FOLDER] DISP_FILE value (null: no key, an empty submenu).
void BuildDisplayFileMenu(const char* value);

// Pops the folder menu up for window at (x, y) in colour; the window becomes the menu target.
void ShowFolderMenu(WindowHandle window, int16_t x, int16_t y, ColourCode colour);
// Points every display-file row at window, each marked "+" when SHIFT (bit 0) is set.
void MarkFilterMenu(WindowHandle window, uint8_t shift_state);
// MarkFilterMenu, then the display-file submenu popped up at (x, y) in colour.
void ShowDisplayFileMenu(WindowHandle window, int16_t x, int16_t y, uint8_t shift_state, int16_t colour);

// The folder class's messages that these menus answer; window is the frame's own handle.
int32_t HandleFolderShortcut(WindowHandle window, const MessageFrame& frame);  // MENU_SHORTCUT
int32_t ApplyDisplayPattern(WindowHandle window, LParam entry);                 // 1000h
// The frame buttons whose click opens a menu: the filter button and the history button.
void OpenFrameButtonMenu(WindowHandle window, const MessageFrame& frame);
// MENU_WINDOW_LIST, FOLDER_ACTIVATE and FOLDER_OPEN_DRIVE, to the class.
int32_t HandleWindowListMessage(const MessageFrame& frame);
int32_t DeleteSelectedFiles(WindowHandle window);  // FOLDER_DELETE
int32_t SearchFromFolder(WindowHandle window);     // FOLDER_SEARCH
int32_t EditSelectedFiles(const MessageFrame& frame);  // FOLDER_EDIT
int32_t BrowseSelectedFiles(WindowHandle window);  // FOLDER_BROWSE; nothing without the browser

// The editor's file list of the selected items (or of the cursor item when none is selected)
// and the point its launch zooms from; false when there is nothing to edit.
struct EditLaunch {
  char files[kPathSize];
  int16_t zoom_x, zoom_y;
};
bool BuildEditLaunch(const MessageFrame& frame, EditLaunch* out);
