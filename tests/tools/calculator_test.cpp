// The calculator: key sequences in each base to both lines and the message, RETURN wherever
// the focus is, the bracket count, the shared message of several calculators, the memory
// viewer's figure, HELP, and the failure boxes of both the calculator and the calendar.
#include "tools/calculator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "platform/mem.h"
#include "platform/sjis.h"
#include "shell/memory_viewer.h"
#include "tests/tools/system_tools_fixture.h"
#include "tools/calendar.h"
#include "tools/openers.h"
#include "tools/tool_classes.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/frame_proc.h"
#include "window/input_routing.h"
#include "window/repaint.h"

namespace {

constexpr const char* kRefused = "入力禁止"_sj;
constexpr const char* kTooLong = "桁オーバー"_sj;
constexpr const char* kLineFull = "ﾊﾞｯﾌｧｵｰﾊﾞｰ"_sj;
constexpr const char* kZeroDivide = "ゼロ除算"_sj;

// The key of a named button in a sequence: {C}, {AC}, {BS}, {RET}, {HEX} ...; any other
// character is its own key.
uint16_t NamedKey(const std::string& name) {
  static const std::pair<const char*, uint16_t> kNames[] = {
      {"BS", 0x0008},    {"RET", 0x000D},   {"C", 0x3900},     {"LEFT", 0x3B00}, {"RIGHT", 0x3C00},
      {"AC", 0x3E00},    {"HEX", 0x5200},   {"DEC", 0x5300},   {"OCT", 0x5400},  {"BIN", 0x5500},
  };
  for (const auto& [n, code] : kNames)
    if (name == n) return code;
  ADD_FAILURE() << "no key named " << name;
  return 0;
}

std::vector<uint16_t> Keys(const std::string& sequence) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] != '{') {
      keys.push_back(static_cast<uint8_t>(sequence[i]));
      continue;
    }
    const size_t end = sequence.find('}', i);
    keys.push_back(NamedKey(sequence.substr(i + 1, end - i - 1)));
    i = end;
  }
  return keys;
}

std::string Trimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Calculator : public systools::SystemToolsTest {
 protected:
  WindowHandle Open() {
    OpenCalculator();
    Drain();
    return WindowOf(CLS_TOOL_CALCULATOR);
  }
  // Each key as the window manager routes it: to the active window's focus control.
  static void Type(const std::string& sequence) {
    for (const uint16_t key : Keys(sequence)) {
      RouteKeyEvent(key, 0);
      Drain();
    }
  }
  static std::string Line(WindowHandle w, uint8_t line) {
    char text[kItemTextSize] = "?";
    GetControlText(MakeControlHandle(w, line, CLS_EDIT_FIELD), text, sizeof text);
    return text;
  }
  // What the memory viewer shows: eight columns from text column 1 of row 23.
  static long ViewerFigure() {
    std::string s;
    for (int col = 1; col <= 8; ++col)
      s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((23 * 80 + col) * 2)));
    return std::strtol(s.c_str(), nullptr, 10);
  }
  static CalcRecord Record(WindowHandle w) {
    LockedBlock<CalcRecord> r(w);
    return r ? *r : CalcRecord{-1, -1, -1, -1};
  }
};

struct Outcome {
  std::string expression, result, message;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "[" << o.expression << "] [" << o.result << "] [" << o.message << "]";
}
bool operator==(const Outcome& a, const Outcome& b) {
  return a.expression == b.expression && a.result == b.result && a.message == b.message;
}

