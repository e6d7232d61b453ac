// Reading folders into file lists through folder texts, the recursive search, and the wildcard match.
#include "shell/folder_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/sjis.h"
#include "shell/file_lists.h"
#include "tests/shell/file_lists_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Checks how folder texts become file lists. Each test builds host files on drive A, reads a
// folder text into a list slot, and compares the names, count and attributes with what was
// written. The reads give out the lowest free slot, and the list in slot 0 counts as the
// desktop's, which gets no ".." entry. Tests that expect ".." therefore take slot 0 first and find
// their folder in slot 1.
TEST(MatchWildcard, NamePartAndExtensionMatchApart) {
  struct Case {
    const char* name;
    const char* pattern;
    // 0 means the name matches, 1 that it does not.
    int32_t answer;
  };
  // A pattern without a dot asks for a name without extension, so "*" takes README but not
  // README.TXT. A "?" also matches past the end of the name, as "A?" takes "A". Case counts, and
  // an empty pattern matches nothing.
  const Case cases[] = {
      {"README", "*", 0},         {"README.TXT", "*", 1},   {"AB", "A?", 0},
      {"A", "A?", 0},             {"A.TXT", "A?.TXT", 1},   {"readme.txt", "*.TXT", 1},
      {"README.TXT", "*.TXT", 0}, {"ABB.TXT", "A?B.*", 0},  {"ABB", "A?B.*", 1},
      {"ABC", "", 1},             {"README.TXT", "", 1},    {"X", "*.*", 0},
      {"MEMO.DOC", "*.*", 0},     {"MEMO.DOC", "M*.D?C", 0}, {"MEMO.DOCX", "*.DOC", 1},
      {"MEMO.DO", "*.DO?", 0},    {"AB.TXT", "ABC.TXT", 1}, {"ABC.TXT", "AB.TXT", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.answer) << c.name << " " << c.pattern;
}

class FolderReading : public StartedFileLists {
 protected:
  // The desktop's read takes slot 0, as at start-up.
  int32_t TakeDesktop() {
    int16_t count = 0;
    // With no pattern after the last backslash the read lists no files; the callers need only the
    // slot taken.
    return ReadFolderList("A:\\NAVORA\\", &count);
  }
  static int32_t Read(const char* folder_text, int16_t* count) { return ReadFolderList(folder_text, count); }
};

TEST_F(FolderReading, DotDotStandsFirstBelowARootOnlyOutsideTheDesktop) {
  HostWrite(A("SUB/F.TXT"), "");
  int16_t count = -1;
  ASSERT_EQ(Read("A:\\SUB\\*.*", &count), 0);  // slot 0: the desktop's
  EXPECT_EQ(Names(0), (Strings{"F.TXT"}));
  ASSERT_EQ(Read("A:\\SUB\\*.*", &count), 1);
  EXPECT_EQ(Names(1), (Strings{"..", "F.TXT"}));
  EXPECT_EQ(count, 2);
  ASSERT_EQ(Read("A:\\*.*", &count), 2);
  // A root has no ".." even outside slot 0. Only SUB is made by this test.
  EXPECT_EQ(Names(2), (Strings{"ICONS", "NAVORA", "NAVORA.INI", "SUB", "WORK"}));
  EXPECT_EQ(MostRecentFileList(), 2);
}

TEST_F(FolderReading, PatternsAddAndExcludeFilesButNeverDirectories) {
  ASSERT_EQ(TakeDesktop(), 0);
  for (const char* f : {"A.TXT", "B.DOC", "C.EXE", "D.BAT"}) HostWrite(A("DOC/") + f, "");
  std::filesystem::create_directories(A("DOC/INNER.EXE"));
  struct Case {
    const char* folder_text;
    Strings names;
  };
  // A leading "!" turns the patterns into exclusions: "*.EXE+*.BAT" then leaves A.TXT and B.DOC.
  // INNER.EXE stays in each case because it is a directory.
  const Case cases[] = {
      {"A:\\DOC\\*.TXT+*.DOC", {"..", "A.TXT", "B.DOC", "INNER.EXE"}},
      {"!A:\\DOC\\*.EXE", {"..", "A.TXT", "B.DOC", "D.BAT", "INNER.EXE"}},
      {"!A:\\DOC\\*.EXE+*.BAT", {"..", "A.TXT", "B.DOC", "INNER.EXE"}},
      {"A:\\DOC\\", {"..", "INNER.EXE"}},
      {"A:\\DOC\\*.TXT+", {"..", "A.TXT", "INNER.EXE"}},
  };
  for (const Case& c : cases) {
    int16_t count = 0;
    const int32_t list = Read(c.folder_text, &count);
    ASSERT_EQ(list, 1) << c.folder_text;
    EXPECT_EQ(Names(list), c.names) << c.folder_text;
    EXPECT_STREQ(GetFileList(list)->pattern, c.folder_text + (c.folder_text[0] == '!' ? 1 : 0));
    // Gives slot 1 back; otherwise the next case would land in slot 2 and fail the check above.
    FreeFileList(list);
  }
}

TEST_F(FolderReading, MissingEmptyAndFullReads) {
  std::filesystem::create_directories(A("EMPTY"));
  int16_t count = -1;
  EXPECT_EQ(Read("A:\\NONE\\*.*", &count), kNoSuchDirectory);
  EXPECT_FALSE(GetFileList(0)->in_use);
  ASSERT_EQ(Read("A:\\EMPTY\\*.*", &count), 0);  // the missing directory left its slot free
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GetFileList(0)->in_use, 1);
  // An empty folder is a successful read that holds its slot but owns no blocks, so in_use does
  // not imply valid handles.
  EXPECT_EQ(GetFileList(0)->items, kNoHandle);
  EXPECT_EQ(GetFileList(0)->selection, kNoHandle);

  for (int i = 1; i < kFileLists; ++i) ASSERT_EQ(Read("A:\\*.*", &count), i);
  // Drops the events logged so far, so that the log holds only those of the two failing calls
  // below.
  cursorlog::g_events.clear();
  EXPECT_EQ(Read("A:\\*.*", &count), -1);
  EXPECT_EQ(SearchFolderList("A:\\*.*", &count), -1);
  // The search puts up the wait pointer and restores the default one even though it finds no free
  // slot.
  EXPECT_EQ(cursorlog::g_events, (Strings{"load A:\\ICONS\\WAIT01.ICO", "load A:\\ICONS\\WAIT02.ICO", "shape 1",
                                          "draw", "erase", "default"}));  // the read left it alone
}

