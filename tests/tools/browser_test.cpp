// The browser in a window program: what its rows show on the text screen after each key, its
// dialogs, the search, the editor's launch request, the check at each activation, the bad
// files it refuses, and BRZ.SWP with the restart that reads it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/text_screen.h"
#include "platform/sjis.h"
#include "shell/folder_class.h"
#include "tests/core/screen_fixture.h"
#include "tests/window/modal_fixture.h"
#include "tools/browser.h"
#include "tools/openers.h"
#include "tools/tool_classes.h"

namespace {

using modaltest::g_script;
using modaltest::NewestModal;

// Keys with a character code carry it in the low byte, and the function and cursor keys on the
// next line have their code in the high byte with a zero low byte. ROLL UP moves the view forward
// in the file, ROLL DOWN back.
constexpr uint16_t kEsc = 27, kEnter = 13, kTab = 9;
constexpr uint16_t kDown = 0x3D00, kUp = 0x3A00, kRollUp = 0x3600, kRollDown = 0x3700, kHelp = 0x3F00;
constexpr uint16_t kShift = 1;
// The default browser's text area: 21 rows by 78 columns from column 1 of text row 3.
constexpr int kFirstRow = 3, kRows = 21, kColumn = 1;

// The format must take exactly one int, which runs from 1 to count; end follows every line, the
// last one too, so the file never ends in an unfinished line unless end is empty.
std::string Numbered(int count, const char* format, const std::string& end) {
  std::string out;
  char line[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, format, i);
    out += line + end;
  }
  return out;
}

// The single-byte text of n cells from column c of a text row; a double-byte cell reads "?".
std::string Cells(int c, int row, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const uint16_t word = TextCell(c + i, row);
    out += word < 0x100 ? static_cast<char>(word) : '?';
  }
  return out;
}
// Tests the reverse bit alone, because the rest of the attribute differs between text, line
// numbers and end marks.
bool Reversed(int c, int row) { return TextAttr(c, row) & 0x04; }

// Handles come in the order of the manager's records, so a test that indexes the result depends on
// that order and not on which window is active.
std::vector<WindowHandle> Browsers() {
  std::vector<WindowHandle> out;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && HandleClass(r.handle) == CLS_TOOL_BROWSER) out.push_back(r.handle);
  return out;
}

// Slot 0 is the caption and slot 8 the message of a box. A failed read gives a text that no
// expectation uses, so it cannot pass for an empty one.
std::string Text(WindowHandle w, int16_t slot) {
  char buf[200] = "";
  return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
}

