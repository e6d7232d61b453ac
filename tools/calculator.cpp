/*
 * Runs the calculator window, turning clicks and keys into edits of the expression line,
 * evaluations and changes of base. A key is looked up in the table of controls and pressed as a
 * button, so both kinds of input arrive as CTL_CLICKED in CalcButton. That copies the window's
 * record out, lets Press work on the copy and stores it again. Creation goes in steps: MSG_CREATE
 * makes the record and queues TOOL_BUILD, which makes the controls and queues TOOL_SHOW. The
 * lines' text lives in the two edit fields, not in the record, which holds their bases and the
 * count of open brackets.
 */
#include "tools/calculator.h"

#include <array>
#include <cstring>
#include <string>

#include "core/main_loop.h"
#include "platform/sjis.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/edit_field.h"
#include "window/push_button.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "計算機"_sj;
constexpr const char* kRefusedText = "入力禁止"_sj;
constexpr const char* kTooLongNumberText = "桁オーバー"_sj;
constexpr const char* kLineFullText = "ﾊﾞｯﾌｧｵｰﾊﾞｰ"_sj;
constexpr const char* kZeroDivideText = "ゼロ除算"_sj;
constexpr const char* kBaseNames[] = {"HEX(16)", "DEC(10)", "OCT(08)", "BIN( 2)"};
constexpr ColourCode kBaseColour = 7, kMessageColour = 3, kBrandColour = 240;
constexpr int16_t kButtonColour = 63, kRadioColour = 208;

// These are control numbers, the place in kControls counted from 1: "C" is the 31st row, "=" the
// 35th. A row put in or moved there shifts them, and the numbers in kSpecialKeys as well.
constexpr uint8_t kFirstRadio = 3, kLastRadio = 6;
constexpr uint8_t kClearButton = 31, kBackspaceButton = 34, kEqualsButton = 35, kAllClearButton = 37;
constexpr uint8_t kScrollBackButton = 38, kScrollOnButton = 39;

// The kind settles a control's window class, and in BuildControls its style and colour.
enum class Kind : uint8_t { kLine, kRadio, kButton };

// One control; lines and radios stand from (x + 8, y), buttons from (x + 8, y + 80), which is
// folded into dy. A width of 0 is the window's less 16. key: the character that presses it.
struct ControlRow {
  Kind kind;
  int16_t dx, dy, w, h;
  const char* caption;
  // Press also types this character into the line. 0 means that no character presses the control
  // and that it types none.
  char key;
};

constexpr int kButtonsY = 80;
// Rows of buttons are 16 apart, so row 3 stands at 80 + 48 = 128 below the window's top. A button
// with h = 32 covers two rows.
constexpr ControlRow B(int dx, int row, const char* caption, char key, int w = 24, int h = 16) {
  return {Kind::kButton, static_cast<int16_t>(dx), static_cast<int16_t>(kButtonsY + 16 * row), static_cast<int16_t>(w),
          static_cast<int16_t>(h), caption, key};
}
// The radios stand at 64, directly below the row at 48 where the base and the message are painted.
constexpr ControlRow Radio(int dx, const char* caption) { return {Kind::kRadio, static_cast<int16_t>(dx), 64, 64, 16, caption, 0}; }

// In control-number order from 1.
constexpr std::array<ControlRow, 41> kControls = {{
    {Kind::kLine, 0, 16, 0, 16, nullptr, 0},
    {Kind::kLine, 0, 32, 0, 16, nullptr, 0},
    Radio(0, "HEX"),
    Radio(64, "DEC"),
    Radio(128, "OCT"),
    Radio(192, "BIN"),
    B(0, 0, "A", 'A'),
    B(24, 0, "B", 'B'),
    B(48, 0, "C", 'C'),
    B(72, 0, "D", 'D'),
    B(96, 0, "E", 'E'),
    B(120, 0, "F", 'F'),
    B(96, 1, "(", '('),
    B(120, 1, ")", ')'),
    B(0, 1, "7", '7'),
    B(24, 1, "8", '8'),
    B(48, 1, "9", '9'),
    B(72, 1, "/", '/'),
    B(192, 0, "MR", 0, 32),
    B(224, 0, "M-", 0, 32),
    B(0, 2, "4", '4'),
    B(24, 2, "5", '5'),
    B(48, 2, "6", '6'),
    B(72, 2, "*", '*'),
    B(192, 1, "MC", 0, 32),
    B(224, 1, "M+", 0, 32),
    B(0, 3, "1", '1'),
    B(24, 3, "2", '2'),
    B(48, 3, "3", '3'),
    B(72, 3, "-", '-'),
    B(144, 1, "C", 0, 48, 32),
    B(0, 4, "0", '0'),
    B(24, 4, ".", '.'),
    B(48, 4, "BS", 0),
    B(96, 3, "=", '=', 48, 32),
    B(72, 4, "+", '+'),
    B(144, 3, "AC", 0, 48, 32),
    B(144, 0, "<", '<'),
    B(168, 0, ">", '>'),
    B(96, 2, "&", '&'),
    B(120, 2, "|", '|'),
}};

