#include <unistd.h>

#include <algorithm>
#include <regex>

#include "platform/host_text.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dostest::DosTest;

class DosNames : public DosTest {};

// Host names as DOS lists them: valid 8.3 Shift-JIS names keep their bytes in upper case,
// every other name gets an alias of up to four name bytes, '~', three hex digits and up to
// three extension bytes.
TEST_F(DosNames, HostNamesBecomeUpperCase83OrAliases) {
  struct Case {
    const char* host;
    const char* dos;  // exact, or a regular expression for an alias
    bool alias;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT", false},
      {"Makefile", "MAKEFILE", false},
      {"\xe8\xa1\xa8.txt", "\x95\x5c.TXT", false},  // 表.txt: a trail byte 5Ch inside
      {"x{1}.c", "X{1}.C", false},
      {"a.b.c", "AB~[0-9A-F]{3}\\.C", true},
      {"LongFileName.txt", "LONG~[0-9A-F]{3}\\.TXT", true},
      {"with space.doc", "WITH~[0-9A-F]{3}\\.DOC", true},
      {"emoji\xf0\x9f\x98\x80.txt", "EMOJ~[0-9A-F]{3}\\.TXT", true},  // no CP932 for U+1F600
      {".profile", "PROF~[0-9A-F]{3}", true},
      {"abc.", "ABC~[0-9A-F]{3}", true},
      {"toolong.text", "TOOL~[0-9A-F]{3}\\.TEX", true},
  };
  for (const Case& c : cases) HostWrite(A(c.host), c.host);
  const std::vector<std::string> names = FindAll("A:\\*.*", dos::kDirectory);
  ASSERT_EQ(names.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::string found;
    for (const std::string& n : names)
      if (DosRead("A:\\" + n) == c.host) found = n;
    if (c.alias)
      EXPECT_TRUE(std::regex_match(found, std::regex(c.dos))) << found;
    else
      EXPECT_EQ(found, c.dos);
  }
  // The aliases stay what they were when the directory changes.
  HostWrite(A("another long name.txt"), "x");
  std::vector<std::string> again = FindAll("A:\\*.*", dos::kDirectory);
  for (const std::string& n : names) EXPECT_NE(std::find(again.begin(), again.end(), n), again.end()) << n;
}

TEST_F(DosNames, LookupIgnoresCase) {
  HostWrite(A("Sub/ReadMe.Txt"), "hello");
  for (const char* path : {"A:\\SUB\\README.TXT", "a:\\sub\\readme.txt", "A:/Sub/rEaDmE.tXt", "A:SUB\\README.TXT"})
    EXPECT_EQ(DosRead(path), "hello") << path;
}

TEST_F(DosNames, NamesThatDifferOnlyInCaseGetOnePlainNameEach) {
  HostWrite(A("AB.TXT"), "upper");
  HostWrite(A("ab.txt"), "lower");
  const std::vector<std::string> names = FindAll("A:\\*.*", 0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(DosRead("A:\\AB.TXT"), "upper");  // host byte order: "AB.TXT" comes first
  const std::string other = names[0] == "AB.TXT" ? names[1] : names[0];
  EXPECT_TRUE(std::regex_match(other, std::regex("AB~[0-9A-F]{3}\\.TXT"))) << other;
  EXPECT_EQ(DosRead("A:\\" + other), "lower");
}

// Renaming the one that has the plain name hands it to nobody: the other keeps its alias.
TEST_F(DosNames, ACaseTwinKeepsItsNameWhenTheOtherIsRenamed) {
  HostWrite(A("AB.TXT"), "upper");
  HostWrite(A("ab.txt"), "lower");
  std::vector<std::string> names = FindAll("A:\\*.*", 0);
  ASSERT_EQ(names.size(), 2u);
  const std::string alias = names[0] == "AB.TXT" ? names[1] : names[0];
  ASSERT_EQ(dos::Rename("A:\\AB.TXT", "A:\\CD.TXT"), dos::kOk);
  EXPECT_EQ(DosRead("A:\\" + alias), "lower");
  EXPECT_EQ(DosRead("A:\\AB.TXT"), "<missing>");
  EXPECT_EQ(DosRead("A:\\CD.TXT"), "upper");
  names = FindAll("A:\\*.*", 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{alias, "CD.TXT"}));
}

