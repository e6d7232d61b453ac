// The group-file editor: the names group files are stored under, their bytes and how folders
// list them, loading one back, drops, MKFOL.SWP with the folder the editor acts on; and the
// folder menu's new folder.
#include "shell/group_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sjis.h"
#include "shell/file_lists.h"
#include "shell/late_calls.h"
#include "tests/shell/editor_fixture.h"

namespace {

using foldertest::g_answers;
using foldertest::g_boxes;
using foldertest::g_input;
using Strings = std::vector<std::string>;

// Control numbers of the editor. Control n is kept in slots[n - 1], and slots[6] behind them holds
// the folder the editor acts on.
constexpr uint8_t kName = 1, kComment = 2, kIcon = 3, kTarget = 4, kRegister = 5, kEnd = 6;

// The limit counts Shift-JIS bytes, not characters. ツール集 is four characters of two bytes and fills
// the eight exactly, while a half-width ｱ takes one byte. Letters are raised to upper case and the
// cut is at the first dot.
TEST(GroupFileName, IsCutAtTheDotAndToEightBytesOfWholeCharacters) {
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"TOOLS.TXT", "TOOLS.PGP"},
      {"MENU", "MENU.PGP"},
      {"ABCDEFGHIJ", "ABCDEFGH.PGP"},
      {"ツール集合体"_sj, "ツール集.PGP"_sj},
      {"ABCDEFGツ"_sj, "ABCDEFG.PGP"},  // the ninth byte would halve ツ
      {"tools.a.b", "TOOLS.PGP"},
      {"ｱｲ.txt"_sj, "ｱｲ.PGP"_sj},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupFileName(c.typed), c.stored) << c.typed;
}

class GroupWindow : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    dos::MakeDir("A:\\DOC");
    // The folder is opened first because the editor binds itself to the folder that is the menu
    // target when it opens.
    folder_ = OpenFolder("A:\\DOC\\*.*");
    ASSERT_NE(folder_, -1);
    Open();
  }
  // Drain handles the queued messages before the window is checked. When this is called from a
  // test body, a failed ASSERT leaves just this helper and the test goes on.
  void Open() {
    ASSERT_EQ(CallLate(LateCall::kOpenGroupWindow), 0);
    Drain();
    ASSERT_TRUE(WindowLives(S().window, CLS_GROUP_FILE));
  }
  static EditorState& S() { return GroupState(); }
  static WindowHandle C(int n) { return Slot(S(), n); }

  static void Fill(const std::string& name, const std::string& comment, const std::string& icon,
                   const std::string& target) {
    SetControlText(C(kName), name.c_str());
    SetControlText(C(kComment), comment.c_str());
    SetControlText(C(kIcon), icon.c_str());
    SetControlText(C(kTarget), target.c_str());
  }
  // The folder window's items: name (the comment of a group), attribute and target.
  Strings Listed() const {
    // The folder must still be open, as FindFolderSlot gives -1 for a closed one. A missing list
    // yields an empty result.
    Strings out;
    const FileList* list = GetFileList(GetFolderSlot(FindFolderSlot(folder_)).list);
    for (int i = 0; list && i < list->count; ++i) {
      FileItemInfo info;
      GetFileItem(GetFolderSlot(FindFolderSlot(folder_)).list, i, &info);
      char attribute[8];
      std::snprintf(attribute, sizeof attribute, "%02X", info.attribute);
      out.push_back(std::string(info.name) + " " + attribute + " " + info.program);
    }
    return out;
  }

  WindowHandle folder_ = -1;
};

TEST_F(GroupWindow, OpensOnItsFolderWithItsGroupFilesAndIcons) {
  const WindowRecord* rec = WindowRecordOf(S().window);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ((std::vector<int16_t>{rec->x, rec->y, rec->w, rec->h}), (std::vector<int16_t>{128, 80, 304, 232}));
  char caption[32] = "";
  GetWindowText(S().window, 0, caption, sizeof caption);
  EXPECT_STREQ(caption, "グループファイル作成"_sj);
  // The folder sits behind the six controls in the same array, so it is saved and restored along
  // with them.
  EXPECT_EQ(S().slots[6], folder_);
  EXPECT_EQ(S().ready, 1);
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kName);
  EXPECT_EQ(Items(C(kName)), Strings{});
  EXPECT_EQ(Items(C(kIcon)), (Strings{"APL.ICO", "FOLDER.ICO", "HDD.ICO", "TXT.ICO"}));
  EXPECT_EQ(FindControl(C(kRegister))->x(), 128 + 40);
  EXPECT_EQ(FindControl(C(kEnd))->x(), 128 + 200);
  EXPECT_EQ(FindControl(C(kEnd))->y(), 80 + 232 - 32);
  // Opening again, even from another folder, brings the same editor on the same folder.
  FolderState().menu_target = desktop_;
  // The menu target now names the desktop, yet the count stays 1 and the folder unchanged: an open
  // editor is never bound to another folder.
  CallLate(LateCall::kOpenGroupWindow);
  EXPECT_EQ(S().open_count, 1);
  EXPECT_EQ(S().slots[6], folder_);
}

