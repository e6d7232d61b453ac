/*
 * Copies and deletes run against a temporary directory that the tests see as drive A:, and most
 * tests check the outcome by the return value, the tree listing and the bytes read back. Messages
 * shown on the way collect in g_boxes, so a test can ask for exactly one box or none. The failure
 * test also replaces the DOS calls under CopyFileKeepTime through SetCopyFileCalls. That
 * replacement holds until the next SetCopyFileCalls, so the plain calls go back in after the last
 * case. The final test shrinks the machine's memory to reach each choice of copy buffer.
 */
#include "shell/file_copy.h"

#include <gtest/gtest.h>

#include "tests/shell/file_ops_fixture.h"

namespace {

using fileops::g_boxes;
using Rows = std::vector<std::string>;

class FileCopy : public FileOpsTest {};

TEST_F(FileCopy, ReplacesATargetWithTheSourceAndItsTime) {
  // The old text has 24 bytes and the source 11, so writing over it in place without cutting it
  // would leave a tail that the read below would show.
  HostWrite(A("DEST/A.TXT"), "an older and longer text");
  ASSERT_EQ(CopyTree("A:\\DEST\\", "A:\\SRC\\A.TXT", 1), 0);
  EXPECT_EQ(DosRead("A:\\DEST\\A.TXT"), "alpha bytes");
  // Written at 10:15:31, kept as DOS keeps it: 10:15:30.
  EXPECT_EQ(DosStamp("A:\\DEST\\A.TXT"), std::make_pair(fileops::kSourceTime, fileops::kSourceDate));
  EXPECT_EQ(Tree("A:\\DEST"), Rows{"A.TXT"});
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FileCopy, ANameWithoutDirectoryGoesToTheCurrentDirectory) {
  // The bare name resolves against this directory, so the change has to come before the copy.
  ASSERT_EQ(dos::ChangeDir("A:\\DEST"), dos::kOk);
  ASSERT_EQ(CopyTree("NEW.TXT", "A:\\SRC\\B.TXT", 1), 0);
  EXPECT_EQ(DosRead("A:\\DEST\\NEW.TXT"), "bravo");
}

TEST_F(FileCopy, RecursiveCopyMakesTheDirectoriesAndKeepsGoingPastExistingOnes) {
  // Both levels exist before the copy, so it meets an existing directory at each step down and
  // still has to bring all three files.
  std::filesystem::create_directories(A("DEST/SRC/SUB"));
  ASSERT_EQ(CopyTree("A:\\DEST\\", "A:\\SRC", 1), 0);
  EXPECT_EQ(Tree("A:\\DEST"), (Rows{"SRC\\", "SRC\\A.TXT", "SRC\\B.TXT", "SRC\\SUB\\", "SRC\\SUB\\C.TXT"}));
  EXPECT_EQ(DosRead("A:\\DEST\\SRC\\SUB\\C.TXT"), "charlie");
  // Not recursive: the plain files only.
  std::filesystem::remove_all(A("DEST/SRC"));
  // DEST is empty again here. The mask *.* matches SUB as well, but with the recursive argument at
  // 0 no directory is made for it.
  ASSERT_EQ(CopyTree("A:\\DEST\\", "A:\\SRC\\*.*", 0), 0);
  EXPECT_EQ(Tree("A:\\DEST"), (Rows{"A.TXT", "B.TXT"}));
}

// Every refusal and failure answers -1 with its box, and leaves the old target as it was
// and no temporary file.
TEST_F(FileCopy, RefusalsAndFailuresLoseNothing) {
  // B: is laid over the same host directory as A:, so one file has two DOS paths that differ in
  // the drive letter. Comparing the paths as text would not find that they are the same file.
  config_.drives['B' - 'A'] = machine_dir::DriveConfig{machine::kFixedDrive, A()};
  machine_dir::ApplyDrives(config_);
  const std::string big(40000, 'x');  // more than one buffer, so that a fault can come midway
  HostWrite(A("SRC/BIG.DAT"), big);
  HostWrite(A("DEST/BIG.DAT"), "old big");
  HostWrite(A("DEST/A.TXT"), "old a");
  HostWrite(A("DEST/RO.TXT"), "old ro");
  MakeReadOnly("DEST/RO.TXT");

  // Static, because the lambdas below capture nothing and can still reach it. All cases share the
  // one counter, so the loop sets it back to 0 before each copy.
  static int calls;
  struct Case {
    const char* name;
    CopyFileCalls calls;
    const char* to;
    const char* from;
    const char* box;
  };
  // The second write passes on only half of its n bytes. The status is whatever dos::Write
  // answers, so the shortfall shows in the count at done, which the copy has to compare with n.
  const CopyFileCalls short_write{dos::Open, dos::Create, dos::Read,
                                  [](uint16_t h, const void* b, uint16_t n, uint16_t* done) {
                                    return dos::Write(h, b, ++calls == 2 ? static_cast<uint16_t>(n / 2) : n, done);
                                  }};
  // The first read succeeds, so data has already been copied when the second is refused. That
  // refusal leaves done untouched.
  const CopyFileCalls failed_read{dos::Open, dos::Create,
                                  [](uint16_t h, void* b, uint16_t n, uint16_t* done) {
                                    return ++calls == 2 ? dos::kAccessDenied : dos::Read(h, b, n, done);
                                  },
                                  dos::Write};
  const CopyFileCalls failed_create{dos::Open, [](std::string_view, uint8_t, uint16_t*) { return dos::kAccessDenied; },
                                    dos::Read, dos::Write};
  // The old target moves aside, then the fresh file cannot take its name: the old one comes back.
  const CopyFileCalls failed_rename{dos::Open, dos::Create, dos::Read, dos::Write,
                                    [](std::string_view from, std::string_view to) {
                                      // Only call 2 is refused. Call 3, which gives the old target
                                      // its name back, has to go through, so the test is for
                                      // equality and not for 2 and above.
                                      return ++calls == 2 ? dos::kAccessDenied : dos::Rename(from, to);
                                    }};
  const Case cases[] = {
      {"missing source", kDosCopyCalls, "A:\\DEST\\A.TXT", "A:\\SRC\\NONE.TXT", "Error|Cannot Open File"},
      {"onto itself", kDosCopyCalls, "A:\\SRC\\A.TXT", "a:\\src\\..\\SRC\\A.TXT", "Error|Cannot Copy File Onto Itself"},
      {"over a second drive", kDosCopyCalls, "B:\\SRC\\A.TXT", "A:\\SRC\\A.TXT", "Error|Cannot Copy File Onto Itself"},
      {"read-only target", kDosCopyCalls, "A:\\DEST\\RO.TXT", "A:\\SRC\\A.TXT", "Error|Cannot Open File"},
      {"missing directory", kDosCopyCalls, "A:\\NONE\\A.TXT", "A:\\SRC\\A.TXT", "Error|Cannot Open File"},
      {"short write", short_write, "A:\\DEST\\BIG.DAT", "A:\\SRC\\BIG.DAT", "Error|Cannot Write File"},
      {"failed read", failed_read, "A:\\DEST\\BIG.DAT", "A:\\SRC\\BIG.DAT", "Error|Cannot Read File"},
      {"failed create", failed_create, "A:\\DEST\\A.TXT", "A:\\SRC\\A.TXT", "Error|Cannot Open File"},
      {"failed rename", failed_rename, "A:\\DEST\\A.TXT", "A:\\SRC\\A.TXT", "Error|Cannot Write File"},
  };
  // Taken after all the setup files are written. One picture serves every case, because a case
  // that fails as it should leaves both trees ready for the next.
  const Rows dest = Tree("A:\\DEST"), src = Tree("A:\\SRC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    g_boxes.clear();
    SetCopyFileCalls(c.calls);
    EXPECT_EQ(CopyFileKeepTime(c.to, c.from), -1);
    EXPECT_EQ(g_boxes, Rows{c.box});
    EXPECT_EQ(Tree("A:\\DEST"), dest);
    EXPECT_EQ(Tree("A:\\SRC"), src);
    EXPECT_EQ(DosRead("A:\\DEST\\BIG.DAT"), "old big");
    EXPECT_EQ(DosRead("A:\\DEST\\A.TXT"), "old a");
    EXPECT_EQ(DosRead("A:\\DEST\\RO.TXT"), "old ro");
    EXPECT_EQ(DosRead("A:\\SRC\\A.TXT"), "alpha bytes");
  }
  // The same copy with the plain calls goes through.
  SetCopyFileCalls(kDosCopyCalls);
  EXPECT_EQ(CopyFileKeepTime("A:\\DEST\\BIG.DAT", "A:\\SRC\\BIG.DAT"), 0);
  EXPECT_EQ(DosRead("A:\\DEST\\BIG.DAT"), big);
}

TEST_F(FileCopy, ADirectoryIsNeverCopiedIntoItsOwnTree) {
  const Rows before = Tree("A:\\SRC");
  // The first target lies below SRC. The second is SRC's parent, where the copy would get the path
  // A:\SRC, which is the source itself.
  for (const char* target : {"A:\\SRC\\SUB\\", "A:\\"}) {
    SCOPED_TRACE(target);
    g_boxes.clear();
    EXPECT_EQ(CopyTree(target, "A:\\SRC", 1), -1);
    EXPECT_EQ(g_boxes, Rows{"Error|Cannot Copy Directory Into Itself"});
    EXPECT_EQ(Tree("A:\\SRC"), before);
  }
}

// The first failure ends the walk (finds go in name order); what was copied before it stays.
TEST_F(FileCopy, TheFirstFailedFileEndsTheWalk) {
  HostWrite(A("DEST/A.TXT"), "old a");
  MakeReadOnly("DEST/A.TXT");
  HostWrite(A("SRC/0.TXT"), "zero");
  // In name order 0.TXT is copied, A.TXT meets the read-only target and B.TXT is not reached, so
  // it is missing from the listing below.
  EXPECT_EQ(CopyTree("A:\\DEST\\", "A:\\SRC\\*.TXT", 0), -1);
  EXPECT_EQ(Tree("A:\\DEST"), (Rows{"0.TXT", "A.TXT"}));
  EXPECT_EQ(DosRead("A:\\DEST\\0.TXT"), "zero");
  EXPECT_EQ(DosRead("A:\\DEST\\A.TXT"), "old a");
}

TEST_F(FileCopy, DeleteTreeKeepsAReadOnlyFileAndTheDirectoriesAboveIt) {
  HostWrite(A("SRC/SUB/DEEP/RO.TXT"), "stays");
  HostWrite(A("SRC/SUB/DEEP/GO.TXT"), "goes");
  HostWrite(A("SRC/OTHER/X.TXT"), "goes");
  MakeReadOnly("SRC/SUB/DEEP/RO.TXT");
  // The answer is 0 although a file stays: a read-only file is passed over and does not count as a
  // failure. SRC, SUB and DEEP remain because they are not empty, while OTHER goes with its file.
  EXPECT_EQ(DeleteTree("A:\\SRC", 1), 0);
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"SUB\\", "SUB\\DEEP\\", "SUB\\DEEP\\RO.TXT"}));
  EXPECT_EQ(DosRead("A:\\SRC\\SUB\\DEEP\\RO.TXT"), "stays");
}

