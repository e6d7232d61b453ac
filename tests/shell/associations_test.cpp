// The association window and the table it edits: registering and deleting rows with their
// names, the refusals, saving the LINK_TABLE file without ever losing it, the focus rules of
// the fields, drops, and LINK.SWP.
#include "shell/associations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "shell/late_calls.h"
#include "tests/shell/editor_fixture.h"
#include "tests/shell/link_lookup.h"

namespace {

using foldertest::g_answers;
using foldertest::g_boxes;
using Strings = std::vector<std::string>;

constexpr uint16_t kEnter = 13, kEsc = 27;
constexpr uint8_t kType = 1, kPattern = 2, kIcon = 3, kProgram = 4;
constexpr uint8_t kRegister = 5, kDelete = 6, kSave = 7, kEnd = 8;

using linktest::DirRow;
using linktest::FileRow;
using linktest::Found;

class AssocWindow : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_EQ(CallLate(LateCall::kOpenAssocWindow), 0);
    Drain();
    ASSERT_TRUE(WindowLives(S().window, CLS_ASSOCIATION));
  }
  void TearDown() override {
    SetCopyFileCalls(kDosCopyCalls);
    EditorTest::TearDown();
  }
  static EditorState& S() { return AssocState(); }
  static WindowHandle C(int n) { return Slot(S(), n); }

  // The pattern, icon and program typed and registered in the chosen table.
  static void Register(const std::string& pattern, const std::string& icon, const std::string& program) {
    Focus(C(kPattern));
    SetControlText(C(kPattern), pattern.c_str());
    SetControlText(C(kIcon), icon.c_str());
    SetControlText(C(kProgram), program.c_str());
    Press(S(), kRegister);
  }
  static void ChooseType(const char* type) {
    SelectListItemByText(C(kType), type);
    Drain();
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : g_boxes) texts.push_back(b.text);
    g_boxes.clear();
    return texts;
  }
  std::string TableFile() const { return HostRead(A("LINK.TBL")); }
};

TEST_F(AssocWindow, OpensOnceWithItsControlsAndTheFileRowsListed) {
  const WindowRecord* rec = WindowRecordOf(S().window);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ((std::vector<int16_t>{rec->x, rec->y, rec->w, rec->h}), (std::vector<int16_t>{112, 80, 336, 232}));
  char caption[32] = "";
  GetWindowText(S().window, 0, caption, sizeof caption);
  EXPECT_STREQ(caption, "関連付け"_sj);
  EXPECT_EQ(Items(C(kType)), (Strings{"ファイル"_sj, "ディレクトリー"_sj}));
  EXPECT_EQ(Text(C(kType)), "ファイル"_sj);
  EXPECT_EQ(Items(C(kPattern)), (Strings{"*.PGP", "*.*"}));
  EXPECT_EQ(Items(C(kIcon)), (Strings{"APL.ICO", "FOLDER.ICO", "HDD.ICO", "TXT.ICO"}));
  EXPECT_EQ(S().ready, 1);
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kPattern);
  // The buttons in a row from (x + 16, y + h - 32), 80 apart.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FindControl(C(kRegister + i))->x(), 128 + 80 * i) << i;
  EXPECT_EQ(FindControl(C(kRegister))->y(), 80 + 232 - 32);
  // Opening again brings the same window forward.
  const WindowHandle first = S().window;
  ActivateWindow(desktop_);
  CallLate(LateCall::kOpenAssocWindow);
  EXPECT_EQ(S().window, first);
  EXPECT_EQ(S().open_count, 1);
  EXPECT_EQ(GetActiveWindow(), first);
  // The directory rows when the type says so; a chosen row gives its icon and program.
  ChooseType("ディレクトリー"_sj);
  EXPECT_EQ(S().first_word, 1);
  EXPECT_EQ(Items(C(kPattern)), (Strings{"*.*"}));
  ChooseType("ファイル"_sj);
  SelectListItemByText(C(kPattern), "*.PGP");
  Drain();
  EXPECT_EQ(Text(C(kIcon)), "APL.ICO");
  EXPECT_EQ(Text(C(kProgram)), "g");
}