TEST_F(Calculator, SequencesOfKeysGiveBothLinesAndTheMessage) {
  const std::string ones = [] {
    std::string s;
    for (int i = 0; i < 63; ++i) s += "1+";
    return s + "1";
  }();
  ASSERT_EQ(ones.size(), 127u);
  const struct {
    std::string keys;
    Outcome outcome;
  } cases[] = {
      // Evaluation.
      {"7=", {"7", "", ""}},  // a single number is no operation
      {"=", {"", "", ""}},
      {"2+3*4=", {"2+3*4", "14", ""}},
      {"10/4=", {"10/4", "2.5", ""}},
      {"6&3=", {"6&3", "2", ""}},
      {"6|3-1=", {"6|3-1", "6", ""}},  // one level, left to right
      {"1/3*3=", {"1/3*3", "0.999999999999", ""}},
      {"2/3=", {"2/3", "0.666666666667", ""}},
      {"-1&255=", {"-1&255", "255", ""}},
      {"((2+3)*(4-1))*2=", {"((2+3)*(4-1))*2", "30", ""}},
      {"(-5)", {"(-5)", "", ""}},
      {"(-5)=", {"(-5)", "-5", ""}},  // a bracketed value counts
      {"2-(0-3)=", {"2-(0-3)", "5", ""}},
      {"(2+3=", {"(2+3", "", ""}},  // an unclosed "(" contributes nothing
      {"2147483647*2147483647=", {"2147483647*2147483647", "4.611686014132e+18", ""}},
      // The bracket's value "4.611686014132e+18" is one number.
      {"(2147483647*2147483647)/2=", {"(2147483647*2147483647)/2", "2.305843007066e+18", ""}},
      // A division by zero, anywhere, and "&" or "|" beyond 32 bits give no result.
      {"5/0=", {"5/0", "", kZeroDivide}},
      {"2+3=5/0=", {"2+35/0", "", kZeroDivide}},
      {"(1/0)+2=", {"(1/0)+2", "", kZeroDivide}},
      {"(65536*65536)&1=", {"(65536*65536)&1", "", kTooLong}},
      {"(65535*65537)|0=", {"(65535*65537)|0", "-1", ""}},
      // Refused characters.
      {"1+*", {"1*", "", ""}},
      {"1.+", {"1+", "", ""}},
      {"1.(", {"1.", "", kRefused}},
      {"(+", {"(", "", kRefused}},
      {"*", {"", "", kRefused}},
      {"1..", {"1.", "", kRefused}},
      {"1.5.", {"1.5", "", kRefused}},
      {"5)", {"5", "", kRefused}},
      {"(5)6", {"(5)", "", kRefused}},
      {"00", {"0", "", kRefused}},
      {"100", {"100", "", ""}},
      {"5+00", {"5+0", "", kRefused}},
      {"0.00", {"0.00", "", ""}},
      {"001", {"01", "", ""}},  // the next button clears the message
      {"A", {"", "", kRefused}},
      {"(-", {"(-", "", ""}},
      {"5*-", {"5-", "", ""}},
      // The length of a number and of the line.
      {"2147483647", {"2147483647", "", ""}},
      {"21474836470", {"2147483647", "", kTooLong}},
      {"2147483648", {"214748364", "", kTooLong}},
      {"1234567890.", {"1234567890.", "", ""}},
      {"1234567890.1", {"1234567890.", "", kTooLong}},
      {ones, {ones, "", ""}},
      {ones + "+", {ones, "", kLineFull}},
      {ones + "{BS}*", {ones.substr(0, 125) + "*", "", ""}},
      // C, BS and AC.
      {"12+345{C}", {"12+", "", ""}},
      {"12+{C}", {"12", "", ""}},
      {"12{BS}", {"1", "", ""}},
      {"({BS})", {"", "", kRefused}},
      {"(5){C})", {"(5)", "", ""}},
      {"(5){C}{C}{C})", {"", "", kRefused}},
      {"2+3={C}{C}{C}", {"", "5", ""}},
      {"2+3={C}{C}{C}{C}", {"", "", ""}},
      {"2+3={BS}{BS}{BS}{BS}", {"", "", ""}},
      {"2+3={AC}", {"", "", ""}},
      {"2+3=+2*", {"2+3+2*", "5", ""}},
      // Bases.
      {"{HEX}-", {"", "", kRefused}},
      {"{HEX}0", {"", "", kRefused}},
      {"{HEX}A0F+1=", {"A0F+1", "A10", ""}},
      {"{HEX}a", {"", "", ""}},  // no key of the keypad
      {"{HEX}.", {"", "", kRefused}},
      {"{HEX}FFFFFFFF", {"FFFFFFFF", "", ""}},
      {"{HEX}FFFFFFFF0", {"FFFFFFFF", "", kTooLong}},
      {"{HEX}FFFFFFFF+1=", {"FFFFFFFF+1", "0", ""}},
      {"{OCT}8", {"", "", kRefused}},
      {"{OCT}9", {"", "", kRefused}},
      {"{OCT}7+1=", {"7+1", "10", ""}},
      // Octal digits are held to 2^31 as if they were decimal.
      {"{OCT}7777777777", {"777777777", "", kTooLong}},
      {"{OCT}17777777777", {"1777777777", "", kTooLong}},
      {"{BIN}" + std::string(33, '1'), {std::string(32, '1'), "", kTooLong}},
      {"{BIN}2", {"", "", kRefused}},
      {"{BIN}11*11=", {"11*11", "1001", ""}},
      {"-1{HEX}", {"FFFFFFFF", "", ""}},
      {"-1{HEX}{DEC}", {"(-1)", "", ""}},
      {"(-5){HEX}{DEC}", {"(-5)", "", ""}},
      {"3-1{HEX}", {"3-1", "", ""}},
      {"1.5{HEX}", {"1", "", ""}},
      {"255{HEX}{BIN}", {"11111111", "", ""}},
      {"2+3={HEX}", {"2+3", "5", ""}},
      {"1-2={HEX}", {"1-2", "FFFFFFFF", ""}},
      {"1-2={HEX}{DEC}", {"1-2", "(-1)", ""}},
      {"1/100000={HEX}", {"1/186A0", "0", ""}},  // "1e-05" read whole
      {"2147483647*2147483647={HEX}", {"7FFFFFFF*7FFFFFFF", "", kTooLong}},
      {"{HEX}7FFFFFFF*7FFFFFFF=", {"7FFFFFFF*7FFFFFFF", "", kTooLong}},
      {"2147483647+2147483647+2147483647+2147483647{BIN}",
       {std::string(31, '1') + "+" + std::string(31, '1') + "+" + std::string(31, '1') + "+" + std::string(31, '1'), "",
        ""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    const WindowHandle w = Open();
    ASSERT_NE(w, -1);
    Type(k.keys);
    EXPECT_EQ((Outcome{Line(w, kCalcExpressionLine), Line(w, kCalcResultLine), Trimmed(CalculatorMessage())}),
              k.outcome);
    SendMessage(w, MSG_DESTROY, 0, 0);
    Drain();
  }
}

TEST_F(Calculator, ALineThatCannotChangeBaseKeepsItsBaseWhileTheResultChanges) {
  const std::string line = "2147483647-2147483647+2147483647-2147483647+1";
  const WindowHandle w = Open();
  // In BIN the line would take 4 x 31 + 5 characters.
  Type(line + "={BIN}");
  EXPECT_EQ(Line(w, kCalcExpressionLine), line);
  EXPECT_EQ(Line(w, kCalcResultLine), "1");
  EXPECT_EQ(Trimmed(CalculatorMessage()), kLineFull);
  EXPECT_EQ(Record(w).input_base, kCalcDec);
  EXPECT_EQ(Record(w).result_base, kCalcBin);
  // The line goes on in DEC, its results in BIN.
  Type("+2=");
  EXPECT_EQ(Line(w, kCalcExpressionLine), line + "+2");
  EXPECT_EQ(Line(w, kCalcResultLine), "11");
  EXPECT_EQ(Trimmed(CalculatorMessage()), "");
}

TEST_F(Calculator, ReturnIsEqualsWhereverTheFocusIs) {
  const WindowHandle w = Open();
  // The "=" button holds the focus when the window shows; a radio button hands keys on.
  EXPECT_EQ(GetFocusControl(w), MakeControlHandle(w, 35, CLS_BUTTON));
  Type("7+8{RET}");
  EXPECT_EQ(Line(w, kCalcResultLine), "15");
  ActivateWindow(MakeControlHandle(w, 4, CLS_RADIO_BUTTON));
  Type("*2{RET}");
  EXPECT_EQ(Line(w, kCalcExpressionLine), "7+8*2");
  EXPECT_EQ(Line(w, kCalcResultLine), "23");
}

TEST_F(Calculator, EachCalculatorHasItsOwnRecordAndAllShowOneMessage) {
  const WindowHandle first = Open();
  Type("{HEX}F(");
  OpenCalculator();
  Drain();
  WindowHandle second = -1;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && HandleClass(r.handle) == CLS_TOOL_CALCULATOR && r.handle != first) second = r.handle;
  ASSERT_NE(second, -1);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(Trimmed(CalculatorMessage()), kRefused);  // still the first's
  Type("1+1=");
  EXPECT_EQ(Line(second, kCalcResultLine), "2");
  EXPECT_EQ(Line(first, kCalcExpressionLine), "F");
  EXPECT_EQ(Record(first).input_base, kCalcHex);
  EXPECT_EQ(Record(second).input_base, kCalcDec);
  EXPECT_EQ(Record(first).window, first);
  EXPECT_EQ(Trimmed(CalculatorMessage()), "");
}

TEST_F(Calculator, TheBracketCountFollowsEveryChange) {
  const WindowHandle w = Open();
  const struct {
    std::string keys;
    int open;
  } steps[] = {
      {"((", 2}, {"1", 2}, {")", 1}, {"{BS}", 2}, {"{C}", 2}, {"{BS}", 1}, {"{AC}", 0}, {"(2)", 0}, {"{C}", 1},
  };
  for (const auto& s : steps) {
    Type(s.keys);
    EXPECT_EQ(Record(w).open_brackets, s.open) << s.keys;
  }
}

TEST_F(Calculator, TheOpenedCalculatorFollowsInTheMemoryViewersFigure) {
  ResetMemoryViewer();
  RegisterClassProc(SVC_MEMORY, -1, MemoryViewerProc);
  RegisterClassProc(SVC_MEMORY, -1, FrameProc);
  OpenMemoryViewer();
  Drain();
  RunRepaintPass();
  const long before = ViewerFigure();
  ASSERT_GT(before, 0);
  const WindowHandle w = Open();
  const long opened = ViewerFigure();
  EXPECT_LT(opened, before);
  SendMessage(w, MSG_DESTROY, 0, 0);
  Drain();
  // Closed, everything comes back by the next repaint.
  RunRepaintPass();
  EXPECT_EQ(ViewerFigure(), before);
}

TEST_F(Calculator, HelpOpensTheBrowserOnCalcHlp) {
  Open();
  EXPECT_EQ(PathOfHelpKey(), InShellPath("calc.hlp"));
}

// The memory manager refusing the next block of one size, and a control class refusing to
// be made.
size_t g_refused_size = 0;
int32_t RefuseOneBlock(MessageFrame f) {
  if (f.message != MEM_ALLOC || g_refused_size == 0 || f.wparam != g_refused_size) return kPassOn;
  g_refused_size = 0;
  LParamToPtr<MemRequest>(f.lparam)->handle = kNoHandle;
  return kFailed;
}
int32_t RefuseControls(MessageFrame f) { return f.message == MSG_CREATE && f.instance != 0 ? kFailed : kPassOn; }

TEST_F(Calculator, BothToolsShowTheirBoxAndLeaveNoWindowWhenTheyCannotBeMade) {
  RegisterClassProc(SVC_MEMORY, -1, RefuseOneBlock);
  const struct {
    void (*open)();
    int16_t class_id;
    size_t record;           // the size of the block refused, or 0
    int16_t refused_control;  // the control class refused, or 0
    const char* caption;
    const char* text;
  } cases[] = {
      {OpenCalendar, CLS_TOOL_CALENDAR, sizeof(CalendarData), 0, "カレンダー"_sj, "オープンできませんでした。1"_sj},
      {OpenCalendar, CLS_TOOL_CALENDAR, 0, CLS_VSCROLL_BAR, "カレンダー"_sj, "オープンできませんでした。2"_sj},
      {OpenCalculator, CLS_TOOL_CALCULATOR, sizeof(CalcRecord), 0, "計算機"_sj, "1オープンできませんでした。"_sj},
      {OpenCalculator, CLS_TOOL_CALCULATOR, 0, CLS_RADIO_BUTTON, "計算機"_sj, "2オープンできませんでした。"_sj},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    g_refused_size = k.record;
    if (k.refused_control) RegisterClassProc(k.refused_control, -1, RefuseControls);
    std::string caption, text;
    CloseBoxNoting(&caption, &text);
    k.open();
    Drain();
    if (k.refused_control) UnregisterClassProc(k.refused_control);
    EXPECT_TRUE(modaltest::g_script.empty());
    EXPECT_EQ(caption, k.caption);
    EXPECT_EQ(text, k.text);
    EXPECT_FALSE(ClassHasWindow(k.class_id));
  }
}

}  // namespace
