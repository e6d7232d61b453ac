#include "shell/folder_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/sjis.h"
#include "tests/shell/folder_input_fixture.h"

namespace {

using folderinput::g_rec;
using folderinput::TakeQueue;
using foldertest::g_boxes;

constexpr uint16_t kEnter = 0x0D, kEsc = 0x1B;

std::string Bytes(const std::string& s) {
  std::string out;
  char hex[4];
  for (unsigned char c : s) {
    std::snprintf(hex, sizeof hex, "%02X ", c);
    out += hex;
  }
  return out;
}

TEST(ParseFolderCommand, UpperCasesInPlaceAndSplitsAtTheFirstBlank) {
  const struct {
    const char* line;
    int32_t answer;
    const char* word;
    const char* rest;
  } cases[] = {
      {"dir *.txt", kWordDir, "DIR", "*.TXT"},
      {"a:", kWordDrive, "", "A:"},
      {"myprog /x", kWordProgram, "MYPROG", "/X"},
      {"copy a.txt  sub b", kWordCopy, "COPY", "A.TXT  SUB B"},
      {"Wcls", kWordWcls, "WCLS", ""},
      {"except", kWordExcept, "EXCEPT", ""},
      {"cdw ..", kWordCdw, "CDW", ".."},
      {"ab:", kWordProgram, "AB:", ""},
      {" dir", kWordProgram, "", "DIR"},
      {"dirs", kWordProgram, "DIRS", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    char line[kPathSize];
    std::strcpy(line, c.line);
    std::string word = "x", rest = "x";
    EXPECT_EQ(ParseFolderCommand(line, &word, &rest), c.answer);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(rest, c.rest);
  }
  // Trail bytes that read as "c" and "[" stay as they are.
  char line[kPathSize];
  std::strcpy(line, "cd ツール"_sj);
  std::string word, rest;
  EXPECT_EQ(ParseFolderCommand(line, &word, &rest), kWordCd);
  EXPECT_EQ(Bytes(rest), "83 63 81 5B 83 8B ");
}

TEST(CommandHistory, NewestFirstWithoutCopiesAndTenLinesAtMost) {
  CommandHistory history{};
  for (const char* line : {"L1", "L2", "L3", "L2"}) AddToHistory(history, line);
  // The line run again keeps its old place.
  EXPECT_STREQ(history[0].data(), "L3");
  EXPECT_STREQ(history[1].data(), "L2");
  EXPECT_STREQ(history[2].data(), "L1");
  EXPECT_EQ(history[3][0], '\0');
  for (int i = 4; i <= 11; ++i) AddToHistory(history, ("L" + std::to_string(i)).c_str());
  EXPECT_STREQ(history[0].data(), "L11");
  EXPECT_STREQ(history[9].data(), "L2");  // L1, the oldest, fell out
  // A shorter line over a longer one leaves nothing of the old one behind its zero.
  AddToHistory(history, "A");
  EXPECT_EQ(std::string(history[1].data(), kHistoryLineSize), "L11" + std::string(kHistoryLineSize - 3, '\0'));
  EXPECT_EQ(std::string(history[0].data(), kHistoryLineSize), "A" + std::string(kHistoryLineSize - 1, '\0'));
}

TEST(FolderTexts, CdAndCdwKeepThePatternAndTheMark) {
  const struct {
    const char* text;
    const char* arg;
    std::optional<std::string> want;
  } cases[] = {
      {"!C:\\WORK\\*.BAK", "\\", "!C:\\*.BAK"},
      {"C:\\WORK\\*.*", "\\DOC", "C:\\DOC\\*.*"},
      {"C:\\WORK\\*.*", "SUB", "C:\\WORK\\SUB\\*.*"},
      {"C:\\WORK\\*.TXT+*.DOC", "SUB", "C:\\WORK\\SUB\\*.TXT+*.DOC"},
      {"C:\\WORK\\*.*", "D:\\", "D:\\*.*"},
      {"!C:\\WORK\\*.BAK", "D:\\X", "!D:\\X\\*.BAK"},
      {"!C:\\WORK\\SUB\\*.TXT", "..", "!C:\\WORK\\*.TXT"},
      {"C:\\WORK\\*.*", "..", "C:\\*.*"},
      {"C:\\*.*", "..", std::nullopt},
      {"!C:\\*.BAK", "..", std::nullopt},
      // Trail bytes 5Ch are no separators: 予 is 97 5C, 表 95 5C.
      {"A:\\予定\\*.*"_sj, "..", "A:\\*.*"},
      {"A:\\表\\*.*"_sj, "SUB", "A:\\表\\SUB\\*.*"_sj},
      {"A:\\X\\表\\*.*"_sj, "..", "A:\\X\\*.*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.arg);
    EXPECT_EQ(ChangeDirText(c.text, c.arg), c.want);
  }
  EXPECT_EQ(ParentFolderText("!A:\\表\\*.TXT"_sj), "!A:\\*.TXT");
}

class CommandLineTest : public folderinput::FolderInputTest {
 protected:
  CommandLineTest() : FolderInputTest("CMD_INPUT=ON\r\n") {}
  static const CommandHistory& History() { return FolderState().history; }
};

TEST_F(CommandLineTest, TheFirstCharacterOpensTheLineAndEnterRunsIt) {
  ASSERT_TRUE(SlotOf(w_).view & kViewCommandLine);
  EXPECT_EQ(Status()[1], '*');
  EXPECT_EQ(StatusWidth(), 424);  // no history yet, so no history button
  const uint32_t style = GetWindowStyle(w_);
  Type("d");
  ASSERT_NE(Line(), kFailed);
  EXPECT_EQ(LineText(), "d");
  EXPECT_EQ(SlotOf(w_).edit_state, 0);
  EXPECT_EQ(GetWindowStyle(w_), style | 0x4);
  EXPECT_EQ(GetFocusControl(w_), Line());
  // Over the status line, short of the history button's place.
  const ControlRecord* c = FindControl(Line());
  EXPECT_EQ(std::vector<int>({c->x(), c->y(), c->w(), c->h()}), std::vector<int>({24, 224, 392, 16}));

  Run("ir *.txt");
  EXPECT_EQ(Line(), kFailed);
  EXPECT_EQ(SlotOf(w_).edit_state, 1);
  EXPECT_EQ(GetWindowStyle(w_), style);
  EXPECT_EQ(Text(w_), "A:\\W\\*.TXT");
  EXPECT_EQ(SlotOf(w_).item_count, 4);  // "..", SUB, A.TXT, B.TXT
  EXPECT_STREQ(History()[0].data(), "DIR *.TXT");
  // The first command of all brings the history button, and the status line makes room.
  EXPECT_NE(FindControlByNumber(w_, kHistoryButtonNumber), kFailed);
  EXPECT_EQ(SlotOf(w_).history_button, FindControlByNumber(w_, kHistoryButtonNumber));
  EXPECT_EQ(StatusWidth(), 400);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CommandLineTest, EscClosesTheLineThenSwitchesTheMode) {
  AddToHistory(FolderState().history, "OLD");
  Type("dir");
  Key(kEsc);
  EXPECT_EQ(Line(), kFailed);
  EXPECT_EQ(SlotOf(w_).edit_state, 2);
  EXPECT_EQ(Text(w_), "A:\\W\\*.*");
  EXPECT_STREQ(History()[0].data(), "OLD");
  EXPECT_EQ(GetWindowStyle(w_) & 0x4, 0u);

  // No edit open: the mode goes off, and with it the history button.
  Key(kEsc);
  EXPECT_FALSE(SlotOf(w_).view & kViewCommandLine);
  EXPECT_EQ(Status()[1], ' ');
  EXPECT_EQ(StatusWidth(), 424);
  // On again: the history has a line, so the button comes back.
  Key(kEsc);
  EXPECT_TRUE(SlotOf(w_).view & kViewCommandLine);
  EXPECT_EQ(Status()[1], '*');
  EXPECT_NE(FindControlByNumber(w_, kHistoryButtonNumber), kFailed);
  EXPECT_EQ(StatusWidth(), 400);
  // An empty line is neither run nor kept.
  Type(" ");
  Key(0x08);  // the blank taken out again leaves nothing
  EXPECT_EQ(LineText(), "");
  Key(kEnter);
  EXPECT_EQ(Line(), kFailed);
  EXPECT_STREQ(History()[0].data(), "OLD");
}

TEST_F(CommandLineTest, TheHistoryGoesToComLst) {
  for (int i = 1; i <= 11; ++i) Run("dir *." + std::to_string(i));
  Run("dir *.5");
  ASSERT_EQ(SendToClass(CLS_FOLDER, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  const std::string file = DosRead("A:\\WORK\\COM.LST");
  ASSERT_EQ(file.size(), 1290u);
  EXPECT_EQ(file.substr(0, 129), "DIR *.11" + std::string(121, '\0'));
  EXPECT_EQ(file.substr(129 * 9, 129), "DIR *.2" + std::string(122, '\0'));
  EXPECT_EQ(file.substr(129 * 6, 7), "DIR *.5");
}

TEST_F(CommandLineTest, AHistoryLineComesWholeIntoTheLine) {
  // 100 bytes with double-byte characters: posted as keys they would fill the queue.
  std::string text = "echo ";
  while (text.size() + 2 <= 100) text += "漢"_sj;
  text.resize(100, 'x');
  TakeQueue();
  ASSERT_EQ(SendMessage(w_, MENU_COMMAND, kMenuCommandText, PtrToLParam(text.c_str())), kDone);
  EXPECT_EQ(LineText(), text);
  EXPECT_EQ(SlotOf(w_).edit_state, 0);
  EXPECT_TRUE(TakeQueue().empty());
  // With the line open its text is replaced.
  SendMessage(w_, MENU_COMMAND, kMenuCommandText, PtrToLParam("dir *.bak"));
  EXPECT_EQ(LineText(), "dir *.bak");
  Key(kEnter);
  EXPECT_EQ(Text(w_), "A:\\W\\*.BAK");
}

TEST_F(CommandLineTest, ADoubleByteFirstCharacterOpensTheLineWhole) {
  const std::string kanji = "表"_sj;
  Key(static_cast<uint8_t>(kanji[0]));
  EXPECT_EQ(LineText(), "");
  Key(static_cast<uint8_t>(kanji[1]));
  EXPECT_EQ(LineText(), kanji);
}

TEST_F(CommandLineTest, TheWordsOnFilesAndDirectories) {
  using Names = std::vector<std::string>;
  const struct {
    const char* line;
    Names w;    // then A:\W holds these
    Names sub;  // and A:\W\SUB these
  } cases[] = {
      {"copy *.txt sub", {"A.TXT", "B.TXT", "C.BAK", "D.TMP", "E.TMP", "SUB"}, {"A.TXT", "B.TXT"}},
      {"del sub\\a.txt", {"A.TXT", "B.TXT", "C.BAK", "D.TMP", "E.TMP", "SUB"}, {"B.TXT"}},
      {"del *.tmp", {"A.TXT", "B.TXT", "C.BAK", "SUB"}, {"B.TXT"}},
      {"ren c.bak c.old", {"A.TXT", "B.TXT", "C.OLD", "SUB"}, {"B.TXT"}},
      {"md new", {"A.TXT", "B.TXT", "C.OLD", "NEW", "SUB"}, {"B.TXT"}},
      {"copy a:\\w\\a.txt \\w\\new", {"A.TXT", "B.TXT", "C.OLD", "NEW", "SUB"}, {"B.TXT"}},
      {"rd new", {"A.TXT", "B.TXT", "C.OLD", "NEW", "SUB"}, {"B.TXT"}},  // not empty
      {"del new\\*.*", {"A.TXT", "B.TXT", "C.OLD", "NEW", "SUB"}, {"B.TXT"}},
      {"rd new", {"A.TXT", "B.TXT", "C.OLD", "SUB"}, {"B.TXT"}},
      {"copy b.txt sub\\c.txt", {"A.TXT", "B.TXT", "C.OLD", "SUB"}, {"B.TXT", "C.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Run(c.line);
    EXPECT_EQ(Entries("A:\\W\\*.*"), c.w);
    EXPECT_EQ(Entries("A:\\W\\SUB\\*.*"), c.sub);
    // The folder was read again: its entries and "..".
    EXPECT_EQ(SlotOf(w_).item_count, static_cast<int16_t>(c.w.size() + 1));
  }
  EXPECT_EQ(DosRead("A:\\W\\SUB\\B.TXT"), "B.TXT");
  EXPECT_EQ(DosRead("A:\\W\\SUB\\C.TXT"), "B.TXT");
  EXPECT_TRUE(g_boxes.empty());
}

// Nothing lost and nothing cut: each refusal shows its box and leaves the files as they were.
TEST_F(CommandLineTest, RefusedWordsSayWhyAndChangeNothing) {
  const std::string deep = "cd " + std::string(60, 'X') + "\\" + std::string(60, 'Y');
  const struct {
    std::string line;
    std::vector<std::string> boxes;
  } cases[] = {
      // Without a target every file would be copied onto itself: the first is refused.
      {"copy *.txt", {"Error|Cannot Copy File Onto Itself"}},
      {"ren a.txt b.txt", {"名前変更|ファイル名が重複しているか、存在しません"_sj}},
      {"ren none.txt z.txt", {"名前変更|ファイル名が重複しているか、存在しません"_sj}},
      {"cd none", {"フォルダー|パスが存在しません"_sj}},
      // A folder text past 128 bytes is not cut into another folder.
      {deep, {"フォルダー|パスが存在しません"_sj}},
      {"cdw" + deep.substr(2), {"フォルダー|パスが存在しません"_sj}},
      {"md " + std::string(130, 'M'), {}},
      // A drive without a current directory gives its root, and the folder says it is not
      // ready; a "drive" that is no letter is none.
      {"q:", {"フォルダー|ドライブの準備が出来ていません"_sj}},
      {"1:", {}},
      {"cd ..", {}},  // at A:\W the parent is A:\, so it goes there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    g_boxes.clear();
    ASSERT_EQ(SendMessage(w_, MENU_COMMAND, kMenuCommandText, PtrToLParam(c.line.c_str())), kDone);
    Key(kEnter);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Entries("A:\\W\\*.*"), (std::vector<std::string>{"A.TXT", "B.TXT", "C.BAK", "D.TMP", "E.TMP", "SUB"}));
    EXPECT_EQ(DosRead("A:\\W\\A.TXT"), "A.TXT");
  }
  EXPECT_EQ(Text(w_), "A:\\*.*");
  Run("cd ..");  // at the root: nothing
  EXPECT_EQ(Text(w_), "A:\\*.*");
  EXPECT_EQ(FindFolderSlot(w_), 1);
}

TEST_F(CommandLineTest, WordsOnTheFolderAndTheWindow) {
  ASSERT_EQ(dos::ChangeDir("A:\\DOC"), dos::kOk);
  const struct {
    const char* line;
    const char* text;  // the folder's text afterwards
  } cases[] = {
      {"except *.bak", "!A:\\W\\*.BAK"},
      {"cd sub", "!A:\\W\\SUB\\*.BAK"},
      {"cd \\", "!A:\\*.BAK"},
      {"cd a:\\w", "!A:\\W\\*.BAK"},
      {"dir", "A:\\W\\*.*"},
      {"dir *.txt+*.tmp", "A:\\W\\*.TXT+*.TMP"},
      {"except", "!A:\\W\\*.*"},
      {"cd ..", "!A:\\*.*"},
      {"cd w", "!A:\\W\\*.*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Run(c.line);
    EXPECT_EQ(Text(w_), c.text);
  }
  // The drive word goes to the drive's current directory, DOS's own: A:\W, which the folder
  // made current, keeping the mark and the pattern.
  Run("cd \\doc");
  ASSERT_EQ(Text(w_), "!A:\\DOC\\*.*");
  ASSERT_EQ(dos::ChangeDir("A:\\W\\SUB"), dos::kOk);
  Run("a:");
  EXPECT_EQ(Text(w_), "!A:\\W\\SUB\\*.*");
  EXPECT_TRUE(g_boxes.empty());

  // CDW opens its own window from the command line's corner, in this window's order.
  GetFolderSlot(FindFolderSlot(w_)).sort = 3;
  Run("cdw ..");
  const WindowHandle other = GetActiveWindow();
  ASSERT_NE(other, w_);
  EXPECT_EQ(Text(other), "!A:\\W\\*.*");
  EXPECT_EQ(SlotOf(other).sort, 3);
  EXPECT_EQ(Text(w_), "!A:\\W\\SUB\\*.*");

  // WCLS and ICON post to the window; TYPE opens the browser on the folder's file.
  ActivateWindow(w_);
  ASSERT_EQ(GetActiveWindow(), w_);
  TakeQueue();
  const std::string self = std::to_string(w_);
  Run("wcls");
  EXPECT_EQ(TakeQueue(), std::vector<std::string>{self + " 13 0"});
  Run("icon");
  ASSERT_NE(FindControlByNumber(w_, kIconiseButtonNumber), kFailed);
  const std::string iconise = std::to_string(FindControlByNumber(w_, kIconiseButtonNumber));
  EXPECT_EQ(TakeQueue(), std::vector<std::string>{self + " " + std::to_string(CTL_CLICKED) + " " + iconise});
  Run("type readme.txt");
  EXPECT_EQ(g_rec.browsed, "A:\\W\\SUB\\README.TXT");
}

TEST_F(CommandLineTest, AnyOtherLineIsLaunchedWithTheWholeLineAsItsFile) {
  Run("echo 50%");
  ASSERT_TRUE(g_rec.launch);
  EXPECT_STREQ(g_rec.launch->directory, "A:\\W\\");
  EXPECT_STREQ(g_rec.launch->program, "");
  EXPECT_STREQ(g_rec.launch->file, "ECHO 50%");
  // The return zoom comes back to the command line's corner.
  EXPECT_EQ(FolderState().zoom_x, 24);
  EXPECT_EQ(FolderState().zoom_y, 224);
  EXPECT_STREQ(History()[0].data(), "ECHO 50%");
}

TEST_F(CommandLineTest, DustMovesTheFolderFilesThatMatch) {
  Run("dust *.tmp");
  EXPECT_EQ(Entries("A:\\W\\*.*"), (std::vector<std::string>{"A.TXT", "B.TXT", "C.BAK", "SUB"}));
  EXPECT_EQ(Entries("A:\\DUST\\*.*").size(), 2u);
  EXPECT_EQ(SlotOf(w_).item_count, 5);
}

}  // namespace