TEST_F(AssocWindow, ARowRegisteredAgainIsReusedAndItsOldIconFreedWhenUnused) {
  Register("*.TXT", "TXT.ICO", "EDIT.EXE");
  EXPECT_TRUE(BoxTexts().empty());
  const LinkTable& t = CurrentLinkTable();
  EXPECT_EQ(t.file_count, 3);
  EXPECT_STREQ(t.file_rows[0].pattern, "*.TXT");
  EXPECT_EQ(FileRow("README.TXT"), (Found{0, "TXT.ICO", "EDIT.EXE"}));
  EXPECT_EQ(FileRow("README.PGP"), (Found{1, "APL.ICO", "g"}));
  EXPECT_EQ(FileRow("README.DOC"), (Found{2, "APL.ICO", ""}));
  // The list shows the new row first, and the fields show the row itself.
  EXPECT_EQ(Items(C(kPattern)), (Strings{"*.TXT", "*.PGP", "*.*"}));
  EXPECT_EQ(Text(C(kIcon)), "TXT.ICO");
  EXPECT_EQ(Text(C(kProgram)), "EDIT.EXE");
  const int txt = t.file_rows[0].icon;
  EXPECT_STREQ(t.icons[txt], "TXT.ICO");
  EXPECT_EQ(t.icon_count, 3);

  Register("*.TXT", "HDD.ICO", "");
  EXPECT_EQ(t.file_count, 3);
  EXPECT_EQ(FileRow("README.TXT"), (Found{0, "HDD.ICO", ""}));
  // Nobody uses TXT.ICO or EDIT.EXE any more: the new icon name takes the freed slot, and
  // the program's slot is free for the next name.
  EXPECT_STREQ(t.icons[txt], "HDD.ICO");
  EXPECT_EQ(t.icon_count, 3);
  EXPECT_EQ(t.apps[1][0], '\0');
  EXPECT_EQ(AddAppName("ED.EXE"), 1);

  // A name that another row still uses stays.
  Register("*.DOC", "HDD.ICO", "");
  Register("*.DOC", "APL.ICO", "");
  EXPECT_EQ(FileRow("README.TXT"), (Found{1, "HDD.ICO", ""}));
}

TEST_F(AssocWindow, ADirectoryRowGoesBeforeTheCatchAll) {
  ChooseType("ディレクトリー"_sj);
  Register("PRO*.*", "HDD.ICO", "");
  EXPECT_EQ(DirRow("PROJECT"), (Found{0, "HDD.ICO", ""}));
  EXPECT_EQ(DirRow("DOC"), (Found{1, "FOLDER.ICO", ""}));
  EXPECT_EQ(FileRow("PROJECT"), (Found{1, "APL.ICO", ""}));
  // Deleting it frees its icon name, which no other row uses.
  const int hdd = CurrentLinkTable().dir_rows[0].icon;
  SetControlText(C(kPattern), "PRO*.*");
  Press(S(), kDelete);
  EXPECT_EQ(DirRow("PROJECT"), (Found{0, "FOLDER.ICO", ""}));
  EXPECT_EQ(CurrentLinkTable().icons[hdd][0], '\0');
  EXPECT_EQ(Items(C(kPattern)), (Strings{"*.*"}));
}

TEST_F(AssocWindow, RefusalsSayWhyAndChangeNothing) {
  const LinkTable before = CurrentLinkTable();
  const struct {
    std::string pattern, icon, program;
    const char* box;
  } cases[] = {
      {"*.*", "TXT.ICO", "", "このファイル名は登録できません"_sj},
      {"*.PGP", "TXT.ICO", "", "このファイル名は登録できません"_sj},
      // Thirteen bytes would be cut into another name.
      {"ABCDEFGH.TEXT", "TXT.ICO", "", "このファイル名は登録できません"_sj},
      {"*.TXT", "VERYLONGN.ICO", "", "このファイル名は登録できません"_sj},
      {"*.TXT", "TXT.ICO", "EDITOR123.EXE", "このファイル名は登録できません"_sj},
      {"", "TXT.ICO", "", "必要な項目が入力されていません"_sj},
      {"*.TXT", "", "", "必要な項目が入力されていません"_sj},
  };
  for (const auto& c : cases) {
    Register(c.pattern, c.icon, c.program);
    EXPECT_EQ(BoxTexts(), Strings{c.box}) << c.pattern << " " << c.icon << " " << c.program;
    EXPECT_EQ(std::memcmp(&CurrentLinkTable(), &before, sizeof before), 0) << c.pattern;
    EXPECT_EQ(Items(C(kPattern)), (Strings{"*.PGP", "*.*"}));
  }
  // A missing field gets the focus.
  Register("*.TXT", "", "");
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kIcon);
  BoxTexts();
  // The catch-alls cannot be deleted either.
  for (const char* pattern : {"*.*", "*.PGP"}) {
    SetControlText(C(kPattern), pattern);
    Press(S(), kDelete);
    EXPECT_EQ(BoxTexts(), Strings{"このファイル名は削除できません"_sj}) << pattern;
  }
  EXPECT_EQ(std::memcmp(&CurrentLinkTable(), &before, sizeof before), 0);
}

