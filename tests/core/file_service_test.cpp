#include "core/file_service.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mem.h"
#include "tests/core/file_service_fixture.h"

namespace {

struct Seen {
  uint16_t message, wparam;
  LParam lparam;
};
std::vector<Seen> g_seen;

// Chained in front of the service: records its notifications and passes everything on.
int32_t Recorder(MessageFrame f) {
  if (f.message == FILE_DIR_CHANGED || f.message == FILE_TREE_CHANGED) g_seen.push_back({f.message, f.wparam, f.lparam});
  return kPassOn;
}

std::vector<std::string> Listing(const std::string& host_dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(host_dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string CurrentDir() {
  char dir[64];
  dos::GetCurrentDir(0, dir);
  return std::string(1, static_cast<char>('A' + dos::GetCurrentDrive())) + ":\\" + dir;
}

TEST_F(FileServiceTest, CreationReadsBothPathsAndFailsWithoutEither) {
  char out[kPathSize];
  ASSERT_EQ(GetWorkPath(out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\WORK\\");
  ASSERT_EQ(GetShellPath(out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\NAVORA\\");
  ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetShellPath(out, 10), -1);  // "A:\NAVORA\" and its zero need 11

  EXPECT_EQ(CreateService("[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n"), -1);
  EXPECT_EQ(CreateService("[WORK]\r\nWORKPATH=A:\\WORK\\\r\n"), -1);
  std::filesystem::remove(A("NAVORA.INI"));
  EXPECT_EQ(Send(SVC_FILE, MSG_CREATE), -1);
  // What start-up then prints, in Shift-JIS.
  EXPECT_EQ(std::string(kFileServiceFailText),
            "<NAVORA.INI>\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xDD\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42");
}

TEST_F(FileServiceTest, OpenIdsRiseAndRestartWhenTheTableEmpties) {
  for (const char* name : {"ONE", "TWO", "THREE", "FOUR"}) HostWrite(A(name), "x");
  EXPECT_EQ(FsOpen("A:\\ONE", kFileRead), 1);
  EXPECT_EQ(FsOpen("A:\\TWO", kFileRead | kFileBinary), 2);
  EXPECT_EQ(FsOpen("A:\\THREE", kFileRead | kFileText), 3);
  EXPECT_EQ(FsOpen("A:\\ONE", kFileRead), -1);  // already open
  EXPECT_EQ(FsClose(2), 0);
  EXPECT_EQ(FsClose(2), -1);
  EXPECT_EQ(FsGetStream(2), crt::Stream::kNone);
  EXPECT_EQ(FsOpen("A:\\FOUR", kFileRead), 4);
  EXPECT_NE(FsGetStream(3), crt::Stream::kNone);
  EXPECT_NE(FsGetStream(1), FsGetStream(3));
  for (int16_t id : {1, 3, 4}) EXPECT_EQ(FsClose(id), 0);
  EXPECT_EQ(FsClose(1), -1);
  EXPECT_EQ(FsOpen("A:\\TWO", kFileRead), 1);
  EXPECT_EQ(FsClose(1), 0);
  // Flags without a direction have no mode: nothing opens, nothing is created.
  EXPECT_EQ(FsOpen("A:\\NEW", kFileBinary), -1);
  EXPECT_FALSE(HostExists(A("NEW")));
  EXPECT_EQ(FsOpen("A:\\MISSING", kFileRead), -1);
}

TEST_F(FileServiceTest, StreamsWriteAndReadInTheirMode) {
  const int32_t id = FsOpen("A:\\T.TXT", kFileWrite | kFileText);
  ASSERT_GT(id, 0);
  ASSERT_EQ(crt::Write("a\nb", 1, 3, FsGetStream(static_cast<int16_t>(id))), 3u);
  ASSERT_EQ(FsClose(static_cast<int16_t>(id)), 0);
  EXPECT_EQ(HostRead(A("T.TXT")), "a\r\nb");
  const int32_t again = FsOpen("A:\\T.TXT", kFileRead | kFileBinary);
  ASSERT_EQ(again, 1);
  char buf[8] = {};
  EXPECT_EQ(crt::Read(buf, 1, sizeof buf, FsGetStream(1)), 4u);
  EXPECT_STREQ(buf, "a\r\nb");
  EXPECT_EQ(FsClose(1), 0);
}

TEST_F(FileServiceTest, AStreamIsClosedWhenTheTableCannotGrow) {
  HostWrite(A("F"), "x");
  ASSERT_EQ(UnregisterClassProc(SVC_MEMORY), 0);
  for (int i = 0; i < 2 * crt::kMaxStreams; ++i) ASSERT_EQ(FsOpen("A:\\F", kFileRead), -1);
  const crt::Stream s = crt::Open("A:\\F", "r");
  EXPECT_NE(s, crt::Stream::kNone);  // the stream table was not used up
  crt::Close(s);
}

TEST_F(FileServiceTest, MakeAndRemoveKeepFilesAndDirectoriesApart) {
  ASSERT_EQ(RegisterClassProc(SVC_FILE, -1, Recorder), SVC_FILE);
  g_seen.clear();
  ASSERT_EQ(FsMakeDir("A:\\DIR"), 0);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, FILE_TREE_CHANGED);
  EXPECT_EQ(g_seen[0].wparam, 0);
  EXPECT_EQ(FsMakeDir("A:\\DIR"), -1);
  HostWrite(A("FILE"), "x");
  struct Case {
    const char* path;
    int16_t kind;
    int32_t answer;
    const char* host;
    bool exists_after;
  } cases[] = {
      {"A:\\DIR", kRemoveFile, -1, "DIR", true},  // 705h
      {"A:\\FILE", 0, -1, "FILE", true},          // 704h
      {"A:\\FILE", kRemoveFile, 0, "FILE", false},
      {"A:\\DIR", 0, 0, "DIR", false},
      {"A:\\GONE", kRemoveFile, -1, "GONE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FsRemove(c.path, c.kind), c.answer) << c.path << " " << c.kind;
    EXPECT_EQ(HostExists(A(c.host)), c.exists_after) << c.path;
  }
  EXPECT_EQ(g_seen.size(), 3u);  // the two removals that worked
}

TEST_F(FileServiceTest, RenameInTheEntrysDirectoryPutsTheCurrentDirectoryBack) {
  std::filesystem::create_directories(A("DOC/SUB"));
  std::filesystem::create_directories(A("CUR"));
  HostWrite(A("DOC/OLD.TXT"), "old");
  HostWrite(A("DOC/KEEP.TXT"), "keep");
  HostWrite(A("CUR/OLD.TXT"), "cur");
  ASSERT_EQ(dos::ChangeDir("A:\\CUR"), dos::kOk);
  struct Case {
    const char* path;
    const char* new_name;
    int32_t answer;
    std::vector<std::string> doc;  // A:\DOC afterwards
  } cases[] = {
      {"A:\\DOC\\OLD.TXT", "new.txt", 0, {"KEEP.TXT", "NEW.TXT", "SUB"}},
      {"A:\\DOC\\NEW.TXT", "A:\\ELSE\\MID.TXT", 0, {"KEEP.TXT", "MID.TXT", "SUB"}},  // the name part only
      {"A:\\DOC\\SUB", "SUB2", 0, {"KEEP.TXT", "MID.TXT", "SUB2"}},                  // a directory
      {"A:\\DOC\\MID.TXT", "KEEP.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},         // never over another
      {"A:\\DOC\\MID.TXT", "TOOLONGNAME.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", "MID.TEXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", "A.B.C", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", "M?D.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", "*.DOC", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", ".TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\MID.TXT", "A+B.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      {"A:\\DOC\\*.TXT", "ANY.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},  // a wildcard in the old name
      {"A:\\DOC\\MISSING.TXT", "X.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
      // A directory that cannot be made current: the same name in the current one stays.
      {"A:\\NODIR\\OLD.TXT", "X.TXT", -1, {"KEEP.TXT", "MID.TXT", "SUB2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FsRename(c.path, c.new_name, 2), c.answer) << c.path << " -> " << c.new_name;
    EXPECT_EQ(Listing(A("DOC")), c.doc) << c.path << " -> " << c.new_name;
    EXPECT_EQ(CurrentDir(), "A:\\CUR");
  }
  EXPECT_EQ(Listing(A("CUR")), std::vector<std::string>{"OLD.TXT"});
  EXPECT_EQ(HostRead(A("DOC/KEEP.TXT")), "keep");
  EXPECT_EQ(HostRead(A("DOC/MID.TXT")), "old");

  // From another drive: that drive stays current, and A: keeps its directory.
  MapDrive('E');
  dos::SelectDrive(4);
  ASSERT_EQ(FsRename("A:\\DOC\\KEEP.TXT", "KEPT.TXT", 2), 0);
  EXPECT_TRUE(HostExists(A("DOC/KEPT.TXT")));
  EXPECT_EQ(CurrentDir(), "E:\\");
  char a_dir[64];
  ASSERT_EQ(dos::GetCurrentDir(1, a_dir), dos::kOk);
  EXPECT_STREQ(a_dir, "CUR");
}

TEST_F(FileServiceTest, RenameUpperCasesAndKeepsDoubleByteNamesWhole) {
  HostWrite(A("A.TXT"), "a");
  HostWrite(A("B.TXT"), "b");
  // 表 is 95h 5Ch, ａ (FULLWIDTH a) is 82h 81h: neither second byte may change.
  ASSERT_EQ(FsRename("A:\\A.TXT", "\x95\x5Cx.txt", 2), 0);
  ASSERT_EQ(FsRename("A:\\B.TXT", "\x82\x81\x82\x81\x82\x81\x82\x81", 2), 0);  // eight bytes
  EXPECT_EQ(FsGetFileSize("A:\\\x95\x5CX.TXT"), 1);
  EXPECT_EQ(FsGetFileSize("A:\\\x82\x81\x82\x81\x82\x81\x82\x81"), 1);
  // Nine bytes, or a first byte without its second, are no 8.3 name.
  EXPECT_EQ(FcbRename("\x95\x5CX.TXT", "ABCDEFG\x95\x5C"), -1);
  EXPECT_EQ(FcbRename("\x95\x5CX.TXT", "ABC.\x95"), -1);
}

TEST_F(FileServiceTest, ChangesOfDirectoryAndDriveAreNotified) {
  MapDrive('E');
  std::filesystem::create_directories(A("DOC"));
  ASSERT_EQ(RegisterClassProc(SVC_FILE, -1, Recorder), SVC_FILE);
  g_seen.clear();
  FileRequest r{};
  std::strcpy(r.path, "A:\\DOC");
  ASSERT_EQ(SendFile(FILE_CHANGE_DIR, &r, 7), 0);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, FILE_DIR_CHANGED);
  EXPECT_EQ(g_seen[0].wparam, 7);
  EXPECT_EQ(g_seen[0].lparam, PtrToLParam(&r));
  char out[kPathSize];
  ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\DOC");
  EXPECT_EQ(CurrentDir(), "A:\\DOC");

  EXPECT_EQ(FsChangeDir("A:\\NONE"), -1);
  EXPECT_EQ(FsChangeDrive("e"), 0);
  EXPECT_EQ(dos::GetCurrentDrive(), 4);
  ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "E:\\");
  EXPECT_EQ(FsChangeDrive("Q"), -1);  // no such drive
  EXPECT_EQ(dos::GetCurrentDrive(), 4);
  EXPECT_EQ(FsChangeDrive("a"), 0);
  ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\DOC");  // DOS kept A:'s directory
  EXPECT_EQ(g_seen.size(), 3u);
}

TEST_F(FileServiceTest, FindGivesPathsSizesAttributesAndDates) {
  HostWrite(A("DOC/README.TXT"), "hello");
  HostWrite(A("DOC/HIDDEN.TXT"), "");
  HostWrite(A("DOC/OTHER.DOC"), "");
  std::filesystem::create_directories(A("DOC/SUB.TXT"));
  ASSERT_EQ(FsSetAttributes("A:\\DOC\\HIDDEN.TXT", dos::kHidden | dos::kReadOnly), 0);
  EXPECT_EQ(FsSetAttributes("A:\\DOC\\NONE.TXT", dos::kHidden), -1);

  // Hidden files and directories are found, in one find after the other.
  std::vector<std::string> found;
  char out[kFoundPathSize];
  for (uint16_t next = 0; FsFindPath("A:\\DOC\\*.TXT", next, out, sizeof out) == 0; next = 1) found.push_back(out);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"A:\\DOC\\HIDDEN.TXT", "A:\\DOC\\README.TXT", "A:\\DOC\\SUB.TXT"}));

  EXPECT_EQ(FsGetFileSize("A:\\DOC\\README.TXT"), 5);
  EXPECT_EQ(FsGetFileSize("A:\\DOC\\NONE.TXT"), -1);
  EXPECT_EQ(FsGetAttributes("A:\\DOC\\HIDDEN.TXT") & 0x17, dos::kHidden | dos::kReadOnly);
  EXPECT_EQ(FsGetAttributes("A:\\DOC\\SUB.TXT") & dos::kDirectory, dos::kDirectory);
  EXPECT_EQ(FsGetAttributes("A:\\DOC\\NONE.TXT"), 0xFF);

  // 1 January 2000, 13:05:07: DOS keeps 13:05:06.
  uint16_t h = 0;
  ASSERT_EQ(dos::Open("A:\\DOC\\README.TXT", dos::kOpenRead, &h), dos::kOk);
  const uint16_t date = (2000 - 1980) << 9 | 1 << 5 | 1, time = 13 << 11 | 5 << 5 | 7 / 2;
  ASSERT_EQ(dos::SetFileTime(h, time, date), dos::kOk);
  dos::Close(h);
  char text[kDateTextSize];
  ASSERT_EQ(FsGetFileDate("A:\\DOC\\README.TXT", text, sizeof text), 0);
  EXPECT_STREQ(text, "100-01-01 13:05:06");
  EXPECT_EQ(FsGetFileDate("A:\\DOC\\NONE.TXT", text, sizeof text), -1);

  // A pattern without a '\' is kept whole before the name.
  ASSERT_EQ(dos::ChangeDir("A:\\DOC"), dos::kOk);
  ASSERT_EQ(FsFindPath("README.TXT", 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "README.TXT\\README.TXT");
  // A second byte 5Ch in the name part is not where the pattern is cut.
  HostWrite(A("DOC/\xE8\xA1\xA8.TXT"), "");  // 表 in the host's UTF-8
  ASSERT_EQ(FsFindPath("A:\\DOC\\\x95\x5C.TXT", 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\DOC\\\x95\x5C.TXT");

  // The direct helper takes the caller's mask and record.
  uint8_t rec[dos::kFindDataSize];
  EXPECT_EQ(DosFindFile("A:\\DOC\\HIDDEN.TXT", 0, 0, rec, sizeof rec), dos::kNoMoreFiles);
  EXPECT_EQ(GetDosExtendedError(), dos::kNoMoreFiles);
  ASSERT_EQ(DosFindFile("A:\\DOC\\*.DOC", 0, 0, rec, sizeof rec), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec + dos::kFindName), "OTHER.DOC");
  EXPECT_EQ(DosFindFile("A:\\DOC\\*.DOC", 1, 0, rec, sizeof rec), dos::kNoMoreFiles);
  EXPECT_EQ(DosFindFile("A:\\DOC\\*.DOC", 2, 0, rec, sizeof rec), -1);
}

// The list of lists' LASTDRIVE byte, set over the profile's.
void SetLastDrive(uint8_t count) {
  const ivt::FarPtr lol = dos::GetListOfLists();
  mem::Write8(lol.seg, static_cast<uint16_t>(lol.off + dos::kLolLastDrive), count);
}
// DA/UA of drive i in the 26-entry table behind 0060:2820h.
void SetDaUa26(int i, uint8_t daua) {
  const uint16_t off = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr);
  const uint16_t seg = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr + 2);
  mem::Write8(seg, static_cast<uint16_t>(off + 2 * i + 1), daua);
}

TEST_F(FileServiceTest, DriveTableFromTheDaUaTablesAndTheProbe) {
  // The profile: A: a SASI disk, B: and C: floppy drives without media; E: is mapped and
  // known to DOS only.
  MapDrive('E');
  struct Case {
    uint8_t lastdrive;
    uint8_t d_in_26;  // D:'s DA/UA in the 26-entry table only
    std::string rows;  // letter and class of each row
    int bios, sasi, scsi;
  } cases[] = {
      {26, 0xA0, "A\x80 B\x90 C\x90 D\xA0 E\xF0 ", 4, 1, 1},
      {26, 0x81, "A\x80 B\x90 C\x90 D\x80 E\xF0 ", 4, 2, 0},
      {26, 0x82, "A\x80 B\x90 C\x90 D\x80 E\xF0 ", 4, 1, 0},  // SASI unit 2 is not counted
      {16, 0xA0, "A\x80 B\x90 C\x90 E\xF0 ", 3, 1, 0},        // the 16-byte table
      {4, 0xA0, "A\x80 B\x90 C\x90 E\xFF ", 3, 1, 0},         // E: lies beyond LASTDRIVE
  };
  for (const Case& c : cases) {
    SetLastDrive(c.lastdrive);
    SetDaUa26(3, c.d_in_26);
    ASSERT_EQ(Send(SVC_FILE, MSG_CREATE), 0);
    std::string rows;
    char letter[3];
    int16_t drive_class = 0;
    for (int i = 0; GetDriveEntry(i, letter, &drive_class) == 0; ++i)
      rows += std::string{letter[0], static_cast<char>(drive_class), ' '};
    EXPECT_EQ(rows, c.rows) << int{c.lastdrive} << " " << int{c.d_in_26};
    EXPECT_EQ(GetDriveCount(), static_cast<int32_t>(c.rows.size() / 3));
    EXPECT_EQ(GetDaUaDriveCount(), c.bios);
    FileRequest r{};
    ASSERT_EQ(SendFile(FILE_DRIVE_COUNTS, &r), 0);
    EXPECT_EQ(r.sasi_units, c.sasi);
    EXPECT_EQ(r.scsi_units, c.scsi);
    EXPECT_EQ(r.bios_drives, c.bios);
    EXPECT_EQ(r.drive_rows, c.rows.size() / 3);
  }
  char letter[3];
  int16_t drive_class = 0;
  EXPECT_EQ(GetDriveEntry(2, letter, &drive_class), 0);
  EXPECT_STREQ(letter, "C:");
  EXPECT_EQ(GetDriveEntry(-1, letter, &drive_class), -1);
}

TEST_F(FileServiceTest, DriveInformation) {
  MapDrive('E');
  ASSERT_EQ(Send(SVC_FILE, MSG_CREATE), 0);
  DriveInfo info{};
  // A: 40 MB in clusters of 4 sectors of 1,024 bytes, 20 MB free, a fixed disk.
  ASSERT_EQ(FsGetDriveInfo("a:", &info), 0);
  EXPECT_EQ(info.drive_class, kClassSasi);
  EXPECT_EQ(info.bytes_per_sector, 1024);
  EXPECT_EQ(info.sectors_per_cluster, 4);
  EXPECT_EQ(info.clusters, 40u * 1024 / 4);
  EXPECT_EQ(info.total_kb, 40u * 1024);
  EXPECT_EQ(info.free_kb, 20u * 1024);
  EXPECT_EQ(info.device_type, 5);
  // B: is a floppy drive without a disk.
  info = {};
  EXPECT_EQ(FsGetDriveInfo("B:", &info), kDriveNoDisk);
  EXPECT_EQ(info.drive_class, kClassFloppy);
  // E: is known to DOS only: its space and parameters come from the drive's geometry.
  info = {};
  EXPECT_EQ(FsGetDriveInfo("E:", &info), 0);
  EXPECT_EQ(info.drive_class, kClassProbed);
  EXPECT_EQ(info.total_kb, 40u * 1024);
  EXPECT_EQ(info.device_type, 5);
  // No row for Q:; the class stays clear.
  info = {};
  info.drive_class = 0x55;
  EXPECT_EQ(FsGetDriveInfo("Q:", &info), -1);
  EXPECT_EQ(info.drive_class, 0);
  EXPECT_EQ(FsGetDriveInfo("", &info), -1);
}

}  // namespace

namespace {

std::string Field(const std::string& image, size_t off, size_t size) {
  const std::string f = image.substr(off, size);
  return f.substr(0, f.find('\0'));
}

TEST_F(FileServiceTest, FileSwapCarriesTheStateIntoTheNextProgram) {
  std::filesystem::create_directories(A("DOC"));
  HostWrite(A("OPEN.TXT"), "x");
  // The program before the launch: it changes directory, leaves a file open and saves.
  const pid_t pid = fork();
  if (pid == 0) {
    const bool ok = FsChangeDir("A:\\DOC") == 0 && FsOpen("A:\\OPEN.TXT", kFileRead) == 1 &&
                    Send(SVC_FILE, MSG_SAVE_STATE) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string image = HostRead(A("WORK/FILE.SWP"));
  ASSERT_EQ(image.size(), 502u);
  EXPECT_EQ(image.substr(4, 2), std::string("\x01\x00", 2));  // one entry was open
  EXPECT_EQ(Field(image, 6, 129), "A:\\WORK\\");
  EXPECT_EQ(Field(image, 135, 129), "A:\\NAVORA\\");
  EXPECT_EQ(Field(image, 264, 129), "A:\\DOC");
  EXPECT_EQ(image.substr(393, 12), std::string("AA\x80\x00" "BB\x90\x00" "CC\x90\x01", 12));
  EXPECT_EQ(image.substr(497, 5), std::string("Z\x01\x00\x03\x03", 5));

  // The restarted program creates the service afresh, then restores it.
  ASSERT_EQ(Send(SVC_FILE, MSG_CREATE), 0);
  ASSERT_EQ(Send(SVC_FILE, MSG_RESTORE_STATE), 0);
  EXPECT_FALSE(HostExists(A("WORK/FILE.SWP")));
  char out[kPathSize];
  ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "A:\\DOC");
  EXPECT_EQ(GetDriveCount(), 3);
  // The open entry named a stream of the program that ended: the table counts as empty.
  EXPECT_EQ(FsGetStream(1), crt::Stream::kNone);
  EXPECT_EQ(FsOpen("A:\\OPEN.TXT", kFileRead), 1);
}

TEST_F(FileServiceTest, AFileSwapThatDoesNotHoldTogetherIsRefusedAndKept) {
  ASSERT_EQ(FsChangeDir("A:\\WORK"), 0);
  ASSERT_EQ(Send(SVC_FILE, MSG_SAVE_STATE), 0);
  const std::string good = HostRead(A("WORK/FILE.SWP"));
  ASSERT_EQ(good.size(), 502u);
  ASSERT_EQ(FsChangeDir("A:\\"), 0);
  auto with = [&](size_t off, char byte) {
    std::string s = good;
    s[off] = byte;
    return s;
  };
  struct Case {
    const char* what;
    std::string image;
    bool taken;
  } cases[] = {
      {"short", good.substr(0, 501), false},
      {"more rows than the table", with(501, 27), false},
      {"more BIOS drives than rows", with(500, 4), false},
      {"a work path without its end", good.substr(0, 6) + std::string(129, 'W') + good.substr(135), false},
      {"a current directory without its end", good.substr(0, 264) + std::string(129, 'C') + good.substr(393), false},
      {"bytes past the layout", good + "tail", true},
  };
  for (const Case& c : cases) {
    HostWrite(A("WORK/FILE.SWP"), c.image);
    EXPECT_EQ(Send(SVC_FILE, MSG_RESTORE_STATE), c.taken ? 0 : -1) << c.what;
    EXPECT_EQ(HostExists(A("WORK/FILE.SWP")), !c.taken) << c.what;
    char out[kPathSize];
    ASSERT_EQ(GetCurrentDir(out, sizeof out), 0);
    EXPECT_STREQ(out, c.taken ? "A:\\WORK" : "A:\\") << c.what;
    EXPECT_EQ(GetDriveCount(), 3) << c.what;
  }
  std::filesystem::remove(A("WORK/FILE.SWP"));
  EXPECT_EQ(Send(SVC_FILE, MSG_RESTORE_STATE), -1);  // none there
}

TEST_F(FileServiceTest, AWorkPathWithoutRoomForFileSwapFailsTheSave) {
  const std::string work = "A:\\" + std::string(117, 'W') + "\\";  // 121 characters
  ASSERT_EQ(CreateService("[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=" + work + "\r\n"), 0);
  EXPECT_EQ(Send(SVC_FILE, MSG_SAVE_STATE), -1);
  EXPECT_EQ(Send(SVC_FILE, MSG_RESTORE_STATE), -1);
}

}  // namespace