TEST_F(FileCopy, DeleteTreeTakesAHundredSubdirectoriesWhole) {
  // Each subdirectory holds a file, so none can be removed before it has been emptied, and BIG
  // itself only after all hundred.
  for (int i = 0; i < 100; ++i) HostWrite(A("BIG/D" + std::to_string(i) + "/F.TXT"), "f");
  EXPECT_EQ(DeleteTree("A:\\BIG", 1), 0);
  EXPECT_FALSE(HostExists(A("BIG")));
  // Not recursive: the plain files only.
  EXPECT_EQ(DeleteTree("A:\\SRC\\*.*", 0), 0);
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"SUB\\", "SUB\\C.TXT"}));
}

// Of 128 KB conventional memory the program takes 64 KB, so at most 64 KB are left and the loops
// that use up memory end soon.
class SmallMemoryCopy : public FileOpsTest {
 protected:
  machine::MachineProfile Profile() override {
    machine::MachineProfile p = machine::DefaultProfile();
    p.dos.conventional_kb = 128;
    p.dos.program_load_bytes = 64 * 1024;
    return p;
  }
};

TEST_F(SmallMemoryCopy, TheBufferHalvesAndFallsBackToTheFixedOne) {
  AllocCopyBuffer();
  EXPECT_EQ(GetCopyBuffer().size, 16384);
  EXPECT_NE(GetCopyBuffer().handle, kNoHandle);
  FreeCopyBuffer();
  EXPECT_EQ(GetCopyBuffer().data, nullptr);
  // Take memory until 16,384 bytes are no more to be had, then until 4,096 are not.
  while (AllocHandle(16384, 0) != kNoHandle) {
  }
  AllocCopyBuffer();
  // A block of 16,384 bytes can no longer be had, but a smaller one can, so the buffer still comes
  // from a handle.
  EXPECT_LT(GetCopyBuffer().size, 16384);
  EXPECT_NE(GetCopyBuffer().handle, kNoHandle);
  // Given back first, so that the loop below can take this memory too. A block still held here
  // would be outside its reach.
  FreeCopyBuffer();
  while (AllocHandle(1024, 0) != kNoHandle) {
  }
  AllocCopyBuffer();
  EXPECT_EQ(GetCopyBuffer().size, kFixedCopyBufferSize);
  EXPECT_EQ(GetCopyBuffer().handle, kNoHandle);
  // The fixed buffer copies too.
  EXPECT_EQ(CopyFileKeepTime("A:\\DEST\\A.TXT", "A:\\SRC\\A.TXT"), 0);
  EXPECT_EQ(DosRead("A:\\DEST\\A.TXT"), "alpha bytes");
}

}  // namespace