TEST_F(AssocWindow, FullTablesRefuseTheSixtyFifthRowAndIconName) {
  for (int i = 0; CurrentLinkTable().file_count < 64; ++i)
    Register("*.X" + std::to_string(i), "TXT.ICO", "");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_STREQ(CurrentLinkTable().file_rows[63].pattern, "*.*");
  Register("*.NEW", "TXT.ICO", "");
  EXPECT_EQ(BoxTexts(), Strings{"これ以上の関連付けは出来ません　！！"_sj});
  EXPECT_EQ(FileRow("A.NEW").row, 63);

  // Sixty-four icon names: a row whose icon cannot be named keeps none (FFh).
  LinkTable& t = CurrentLinkTable();
  for (int i = t.icon_count; i < 64; ++i) ASSERT_EQ(AddIconName(("I" + std::to_string(i) + ".ICO").c_str()), i);
  Register("*.X0", "OTHER.ICO", "EDIT.EXE");
  EXPECT_EQ(BoxTexts(), Strings{"これ以上のアイコンは登録出来ません　！！"_sj});
  EXPECT_EQ(t.file_rows[FileRow("A.X0").row].icon, kNoLink);
  EXPECT_EQ(FileRow("A.X0").icon, "");
  // An icon already named still registers.
  Register("*.X0", "I63.ICO", "");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(FileRow("A.X0").icon, "I63.ICO");
  for (int i = t.app_count; i < 64; ++i) ASSERT_EQ(AddAppName(("P" + std::to_string(i)).c_str()), i);
  Register("*.X1", "I63.ICO", "ANOTHER");
  EXPECT_EQ(BoxTexts(), Strings{"これ以上のアプリケーションは登録出来ません　！！"_sj});
  EXPECT_EQ(t.file_rows[FileRow("A.X1").row].program, kNoLink);
}

// Every field of the table at its own place: counts, 13-byte names zero after the text, rows
// of 15 bytes, the reserved blocks zero; reading the file gives the table back.
TEST_F(AssocWindow, SaveWritesEveryFieldAtItsOffsetAndReadsBack) {
  LinkTable& t = CurrentLinkTable();
  t = LinkTable{};
  t.icon_count = 64;
  t.app_count = 63;
  t.dir_count = 62;
  t.file_count = 61;
  auto name = [](char kind, int i) { return std::string(1, kind) + std::to_string(i) + ".X"; };
  for (int i = 0; i < 64; ++i) {
    std::strcpy(t.icons[i], name('I', i).c_str());
    std::strcpy(t.apps[i], name('P', i).c_str());
    t.dir_rows[i] = AssocRow{{}, static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i)};
    std::strcpy(t.dir_rows[i].pattern, name('D', i).c_str());
    t.file_rows[i] = AssocRow{{}, static_cast<uint8_t>(i % 7), i % 2 ? kNoLink : static_cast<uint8_t>(i)};
    std::strcpy(t.file_rows[i].pattern, name('F', i).c_str());
  }
  const LinkTable saved = t;
  Press(S(), kSave);
  EXPECT_TRUE(BoxTexts().empty());
  const std::string f = TableFile();
  ASSERT_EQ(f.size(), 5512u);
  auto word = [&](size_t at) { return static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8; };
  EXPECT_EQ(word(0), 64);
  EXPECT_EQ(word(2), 63);
  EXPECT_EQ(word(4), 62);
  EXPECT_EQ(word(6), 61);
  auto field = [&](size_t at) { return f.substr(at, 13); };
  auto padded = [](const std::string& s) { return s + std::string(13 - s.size(), '\0'); };
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(field(8 + 13 * i), padded(name('I', i))) << i;
    EXPECT_EQ(field(840 + 13 * i), padded(name('P', i))) << i;
    EXPECT_EQ(field(1672 + 15 * i), padded(name('D', i))) << i;
    EXPECT_EQ(static_cast<uint8_t>(f[1672 + 15 * i + 13]), i);
    EXPECT_EQ(static_cast<uint8_t>(f[1672 + 15 * i + 14]), 63 - i);
    EXPECT_EQ(field(3592 + 15 * i), padded(name('F', i))) << i;
    EXPECT_EQ(static_cast<uint8_t>(f[3592 + 15 * i + 13]), i % 7);
    EXPECT_EQ(static_cast<uint8_t>(f[3592 + 15 * i + 14]), i % 2 ? 0xFF : i);
  }
  EXPECT_EQ(f.substr(2632, 960), std::string(960, '\0'));
  EXPECT_EQ(f.substr(4552, 960), std::string(960, '\0'));
  t = BuiltInLinkTable();
  ReadLinkTable();
  EXPECT_EQ(std::memcmp(&CurrentLinkTable(), &saved, sizeof saved), 0);
  // Nothing else is left beside it.
  EXPECT_EQ(FindAll("A:\\*.$$$", 0), Strings{});
}