// Keys are sent straight to a browser with Press, while a box that a key opens takes its input
// from g_script. The answers must therefore be queued with Answer or NoteBox before the key is
// pressed, in the order in which the boxes will open.
class BrowserTest : public modaltest::ModalTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    StartBrowserClass();
  }

  // Both procedures serve the one class, and its MSG_CREATE must succeed before any browser is
  // opened. The restart tests run these same steps again before the states are restored.
  static void StartBrowserClass() {
    WithInputLine();
    RegisterClassProc(CLS_TOOL_BROWSER, -1, BrowserProc);
    RegisterClassProc(CLS_TOOL_BROWSER, -1, FrameProc);
    ASSERT_EQ(SendToClass(CLS_TOOL_BROWSER, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  }

  // Opening and closing finish through queued events, so a test looks at Browsers only after the
  // queue has been emptied.
  static void Drain() {
    while (DispatchNextEvent()) {
    }
  }

  // A browser on path as the help keys open it, built, shown and painted; -1 when none came.
  static WindowHandle Open(const char* path) {
    // The new browser is recognised as the handle that was not there before, which is why the list
    // is taken first and compared only after the queue is empty. A refused open adds no handle and
    // falls through to -1.
    const std::vector<WindowHandle> before = Browsers();
    OpenHelpBrowser(path);
    Drain();
    RepaintScreen();
    for (const WindowHandle w : Browsers())
      if (std::find(before.begin(), before.end(), w) == before.end()) return w;
    return -1;
  }

  // The key goes to w whether or not it is the active window.
  static void Press(WindowHandle w, uint16_t key, uint16_t shift = 0) { SendMessage(w, MSG_KEY, key, shift); }

  // The box that opens next gets text in its input line and Enter.
  static void Answer(const char* text) {
    // The script keeps the pointer and not the characters, so text must stay alive until the box
    // has taken it. The text is set first, and the Enter after it accepts the box.
    g_script.push_back({1, Control(5, CLS_EDIT_FIELD), MSG_SET_TEXT, 0, PtrToLParam(text)});
    g_script.push_back(Key(1, kEnter));
  }
  // The box that opens next is noted and closed with Esc.
  static void NoteBox(std::string* caption, std::string* text) {
    // The box does not exist yet when this is queued, so the step finds its window through a
    // function that runs once the box is up, reads both texts there and then sends it Esc. Both
    // strings are written through pointers and must outlive the box.
    g_script.push_back({1,
                        [=] {
                          *caption = Text(NewestModal(), 0);
                          *text = Text(NewestModal(), 8);
                          return NewestModal();
                        },
                        MSG_KEY, kEsc, 0});
  }

  // The first four characters of each shown row, "L001" and so on.
  static std::string FirstLine() { return Cells(kColumn, kFirstRow, 4); }
  // Text row 23, right only while the browser has its default size; tests that move or resize the
  // window read their rows directly.
  static std::string LastLine() { return Cells(kColumn, kFirstRow + kRows - 1, 4); }

  // Each line is 17 characters, which puts its end mark in the eighteenth column of the text area.
  void PutHundredLines() { HostWrite(A("T.TXT"), Numbered(100, "L%03d line of text", "\r\n")); }
};

// The marked row is the only reversed one, and a new browser marks row 0.
TEST_F(BrowserTest, TheFirstViewShowsItsLinesWithEndMarksAndTheFirstRowMarked) {
  PutHundredLines();
  const WindowHandle w = Open("A:\\T.TXT");
  ASSERT_NE(w, -1);
  EXPECT_EQ(Text(w, 0), "ブラウザ 1 [ A:\\T.TXT ]"_sj);
  EXPECT_TRUE(GetWindowStyle(w) & WS_VISIBLE);
  EXPECT_NE(FindControlByNumber(w, 1), -1);  // the close box
  for (int j = 0; j < kRows; ++j) {
    char line[32];
    std::snprintf(line, sizeof line, "L%03d line of text", j + 1);
    EXPECT_EQ(Cells(kColumn, kFirstRow + j, 17), line) << j;
    EXPECT_EQ(TextCell(kColumn + 17, kFirstRow + j), 0x1F) << j;
    EXPECT_EQ(Reversed(kColumn, kFirstRow + j), j == 0) << j;
  }
  // End marks use attribute 6 where text uses 7, and the mark on the marked row has 8 added, so
  // the marking covers the end mark as well as the text.
  EXPECT_EQ(TextAttr(kColumn + 17, kFirstRow), TextAttribute(6 + 8));
  EXPECT_EQ(TextAttr(kColumn + 17, kFirstRow + 1), TextAttribute(6));
  EXPECT_EQ(TextAttr(kColumn, kFirstRow + 1), TextAttribute(7));
  // Nothing of the file below the text area.
  EXPECT_EQ(Cells(kColumn, kFirstRow + kRows, 4), "    ");
}

TEST_F(BrowserTest, KeysMoveTheView) {
  PutHundredLines();
  const struct {
    const char* name;
    std::function<void(WindowHandle)> keys;
    const char* first;  // the first row's line
    const char* last;
  } cases[] = {
      {"Down", [](WindowHandle w) { Press(w, kDown); }, "L002", "L022"},
      {"Up at the top does nothing", [](WindowHandle w) { Press(w, kUp); }, "L001", "L021"},
      {"Down and Up", [](WindowHandle w) { Press(w, kDown), Press(w, kDown), Press(w, kUp); }, "L002", "L022"},
      {"B, the end of the file", [](WindowHandle w) { Press(w, 'B'); }, "L080", "L100"},
      {"B then T", [](WindowHandle w) { Press(w, 'b'), Press(w, 't'); }, "L001", "L021"},
      {"J 50", [](WindowHandle w) { Answer("50"), Press(w, 'J'); }, "L050", "L070"},
      {"J past the end keeps the last window", [](WindowHandle w) { Answer("999999999999"), Press(w, 'j'); }, "L080",
       "L100"},
      {"ROLL UP at the top", [](WindowHandle w) { Press(w, kRollUp); }, "L022", "L042"},
      {"ROLL UP at the end does nothing", [](WindowHandle w) { Press(w, 'B'), Press(w, kRollUp); }, "L080", "L100"},
      {"ROLL DOWN near the top", [](WindowHandle w) { Press(w, kDown), Press(w, kDown), Press(w, kRollDown); }, "L001",
       "L021"},
      {"a drag of the primary button", [](WindowHandle w) { SendMessage(w, MSG_MOUSE, MOUSE_DRAG << 8 | 1, 0); },
       "L002", "L022"},
      {"a drag of the secondary button",
       [](WindowHandle w) { Press(w, kDown), Press(w, kDown), SendMessage(w, MSG_MOUSE, MOUSE_DRAG << 8 | 4, 0); },
       "L002", "L022"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const WindowHandle w = Open("A:\\T.TXT");
    ASSERT_NE(w, -1);
    k.keys(w);
    // The repaint that follows a box.
    RepaintScreen();
    // An entry left over would mean that an expected box never opened, and it would answer a box
    // of the next case instead.
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(FirstLine(), k.first);
    EXPECT_EQ(LastLine(), k.last);
    // The close is complete only after the queue is emptied; a browser left open would take the
    // first slot from the next case.
    Press(w, 'Q');
    Drain();
    EXPECT_TRUE(Browsers().empty());
  }
}

// Line numbers take five columns in attribute 5 and push the text right by as many, so from here
// on the text and its marking begin at kColumn + 5.
TEST_F(BrowserTest, LineNumbersAndPagesMarkTheLinesThatWereNotShown) {
  PutHundredLines();
  const WindowHandle w = Open("A:\\T.TXT");
  Press(w, kDown);
  Press(w, 'N');
  EXPECT_EQ(Cells(kColumn, kFirstRow, 9), "00002L002");
  EXPECT_EQ(TextAttr(kColumn, kFirstRow), TextAttribute(5));
  EXPECT_EQ(Cells(kColumn, kFirstRow + kRows - 1, 5), "00022");
  // A page cut short by an end of the file still marks the line where reading goes on. From 70 to
  // 90, ROLL UP can only reach 80 to 100; the first line not seen before is 91, on row 11. From 6
  // to 26, ROLL DOWN reaches 1 to 21; the last new line is 5, on row 4.
  const struct {
    const char* name;
    const char* jump;
    uint16_t key;
    int row;
    const char* number;
  } cases[] = {
      {"forward past the end: the first new line", "70", kRollUp, 11, "00091"},
      {"back past the top: the last new line", "6", kRollDown, 4, "00005"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Answer(k.jump);
    Press(w, 'J');
    RepaintScreen();
    Press(w, k.key);
    // Checked on every row, so that a mark left behind on the old row fails too.
    for (int j = 0; j < kRows; ++j) EXPECT_EQ(Reversed(kColumn + 5, kFirstRow + j), j == k.row) << j;
    EXPECT_EQ(Cells(kColumn, kFirstRow + k.row, 5), k.number);
  }
}

TEST_F(BrowserTest, TheSearchMarksItsHitGoesOnFromItAndKeepsTheViewWithoutOne) {
  std::string text = Numbered(100, "L%03d line of text", "\r\n");
  const auto put = [&](int line, const std::string& with) {
    const size_t at = text.find(std::string("L") + (line < 10 ? "00" : "0") + std::to_string(line));
    text.replace(at, text.find("\r\n", at) - at, with);
  };
  put(5, "L005 find the needle here");            // column 14
  put(10, "L010 " + std::string(95, 'x') + "needle");  // column 100, right of the window
  put(30, "L030 needle again");                   // column 5, on the second page
  HostWrite(A("T.TXT"), text);
  const WindowHandle w = Open("A:\\T.TXT");
  // Takes a row of the text area but a column of the screen. The marking must begin exactly at
  // that column, and the first row's left edge must be plain, which shows that the mark has left
  // the row where it began.
  const auto marked_at = [](int row, int column) {
    return Reversed(column, kFirstRow + row) && !Reversed(column - 1, kFirstRow + row) && !Reversed(kColumn, kFirstRow);
  };
  // No search string yet: SHIFT+Down neither searches nor moves.
  Press(w, kDown, kShift);
  EXPECT_EQ(FirstLine(), "L001");
  EXPECT_TRUE(Reversed(kColumn, kFirstRow));
  Answer("needle");
  Press(w, 'F');
  RepaintScreen();
  // Column 14 is already in the window, so the view does not scroll sideways and the marking
  // starts at the hit.
  EXPECT_TRUE(marked_at(4, kColumn + 14));
  EXPECT_TRUE(Reversed(kColumn + 25, kFirstRow + 4));  // to the row's end and its mark
  // The next hit lies right of the window: it is shown one tab width from the left edge.
  Press(w, kDown, kShift);
  EXPECT_EQ(Cells(kColumn + 4, kFirstRow + 9, 6), "needle");
  EXPECT_TRUE(marked_at(9, kColumn + 4));
  // The one after that is a page on.
  Press(w, kDown, kShift);
  EXPECT_EQ(Cells(kColumn, kFirstRow, 4), "022 ");  // hOffset 1
  EXPECT_EQ(Cells(kColumn + 4, kFirstRow + 8, 6), "needle");
  EXPECT_TRUE(marked_at(8, kColumn + 4));
  // A text that is not there: the box, and the view and the mark as they were.
  std::string caption, said;
  // Two boxes follow one key: the first answer goes to the search dialog and the noted box is the
  // message that nothing was found.
  Answer("absent");
  NoteBox(&caption, &said);
  Press(w, 'f');
  RepaintScreen();
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(caption, "ブラウザ【検索】"_sj);
  EXPECT_EQ(said, "検索文字列は見つかりませんでした"_sj);
  EXPECT_EQ(Cells(kColumn, kFirstRow, 4), "022 ");
  EXPECT_TRUE(marked_at(8, kColumn + 4));
  // Backwards with the text the dialog left: a page back to line 10.
  Answer("needle");
  Press(w, 'F', kShift);
  RepaintScreen();
  EXPECT_EQ(Cells(kColumn + 4, kFirstRow + 9, 6), "needle");
  EXPECT_TRUE(marked_at(9, kColumn + 4));
  Press(w, kUp, kShift);
  // The offset of 96 hides column 14 to the left, so this time the view scrolls sideways to the
  // same hit that needed no scrolling at first.
  EXPECT_TRUE(marked_at(4, kColumn + 14 - 10));  // line 5 at hOffset 14 - 4
}

// The browser reads through a buffer of 3,072 bytes, so a view near a block's end must be put
// together from more than one read. With 153 short lines to a block, the view from 140 to 160
// crosses the first edge, 20 lines down moves it to 160 to 180, and 25 lines up from 160 moves it
// back to 135.
TEST_F(BrowserTest, AWindowIsFilledFromAsManyBlocksAsItNeeds) {
  const struct {
    const char* name;
    std::string file;
    std::function<void(WindowHandle)> keys;
    const char* first;
    const char* last;
  } cases[] = {
      // 20-byte lines with LF alone, 153 to a block: the end of the third block.
      {"B in three LF blocks", Numbered(400, "%04d...............", "\n"), [](WindowHandle w) { Press(w, 'B'); },
       "0380", "0400"},
      {"a window across two blocks", Numbered(400, "%04d...............", "\n"),
       [](WindowHandle w) { Answer("140"), Press(w, 'J'); }, "0140", "0160"},
      {"Down across the block's edge", Numbered(400, "%04d...............", "\n"),
       [](WindowHandle w) {
         Answer("140"), Press(w, 'J');
         for (int i = 0; i < 20; ++i) Press(w, kDown);
       },
       "0160", "0180"},
      {"Up across the block's edge", Numbered(400, "%04d...............", "\n"),
       [](WindowHandle w) {
         Answer("160"), Press(w, 'J');
         for (int i = 0; i < 25; ++i) Press(w, kUp);
       },
       "0135", "0155"},
      // 1,000-byte lines, three to a block: seven blocks for one window.
      {"long lines", Numbered(30, ("R%03d" + std::string(996, 'x')).c_str(), "\n"), [](WindowHandle) {}, "R001",
       "R021"},
      {"long lines, Down", Numbered(30, ("R%03d" + std::string(996, 'x')).c_str(), "\n"),
       [](WindowHandle w) { Press(w, kDown), Press(w, kDown), Press(w, kDown); }, "R004", "R024"},
      {"long lines, B and Up", Numbered(30, ("R%03d" + std::string(996, 'x')).c_str(), "\n"),
       [](WindowHandle w) { Press(w, 'B'), Press(w, kUp); }, "R009", "R029"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The same path is written again for each case. The browser of the case before is closed by
    // then, so none is left to notice the change.
    HostWrite(A("T.TXT"), k.file);
    const WindowHandle w = Open("A:\\T.TXT");
    ASSERT_NE(w, -1);
    k.keys(w);
    RepaintScreen();
    EXPECT_EQ(FirstLine(), k.first);
    EXPECT_EQ(LastLine(), k.last);
    // Every row holds its line: the numbers run on by one.
    for (int j = 1; j < kRows; ++j) {
      // The first character is left out because it is a letter in some cases; the three digits
      // after it are enough up to 400. A blank row has no number, so std::stoi throws and the test
      // fails.
      const std::string above = Cells(kColumn + 1, kFirstRow + j - 1, 3), here = Cells(kColumn + 1, kFirstRow + j, 3);
      EXPECT_EQ(std::stoi(here), std::stoi(above) + 1) << j;
    }
    Press(w, 'q');
    Drain();
  }
}

// Going to the end skips over the lines between, yet the numbers must still count them. Each row
// therefore shows its number twice, once from the browser and once from the file: 00380 is
// followed by 0380.
TEST_F(BrowserTest, TheLastWindowOfTheFileIsNumberedToItsEnd) {
  HostWrite(A("T.TXT"), Numbered(400, "%04d...............", "\n"));
  const WindowHandle w = Open("A:\\T.TXT");
  Press(w, 'B');
  Press(w, 'N');
  for (int j = 0; j < kRows; ++j) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", 380 + j);
    EXPECT_EQ(Cells(kColumn, kFirstRow + j, 9), std::string(number) + std::string(number + 1, 4)) << j;
  }
}

TEST_F(BrowserTest, AnEmptyFileAndALineLongerThanTheRow) {
  HostWrite(A("EMPTY.TXT"), "");
  const WindowHandle empty = Open("A:\\EMPTY.TXT");
  ASSERT_NE(empty, -1);
  // None of these keys may draw anything in an empty file; even with line numbers on, a row
  // without a line has no number.
  for (const uint16_t key : {kDown, kUp, static_cast<uint16_t>('B'), kRollUp, static_cast<uint16_t>('N')})
    Press(empty, key);
  // All 80 columns are read, so the columns on either side of the text area must be blank too.
  for (int j = 0; j < kRows; ++j) EXPECT_EQ(Cells(0, kFirstRow + j, 80), std::string(80, ' ')) << j;
  Press(empty, 'Q');
  Drain();

  HostWrite(A("LONG.TXT"), std::string(200, 'a') + "\r\nnext\r\n");
  const WindowHandle w = Open("A:\\LONG.TXT");
  Press(w, 'N');
  // The number takes 5 of the 78 columns and leaves 73 for the text; no end mark shows because the
  // line goes on to the right.
  EXPECT_EQ(Cells(kColumn, kFirstRow, 78), "00001" + std::string(73, 'a'));
  EXPECT_EQ(Cells(kColumn, kFirstRow + 1, 10), "00002next\x1F");
  // 3C00h is the right arrow. Each press scrolls one column, so the offset ends at 100 while the
  // line numbers stay in place.
  for (int i = 0; i < 100; ++i) Press(w, 0x3C00);
  // 159 columns of the cut line are left, 59 of them after the offset; "next" ends before it.
  EXPECT_EQ(Cells(kColumn + 5, kFirstRow, 61), std::string(59, 'a') + "\x1F ");
  EXPECT_TRUE(Reversed(kColumn + 5, kFirstRow) && Reversed(kColumn + 5 + 59, kFirstRow));
  EXPECT_EQ(Cells(kColumn + 5, kFirstRow + 1, 5), "     ");
}

TEST_F(BrowserTest, BadFilesAndTheSeventeenthBrowserShowTheBoxAndLeaveNoWindow) {
  ASSERT_EQ(dos::MakeDir("A:\\DIR"), dos::kOk);
  // The empty path is refused only because no folder window is open; with a folder below, it means
  // that folder's selected item.
  for (const char* path : {"A:\\DIR", "A:\\NONE.TXT", ""}) {
    SCOPED_TRACE(path);
    std::string caption, text;
    NoteBox(&caption, &text);
    EXPECT_EQ(Open(path), -1);
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, "ブラウザ"_sj);
    EXPECT_EQ(text, "オープンできません"_sj);
    // Every record must be free, which covers the message box as well as a half-built browser.
    for (const WindowRecord& r : WmState().records) EXPECT_EQ(r.state, kWindowFree);
  }
  HostWrite(A("T.TXT"), "one line\r\n");
  // There are sixteen slots, and the caption shows the slot counted from 1. None is closed here,
  // so the next open finds no free one.
  for (int i = 1; i <= 16; ++i) {
    const WindowHandle w = Open("A:\\T.TXT");
    ASSERT_NE(w, -1);
    EXPECT_EQ(Text(w, 0), std::string("ブラウザ "_sj) + std::to_string(i) + " [ A:\\T.TXT ]");
  }
  std::string caption, text;
  NoteBox(&caption, &text);
  EXPECT_EQ(Open("A:\\T.TXT"), -1);
  EXPECT_EQ(text, "オープンできません"_sj);
  EXPECT_EQ(Browsers().size(), 16u);
}

// The memory manager refusing the browser's block buffer while set.
bool g_refuse_buffer = false;
// Refuses only the request for the browser's 3,072-byte block and passes on everything else, so
// that the window and the message box still get their memory. The request's handle is set as well
// as the result, so the caller sees no handle.
int32_t RefusingMemory(MessageFrame f) {
  if (f.message != MEM_ALLOC || !g_refuse_buffer || f.wparam != 3072) return kPassOn;
  LParamToPtr<MemRequest>(f.lparam)->handle = kNoHandle;
  return kFailed;
}

TEST_F(BrowserTest, WithoutMemoryForItsBlockTheBrowserLeavesNothingBehind) {
  HostWrite(A("T.TXT"), "one line\r\n");
  RegisterClassProc(SVC_MEMORY, -1, RefusingMemory);
  uint32_t before = 0, unused = 0;
  // Taken before the refused open and compared after the box has closed. Equal values show that
  // what the browser had already allocated was given back.
  GetMemoryStatus(&before, &unused, &unused);
  g_refuse_buffer = true;
  std::string caption, text;
  NoteBox(&caption, &text);
  EXPECT_EQ(Open("A:\\T.TXT"), -1);
  // The flag is global and outlives the test, so it is cleared as soon as the open has returned.
  g_refuse_buffer = false;
  EXPECT_EQ(text, "オープンできません"_sj);
  uint32_t after = 0;
  GetMemoryStatus(&after, &unused, &unused);
  EXPECT_EQ(after, before);
}

// A folder window with its second item selected, for a browser opened without a path.
int32_t FolderWithSelection(MessageFrame f) {
  // A folder of two items: the failure for an index above 1 ends a walk through the items, and
  // only item 1 is selected. Its path differs from that of the other item, so taking the wrong one
  // shows in the caption.
  if (f.message == CTL_GET_ITEM_STATE) {
    if (f.wparam > 1) return kFailed;
    *LParamToPtr<ItemState>(f.lparam) = {0x20, static_cast<int16_t>(f.wparam == 1)};
    return kDone;
  }
  if (f.message == CTL_GET_STRING) {
    const auto* out = LParamToPtr<TextBuffer>(f.lparam);
    std::snprintf(out->data, out->capacity, "%s", f.wparam == 1 ? "A:\\SEL.TXT" : "A:\\OTHER.TXT");
    return kDone;
  }
  // All other messages count as handled, so this folder needs no real contents.
  return kDone;
}

TEST_F(BrowserTest, WithoutAPathTheFirstSelectedItemOfTheFolderBelowIsShown) {
  HostWrite(A("SEL.TXT"), "selected\r\n");
  RegisterClassProc(CLS_FOLDER, -1, FolderWithSelection);
  PutWindow(CLS_FOLDER, 0, 0, 640, 400);
  const WindowHandle w = Open("");
  ASSERT_NE(w, -1);
  EXPECT_EQ(Text(w, 0), "ブラウザ 1 [ A:\\SEL.TXT ]"_sj);
  EXPECT_EQ(Cells(kColumn, kFirstRow, 9), "selected\x1F");
}

// A folder's selected file dropped on a browser: asked first, then shown in its place; the
// file already shown is only told of.
TEST_F(BrowserTest, ADroppedFileReplacesTheShownOneOnceAsked) {
  // Three drops of the same file in order: refused, accepted, and already shown. The third depends
  // on the second having replaced the file.
  PutHundredLines();
  HostWrite(A("SEL.TXT"), "selected\r\n");
  RegisterClassProc(CLS_FOLDER, -1, FolderWithSelection);
  const WindowHandle folder = PutWindow(CLS_FOLDER, 0, 0, 64, 64);
  const WindowHandle w = Open("A:\\T.TXT");
  ASSERT_NE(w, -1);
  std::string caption, text;
  NoteBox(&caption, &text);  // Esc: the question refused
  // The message carries the folder's handle and no path; the name comes from the folder's selected
  // item.
  SendMessage(w, MSG_DROP_ITEMS, 1, static_cast<LParam>(folder));
  EXPECT_EQ(text, "表示ファイルを変更しますか"_sj);
  EXPECT_EQ(Text(w, 0), "ブラウザ 1 [ A:\\T.TXT ]"_sj);
  // Enter takes the question's default answer, which is to change the file.
  g_script.push_back(Key(1, kEnter));
  SendMessage(w, MSG_DROP_ITEMS, 1, static_cast<LParam>(folder));
  RepaintScreen();
  EXPECT_EQ(Text(w, 0), "ブラウザ 1 [ A:\\SEL.TXT ]"_sj);
  EXPECT_EQ(Cells(kColumn, kFirstRow, 9), "selected\x1F");
  NoteBox(&caption, &text);
  SendMessage(w, MSG_DROP_ITEMS, 1, static_cast<LParam>(folder));
  EXPECT_EQ(text, "すでに表示されています"_sj);
  EXPECT_TRUE(g_script.empty());
}

TEST_F(BrowserTest, AWindowReachingBelowTheScreenScrollsItsVisibleRowsRight) {
  PutHundredLines();
  const WindowHandle w = Open("A:\\T.TXT");
  // The top at 208 is text row 13, so the text begins on row 14, and rows 14 to 24 are the 11 that
  // fit on the screen.
  MoveWindow(w, 0, 208, 640, 360);  // rows from text row 14, of which 11 show
  RepaintScreen();
  EXPECT_EQ(Cells(kColumn, 24, 4), "L011");
  // Row 24 is the last on the screen, so after the scroll its new line has no visible row below to
  // come from and must be drawn from the file.
  Press(w, kDown);
  EXPECT_EQ(Cells(kColumn, 14, 4), "L002");
  EXPECT_EQ(Cells(kColumn, 24, 4), "L012");
  Press(w, kUp);
  EXPECT_EQ(Cells(kColumn, 14, 4), "L001");
  EXPECT_EQ(Cells(kColumn, 24, 4), "L011");
}

TEST_F(BrowserTest, TabWidthsAndLineNumbersOutOfRangeChangeNothing) {
  HostWrite(A("T.TXT"), "\tT\r\n" + Numbered(40, "L%03d", "\r\n"));
  const WindowHandle w = Open("A:\\T.TXT");
  // The first line is a tab and a T, so the column of the T is the tab width in use.
  const auto t_at = [] {
    for (int c = 0; c < 20; ++c)
      if (TextCell(kColumn + c, kFirstRow) == 'T') return c;
    return -1;
  };
  EXPECT_EQ(t_at(), 4);
  Answer("8");
  Press(w, kTab);
  RepaintScreen();
  EXPECT_EQ(t_at(), 8);
  // The width is 8 by now and not the 4 it began with, so an entry that brought the default back
  // would be noticed as well as one that was accepted.
  for (const char* typed : {"0", "17", "x", "", " 3x"}) {
    Answer(typed);
    Press(w, kTab);
    RepaintScreen();
    EXPECT_EQ(t_at(), 8) << typed;
  }
  g_script.push_back(Key(1, kEsc));
  Press(w, kTab);
  RepaintScreen();
  EXPECT_EQ(t_at(), 8);
  Press(w, kDown);
  for (const char* typed : {"0", "-3", "abc", "2"}) {  // "2": the line already first
    Answer(typed);
    Press(w, 'J');
    RepaintScreen();
    EXPECT_EQ(FirstLine(), "L001") << typed;
    EXPECT_TRUE(Reversed(kColumn, kFirstRow)) << typed;
  }
  EXPECT_TRUE(g_script.empty());
}

// Slots 2 and 4 remain. Enter goes to the next used slot and SHIFT+Enter to the one before, both
// passing over free slots and round the ends: 4 to 2, then 2 back to 4.
TEST_F(BrowserTest, ReturnGoesRoundTheBrowsersInSlotOrder) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) HostWrite(A(name), name);
  std::vector<WindowHandle> w;
  for (const char* path : {"A:\\A.TXT", "A:\\B.TXT", "A:\\C.TXT", "A:\\D.TXT"}) w.push_back(Open(path));
  // Only the second and the fourth slots stay.
  Press(w[0], 'Q');
  Press(w[2], 'Q');
  Drain();
  ASSERT_EQ(Browsers().size(), 2u);
  ActivateWindow(w[3]);
  Press(w[3], kEnter);
  EXPECT_EQ(GetActiveWindow(), w[1]);
  Press(w[1], kEnter, kShift);
  EXPECT_EQ(GetActiveWindow(), w[3]);
  // Sent to the window in slot 2 although slot 4 is active: the step counts from the browser that
  // gets the key, so the result is slot 4 again.
  Press(w[1], kEnter, kShift);
  EXPECT_EQ(GetActiveWindow(), w[3]);
  // The lowest free slot is taken again.
  EXPECT_EQ(Text(Open("A:\\A.TXT"), 0), "ブラウザ 1 [ A:\\A.TXT ]"_sj);
  Press(w[3], 'Q');
  Press(w[1], 'Q');
  Drain();
  const WindowHandle only = Browsers().at(0);
  ActivateWindow(only);
  // With one browser left, the way round leads back to itself.
  Press(only, kEnter);
  EXPECT_EQ(GetActiveWindow(), only);
}

