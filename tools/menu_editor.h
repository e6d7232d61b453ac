// The menu editor CLS_TOOL_MENU_EDITOR: the user's four menus of [WIN_MENU] with their items,
// commands and shortcuts, and the named menu sets of menuedit.ini.
#pragma once
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "tools/menu_model.h"

// Control numbers.
inline constexpr uint8_t kMenuNameLabel = 7;
inline constexpr uint8_t kShortcutLabel = 8;
inline constexpr uint8_t kItemNameField = 11;
inline constexpr uint8_t kSetNameField = 12;
inline constexpr uint8_t kCommandField = 13;
inline constexpr uint8_t kMenuList = 21;
inline constexpr uint8_t kItemList = 22;
inline constexpr uint8_t kSetList = 23;
inline constexpr uint8_t kKeyList = 24;
inline constexpr uint8_t kUpdateButton = 31;
inline constexpr uint8_t kAddButton = 32;
inline constexpr uint8_t kDeleteButton = 33;
inline constexpr uint8_t kSaveSetButton = 34;
inline constexpr uint8_t kDeleteSetButton = 35;
inline constexpr uint8_t kMenuApplyButton = 37;
inline constexpr uint8_t kMenuCancelButton = 38;
inline constexpr uint8_t kShiftBox = 41;
inline constexpr uint8_t kCtrlBox = 42;

struct MenuEditorData {
  WindowHandle window;
  uint8_t mode;  // bit 0 Shift, bit 1 Ctrl
  int16_t sel_menu, sel_item, sel_key, sel_set;  // -2 before the first selection, -1 none
  MemHandle menus;  // kMenuTableRows TopMenu rows
  MemHandle sets;   // one TopMenu: the set names
  int16_t modified;
  MemHandle edit_buffers[3];  // handed to the fields 11, 12 and 13, which own them then
  char shortcut[kItemShortcutSize];  // what label 8 shows
};
static_assert(std::is_trivially_copyable_v<MenuEditorData>);

int32_t MenuEditorProc(MessageFrame frame);

// The rows of list 24 for mode: 24 special keys without Ctrl, every key but "^" with it
// ("^" separates the fields of an item line).
std::vector<std::string> MenuKeyRows(uint8_t mode);