// A save that fails at any step says so and leaves the old file as it was, with no fresh file.
TEST_F(AssocWindow, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
  const std::string old_file(kLinkTableFileSize, '\x5A');
  static int writes;
  const struct {
    const char* name;
    CopyFileCalls calls;
    bool read_only;
  } cases[] = {
      {"no fresh file", {dos::Open, [](std::string_view, uint8_t, uint16_t*) { return dos::kAccessDenied; }, dos::Read,
                         dos::Write}, false},
      {"a short write",
       {dos::Open, dos::Create, dos::Read,
        [](uint16_t h, const void* b, uint16_t n, uint16_t* done) { return dos::Write(h, b, n / 2, done); }},
       false},
      {"the old file cannot move aside", kDosCopyCalls, true},
      {"the fresh file cannot take its name",
       {dos::Open, dos::Create, dos::Read, dos::Write,
        [](std::string_view from, std::string_view to) {
          return ++writes == 2 ? dos::kAccessDenied : dos::Rename(from, to);
        }},
       false},
  };
  Register("*.TXT", "TXT.ICO", "");
  BoxTexts();
  for (const auto& c : cases) {
    writes = 0;
    HostWrite(A("LINK.TBL"), old_file);
    chmod(A("LINK.TBL").c_str(), c.read_only ? 0444 : 0644);
    SetCopyFileCalls(c.calls);
    Press(S(), kSave);
    SetCopyFileCalls(kDosCopyCalls);
    EXPECT_EQ(g_boxes.size(), 1u) << c.name;
    if (!g_boxes.empty()) {
      EXPECT_EQ(g_boxes[0].caption, "Error") << c.name;
      EXPECT_EQ(g_boxes[0].text, "Cannot Write File") << c.name;
    }
    g_boxes.clear();
    EXPECT_EQ(TableFile(), old_file) << c.name;
    EXPECT_EQ(FindAll("A:\\*.$$$", 0), Strings{}) << c.name;
  }
  chmod(A("LINK.TBL").c_str(), 0644);
  // Without a LINK_TABLE key there is nowhere to save to.
  WriteIni("");
  Press(S(), kSave);
  EXPECT_EQ(BoxTexts(), Strings{"Cannot Write File"});
  EXPECT_EQ(TableFile(), old_file);
}

