// The colour-scheme editor with its real controls: opening on the current scheme, the grid
// and its bars, the spinners on the palette hardware, registering, deleting, OK, CANCEL and
// the boxes, and a build that its own end interrupts.
#include "tools/colour_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/tools/colour_tool_fixture.h"

namespace {

using colourtest::kEnter;
using colourtest::kEsc;
using colourtest::kStandardValues;
using modaltest::g_script;
using modaltest::ModalDepth;
using modaltest::NewestModal;

constexpr int16_t kX = 112, kY = 16;  // where the panel opens the editor
// The value is sixteen palette levels followed by nine element codes, in hexadecimal. A level is
// red, green, blue digits with leading zeros left out, so FFF is 15, 15, 15 and A, the eleventh,
// is entry 10 with blue 10 alone.
constexpr char kOther[] = "OTHER=FFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, D, E, F,  C0, 3, C, 30, F, 5, 50, 55, 33";
constexpr const char* kRegisterFailure = "配色の登録／更新が出来ませんでした。"_sj;

// Gathers one entry from the three parallel level arrays into the red, green, blue order that
// Register returns, so the two compare directly.
std::array<int, 3> Levels(const SchemeLevels& l, int i) { return {l.red[i], l.green[i], l.blue[i]}; }

// Drives the editor as a user would, with presses and keys sent to its real controls, and checks
// the result in the editor's data, the palette registers and the settings file. Open must come
// first, because the other helpers find their controls through editor_.
class ColourEditorTest : public colourtest::ColourToolTest {
 protected:
  // The class is needed beside the number because parts of one compound control share it: the
  // scheme combo box and its drop-down list both answer to kSchemeComboNumber.
  WindowHandle Control(uint8_t number, int16_t class_id) const { return EditorControl(editor_, number, class_id); }
  WindowHandle Combo() const { return Control(kSchemeComboNumber, CLS_COMBO_BOX); }
  ColorEditorData Data() const { return Editor(editor_); }
  void Open() {
    editor_ = OpenEditor();
    // A failed assertion here returns from Open alone. The test that called it carries on with
    // editor_ at -1 or dead, so its later failures may just follow from this one.
    ASSERT_NE(editor_, -1);
    ASSERT_TRUE(Lives(editor_, CLS_TOOL_COLOR));
  }
  // A press and a release of the primary button at (x, y) on a control.
  static void Click(WindowHandle control, int x, int y) {
    SendMessage(control, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), wintest::MouseAt(x, y));
    SendMessage(control, MSG_MOUSE, wintest::MouseWord(MOUSE_UP), wintest::MouseAt(x, y));
  }
  // Spinner n's up (first) or down arrow.
  void Spin(uint8_t n, bool up) const {
    // The four spinners, 10 to 13, stand side by side 16 apart, and their arrows lie one above the
    // other. Spinner 11 going up is pressed at x 112 + 320 + 16 + 4 = 452, y 16 + 144 + 4 = 164;
    // going down, at y 180.
    Click(Control(n, CLS_VSCROLL_BAR), kX + 320 + 16 * (n - 10) + 4, kY + 144 + (up ? 4 : 20));
  }
  void Name(const std::string& name) const { SetControlText(Combo(), name.c_str()); }
  void PressButton(uint8_t number) const { Press(editor_, number); }
  std::string Label(uint8_t number) const { return ControlText(Control(number, CLS_LABEL)); }
  static int16_t Background(WindowHandle control) {
    // Colour codes run from 0 to 255, so a background that was never filled in stays -1 and
    // matches no expected colour.
    int16_t text = -1, background = -1;
    GetWindowColours(control, &text, &background);
    return background;
  }
  // Steps that note the next box's caption and text, then answer it with key on control.
  static void AnswerBox(std::string* caption, std::string* text, uint8_t control, int16_t class_id, uint16_t key) {
    // The step runs later, while the box is up, and writes through the two pointers, so both
    // strings must outlive the press that raises it. Control 0 sends the key to the box itself
    // instead of one of its buttons. The script must therefore be filled before the press, and an
    // empty g_script afterwards shows that the box really came.
    g_script.push_back({1,
                        [=] {
                          *caption = ControlTextOf(NewestModal(), 0);
                          *text = ControlTextOf(NewestModal(), 8);
                          return control ? MakeControlHandle(NewestModal(), control, class_id) : NewestModal();
                        },
                        MSG_KEY, key, 0});
  }
  static std::string ControlTextOf(WindowHandle w, int16_t slot) {
    char buf[kItemTextSize] = "";
    // A failed read gives a marker instead of an empty string, so a missing box cannot pass for a
    // box with no text.
    return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
  }
  std::string Schemes() const {
    const std::string ini = IniText();
    // Runs from the section's header to the end of the file, so comparisons cover the order of the
    // lines and whatever follows them. Without the section substr throws and the test fails.
    return ini.substr(ini.find("[COLOR_SCHEMES]"));
  }

