// The key names of the menu editor and the key editor: one table for both, written into
// [WIN_MENU] shortcuts and [WIN_KEY] lines, which the menu bar's reader takes back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kKeyNameCount = 72;
// The keys that are not characters come first.
inline constexpr int kSpecialKeyCount = 24;
extern const std::array<const char*, kKeyNameCount> KeyNameTable;

// Modifier flags of a shortcut or a binding.
inline constexpr uint8_t kKeyShift = 1;
inline constexpr uint8_t kKeyCtrl = 2;
inline constexpr uint8_t kKeyGrph = 4;

// "Grph+" alone for a value with 4 alone; otherwise "Shift+" and "Ctrl+" as flagged; then
// the key's name.
std::string MakeShortcutText(uint8_t flags, int key);
// The index of an exact key name, or -1.
int KeyNameIndex(std::string_view name);