TEST_F(AssocWindow, ADamagedFileStaysAsItIsUntilSaved) {
  std::string damaged(kLinkTableFileSize, '\0');
  EncodeLinkTable(BuiltInLinkTable(), reinterpret_cast<uint8_t*>(damaged.data()), kLinkFileRowsInTableFile);
  damaged[6] = 70;                        // file rows
  damaged[kLinkIconsAt] = 'Z';            // an icon name
  std::memset(damaged.data() + kLinkIconsAt + 1, 'z', 12);  // with no terminator
  HostWrite(A("LINK.TBL"), damaged);
  ReadLinkTable();
  Drain();
  EXPECT_EQ(TableFile(), damaged);
  EXPECT_EQ(CurrentLinkTable().file_count, 64);
  Press(S(), kSave);
  const std::string sound = TableFile();
  EXPECT_EQ(sound[6], 64);
  EXPECT_EQ(sound.substr(kLinkIconsAt, 13), std::string("Z") + std::string(11, 'z') + '\0');
}

// Leaving a field upper-cases it (but for the type box); coming to another field selects the
// item the left one names, and an icon name with no file says so.
TEST_F(AssocWindow, FieldsLeftAreUpperCasedAndTheirItemsSelected) {
  Type(C(kPattern), "*.pgp");
  Focus(C(kIcon));
  EXPECT_EQ(Text(C(kPattern)), "*.PGP");
  // The row of "*.PGP" is selected, which fills the icon and program fields.
  EXPECT_EQ(Text(C(kIcon)), "APL.ICO");
  EXPECT_EQ(Text(C(kProgram)), "g");
  EXPECT_EQ(GetControlModified(C(kIcon)), 0);

  Retype(C(kIcon), "hdd.ico");
  Focus(C(kProgram));
  EXPECT_EQ(Text(C(kIcon)), "HDD.ICO");
  EXPECT_TRUE(g_boxes.empty());

  Focus(C(kIcon));
  Retype(C(kIcon), "nope.ico");
  Focus(C(kProgram));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "関連付け"_sj);
  EXPECT_EQ(g_boxes[0].text, "ファイルが存在しません"_sj);
  EXPECT_EQ(g_boxes[0].flags, 0);
  // The icon box has the focus again and stays marked, so leaving it asks again.
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kIcon);
  EXPECT_EQ(GetControlModified(C(kIcon)), 1);
  Focus(C(kPattern));
  EXPECT_EQ(g_boxes.size(), 2u);
  // The type box keeps its text as it is.
  Focus(C(kType));
  Focus(C(kProgram));
  EXPECT_EQ(Text(C(kType)), "ファイル"_sj);
}

TEST_F(AssocWindow, EnterWalksTheFourFieldsAndEscCloses) {
  const uint8_t walk[] = {kIcon, kProgram, kType, kPattern};
  for (uint8_t expected : walk) {
    Key(S(), kEnter);
    EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), expected);
  }
  Focus(C(kEnd));
  Key(S(), kEnter);
  EXPECT_EQ(HandleNumber(GetFocusControl(S().window)), kType);
  const WindowHandle window = S().window;
  Key(S(), kEsc);
  EXPECT_FALSE(WindowLives(window, CLS_ASSOCIATION));
  EXPECT_EQ(S().open_count, 0);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(AssocWindow, EndRefreshesTheFoldersAndCloses) {
  HostWrite(A("DESK/README.TXT"), "hello");
  const WindowHandle window = S().window;
  Register("*.TXT", "TXT.ICO", "EDIT.EXE");
  Press(S(), kEnd);
  EXPECT_FALSE(WindowLives(window, CLS_ASSOCIATION));
  EXPECT_EQ(S().open_count, 0);
  // The desktop reads its directory again with the new row.
  const FileList* list = GetFileList(GetFolderSlot(0).list);
  ASSERT_NE(list, nullptr);
  bool seen = false;
  for (int i = 0; i < list->count; ++i)
    if (std::strcmp(list->item_data[i].name, "README.TXT") == 0) {
      seen = true;
      EXPECT_STREQ(list->item_data[i].icon, "TXT.ICO");
      EXPECT_STREQ(list->item_data[i].program, "EDIT.EXE");
    }
  EXPECT_TRUE(seen);
  // The window opens again afresh.
  CallLate(LateCall::kOpenAssocWindow);
  Drain();
  EXPECT_EQ(S().open_count, 1);
  EXPECT_TRUE(WindowLives(S().window, CLS_ASSOCIATION));
}