TEST_F(DosNames, ShiftJisTrailByte5CIsNoSeparator) {
  // 表 is 95 5C and ソ is 83 5C in Shift-JIS.
  HostWrite(A("\xe8\xa1\xa8/in.txt"), "inside");
  EXPECT_EQ(DosRead("A:\\\x95\x5c\\IN.TXT"), "inside");
  EXPECT_EQ(DosWriteFile("A:\\\x95\x5c\\\x83\x5c.TXT", "made"), dos::kOk);
  EXPECT_EQ(HostRead(A("\xe8\xa1\xa8/\xe3\x82\xbd.TXT")), "made");
  EXPECT_EQ(dos::MakeDir("A:\\\x83\x5c"), dos::kOk);
  EXPECT_EQ(dos::ChangeDir("A:\\\x83\x5c"), dos::kOk);
  char cwd[64];
  ASSERT_EQ(dos::GetCurrentDir(1, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "\x83\x5c");
}

// CP932 gives some characters two codes (NEC row 13 and the IBM extensions) and converts
// back to one of them: a name made by either code works by both, and lists by that one.
TEST_F(DosNames, EveryDoubleByteNameWorksByTheCodeItWasMadeWith) {
  int tried = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      if (!hosttext::SjisToUtf8(pair, &utf8)) continue;
      ++tried;
      SCOPED_TRACE(testing::Message() << std::hex << lead << " " << trail);
      const std::string made = "A:\\X" + pair + ".TXT", moved = "A:\\Y" + pair + ".TXT";
      ASSERT_EQ(DosWriteFile(made, pair), dos::kOk);
      EXPECT_EQ(DosRead(made), pair);
      const std::vector<std::string> listed = FindAll(made, 0);
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_EQ(DosRead("A:\\" + listed[0]), pair);
      ASSERT_EQ(dos::Rename(made, moved), dos::kOk);
      ASSERT_EQ(dos::Delete(moved), dos::kOk);
      ASSERT_TRUE(std::filesystem::is_empty(A()));
    }
  }
  EXPECT_GT(tried, 7000);
  // 87 90 is also 81 E0 (≒), ED 40 also FA 5C: they list by the code that converts back.
  ASSERT_EQ(DosWriteFile("A:\\\x87\x90.TXT", "nec"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\\xED\x40.TXT", "ibm"), dos::kOk);
  EXPECT_EQ(FindAll("A:\\*.*", 0), (std::vector<std::string>{"\x81\xE0.TXT", "\xFA\x5C.TXT"}));
  EXPECT_EQ(DosRead("A:\\\x81\xE0.TXT"), "nec");
  EXPECT_EQ(DosRead("A:\\\xFA\x5C.TXT"), "ibm");
}

TEST_F(DosNames, LongNamesAreCutTo83AsDosDoes) {
  EXPECT_EQ(DosWriteFile("A:\\longfilename.text", "x"), dos::kOk);
  EXPECT_TRUE(HostExists(A("LONGFILE.TEX")));
  // A double-byte character that would cross the eighth byte is dropped whole.
  EXPECT_EQ(DosWriteFile("A:\\ABCDEFG\x95\x5c.TXT", "y"), dos::kOk);
  EXPECT_TRUE(HostExists(A("ABCDEFG.TXT")));
}

// Malformed names get the error DOS gives and create nothing.
TEST_F(DosNames, MalformedNamesGetDosErrors) {
  struct Case {
    const char* path;
    dos::Error open, create;
  };
  const Case cases[] = {
      {"A:\\A*B", dos::kFileNotFound, dos::kPathNotFound},
      {"A:\\A?B.TXT", dos::kFileNotFound, dos::kPathNotFound},
      {"A:\\A<B", dos::kFileNotFound, dos::kPathNotFound},
      {"A:\\A.B.C", dos::kFileNotFound, dos::kPathNotFound},
      {"A:\\.TXT", dos::kFileNotFound, dos::kPathNotFound},
      {"A:\\X\x81", dos::kFileNotFound, dos::kPathNotFound},  // a lead byte without its trail
      {"A:\\\x85\x40.TXT", dos::kFileNotFound, dos::kFileNotFound},  // no character in CP932
      {"A:\\NODIR\\X.TXT", dos::kPathNotFound, dos::kPathNotFound},
      {"A:\\A\\\\B", dos::kPathNotFound, dos::kPathNotFound},
      {"A:\\", dos::kPathNotFound, dos::kPathNotFound},
      {"", dos::kPathNotFound, dos::kPathNotFound},
      {"D:\\X", dos::kInvalidDrive, dos::kInvalidDrive},  // not a drive of this machine
      {"1:\\X", dos::kInvalidDrive, dos::kInvalidDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t h = 0;
    EXPECT_EQ(dos::Open(c.path, dos::kOpenRead, &h), c.open);
    EXPECT_EQ(dos::GetExtendedError().code, c.open);
    EXPECT_EQ(dos::Create(c.path, 0, &h), c.create);
  }
  EXPECT_TRUE(std::filesystem::is_empty(A()));
}

TEST_F(DosNames, PathEndsAtItsZeroByte) {
  HostWrite(A("X.TXT"), "x");
  EXPECT_EQ(DosRead(std::string("A:\\X.TXT\0\\..\\..", 15)), "x");
}

// A path never leaves its drive's directory: ".." above the root, and links that lead out,
// fail as missing paths; links that stay inside are followed.
TEST_F(DosNames, PathsNeverLeaveTheDrive) {
  const std::string outside = dir_ + "/outside";
  HostWrite(outside + "/secret.txt", "secret");
  HostWrite(A("sub/in.txt"), "in");
  ASSERT_EQ(symlink(outside.c_str(), A("out").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), A("leak.txt").c_str()), 0);
  ASSERT_EQ(symlink("sub", A("alias").c_str()), 0);
  struct Case {
    const char* path;
    dos::Error error;
  };
  const Case cases[] = {
      {"A:\\..\\OUTSIDE\\SECRET.TXT", dos::kPathNotFound},
      {"A:..\\OUTSIDE\\SECRET.TXT", dos::kPathNotFound},
      {"A:\\SUB\\..\\..\\OUTSIDE\\SECRET.TXT", dos::kPathNotFound},
      {"A:\\OUT\\SECRET.TXT", dos::kPathNotFound},
      {"A:\\LEAK.TXT", dos::kFileNotFound},
      {"/etc/passwd", dos::kPathNotFound},
      {"A:/../outside/secret.txt", dos::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t h = 0;
    EXPECT_EQ(dos::Open(c.path, dos::kOpenReadWrite, &h), c.error);
    EXPECT_EQ(dos::Create(c.path, 0, &h), c.error == dos::kFileNotFound ? dos::kOk : c.error);
    if (c.error == dos::kFileNotFound) dos::Close(h);
    EXPECT_EQ(dos::Delete(c.path), c.error == dos::kFileNotFound ? dos::kOk : c.error);
  }
  EXPECT_EQ(dos::ChangeDir("A:\\.."), dos::kPathNotFound);
  EXPECT_EQ(dos::MakeDir("A:\\..\\NEW"), dos::kPathNotFound);
  EXPECT_EQ(HostRead(outside + "/secret.txt"), "secret");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
  // The link out is no entry; the link that stays inside is a directory.
  EXPECT_EQ(FindAll("A:\\OUT", dos::kDirectory).size(), 0u);
  EXPECT_EQ(DosRead("A:\\ALIAS\\IN.TXT"), "in");
}

TEST_F(DosNames, AThousandFilesListInNameOrder) {
  for (int i = 0; i < 1000; ++i) HostWrite(A("file" + std::to_string(i) + ".dat"), "");
  const std::vector<std::string> names = FindAll("A:\\*.DAT", 0);
  ASSERT_EQ(names.size(), 1000u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace

// TRUENAME: the canonical path, and the shortest drive over the same host directory for
// drives that overlap.
TEST_F(DosNames, TrueNameCanonicalisesAndSeesThroughOverlappingDrives) {
  HostWrite(A("Sub/Deep/x.txt"), "x");
  config_.drives['B' - 'A'] = machine_dir::DriveConfig{machine::kFixedDrive, A()};
  config_.drives['C' - 'A'] = machine_dir::DriveConfig{machine::kFixedDrive, A("Sub")};
  machine_dir::ApplyDrives(config_);
  ASSERT_EQ(dos::ChangeDir("A:\\SUB"), dos::kOk);
  struct Case {
    const char* path;
    const char* truename;
  };
  const Case cases[] = {
      {"a:\\sub\\deep\\x.txt", "A:\\SUB\\DEEP\\X.TXT"},
      {"A:\\SUB\\.\\DEEP\\..\\DEEP\\X.TXT", "A:\\SUB\\DEEP\\X.TXT"},
      {"A:DEEP\\NEW.TXT", "A:\\SUB\\DEEP\\NEW.TXT"},  // relative, and a name that is not there
      {"A:", "A:\\SUB"},
      {"A:\\", "A:\\"},
      {"B:\\SUB\\DEEP\\X.TXT", "A:\\SUB\\DEEP\\X.TXT"},  // the same host directory as A:
      {"C:\\DEEP\\X.TXT", "A:\\SUB\\DEEP\\X.TXT"},      // inside A:'s directory
      {"C:\\", "A:\\SUB"},
      {"A:\\SUB\\*.TXT", "A:\\SUB\\????????.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[128];
    ASSERT_EQ(dos::TrueName(c.path, out), dos::kOk);
    EXPECT_STREQ(out, c.truename);
  }
  char out[128];
  EXPECT_EQ(dos::TrueName("A:\\NONE\\X.TXT", out), dos::kPathNotFound);
  EXPECT_EQ(dos::TrueName("A:\\..", out), dos::kPathNotFound);
  EXPECT_EQ(dos::TrueName("Q:\\X", out), dos::kInvalidDrive);
}
