/*
 * Checks the DOS file calls against the real files beneath them. Tests act through handles and DOS
 * paths, then look at the result from the host side or through a second DOS call, and many confirm
 * that a refused call left the file as it was. The attribute suite runs twice, once for each place
 * where hidden, system and archive can be kept. Handles, the current directory and the machine
 * clock carry over from call to call within a test, so the order of the steps matters.
 */
#include <sys/stat.h>

#include <cstring>

#include "platform/dos_internal.h"
#include "platform/host_input.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dostest::DosTest;

class DosFiles : public DosTest {};

TEST_F(DosFiles, HandlesReadWriteSeekAndCut) {
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos::Create("A:\\DATA.BIN", 0, &h), dos::kOk);
  EXPECT_EQ(h, 5);  // 0-4 are the standard handles
  ASSERT_EQ(dos::Write(h, "0123456789", 10, &done), dos::kOk);
  EXPECT_EQ(done, 10);
  uint32_t at = 0;
  // The position moves from 2 to 5 with the read, to 8 with the seek from the end, and back to 5
  // with the relative one. The cut therefore leaves the five bytes 01234.
  ASSERT_EQ(dos::Seek(h, dos::kSeekSet, 2, &at), dos::kOk);
  char buf[8] = {};
  ASSERT_EQ(dos::Read(h, buf, 3, &done), dos::kOk);
  EXPECT_EQ(std::string(buf, done), "234");
  ASSERT_EQ(dos::Seek(h, dos::kSeekEnd, -2, &at), dos::kOk);
  EXPECT_EQ(at, 8u);
  ASSERT_EQ(dos::Seek(h, dos::kSeekCur, -3, &at), dos::kOk);
  EXPECT_EQ(at, 5u);
  ASSERT_EQ(dos::Write(h, nullptr, 0, &done), dos::kOk);  // a count of 0 cuts the file here
  // Origin 3 does not exist, and a position before the start of the file is refused with the same
  // error.
  EXPECT_EQ(dos::Seek(h, 3, 0, &at), dos::kInvalidFunction);
  EXPECT_EQ(dos::Seek(h, dos::kSeekSet, -1, &at), dos::kInvalidFunction);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  EXPECT_EQ(HostRead(A("DATA.BIN")), "01234");
}

TEST_F(DosFiles, BadHandlesAndAccessModes) {
  HostWrite(A("F.TXT"), "abc");
  uint16_t r = 0, w = 0, done = 0;
  char buf[4];
  ASSERT_EQ(dos::Open("A:\\F.TXT", dos::kOpenRead, &r), dos::kOk);
  ASSERT_EQ(dos::Open("A:\\F.TXT", dos::kOpenWrite, &w), dos::kOk);
  EXPECT_EQ(dos::Write(r, "x", 1, &done), dos::kAccessDenied);
  EXPECT_EQ(dos::Read(w, buf, 1, &done), dos::kAccessDenied);
  // An access mode of 3 is none of read, write or both.
  EXPECT_EQ(dos::Open("A:\\F.TXT", 3, &r), dos::kInvalidAccess);
  ASSERT_EQ(dos::Close(w), dos::kOk);
  // These are a handle just closed, one within the table that was never opened, the first number
  // past the table, and the largest value a handle can hold.
  for (uint16_t bad : {w, uint16_t{19}, uint16_t{20}, uint16_t{0xFFFF}}) {
    uint32_t at = 0;
    uint16_t t = 0, d = 0;
    EXPECT_EQ(dos::Close(bad), dos::kInvalidHandle) << bad;
    EXPECT_EQ(dos::Read(bad, buf, 1, &done), dos::kInvalidHandle);
    EXPECT_EQ(dos::Write(bad, buf, 1, &done), dos::kInvalidHandle);
    EXPECT_EQ(dos::Seek(bad, 0, 0, &at), dos::kInvalidHandle);
    EXPECT_EQ(dos::GetFileTime(bad, &t, &d), dos::kInvalidHandle);
  }
  // The root has no entry of its own to open and gives another error than a named directory does.
  EXPECT_EQ(dos::Open("A:\\", dos::kOpenRead, &r), dos::kPathNotFound);
  ASSERT_EQ(dos::MakeDir("A:\\DIR"), dos::kOk);
  EXPECT_EQ(dos::Open("A:\\DIR", dos::kOpenRead, &r), dos::kAccessDenied);
}