// Keys without a character of their own. RETURN and BS come as 0Dh and 08h, as the input
// service gives them; nothing gives 5200h to 5500h.
constexpr std::pair<uint16_t, uint8_t> kSpecialKeys[] = {
    {0x0008, kBackspaceButton}, {0x000D, kEqualsButton}, {0x3900, kClearButton}, {0x3B00, kScrollBackButton},
    {0x3C00, kScrollOnButton},  {0x3E00, kAllClearButton}, {0x5200, 3},        {0x5300, 4},
    {0x5400, 5},                {0x5500, 6},
};

// Room for fifteen bytes and the terminator. The texts are Shift-JIS, where a full-width character
// takes two of them.
constexpr size_t kMessageSize = 16;
// One buffer for all open calculators: a message set by one window is what another paints at its
// next repaint.
char g_message[kMessageSize];

using Record = LockedBlock<CalcRecord>;

// number must be 1 to 41, as nothing is checked here. CalcButton turns other numbers away before
// Press can get this far.
const ControlRow& RowOf(uint8_t number) { return kControls[number - 1]; }

int16_t ClassOf(Kind kind) {
  switch (kind) {
    case Kind::kLine:
      return CLS_EDIT_FIELD;
    case Kind::kRadio:
      return CLS_RADIO_BUTTON;
    default:
      return CLS_BUTTON;
  }
}

// The handle is worked out from the number and class instead of being stored, so ClassOf must give
// the class that the control was created with.
WindowHandle Control(WindowHandle self, uint8_t number) {
  return MakeControlHandle(self, number, ClassOf(RowOf(number).kind));
}

std::string LineText(WindowHandle self, uint8_t line) {
  // Starts as an empty string, so that a line whose text cannot be fetched reads as empty and not
  // as stray bytes.
  char text[kItemTextSize] = "";
  GetControlText(Control(self, line), text, sizeof text);
  return text;
}

void SetLine(WindowHandle self, uint8_t line, const std::string& text) { SetControlText(Control(self, line), text.c_str()); }

// The row of the base and the message: painted again by the next repaint.
void InvalidateTextRow(WindowHandle self) {
  int16_t rect[4];
  if (GetWindowRect(self, rect) != kDone) return;
  // The rectangle's right edge is inclusive, hence the + 1. A window from 100 to 355 is 256 wide,
  // and the row between its margins of 8 is 240.
  InvalidateWindow(self, static_cast<int16_t>(rect[0] + 8), static_cast<int16_t>(rect[1] + 48),
                   static_cast<int16_t>(rect[2] - rect[0] + 1 - 16), 16);
}

void ShowMessage(WindowHandle self, const char* text) {
  // strncpy fills the rest of the buffer with zeros, which removes the blanks of a cleared
  // message, but it adds no terminator to a text that is too long. The next line does that.
  std::strncpy(g_message, text, kMessageSize - 1);
  g_message[kMessageSize - 1] = '\0';
  InvalidateTextRow(self);
}

