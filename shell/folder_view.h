// The picture of a folder window and of the desktop: reading the folder into its slot's file
// list, the status line, the list and the icon view, the item grid and its hit test,
// scrolling by 16-pixel lines, switching the view and the sort order, and the controls kept in
// place when the window is resized.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"
#include "shell/folder_class.h"

// The hit test's answers besides an item index.
inline constexpr int32_t kHitTitleStrip = -2;
inline constexpr int32_t kHitNothing = -1;

// Reads, sorts and shows the folder of the MSG_SET_TEXT frame: 0, or -1.
int32_t LoadFolderContents(const MessageFrame& frame, uint32_t free_kb);
// The box of a folder text whose directory does not exist.
void ShowNoPathBox();

int32_t DrawFolderList(int slot, const MessageFrame& frame);
int32_t DrawFolderIcons(int slot, const MessageFrame& frame);
// The paint of either message; the desktop fills the rectangles first.
int32_t PaintFolder(const MessageFrame& frame);

ColourCode GetItemColor(uint8_t attribute);

// Cells that fit beside the scroll bar and above the status line; at least 1.
int GetFolderColumns(int slot, int w);
int GetFolderRows(int slot, int h);
int32_t HitTestFolderItem(int slot, int x, int y, int w, int h, int px, int py);

void UpdateFolderScrollBar(int slot, int w, int h);
// The view's scroll position in lines.
int FolderScrollPos(int slot, int w);
int32_t ScrollFolder(const MessageFrame& frame);
int32_t ResizeFolderWindow(const MessageFrame& frame);

// The cell size of a view for a window w pixels wide.
void SetCellSizeForView(FolderSlot& slot, int w);
int32_t SetFolderView(const MessageFrame& frame);
int32_t ToggleFolderView(const MessageFrame& frame);
int32_t SetFolderSort(const MessageFrame& frame);

// The status line's text for the slot's list, at most out_size - 1 bytes.
void MakeFolderStatusText(const FolderSlot& slot, uint32_t free_kb, char* out, size_t out_size);