TEST_F(DosFiles, TwentyHandlesAtMost) {
  HostWrite(A("F.TXT"), "abc");
  std::vector<uint16_t> open;
  uint16_t h = 0;
  while (dos::Open("A:\\F.TXT", dos::kOpenRead, &h) == dos::kOk) open.push_back(h);
  // The five standard handles take their share of the table, which leaves the rest for files.
  EXPECT_EQ(open.size(), size_t{dos::kMaxHandles - 5});
  EXPECT_EQ(dos::GetExtendedError().code, dos::kTooManyOpenFiles);
  EXPECT_EQ(dos::Create("A:\\NEW.TXT", 0, &h), dos::kTooManyOpenFiles);
  EXPECT_FALSE(HostExists(A("NEW.TXT")));  // nothing is created without a handle for it
  for (uint16_t x : open) dos::Close(x);
}

// Read-only is the missing owner write bit, and this layer refuses writes itself: the tests
// run as root, whom the host would let through.
TEST_F(DosFiles, ReadOnlyIsRefusedEvenForRoot) {
  HostWrite(A("RO.TXT"), "keep");
  chmod(A("RO.TXT").c_str(), 0444);
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("A:\\RO.TXT", &attr), dos::kOk);
  // Mode 0444 has no owner write bit, hence read-only. Archive is reported although nobody set it,
  // as it is for a plain host file.
  EXPECT_EQ(attr, dos::kReadOnly | dos::kArchive);
  uint16_t h = 0;
  EXPECT_EQ(dos::Open("A:\\RO.TXT", dos::kOpenWrite, &h), dos::kAccessDenied);
  EXPECT_EQ(dos::Open("A:\\RO.TXT", dos::kOpenReadWrite, &h), dos::kAccessDenied);
  // Create would cut an existing file to nothing, so the refusal must come before the file is
  // touched. The host read below confirms that.
  EXPECT_EQ(dos::Create("A:\\RO.TXT", 0, &h), dos::kAccessDenied);
  EXPECT_EQ(dos::Delete("A:\\RO.TXT"), dos::kAccessDenied);
  EXPECT_EQ(dos::Rename("A:\\RO.TXT", "A:\\OTHER.TXT"), dos::kAccessDenied);
  EXPECT_EQ(HostRead(A("RO.TXT")), "keep");
  ASSERT_EQ(dos::Open("A:\\RO.TXT", dos::kOpenRead, &h), dos::kOk);
  dos::Close(h);
  // 4301h takes the bit away again; then the file can go.
  ASSERT_EQ(dos::SetAttributes("A:\\RO.TXT", 0), dos::kOk);
  EXPECT_EQ(dos::Delete("A:\\RO.TXT"), dos::kOk);

  // A directory without the write bit takes no new entries and loses none.
  HostWrite(A("LOCKED/IN.TXT"), "in");
  // The write bit is removed after IN.TXT has been put there, since the directory is meant to hold
  // an entry that cannot be deleted or moved out.
  chmod(A("LOCKED").c_str(), 0555);
  EXPECT_EQ(dos::Create("A:\\LOCKED\\NEW.TXT", 0, &h), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDir("A:\\LOCKED\\SUB"), dos::kAccessDenied);
  EXPECT_EQ(dos::Delete("A:\\LOCKED\\IN.TXT"), dos::kAccessDenied);
  EXPECT_EQ(dos::Rename("A:\\LOCKED\\IN.TXT", "A:\\OUT.TXT"), dos::kAccessDenied);
  EXPECT_TRUE(HostExists(A("LOCKED/IN.TXT")));
  // Creating a read-only file gives a handle that can still write it.
  ASSERT_EQ(dos::Create("A:\\MADE.TXT", dos::kReadOnly, &h), dos::kOk);
  // The attribute applies to later opens, so the two bytes still go through the handle that Create
  // returned.
  uint16_t done = 0;
  EXPECT_EQ(dos::Write(h, "ro", 2, &done), dos::kOk);
  dos::Close(h);
  ASSERT_EQ(dos::GetAttributes("A:\\MADE.TXT", &attr), dos::kOk);
  EXPECT_EQ(attr, dos::kReadOnly | dos::kArchive);
  EXPECT_EQ(HostRead(A("MADE.TXT")), "ro");
}