TEST_F(GroupWindow, RegisteringWritesTheThreeLinesAndTheFolderListsTheGroup) {
  HostWrite(A("DOC/NOTE.TXT"), "n");
  // The typed name goes through GroupFileName, so tools.txt is stored as TOOLS.PGP. The file holds
  // comment, icon and target, one to a line.
  Fill("tools.txt", "ドキュメント"_sj, "APL.ICO", "A:\\DOC\\*.TXT+*.DOC");
  Press(S(), kRegister);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(HostRead(A("DOC/TOOLS.PGP")), "ドキュメント\r\nAPL.ICO\r\nA:\\DOC\\*.TXT+*.DOC\r\n"_sj);
  // The folder was read again: a wildcard target makes a folder-like item (90h).
  EXPECT_EQ(Listed(), (Strings{".. 10 ", "NOTE.TXT 20 ", "ドキュメント 90 A:\\DOC\\*.TXT+*.DOC"_sj}));
  // The editor's list holds the new file, chosen, and the fields came back from it.
  EXPECT_EQ(Items(C(kName)), Strings{"TOOLS.PGP"});
  EXPECT_EQ(Text(C(kName)), "TOOLS.PGP");
  EXPECT_EQ(Text(C(kComment)), "ドキュメント"_sj);
  EXPECT_EQ(Text(C(kIcon)), "APL.ICO");
  EXPECT_EQ(Text(C(kTarget)), "A:\\DOC\\*.TXT+*.DOC");
  // Opening it as the folders do shows the directory filtered by its patterns.
  HostWrite(A("DOC/B.DOC"), "b");
  HostWrite(A("DOC/C.BAT"), "c");
  const WindowHandle opened = OpenFolderWindow(0, 0, "A:\\DOC\\*.TXT+*.DOC", -1);
  ASSERT_NE(opened, -1);
  const FileList* list = GetFileList(GetFolderSlot(FindFolderSlot(opened)).list);
  Strings names;
  for (int i = 0; i < list->count; ++i) names.emplace_back(list->item_data[i].name);
  // Sorted because the test is about which files pass the two patterns, not about their order.
  // C.BAT and TOOLS.PGP match neither, and the parent entry stays whatever the patterns are.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"..", "B.DOC", "NOTE.TXT"}));

  // Registering again replaces the file whole.
  SetControlText(C(kComment), "X");
  Press(S(), kRegister);
  EXPECT_EQ(HostRead(A("DOC/TOOLS.PGP")), "X\r\nAPL.ICO\r\nA:\\DOC\\*.TXT+*.DOC\r\n");
  // No file with the extension $$$ may stay behind after the replacement.
  EXPECT_EQ(FindAll("A:\\DOC\\*.$$$", 0), Strings{});
}

// A target without a wildcard gives attribute A0h instead of 90h, and the item carries the size,
// time and date of the group file on disk.
TEST_F(GroupWindow, ACommandTargetKeepsTheGroupFilesOwnDateAndSize) {
  Fill("EDIT", "Editor", "APL.ICO", "EDIT NOTES.TXT");
  Press(S(), kRegister);
  const std::string bytes = HostRead(A("DOC/EDIT.PGP"));
  ASSERT_EQ(bytes, "Editor\r\nAPL.ICO\r\nEDIT NOTES.TXT\r\n");
  const FileList* list = GetFileList(GetFolderSlot(FindFolderSlot(folder_)).list);
  ASSERT_EQ(list->count, 2);
  // Entry 0 is the parent directory, so the group is entry 1. The raw list keeps the file name,
  // whereas Listed() shows the comment through GetFileItem.
  const FileItem& item = list->item_data[1];
  ASSERT_STREQ(item.name, "EDIT.PGP");
  EXPECT_EQ(item.attribute, 0xA0);
  EXPECT_EQ(item.size, bytes.size());
  uint16_t h = 0, time = 0, date = 0;
  ASSERT_EQ(dos::Open("A:\\DOC\\EDIT.PGP", dos::kOpenRead, &h), dos::kOk);
  dos::GetFileTime(h, &time, &date);
  dos::Close(h);
  EXPECT_EQ(item.time, time);
  EXPECT_EQ(item.date, date);
}

