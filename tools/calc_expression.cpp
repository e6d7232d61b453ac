#include "tools/calc_expression.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The classes of CalcCharClass: 0 nothing, 1 digit or letter, 2 ".", 3 "(", 4 ")", 5 operator.
constexpr int kNothing = 0, kDigit = 1, kPoint = 2, kOpen = 3, kClose = 4, kOperator = 5;

// Rows: the new character's class; columns: the last character's.
constexpr int kTransitions[6][6] = {
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, -1, 0},
    {-1, 0, -1, -1, -1, -1},
    {0, -1, 1, 0, -1, 0},
    {-1, 0, 1, -1, 0, -1},
    {-1, 0, 1, -1, 0, 1},
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool InNumber(char c) { return IsAlnum(c) || c == '.'; }

constexpr int CalcCharClass(char c) {
  if (IsAlnum(c)) return kDigit;
  switch (c) {
    case '.':
      return kPoint;
    case '(':
      return kOpen;
    case ')':
      return kClose;
    default:
      return kOperator;
  }
}

int LastClass(std::string_view line) { return line.empty() ? kNothing : CalcCharClass(line.back()); }

// The table's answer, with the leading minus of DEC: at the line's start or after "(".
int Transition(char k, int last, CalcBase base) {
  const int t = kTransitions[CalcCharClass(k)][last];
  if (t == kCalcRefused && k == '-' && base == kCalcDec && (last == kNothing || last == kOpen)) return kCalcAppend;
  return t;
}

bool RefusedByBase(char k, CalcBase base, int open_brackets) {
  return (k >= 'A' && k <= 'F' && base != kCalcHex) || ((k == '8' || k == '9') && base == kCalcOct) ||
         (k >= '2' && k <= '9' && base == kCalcBin) || (k == '.' && base != kCalcDec) ||
         (k == ')' && open_brackets == 0);
}

// One or more zeros end the line, with no other digit and no "." before them in their number.
bool EndsInZerosOnly(std::string_view line) {
  size_t i = line.size();
  while (i > 0 && line[i - 1] == '0') --i;
  if (i == line.size()) return false;
  return i == 0 || (!IsDigit(line[i - 1]) && line[i - 1] != '.');
}

bool RefusedZero(std::string_view line, CalcBase base) {
  if (base != kCalcDec) return line.empty() || !IsAlnum(line.back());
  return EndsInZerosOnly(line);
}

bool NumberHasPoint(std::string_view line) {
  size_t i = line.size();
  while (i > 0 && IsDigit(line[i - 1])) --i;
  return i > 0 && line[i - 1] == '.';
}

size_t TrailingNumberStart(std::string_view line) {
  size_t i = line.size();
  while (i > 0 && InNumber(line[i - 1])) --i;
  return i;
}

double ParseUnsigned(const char* first, const char* last) {
  double v = 0;
  std::from_chars(first, last, v);
  return v;
}

struct Number {
  size_t end;
  double value;
};

// A number from pos: a sign, digits and "." and an exponent ("4.611686014132e+18" is one
// number), read as a decimal double; nothing readable is 0.
Number ReadCalcNumber(std::string_view t, size_t pos) {
  size_t i = pos;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t digits = i;
  while (i < t.size() && (IsDigit(t[i]) || t[i] == '.')) ++i;
  if (i > digits && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t e = i + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    if (e < t.size() && IsDigit(t[e])) {
      while (e < t.size() && IsDigit(t[e])) ++e;
      i = e;
    }
  }
  const double v = ParseUnsigned(t.data() + digits, t.data() + i);
  return {i, negative ? -v : v};
}

// The value as "%.12lf" text and read back: every step's rounding shows in the result.
double Keep12(double v) {
  char text[400];  // the largest double takes 309 digits before the point
  const int n = std::snprintf(text, sizeof text, "%.12f", v);
  double back = 0;
  std::from_chars(text, text + n, back);
  return back;
}

std::string Format13(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.13g", v);
  return text;
}

// Values that have a 32-bit pattern: -2^31 to 2^32 - 1, the fraction cut toward zero.
bool HasPattern(double v) {
  if (!std::isfinite(v)) return false;
  const double t = std::trunc(v);
  return t >= -2147483648.0 && t <= 4294967295.0;
}

uint32_t PatternOf(double v) {
  const double t = std::trunc(v);
  return t < 0 ? static_cast<uint32_t>(static_cast<int64_t>(t)) : static_cast<uint32_t>(t);
}