  WindowHandle editor_ = -1;
};

TEST(ColourEditorGrid, RowsTakeTheHighNibbleAndColumnsTheLowOne) {
  // The grid is stored row by row, nine cells to a row, and both nibbles take the digits F, D, C,
  // 7, 5, 4, 3, 1, 0 in that order. The first row thus keeps a high F and the last a high 0.
  const std::vector<ColourCode> first(ColorEditorGrid.begin(), ColorEditorGrid.begin() + 9);
  const std::vector<ColourCode> last(ColorEditorGrid.end() - 9, ColorEditorGrid.end());
  EXPECT_EQ(first, (std::vector<ColourCode>{0xFF, 0xFD, 0xFC, 0xF7, 0xF5, 0xF4, 0xF3, 0xF1, 0xF0}));
  EXPECT_EQ(last, (std::vector<ColourCode>{0x0F, 0x0D, 0x0C, 0x07, 0x05, 0x04, 0x03, 0x01, 0x00}));
  // A solid code doubles each bit of the palette index: 5 is 0101 and becomes 00110011, 33h, while
  // 10 is 1010 and becomes CCh.
  for (const auto& [n, code] : std::initializer_list<std::pair<int, ColourCode>>{
           {0, 0x00}, {1, 0x03}, {2, 0x0C}, {3, 0x0F}, {5, 0x33}, {10, 0xCC}, {15, 0xFF}})
    EXPECT_EQ(SolidCode(n), code) << n;
}

// Both bars visit the whole grid, in different orders. The column bar runs along a row and on to
// the next, so F0 at index 8 goes to DF at index 9. The row bar runs down a column and on to the
// top of the next, so 0F at the foot of the first column goes to FD. A thumb code returns FD to
// the first cell, and a page code leaves it alone.
TEST(ColourEditorGrid, TheBarsStepAlongRowsAndColumnsAndStopAtTheEnds) {
  constexpr uint8_t kRows = 15, kColumns = 16, kBack = 1, kForward = 2, kThumb = 3, kPage = 4;
  const struct {
    uint8_t control;
    ColourCode code;
    uint8_t scroll;
    ColourCode expected;
  } cases[] = {
      {kColumns, 0xFF, kForward, 0xFD}, {kColumns, 0xF0, kForward, 0xDF}, {kColumns, 0xFF, kBack, 0xFF},
      {kColumns, 0xDF, kBack, 0xF0},    {kColumns, 0x00, kForward, 0x00}, {kRows, 0xFF, kBack, 0xFF},
      {kRows, 0x00, kForward, 0x00},    {kRows, 0xFF, kForward, 0xDF},    {kRows, 0x0F, kForward, 0xFD},
      {kRows, 0xFD, kBack, 0x0F},       {kColumns, 0xFD, kThumb, 0xFF},   {kColumns, 0xFD, kPage, 0xFD},
      // A code off the grid steps from the first cell, and back from there stays itself.
      {kColumns, 0x22, kForward, 0xFD}, {kRows, 0x22, kForward, 0xDF},    {kColumns, 0x22, kBack, 0x22},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepGridCode(c.control, c.code, c.scroll), c.expected)
        << int{c.control} << " " << int{c.code} << " " << int{c.scroll};
}

