// The rows of every menu of the shell.
#pragma once
#include <array>
#include <cstdint>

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