TEST_F(DosFiles, DeviceNamesOpenDevicesInEveryDirectory) {
  ASSERT_EQ(dos::MakeDir("A:\\SUB"), dos::kOk);
  uint16_t h = 0, done = 0;
  char buf[8];
  // The names cover a bare device, lower case with an extension, and a device behind a directory.
  // Writes report their full count and reads give 0 bytes.
  for (const char* name : {"NUL", "nul.txt", "A:\\SUB\\PRN", "AUX.DAT"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(dos::Create(name, 0, &h), dos::kOk);
    EXPECT_EQ(dos::Write(h, "swallowed", 9, &done), dos::kOk);
    EXPECT_EQ(done, 9);
    EXPECT_EQ(dos::Read(h, buf, sizeof buf, &done), dos::kOk);
    EXPECT_EQ(done, 0);
    dos::Close(h);
  }
  // The device exists in every directory, but the directory itself has to exist.
  EXPECT_EQ(dos::Open("A:\\NODIR\\NUL", dos::kOpenRead, &h), dos::kPathNotFound);
  EXPECT_TRUE(FindAll("A:\\*.*", dos::kDirectory) == std::vector<std::string>{"SUB"});
  EXPECT_TRUE(FindAll("A:\\SUB\\*.*", dos::kDirectory) == (std::vector<std::string>{".", ".."}));
}

TEST_F(DosFiles, ConsoleReadsGiveTypedLinesWithCrLf) {
  // The typed bytes hold two lines, and the first contains the double-byte character 82h A0h. The
  // cast keeps bytes above 7Fh from turning negative.
  for (char c : std::string("ab\x82\xA0\rcd\r"))
    ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kTextByte, static_cast<uint8_t>(c), 0, 0}));
  char buf[16];
  uint16_t done = 0, con = 0;
  // Asking for 3 bytes splits the double-byte character. The next read continues with A0h and
  // stops at the line end, though more is typed and the buffer has room.
  ASSERT_EQ(dos::Read(dos::kStdIn, buf, 3, &done), dos::kOk);
  EXPECT_EQ(std::string(buf, done), "ab\x82");
  ASSERT_EQ(dos::Read(dos::kStdIn, buf, sizeof buf, &done), dos::kOk);
  EXPECT_EQ(std::string(buf, done), "\xA0\r\n");
  // A new handle on CON goes on with the same input and gets the second line.
  ASSERT_EQ(dos::Open("CON", dos::kOpenRead, &con), dos::kOk);
  ASSERT_EQ(dos::Read(con, buf, sizeof buf, &done), dos::kOk);
  EXPECT_EQ(std::string(buf, done), "cd\r\n");
  dos::Close(con);
}