void ShowFault(WindowHandle self, CalcFault fault) {
  switch (fault) {
    case CalcFault::kZeroDivide:
      ShowMessage(self, kZeroDivideText);
      return;
    case CalcFault::kOutOfRange:
      ShowMessage(self, kTooLongNumberText);
      return;
    case CalcFault::kTooLong:
      ShowMessage(self, kLineFullText);
      return;
    // No fault leaves the message alone, so in ChangeBase a good result line does not wipe out the
    // fault of the expression line.
    case CalcFault::kNone:
      return;
  }
}

// Both states without a message give false: the empty text of start-up and the blanks that
// CalcButton writes.
bool MessageHoldsText() {
  for (const char c : g_message) {
    if (c == '\0') return false;
    if (c != ' ') return true;
  }
  return false;
}

int32_t CalcCreate(const MessageFrame& f, WindowHandle self) {
  // Both lines start in DEC, and BuildControls must select the matching radio.
  if (AllocControlBlock(self, CalcRecord{self, kCalcDec, kCalcDec, 0}) != kDone) {
    ShowToolFailure(kCaption, "1オープンできませんでした。"_sj);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
  return kDone;
}

bool BuildControls(const MessageFrame& f, WindowHandle self) {
  for (size_t i = 0; i < kControls.size(); ++i) {
    const ControlRow& row = kControls[i];
    const auto number = static_cast<uint8_t>(i + 1);
    const auto x = static_cast<int16_t>(f.a + 8 + row.dx), y = static_cast<int16_t>(f.b + row.dy);
    // Only the two lines have width 0 in the table. In a window 272 wide they become 256.
    const auto w = static_cast<int16_t>(row.w ? row.w : f.c - 16);
    uint32_t style = WS_VISIBLE;
    int16_t colour = kButtonColour;
    // Read-only, so the text changes only through SetLine, after the checks on each character and
    // with the bracket count kept in step.
    if (row.kind == Kind::kLine) style |= kEditReadOnly, colour = -1;
    if (row.kind == Kind::kRadio) colour = kRadioColour;
    const WindowHandle control = CreateWindow(ClassOf(row.kind), style, x, y, w, row.h, colour, number, self);
    if (control == kFailed) return false;
    if (row.caption && AddControlString(control, row.caption) == kFailed) return false;
  }
  // 3 + 1 gives control 4, the DEC radio, in agreement with the bases CalcCreate put in the
  // record.
  SetSelectionRect(Control(self, kFirstRadio + kCalcDec), 1, 0, 0, 0);
  // A field without a text keeps every key; an empty one hands it on to the window.
  for (const uint8_t line : {kCalcExpressionLine, kCalcResultLine}) SetLine(self, line, "");
  return true;
}

int32_t CalcBuild(const MessageFrame& f, WindowHandle self) {
  if (!BuildControls(f, self)) {
    FailToolBuild(self, kCaption, "2オープンできませんでした。"_sj);
    return kFailed;
  }
  QueueMessage(self, TOOL_SHOW, 0, 0);
  return kDone;
}

void PaintCalculator(const MessageFrame& f, WindowHandle self) {
  int16_t base = kCalcDec;
  // DEC stands in when there is no record or its base is out of range, which keeps the index into
  // kBaseNames valid. The record is unlocked again before the painting starts.
  if (const Record r(self); r && r->input_base >= kCalcHex && r->input_base <= kCalcBin) base = r->input_base;
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto background = static_cast<ColourCode>(f.e);
  const auto at = [](int v) { return static_cast<int16_t>(v); };
  PaintText(self, at(f.a + 16), at(f.b + 48), kBaseNames[base], kBaseColour, background, f.wparam, list);
  PaintText(self, at(f.a + 80), at(f.b + 48), g_message, kMessageColour, background, f.wparam, list);
  PaintText(self, at(f.a + f.c - 72), at(f.b + f.d - 32), "VELMOR", kBrandColour, background, f.wparam, list);
}

// The control a key presses, or 0.
uint8_t ControlOfKey(uint16_t key) {
  // A low byte under 10h marks a key without a character, so the whole code is compared: 3B00h
  // gives "<", 000Dh gives "=".
  if ((key & 0xFF) < 0x10) {
    for (const auto& [code, number] : kSpecialKeys)
      if (code == key) return number;
    return 0;
  }
  // The whole key must equal the character: 0037h is "7" and presses control 15. The table holds
  // capitals only, so a small "a" finds nothing.
  for (size_t i = 0; i < kControls.size(); ++i)
    if (kControls[i].key != 0 && key == static_cast<uint8_t>(kControls[i].key)) return static_cast<uint8_t>(i + 1);
  return 0;
}

// The control is pressed and released as by the mouse, so that it reports CTL_CLICKED.
int32_t CalcKey(WindowHandle self, uint16_t key) {
  if (key == kHelpKey) return OpenToolHelp("calc.hlp");
  const uint8_t number = ControlOfKey(key);
  if (number == 0) return kDone;
  const WindowHandle control = Control(self, number);
  SendMessage(control, MSG_KEY, kButtonKeyPress, 0);
  SendMessage(control, MSG_KEY, kButtonKeyClick, 0);
  return kDone;
}

void CountBracket(CalcRecord& r, char removed) {
  // Taking away a ")" opens its bracket again: "(2+3)" has a count of 0, and "(2+3" left by BS has
  // 1.
  if (removed == ')') ++r.open_brackets;
  if (removed == '(') --r.open_brackets;
}

void TypeCharacter(WindowHandle self, CalcRecord& r, char k) {
  std::string line = LineText(self, kCalcExpressionLine);
  const auto base = static_cast<CalcBase>(r.input_base);
  // The checks run from the character's place in the line to the number's length and then the
  // line's. The last two apply to appending only, since a replacement leaves the line as long as
  // it was. A refusal returns before the line or the bracket count is touched.
  int action = CheckCalcInput(k, line, base, r.open_brackets);
  if (action == kCalcAppend) action = CheckCalcLength(k, line, base);
  if (action == kCalcRefused) return ShowMessage(self, kRefusedText);
  if (action == kCalcTooLong) return ShowMessage(self, kTooLongNumberText);
  if (action == kCalcAppend && line.size() >= kCalcLineLimit) return ShowMessage(self, kLineFullText);
  if (action == kCalcReplace) line.pop_back();
  line += k;
  if (k == '(') ++r.open_brackets;
  if (k == ')') --r.open_brackets;
  SetLine(self, kCalcExpressionLine, line);
}

void Evaluate(WindowHandle self, const CalcRecord& r) {
  // The decimal text is the evaluation's own: no line holds it, so no length bounds it.
  const std::string line = LineText(self, kCalcExpressionLine);
  const auto base = static_cast<CalcBase>(r.input_base);
  // EvalExpression reads decimal only, so HEX "FF+1" goes in as "255+1".
  CalcResult result = EvalExpression(base == kCalcDec ? line : BaseToDec(line, base));
  std::string shown;
  // With no operation and no fault, the result line keeps what it shows.
  if (result.fault == CalcFault::kNone && result.operations == 0) return;
  if (result.fault == CalcFault::kNone)
    result.fault = RebaseLine(result.text, kCalcDec, static_cast<CalcBase>(r.result_base), &shown);
  // After a fault shown is still empty, so "6/0" empties the result line while the message names
  // the fault.
  SetLine(self, kCalcResultLine, shown);
  ShowFault(self, result.fault);
}

// Both lines in base b through decimal: an expression that cannot be rewritten stays in its
// base, a result that cannot is emptied.
void ChangeBase(WindowHandle self, CalcRecord& r, CalcBase b) {
  std::string rewritten;
  CalcFault fault = RebaseLine(LineText(self, kCalcExpressionLine), static_cast<CalcBase>(r.input_base), b, &rewritten);
  if (fault == CalcFault::kNone) {
    SetLine(self, kCalcExpressionLine, rewritten);
    // The base changes only together with the text. If digits were left in another base than the
    // record says, the next "=" would read them wrongly.
    r.input_base = b;
  }
  ShowFault(self, fault);
  rewritten.clear();
  fault = RebaseLine(LineText(self, kCalcResultLine), static_cast<CalcBase>(r.result_base), b, &rewritten);
  SetLine(self, kCalcResultLine, fault == CalcFault::kNone ? rewritten : "");
  ShowFault(self, fault);
  // Set even after a fault, because the line is empty then and fits any base. The two bases can
  // therefore differ, and Evaluate uses each for its own line.
  r.result_base = b;
  InvalidateTextRow(self);
}

// C takes the whole trailing number, BS one character.
void Erase(WindowHandle self, CalcRecord& r, bool whole_number) {
  std::string line = LineText(self, kCalcExpressionLine);
  // With nothing left to erase, C and BS both empty the result line.
  if (line.empty()) return SetLine(self, kCalcResultLine, "");
  const auto in_number = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
  };
  // C on "12+34.5" leaves "12+", and C again removes just the "+". Letters count as part of a
  // number for the sake of HEX digits. Only the other branch can remove a bracket, so only it has
  // to count.
  if (whole_number && in_number(line.back())) {
    while (!line.empty() && in_number(line.back())) line.pop_back();
  } else {
    CountBracket(r, line.back());
    line.pop_back();
  }
  SetLine(self, kCalcExpressionLine, line);
}