struct Step {
  double value;
  CalcFault fault;
};

Step ApplyOperator(double left, double right, char op) {
  double v = 0.0;
  switch (op) {
    case '+':
      v = left + right;
      break;
    case '-':
      v = left - right;
      break;
    case '*':
      v = left * right;
      break;
    case '/':
      if (right == 0.0) return {left, CalcFault::kZeroDivide};
      v = left / right;
      break;
    case '&':
    case '|': {
      if (!HasPattern(left) || !HasPattern(right)) return {left, CalcFault::kOutOfRange};
      const uint32_t bits = op == '&' ? PatternOf(left) & PatternOf(right) : PatternOf(left) | PatternOf(right);
      v = static_cast<int32_t>(bits);
      break;
    }
    default:
      break;
  }
  return {Keep12(v), CalcFault::kNone};
}

struct Flat {
  int operations;
  double value;
  CalcFault fault;
};

// Signed numbers and operators without brackets: "*" and "/" in a first pass, whose values
// go on with their operators to a second pass of "+", "-", "&" and "|".
Flat EvalFlat(std::string_view t) {
  Flat out{0, 0.0, CalcFault::kNone};
  std::vector<std::pair<char, double>> terms;  // each value of the second pass after its operator
  Number n = ReadCalcNumber(t, 0);
  double value = Keep12(n.value);
  char before = 0;
  for (size_t pos = n.end; pos < t.size();) {
    const char op = t[pos++];
    n = ReadCalcNumber(t, pos);
    pos = n.end;
    if (op != '*' && op != '/') {
      terms.emplace_back(before, value);
      before = op;
      value = Keep12(n.value);
      continue;
    }
    const Step s = ApplyOperator(value, n.value, op);
    if (s.fault != CalcFault::kNone) return {out.operations, 0.0, s.fault};
    value = s.value;
    ++out.operations;
  }
  terms.emplace_back(before, value);
  out.value = terms.front().second;
  for (size_t i = 1; i < terms.size(); ++i) {
    const Step s = ApplyOperator(out.value, terms[i].second, terms[i].first);
    if (s.fault != CalcFault::kNone) return {out.operations, 0.0, s.fault};
    out.value = s.value;
    ++out.operations;
  }
  if (!std::isfinite(out.value)) out.fault = CalcFault::kOutOfRange;
  return out;
}

struct Brackets {
  int values = 0;  // bracketed parts that gave a value
  CalcFault fault = CalcFault::kNone;
};

// The text from pos to the ")" that closes the part (inner) or to the end, each bracketed part
// replaced by its value text, innermost first. A "(" that nothing closes contributes nothing,
// and everything after it lies within it.
std::string Flatten(std::string_view t, size_t& pos, bool inner, Brackets& b, bool& closed) {
  std::string out;
  closed = false;
  while (pos < t.size()) {
    const char c = t[pos++];
    if (inner && c == ')') {
      closed = true;
      return out;
    }
    if (c != '(') {
      out += c;
      continue;
    }
    bool part_closed = false;
    const std::string part = Flatten(t, pos, true, b, part_closed);
    if (!part_closed) break;
    if (part.empty()) continue;
    const Flat v = EvalFlat(part);
    if (v.fault != CalcFault::kNone && b.fault == CalcFault::kNone) b.fault = v.fault;
    out += Format13(v.value);
    ++b.values;
  }
  return out;
}

int Radix(CalcBase base) {
  switch (base) {
    case kCalcHex:
      return 16;
    case kCalcOct:
      return 8;
    case kCalcBin:
      return 2;
    default:
      return 10;
  }
}

bool InRun(char c, CalcBase base) {
  if (base == kCalcHex) return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  return base == kCalcOct ? c >= '0' && c <= '7' : IsDigit(c);
}

uint32_t DigitValue(char c, CalcBase base) {
  if (base == kCalcBin) return c == '1' ? 1 : 0;
  if (IsDigit(c)) return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// A sign belongs to a number at the line's start, after "(" and after an operator.
bool SignPlace(std::string_view t, size_t i) {
  return i == 0 || t[i - 1] == '(' || CalcCharClass(t[i - 1]) == kOperator;
}

bool StartsNumber(std::string_view t, size_t i) {
  const auto digit_at = [&](size_t j) { return j < t.size() && (IsDigit(t[j]) || t[j] == '.'); };
  if (digit_at(i)) return true;
  return (t[i] == '-' || t[i] == '+') && SignPlace(t, i) && digit_at(i + 1);
}

}  // namespace