TEST_F(ColourEditorTest, ItOpensOnTheCurrentSchemeWithItsControlsInNumberOrder) {
  StandardIni(std::string(kOther) + "\r\n");
  // The registers are filled with other values first, so the comparison below can succeed only if
  // opening really programs the palette.
  ScribblePalette();
  Open();
  const ColorEditorData d = Data();
  EXPECT_EQ(d.codes, kInitialRoles);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.element, 0);
  // The current code is that of the current element: element 0 has 33h, the first of the nine
  // codes in the STANDARD line.
  EXPECT_EQ(d.code, 0x33);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Register(i), Levels(BuiltinLevels(), i)) << i;
  EXPECT_EQ(ControlText(Combo()), "STANDARD");
  char item[kItemTextSize] = "";
  EXPECT_EQ(GetListItemText(Combo(), 1, item, sizeof item), kDone);
  EXPECT_STREQ(item, "OTHER");
  EXPECT_EQ(GetListItemText(Control(kElementListNumber, CLS_LIST_BOX), 8, item, sizeof item), kDone);
  EXPECT_STREQ(item, "メニューバーテキスト"_sj);
  // Shown, CANCEL holding the focus; every number made once, in order, each part of the list
  // and the combo box under its own number.
  const WindowRecord& rec = WmState().records[HandleSlot(editor_)];
  EXPECT_EQ(rec.state, kWindowVisible);
  EXPECT_EQ(GetFocusControl(editor_), Control(19, CLS_BUTTON));
  std::vector<int> numbers;
  // Neighbouring handles with the same number collapse into one, which covers the several parts of
  // a list or combo box. A number that came back later in the order would be added again and break
  // the comparison.
  for (int i = 0; i < rec.control_count; ++i)
    if (numbers.empty() || numbers.back() != HandleNumber(rec.levels[i])) numbers.push_back(HandleNumber(rec.levels[i]));
  // Number 5 is not used, so the expected run goes from 4 straight to 6.
  std::vector<int> expected{1, 2, 3, 4};
  for (int n = 6; n <= 29; ++n) expected.push_back(n);
  EXPECT_EQ(numbers, expected);
  // The preview in its element colours, the desktop at the back.
  EXPECT_EQ(Background(Control(29, CLS_PANEL)), 0x33);
  EXPECT_EQ(Background(Control(21, CLS_PANEL)), 0xF3);
  EXPECT_EQ(Background(Control(20, CLS_LABEL)), 0x00);
  EXPECT_EQ(Background(Control(17, CLS_PANEL)), 0x33);
  const ControlRecord* desktop = FindControl(Control(29, CLS_PANEL));
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ((std::array<int, 4>{desktop->x(), desktop->y(), desktop->w(), desktop->h()}),
            (std::array<int, 4>{kX + 16, kY + 160, 144, 144}));
}

TEST_F(ColourEditorTest, AnEmptyOrUnknownNameOpensOnTheBuiltInDefaults) {
  // STANDARD is in the file in all four cases, but nothing selects it: the name is unknown, empty,
  // absent with its section, or in lower case, which shows that names match by exact case.
  for (const std::string desk_top :
       {"[DESK_TOP]\r\nCOLOR_SCHEME_NAME=NONE\r\n", "[DESK_TOP]\r\nCOLOR_SCHEME_NAME=\r\n", "", "[DESK_TOP]\r\nCOLOR_SCHEME_NAME=standard\r\n"}) {
    SCOPED_TRACE(desk_top);
    Ini(desk_top + "[COLOR_SCHEMES]\r\nSTANDARD=" + kStandardValues + "\r\n");
    ScribblePalette();
    Open();
    const ColorEditorData d = Data();
    EXPECT_EQ(d.codes, kBuiltinElementCodes);
    EXPECT_EQ(d.code, 0xFF);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Register(i), Levels(BuiltinLevels(), i)) << i;
    EXPECT_EQ(ControlText(Combo()), "");
    // The editor has to go before the next round, which writes a new settings file and opens
    // another one.
    SendMessage(editor_, MSG_DESTROY, 0, 0);
  }
}

