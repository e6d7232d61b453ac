// The fourteen tool classes and their registration at start-up: each class's procedure and
// then FrameProc on the same id (so FrameProc sees every message first), and the class
// initialisation where the class has one. A tool whose window is not built yet registers the
// placeholder, so its opener fails silently.
#pragma once
#include <cstdint>
#include <span>

#include "core/message_bus.h"

inline constexpr int16_t CLS_TOOL_DRIVE_INFO = 0x500;
inline constexpr int16_t CLS_TOOL_SYSTEM_INFO = 0x501;
inline constexpr int16_t CLS_TOOL_MENU_EDITOR = 0x502;
inline constexpr int16_t CLS_TOOL_KEY_EDITOR = 0x50A;
inline constexpr int16_t CLS_TOOL_CALENDAR = 0x50B;
inline constexpr int16_t CLS_TOOL_CALCULATOR = 0x50C;
inline constexpr int16_t CLS_TOOL_CONTROL_PANEL = 0x50D;
inline constexpr int16_t CLS_TOOL_SOUND = 0x50E;
inline constexpr int16_t CLS_TOOL_MOUSE = 0x50F;
inline constexpr int16_t CLS_TOOL_COLOR = 0x510;
inline constexpr int16_t CLS_TOOL_TIME = 0x511;
inline constexpr int16_t CLS_TOOL_STARTUP_ENV = 0x512;
inline constexpr int16_t CLS_TOOL_RESET = 0x513;
inline constexpr int16_t CLS_TOOL_BROWSER = 0x514;

// How a class's initialisation (MSG_CREATE to instance 0) counts.
enum class ToolInit : uint8_t {
  kNotSent,
  kFailsOnMinusOne,  // only -1 stops start-up
  kFailsOnNonZero,
};

struct ToolClassRow {
  int16_t class_id;
  ClassProc proc;
  ToolInit init;
  const char* failure_number;  // printed when the initialisation fails
};

// The rows in registration order.
std::span<const ToolClassRow> ToolClassTable();

// Registers rows in order and fills the openers' late calls: 0, or -1 after the first failing
// initialisation, whose number and a line end it printed on the text screen. The number of
// BIOS drives is read right after the first row's initialisation, whatever its answer.
int32_t RegisterToolClassRows(std::span<const ToolClassRow> rows);
// RegisterToolClassRows over ToolClassTable: the tool-class stage of navora's start-up.
int32_t RegisterToolClasses();

// The number of BIOS drives as registration read it, for the drive information's height.
int32_t KeptDaUaDriveCount();