TEST_F(BrowserTest, PlacesSizesAndTheMarkedLineStaysInView) {
  PutHundredLines();
  const WindowHandle w = Open("A:\\T.TXT");
  // GetWindowRect gives the last pixel inside the window, so one is added for the width and the
  // height.
  const auto rect = [&] {
    int16_t r[4];
    GetWindowRect(w, r);
    return std::array<int16_t, 4>{r[0], r[1], static_cast<int16_t>(r[2] - r[0] + 1), static_cast<int16_t>(r[3] - r[1] + 1)};
  };
  const auto close_box = [&] {
    int16_t r[4];
    GetWindowRect(FindControlByNumber(w, 1), r);
    return std::array<int16_t, 2>{r[0], r[1]};
  };
  // The digits lie as on a numeric keypad: 7, 9 and 3 take a quarter of the area, 2 the lower half
  // and 5 the whole.
  const struct {
    uint16_t key;
    std::array<int16_t, 4> rect;
  } places[] = {{'7', {0, 16, 320, 184}}, {'9', {320, 16, 320, 184}}, {'5', {0, 16, 640, 376}},
                {'3', {320, 208, 320, 184}}, {'2', {0, 208, 640, 184}}};
  for (const auto& p : places) {
    Press(w, p.key);
    EXPECT_EQ(rect(), p.rect) << static_cast<char>(p.key);
    // The close box must move with its window and keep its place 8 pixels from the left edge.
    EXPECT_EQ(close_box(), (std::array<int16_t, 2>{static_cast<int16_t>(p.rect[0] + 8), p.rect[1]}));
  }
  // A text area below 80 x 48 is grown to it.
  MoveWindow(w, 64, 64, 48, 40);
  // The frame adds 16 pixels to the width and 24 to the height, so the smallest text area of 80 x
  // 48 gives a window of 96 x 72.
  EXPECT_EQ(rect(), (std::array<int16_t, 4>{64, 64, 96, 72}));
  // The window shrinks below its marked line: the line stays in view on the last row.
  Press(w, '5');
  Answer("70");
  Press(w, 'J');
  Press(w, kRollUp);
  Press(w, '7');
  RepaintScreen();
  // 22 rows at "5": line 92 is marked on row 13, and stays on row 9 of the 10.
  EXPECT_EQ(Cells(kColumn, 2, 4), "L083");
  EXPECT_EQ(Cells(kColumn, 2 + 9, 4), "L092");
  EXPECT_TRUE(Reversed(kColumn, 2 + 9));
}