// A directory of more entries than a block holds lists what fits.
TEST_F(FolderReading, ReadStopsAtTheItemsABlockHolds) {
  for (int i = 0; i < kMaxListItems + 30; ++i) HostWrite(A("BIG/F" + std::to_string(i)), "");
  int16_t count = 0;
  ASSERT_EQ(Read("A:\\BIG\\*.*", &count), 0);
  EXPECT_EQ(count, kMaxListItems);
  EXPECT_EQ(GetHandleSize(GetFileList(0)->items), kMaxListItems * 56);
  // The selection reaches up to the last item that fits.
  EXPECT_EQ(SetItemSelected(0, kMaxListItems - 1, 1), 0);
}

TEST_F(FolderReading, ReadThatRunsOutOfMemoryGivesBackWhatItTook) {
  for (int i = 0; i < 100; ++i) HostWrite(A("MANY/F" + std::to_string(i)), "");
  std::vector<MemHandle> taken;
  // Falling sizes fill the large gaps first and then the small ones, until not even 500 bytes can
  // be had.
  for (uint16_t size : {60000, 4000, 500})
    for (MemHandle h; (h = AllocHandle(size, 0)) != kNoHandle;) taken.push_back(h);
  // If this is a 500-byte block, it holds 8 items of 56 bytes (448), far short of the 5600 that
  // the 100 files need.
  FreeHandle(taken.back());  // room for a few items
  uint32_t before = 0, k1 = 0, k2 = 0;
  // Measured after the block above is freed, so any difference later is what the failed read kept.
  GetMemoryStatus(&before, &k1, &k2);
  int16_t count = 0;
  EXPECT_EQ(Read("A:\\MANY\\*.*", &count), -1);
  uint32_t after = 0;
  GetMemoryStatus(&after, &k1, &k2);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(GetFileList(0)->in_use);
  EXPECT_EQ(GetFileList(0)->items, kNoHandle);
  for (MemHandle h : taken) FreeHandle(h);
}

TEST_F(FolderReading, HostNameThatDoesNotConvertIsListedByItsAlias) {
  ASSERT_EQ(TakeDesktop(), 0);
  HostWrite(A("ODD/\xF0\x9F\x98\x80.txt"), "");
  int16_t count = 0;
  ASSERT_EQ(Read("A:\\ODD\\*.*", &count), 1);
  ASSERT_EQ(count, 2);
  const std::string alias = Names(1)[1];
  EXPECT_FALSE(alias.empty());
  // The listed alias is the very name a find on the folder returns.
  EXPECT_EQ(FindAll("A:\\ODD\\*.*", 0), (Strings{alias}));
}

TEST_F(FolderReading, SearchListsEveryMatchBelowWithFullPaths) {
  HostWrite(A("X.BAK"), "");
  HostWrite(A("SUB/N.TXT"), "");
  HostWrite(A("SUB/Y.BAK"), "");
  HostWrite(A("SUB/OLD.BAK/Z.BAK"), "");
  HostWrite(A("SUB/DEEP/W.BAK"), "");
  int16_t count = 0;
  // The "!" does not exclude here: the search still lists what matches *.BAK, and the stored
  // pattern loses the mark.
  const int32_t list = SearchFolderList("!A:\\*.BAK", &count);
  ASSERT_EQ(list, 0);
  EXPECT_EQ(count, 5);
  // OLD.BAK matches as a directory and is also walked, which adds Z.BAK. The items are in order of
  // their full paths.
  EXPECT_EQ(Items(list), (Strings{"A:\\SUB\\DEEP\\W.BAK B0", "A:\\SUB\\OLD.BAK 90", "A:\\SUB\\OLD.BAK\\Z.BAK B0",
                                  "A:\\SUB\\Y.BAK B0", "A:\\X.BAK B0"}));
  FileItemInfo info;
  ASSERT_EQ(GetFileItem(list, 1, &info), 0);
  EXPECT_STREQ(info.program, "A:\\SUB\\OLD.BAK");
  ASSERT_EQ(GetFileItemShort(list, 1, &info), 0);
  EXPECT_STREQ(info.name, "OLD.BAK");
  EXPECT_STREQ(GetFileList(list)->pattern, "A:\\*.BAK");
}