TEST_F(DosFiles, DeleteNeverRemovesADirectory) {
  HostWrite(A("DIR/X.TXT"), "x");
  std::filesystem::create_directory(A("EMPTY"));
  // An empty directory is tried as well as a full one, because the host could remove the empty
  // one.
  EXPECT_EQ(dos::Delete("A:\\EMPTY"), dos::kAccessDenied);
  EXPECT_EQ(dos::Delete("A:\\DIR"), dos::kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(A("EMPTY")));
  EXPECT_EQ(dos::Delete("A:\\NONE.TXT"), dos::kFileNotFound);
  EXPECT_EQ(dos::Delete("A:\\NONE\\X.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos::Delete("A:\\DIR\\*.TXT"), dos::kFileNotFound);  // 41h takes no wildcards
  EXPECT_EQ(dos::Delete("A:\\DIR\\X.TXT"), dos::kOk);
  EXPECT_FALSE(HostExists(A("DIR/X.TXT")));
}

TEST_F(DosFiles, RenameNeverReplacesATarget) {
  HostWrite(A("OLD.TXT"), "old");
  HostWrite(A("new.txt"), "new");
  HostWrite(A("SUB/KEEP.TXT"), "k");
  std::filesystem::create_directory(A("OTHER"));
  // A second mapped drive is needed to show that a rename between drives is refused.
  const std::string b = MapDrive('D');
  HostWrite(b + "/ON_D.TXT", "d");
  struct Case {
    const char* from;
    const char* to;
    dos::Error error;
  };
  const Case cases[] = {
      {"A:\\OLD.TXT", "A:\\NEW.TXT", dos::kAccessDenied},   // the target exists (in another case)
      {"A:\\OLD.TXT", "A:\\OLD.TXT", dos::kAccessDenied},
      {"A:\\NONE.TXT", "A:\\X.TXT", dos::kFileNotFound},
      {"A:\\OLD.TXT", "A:\\NODIR\\X.TXT", dos::kPathNotFound},
      {"A:\\OLD.TXT", "D:\\OLD.TXT", dos::kNotSameDevice},
      {"A:\\OLD.TXT", "A:\\A*.TXT", dos::kPathNotFound},
      {"A:\\SUB", "A:\\OTHER\\SUB", dos::kAccessDenied},      // a directory is not moved
  };
  // None of these may change anything, so the cases can share the same files. OLD.TXT and new.txt
  // are read afterwards to make sure.
  for (const Case& c : cases) EXPECT_EQ(dos::Rename(c.from, c.to), c.error) << c.from << " -> " << c.to;
  EXPECT_EQ(HostRead(A("OLD.TXT")), "old");
  EXPECT_EQ(HostRead(A("new.txt")), "new");
  EXPECT_EQ(dos::Rename("A:\\OLD.TXT", "A:\\SUB\\MOVED.TXT"), dos::kOk);
  EXPECT_EQ(HostRead(A("SUB/MOVED.TXT")), "old");
  // A directory may get a new name within its parent and takes its contents along, while the case
  // above refuses to move it into another one.
  EXPECT_EQ(dos::Rename("A:\\SUB", "A:\\RENAMED"), dos::kOk);
  EXPECT_EQ(HostRead(A("RENAMED/KEEP.TXT")), "k");
}

// Hidden, system and archive are kept beside the entry, in an extended attribute or in the
// machine directory's table.
class DosAttributeStores : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The base class has to run first, because the machine whose directory is set here comes from
  // it. GetParam() is true for the table and false for the extended attribute.
  void SetUp() override {
    DosTest::SetUp();
    std::strcpy(machine::Get().dos.machine_dir, dir_.c_str());
    dos::internal::UseAttributeTables(GetParam());
  }
  void TearDown() override {
    // The store is switched back so that suites running later do not inherit the table.
    dos::internal::UseAttributeTables(false);
    DosTest::TearDown();
  }
};

TEST_P(DosAttributeStores, AttributesSurviveRenames) {
  HostWrite(A("F.TXT"), "f");
  std::filesystem::create_directory(A("D"));
  struct Case {
    uint8_t set, read;
  };
  // Clearing everything comes first, as a plain file reports archive until told otherwise. The
  // read-only case is followed by another, so SetAttributes has to work on a read-only file.
  const Case cases[] = {
      {0, 0},
      {dos::kHidden, dos::kHidden},
      {dos::kSystem | dos::kArchive, dos::kSystem | dos::kArchive},
      {dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive,
       dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive},
      {dos::kArchive, dos::kArchive},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dos::SetAttributes("A:\\F.TXT", c.set), dos::kOk);
    // FFh is not a value that any case expects, so a call that left attr alone would be noticed.
    uint8_t attr = 0xFF;
    ASSERT_EQ(dos::GetAttributes("A:\\F.TXT", &attr), dos::kOk);
    EXPECT_EQ(attr, c.read);
  }
  EXPECT_EQ(dos::SetAttributes("A:\\F.TXT", dos::kDirectory), dos::kAccessDenied);
  EXPECT_EQ(dos::SetAttributes("A:\\F.TXT", dos::kVolume), dos::kAccessDenied);
  ASSERT_EQ(dos::SetAttributes("A:\\F.TXT", dos::kHidden), dos::kOk);
  ASSERT_EQ(dos::SetAttributes("A:\\D", dos::kHidden), dos::kOk);
  ASSERT_EQ(dos::Rename("A:\\F.TXT", "A:\\G.TXT"), dos::kOk);
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("A:\\G.TXT", &attr), dos::kOk);
  EXPECT_EQ(attr, dos::kHidden);
  ASSERT_EQ(dos::GetAttributes("A:\\D", &attr), dos::kOk);
  // The directory bit comes from the entry itself and is added to the stored hidden bit.
  EXPECT_EQ(attr, dos::kHidden | dos::kDirectory);
  // A find shows hidden entries only when its mask asks for them.
  EXPECT_TRUE(FindAll("A:\\*.*", dos::kDirectory).empty());
  EXPECT_EQ(FindAll("A:\\*.*", dos::kHidden | dos::kDirectory), (std::vector<std::string>{"D", "G.TXT"}));
  // A new file of the same name starts plain.
  ASSERT_EQ(dos::Delete("A:\\G.TXT"), dos::kOk);
  // The old G.TXT was hidden. If its stored attributes outlived the delete, the new file would
  // come up hidden too.
  ASSERT_EQ(DosWriteFile("A:\\G.TXT", "again"), dos::kOk);
  ASSERT_EQ(dos::GetAttributes("A:\\G.TXT", &attr), dos::kOk);
  EXPECT_EQ(attr, dos::kArchive);
}