// The help comes in a second browser, and the file being read stays open in the first.
TEST_F(BrowserTest, HelpOpensTheBrowsersOwnHelpFile) {
  HostWrite(A("BRZ.HLP"), "help\r\n");
  PutHundredLines();
  const WindowHandle w = Open("A:\\T.TXT");
  Press(w, kHelp);
  Drain();
  ASSERT_EQ(Browsers().size(), 2u);
  EXPECT_EQ(Text(Browsers()[1], 0), "ブラウザ 2 [ A:\\BRZ.HLP ]"_sj);
}

// What the editor's launch asked of the menu bar and the folder class.
std::vector<LaunchRequest> g_launches;
// Each point is packed with y first: 48 + 335 / 2 = 215, then 8 + 623 / 2 = 319.
std::vector<LParam> g_zoom_points;
// Copies the request while the caller's still stands and reports it done, so no editor is started
// and the browser stays open for the checks.
int32_t LaunchProbe(MessageFrame f) {
  if (f.message != MENU_LAUNCH) return kPassOn;  // the keys offered as shortcuts go on
  g_launches.push_back(*LParamToPtr<LaunchRequest>(f.lparam));
  return kDone;
}
int32_t ZoomProbe(MessageFrame f) {
  if (f.message != FOLDER_SET_ZOOM_POINT) return kPassOn;
  g_zoom_points.push_back(f.lparam);
  return kDone;
}