// Every subdirectory's own find ends before the next begins, so the walk of their parent is
// never pushed out, however many there are.
TEST_F(FolderReading, SearchWalksAHundredSubdirectoriesWhole) {
  for (int i = 0; i < 100; ++i) HostWrite(A("T/D" + std::to_string(i) + "/F.BAK"), "");
  int16_t count = 0;
  ASSERT_EQ(SearchFolderList("A:\\T\\*.BAK", &count), 0);
  EXPECT_EQ(count, 100);
}

TEST_F(FolderReading, GroupFilesBecomeItemsOfTheirTargets) {
  ASSERT_EQ(TakeDesktop(), 0);
  std::filesystem::create_directories(A("DOC"));
  // A cut after byte 31 would leave half a kanji, so the item's name is expected to end after the
  // 30 letters.
  const std::string comment40 = std::string(30, 'c') + "漢字"_sj + "123456";  // the kanji spans bytes 31-32
  ASSERT_EQ(comment40.size(), 40u);
  MakeFile("A:\\GRP\\DIRT.PGP", "Documents\r\nBOOKS.ICO\r\nA:\\DOC\r\n");
  MakeFile("A:\\GRP\\WILD.PGP", "Texts\r\nTEXT.ICO\r\nD:\\DOC\\*.TXT+*.DOC\r\n");
  MakeFile("A:\\GRP\\CMD.PGP", "Editor\r\nA_VERY_LONG_ICON.ICO\r\nEDIT FOO\r\n");
  MakeFile("A:\\GRP\\LONG.PGP", comment40 + "\r\nL.ICO\r\n" + std::string(140, 't') + "\r\n");
  MakeFile("A:\\GRP\\PLAIN.TXT", "");
  int16_t count = 0;
  ASSERT_EQ(Read("A:\\GRP\\*.*", &count), 1);
  // Items sort by the group file's own name, not by the comment shown: CMD.PGP puts Editor before
  // the Documents of DIRT.PGP. Targets that name a folder give 90, the others A0.
  EXPECT_EQ(Items(1), (Strings{".. 10", "Editor A0", "Documents 90", std::string(30, 'c') + " A0", "PLAIN.TXT 20",
                               "Texts 90"}));
  FileItemInfo info;
  ASSERT_EQ(GetFileItem(1, 1, &info), 0);
  EXPECT_STREQ(info.program, "EDIT FOO");
  // The icon's file name is cut to 12 characters, the length of an 8.3 name.
  EXPECT_STREQ(info.icon_path, "A:\\ICONS\\A_VERY_LONG_");
  ASSERT_EQ(GetFileItemShort(1, 1, &info), 0);
  // The short form gives the group file's own name instead of its comment, and "g" instead of its
  // target.
  EXPECT_STREQ(info.name, "CMD.PGP");
  EXPECT_STREQ(info.program, "g");
  ASSERT_EQ(GetFileItem(1, 3, &info), 0);
  // The 140-character target is cut to 127.
  EXPECT_EQ(std::string(info.program), std::string(127, 't'));
  ASSERT_EQ(GetFileItem(1, 5, &info), 0);
  EXPECT_STREQ(info.program, "D:\\DOC\\*.TXT+*.DOC");
  EXPECT_STREQ(info.icon_path, "A:\\ICONS\\TEXT.ICO");
}

// A group file the shell cannot open (here: every stream of the program is taken) is a plain
// file.
TEST_F(FolderReading, GroupFileThatCannotBeOpenedIsAPlainFile) {
  ASSERT_EQ(TakeDesktop(), 0);
  MakeFile("A:\\GRP\\TOOLS.PGP", "Tools\r\nX.ICO\r\nA:\\\r\n");
  std::vector<crt::Stream> taken;
  for (crt::Stream s; (s = crt::Open("A:\\NAVORA.INI", "r")) != crt::Stream::kNone;) taken.push_back(s);
  int16_t count = 0;
  // The read succeeds with no stream left; only the look inside the group file fails.
  const int32_t list = Read("A:\\GRP\\*.*", &count);
  // Closed before the first assertion, so that a failure cannot leave the streams taken.
  for (crt::Stream s : taken) crt::Close(s);
  ASSERT_EQ(list, 1);
  EXPECT_EQ(Items(1), (Strings{".. 10", "TOOLS.PGP 20"}));
  FileItemInfo info;
  ASSERT_EQ(GetFileItem(1, 1, &info), 0);
  EXPECT_STREQ(info.program, "g");
}

}  // namespace
