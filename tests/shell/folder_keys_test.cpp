/*
 * Drives a folder window by keys sent through RouteKeyEvent and checks what each key leaves
 * behind: cursor, scroll position and selection in the window's slot, the window text, recorded
 * launches and boxes, and messages. Posted messages stay in the queue until TakeQueue reads them,
 * so a posted command is seen but not carried out, while sent ones pass a probe that records them.
 * The recorders and FolderState() are shared globals, so a test clears what it is about to check.
 * A second fixture turns command-line mode on, where the same letters become typed text, and a
 * last test holds the help file against the command parser.
 */
#include "shell/folder_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/sjis.h"
#include "shell/folder_view.h"
#include "tests/shell/folder_input_fixture.h"

namespace {

using folderinput::g_rec;
using folderinput::TakeQueue;
using foldertest::g_boxes;

constexpr uint16_t kShift = 0x01;

class FolderKeysTest : public folderinput::FolderInputTest {
 protected:
  FolderKeysTest() : FolderInputTest("") {}

  FolderSlot& Slot() const { return GetFolderSlot(FindFolderSlot(w_)); }
  // The index of the item of that 8.3 name, or -1.
  int IndexOf(const char* name) const {
    // Looking the item up by name keeps the tests independent of the list's sort order. The walk
    // ends at the first index the list refuses.
    FileItemInfo item;
    for (int n = 0; GetFileItemShort(Slot().list, n, &item) == 0; ++n)
      if (std::strcmp(item.name, name) == 0) return n;
    return -1;
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (int n = 0; n < Slot().item_count; ++n)
      if (GetItemSelected(Slot().list, n) == 1) out.push_back(n);
    return out;
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void Open(const char* text) {
    SetFolderPath(w_, text);
    ASSERT_EQ(Text(w_), text);
  }
};

TEST_F(FolderKeysTest, TheCursorStepsAndScrollsAsFarAsTheItemsGo) {
  dos::MakeDir("A:\\MANY");
  MakeFiles("A:\\MANY", 30);
  Open("A:\\MANY\\*.*");
  const int slot = FindFolderSlot(w_);
  // 424 by 232 is the size the folder window opens with. Columns and rows worked out for another
  // size would not describe the view that the keys scroll.
  const int cols = GetFolderColumns(slot, 424), rows = GetFolderRows(slot, 232);
  const int n = Slot().item_count;  // ".." and 30 files
  ASSERT_EQ(cols, 3);
  ASSERT_EQ(n, 31);
  // Keeps items beyond the view for the scrolling cases. With 3 columns and 31 items it holds for
  // up to 8 rows.
  ASSERT_GT(n, cols * (rows + 2));
  const int view = rows * cols;
  // A step adds or takes 1 or cols and is held within 0 and n - 1: Down from -1 gives 2, Up from 2
  // gives 0, and Down from 29 gives 30 rather than 32. Moving forwards out of the view puts the
  // new item's row at the top. Moving backwards out of it puts that row at the bottom: Up from 25
  // lands on 22 in row 7, so the first row becomes 7 - rows + 1, or 0 where that would be
  // negative.
  const struct {
    const char* name;
    int cursor, first, row_offset;
    uint16_t key;
    int want_cursor, want_first;
  } cases[] = {
      {"first Right", -1, 0, 0, kFolderKeyRight, 0, 0},
      {"first Down", -1, 0, 0, kFolderKeyDown, cols - 1, 0},
      {"first Left", -1, 0, 0, kFolderKeyLeft, 0, 0},
      {"Up from 2", 2, 0, 0, kFolderKeyUp, 0, 0},
      {"Left at 0", 0, 0, 0, kFolderKeyLeft, 0, 0},
      {"Right past the view", view - 1, 0, 0, kFolderKeyRight, view, view},
      {"Down on the last row", n - 2, n - 1 - view + 1, 0, kFolderKeyDown, n - 1, n - 1 - view + 1},
      {"Down at the last item", n - 1, n - view, 0, kFolderKeyDown, n - 1, n - view},
      // Backwards the view reaches one item further than forwards.
      {"Left onto the item after the view", cols + view + 1, cols, 0, kFolderKeyLeft, cols + view, cols},
      {"Right onto the item after the view", cols + view - 1, cols, 0, kFolderKeyRight, cols + view, cols + view},
      {"Up above the view", 2 * cols, 2 * cols, 0, kFolderKeyUp, cols, std::max(0, (2 - rows) * cols)},
      {"Up far below the view", 8 * cols + 1, 0, 0, kFolderKeyUp, 7 * cols + 1, (7 - rows + 1) * cols},
      {"Right in view with a row offset", 0, 0, 2, kFolderKeyRight, 1, 0},
  };
  // Each case writes its whole starting state into the slot, so no case depends on the one before.
  // The row offset must end at 0 even where the first item stays put.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Slot().cursor_item = static_cast<int16_t>(c.cursor);
    Slot().first_item = static_cast<int16_t>(c.first);
    Slot().row_offset = static_cast<int16_t>(c.row_offset);
    Key(c.key);
    EXPECT_EQ(Slot().cursor_item, c.want_cursor);
    EXPECT_EQ(Slot().first_item, c.want_first);
    EXPECT_EQ(Slot().row_offset, 0);
  }
  // While an edit is open the arrows belong to it.
  Slot().edit_state = 0;
  Slot().cursor_item = 4;
  for (uint16_t key : {kFolderKeyRight, kFolderKeyDown, kFolderKeyLeft, kFolderKeyUp}) Key(key);
  EXPECT_EQ(Slot().cursor_item, 4);
}

TEST_F(FolderKeysTest, SpaceFlipsTheCursorItemAndMovesOn) {
  Key(kFolderKeySpace);  // no cursor: nothing selected, the cursor on item 0
  EXPECT_EQ(Slot().cursor_item, 0);
  EXPECT_TRUE(Selected().empty());
  // Flips item 0 and steps to 1; the SHIFT press after it flips 1 as well, keeps 0 and steps to 2.
  Key(kFolderKeySpace);
  Key(kFolderKeySpace | 0, kShift);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Slot().cursor_item, 2);
  Key(kFolderKeySpace);  // without SHIFT the others are cleared
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  // The last press moved the cursor on to 3. Put back on the selected item 2, SPACE with SHIFT
  // takes that selection away.
  Slot().cursor_item = 2;
  Key(kFolderKeySpace, kShift);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(FolderKeysTest, EnterOpensTheCursorItem) {
  // The third line of a group file decides what ENTER does: a path with a pattern becomes the
  // folder's text, while "EDIT FOO" is launched as a program.
  DosWriteFile("A:\\W\\DOCS.PGP", "Docs\r\nD.ICO\r\nA:\\DOC\\*.TXT\r\n");
  DosWriteFile("A:\\W\\ED.PGP", "Editor\r\nE.ICO\r\nEDIT FOO\r\n");
  DosWriteFile("A:\\W\\SUB\\X.TXT", "x");
  const struct {
    const char* text;
    const char* item;
    const char* want;
  } cases[] = {
      {"!A:\\W\\*.BAK", "SUB", "!A:\\W\\SUB\\*.BAK"},
      {"!A:\\W\\SUB\\*.TXT", "..", "!A:\\W\\*.TXT"},
      // A group's target replaces the whole text, the mark too.
      {"!A:\\W\\*.BAK", "DOCS.PGP", "A:\\DOC\\*.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.item);
    Open(c.text);
    Slot().cursor_item = static_cast<int16_t>(IndexOf(c.item));
    ASSERT_GE(Slot().cursor_item, 0);
    Key(kFolderKeyEnter);
    EXPECT_EQ(Text(w_), c.want);
  }
  EXPECT_FALSE(g_rec.launch);

  // A file is launched from the cursor's cell: item 4 is the second row's second cell.
  Open("A:\\W\\*.*");
  // The zoom point below is worked out for index 4. In a view of 3 columns that is row 1, column
  // 1, giving x = 16 + 4 + 13 * 12 = 176 and y = 16 + 8 * 8 = 80.
  ASSERT_EQ(IndexOf("D.TMP"), 4);
  Slot().cursor_item = 4;
  Key(kFolderKeyEnter);
  ASSERT_TRUE(g_rec.launch);
  EXPECT_STREQ(g_rec.launch->directory, "A:\\W\\");
  EXPECT_STREQ(g_rec.launch->program, "");
  EXPECT_STREQ(g_rec.launch->file, "D.TMP");
  EXPECT_EQ(FolderState().zoom_x, 16 + 4 + 13 * (8 + 4));
  EXPECT_EQ(FolderState().zoom_y, 16 + 8 * (2 + 6));
  // A group that stands for a command runs it from its own directory.
  Slot().cursor_item = static_cast<int16_t>(IndexOf("ED.PGP"));
  // The recorder still holds the launch of D.TMP, so the changed program and the emptied directory
  // and file show that a new launch replaced it.
  Key(kFolderKeyEnter);
  EXPECT_STREQ(g_rec.launch->directory, "");
  EXPECT_STREQ(g_rec.launch->program, "EDIT FOO");
  EXPECT_STREQ(g_rec.launch->file, "");
  // Without a cursor nothing opens.
  g_rec.launch.reset();
  Slot().cursor_item = -1;
  Key(kFolderKeyEnter);
  EXPECT_FALSE(g_rec.launch);
  EXPECT_EQ(Text(w_), "A:\\W\\*.*");
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FolderKeysTest, BackspaceGoesToTheParentAndAtARootReadsTheFolderAgain) {
  Open("!A:\\W\\SUB\\*.TXT");
  Key(kFolderKeyBackspace);
  EXPECT_EQ(Text(w_), "!A:\\W\\*.TXT");
  Key(kFolderKeyBackspace);
  EXPECT_EQ(Text(w_), "!A:\\*.TXT");
  // Counted only after the text has reached the root. The text excludes *.TXT, so NEW.BAK is
  // listed once the folder is read again, and the count grows by exactly one.
  const int16_t before = Slot().item_count;
  DosWriteFile("A:\\NEW.BAK", "");
  Key(kFolderKeyBackspace);
  EXPECT_EQ(Text(w_), "!A:\\*.TXT");
  EXPECT_EQ(Slot().item_count, before + 1);
}

TEST_F(FolderKeysTest, LettersAndTheOtherKeysOfTheWindow) {
  const std::string self = std::to_string(w_);
  // The menu's point is the window's corner (16, 16) plus 64 and 32. The display-file menu's is
  // the right edge less 24, 16 + 424 - 24 = 416, at the window's top.
  const std::string menu = "menu " + self + " 80 48 " + std::to_string(Rec(w_).background);
  const std::string display = "display " + self + " 416 16 ";
  // The queued column holds posted messages, sent those the probe saw on their way to the window,
  // and calls the late calls. A command that changed from posted to sent would move from one
  // column to another and fail.
  const struct {
    uint16_t key, shift;
    std::vector<std::string> queued, sent, calls;
  } cases[] = {
      {'b', 0, {self + " " + std::to_string(FOLDER_BROWSE) + " 0"}, {}, {}},
      {'E', 0, {self + " " + std::to_string(FOLDER_EDIT) + " 0"}, {}, {}},
      {'d', 0, {}, {std::to_string(FOLDER_DELETE) + " 0"}, {}},
      {kFolderKeyDel, 0, {}, {std::to_string(FOLDER_DELETE) + " 0"}, {}},
      {'f', 0, {}, {}, {menu}},
      {'S', kShift, {}, {}, {display + "1"}},
      {'s', 0, {}, {}, {display + "0"}},
      {'k', 0, {}, {}, {"new folder " + self}},
      {'I', 0, {self + " " + std::to_string(CTL_CLICKED) + " " + std::to_string(FindControlByNumber(w_, kIconiseButtonNumber))}, {}, {}},
      {'r', 0, {self + " " + std::to_string(CTL_CLICKED) + " " + std::to_string(FindControlByNumber(w_, kInvertButtonNumber))}, {}, {}},
      {'w', 0, {self + " 13 0"}, {}, {}},
      {'z', 0, {}, {}, {}},
      {'1', 0, {}, {}, {}},
      {kFolderKeyHomeClr, 0, {}, {}, {}},
  };
  // The table has already used these two handles. Without the checks a missing button would put
  // the failure value into the expected text.
  ASSERT_NE(FindControlByNumber(w_, kIconiseButtonNumber), kFailed);
  ASSERT_NE(FindControlByNumber(w_, kInvertButtonNumber), kFailed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    TakeQueue();
    g_rec.messages.clear();
    g_rec.calls.clear();
    // The recorder of the new-folder call writes down menu_target, so clearing it proves that the
    // K key sets it to this window before calling.
    FolderState().menu_target = 0;
    Key(c.key, c.shift);
    EXPECT_EQ(TakeQueue(), c.queued);
    EXPECT_EQ(g_rec.messages, c.sent);
    EXPECT_EQ(g_rec.calls, c.calls);
  }
  EXPECT_TRUE(g_boxes.empty());
  Key(kFolderKeyHelp);
  EXPECT_EQ(g_rec.browsed, "A:\\folder.hlp");
}

TEST_F(FolderKeysTest, LChangesToTheDriveTyped) {
  MapDrive('B');
  dos::MakeDir("B:\\X");
  // Gives drive B: a current directory other than its root, which is where the answer "b" must
  // lead.
  ASSERT_EQ(dos::ChangeDir("B:\\X"), dos::kOk);
  Open("!A:\\W\\*.BAK");
  // The window is not reopened between cases, so their order matters: the text expected after "q"
  // is the one that "A:" left. The "!" and the pattern are carried from drive to drive.
  const struct {
    const char* answer;
    const char* text;
    std::vector<std::string> boxes;
  } cases[] = {
      {"b", "!B:\\X\\*.BAK", {}},
      {"1", "!B:\\X\\*.BAK", {}},
      {"A:", "!A:\\W\\*.BAK", {}},
      // No current directory: the drive's root, so that the folder says it is not ready.
      {"q", "!A:\\W\\*.BAK", {"フォルダー|ドライブの準備が出来ていません"_sj}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g_boxes.clear();
    g_rec.answers = {c.answer};
    Key('L');
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes[0].caption + "|" + g_boxes[0].text, "ドライブ変更|ドライブ名を入力してください"_sj);
    EXPECT_EQ(g_boxes[0].flags, 0x19);
    // The first box is the prompt itself; what remains are the boxes the folder raised after the
    // answer.
    g_boxes.erase(g_boxes.begin());
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Text(w_), c.text);
  }
  // Cancelled: nothing.
  g_boxes.clear();
  // The scripted box used up the last answer, so this prompt is cancelled.
  Key('l');
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(Text(w_), "!A:\\W\\*.BAK");
}

TEST_F(FolderKeysTest, COfOneItemAsksForItsTargetAndNeverCopiesItOntoItself) {
  SetItemSelected(Slot().list, IndexOf("A.TXT"), 1);
  g_rec.answers = {""};
  Key('c');
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"ファイル複写|コピー元：A:\\W\\A.TXT"_sj, "Error|Cannot Copy File Onto Itself"}));
  EXPECT_EQ(g_boxes[0].flags, 0x19);
  // A refused copy must leave the source's contents as they were.
  EXPECT_EQ(DosRead("A:\\W\\A.TXT"), "A.TXT");
  g_boxes.clear();
  g_rec.answers = {"A:\\W\\SUB\\"};
  Key('C');
  EXPECT_EQ(DosRead("A:\\W\\SUB\\A.TXT"), "A.TXT");
  EXPECT_EQ(Boxes().size(), 1u);
  // A directory is made at the target and its tree copied into it.
  DosWriteFile("A:\\W\\SUB\\DEEP.TXT", "deep");
  // A.TXT has to be deselected first: with SUB it would make two selected items, and C would open
  // the dialog instead of asking for a target.
  SetItemSelected(Slot().list, IndexOf("A.TXT"), 0);
  SetItemSelected(Slot().list, IndexOf("SUB"), 1);
  g_rec.answers = {"A:\\COPY"};
  Key('c');
  EXPECT_EQ(DosRead("A:\\COPY\\DEEP.TXT"), "deep");
  // Two selected: the copy dialog, on this window. An event source of the test's closes it
  // from inside its loop.
  SetItemSelected(Slot().list, IndexOf("B.TXT"), 1);
  FolderState().menu_target = 0;
  g_boxes.clear();
  // Static so that the captureless handler below can reach it. It outlives the test body, hence
  // the reset on the next line for a repeated run.
  static int16_t dialog_class;
  dialog_class = 0;
  // Registered last, so it sees each EVT_GET before the real event queue. It passes everything on
  // until a dialog is active, then hands out one MSG_DESTROY for that dialog; the recorded class
  // stops it from doing so again.
  RegisterClassProc(SVC_INPUT, -1, [](MessageFrame f) {
    const WindowHandle active = GetActiveWindow();
    if (f.message != EVT_GET || dialog_class != 0 || HandleClass(active) != CLS_DIALOG) return kPassOn;
    dialog_class = HandleClass(active);
    *LParamToPtr<EventRecord>(f.lparam) = EventRecord{kDeliverToWindow, active, MSG_DESTROY, 0, 0};
    return kDone;
  });
  Key('c');
  EXPECT_EQ(dialog_class, CLS_DIALOG);
  EXPECT_EQ(FolderState().menu_target, w_);
  EXPECT_TRUE(g_boxes.empty());
}