// Only the parameters are upper-cased; the program's name stays as it is set. The marker is
// replaced by the line number wherever it occurs, in either case of letters, and the blank after
// the name remains when there are no parameters.
TEST_F(BrowserTest, TheEditorIsLaunchedOnTheFileAtTheFirstRowsLine) {
  RegisterClassProc(CLS_MENU_BAR, -1, LaunchProbe);
  RegisterClassProc(CLS_FOLDER, -1, ZoomProbe);
  HostWrite(A("DOCS/T.TXT"), Numbered(100, "L%03d", "\r\n"));
  // The limit applies after the marker is replaced: 125 + 1 + 2 = 128 characters still start, one
  // E more does not. The string stands outside the table because its row keeps only a pointer to
  // it.
  const std::string long_command = std::string(125, 'E') + " 40";
  const struct {
    const char* name;
    std::string settings;
    const char* program;  // null: no launch
  } cases[] = {
      {"the line number in the parameters", "[DEFINE]\r\nEDITER=EDIT\r\n[BROWSE]\r\nEDITER_PRM=/l&no\r\n", "EDIT /L40"},
      {"every marker, upper-cased", "[DEFINE]\r\nEDITER=ed\r\n[BROWSE]\r\nEDITER_PRM=&No,&NO:x\r\n", "ed 40,40:X"},
      {"no parameters", "[DEFINE]\r\nEDITER=EDIT\r\n", "EDIT "},
      {"a command of 128 characters", "[DEFINE]\r\nEDITER=" + std::string(125, 'E') + "\r\n[BROWSE]\r\nEDITER_PRM=&NO\r\n",
       long_command.c_str()},
      {"a command over 128 characters", "[DEFINE]\r\nEDITER=" + std::string(126, 'E') + "\r\n[BROWSE]\r\nEDITER_PRM=&NO\r\n",
       nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Written before the browser opens, so that each case runs with its own settings.
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + k.settings);
    g_launches.clear();
    g_zoom_points.clear();
    const WindowHandle w = Open("A:\\DOCS\\T.TXT");
    ASSERT_NE(w, -1);
    Answer("40");
    Press(w, 'J');
    std::string caption, text;
    if (!k.program) NoteBox(&caption, &text);
    Press(w, 'E');
    EXPECT_TRUE(g_script.empty());
    if (k.program) {
      ASSERT_EQ(g_launches.size(), 1u);
      EXPECT_STREQ(g_launches[0].directory, "A:\\DOCS\\");
      EXPECT_STREQ(g_launches[0].program, k.program);
      EXPECT_STREQ(g_launches[0].file, "T.TXT");
      // The text area's centre: x 8 + 623 / 2, y 48 + 335 / 2.
      EXPECT_EQ(g_zoom_points, (std::vector<LParam>{MakeLParam(215, 319)}));
    } else {
      EXPECT_TRUE(g_launches.empty());
      EXPECT_EQ(caption, "ブラウザ 1 [ A:\\DOCS\\T.TXT ]"_sj);
      EXPECT_EQ(text, "エディタを起動できません"_sj);
    }
    Press(w, 'Q');
    Drain();
  }
}

