// The rows of every menu and shortcut of the shell, the built-in main menu (four blocks, the
// top-level table and the shortcut table), and MENUITEM.DEF, the clean copy of the built-in
// blocks from which the user's items are applied again after each change of the settings.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/message_bus.h"
#include "shell/late_calls.h"

// Row types.
inline constexpr int16_t kItemInactive = 0;  // a heading line, or a free row
inline constexpr int16_t kItemCommand = 1;
inline constexpr int16_t kItemCascade = 2;
inline constexpr int16_t kItemDisabled = 4;
inline constexpr int16_t kItemEnd = -1;
inline constexpr int16_t kItemHiddenEnd = -2;  // the end of the shortcut-only rows behind the end

struct MenuItem {
  int16_t type;
  const char* text;  // Shift-JIS; null for rows never shown
  MenuItem* submenu;
  uint32_t target;  // 0 the active window; high word 0 a class; else a WindowHandle
  uint16_t message;
  uint16_t wparam;
  LParam lparam;
  int16_t hidden;
  std::array<uint8_t, 6> reserved;
  LateCall callback;  // called in place of the message when set
};

// Shift states a shortcut can ask for; a key's shift state is masked with kShortcutShiftMask.
inline constexpr uint32_t kShortcutShift = 0x01;
inline constexpr uint32_t kShortcutGrph = 0x08;
inline constexpr uint32_t kShortcutCtrl = 0x10;
inline constexpr uint16_t kShortcutShiftMask = 0x19;

struct MenuShortcut {
  const MenuItem* item;  // null: a window command
  uint16_t key;
  uint32_t modifiers;
  uint8_t index;  // the item's title (control number 1-5), or the WND_KEYBOARD_MOVE step
  uint8_t spare;
};

inline constexpr int kMenuBlockRows = 16;
inline constexpr int kMenuBlocks = 4;
inline constexpr int kTopLevelRows = 6;
inline constexpr int kTitleCount = 5;
inline constexpr int kShortcutRows = 64;
inline constexpr int kBuiltinShortcuts = 8;

// The blocks in their order in memory and in the file.
inline constexpr int kSystemBlock = 0;
inline constexpr int kToolBlock = 1;
inline constexpr int kOtherBlock = 2;
inline constexpr int kUserBlock = 3;

using MenuBlock = std::array<MenuItem, kMenuBlockRows>;

struct MainMenu {
  std::array<MenuBlock, kMenuBlocks> blocks;
  std::array<MenuItem, kTopLevelRows> top_level;  // row i is title control number i + 1
  std::array<MenuShortcut, kShortcutRows> shortcuts;
  int shortcut_count;
};

// The built-in rows of the four blocks in block order, each run up to and with its end row.
// Rows behind a block's end row are never shown; the user's items overwrite them from the front.
using BuiltinMenuBlocks = std::array<std::span<const MenuItem>, kMenuBlocks>;
// navora's blocks.
const BuiltinMenuBlocks& NavoraMenuBlocks();

// The one main menu of the program; it never moves, so rows may point into it.
MainMenu& TheMainMenu();
// The blocks as the program's variant builds them in, and the top-level table.
void ResetMenuBlocks();
// The shortcut table back to its built-in rows, the count 8.
void ResetShortcuts();

// MENUITEM.DEF.
inline constexpr size_t kMenuRowBytes = 34;
inline constexpr size_t kMenuBlockBytes = kMenuRowBytes * kMenuBlockRows;
inline constexpr size_t kTopLevelAt = kMenuBlockBytes * kMenuBlocks;
inline constexpr size_t kMenuItemDefSize = kTopLevelAt + kMenuRowBytes * kTopLevelRows;
inline constexpr char kMenuItemDefName[] = "MENUITEM.DEF";

// The blocks and the top-level table as the file holds them, texts, submenus and callbacks as
// tokens of the built-in tables.
void EncodeMainMenu(std::span<uint8_t, kMenuItemDefSize> out);
// Over the blocks and the top-level table when the whole image is consistent; false and
// nothing changed otherwise.
bool DecodeMainMenu(std::span<const uint8_t> image);

// Created "wb" and written whole: 0, or -1.
int32_t WriteMenuItemDef(const char* path);
// Read back over the blocks and the top-level table. A file that is missing, short or
// inconsistent gives the built-in ones (the clean state the file stands for): 0 read, -1 rebuilt.
int32_t ReadMenuItemDef(const char* path);
