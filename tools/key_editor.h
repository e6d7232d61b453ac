// The key editor CLS_TOOL_KEY_EDITOR: key combinations bound to the eight window operations
// of [WIN_KEY].
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/memory_manager.h"
#include "core/message_bus.h"

inline constexpr uint8_t kKeyLabel = 1;
inline constexpr uint8_t kOperationLabel = 2;
inline constexpr uint8_t kBindingKeyList = 3;
inline constexpr uint8_t kOperationList = 4;
inline constexpr uint8_t kKeyShiftBox = 5;
inline constexpr uint8_t kKeyCtrlBox = 6;
inline constexpr uint8_t kUnbindButton = 8;
inline constexpr uint8_t kCountLabel = 9;
inline constexpr uint8_t kKeySaveButton = 10;
inline constexpr uint8_t kKeyCancelButton = 11;

// Entries of the binding block, the last kept for the end mark.
inline constexpr int kBindingSlots = 264;
inline constexpr int kMostBindings = kBindingSlots - 1;

// key -1 with an operation of kRawLine: a line that did not parse, kept in its place; its
// text is in the block of `raw`.
struct KeyBinding {
  uint8_t flags;  // 1 Shift, 2 Ctrl, 4 Grph
  int16_t key;    // 0 to 71
  int16_t operation;  // 0 to 7
  MemHandle raw;  // kNoHandle for a binding
};
static_assert(std::is_trivially_copyable_v<KeyBinding>);

struct BindingTable {
  int16_t count;  // entries in use, kept lines included
  KeyBinding entries[kBindingSlots];
  MemHandle tail;  // the lines past kMostBindings, each with its zero; kNoHandle none
  uint16_t tail_size;
};
static_assert(std::is_trivially_copyable_v<BindingTable>);

struct KeyEditorData {
  WindowHandle window;
  uint8_t flags;
  int16_t sel_key;        // -2 before the first selection
  int16_t sel_operation;  // -1 none, -2 before the first selection
  MemHandle bindings;     // a BindingTable
};
static_assert(std::is_trivially_copyable_v<KeyEditorData>);

int32_t KeyEditorProc(MessageFrame frame);

// One line into a binding: false when the key or the operation is unknown or "=" is missing.
bool ParseKeyLine(std::string_view line, KeyBinding* binding);
std::string FormatKeyLine(const KeyBinding& binding);
// [WIN_KEY] of the cached file into the table, at most kMostBindings lines; a missing section
// gives an empty table. Lines that do not parse are kept in their place.
void LoadKeyTable(BindingTable& table);
// The table as [WIN_KEY] of the cached file: 0 or -1.
int32_t SaveKeyTable(const BindingTable& table);
// Frees the kept lines' blocks.
void FreeKeyTable(BindingTable& table);
// The bindings counted (kept lines are not).
int CountBindings(const BindingTable& table);