// The file changed behind the browser: new text, and a time two hours later.
void Rewrite(const std::string& host_path, const std::string& bytes) {
  namespace fs = std::filesystem;
  // The time is set by hand because a rewrite soon after the first write could leave a stored time
  // too coarse to differ. The stream is a temporary and closes at the end of its statement, before
  // the time is set; a later close could change it again.
  const fs::file_time_type before = fs::last_write_time(host_path);
  std::ofstream(host_path, std::ios::binary) << bytes;
  fs::last_write_time(host_path, before + std::chrono::hours(2));
}

TEST_F(BrowserTest, EachActivationChecksTheFile) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    const char* text;  // of the box; null: none
    bool stays;
    const char* first;
  } cases[] = {
      {"unchanged", [](const std::string&) {}, nullptr, true, "L002"},
      {"changed", [](const std::string& p) { Rewrite(p, "NEW first\r\n"); }, "ファイルが変更されています"_sj, true, "NEW "},
      {"gone", [](const std::string& p) { std::filesystem::remove(p); }, "ファイルがありません。クローズします。"_sj, false,
       nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PutHundredLines();
    const WindowHandle w = Open("A:\\T.TXT");
    Press(w, kDown);
    k.change(A("T.TXT"));
    std::string caption, text;
    if (k.text) NoteBox(&caption, &text);
    // The check is asked for directly, through the instance number in the handle's high word, and
    // so does not depend on which window is active.
    SendToClass(CLS_TOOL_BROWSER, static_cast<int16_t>(HiWord(w)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0);
    Drain();
    RepaintScreen();
    EXPECT_TRUE(g_script.empty());
    if (k.text) {
      EXPECT_EQ(caption, "ブラウザ 1 [ A:\\T.TXT ]"_sj);
      EXPECT_EQ(text, k.text);
    }
    EXPECT_EQ(Browsers().size(), k.stays ? 1u : 0u);
    // The browser has closed itself, so its handle must not be used for the rest of the case.
    if (!k.stays) continue;
    EXPECT_EQ(FirstLine(), k.first);
    Press(w, 'Q');
    Drain();
  }
}

// BRZ.SWP across a launch: this program saves, the next one restores.
class BrowserRestart : public BrowserTest {
 protected:
  // A new program has none of the earlier class procedures, so they are all registered again
  // before RestoreAllStates, which needs them to rebuild the windows. The script lives on from the
  // old program, and entries queued before this call answer boxes that open during the restore.
  void Relaunch() {
    wintest::StartWindowProgram(true);
    ResetFrameProc();
    StartWindowManager();
    RegisterClassProc(SVC_WINDOW, -1, modaltest::ManagerWatch);
    RegisterClassProc(SVC_INPUT, -1, modaltest::ScriptSource);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_BUTTON, -1, ButtonProc);
    RegisterClassProc(CLS_CLOSE_BOX, -1, CloseBoxProc);
    StartBrowserClass();
    RestoreAllStates();
    Drain();
    RepaintScreen();
  }
  std::string Swap() const { return HostRead(A("WORK/BRZ.SWP")); }

  // Two browsers, the first one line on and with a search behind it.
  void OpenTwo() {
    PutHundredLines();
    HostWrite(A("B.TXT"), "second file\r\n");
    first_ = Open("A:\\T.TXT");
    second_ = Open("A:\\B.TXT");
    ActivateWindow(first_);
    Press(first_, kDown);
    Answer("line");
    Press(first_, 'F');
    ASSERT_TRUE(g_script.empty());
  }

  // A fresh program that opens the two browsers and saves every state, for each case.
  void SaveTwoAfresh() {
    // The fixture is taken down and set up by hand inside a test's loop, so each case begins with
    // free slots and new files. The calls stay paired, because the framework's own SetUp comes
    // before and its TearDown after.
    TearDown();
    SetUp();
    OpenTwo();
    SaveAllStates();
  }

  // Both stay good across Relaunch, because the browsers come back under the handles they had.
  WindowHandle first_ = -1, second_ = -1;
};