class CommandModeKeysTest : public folderinput::FolderInputTest {
 protected:
  CommandModeKeysTest() : FolderInputTest("CMD_INPUT=ON\r\n") {}
};

// The first ESC closes the line and the second turns the mode off for this window. After that "w"
// posts message 13, as it does in a folder without the mode.
TEST_F(CommandModeKeysTest, LettersOpenTheCommandLineUntilTheModeIsOff) {
  TakeQueue();
  Key('w');
  EXPECT_EQ(LineText(), "w");
  EXPECT_TRUE(TakeQueue().empty());
  // The line's own keys: Backspace takes the letter out, not the folder to its parent.
  Key(kFolderKeyBackspace);
  EXPECT_EQ(LineText(), "");
  EXPECT_EQ(Text(w_), "A:\\W\\*.*");
  Key(kFolderKeyEsc);
  EXPECT_EQ(Line(), kFailed);
  Key(kFolderKeyEsc);
  ASSERT_FALSE(GetFolderSlot(FindFolderSlot(w_)).view & kViewCommandLine);
  Key('w');
  EXPECT_EQ(Line(), kFailed);
  EXPECT_EQ(TakeQueue(), std::vector<std::string>{std::to_string(w_) + " 13 0"});
}

// HOME/CLR carries no character: in command-line mode the line opens empty, and what is typed
// next is the whole text.
TEST_F(CommandModeKeysTest, HomeClrOpensAnEmptyLine) {
  Key(kFolderKeyHomeClr);
  // An empty text alone would not prove that a line is open, so the handle is checked first.
  ASSERT_NE(Line(), kFailed);
  EXPECT_EQ(LineText(), "");
  Type("dir");
  EXPECT_EQ(LineText(), "dir");
}