TEST_F(ColourEditorTest, SpinnersStepWithinZeroToFifteenAndReprogramTheirEntry) {
  // The scheme gives just two values: C00 makes entry 0 red 12, and 5 makes entry 1 blue 5.
  Ini("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=T\r\n[COLOR_SCHEMES]\r\nT=C00, 5\r\n");
  Open();
  // At opening the levels read in decimal.
  EXPECT_EQ(Label(6), "0");
  EXPECT_EQ(Label(7), "12");
  // Entry 1 gets a mark in the hardware alone, not in the editor's levels, so a spinner that
  // programmed more than its own entry would wipe it out.
  SetPaletteEntry(1, 7, 7, 7);
  const struct {
    uint8_t spinner;
    bool up;
    int index;
    std::array<int, 3> levels;  // of the entry at the index
    uint8_t label;
    const char* text;
  } steps[] = {
      {11, true, 0, {13, 0, 0}, 7, "D"},  {11, true, 0, {14, 0, 0}, 7, "E"}, {11, true, 0, {15, 0, 0}, 7, "F"},
      {11, true, 0, {15, 0, 0}, 7, "F"},  {12, false, 0, {15, 0, 0}, 8, "0"}, {13, true, 0, {15, 0, 1}, 9, "1"},
      {13, false, 0, {15, 0, 0}, 9, "0"}, {13, false, 0, {15, 0, 0}, 9, "0"},
  };
  // Spinners 11, 12 and 13 change red, green and blue, shown in labels 7, 8 and 9. Red climbs from
  // 12 to 15 and then holds, and green and blue hold at 0. After a step the label is in
  // hexadecimal, so 13 reads D.
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.spinner) + (s.up ? " up" : " down"));
    Spin(s.spinner, s.up);
    EXPECT_EQ(Data().index, s.index);
    EXPECT_EQ(Levels(Data().levels, s.index), s.levels);
    EXPECT_EQ(Register(s.index), s.levels);
    EXPECT_EQ(Label(s.label), s.text);
  }
  // Only the entry at the index was programmed.
  EXPECT_EQ(Register(1), (std::array<int, 3>{7, 7, 7}));
  // The index: its label in the entry's solid colour, the levels of entry 1 (5: blue 5).
  Spin(10, true);
  EXPECT_EQ(Data().index, 1);
  EXPECT_EQ(Label(6), "1");
  EXPECT_EQ(Background(Control(6, CLS_LABEL)), 0x03);
  EXPECT_EQ(Label(7), "0");
  EXPECT_EQ(Label(9), "5");
  // Moving the index programs the newly chosen entry as well, so the 7, 7, 7 mark gives way to the
  // scheme's own level.
  EXPECT_EQ(Register(1), (std::array<int, 3>{0, 0, 5}));
  Spin(10, false);
  // The second step down finds the index already at 0 and leaves it there instead of wrapping to
  // 15.
  Spin(10, false);
  EXPECT_EQ(Data().index, 0);
  EXPECT_EQ(Label(7), "F");
}

TEST_F(ColourEditorTest, APressOnTheGridGivesTheCurrentElementItsCode) {
  StandardIni();
  Open();
  // Row 3, column 4: 75h, for the desktop, its swatch and its preview.
  SendMessage(editor_, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN, MOUSE_SECONDARY), wintest::MouseAt(kX + 232, kY + 160));
  // The grid begins at (168, 112) in the panel with cells of 16, so (232, 160) is column 64 / 16 =
  // 4 and row 48 / 16 = 3. The fourth row digit is 7 and the fifth column digit is 5. The
  // secondary button chooses a cell too.
  EXPECT_EQ(Data().codes[0], 0x75);
  EXPECT_EQ(Data().code, 0x75);
  EXPECT_EQ(Background(Control(17, CLS_PANEL)), 0x75);
  EXPECT_EQ(Background(Control(29, CLS_PANEL)), 0x75);
  // Just left of the grid, and a release on it, change nothing.
  SendMessage(editor_, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), wintest::MouseAt(kX + 167, kY + 160));
  // This point is the grid's first cell, FFh, so a release that counted as a press would show in
  // the code.
  SendMessage(editor_, MSG_MOUSE, wintest::MouseWord(MOUSE_UP), wintest::MouseAt(kX + 168, kY + 112));
  EXPECT_EQ(Data().code, 0x75);
  // A click on the active frame's preview makes it current; the inactive client selects nothing.
  Click(Control(23, CLS_PANEL), kX + 48, kY + 290);
  EXPECT_EQ(Data().element, 3);
  EXPECT_EQ(Data().code, 0x3F);
  EXPECT_EQ(Background(Control(17, CLS_PANEL)), 0x3F);
  int16_t rect[4] = {-1, -1, -1, -1};
  SendMessage(Control(kElementListNumber, CLS_LIST_BOX), CTL_GET_SELECTION, 0, PtrToLParam(rect));
  // The selection comes back as a rectangle whose second value is its top; with rows 16 high,
  // element 3 begins at 48. The list has thus followed the click on the preview.
  EXPECT_EQ(rect[1], 3 * 16);
  Click(Control(25, CLS_PANEL), kX + 44, kY + 260);
  EXPECT_EQ(Data().element, 3);
  // The column bar steps the active frame on, and only its preview follows.
  Click(Control(16, CLS_HSCROLL_BAR), kX + 168 + 40, kY + 300);
  // The active frame's 3F is in the first column, and one step along its row gives 3D.
  EXPECT_EQ(Data().codes[3], 0x3D);
  EXPECT_EQ(Background(Control(23, CLS_PANEL)), 0x3D);
  EXPECT_EQ(Background(Control(29, CLS_PANEL)), 0x75);
}

