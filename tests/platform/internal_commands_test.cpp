// The internal commands as a DOS user types them, on a small fixture directory: what each
// line prints and what it leaves in the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/sjis.h"
#include "tests/platform/command_fixture.h"

namespace {

using commandtest::CommandTest;
using Rows = std::vector<std::string>;

const std::string kKanji = "漢字.TXT"_sj;

class InternalCommands : public CommandTest {
 protected:
  // A:\FIX: README.DOC, A.TXT, B.TXT, 漢字.TXT, SUB\X.BAK; made afresh, and current.
  void MakeFixture() {
    // The previous case left A:\FIX current, so step back to the root before it is removed.
    dos::ChangeDir("A:\\");
    std::error_code ec;
    // With ec a failed removal does not throw; the asserted MakeDir calls below catch a directory
    // that is still there.
    std::filesystem::remove_all(A("FIX"), ec);
    ASSERT_EQ(dos::MakeDir("A:\\FIX"), dos::kOk);
    ASSERT_EQ(dos::MakeDir("A:\\FIX\\SUB"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\FIX\\README.DOC", "hello\r\n"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\FIX\\A.TXT", "aa"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\FIX\\B.TXT", "bbb"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\FIX\\" + kKanji, "kanji"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\FIX\\SUB\\X.BAK", "x"), dos::kOk);
    ASSERT_EQ(dos::ChangeDir("A:\\FIX"), dos::kOk);
    // The host stamps a directory whenever its entries change; DOS keeps its creation time.
    timespec made[2];
    made[0].tv_sec = made[1].tv_sec = dos::internal::MachineToHostSeconds(dostest::MachineUs(2001, 2, 3, 4, 5, 6) / 1000000);
    made[0].tv_nsec = made[1].tv_nsec = 0;
    // Stamping comes last, since creating any entry above would move its directory's time again.
    // The empty name is the root of A:, the parent that ".." stands for.
    for (const char* d : {"", "FIX", "FIX/SUB"}) utimensat(AT_FDCWD, A(d).c_str(), made, 0);
  }
  // The names in A:\FIX and A:\FIX\SUB, as finds give them.
  static Rows State() {
    Rows names;
    for (const std::string& n : FindAll("A:\\FIX\\*.*", dos::kDirectory)) names.push_back(n);
    // Attribute 0 asks for plain files only, so SUB's own "." and ".." stay out; if SUB is empty
    // or gone, this adds nothing.
    for (const std::string& n : FindAll("A:\\FIX\\SUB\\*.*", 0)) names.push_back("SUB\\" + n);
    return names;
  }
};

// The names are expected in byte order, and State does not sort them; the lead byte 8Ah of 漢 puts
// that name after the ASCII ones.
const Rows kFixture = {".", "..", "A.TXT", "B.TXT", "README.DOC", "SUB", kKanji, "SUB\\X.BAK"};

TEST_F(InternalCommands, LinesAndWhatTheyLeave) {
  const struct {
    // Wildcards in a new name take characters from the old one: ?E*.T on README.DOC keeps R,
    // writes E, keeps ADME and sets the extension T, giving README.T.
    const char* line;
    // DIR's totals come from the fixture: 2 + 3 + 7 + 5 = 17 bytes, and 7 entries, since ".", ".."
    // and SUB count as files; *.txt leaves 2 + 3 + 5 = 10 bytes.
    Rows printed;
    Rows state;  // empty: the fixture as it was
  } cases[] = {
      {"DIR",
       {"", " Volume in drive A has no label", " Directory of A:\\FIX", "",
        ".            <DIR>     02-03-01   4:05a",
        "..           <DIR>     02-03-01   4:05a",
        "A        TXT         2 02-03-01   4:05a",
        "B        TXT         3 02-03-01   4:05a",
        "README   DOC         7 02-03-01   4:05a",
        "SUB          <DIR>     02-03-01   4:05a",
        "漢字     TXT         5 02-03-01   4:05a"_sj,
        "        7 file(s)         17 bytes",
        "                    20971520 bytes free"},
       {}},
      {"dir a:\\fix\\*.txt/w",
       {"", " Volume in drive A has no label", " Directory of A:\\FIX", "",
        "A.TXT           B.TXT           " + kKanji,
        "        3 file(s)         10 bytes",
        "                    20971520 bytes free"},
       {}},
      {"DIR README", {"", " Volume in drive A has no label", " Directory of A:\\FIX", "",
                      "README   DOC         7 02-03-01   4:05a", "        1 file(s)          7 bytes",
                      "                    20971520 bytes free"}, {}},
      {"DIR *.XYZ", {"", " Volume in drive A has no label", " Directory of A:\\FIX", "", "File not found"}, {}},
      {"DIR NODIR\\*.*", {"Path not found"}, {}},
      {"TYPE README.DOC", {"hello"}, {}},
      {"TYPE NONE.DOC", {"File not found"}, {}},
      {"DEL *.TXT", {}, {".", "..", "README.DOC", "SUB", "SUB\\X.BAK"}},
      {"ERASE NONE.*", {"File not found"}, {}},
      {"REN *.TXT *.BAK", {}, {".", "..", "A.BAK", "B.BAK", "README.DOC", "SUB", "漢字.BAK"_sj, "SUB\\X.BAK"}},
      {"REN A.TXT B.TXT", {"Duplicate file name or file not found"}, {}},
      {"RENAME README.DOC ?E*.T", {}, {".", "..", "A.TXT", "B.TXT", "README.T", "SUB", kKanji, "SUB\\X.BAK"}},
      {"MD NEW", {}, {".", "..", "A.TXT", "B.TXT", "NEW", "README.DOC", "SUB", kKanji, "SUB\\X.BAK"}},
      {"RD SUB", {"Invalid path, not directory, or directory not empty"}, {}},
      {"RD A.TXT", {"Invalid path, not directory, or directory not empty"}, {}},
      {"COPY A.TXT+B.TXT C.TXT", {"A.TXT", "B.TXT", "        1 file(s) copied"},
       {".", "..", "A.TXT", "B.TXT", "C.TXT", "README.DOC", "SUB", kKanji, "SUB\\X.BAK"}},
      {"COPY *.TXT SUB", {"A.TXT", "B.TXT", kKanji, "        3 file(s) copied"},
       {".", "..", "A.TXT", "B.TXT", "README.DOC", "SUB", kKanji, "SUB\\A.TXT", "SUB\\B.TXT", "SUB\\X.BAK",
        "SUB\\" + kKanji}},
      {"COPY A.TXT", {"File cannot be copied onto itself", "        0 file(s) copied"}, {}},
      {"FOR %F IN (one *.DOC SUB\\*.*) DO ECHO [%F]", {"[one]", "[README.DOC]", "[SUB\\X.BAK]"}, {}},
      {"IF EXIST B.TXT ECHO b", {"b"}, {}},
      {"IF NOT EXIST NONE.TXT ECHO none", {"none"}, {}},
      {"IF EXIST SUB\\NUL ECHO a directory", {"a directory"}, {}},
      {"IF EXIST NODIR\\NUL ECHO wrong", {}, {}},
      {"IF \"a\"==\"a\" ECHO same", {"same"}, {}},
      {"IF NOT a==b ECHO differ", {"differ"}, {}},
      {"ECHO Y | DEL SUB", {"All files in directory will be deleted!", "Are you sure (Y/N)?Y"},
       {".", "..", "A.TXT", "B.TXT", "README.DOC", "SUB", kKanji}},
      {"ECHO N | DEL *.*", {"All files in directory will be deleted!", "Are you sure (Y/N)?N"}, {}},
      {"TYPE README.DOC | FIND", {"Bad command or file name"}, {}},
      {"DEL SUB <README.DOC", {"All files in directory will be deleted!", "Are you sure (Y/N)?hello"}, {}},
      {"ECHO a>NUL", {}, {}},
      {"ECHO b>CON", {"b"}, {}},
      {"ECHO c>prn.txt", {}, {}},
      {"ECHO d>SUB\\AUX", {}, {}},
      {"ECHO e>Q:\\OUT.TXT", {"Invalid drive specification"}, {}},
      {"TYPE <Q:\\IN.TXT", {"Invalid drive specification"}, {}},
      {"VER", {"", "MS-DOS Version 3.30"}, {}},
      {"VOL", {"", " Volume in drive A has no label"}, {}},
      {"BREAK", {"BREAK is off"}, {}},
      {"VERIFY ON", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Lines may delete, rename or add files, so the directory is rebuilt each time; the screen is
    // cleared after that, so Printed gives just this line's output.
    MakeFixture();
    ClearScreen();
    command::RunLine(c.line);
    EXPECT_EQ(Printed(), c.printed);
    EXPECT_EQ(State(), c.state.empty() ? kFixture : c.state);
  }
  // Nothing of the devices reached the host.
  for (const char* name : {"NUL", "nul", "CON", "con", "PRN", "prn.txt", "PRN.TXT", "SUB/AUX", "SUB/aux"})
    EXPECT_FALSE(HostExists(A("FIX/") + name)) << name;
}

TEST_F(InternalCommands, CopyJoinsAsTextAndCopiesAFileWhole) {
  MakeFixture();
  // The literal is in two parts because c and d are hex digits and would be read into the \x1A
  // escape; the length 5 covers both parts.
  ASSERT_EQ(DosWriteFile("A:\\FIX\\Z.BIN", std::string("ab\x1A" "cd", 5)), dos::kOk);
  command::RunLine("COPY A.TXT+Z.BIN J.TXT>NUL");
  command::RunLine("COPY Z.BIN W.BIN>NUL");
  // This must come after the first COPY, as it overwrites A.TXT, which that one reads.
  command::RunLine("COPY A.TXT + B.TXT>NUL");
  // Joined files are read as text up to the 1Ah end mark: aa, then ab from Z.BIN without its cd,
  // then one 1Ah at the end. A single source is copied with all 5 bytes.
  EXPECT_EQ(DosRead("A:\\FIX\\J.TXT"), "aaab\x1A");
  EXPECT_EQ(DosRead("A:\\FIX\\W.BIN"), std::string("ab\x1A" "cd", 5));
  EXPECT_EQ(DosRead("A:\\FIX\\A.TXT"), "aabbb\x1A");  // no target: into the first
}

TEST_F(InternalCommands, CallRunsTheBatchAndComesBackShiftMovesTheArguments) {
  MakeFixture();
  ASSERT_EQ(DosWriteFile("A:\\FIX\\T.BAT", "@echo off\r\ncall U.BAT x y\r\necho back %1\r\n"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\FIX\\U.BAT", "echo in u %1\r\nshift\r\necho then %1 [%2]\r\n"), dos::kOk);
  ClearScreen();
  command::RunBatch("T.BAT", "t");
  // SHIFT in U.BAT moves x out, so %1 becomes y and %2 empty; back in T.BAT %1 is still t, since
  // each batch has its own arguments. ECHO OFF from T.BAT holds in U.BAT too, so its command lines
  // are not printed.
  EXPECT_EQ(Printed(), (Rows{"in u x", "then y []", "back t"}));
}

TEST_F(InternalCommands, DateAndTimeSetTheMachineClock) {
  // The two-digit year 99 means 1999, and 1:02p below is 13:02.
  command::RunLine("DATE 12-31-99");
  command::RunLine("TIME 1:02p");
  const dos::Date d = dos::GetDate();
  const dos::Time t = dos::GetTime();
  EXPECT_EQ(d.year, 1999);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 2);
  ClearScreen();
  // Asked from a pipe: a refused date is asked again, the end of the input ends it.
  command::RunLine("ECHO 2-30-2001|DATE");
  // 25:00 is refused, so TIME prompts; the empty line from ECHO. then ends it.
  command::RunLine("ECHO.|TIME 25:00");
  // After 2-30-2001 is refused the pipe has no more lines, so DATE ends at its second prompt
  // without starting a new row, and TIME's first message follows on the same one.
  EXPECT_EQ(Printed(), (Rows{"Current date is Fri 12-31-1999", "Enter new date (mm-dd-yy): 2-30-2001", "Invalid date",
                             "Enter new date (mm-dd-yy): Invalid time", "Enter new time:"}));
  EXPECT_EQ(dos::GetDate().day, 31);
}

}  // namespace