// The help that HELP opens is one browser block of Shift-JIS lines, and names every word the
// command line knows.
TEST(FolderHelp, OneBlockOfLinesThatNamesEveryCommandWord) {
  // Read as binary so that the carriage returns checked below reach the test unchanged.
  std::ifstream in(std::string(NAVORA_SOURCE_DIR) + "/dist/NAVORA/" + kFolderHelpName, std::ios::binary);
  const std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(help.empty());
  EXPECT_LT(help.size(), 3000u);
  for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
    EXPECT_EQ(help[at - 1], '\r') << at;
  // Each word must be one the parser does not take for a program and must start a help line after
  // two blanks. The blank searched for behind it keeps CD from being satisfied by the line for
  // CDW.
  for (const char* word : {"COPY", "DEL", "REN", "TYPE", "DIR", "CD", "MD", "RD", "CDW", "DUST", "EXCEPT", "WCLS", "ICON"}) {
    char line[kPathSize];
    std::snprintf(line, sizeof line, "%s x", word);
    std::string parsed, rest;
    EXPECT_NE(ParseFolderCommand(line, &parsed, &rest), kWordProgram) << word;
    EXPECT_NE(help.find("\r\n  " + std::string(word) + " "), std::string::npos) << word;
  }
}

}  // namespace
