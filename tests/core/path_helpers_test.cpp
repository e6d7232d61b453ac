#include "core/path_helpers.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/file_service.h"
#include "tests/core/file_service_fixture.h"

namespace {

using PathHelpersTest = FileServiceTest;

// 表 is 95h 5Ch: its second byte is the '\' byte.
#define HYO "\x95\x5C"

TEST_F(PathHelpersTest, SpecDirectories) {
  MapDrive('D');
  std::filesystem::create_directories(A("DOC"));
  std::filesystem::create_directories(dir_ + "/drive-d/WORK");
  ASSERT_EQ(dos::ChangeDir("D:\\WORK"), dos::kOk);
  HostWrite(A("NAVORA.INI"), std::string(kIni) + "[DEFINE]\r\nEDITER=A:\\BIN\\VI.EXE -w\r\n");
  struct Case {
    const char* spec;
    const char* dir;
    int32_t answer;
  } cases[] = {
      {"C:\\DOC\\*.TXT+*.DOC", "C:\\DOC\\", 0},
      {"!C:\\DOC\\*.EXE", "C:\\DOC\\", 0},
      {"A:\\", "A:\\", 0},
      {"A:\\*.*", "A:\\", 0},
      {"D:*.TXT", "D:\\WORK\\", 0},
      {"d:*.TXT", "D:\\WORK\\", 0},
      {"!D:SUB\\*.TXT", "D:\\WORK\\SUB\\", 0},
      {"D:*.TXT+C:\\X\\*.DOC", "D:\\WORK\\", 0},  // the patterns after '+' are not the directory
      {"A:X.BAT", "A:\\", 0},                     // A:'s current directory is the root
      {"Q:*.*", "", 0},                           // no such drive
      {"README.TXT", "", 0},
      {HYO ".TXT", HYO ".TXT", 0},  // its only '\' byte is a second byte: kept whole
      {"A:\\" HYO "\\X.TXT", "A:\\" HYO "\\", 0},
      {"A:\\DIR\\" HYO, "A:\\DIR\\", 0},
      {"&EDITER", "A:\\BIN\\VI.EXE -w", 1},
      {"&EDIT", "", 0},  // keys match whole
      {"&NOKEY", "", 0},
  };
  for (const Case& c : cases) {
    char out[kPathSize] = "junk";
    EXPECT_EQ(GetSpecDirectory(out, sizeof out, c.spec), c.answer) << c.spec;
    EXPECT_EQ(std::string(out), c.dir) << c.spec;
  }
  // The spec may be the result's own buffer.
  char same[kPathSize] = "!D:SUB\\*.TXT";
  GetSpecDirectory(same, sizeof same, same);
  EXPECT_STREQ(same, "D:\\WORK\\SUB\\");
  // A directory that would pass 128 characters is not cut.
  ASSERT_EQ(dos::ChangeDir("D:\\"), dos::kOk);
  const std::string long_rest(126, 'X');
  char out[kPathSize] = "junk";
  GetSpecDirectory(out, sizeof out, "D:" + long_rest);
  EXPECT_STREQ(out, "");
}

TEST_F(PathHelpersTest, AnEmptySpecIsTheServicesCurrentDirectory) {
  char out[kPathSize];
  GetSpecDirectory(out, sizeof out, "");
  EXPECT_STREQ(out, "\\");  // nothing changed to yet
  std::filesystem::create_directories(A("DOC"));
  ASSERT_EQ(FsChangeDir("A:\\DOC"), 0);
  GetSpecDirectory(out, sizeof out, "!+*.TXT");
  EXPECT_STREQ(out, "A:\\DOC\\");
  ASSERT_EQ(FsChangeDir("A:\\"), 0);
  GetSpecDirectory(out, sizeof out, "");
  EXPECT_STREQ(out, "A:\\");
}

TEST(PathHelpers, NameParts) {
  struct Case {
    const char* path;
    const char* name_part;  // after the last '\' or ':'
    const char* base_name;  // after the last '\'
  } cases[] = {
      {"C:\\DOC\\README.TXT", "README.TXT", "README.TXT"},
      {"A:X.BAT", "X.BAT", "A:X.BAT"},
      {"A:\\SND\\" HYO ".SND", HYO ".SND", HYO ".SND"},
      {HYO ".SND", HYO ".SND", HYO ".SND"},
      {"A:\\" HYO "\\" HYO, HYO, HYO},
      {"NAME", "NAME", "NAME"},
      {"A:\\DIR\\", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char out[kPathSize] = "junk";
    EXPECT_EQ(GetFileNamePart(out, sizeof out, c.path), 0) << c.path;
    EXPECT_STREQ(out, c.name_part) << c.path;
    EXPECT_EQ(CopyBaseName(out, sizeof out, c.path), 0) << c.path;
    EXPECT_STREQ(out, c.base_name) << c.path;
  }
  // An 8.3 buffer does not take a longer name: nothing is cut.
  char name[13] = "junk";
  EXPECT_EQ(GetFileNamePart(name, sizeof name, "A:\\LONGERNAME.TXT"), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(CopyBaseName(name, sizeof name, "A:\\ABCDEFGH.TXT"), 0);
  EXPECT_STREQ(name, "ABCDEFGH.TXT");
}

TEST_F(PathHelpersTest, WorkFiles) {
  char path[kPathSize];
  ASSERT_EQ(MakeWorkFilePath(path, sizeof path, "~WNDMAN.SWP"), 0);
  EXPECT_STREQ(path, "A:\\WORK\\~WNDMAN.SWP");
  EXPECT_EQ(MakeWorkFilePath(path, 19, "~WNDMAN.SWP"), -1);  // 19 characters need 20

  // A shorter record over an older, longer file keeps the file's length and its tail.
  const std::string old = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  HostWrite(A("WORK/TOOL.SWP"), old);
  const int h = CreateWorkFile("tool.swp");
  ASSERT_GE(h, 0);
  uint16_t done = 0;
  ASSERT_EQ(dos::Write(static_cast<uint16_t>(h), "NEWRECORD!", 10, &done), dos::kOk);
  dos::Close(static_cast<uint16_t>(h));
  EXPECT_EQ(HostRead(A("WORK/TOOL.SWP")), "NEWRECORD!" + old.substr(10));

  const int r = OpenWorkFileRead("TOOL.SWP");
  ASSERT_GE(r, 0);
  char buf[4] = {};
  ASSERT_EQ(dos::Read(static_cast<uint16_t>(r), buf, 3, &done), dos::kOk);
  EXPECT_STREQ(buf, "NEW");
  EXPECT_EQ(dos::Write(static_cast<uint16_t>(r), "x", 1, &done), dos::kAccessDenied);  // opened for reading
  dos::Close(static_cast<uint16_t>(r));
  EXPECT_EQ(OpenWorkFileRead("NONE.SWP"), -1);

  const int fresh = CreateWorkFile("NEW.SWP");
  ASSERT_GE(fresh, 0);
  dos::Close(static_cast<uint16_t>(fresh));
  EXPECT_EQ(HostRead(A("WORK/NEW.SWP")), "");
}

TEST_F(PathHelpersTest, AWorkFileIsReadWholeOrInPartAndDeletedOnlyWhenAsked) {
  HostWrite(A("WORK/STATE.SWP"), "ABCDEF");
  char buf[8] = {};
  EXPECT_EQ(ReadWorkFile("STATE.SWP", buf, 4, false), 4);  // bytes past the record are not read
  EXPECT_EQ(std::string(buf), "ABCD");
  EXPECT_EQ(HostRead(A("WORK/STATE.SWP")), "ABCDEF");
  std::fill(std::begin(buf), std::end(buf), '\0');
  EXPECT_EQ(ReadWorkFile("STATE.SWP", buf, sizeof buf, true), 6);  // a short file says how short
  EXPECT_EQ(std::string(buf), "ABCDEF");
  EXPECT_FALSE(std::filesystem::exists(A("WORK/STATE.SWP")));
  EXPECT_EQ(ReadWorkFile("STATE.SWP", buf, sizeof buf, true), -1);
}

TEST_F(PathHelpersTest, AWorkPathWithoutRoomForTheNameOpensNothing) {
  // 116 characters of work path and 11 of name are 127, the most the open takes.
  const std::string work = "A:\\" + std::string(112, 'W') + "\\";
  ASSERT_EQ(CreateService("[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=" + work + "\r\n"), 0);
  char path[kPathSize];
  ASSERT_EQ(MakeWorkFilePath(path, sizeof path, "~WNDMAN.SWP"), 0);
  EXPECT_EQ(std::string(path).size(), 127u);
  EXPECT_EQ(CreateWorkFile("~WNDMAN.SWP"), -1);  // the directory is not there
  EXPECT_EQ(MakeWorkFilePath(path, sizeof path, "~WNDMAN.SWPX"), 0);
  EXPECT_EQ(OpenWorkFile("~WNDMAN.SWPX", crt::kOWrOnly | crt::kOCreat, crt::kSIWrite), -1);
  EXPECT_EQ(MakeWorkFilePath(path, sizeof path, std::string(13, 'N')), -1);  // 129 characters
}

}  // namespace