void Press(WindowHandle self, CalcRecord& r, uint8_t n) {
  // The radios stand in the order of CalcBase, so the difference is the base: control 5 gives 2,
  // which is OCT.
  if (n >= kFirstRadio && n <= kLastRadio) return ChangeBase(self, r, static_cast<CalcBase>(n - kFirstRadio));
  switch (n) {
    case kScrollBackButton:
    case kScrollOnButton:
      SendMessage(Control(self, kCalcExpressionLine), MSG_SCROLL, n == kScrollBackButton ? 0x101 : 0x102, 0);
      return;
    case kEqualsButton:
      return Evaluate(self, r);
    case kAllClearButton:
      SetLine(self, kCalcExpressionLine, "");
      SetLine(self, kCalcResultLine, "");
      // The count belongs to the line and must go with it, or CheckCalcInput would judge the next
      // bracket by a line that is gone.
      r.open_brackets = 0;
      return;
    case kClearButton:
    case kBackspaceButton:
      return Erase(self, r, n == kClearButton);
    default:
      if (const char k = RowOf(n).key) TypeCharacter(self, r, k);
      return;
  }
}

// The record is copied out around the work: the lines' sends may move its block.
int32_t CalcButton(WindowHandle self, uint8_t n) {
  CalcRecord r;
  if (const Record record(self); record)
    r = *record;
  else
    return kFailed;
  // The lines themselves do nothing when clicked, and a number past the table would read outside
  // it in RowOf.
  if (n <= kCalcResultLine || n > kControls.size()) return kDone;
  if (MessageHoldsText()) {
    // Done before the press, so that a message from the press itself stays. The sixteenth byte
    // keeps the terminator.
    std::memset(g_message, ' ', kMessageSize - 1);
    InvalidateTextRow(self);
  }
  Press(self, r, n);
  // The block is looked up anew, and the store is left out if it is gone. The whole record is
  // written, so Press must make its changes in r and not in the block.
  if (const Record record(self); record) *record = r;
  return kDone;
}

