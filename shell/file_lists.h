// The file lists behind the folder windows and the desktop: sixteen slots, each the items of
// one directory read or one search with a selection byte per item, the sort in nine orders,
// the icon directory, and ~FOLDER.SWP, which carries the slots and the association table
// across a program launch (the blocks themselves travel in memory.swp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/path_helpers.h"
#include "platform/crt.h"

inline constexpr int kFileLists = 16;
inline constexpr size_t kListPatternSize = 130;
inline constexpr size_t kNameSize = 13;     // an 8.3 name and its zero
inline constexpr size_t kIconDirSize = 64;  // [WORK] ICONPATH and its zero

// One listed entry, kept raw in the list's item block.
struct FileItem {
  MemHandle long_name;  // a text block: a group's comment, a search result's full path; or -1
  char name[kNameSize];
  uint8_t attribute;    // DOS bits; | 80h for a group file, | 90h for a search result
  char icon[kNameSize];
  char program[kNameSize];
  MemHandle target;     // a text block: a group's target, a search result's full path; or -1
  uint16_t time;        // DOS: seconds / 2, minutes << 5, hours << 11
  uint16_t date;        // DOS: day, month << 5, (year - 1980) << 9
  uint32_t size;
};
static_assert(std::is_trivially_copyable_v<FileItem>);
static_assert(sizeof(FileItem) == 56 && offsetof(FileItem, name) == 4 && offsetof(FileItem, attribute) == 17 &&
              offsetof(FileItem, icon) == 18 && offsetof(FileItem, program) == 31 &&
              offsetof(FileItem, target) == 44 && offsetof(FileItem, time) == 48 &&
              offsetof(FileItem, date) == 50 && offsetof(FileItem, size) == 52);

inline constexpr uint8_t kGroupItemBits = 0x80;
inline constexpr uint8_t kSearchItemBits = 0x90;

// The most items one block holds (65,535 bytes).
inline constexpr int kMaxListItems = 0xFFFF / sizeof(FileItem);

struct FileList {
  int16_t in_use;  // 1 once a read or search has completed into the slot
  char pattern[kListPatternSize];  // the folder text it was read from, without a leading '!'
  int16_t count;
  MemHandle selection;  // one byte per item
  uint8_t* selection_data;
  MemHandle items;
  FileItem* item_data;
};

// The slots, and the slot most recently taken by a read (-1 at start).
FileList* GetFileList(int list);
int16_t MostRecentFileList();
void NoteMostRecentFileList(int list);
// The first free slot, cleared for a reader: its index, or -1 when all sixteen are in use.
int32_t TakeFreeFileList();

// Clears the slots, reads the icon directory and loads the association table.
int32_t InitFileLists();

// Modes of AddFileItem.
inline constexpr int kItemFromRead = 0;
inline constexpr int kItemFromSearch = 1;

// Appends one item from a DOS find record: 0, or -1 when memory runs out, in which case
// the list's items are gone (the reader gives up the read).
int32_t AddFileItem(int list, const uint8_t* find_record, const char* icon, const char* program, int mode);
// One line of a text stream whole, its first max bytes kept (whole characters); false at the
// end of the stream. Group files are read so.
bool ReadTextLine(crt::Stream in, size_t max, std::string* out);
// Attribute, time, date and size of the record into the item being added (number count).
void StoreItemDosInfo(int list, const uint8_t* find_record);

struct FileItemInfo {
  int16_t selection;
  char name[kPathSize];  // the long name when there is one, else the 8.3 name
  uint8_t attribute;
  char icon_path[kPathSize];  // the icon directory and the icon
  char date_text[kDateTextSize];  // "YYYY/MM/DD hh:mm:ss"
  uint32_t size;
  char program[kPathSize];  // the target when there is a long name, else the program
  uint16_t time;
  uint16_t date;
};
// Item n: 0, or -1 when n is not an item of the list.
int32_t GetFileItem(int list, int n, FileItemInfo* out);
// The same with the 8.3 name and the program field always.
int32_t GetFileItemShort(int list, int n, FileItemInfo* out);

// The low byte of value as item n's selection byte: 0, or -1 when n is not an item.
int32_t SetItemSelected(int list, int n, int value);
inline int32_t SetItemSelectionByte(int list, int n, int value) { return SetItemSelected(list, n, value); }
// The selection byte widened with its sign, or -1 when n is not an item.
int32_t GetItemSelected(int list, int n);

// Orders 0-7 (name, extension, date, size, each up and down); anything else keeps the
// directory order. Directories and other attribute bytes stay grouped in ascending order.
void SortFileList(int list, int order);

// Frees the items' text blocks, the item and selection blocks, and the slot; also those of a
// read that did not complete. An index outside the slots is ignored.
void FreeFileList(int list);
// The slot and the items' blocks only: the selection block stays.
void ReleaseFileListItems(int list);

// The work file on the folder class's save and restore.
inline constexpr char kFolderSwapName[] = "~FOLDER.SWP";
inline constexpr size_t kFolderSwapSize = 6058;
int32_t SaveFileLists();
int32_t RestoreFileLists();

// The icon directory, and a file name in it: 0, or -1 (out empty) when it does not fit.
int32_t GetIconDir(char* out, size_t out_size);
int32_t MakeIconPath(char* out, size_t out_size, const char* name);