TEST_F(BrowserRestart, TheFileFieldByFieldAndTheBrowsersBackUnderTheirHandles) {
  OpenTwo();
  SaveAllStates();
  const std::string file = Swap();
  // The size is 16 slots of 4 bytes, 129 bytes of search string and four words: 64 + 129 + 8 =
  // 201.
  ASSERT_EQ(file.size(), kBrowserSwapSize);
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  EXPECT_EQ(b[0], 0x14);  // the class id, low word first
  EXPECT_EQ(b[1], 0x05);
  EXPECT_EQ(static_cast<WindowHandle>(Get32(b)), first_);
  EXPECT_EQ(static_cast<WindowHandle>(Get32(b + 4)), second_);
  // The fourteen free slots are zero.
  EXPECT_EQ(file.substr(8, 56), std::string(56, '\0'));
  EXPECT_EQ(file.substr(64, 129), "line" + std::string(125, '\0'));
  // The words follow the string's odd length and so lie at odd offsets. The first three are the
  // attributes seen on the screen for line numbers, text and end marks.
  EXPECT_EQ((std::vector<uint16_t>{Get16(b + 193), Get16(b + 195), Get16(b + 197), Get16(b + 199)}),
            (std::vector<uint16_t>{5, 7, 6, 0}));

  Relaunch();
  EXPECT_EQ(Browsers(), (std::vector<WindowHandle>{first_, second_}));
  EXPECT_EQ(Text(first_, 0), "ブラウザ 1 [ A:\\T.TXT ]"_sj);
  EXPECT_EQ(Text(second_, 0), "ブラウザ 2 [ A:\\B.TXT ]"_sj);
  EXPECT_EQ(Swap(), file);  // left in place
  ActivateWindow(first_);
  RepaintScreen();
  EXPECT_EQ(FirstLine(), "L002");
  EXPECT_TRUE(Reversed(kColumn + 5, kFirstRow));
  // The file reads on, and the search string came back with the table.
  Press(first_, kDown);
  EXPECT_EQ(FirstLine(), "L003");
  Press(first_, kDown, kShift);
  EXPECT_TRUE(Reversed(kColumn + 5, kFirstRow + 1) && !Reversed(kColumn + 5, kFirstRow));
  // The table is the class's again: the next browser takes the third slot.
  EXPECT_EQ(Text(Open("A:\\B.TXT"), 0), "ブラウザ 3 [ A:\\B.TXT ]"_sj);
}