int CheckCalcInput(char k, std::string_view line, CalcBase base, int open_brackets) {
  if (RefusedByBase(k, base, open_brackets)) return kCalcRefused;
  if (k == '0' && RefusedZero(line, base)) return kCalcRefused;
  if (k == '.' && NumberHasPoint(line)) return kCalcRefused;
  const int t = Transition(k, LastClass(line), base);
  if (t != kCalcReplace) return t;
  // The character before the last must take k in its place.
  const int before = line.size() >= 2 ? CalcCharClass(line[line.size() - 2]) : kNothing;
  return Transition(k, before, base) == kCalcAppend ? kCalcReplace : kCalcRefused;
}

int CheckCalcLength(char k, std::string_view line, CalcBase base) {
  if (!IsAlnum(k) || line.empty() || !InNumber(line.back())) return kCalcAppend;
  const std::string number = std::string(line.substr(TrailingNumberStart(line))) + k;
  const size_t length = number.size() - 1;
  static constexpr size_t kLongest[] = {8, 10, 11, 32};  // HEX, DEC, OCT, BIN
  if (length >= kLongest[base]) return kCalcTooLong;
  // An octal number's digits are read as decimal here too.
  if ((base == kCalcDec || base == kCalcOct) &&
      ParseUnsigned(number.data(), number.data() + number.size()) >= 2147483648.0)
    return kCalcTooLong;
  return kCalcAppend;
}

CalcResult EvalExpression(std::string_view decimal) {
  Brackets b;
  size_t pos = 0;
  bool closed = false;
  const std::string flat = Flatten(decimal, pos, false, b, closed);
  if (b.fault != CalcFault::kNone) return {0, "", b.fault};
  const Flat top = EvalFlat(flat);
  if (top.fault != CalcFault::kNone) return {0, "", top.fault};
  const int operations = top.operations ? top.operations : b.values;
  return {operations, operations ? Format13(top.value) : "", CalcFault::kNone};
}

std::string BaseToDec(std::string_view text, CalcBase base) {
  std::string out;
  const auto radix = static_cast<uint32_t>(Radix(base));
  for (size_t i = 0; i < text.size();) {
    if (!InRun(text[i], base)) {
      out += text[i++];
      continue;
    }
    uint32_t bits = 0;  // unsigned: a run too long for 32 bits wraps, as the reading does
    size_t j = i;
    for (; j < text.size() && InRun(text[j], base); ++j) bits = bits * radix + DigitValue(text[j], base);
    const auto value = static_cast<int32_t>(bits);
    const bool bracket = value < 0 && (i == 0 || text[i - 1] != '(');
    out += bracket ? "(" + std::to_string(value) + ")" : std::to_string(value);
    i = j;
  }
  return out;
}

CalcFault DecToBase(std::string_view decimal, CalcBase base, std::string* out) {
  std::string text;
  for (size_t i = 0; i < decimal.size();) {
    if (!StartsNumber(decimal, i)) {
      text += decimal[i++];
      continue;
    }
    const Number n = ReadCalcNumber(decimal, i);
    if (!HasPattern(n.value)) return CalcFault::kOutOfRange;
    char digits[33];
    const auto end = std::to_chars(digits, digits + sizeof digits, PatternOf(n.value), Radix(base)).ptr;
    for (const char* p = digits; p < end; ++p) text += *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 0x20) : *p;
    i = n.end;
  }
  *out = std::move(text);
  return CalcFault::kNone;
}

CalcFault RebaseLine(std::string_view text, CalcBase from, CalcBase to, std::string* out) {
  if (from == to) {
    *out = text;
    return CalcFault::kNone;
  }
  std::string decimal = from == kCalcDec ? std::string(text) : BaseToDec(text, from);
  std::string rewritten;
  if (to == kCalcDec) {
    rewritten = std::move(decimal);
  } else if (const CalcFault fault = DecToBase(decimal, to, &rewritten); fault != CalcFault::kNone) {
    return fault;
  }
  if (rewritten.size() > kCalcLineLimit) return CalcFault::kTooLong;
  *out = std::move(rewritten);
  return CalcFault::kNone;
}