TEST_F(ColourEditorTest, ChoosingASchemeInTheListPutsItIntoTheEditor) {
  StandardIni(std::string(kOther) + "\r\n");
  Open();
  // The rows are 16 high, so 16 + 4 below the list's top falls inside the second row.
  Click(Control(kElementListNumber, CLS_LIST_BOX), kX + 200, kY + 48 + 16 + 4);  // the base window
  EXPECT_EQ(Data().element, 1);
  Click(Control(kSchemeComboNumber, CLS_LIST_BOX), kX + 40, kY + 64 + 16 + 4);  // OTHER
  const ColorEditorData d = Data();
  EXPECT_EQ(d.codes, (ColourRoles{0xC0, 0x03, 0x0C, 0x30, 0x0F, 0x05, 0x50, 0x55, 0x33}));
  // The chosen element survives the change of scheme: element 1 is still current, and its code is
  // now the second one of OTHER.
  EXPECT_EQ(d.code, 0x03);
  EXPECT_EQ(Register(0), (std::array<int, 3>{15, 15, 15}));
  EXPECT_EQ(Register(10), (std::array<int, 3>{0, 0, 10}));
  EXPECT_EQ(ControlText(Combo()), "OTHER");
  EXPECT_EQ(Background(Control(17, CLS_PANEL)), 0x03);
  EXPECT_EQ(Background(Control(29, CLS_PANEL)), 0xC0);
  EXPECT_EQ(Background(Control(27, CLS_LABEL)), 0x33);
  // A notice with nothing marked in either list changes nothing.
  const int16_t none[4] = {0, -16, 0, 16};
  for (const uint8_t number : {kSchemeComboNumber, kElementListNumber}) {
    const WindowHandle list = Control(number, CLS_LIST_BOX);
    SendMessage(list, CTL_SET_SELECTION, 0, PtrToLParam(none));
    SendMessage(editor_, CTL_SELECTION_CHANGED, 0, list);
  }
  EXPECT_EQ(Data().element, 1);
  EXPECT_EQ(Data().codes, d.codes);
}

