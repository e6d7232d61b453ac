// The calculator's texts: which typed character the expression line takes, the evaluation of a
// decimal expression, and the rewriting of numbers between the four bases. Every integer is
// 32 bits, read as unsigned and written as signed; every value outside what a base can show
// is a fault, never a conversion the language leaves undefined.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum CalcBase : int16_t { kCalcHex = 0, kCalcDec = 1, kCalcOct = 2, kCalcBin = 3 };

// The longest expression line; a text that would reach kCalcLineLimit + 1 does not fit.
inline constexpr size_t kCalcLineLimit = 127;

// What a typed character does to the line.
inline constexpr int kCalcAppend = 0;
inline constexpr int kCalcReplace = 1;
inline constexpr int kCalcRefused = -1;
inline constexpr int kCalcTooLong = -2;

// kCalcAppend, kCalcReplace (the last character) or kCalcRefused, by the base's digits, the
// zero and point rules and the transition table with its leading minus in DEC. The count of
// open brackets is the caller's to follow.
int CheckCalcInput(char k, std::string_view line, CalcBase base, int open_brackets);
// kCalcTooLong when the digit k would make the number being typed longer than its base takes
// (or, in DEC and OCT, its digits read as decimal reach 2^31); else kCalcAppend.
int CheckCalcLength(char k, std::string_view line, CalcBase base);

enum class CalcFault : uint8_t {
  kNone,
  kZeroDivide,  // a "/" by 0
  kOutOfRange,  // a value outside -2^31 to 2^32 - 1 where 32 bits are needed, or not finite
  kTooLong,     // a rewritten line of 128 characters or more
};

struct CalcResult {
  int operations;  // 0: nothing to show
  std::string text;
  CalcFault fault;
};

// A decimal expression: brackets innermost first, then "*" and "/", then "+", "-", "&" and
// "|" at one level, each step rounded to twelve decimals; the result in 13 significant digits.
CalcResult EvalExpression(std::string_view decimal);

// Every run of digits of base (and letters in HEX) as the signed decimal of its 32 bits, a
// negative one in brackets unless one stands before it.
std::string BaseToDec(std::string_view text, CalcBase base);
// Every decimal number (its sign at a number's place only) as the base's text of its 32-bit
// pattern, the fraction cut; kOutOfRange, with out unchanged, for a number that has none.
CalcFault DecToBase(std::string_view decimal, CalcBase base, std::string* out);
// A line of base from in base to, through decimal; out unchanged on a fault, kTooLong for a
// text longer than kCalcLineLimit. The same base leaves the text as it is.
CalcFault RebaseLine(std::string_view text, CalcBase from, CalcBase to, std::string* out);