TEST_F(GroupWindow, ChoosingAGroupFileLoadsItsLinesCutAtWholeCharacters) {
  // The last character takes bytes 127 and 128. The field has no room for both halves, so the
  // whole character is dropped and 126 letters remain. The fourth line of the file is ignored.
  const std::string long_line = std::string(126, 'a') + "ア"_sj;  // 128 bytes
  HostWrite(A("DOC/LONG.PGP"), long_line + "\r\nHDD.ICO\r\nC:\\BIN\\ED.EXE\r\nmore\r\n");
  HostWrite(A("DOC/SHORT.PGP"), "only one line\r\n");
  // Esc closes the editor. The files were written behind its back, and opening it again fills the
  // name list with them.
  Key(S(), 27);
  Open();
  EXPECT_EQ(Items(C(kName)), (Strings{"LONG.PGP", "SHORT.PGP"}));
  SelectListItemByText(C(kName), "LONG.PGP");
  Drain();
  EXPECT_EQ(Text(C(kComment)), std::string(126, 'a'));
  EXPECT_EQ(Text(C(kIcon)), "HDD.ICO");
  EXPECT_EQ(Text(C(kTarget)), "C:\\BIN\\ED.EXE");
  SelectListItemByText(C(kName), "SHORT.PGP");
  Drain();
  EXPECT_EQ(Text(C(kComment)), "only one line");
  // A file with fewer than three lines empties the fields it has no line for, so nothing of
  // LONG.PGP is left in the target.
  EXPECT_EQ(Text(C(kTarget)), "");
  // A file that has gone meanwhile leaves the fields as they are.
  std::filesystem::remove(A("DOC/LONG.PGP"));
  // The list still offers the name, since it was filled before the file was removed.
  SelectListItemByText(C(kName), "LONG.PGP");
  Drain();
  EXPECT_EQ(Text(C(kComment)), "only one line");
}

TEST_F(GroupWindow, RegisteringWithoutANameSaysSoAndAFileThatCannotBeMadeStaysSilent) {
  Fill("", "c", "APL.ICO", "t");
  // The focus is put elsewhere first, so that its return to the name field can be seen.
  Focus(C(kComment));
  Press(S(), kRegister);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "グループ作成"_sj);
  EXPECT_EQ(g_boxes[0].text, "ファイル名がありません"_sj);
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kName);
  g_boxes.clear();
  // A group file that is read-only stays as it was, and nothing is said.
  HostWrite(A("DOC/KEEP.PGP"), "old\r\n");
  chmod(A("DOC/KEEP.PGP").c_str(), 0444);
  Fill("KEEP", "new", "APL.ICO", "t");
  Press(S(), kRegister);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(HostRead(A("DOC/KEEP.PGP")), "old\r\n");
  // The failed attempt must not leave a temporary file either.
  EXPECT_EQ(FindAll("A:\\DOC\\*.$$$", 0), Strings{});
}

TEST_F(GroupWindow, DropsGiveTheTargetsFullPathOrTheIcon) {
  Drop(S(), {{"C:\\BIN\\ED.EXE", true}});
  EXPECT_EQ(Text(C(kTarget)), "C:\\BIN\\ED.EXE");
  // For an icon out of the icon directory just the file name is kept, whereas a program dropped on
  // the editor gives its full path.
  Drop(S(), {{"A:\\ICONS\\HDD.ICO", true}});
  EXPECT_EQ(Text(C(kIcon)), "HDD.ICO");
  EXPECT_TRUE(g_boxes.empty());
  // An icon from elsewhere is asked about under the editor's caption.
  HostWrite(A("DOC/NEW.ICO"), HostRead(A("ICONS/APL.ICO")));
  Drop(S(), {{"A:\\DOC\\NEW.ICO", true}});
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "グループファイル作成"_sj);
  // The question alone changes nothing: the field still has the icon of the earlier drop.
  EXPECT_EQ(Text(C(kIcon)), "HDD.ICO");
}