INSTANTIATE_TEST_SUITE_P(Stores, DosAttributeStores, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Table" : "ExtendedAttribute"; });

// Files are stamped from the machine clock in two-second steps; 5701h sets the time.
TEST_F(DosFiles, FileTimesComeFromTheMachineClock) {
  // Second 7 is odd and is stored as 7 / 2 = 3, which reads back as 6.
  clock::SetNow(dostest::MachineUs(2001, 2, 3, 4, 5, 7));
  uint16_t h = 0, done = 0, t = 0, d = 0;
  ASSERT_EQ(dos::Create("A:\\T.TXT", 0, &h), dos::kOk);
  ASSERT_EQ(dos::GetFileTime(h, &t, &d), dos::kOk);
  EXPECT_EQ(t, (4 << 11) | (5 << 5) | 3);  // 04:05:06
  EXPECT_EQ(d, ((2001 - 1980) << 9) | (2 << 5) | 3);
  // The clock is moved on before the write, so the new stamp can only come from writing. Second 58
  // is stored as 29, the highest value the field needs.
  clock::SetNow(dostest::MachineUs(2024, 12, 31, 23, 59, 58));
  ASSERT_EQ(dos::Write(h, "x", 1, &done), dos::kOk);
  ASSERT_EQ(dos::GetFileTime(h, &t, &d), dos::kOk);
  EXPECT_EQ(t, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(d, ((2024 - 1980) << 9) | (12 << 5) | 31);
  // The time is set after the last write, and neither the close nor the new open may put the
  // clock's 2024 in its place.
  const uint16_t set_time = (13 << 11) | (5 << 5) | 4, set_date = (20 << 9) | (1 << 5) | 1;
  ASSERT_EQ(dos::SetFileTime(h, set_time, set_date), dos::kOk);
  ASSERT_EQ(dos::Close(h), dos::kOk);
  ASSERT_EQ(dos::Open("A:\\T.TXT", dos::kOpenRead, &h), dos::kOk);
  ASSERT_EQ(dos::GetFileTime(h, &t, &d), dos::kOk);
  EXPECT_EQ(t, set_time);
  EXPECT_EQ(d, set_date);
  dos::Close(h);
  EXPECT_EQ(dos::GetFileTime(1, &t, &d), dos::kInvalidFunction);  // the console has no time
}

TEST_F(DosFiles, DirectoriesAndTheCurrentDirectory) {
  ASSERT_EQ(dos::MakeDir("A:\\SUB"), dos::kOk);
  EXPECT_EQ(dos::MakeDir("A:\\SUB"), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDir("A:\\NONE\\X"), dos::kPathNotFound);
  ASSERT_EQ(dos::ChangeDir("\\SUB"), dos::kOk);
  ASSERT_EQ(dos::MakeDir("DEEP"), dos::kOk);  // relative to the current directory
  ASSERT_EQ(dos::ChangeDir("deep"), dos::kOk);
  char cwd[64];
  // Drive 0 stands for the current drive and 1 for A. The answer has no drive letter and no
  // leading backslash, so the root is an empty string.
  ASSERT_EQ(dos::GetCurrentDir(0, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "SUB\\DEEP");
  EXPECT_EQ(DosWriteFile("HERE.TXT", "here"), dos::kOk);
  EXPECT_EQ(HostRead(A("SUB/DEEP/HERE.TXT")), "here");
  EXPECT_EQ(dos::RemoveDir("A:\\SUB\\DEEP"), dos::kRemoveCurrentDir);
  // DEEP can be removed only after it is no longer the current directory and HERE.TXT is gone. The
  // two refusals around this line show one condition each.
  ASSERT_EQ(dos::ChangeDir(".."), dos::kOk);
  ASSERT_EQ(dos::GetCurrentDir(1, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "SUB");
  EXPECT_EQ(dos::RemoveDir("DEEP"), dos::kAccessDenied);  // not empty
  ASSERT_EQ(dos::Delete("DEEP\\HERE.TXT"), dos::kOk);
  EXPECT_EQ(dos::RemoveDir("DEEP"), dos::kOk);
  EXPECT_FALSE(HostExists(A("SUB/DEEP")));
  EXPECT_EQ(dos::RemoveDir("A:\\"), dos::kAccessDenied);
  HostWrite(A("FILE.TXT"), "f");
  EXPECT_EQ(dos::ChangeDir("A:\\FILE.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos::RemoveDir("A:\\FILE.TXT"), dos::kPathNotFound);
  // Drive 4 is D, which this test has not mapped.
  EXPECT_EQ(dos::GetCurrentDir(4, cwd), dos::kInvalidDrive);
  ASSERT_EQ(dos::ChangeDir("\\"), dos::kOk);
  ASSERT_EQ(dos::GetCurrentDir(0, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "");
}

// A directory whose path would not fit the 64 bytes of 47h is never made or entered.
TEST_F(DosFiles, DirectoryPathsStayWithin63Bytes) {
  std::string path = "A:";
  for (int i = 0; i < 7; ++i) {
    path += "\\DIRNAME" + std::to_string(i);  // 9 bytes each
    ASSERT_EQ(dos::MakeDir(path), dos::kOk) << path;
  }
  // The drive prefix of two characters does not count. Seven names of 9 bytes make 63, and the
  // closing null fills the 64-byte buffer.
  EXPECT_EQ(path.size() - 2, 63u);
  ASSERT_EQ(dos::ChangeDir(path), dos::kOk);
  // One more level would need 65 bytes. A file in the deepest directory is still allowed, because
  // the limit is on directory paths.
  EXPECT_EQ(dos::MakeDir(path + "\\X"), dos::kPathNotFound);
  EXPECT_EQ(DosWriteFile(path + "\\FILE.TXT", "deep"), dos::kOk);
}

}  // namespace