TEST_F(ColourEditorTest, ANameRegisteredTwiceIsOneLineAndOkMakesItCurrent) {
  StandardIni();
  Open();
  Name("TEST");
  PressButton(3);
  Spin(11, true);  // entry 0: red 1
  PressButton(3);
  // STANDARD and TEST make two: the second registration replaced the first TEST record, and the
  // saved line below begins with 100, the red level set between the two.
  EXPECT_EQ(Data().count, 2);
  EXPECT_EQ(ControlText(Combo()), "TEST");
  // OK: the file first, then the settings change while the editor still stands, then its end.
  RegisterClassProc(SVC_WINDOW, -1, [](MessageFrame f) {
    if (f.message == WND_SETTINGS_CHANGED) wintest::g_received.push_back({0, f.message, 0, 0, 0, 0, 0, f.wparam, 0});
    return kPassOn;
  });
  wintest::g_received.clear();
  PressButton(18);
  ASSERT_EQ(wintest::g_received.size(), 1u);
  EXPECT_EQ(wintest::g_received[0].wparam, 0);
  // OK only queues the editor's end, so the window lives until the queue is drained.
  EXPECT_TRUE(Lives(editor_, CLS_TOOL_COLOR));
  Drain();
  EXPECT_FALSE(Lives(editor_, CLS_TOOL_COLOR));
  EXPECT_NE(IniText().find("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=TEST\r\n"), std::string::npos);
  EXPECT_EQ(Schemes(), std::string("[COLOR_SCHEMES]\r\nSTANDARD=") + kStandardValues +
                           "\r\nTEST=100, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  "
                           "33, FF, 0, 3F, 3F, F3, 3F, 3F, 0\r\n");
  // The window manager read the new current scheme, and the editor's end left it so.
  EXPECT_EQ(Register(0), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(ColourEditorTest, DeletingTheOnlySchemeLeavesAnEmptySectionAndTheNextStartsAfresh) {
  StandardIni();
  Open();
  // An unknown name deletes nothing.
  Name("GONE");
  PressButton(4);
  EXPECT_EQ(Data().count, 1);
  Name("STANDARD");
  PressButton(4);
  EXPECT_EQ(Data().count, 0);
  // With the last record gone the scheme block is given up too, so a count of 0 goes with no
  // handle, and the next registration has to allocate a new block.
  EXPECT_EQ(Data().schemes, kNoHandle);
  EXPECT_EQ(ControlText(Combo()), "");
  char item[kItemTextSize] = "";
  EXPECT_NE(GetListItemText(Combo(), 0, item, sizeof item), kDone);
  EXPECT_EQ(ModalDepth(), 0);
  PressButton(18);
  Drain();
  EXPECT_EQ(IniText(), std::string(wintest::kIni) + "[DESK_TOP]\r\nCOLOR_SCHEME_NAME=\r\n\r\n[COLOR_SCHEMES]\r\n");

  Open();
  Name("NEW");
  PressButton(3);
  EXPECT_EQ(Data().count, 1);
  EXPECT_NE(Data().schemes, kNoHandle);
  EXPECT_EQ(GetListItemText(Combo(), 0, item, sizeof item), kDone);
  EXPECT_STREQ(item, "NEW");
  PressButton(18);
  Drain();
  // With no current scheme the editor started from the built-in defaults, so NEW gets their levels
  // and FFh for all nine elements.
  EXPECT_EQ(Schemes(), "[COLOR_SCHEMES]\r\nNEW=0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  "
                       "FF, FF, FF, FF, FF, FF, FF, FF, FF\r\n");
}

TEST_F(ColourEditorTest, LinesThatAreNoSchemeStayWhenTheSectionIsWrittenAgain) {
  // A name of 32 bytes is one too long for a scheme, and the other line has no name at all.
  // Neither is counted, yet both must survive the rewriting, placed after the real schemes.
  const std::string long_name(32, 'L');
  StandardIni(long_name + "=FFF\r\n=F00\r\n");
  Open();
  EXPECT_EQ(Data().count, 1);
  Name("NEW");
  PressButton(3);
  PressButton(18);
  Drain();
  EXPECT_EQ(Schemes(), "[COLOR_SCHEMES]\r\nSTANDARD=" + std::string(kStandardValues) + "\r\nNEW=" + kStandardValues +
                           "\r\n" + long_name + "=FFF\r\n=F00\r\n");
}

TEST_F(ColourEditorTest, CancelAfterARegistrationAsksAndOnlyYesClosesWithTheFileUntouched) {
  StandardIni();
  const std::string before = IniText();
  Open();
  Spin(13, true);  // entry 0: blue 1
  Name("TEST");
  PressButton(3);
  std::string caption, text;
  AnswerBox(&caption, &text, ID_NO, CLS_BUTTON, kEnter);
  PressButton(19);
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(caption, "カラー"_sj);
  EXPECT_EQ(text, "配色に変更がありました。終了しますか。"_sj);
  Drain();
  ASSERT_TRUE(Lives(editor_, CLS_TOOL_COLOR));
  // After NO the editor goes on with its unsaved palette still in the hardware.
  EXPECT_EQ(Register(0), (std::array<int, 3>{0, 0, 1}));
  AnswerBox(&caption, &text, ID_YES, CLS_BUTTON, kEnter);
  PressButton(19);
  EXPECT_TRUE(g_script.empty());
  Drain();
  EXPECT_FALSE(Lives(editor_, CLS_TOOL_COLOR));
  EXPECT_EQ(IniText(), before);
  // After YES the palette is back at its opening state, although TEST had been registered: a
  // registration lives in the editor's memory until OK writes it.
  EXPECT_EQ(Register(0), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ColourEditorTest, ClosingWithoutOkPutsTheOpeningPaletteBack) {
  const struct {
    const char* how;
    bool cancel;
  } cases[] = {{"CANCEL, nothing registered: no question", true}, {"MSG_DESTROY, as the panel's END sends it", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    StandardIni();
    Open();
    Spin(11, true);
    Spin(10, true);
    Spin(12, true);
    PressButton(14);  // Default
    Spin(13, true);
    // Default discards the green step on entry 1 and brings its blue back to 10 but keeps the
    // index, so the last step gives 11. Levels have then changed on more than one path before the
    // editor closes.
    EXPECT_EQ(Register(1), (std::array<int, 3>{0, 0, 11}));
    if (c.cancel)
      PressButton(19);
    else
      SendMessage(editor_, MSG_DESTROY, 0, 0);
    EXPECT_EQ(ModalDepth(), 0);
    Drain();
    EXPECT_FALSE(Lives(editor_, CLS_TOOL_COLOR));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Register(i), Levels(BuiltinLevels(), i)) << i;
  }
}

// The memory manager refusing the scheme block to grow while set.
bool g_refuse_growth = false;
// Refuses requests whose size is a whole, non-zero number of scheme records, and passes all others
// on, so the rest of the shell keeps its memory. A refused new allocation must also clear the
// handle in the request, where the caller looks for its block.
int32_t RefusingGrowth(MessageFrame f) {
  const bool growth = f.message == MEM_ALLOC || f.message == MEM_REALLOC;
  if (!g_refuse_growth || !growth || f.wparam < sizeof(ColorScheme) || f.wparam % sizeof(ColorScheme) != 0)
    return kPassOn;
  if (f.message == MEM_ALLOC) LParamToPtr<MemRequest>(f.lparam)->handle = kNoHandle;
  return kFailed;
}

TEST_F(ColourEditorTest, BadNamesAndAFullMemoryShowTheRegistrationBoxAndKeepTheFile) {
  StandardIni();
  const std::string before = IniText();
  Open();
  std::string caption, text;
  // The first three names would not read back from the file as they were: an equals sign ends the
  // name early, a bracket opens a section, and a leading space is lost or misread. The fourth has
  // the greatest length a name may have.
  for (const std::string& name : {std::string("a=b"), std::string("[X"), std::string(" X"), std::string(31, 'N')}) {
    SCOPED_TRACE(name);
    Name(name);
    // An answer is scripted for the refused names alone; one left over from the accepted name
    // would keep the script from being empty.
    if (name.size() < 31) AnswerBox(&caption, &text, 0, 0, kEsc);
    PressButton(3);
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(text, name.size() < 31 ? kRegisterFailure : "");
    text.clear();
  }
  EXPECT_EQ(Data().count, 2);  // the 31-byte name alone was taken
  // OK with a name that would break the file: the box, the editor stays, the file as it was.
  Name("[X");
  AnswerBox(&caption, &text, 0, 0, kEsc);
  PressButton(18);
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(text, kRegisterFailure);
  Drain();
  EXPECT_TRUE(Lives(editor_, CLS_TOOL_COLOR));
  EXPECT_EQ(IniText(), before);

  // Without memory for one record more: the box at ENTRY, and at OK, which then goes on.
  RegisterClassProc(SVC_MEMORY, -1, RefusingGrowth);
  g_refuse_growth = true;
  Name("MORE");
  text.clear();
  AnswerBox(&caption, &text, 0, 0, kEsc);
  PressButton(3);
  EXPECT_EQ(text, kRegisterFailure);
  EXPECT_EQ(Data().count, 2);
  text.clear();
  AnswerBox(&caption, &text, 0, 0, kEsc);
  PressButton(18);
  EXPECT_EQ(text, kRegisterFailure);
  // The flag is global and would otherwise go on refusing scheme blocks in later work.
  g_refuse_growth = false;
  Drain();
  EXPECT_FALSE(Lives(editor_, CLS_TOOL_COLOR));
  // The name is written as current even though no line for MORE could be stored; the section below
  // holds just the two earlier schemes.
  EXPECT_NE(IniText().find("COLOR_SCHEME_NAME=MORE\r\n"), std::string::npos);
  EXPECT_EQ(Schemes(), "[COLOR_SCHEMES]\r\nSTANDARD=" + std::string(kStandardValues) + "\r\n" + std::string(31, 'N') +
                           "=0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, "
                           "F3, 3F, 3F, 0\r\n");
}

TEST_F(ColourEditorTest, AnEditorThatCannotOpenShowsItsBoxAndLeavesNoWindow) {
  // No settings file: the cache's own box, then the editor's.
  std::remove(A("NAVORA.INI").c_str());
  std::string caption, text, cache_text;
  // Both steps write to the same caption, so after the call it holds that of the second box, the
  // editor's own.
  AnswerBox(&caption, &cache_text, 0, 0, kEsc);
  AnswerBox(&caption, &text, 0, 0, kEsc);
  ScribblePalette();
  EXPECT_EQ(OpenColorEditor(-1), -1);
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(cache_text.rfind("NOT FOUND ", 0), 0u);
  EXPECT_EQ(caption, "カラー"_sj);
  EXPECT_EQ(text, "オープンできませんでした。"_sj);
  EXPECT_FALSE(ClassHasWindow(CLS_TOOL_COLOR));
  // The scribbled value is still there: without a settings file the opening gives up before it
  // touches the palette.
  EXPECT_EQ(Register(0), (std::array<int, 3>{2, 3, 1}));

  // A control that cannot be made: the box, and the window goes, the file's palette shown.
  StandardIni();
  // Creation is refused only when an instance is given, so that panels fail while other messages
  // to the class go through.
  RegisterClassProc(CLS_PANEL, -1, [](MessageFrame f) { return f.message == MSG_CREATE && f.instance ? kFailed : kPassOn; });
  text.clear();
  AnswerBox(&caption, &text, 0, 0, kEsc);
  // A handle can come back although the build failed, since the controls are made by a message
  // handled after the window exists. The check is therefore whether the window still lives, not
  // whether the handle is -1.
  const WindowHandle editor = OpenEditor();
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(text, "オープンできませんでした。"_sj);
  EXPECT_FALSE(Lives(editor, CLS_TOOL_COLOR));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Register(i), Levels(BuiltinLevels(), i)) << i;
}

TEST_F(ColourEditorTest, AnEndDeliveredWhileTheComboBoxBuildsStopsTheBuild) {
  StandardIni();
  // The opener is called directly, without draining, so the build message is still waiting and the
  // end can be queued right behind it.
  const WindowHandle editor = OpenColorEditor(-1);
  ASSERT_NE(editor, -1);
  // Behind the build message: the editor's end, which the build's drain delivers.
  QueueMessage(editor, MSG_DESTROY, 0, 0);
  Drain();
  EXPECT_FALSE(Lives(editor, CLS_TOOL_COLOR));
  int controls = 0;
  // Counts the window records still in use, whatever their class, so a half-built editor or a
  // window left over from the build would show up here.
  for (const WindowRecord& r : WmState().records) controls += r.state != kWindowFree;
  EXPECT_EQ(controls, 0);
}

std::vector<std::string> g_browsers;
// Takes the browser's place for all messages: it notes the creation of an instance and answers
// kDone, so the window exists with its texts but no help file has to be read.
int32_t BrowserProbe(MessageFrame f) {
  if (f.message == MSG_CREATE && f.instance != 0) g_browsers.push_back("created");
  return kDone;
}

TEST_F(ColourEditorTest, HelpOnAnyControlOpensColorHlpAndOtherKeysStayHere) {
  StandardIni();
  Open();
  RegisterClassProc(CLS_TOOL_BROWSER, -1, BrowserProbe);
  g_browsers.clear();
  // The key goes to the CANCEL button, not to the editor, so this also checks that a control hands
  // on a key it has no use for.
  SendMessage(Control(19, CLS_BUTTON), MSG_KEY, 0x3F00, 0);
  ASSERT_EQ(g_browsers.size(), 1u);
  WindowHandle browser = -1;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && HandleClass(r.handle) == CLS_TOOL_BROWSER) browser = r.handle;
  EXPECT_EQ(ControlTextOf(browser, 2), "A:\\color.hlp");
  // An ordinary key is answered as done, so it goes no further than the editor.
  EXPECT_EQ(SendMessage(editor_, MSG_KEY, 'x', 0), kDone);
}

}  // namespace
