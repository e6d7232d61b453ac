// The pointer in a folder window and on the desktop: selecting items, dragging the selection
// as an XOR frame and dropping it on another window, the secondary button's folder menu, the
// path edit in the title strip, inverting the selection, and opening the selected items one
// after another across program launches. The selection helpers also serve the folder keys;
// CountSelectedItems and GetCursorAndFirstSelected work on any window that answers
// CTL_GET_ITEM_STATE.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/message_bus.h"
#include "shell/file_lists.h"
#include "window/client_calls.h"

// The edit field over the title strip while the path edit runs.
inline constexpr uint8_t kPathEditNumber = 98;

// --- Selection ----------------------------------------------------------------------------

// The item under (px, py) of the window at x, y, w, h takes 1 (select) or the opposite of its
// value; unless extend, every other selected item is cleared, the name strips of those among
// the first rows + 1 visible rows being invalidated. 0, or -1 when no item is under the point.
int32_t SelectItemAtPoint(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int16_t h, int16_t py,
                          int16_t px, bool extend, bool select);
// Item index flips; unless extend, every other selected item is cleared, the name strips of
// those among the first rows visible rows being invalidated. Answers 0.
int32_t SelectItemAtIndex(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int16_t h, int index,
                          bool extend);
// Invalidates the bottom 16 pixels of the cell of item index, where its name is drawn; an
// item before the first visible one has no strip.
void InvalidateNameStrip(WindowHandle window, int slot, int16_t x, int16_t y, int16_t w, int index);

// The selected items of the window, counted up to 2; index and state are those of the last
// one counted (untouched when none is).
int CountSelectedItems(WindowHandle window, int16_t* index, ItemState* state);
// The window's cursor item (-1 without a slot) and its first selected item (-1 none).
void GetCursorAndFirstSelected(WindowHandle window, int16_t* cursor, int16_t* first);

// --- Opening items ------------------------------------------------------------------------

// The folder text that opening directory item `item` gives in a folder of directory dir
// (with its '\') and pattern part pat: a group's target; the parent directory and pat for a
// name beginning with "."; else dir, the name, "\" and pat. 0, or -1 (out empty) when it does
// not fit.
int32_t OpenedFolderText(const char* dir, const char* pat, const FileItemInfo& item, char* out, size_t out_size);
// A group target as a launch: with a blank, the directory part of the text before it, the
// rest of the target after that directory part as the program, no file; without one, the
// target's directory part, the target, no file. false when a field does not fit.
bool GroupTargetLaunch(const char* target, LaunchRequest* out);
// What opening file item `item` of a folder of directory dir launches: a group file's target,
// any other file with the program of its association (none: "") and its name.
bool FileItemLaunch(const char* dir, const FileItemInfo& item, LaunchRequest* out);

// --- The copy box -------------------------------------------------------------------------

// "ファイル複写" / "コピー元：src" with target in its input line; OK copies the item (with attribute)
// to what the line holds. true after OK.
bool CopyItemWithBox(const char* src, int16_t attribute, const char* target);

// --- FolderProc's messages (slot is the window's) -----------------------------------------

// MSG_MOUSE: every event is ignored while the edit state is 0. Answers 0.
int32_t OnFolderMouse(int slot, const MessageFrame& frame);
// MSG_DROP_ITEMS with wparam 1: lparam the sending folder window. Answers 0.
int32_t ReceiveDroppedItems(int slot, const MessageFrame& frame);
// FOLDER_OPEN_SELECTED. Answers 0.
int32_t OpenSelectedItems(int slot, const MessageFrame& frame);
// CTL_CLICKED from the invert button: every selection byte flips. Answers 0.
int32_t InvertSelection(int slot, const MessageFrame& frame);
// CTL_CLICKED taken before the buttons act: an edit field's click is ignored; while the path
// edit is open a button other than the history button ends it and is posted again, while
// the command line is open it is ignored. true when the click was taken.
bool HoldClickDuringEdit(int slot, const MessageFrame& frame);
