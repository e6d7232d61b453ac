// The user's own menu items ([WIN_MENU]) and window keys ([WIN_KEY]) of NAVORA.INI, read into
// the main menu's blocks and shortcut table after the built-in rows. The menu and key editors
// write both sections; this is their one reader.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The texts of the user's items: every reading fills both pools again from their start, so
// its rows replace those of the reading before (which the menu bar has put back by then).
inline constexpr size_t kShownTextPoolSize = 1308;
inline constexpr size_t kCommandPoolSize = 1024;
struct MenuTextPools {
  std::array<char, kShownTextPoolSize> shown;  // "name<key text>" of each item, each with its zero
  size_t shown_used;
  std::array<char, kCommandPoolSize> commands;
  size_t commands_used;
};
const MenuTextPools& UserMenuTexts();

// A key text of the editors: "Shift+", "Ctrl+" and "Grph+" in that order, then a key name.
struct ShortcutKey {
  uint16_t key;  // 0: no key, which no press matches
  uint32_t modifiers;
};
ShortcutKey ParseShortcutKey(std::string_view key_text);

// The WND_KEYBOARD_MOVE step of an operation name of [WIN_KEY]; a name that is none of the
// eight gives the step that leaves the window where it is.
inline constexpr uint8_t kNoWindowOperation = 8;
uint8_t WindowOperationIndex(std::string_view name);
// The name of step index (0 to 7), or null.
const char* WindowOperationName(int index);

// Reads both sections over the built-in menus that the menu blocks hold and the 8 built-in
// shortcuts: 0, or -1 when the settings file cannot be loaded (nothing then changes but the
// shortcut count, set back to 8).
int32_t ReadWinMenuKeys();