void CloseCalculator(WindowHandle self) {
  // The record goes before the window, because its handle is kept in the window's user value.
  FreeControlBlock(self, kNoHandle);
  DestroyWindow(self);
}

}  // namespace

// The pointer leads to the live buffer, so its text changes with the next message or press.
const char* CalculatorMessage() { return g_message; }

int32_t CalculatorProc(MessageFrame f) {
  // An instance of 0 stands for no window: its MSG_CREATE empties the message shared by all of
  // them.
  if (f.instance == 0) {
    if (f.message != MSG_CREATE) return kPassOn;
    g_message[0] = '\0';
    return kDone;
  }
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return CalcCreate(f, self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      PaintCalculator(f, self);
      return kDone;
    case MSG_KEY:
      return CalcKey(self, f.wparam);
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_DESTROY:
      CloseCalculator(self);
      return kDone;
    case CTL_CLICKED:
      return CalcButton(self, ControlNumberOf(f.lparam));
    case TOOL_BUILD:
      return CalcBuild(f, self);
    case TOOL_SHOW:
      // Each control made took the focus in turn; "=" takes it last, so that RETURN on the
      // focus is "=" and not the last button made.
      ShowWindow(self);
      ActivateWindow(Control(self, kEqualsButton));
      return kPassOn;
    default:
      return kPassOn;
  }
}
