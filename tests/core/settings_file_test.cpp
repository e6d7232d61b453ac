/*
 * Writes settings files onto a DOS drive, runs the reader and the editing cache over them, and
 * checks both the answers and the exact bytes left behind. ReadIniValue goes to the file afresh,
 * by default A:\NAVORA.INI, while the other calls work on one shared cache that LoadIniFile fills
 * from the shell path, here A:\NAVORA\. A load therefore has to come before any lookup or change,
 * and a change rewrites the file at once. The last fixture tests swap the shell path lookup and
 * the save's file calls to steer where a load goes and where a save breaks.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos_program.h"

namespace {

// One message box as it was asked for. The defaulted comparison lets a test compare the whole list
// of boxes at once.
struct Box {
  std::string caption, text;
  uint16_t flags;
  friend bool operator==(const Box&, const Box&) = default;
};
std::vector<Box> g_boxes;

// Stands in for the real box and answers at once, so no test waits for a key. The texts are copied
// into strings, since the caller's pointers may not outlive the call.
int32_t RecordingBox(const char* caption, const char* text, char*, size_t, uint16_t flags) {
  g_boxes.push_back({caption, text, flags});
  return 1;  // OK
}

// The cache, the shell path call, the save calls and the box list outlive a single test, so SetUp
// puts each back before the test body runs.
class SettingsTest : public DosProgram {
 protected:
  void SetUp() override {
    DosProgram::SetUp();
    g_boxes.clear();
    winsys::Calls calls{};
    calls.message_box = RecordingBox;
    winsys::Install(calls);
    // NothingLoadedAnswersFailure depends on this: without it the cache of an earlier test would
    // still answer.
    FreeIniFile();
    // With no call set, the shell path comes from SHELLPATH under [SYSTEM] in A:\NAVORA.INI, which
    // is written below.
    SetShellPathCall(nullptr);
    // The save failure test ends with its failing calls installed; this takes them out again.
    SetIniSaveCalls(kDosSaveCalls);
    HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n");
    std::filesystem::create_directories(A("NAVORA"));
  }

  // ReadIniValue into a buffer of size bytes that held "keep".
  static std::pair<int32_t, std::string> Read(std::string_view section, std::string_view key, size_t size = 129) {
    // The spare zero byte past size ends the string even if the reader fills the whole buffer.
    // "keep" is shortened to size characters, so together with its terminator it fits too.
    std::vector<char> out(size + 1, 0);
    std::strcpy(out.data(), std::string("keep").substr(0, size).c_str());
    const int32_t answer = ReadIniValue(section, key, out.data(), size);
    return {answer, out.data()};
  }
  // Like Read, but through the cache. The buffer starts full of 'x', so an empty string in the
  // result proves that the call cleared it.
  static std::pair<int32_t, std::string> Get(std::string_view section, std::string_view key, size_t size = 129) {
    std::vector<char> out(size + 1, 'x');
    out[size] = 0;
    const int32_t answer = GetIniValue(section, key, out.data(), size);
    return {answer, out.data()};
  }
  // Loads A:\NAVORA\NAVORA.INI holding bytes; answers the section count.
  int Load(const std::string& bytes) {
    // Replaces the file and then the cache, so each call starts a case from known bytes whatever
    // the case before it changed.
    HostWrite(A("NAVORA/NAVORA.INI"), bytes);
    int sections = -1;
    EXPECT_EQ(LoadIniFile(kIniFileName, &sections), 0);
    return sections;
  }
  // Reads through DOS, so a name matches in either case. A file that is not there reads as
  // "<missing>", which is how the tests check for leftovers.
  std::string Shell(const std::string& name) const { return DosRead("A:\\NAVORA\\" + name); }
};

// A key looked up in a section, and what the reader answers.
struct KeyCase {
  // An answer of 0 means found and -1 not found. In these tables a miss also empties the buffer,
  // unlike a missing file, which leaves it alone.
  const char* section;
  const char* key;
  int32_t answer;
  const char* value;
};

TEST_F(SettingsTest, ReadIniValueMatchesWholeKeysInTheirSection) {
  HostWrite(A("NAVORA.INI"),
            "[SYSTEM]\r\n"
            "SHELLPATH=A:\\NAVORA\\\r\n"
            "[MOUSE]\r\n"
            "MOVE_CURSOR=ARROW.CUR\r\n"
            "MOVE=20\r\n"
            "KEY = value\r\n"
            "  INDENTED\t=yes \r\n"
            "\t [INDENT]\r\n"
            "A=1\r\n"
            "[MOUSE]\r\n"
            "CLICK=5\r\n"
            "[EMPTY]\r\n"
            "[LAST]\r\n"
            "TAIL=no line end");
  // The misses fix where a section ends: A is not in MOUSE because the indented [INDENT] header
  // closes it, and TAIL is not in EMPTY because [LAST] follows at once. Section names are matched
  // with their case, so "mouse" finds nothing.
  const KeyCase cases[] = {
      {"MOUSE", "MOVE", 0, "20"},  // not the longer key that begins with it
      {"MOUSE", "MOVE_CURSOR", 0, "ARROW.CUR"},
      {"MOUSE", "KEY", 0, "value"},
      {"MOUSE", "INDENTED", 0, "yes "},  // values keep their trailing blanks
      {"MOUSE", "", 0, "MOVE_CURSOR=ARROW.CUR"},  // an empty key is the section's first line
      {"MOUSE", "CLICK", 0, "5"},  // a section that comes twice is searched in both places
      {"MOUSE", "MOV", -1, ""},
      {"MOUSE", "A", -1, ""},
      {"mouse", "MOVE", -1, ""},
      {"INDENT", "A", 0, "1"},
      {"EMPTY", "TAIL", -1, ""},
      {"LAST", "TAIL", 0, "no line end"},
      {"NONE", "MOVE", -1, ""},
      {"", "CLICK", 0, "5"},  // every section
      {"", "SHELLPATH", 0, "A:\\NAVORA\\"},
      {"", "", 0, "SHELLPATH=A:\\NAVORA\\"},  // the first line of the file is passed over
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key);
    EXPECT_EQ(Read(c.section, c.key), std::make_pair(c.answer, std::string(c.value)));
  }
}

TEST_F(SettingsTest, ReadIniValueBuffersAndFiles) {
  HostWrite(A("NAVORA.INI"), "[S]\r\nK=12345\r\n");
  // Five characters and the terminator need exactly 6 bytes; with 5 the call fails and gives an
  // empty string.
  EXPECT_EQ(Read("S", "K", 6), std::make_pair(0, std::string("12345")));
  EXPECT_EQ(Read("S", "K", 5), std::make_pair(-1, std::string()));  // never cut

  // NVR_INI is a plain prefix of the name.
  HostWrite(A("CFG/NAVORA.INI"), "[S]\r\nK=cfg\r\n");
  // The name is appended as it stands, so this gives A:\CFG\NAVORA.INI. Without the last
  // backslash, as tried further down, it becomes A:\CFGNAVORA.INI, which does not exist.
  ASSERT_TRUE(dos::SetMasterVariable("NVR_INI", "A:\\CFG\\"));
  // A DOS program gets its own copy of the environment when it starts, so a change to the master
  // copy needs a new start to be seen.
  dos::StartProgram();
  EXPECT_EQ(Read("S", "K"), std::make_pair(0, std::string("cfg")));
  ASSERT_TRUE(dos::SetMasterVariable("NVR_INI", "A:\\CFG"));
  dos::StartProgram();
  EXPECT_EQ(Read("S", "K"), std::make_pair(-1, std::string("keep")));  // no file: out untouched

  // Only a backup left by a save that did not finish: it is read.
  ASSERT_TRUE(dos::SetMasterVariable("NVR_INI", ""));
  dos::StartProgram();
  ASSERT_EQ(dos::Rename("A:\\NAVORA.INI", "A:\\NAVORA.BAK"), dos::kOk);
  EXPECT_EQ(Read("S", "K"), std::make_pair(0, std::string("12345")));
  ASSERT_EQ(dos::Delete("A:\\NAVORA.BAK"), dos::kOk);
  EXPECT_EQ(Read("S", "K"), std::make_pair(-1, std::string("keep")));
}

TEST_F(SettingsTest, LinesUpTo255CharactersAreWhole) {
  const std::string x250(250, 'x');
  // "LONG=" and 250 characters fill 255; what follows on that line is read as a line of its own.
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[S]\r\nLONG=" + x250 + "TAIL=abc\r\nFULL=" + x250 + "\r\nNEXT=1\r\n");
  // The value alone is 250 characters, more than Read's usual 129 bytes hold, hence the larger
  // buffer.
  EXPECT_EQ(Read("S", "LONG", 256), std::make_pair(0, x250));
  EXPECT_EQ(Read("S", "TAIL"), std::make_pair(0, std::string("abc")));
  EXPECT_EQ(Read("S", "FULL", 256), std::make_pair(0, x250));
  EXPECT_EQ(Read("S", "NEXT"), std::make_pair(0, std::string("1")));

  // The cache keeps a 255-character line, and no empty line after it ends the section; a
  // longer line is kept as two, and written so.
  EXPECT_EQ(Load("[S]\r\nLONG=" + x250 + "TAIL=abc\r\nFULL=" + x250 + "\r\nNEXT=1\r\n"), 1);
  int first = 0, count = 0;
  EXPECT_EQ(FindIniSection("S", &first, &count), 0);
  // The four are LONG, TAIL, FULL and NEXT. An empty line read after the full 255 characters of
  // FULL would end the count at three.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Get("S", "TAIL"), std::make_pair(0, std::string("abc")));
  EXPECT_EQ(SetIniValue("S", "NEXT", "2"), 0);
  EXPECT_EQ(Shell("NAVORA.INI"), "[S]\r\nLONG=" + x250 + "\r\nTAIL=abc\r\nFULL=" + x250 + "\r\nNEXT=2\r\n");
}

TEST_F(SettingsTest, CacheTestsLinesAfterTheirLeadingBlanks) {
  const std::string file =
      "[MOUSE]\r\n"
      "MOVE_CURSOR=ARROW.CUR\r\n"
      "MOVE=20\r\n"
      "KEY = value\r\n"
      "\t \r\n"
      "  [KEY]\r\n"
      "\tSOUND=BEEP.SND\r\n"
      "  \r\n"
      "[LAST]\r\n"
      "X=";
  EXPECT_EQ(Load(file), 3);
  const char* headers[4] = {};
  ASSERT_EQ(ListIniSections(headers, 4), 3);
  EXPECT_STREQ(headers[0], "[MOUSE]");
  EXPECT_STREQ(headers[1], "[KEY]");
  EXPECT_STREQ(headers[2], "[LAST]");
  // The answer is the number of headers stored, limited by the room given, and not the number in
  // the file.
  EXPECT_EQ(ListIniSections(headers, 1), 1);

  struct Section {
    const char* name;
    int32_t answer;
    int first, count;
  };
  for (const Section& s : {Section{"MOUSE", 0, 1, 3}, Section{"KEY", 0, 6, 1}, Section{"LAST", 0, 9, 1},
                           Section{"NONE", 1, -5, -5}}) {
    int first = -5, count = -5;
    EXPECT_EQ(FindIniSection(s.name, &first, &count), s.answer) << s.name;
    EXPECT_EQ(first, s.first) << s.name;
    EXPECT_EQ(count, s.count) << s.name;
  }
  // The lines those indexes name, after their leading blanks; none past either end.
  EXPECT_EQ(GetIniLine(6), "SOUND=BEEP.SND");
  EXPECT_EQ(GetIniLine(5), "[KEY]");
  EXPECT_EQ(GetIniLine(9), "X=");
  EXPECT_EQ(GetIniLine(10), "");
  EXPECT_EQ(GetIniLine(-1), "");

  EXPECT_EQ(Get("MOUSE", "MOVE"), std::make_pair(0, std::string("20")));
  EXPECT_EQ(Get("MOUSE", "MOVE_CURSOR"), std::make_pair(0, std::string("ARROW.CUR")));
  EXPECT_EQ(Get("MOUSE", "KEY"), std::make_pair(0, std::string("value")));
  EXPECT_EQ(Get("KEY", "SOUND"), std::make_pair(0, std::string("BEEP.SND")));
  // BEEP.SND is 8 characters and needs 9 bytes, so the cache refuses rather than cuts, as the
  // other reader does.
  EXPECT_EQ(Get("KEY", "SOUND", 8), std::make_pair(-1, std::string()));
  EXPECT_EQ(Get("LAST", "X"), std::make_pair(0, std::string()));
  EXPECT_EQ(Get("NONE", "X"), std::make_pair(-1, std::string()));

  // A change rewrites the other lines as they stood.
  EXPECT_EQ(SetIniValue("KEY", "SOUND", "NEW.SND"), 0);
  // The last line, X=, was loaded without a line end; the save gives every line one.
  std::string expected = file + "\r\n";
  expected.replace(expected.find("\tSOUND=BEEP.SND"), 15, "\tSOUND=NEW.SND");  // indented as it was
  EXPECT_EQ(Shell("NAVORA.INI"), expected);
}

// The one-shot reader and the cache read every key line alike.
TEST_F(SettingsTest, BothReadersReadAKeyLineAlike) {
  // Each line tests one way a key can end: at blanks before '=', at a tab, at a doubled '=' that
  // is passed over whole, or at a blank with no '=' at all.
  const std::string file =
      "[S]\r\n"
      "KEY = value\r\n"
      "  TAB\t=x \r\n"
      "DOUBLE==y\r\n"
      "BARE z\r\n"
      "LONGER=1\r\n"
      "EMPTY=\r\n"
      "=anonymous\r\n"
      "[NOLINES]\r\n"
      "[BLANK]\r\n"
      "\r\n"
      "[LAST]\r\n";
  // The same sections go into both files, behind [SYSTEM] in the root file and alone in the
  // cache's file, so one table of answers serves both readers.
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n" + file);
  Load(file);
  const KeyCase cases[] = {
      {"S", "KEY", 0, "value"},       // blanks before "=" belong to no key
      {"S", "TAB", 0, "x "},
      {"S", "DOUBLE", 0, "y"},
      {"S", "BARE", 0, "z"},
      {"S", "LONG", -1, ""},          // a key is a whole word
      {"S", "LONGER", 0, "1"},
      {"S", "EMPTY", 0, ""},
      {"S", "", 0, "KEY = value"},    // an empty key: the section's first line
      {"S", "value", -1, ""},
      {"NOLINES", "", -1, ""},        // never the next header
      {"BLANK", "", -1, ""},          // nor an empty line
      {"LAST", "", -1, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key);
    const auto expected = std::make_pair(c.answer, std::string(c.value));
    EXPECT_EQ(Read(c.section, c.key), expected);
    EXPECT_EQ(Get(c.section, c.key), expected);
  }
  // A replaced line keeps its indentation; an empty key changes nothing.
  EXPECT_EQ(SetIniValue("S", "TAB", "2"), 0);
  // Reading with an empty key gives the section's first line, but writing with one is refused;
  // otherwise it could overwrite KEY.
  EXPECT_EQ(SetIniValue("S", "", "2"), -1);
  std::string expected = file;
  // The two leading blanks stay, while the tab before '=' and the blank after the old value go
  // with the replaced text.
  expected.replace(expected.find("  TAB\t=x "), 9, "  TAB=2");
  EXPECT_EQ(Shell("NAVORA.INI"), expected);
}

TEST_F(SettingsTest, WriteSectionModesOnPresentAndMissingSections) {
  const std::string file = "[A]\r\nK=1\r\n  L=2\r\n\r\n[B]\r\nM=3\r\n";
  struct Case {
    const char* section;
    int mode;
    const char* expected;
  };
  // New lines go before the blank line that closes a section, so in A they follow L=2 and the gap
  // before [B] remains. Replace drops K and L but keeps that gap. A missing section is added at
  // the end behind an empty line, in either mode.
  const Case cases[] = {
      {"A", kIniReplace, "[A]\r\nN=9\r\nO=8\r\n\r\n[B]\r\nM=3\r\n"},
      {"A", kIniAppend, "[A]\r\nK=1\r\n  L=2\r\nN=9\r\nO=8\r\n\r\n[B]\r\nM=3\r\n"},
      {"B", kIniReplace, "[A]\r\nK=1\r\n  L=2\r\n\r\n[B]\r\nN=9\r\nO=8\r\n"},
      {"B", kIniAppend, "[A]\r\nK=1\r\n  L=2\r\n\r\n[B]\r\nM=3\r\nN=9\r\nO=8\r\n"},
      {"C", kIniReplace, "[A]\r\nK=1\r\n  L=2\r\n\r\n[B]\r\nM=3\r\n\r\n[C]\r\nN=9\r\nO=8\r\n"},
      {"C", kIniAppend, "[A]\r\nK=1\r\n  L=2\r\n\r\n[B]\r\nM=3\r\n\r\n[C]\r\nN=9\r\nO=8\r\n"},
  };
  const char* lines[] = {"N=9", "O=8"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " mode " + std::to_string(c.mode));
    Load(file);
    EXPECT_EQ(WriteIniSection(c.section, lines, 2, c.mode), 0);
    EXPECT_EQ(Shell("NAVORA.INI"), c.expected);
    // A finished save leaves neither its temporary file nor the backup.
    EXPECT_EQ(Shell("NAVORA.BAK"), "<missing>");
    EXPECT_EQ(Shell("NAVORA.$$$"), "<missing>");
  }
  Load(file);
  // 2 is neither of the two modes, so the call fails and the file stays as loaded.
  EXPECT_EQ(WriteIniSection("A", lines, 2, 2), -1);
  EXPECT_EQ(Shell("NAVORA.INI"), file);
}

TEST_F(SettingsTest, SetAndDeleteRewriteTheFile) {
  const std::string file = "[A]\r\nK=1\r\nL=2\r\n\r\n[B]\r\nM=3\r\n";
  struct Case {
    const char* name;
    int32_t (*change)();
    int32_t answer;
    const char* expected;
  };
  // Deleting A also takes the blank line before [B], because everything up to the next header
  // goes. Deleting B leaves that blank line, which belongs to A. A missing section answers 1, not
  // -1, and nothing is written.
  const Case cases[] = {
      {"replace a key", [] { return SetIniValue("A", "K", "5"); }, 0, "[A]\r\nK=5\r\nL=2\r\n\r\n[B]\r\nM=3\r\n"},
      {"a new key", [] { return SetIniValue("A", "Z", "7"); }, 0, "[A]\r\nK=1\r\nL=2\r\nZ=7\r\n\r\n[B]\r\nM=3\r\n"},
      {"a new section", [] { return SetIniValue("C", "K", ""); }, 0,
       "[A]\r\nK=1\r\nL=2\r\n\r\n[B]\r\nM=3\r\n\r\n[C]\r\nK=\r\n"},
      {"delete a section up to the next", [] { return DeleteIniSection("A"); }, 0, "[B]\r\nM=3\r\n"},
      {"delete the last section", [] { return DeleteIniSection("B"); }, 0, "[A]\r\nK=1\r\nL=2\r\n\r\n"},
      {"delete a missing section", [] { return DeleteIniSection("C"); }, 1, file.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(file);
    EXPECT_EQ(c.change(), c.answer);
    EXPECT_EQ(Shell("NAVORA.INI"), c.expected);
  }
}

TEST_F(SettingsTest, NothingLoadedAnswersFailure) {
  const char* line[] = {"K=1"};
  const char* headers[1];
  int first = 0, count = 0;
  char out[8] = "keep";
  EXPECT_EQ(ListIniSections(headers, 1), -1);
  // With no cache the answer is -1, which a caller can tell from the 1 for a section missing from
  // a loaded file.
  EXPECT_EQ(FindIniSection("A", &first, &count), -1);
  EXPECT_EQ(GetIniValue("A", "K", out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(SetIniValue("A", "K", "1"), -1);
  EXPECT_EQ(WriteIniSection("A", line, 1, kIniAppend), -1);
  EXPECT_EQ(DeleteIniSection("A"), -1);
  EXPECT_EQ(SaveIniFile(), -1);
  Load("[A]\r\nK=1\r\n");
  FreeIniFile();
  // Freeing also forgets which file was loaded, so a late save cannot write an empty one over it.
  EXPECT_EQ(SaveIniFile(), -1);
  EXPECT_EQ(GetIniLine(1), "");
}

TEST_F(SettingsTest, MissingFileShowsItsPathAndIsCreatedByTheFirstChange) {
  int sections = -1;
  // The load fails, yet it leaves an empty cache tied to this name; that is why SetIniValue below
  // can succeed.
  EXPECT_EQ(LoadIniFile("menuedit.ini", &sections), -1);
  EXPECT_EQ(sections, 0);
  EXPECT_EQ(g_boxes, (std::vector<Box>{{"", "NOT FOUND A:\\NAVORA\\menuedit.ini", winsys::MB_OK}}));
  char out[8] = "keep";
  EXPECT_EQ(GetIniValue("SET1", "K", out, sizeof out), -1);
  EXPECT_EQ(SetIniValue("SET1", "K", "V"), 0);
  // The empty line before a new section is written even when nothing comes before it.
  EXPECT_EQ(Shell("MENUEDIT.INI"), "\r\n[SET1]\r\nK=V\r\n");
  EXPECT_EQ(Shell("MENUEDIT.BAK"), "<missing>");
}

TEST_F(SettingsTest, BackupIsLoadedWhenOnlyItIsThere) {
  HostWrite(A("NAVORA/NAVORA.BAK"), "[A]\r\nK=1\r\n");
  int sections = -1;
  EXPECT_EQ(LoadIniFile(kIniFileName, &sections), 0);
  EXPECT_EQ(sections, 1);
  EXPECT_TRUE(g_boxes.empty());
  // The save goes to NAVORA.INI although the lines came from the backup, and then removes the
  // backup.
  EXPECT_EQ(SetIniValue("A", "K", "2"), 0);
  EXPECT_EQ(Shell("NAVORA.INI"), "[A]\r\nK=2\r\n");
  EXPECT_EQ(Shell("NAVORA.BAK"), "<missing>");
}

// A file that is there but does not open is never replaced by the empty cache.
TEST_F(SettingsTest, AFileThatDidNotOpenIsNeverWritten) {
  const std::string file = "[A]\r\nK=1\r\n";
  std::vector<crt::Stream> held;
  // Opens the root settings file, which SetUp made, again and again until no stream is left, so
  // the load that follows finds its file but cannot open it.
  const auto take_every_stream = [&] {
    for (crt::Stream s; (s = crt::Open("A:\\NAVORA.INI", "r")) != crt::Stream::kNone;) held.push_back(s);
  };
  struct Case {
    const char* name;
    const char* ini;  // host names under A:\NAVORA that hold file
    bool directory;   // NAVORA.INI is a directory
  };
  const Case cases[] = {
      {"no free handle", "NAVORA/NAVORA.INI", false},
      {"no free handle for the backup", "NAVORA/NAVORA.BAK", false},
      {"a directory of that name", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(A("NAVORA"));
    std::filesystem::create_directories(A("NAVORA"));
    if (c.ini) HostWrite(A(c.ini), file);
    if (c.directory) std::filesystem::create_directories(A("NAVORA/NAVORA.INI"));
    take_every_stream();
    int sections = -1;
    EXPECT_EQ(LoadIniFile(kIniFileName, &sections), -1);
    // The streams must be free again before the changes are tried; otherwise those could fail for
    // want of a handle and prove nothing about the cache.
    for (const crt::Stream s : held) crt::Close(s);
    held.clear();
    const char* lines[] = {"K=2"};
    // A missing file may be created by the first change, but here the failed load must block every
    // change, or a file holding only K=2 would replace the one that could not be read.
    EXPECT_EQ(SetIniValue("A", "K", "2"), -1);
    EXPECT_EQ(WriteIniSection("A", lines, 1, kIniAppend), -1);
    EXPECT_EQ(DeleteIniSection("A"), -1);
    EXPECT_EQ(SaveIniFile(), -1);
    if (c.ini) {
      EXPECT_EQ(HostRead(A(c.ini)), file);
    }
    EXPECT_EQ(std::filesystem::is_directory(A("NAVORA/NAVORA.INI")), c.directory);
    // One entry means that no temporary file, backup or new settings file has appeared beside the
    // original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(A("NAVORA")), {}), 1);
  }
}

// The path ends in a backslash because the file name is put directly behind it.
int32_t OtherShellPath(char* out, size_t size) {
  std::snprintf(out, size, "A:\\OTHER\\");
  return 0;
}

TEST_F(SettingsTest, ShellPathComesThroughItsSeam) {
  HostWrite(A("OTHER/NAVORA.INI"), "[A]\r\nK=other\r\n");
  HostWrite(A("NAVORA/NAVORA.INI"), "[A]\r\nK=shell\r\n");
  char out[16];
  int sections = 0;
  ASSERT_EQ(LoadIniFile(kIniFileName, &sections), 0);  // [SYSTEM] SHELLPATH of the settings
  ASSERT_EQ(GetIniValue("A", "K", out, sizeof out), 0);
  EXPECT_STREQ(out, "shell");
  SetShellPathCall(OtherShellPath);
  // The path is asked for at load time, so the new call takes effect with this load. Both files
  // have the same section and key, and only the value tells which directory was used.
  ASSERT_EQ(LoadIniFile(kIniFileName, &sections), 0);
  ASSERT_EQ(GetIniValue("A", "K", out, sizeof out), 0);
  EXPECT_STREQ(out, "other");
}

TEST_F(SettingsTest, ReadOnlyFileIsNeitherRewrittenNorAppendedTo) {
  const std::string file = "[A]\r\nK=1\r\n";
  Load(file);
  // Set after the load, so the cache is full and only the save can be what fails.
  ASSERT_EQ(dos::SetAttributes("A:\\NAVORA\\NAVORA.INI", dos::kReadOnly), dos::kOk);
  EXPECT_EQ(SetIniValue("A", "K", "2"), -1);
  EXPECT_EQ(Shell("NAVORA.INI"), file);
  EXPECT_EQ(Shell("NAVORA.$$$"), "<missing>");
  EXPECT_EQ(Shell("NAVORA.BAK"), "<missing>");
}

// The save's calls, the nth of one kind failing.
enum class Step { kOpen, kWrite, kClose, kRemove, kRename };
Step g_failing;
// The number of the call that is to fail, counted from 1, and how many calls of that kind have
// been made so far.
int g_failing_nth, g_seen;
bool g_failed;

// Counts only calls of the chosen kind and fails exactly one of them. With kRename and 2, the
// first rename passes, the second fails, and a third passes again, so the save's own recovery can
// work.
bool Fails(Step step) {
  if (step != g_failing || ++g_seen != g_failing_nth) return false;
  g_failed = true;
  return true;
}

// These are plain function pointers that cannot carry state, so the choice of failure lives in the
// globals above.
const IniSaveCalls kFailingCalls{
    [](std::string_view path, std::string_view mode) {
      return Fails(Step::kOpen) ? crt::Stream::kNone : crt::Open(path, mode);
    },
    [](const void* buf, size_t size, size_t count, crt::Stream s) {
      return Fails(Step::kWrite) ? size_t{0} : crt::Write(buf, size, count, s);
    },
    [](crt::Stream s) {
      // The stream is really closed before the failure is reported; otherwise the handle would
      // stay in use and the temporary file would still be open when the save removes it.
      const int answer = crt::Close(s);
      return Fails(Step::kClose) ? crt::kEof : answer;
    },
    [](std::string_view path) { return Fails(Step::kRemove) ? dos::kAccessDenied : dos::Delete(path); },
    [](std::string_view from, std::string_view to) {
      return Fails(Step::kRename) ? dos::kAccessDenied : dos::Rename(from, to);
    },
};

TEST_F(SettingsTest, EveryStepOfTheSaveCanFailWithoutLosingTheFile) {
  const std::string before = "[A]\r\nK=1\r\n", after = "[A]\r\nK=2\r\n";
  struct Case {
    const char* name;
    Step step;
    int nth;
    const char* ini;  // what is then under each name
    const char* bak;
  };
  // The rows follow the save's order: write the temporary file, delete any old backup, rename the
  // settings to the backup, rename the temporary file to the settings, delete the backup. When the
  // second rename fails, NAVORA.INI must be back under its own name, so the save has to undo the
  // first.
  const Case cases[] = {
      {"writing NAVORA.$$$: open", Step::kOpen, 1, before.c_str(), "<missing>"},
      {"writing NAVORA.$$$: write", Step::kWrite, 1, before.c_str(), "<missing>"},
      {"writing NAVORA.$$$: close", Step::kClose, 1, before.c_str(), "<missing>"},
      {"deleting NAVORA.BAK", Step::kRemove, 1, before.c_str(), "<missing>"},
      {"NAVORA.INI to NAVORA.BAK", Step::kRename, 1, before.c_str(), "<missing>"},
      {"NAVORA.$$$ to NAVORA.INI", Step::kRename, 2, before.c_str(), "<missing>"},
      // The new file stands already; the old one is still there as the backup.
      {"deleting NAVORA.BAK at the end", Step::kRemove, 2, after.c_str(), before.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetIniSaveCalls(kDosSaveCalls);
    Load(before);
    g_failing = c.step;
    g_failing_nth = c.nth;
    g_seen = 0;
    g_failed = false;
    SetIniSaveCalls(kFailingCalls);
    // The last row answers -1 too, although the new settings are already in place; a failure does
    // not always mean that the old value stands.
    EXPECT_EQ(SetIniValue("A", "K", "2"), -1);
    // Guards the table: if the save no longer made that call, the row would otherwise test
    // nothing.
    EXPECT_TRUE(g_failed);
    EXPECT_EQ(Shell("NAVORA.INI"), c.ini);
    EXPECT_EQ(Shell("NAVORA.BAK"), c.bak);
    EXPECT_EQ(Shell("NAVORA.$$$"), "<missing>");
    // Removes the backup that the last row leaves. In the other rows there is none, so the answer
    // is ignored.
    dos::Delete("A:\\NAVORA\\NAVORA.BAK");
  }
}

TEST(SplitKeyValue, TextBeforeAndAfterTheFirstEquals) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
  // The split trims nothing: "K = V=W" gives "K " and " V=W", blanks included, and the second '='
  // stays in the value. Without any '=' the whole line is the key.
  for (const Case& c : {Case{"K=V", "K", "V"}, Case{"K=", "K", ""}, Case{"K", "K", ""}, Case{"=V", "", "V"},
                        Case{"K = V=W", "K ", " V=W"}, Case{"", "", ""}}) {
    std::string_view key, value;
    SplitKeyValue(c.line, &key, &value);
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

}  // namespace