TEST_F(AssocWindow, DropsGiveTheProgramOrTheIconAskingBeforeACopy) {
  Drop(S(), {{"C:\\DOC\\A.TXT", false}, {"C:\\BIN\\ED.EXE", true}});
  EXPECT_EQ(Text(C(kProgram)), "ED.EXE");
  EXPECT_EQ(GetActiveWindow(), S().window);
  // Anything else is left alone.
  Drop(S(), {{"C:\\DOC\\A.TXT", true}});
  EXPECT_EQ(Text(C(kProgram)), "ED.EXE");
  EXPECT_TRUE(g_boxes.empty());

  // An icon elsewhere: No changes nothing.
  HostWrite(A("TOOLS/NEW.ICO"), HostRead(A("ICONS/APL.ICO")));
  g_answers = {ID_NO};
  Drop(S(), {{"A:\\TOOLS\\NEW.ICO", true}});
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "関連付け"_sj);
  EXPECT_EQ(g_boxes[0].text, "規定ディレクトリーへコピーしますか"_sj);
  EXPECT_EQ(g_boxes[0].flags, MB_YES | MB_NO);
  EXPECT_FALSE(HostExists(A("ICONS/NEW.ICO")));
  EXPECT_EQ(Text(C(kIcon)), "");
  // Yes copies it into the icon directory and selects it.
  g_boxes.clear();
  g_answers = {ID_YES};
  Drop(S(), {{"A:\\TOOLS\\NEW.ICO", true}});
  EXPECT_EQ(HostRead(A("ICONS/NEW.ICO")), HostRead(A("TOOLS/NEW.ICO")));
  EXPECT_EQ(Text(C(kIcon)), "NEW.ICO");
  EXPECT_EQ(Items(C(kIcon)).size(), 5u);
  // One in the icon directory is selected without a question.
  g_boxes.clear();
  Drop(S(), {{"A:\\ICONS\\HDD.ICO", true}});
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(Text(C(kIcon)), "HDD.ICO");
}

TEST_F(AssocWindow, LinkSwpHoldsTheWindowAndItsRecord) {
  ChooseType("ディレクトリー"_sj);
  Focus(C(kIcon));
  Focus(C(kProgram));
  SendToClass(CLS_ASSOCIATION, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
  const std::string f = HostRead(A("WORK/LINK.SWP"));
  ASSERT_EQ(f.size(), 46u);
  auto word = [&](size_t at) { return Word(f, at); };
  auto dword = [&](size_t at) { return Dword(f, at); };
  EXPECT_EQ(word(0), 1);
  EXPECT_EQ(dword(2), S().window);
  EXPECT_EQ(word(6), 1);  // the directory rows
  EXPECT_EQ(word(8), 1);  // ready
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(dword(6 + 4 * n), C(n)) << n;
  EXPECT_EQ(dword(42), C(kIcon));

  // Read back over the same windows it stands as it was, and the file stays.
  const EditorState saved = S();
  S() = EditorState{};
  SendToClass(CLS_ASSOCIATION, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(S(), saved);
  EXPECT_TRUE(HostExists(A("WORK/LINK.SWP")));
}

TEST_F(AssocWindow, ALinkSwpThatDoesNotFitLeavesNoEditor) {
  SendToClass(CLS_ASSOCIATION, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
  const std::string good = HostRead(A("WORK/LINK.SWP"));
  auto with = [&](size_t at, std::string bytes) {
    std::string f = good;
    f.replace(at, bytes.size(), bytes);
    return f;
  };
  std::string wrong_class = good;
  wrong_class[10 + 4 * 3] = static_cast<char>(CLS_BUTTON & 0xFF);  // control 4 is no button
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"short", good.substr(0, 45)},
      {"open twice", with(0, std::string("\x02\x00", 2))},
      {"a control of another class", wrong_class},
      {"a last control that is none of them", with(42, std::string("\x07\x01\x00\x00", 4))},
  };
  for (const auto& c : cases) {
    if (!WindowLives(S().window, CLS_ASSOCIATION)) {
      CallLate(LateCall::kOpenAssocWindow);
      Drain();
    }
    const WindowHandle window = S().window;
    HostWrite(A("WORK/LINK.SWP"), c.file);
    SendToClass(CLS_ASSOCIATION, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(S().open_count, 0) << c.name;
    EXPECT_FALSE(WindowLives(window, CLS_ASSOCIATION)) << c.name;
  }
}

}  // namespace
