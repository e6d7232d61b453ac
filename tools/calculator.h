// The calculator: an expression line built from buttons or keys, each character checked
// before the line takes it, evaluated in doubles on "=" into a result line, both lines shown
// in HEX, DEC, OCT or BIN. Several may be open, each with its own record; the message text
// (a refused character, a number too long, a line that would not fit) is one for them all.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/message_bus.h"
#include "tools/calc_expression.h"

// The instance block, whose handle is the window's user value.
struct CalcRecord {
  WindowHandle window;
  int16_t input_base;   // of the expression line, a CalcBase
  int16_t result_base;  // of the result line
  int16_t open_brackets;
};
static_assert(std::is_trivially_copyable_v<CalcRecord>);

inline constexpr uint8_t kCalcExpressionLine = 1;
inline constexpr uint8_t kCalcResultLine = 2;

int32_t CalculatorProc(MessageFrame frame);

// The message text every calculator shows: empty at start-up, fifteen blanks once cleared.
const char* CalculatorMessage();
