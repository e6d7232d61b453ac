// What the menu editor edits: the four menus of [WIN_MENU] with their items, the menu-set
// entry that names the current set, and the named sets of menuedit.ini. Items live in memory
// blocks of their own, chained by MemHandle in menu order.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/memory_manager.h"

// Field capacities, each with its zero.
inline constexpr size_t kMenuHeaderSize = 20;
inline constexpr size_t kItemNameSize = 30;
inline constexpr size_t kItemCommandSize = 80;
inline constexpr size_t kItemShortcutSize = 20;
inline constexpr size_t kItemFourthSize = 20;
inline constexpr size_t kItemFifthSize = 40;
inline constexpr size_t kSetNameSize = 30;

struct MenuEditItem {
  MemHandle prev;  // -1 for the first
  MemHandle next;  // -1 for the last
  char name[kItemNameSize];
  char command[kItemCommandSize];
  char shortcut[kItemShortcutSize];
  char fourth[kItemFourthSize];
  char fifth[kItemFifthSize];
  // A line kept as it was read, leading TABs included, in a block of its own: one whose fields
  // do not fit, or whose fifth field is not "NULL". It is written back unchanged, never listed.
  MemHandle raw;
};
static_assert(std::is_trivially_copyable_v<MenuEditItem>);

struct TopMenu {
  char name[kMenuHeaderSize];  // first byte 255 while the row is empty
  int16_t count;
  MemHandle first;
};
static_assert(std::is_trivially_copyable_v<TopMenu>);

inline constexpr int kUserMenuCount = 4;
inline constexpr int kMenuTableRows = 5;
inline constexpr int kSetEntryRow = 4;
inline constexpr char kSetsFileName[] = "menuedit.ini";
inline constexpr char kMenuSectionName[] = "WIN_MENU";

// The texts of an item the editor makes or changes.
struct ItemFields {
  std::string_view name, command, shortcut;
};

TopMenu EmptyTopMenu();
// Whether the item is listed (and so may be edited).
bool IsListedItem(const MenuEditItem& item);
const char* SetEntryName();  // "グル－プ"
const char* NoSetName();     // "なし"

// One menu from its header at lines[first]: the index of the line after its items, or -1 when
// a block cannot be had (the items made so far stay). menu is filled afresh; set_entry reads
// the items as names alone.
int ParseTopMenu(std::span<const std::string> lines, TopMenu& menu, int first);
// The menu's lines from lines[first] on (lines grows as needed): the index after them.
int FormatTopMenu(std::vector<std::string>& lines, const TopMenu& menu, int first);

// From the section in the cache into the first four rows (a set) or all five ([WIN_MENU]):
// 0, or -1 ("load env err" printed for a section without four menus, or with the set entry
// among them). modified is set when a missing part was made up.
int32_t LoadMenuSection(std::string_view section, TopMenu* table, bool win_menu, int16_t* modified);
// The set names from the section headers of the cached menuedit.ini: 0 or -1.
int32_t LoadMenuSetNames(TopMenu& sets);
// The table as [WIN_MENU] of NAVORA.INI (five rows), or as [set_name] of menuedit.ini (four
// rows): 0, or -1 when NAVORA.INI does not load or the write fails.
int32_t SaveMenuSection(bool to_set, std::string_view set_name, const TopMenu* table);

// Frees every item of the menu and leaves it without items.
void FreeMenuItems(TopMenu& menu);
// A menu with the one item name (the other fields empty, the fifth fifth): 0, or -1.
int32_t SetSingleItem(TopMenu& menu, std::string_view name, std::string_view fifth);
// Appends a name-only item: 0, or -1 without memory.
int32_t AppendNameItem(TopMenu& menu, std::string_view name, std::string_view fifth);

// The index of the menu with that name among the first rows, or -1.
int FindTopMenu(const TopMenu* table, int rows, std::string_view name);
// The item of the menu's listed row (rows count listed items only), or -1.
MemHandle FindMenuEditItem(const TopMenu& menu, int row);
// The first item's name (the menu-set entry's set), empty without items.
std::string FirstItemName(const TopMenu& menu);
// The listed items' names in order.
std::vector<std::string> ListedItemNames(const TopMenu& menu);
// A new item right after listed row `after`, or first when after is -1: 0, or -1 (no memory,
// or no such row).
int32_t AddMenuEditItem(TopMenu& menu, int after, const ItemFields& fields);
int32_t UpdateMenuEditItem(TopMenu& menu, int row, const ItemFields& fields);
int32_t DeleteMenuEditItem(TopMenu& menu, int row);

// Whether the editor may take the texts: each fits its field, a name holds no "=" or "^", a
// command no "^".
bool ValidItemFields(const ItemFields& fields);
// A set name: 1 to 29 bytes, no blank, TAB, "[", "]" or control character.
bool ValidMenuSetName(std::string_view name);