TEST_F(BrowserRestart, AFileChangedOrGoneMeanwhileIsToldOf) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    const char* text;
    bool stays;
  } cases[] = {
      {"changed", [](const std::string& p) { Rewrite(p, "NEW first\r\n"); }, "ファイルが変更されています"_sj, true},
      {"gone", [](const std::string& p) { std::filesystem::remove(p); }, "ファイルがオープン出来ません。クローズします。"_sj,
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SaveTwoAfresh();
    // The change falls between the save and the restart, so only the restore can notice it.
    k.change(A("T.TXT"));
    std::string caption, text;
    // Queued before Relaunch because the box opens while the states are being restored.
    NoteBox(&caption, &text);
    Relaunch();
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, "ブラウザ 1 [ A:\\T.TXT ]"_sj);
    EXPECT_EQ(text, k.text);
    // Only the browser whose file is gone closes; the other comes back as it was.
    EXPECT_EQ(Browsers().size(), k.stays ? 2u : 1u);
    if (!k.stays) continue;
    // Shown from its first line, and made the active window.
    EXPECT_EQ(GetActiveWindow(), first_);
    EXPECT_EQ(Cells(kColumn, kFirstRow, 10), "NEW first\x1F");
  }
}

TEST_F(BrowserRestart, ATableThatCannotBeReadClosesTheBrowsersItDoesNotName) {
  // An empty result stands for no file at all. One byte too few makes the whole table useless and
  // both browsers close, while extra bytes at the end are ignored.
  const struct {
    const char* name;
    std::function<std::string(std::string)> damage;
    size_t left;
  } cases[] = {
      {"missing", [](std::string) { return std::string(); }, 0},
      {"short", [](std::string f) { return f.substr(0, kBrowserSwapSize - 1); }, 0},
      {"a slot naming no live browser",
       [](std::string f) {
         // Overwrites the first slot with a handle of instance 20, which no restored browser has.
         // The first browser is then named nowhere and closes, and the second keeps its slot.
         Put32(reinterpret_cast<uint8_t*>(f.data()), static_cast<uint32_t>(MakeWindowHandle(CLS_TOOL_BROWSER, 20, 0)));
         return f;
       },
       1},
      {"bytes past the table", [](std::string f) { return f + "more"; }, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SaveTwoAfresh();
    const std::string damaged = k.damage(Swap());
    // Removed first, since the case without a file writes nothing in its place.
    std::filesystem::remove(A("WORK/BRZ.SWP"));
    if (!damaged.empty()) HostWrite(A("WORK/BRZ.SWP"), damaged);
    Relaunch();
    EXPECT_EQ(Browsers().size(), k.left);
    if (k.left == 1) {
      EXPECT_EQ(Browsers()[0], second_);
    }
  }
}

}  // namespace