TEST_F(GroupWindow, MkfolSwpKeepsTheFolderAndTheEditorEndsWithoutIt) {
  // Moving from the comment to the icon field makes the comment the control focused before, and
  // that handle is what the last four bytes of the file hold.
  Focus(C(kComment));
  Focus(C(kIcon));
  SendToClass(CLS_GROUP_FILE, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
  const std::string f = HostRead(A("WORK/MKFOL.SWP"));
  ASSERT_EQ(f.size(), 46u);
  auto word = [&](size_t at) { return Word(f, at); };
  auto dword = [&](size_t at) { return Dword(f, at); };
  EXPECT_EQ(word(0), 1);
  EXPECT_EQ(dword(2), S().window);
  EXPECT_EQ(word(6), 0);
  EXPECT_EQ(word(8), 1);
  // The handles lie one after the other from offset 10, four bytes each: control 1 at 10, control
  // 6 at 30 and the folder at 34.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(dword(6 + 4 * n), C(n)) << n;
  EXPECT_EQ(dword(34), folder_);
  EXPECT_EQ(dword(38), 0);
  EXPECT_EQ(dword(42), C(kComment));

  const EditorState saved = S();
  // Clearing the state stands for a new process, so an equal state afterwards can have come from
  // the file alone.
  S() = EditorState{};
  SendToClass(CLS_GROUP_FILE, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(S(), saved);
  // Its folder closed, the editor comes back to nothing rather than write elsewhere.
  const WindowHandle window = S().window;
  SendMessage(folder_, MSG_DESTROY, 0, 0);
  Drain();
  SendToClass(CLS_GROUP_FILE, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(S().open_count, 0);
  EXPECT_FALSE(WindowLives(window, CLS_GROUP_FILE));
}

// The target folder is checked again when registering, not just when the editor opens. With the
// folder gone nothing is written, neither to its old directory nor to that of the desktop.
TEST_F(GroupWindow, WithItsFolderClosedTheEditorClosesInsteadOfWriting) {
  Fill("TOOLS", "c", "APL.ICO", "t");
  SendMessage(folder_, MSG_DESTROY, 0, 0);
  Drain();
  const WindowHandle window = S().window;
  Press(S(), kRegister);
  EXPECT_FALSE(WindowLives(window, CLS_GROUP_FILE));
  EXPECT_EQ(S().open_count, 0);
  EXPECT_FALSE(HostExists(A("DOC/TOOLS.PGP")));
  EXPECT_FALSE(HostExists(A("DESK/TOOLS.PGP")));
  // Nor does it open on a target that has gone.
  CallLate(LateCall::kOpenGroupWindow);
  EXPECT_EQ(S().open_count, 0);
}

class NewFolder : public editortest::EditorTest {};

TEST_F(NewFolder, OkMakesTheDirectoryAndTheFolderShowsIt) {
  const WindowHandle folder = OpenFolder("A:\\DOC\\*.*");
  // The answer and the typed text are set before the call, because the box is answered while
  // PromptNewFolder runs.
  g_answers = {ID_OK};
  g_input = "NEWDIR";
  EXPECT_EQ(CallLate(LateCall::kPromptNewFolder), ID_OK);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "新規フォルダー作成"_sj);
  EXPECT_EQ(g_boxes[0].text, "A:\\DOC\\");
  EXPECT_EQ(g_boxes[0].flags, MB_OK | MB_CANCEL | MB_INPUT);
  EXPECT_TRUE(std::filesystem::is_directory(A("DOC/NEWDIR")));
  // Looking at the folder's list, not just at the disk, shows that the folder was read again after
  // the directory was made.
  const FileList* list = GetFileList(GetFolderSlot(FindFolderSlot(folder)).list);
  ASSERT_NE(list, nullptr);
  bool shown = false;
  for (int i = 0; i < list->count; ++i) shown = shown || std::strcmp(list->item_data[i].name, "NEWDIR") == 0;
  EXPECT_TRUE(shown);
}

TEST_F(NewFolder, CancelAndAnEmptyNameDoNothingAndABadNameSaysSo) {
  OpenFolder("A:\\DOC\\*.*");
  const struct {
    int32_t answer;
    std::string input;
    int32_t result;
    size_t boxes;
  } cases[] = {
      {ID_CANCEL, "CANCEL", ID_CANCEL, 1},
      {ID_OK, "", ID_OK, 1},
      {ID_OK, "A*B", ID_OK, 2},
      {ID_OK, std::string(130, 'L'), ID_OK, 2},
  };
  for (const auto& c : cases) {
    g_boxes.clear();
    g_answers = {c.answer};
    g_input = c.input;
    EXPECT_EQ(PromptNewFolder(), c.result) << c.input;
    ASSERT_EQ(g_boxes.size(), c.boxes) << c.input;
    if (c.boxes == 2) {
      EXPECT_EQ(g_boxes[1].caption, "新規フォルダー作成"_sj);
      EXPECT_EQ(g_boxes[1].text, "ディレクトリが作成できませんでした。"_sj);
    }
    // The two entries DOS keeps in each subdirectory are all there is, so no case has made a
    // directory.
    EXPECT_EQ(FindAll("A:\\DOC\\*.*", dos::kDirectory), (Strings{".", ".."})) << c.input;
  }
  // Without a folder to act on there is no box at all.
  FolderState().menu_target = 0;
  g_boxes.clear();
  EXPECT_EQ(PromptNewFolder(), ID_CANCEL);
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
