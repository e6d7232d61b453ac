/*
 * Checks the dust bag, a directory where files removed from a folder wait to be restored or
 * deleted for good, against a DOS drive prepared by the fixture. The first fixture fixes the clock
 * and puts three source files in A:\SRC, so that the entry names can be written out in full. Its
 * tests move files in, list them, copy them back and make single steps fail. The second fixture
 * adds a desktop with a live bag window, for emptying by timer, the saved state and the folder
 * command. Refusals are read from the recorded message boxes, so tests clear that list before a
 * step whose box they compare.
 */
#include "shell/dust_bag.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos.h"
#include "shell/file_copy.h"
#include "shell/late_calls.h"
#include "tests/shell/folder_fixture.h"

namespace {

using foldertest::g_boxes;
using Names = std::vector<std::string>;

// The DOS words of 1994-05-03 10:15:30.
constexpr uint16_t kTime = (10 << 11) | (15 << 5) | 15;
// The year counts from 1980 and the seconds are halved, so the words are date 0x1CA3 and time
// 0x51EF. Joined, date first, they give the stem 1CA351EF of the entry names expected below.
constexpr uint16_t kDate = (14 << 9) | (5 << 5) | 3;

class DustBagTest : public foldertest::FolderTest {
 protected:
  // The clock must be set before a move, because the first name of an operation is taken from it.
  // Both stamps of B.TXT and C.TXT equal that clock.
  void SetUp() override {
    FolderTest::SetUp();
    ResetDustBag();
    StartFolders();
    dos::SetDate(1994, 5, 3);
    dos::SetTime(10, 15, 30, 0);
    dos::MakeDir("A:\\SRC");
    // This stamp, 1994-01-01 02:17:40, differs from the clock, so a copy that merely got the
    // current time would be noticed.
    Put("A:\\SRC\\A.TXT", "alpha bytes", 0x1234, 0x1C21);
    Put("A:\\SRC\\B.TXT", "bravo", kTime, kDate);
    Put("A:\\SRC\\C.TXT", std::string(20000, 'c'), kTime, kDate);
  }
  // Runs also when a fatal assertion ends a test early, so replaced copy calls cannot reach the
  // next test.
  void TearDown() override {
    SetCopyFileCalls(kDosCopyCalls);
    ResetDustBag();
    FolderTest::TearDown();
  }

  // A failed create leaves just this helper, and the calling test goes on. The stamp is set after
  // the write, which could otherwise change it. The length passes through 16 bits, so content must
  // stay below 65,536 bytes.
  static void Put(const std::string& path, const std::string& bytes, uint16_t time, uint16_t date) {
    uint16_t h = 0;
    ASSERT_EQ(dos::Create(path, 0, &h), dos::kOk);
    uint16_t put = 0;
    dos::Write(h, bytes.data(), static_cast<uint16_t>(bytes.size()), &put);
    dos::SetFileTime(h, time, date);
    dos::Close(h);
  }
  // A file that cannot be opened gives {0, 0}, which fails a comparison with the nonzero stamps
  // expected here.
  static std::pair<uint16_t, uint16_t> Stamp(const std::string& path) {
    uint16_t h = 0, time = 0, date = 0;
    if (dos::Open(path, dos::kOpenRead, &h) != dos::kOk) return {0, 0};
    dos::GetFileTime(h, &time, &date);
    dos::Close(h);
    return {time, date};
  }
  // Asking for directories as well makes a subdirectory count as an entry, which the emptying
  // tests need.
  static Names Dust() {
    Names out;
    for (const std::string& n : FindAll("A:\\DUST\\*.*", dos::kDirectory))
      if (n != "." && n != "..") out.push_back(n);
    return out;
  }
  // Reads attributes instead of opening, so it answers for directories too.
  static bool Exists(const std::string& path) {
    uint8_t a = 0;
    return dos::GetAttributes(path, &a) == dos::kOk;
  }
  // The path must not be longer than the header: the subtraction is unsigned and would wrap to a
  // huge fill.
  static std::string Header(const std::string& path) { return path + std::string(kDustHeaderSize - path.size(), '\0'); }
  // CTL_GET_STRING n of the bag, or "-1".
  static std::string Listed(uint16_t n, uint16_t capacity = 160) {
    char buf[160] = "";
    TextBuffer text{buf, capacity};
    // The frame goes straight to the class procedure, so listing works in tests that have no bag
    // window.
    MessageFrame f{CLS_DUST_BAG, 0x0163, CTL_GET_STRING, 0, 0, 0, 0, 0, n, PtrToLParam(&text)};
    return DustBagProc(f) == kDone ? std::string(buf) : "-1";
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : g_boxes) out.push_back(b.caption + "|" + b.text);
    return out;
  }
};

TEST_F(DustBagTest, MovesNameTheirEntriesByTheMomentAndACounterThatNeverReusesAName) {
  DustEntryName name{};
  // One DustEntryName stands for one operation: passing it again keeps the stem and moves the
  // extension on, from .000 to .002.
  for (const char* f : {"A:\\SRC\\A.TXT", "a:\\src\\B.TXT", "A:\\SRC\\C.TXT"}) ASSERT_EQ(MoveFileToDust(&name, f), 0);
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000", "1CA351EF.001", "1CA351EF.002"}));
  // The header is the full path, its zero and zero fill; then the data, with the file's time.
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.000"), Header("A:\\SRC\\A.TXT") + "alpha bytes");
  // The source was given as a:\src\B.TXT, but the header holds the path in capitals.
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.001"), Header("A:\\SRC\\B.TXT") + "bravo");
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.002").size(), kDustHeaderSize + 20000u);
  EXPECT_EQ(Stamp("A:\\DUST\\1CA351EF.000"), std::make_pair(uint16_t{0x1234}, uint16_t{0x1C21}));
  EXPECT_FALSE(Exists("A:\\SRC\\A.TXT") || Exists("A:\\SRC\\B.TXT") || Exists("A:\\SRC\\C.TXT"));
  EXPECT_TRUE(g_boxes.empty());

  // A second operation in the same two seconds goes on past the names taken, through the
  // late call as the dialogs reach it.
  DustEntryName second{};
  for (const char* want : {"A:\\DUST\\1ca351ef.003", "A:\\DUST\\1ca351ef.004"}) {
    ASSERT_EQ(CallLate(LateCall::kMakeDustEntryName, PtrToLParam(&second)), 0);
    EXPECT_STREQ(second.path, want);
    // Making a name creates no file, so an empty one is put there to take the name as a real copy
    // would.
    Put(second.path, "", 0, 0);
  }
}

TEST_F(DustBagTest, PastTheLastExtensionTheOperationTakesTheNextStem) {
  // Takes all the extensions from .000 to .999 of the clock's stem.
  for (int i = 0; i < 1000; ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "A:\\DUST\\1CA351EF.%03d", i);
    Put(path, "", 0, 0);
  }
  DustEntryName name{};
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\B.TXT"), 0);
  // The stem counts up as one number: 1CA351EF plus 1 is 1CA351F0, the words of two seconds later.
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351F0.000"), Header("A:\\SRC\\B.TXT") + "bravo");
  // The operation keeps to the next stem for its later files.
  ASSERT_EQ(MakeDustEntryName(&name), 0);
  EXPECT_STREQ(name.path, "A:\\DUST\\1ca351f0.001");
}

TEST_F(DustBagTest, ARestoreWritesTheDataBackWithTheTimeAndReplacesAnOldFile) {
  DustEntryName name{};
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\A.TXT"), 0);
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\C.TXT"), 0);
  EXPECT_EQ(Listed(0), "1CA351EF.000,A:\\SRC\\A.TXT");
  EXPECT_EQ(Listed(1), "1CA351EF.001,A:\\SRC\\C.TXT");
  EXPECT_EQ(Listed(2), "-1");
  // The file in the way has 12 bytes and the restored one 11, so a leftover byte would show if the
  // old file were not cut.
  Put("A:\\SRC\\A.TXT", "a newer file", kTime, kDate);
  // The destination comes first and the source second, here and in the copy to the bag.
  const DustCopy copy{"A:\\SRC\\A.TXT", "A:\\DUST\\1CA351EF.000"};
  ASSERT_EQ(CallLate(LateCall::kCopyFileFromDust, PtrToLParam(&copy)), 0);
  EXPECT_EQ(DosRead("A:\\SRC\\A.TXT"), "alpha bytes");
  EXPECT_EQ(Stamp("A:\\SRC\\A.TXT"), std::make_pair(uint16_t{0x1234}, uint16_t{0x1C21}));
  ASSERT_EQ(CopyFileFromDust("A:\\SRC\\C.TXT", "A:\\DUST\\1CA351EF.001"), 0);
  EXPECT_EQ(DosRead("A:\\SRC\\C.TXT"), std::string(20000, 'c'));
  // The caller deletes the entry once the restore answered 0.
  EXPECT_EQ(Dust().size(), 2u);
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000", "1CA351EF.001"}));
  EXPECT_TRUE(g_boxes.empty());
}

// Every refused or failed restore keeps the entry and writes nothing.
TEST_F(DustBagTest, EntriesThatCannotBeRestoredStay) {
  Put("A:\\DUST\\1CA351EF.000", Header("A:\\GONE\\A.TXT") + "data", kTime, kDate);
  Put("A:\\DUST\\FOREIGN.TXT", "C:\\CONFIG.SYS is not a header but a letter", kTime, kDate);
  // Holds the 12 characters of a path without the closing zero and the fill, so a whole header
  // cannot be read.
  Put("A:\\DUST\\SHORT.000", "A:\\SRC\\S.TXT", kTime, kDate);
  Put("A:\\DUST\\WILD.000", Header("A:\\SRC\\*.TXT") + "data", kTime, kDate);
  // A file put there by other means is listed with its first bytes.
  EXPECT_EQ(Listed(1), "FOREIGN.TXT,C:\\CONFIG.SYS is not a header but a letter");
  // The foreign and short entries give the read error; the other rows give the open error. Each
  // refusal must show exactly one box.
  const struct {
    const char* path;
    const char* entry;
    const char* box;
  } cases[] = {
      {"A:\\GONE\\A.TXT", "A:\\DUST\\1CA351EF.000", "Error|Cannot Open File"},
      {"C:\\CONFIG.SYS is not a header but a letter", "A:\\DUST\\FOREIGN.TXT", "Error|Cannot Read File"},
      {"A:\\SRC\\F.TXT", "A:\\DUST\\FOREIGN.TXT", "Error|Cannot Read File"},
      {"A:\\SRC\\S.TXT", "A:\\DUST\\SHORT.000", "Error|Cannot Read File"},
      {"A:\\SRC\\W.TXT", "A:\\DUST\\WILD.000", "Error|Cannot Open File"},
      {"SRC\\W.TXT", "A:\\DUST\\1CA351EF.000", "Error|Cannot Open File"},
      {"A:\\SRC\\N.TXT", "A:\\DUST\\NONE.000", "Error|Cannot Open File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    g_boxes.clear();
    EXPECT_EQ(CopyFileFromDust(c.path, c.entry), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
  }
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000", "FOREIGN.TXT", "SHORT.000", "WILD.000"}));
  // None of the destinations asked for, such as F.TXT or S.TXT, may be left behind, not even
  // empty.
  EXPECT_EQ(FindAll("A:\\SRC\\*.*", 0), (Names{"A.TXT", "B.TXT", "C.TXT"}));
  // A line that would not fit the caller's buffer is refused, not cut.
  EXPECT_EQ(Listed(1, 20), "-1");
}

// A failed move keeps its source in its place and leaves no entry in the bag.
TEST_F(DustBagTest, AFailedMoveKeepsItsSourceAndLeavesNoEntry) {
  // Static, so that the lambdas can use it without a capture. It counts reads in one case and
  // writes in the other, and starts from 0 for each case.
  static int reads;
  const CopyFileCalls failed_read{dos::Open, dos::Create,
                                  [](uint16_t h, void* b, uint16_t n, uint16_t* done) {
                                    // The first read succeeds, so the failure comes when the copy
                                    // is already under way.
                                    return ++reads == 2 ? dos::kAccessDenied : dos::Read(h, b, n, done);
                                  },
                                  dos::Write};
  const CopyFileCalls short_write{dos::Open, dos::Create, dos::Read,
                                  [](uint16_t h, const void* b, uint16_t n, uint16_t* done) {
                                    // The call itself still answers success with half the bytes
                                    // written; the shortfall shows only in the count passed back.
                                    return dos::Write(h, b, ++reads == 2 ? static_cast<uint16_t>(n / 2) : n, done);
                                  }};
  const struct {
    const char* name;
    CopyFileCalls calls;
    const char* file;
    const char* box;
  } cases[] = {
      {"missing file", kDosCopyCalls, "A:\\SRC\\NONE.TXT", "Error|Cannot Open File"},
      {"directory", kDosCopyCalls, "A:\\SRC", "Error|Cannot Open File"},
      {"read error", failed_read, "A:\\SRC\\C.TXT", "Error|Cannot Read File"},
      {"short write", short_write, "A:\\SRC\\C.TXT", "Error|Cannot Write File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    reads = 0;
    SetCopyFileCalls(c.calls);
    DustEntryName name{};
    EXPECT_EQ(MoveFileToDust(&name, c.file), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    // In the read and write cases the entry had already been created, so it must have been deleted
    // again.
    EXPECT_TRUE(Dust().empty());
  }
  SetCopyFileCalls(kDosCopyCalls);
  EXPECT_EQ(DosRead("A:\\SRC\\C.TXT"), std::string(20000, 'c'));

  // A read-only file is copied but cannot go: its entry goes instead.
  chmod(A("SRC/B.TXT").c_str(), 0444);
  DustEntryName name{};
  EXPECT_EQ(MoveFileToDust(&name, "A:\\SRC\\B.TXT"), -1);
  EXPECT_EQ(DosRead("A:\\SRC\\B.TXT"), "bravo");
  EXPECT_TRUE(Dust().empty());

  // An entry of the name given exists already: it is never replaced.
  Put("A:\\DUST\\1CA351EF.000", Header("A:\\OLD.TXT") + "old", kTime, kDate);
  g_boxes.clear();
  const DustCopy copy{"A:\\DUST\\1CA351EF.000", "A:\\SRC\\A.TXT"};
  // Names the taken entry directly, because MakeDustEntryName would step past it.
  EXPECT_EQ(CallLate(LateCall::kCopyFileToDust, PtrToLParam(&copy)), -1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error|Cannot Open File"});
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.000"), Header("A:\\OLD.TXT") + "old");

  // A bag that cannot be written to.
  chmod(A("DUST").c_str(), 0555);
  g_boxes.clear();
  EXPECT_EQ(MoveFileToDust(&name, "A:\\SRC\\A.TXT"), -1);
  chmod(A("DUST").c_str(), 0755);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error|Cannot Open File"});
  EXPECT_EQ(DosRead("A:\\SRC\\A.TXT"), "alpha bytes");
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000"}));
}

TEST_F(DustBagTest, WithoutADustDirectoryNothingIsNamedCountedOrMoved) {
  for (const char* value : {"", "DUST\\", "A:\\", "A:\\NODUST\\"}) {
    SCOPED_TRACE(value);
    // The settings are rewritten without a restart between rounds, so each call has to work from
    // the current value.
    HostWrite(A("NAVORA.INI"), std::string("[WORK]\r\nWORKPATH=A:\\WORK\\\r\n[FOLDER]\r\nDUST_DIRECTRY=") + value + "\r\n");
    DustEntryName name{};
    const bool named = MakeDustEntryName(&name) == 0;
    // A name needs just a full path below the root, whether or not the directory exists. Counting
    // and listing need the directory itself, so they fail for all four values.
    EXPECT_EQ(named, std::string(value) == "A:\\NODUST\\");
    EXPECT_EQ(CountDustEntries(), -1);
    EXPECT_EQ(Listed(0), "-1");
  }
  EXPECT_EQ(DosRead("A:\\SRC\\B.TXT"), "bravo");
}

class DustBagWindow : public DustBagTest {
 protected:
  void SetUp() override {
    DustBagTest::SetUp();
    desktop_ = MakeDesktop();
    ASSERT_NE(desktop_, kFailed);
    bag_ = FindControlByNumber(desktop_, kDustBagNumber);
    ASSERT_NE(bag_, kFailed);
  }
  // Addresses the bag by the high word of its handle, which is its number within the class.
  int32_t Send(uint16_t message, uint16_t wparam = 0) {
    return SendToClass(CLS_DUST_BAG, static_cast<int16_t>(HiWord(bag_)), message, 552, 336, 64, 48, 0, wparam, 0);
  }
  WindowHandle desktop_ = 0, bag_ = 0;
};

TEST_F(DustBagWindow, EmptyingRunsFiveFramesAndThenDeletesEverything) {
  DustEntryName name{};
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\A.TXT"), 0);
  dos::MakeDir("A:\\DUST\\SUB");
  Put("A:\\DUST\\SUB\\X.TXT", "x", kTime, kDate);
  RecountDustBag();
  // A.TXT's entry and SUB make 2; the file inside SUB is not counted.
  EXPECT_EQ(GetDustEntryCount(), 2);

  EmptyDustBag();
  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  // EmptyDustBag only queues the request for the bag's window. The test takes it off the queue and
  // sends it by hand, so that it controls each timer tick.
  ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  EXPECT_EQ(target, bag_);
  EXPECT_EQ(message, DUST_EMPTY);
  EXPECT_EQ(Send(DUST_EMPTY), kDone);
  // Frames 2 to 6 show first; the entries go with the timer after the last.
  for (int tick = 0; tick < 5; ++tick) {
    EXPECT_EQ(Send(MSG_TIMER, 1), kDone);
    EXPECT_EQ(Dust().size(), 2u) << tick;
  }
  // The sixth tick deletes, and it must clear SUB together with the file in it.
  EXPECT_EQ(Send(MSG_TIMER, 1), kDone);
  EXPECT_TRUE(Dust().empty());
  EXPECT_EQ(GetDustEntryCount(), 0);
  EXPECT_TRUE(g_boxes.empty());

  // An empty bag does nothing (the file comes after its count), and a stray timer deletes nothing.
  Send(DUST_EMPTY);
  // Put without a recount, so the bag still counts 0 entries and the six ticks below, enough for a
  // full run, must find nothing started.
  Put("A:\\DUST\\LATE.TXT", "", kTime, kDate);
  for (int tick = 0; tick < 6; ++tick) Send(MSG_TIMER, 1);
  EXPECT_EQ(Dust(), (Names{"LATE.TXT"}));
}

TEST_F(DustBagWindow, ABagOfOneSubdirectoryIsFullButListsNothing) {
  dos::MakeDir("A:\\DUST\\SUB");
  RecountDustBag();
  EXPECT_EQ(GetDustEntryCount(), 1);
  // The count includes directories but the listing covers files alone.
  EXPECT_EQ(Listed(0), "-1");
  ItemState state{};
  EXPECT_EQ(SendToClass(CLS_DUST_BAG, static_cast<int16_t>(HiWord(bag_)), CTL_GET_ITEM_STATE, 0, 0, 0, 0, 0, 0,
                        PtrToLParam(&state)),
            kDone);
  EXPECT_EQ(state.attribute, 1);
  EXPECT_EQ(state.selected, 1);
  // Emptying goes by the count, not the listing, so the subdirectory is still removed.
  Send(DUST_EMPTY);
  for (int tick = 0; tick < 6; ++tick) Send(MSG_TIMER, 1);
  EXPECT_TRUE(Dust().empty());
}

TEST_F(DustBagWindow, DustSwpCarriesTheHandleAndIsKept) {
  EXPECT_EQ(SendToClass(CLS_DUST_BAG, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  const std::string saved = HostRead(A("WORK/DUST.SWP"));
  ASSERT_EQ(saved.size(), 4u);
  // Two little-endian words: the class, then the bag's number.
  EXPECT_EQ(static_cast<uint8_t>(saved[0]) | static_cast<uint8_t>(saved[1]) << 8, CLS_DUST_BAG);
  EXPECT_EQ(static_cast<uint8_t>(saved[2]) | static_cast<uint8_t>(saved[3]) << 8, HiWord(bag_));
  DustEntryName name{};
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\A.TXT"), 0);
  ResetDustBag();
  EXPECT_EQ(SendToClass(CLS_DUST_BAG, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  // The state was saved before the move and has no room for a count, so the 1 comes from counting
  // the directory again.
  EXPECT_EQ(GetDustEntryCount(), 1);
  EXPECT_EQ(HostRead(A("WORK/DUST.SWP")), saved);
  EmptyDustBag();
  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  // The target of the queued message shows which bag the restore found.
  EXPECT_EQ(target, bag_);
  // The Other menu's row reaches it through its late call.
  const uint16_t empty_message = message;
  CallLate(LateCall::kEmptyDustBag);
  ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  EXPECT_EQ(target, bag_);
  EXPECT_EQ(message, empty_message);

  // A short file, or one naming no live bag, gives the desktop's bag.
  for (const std::string& bad : {std::string("\x1C\x01", 2), std::string("\x1C\x01\x00\x7F", 4)}) {
    // The second value reads as number 0x7F00. Its length is given explicitly because the zero
    // byte would otherwise end the string after two bytes.
    HostWrite(A("WORK/DUST.SWP"), bad);
    ResetDustBag();
    SendToClass(CLS_DUST_BAG, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
    EmptyDustBag();
    ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
    EXPECT_EQ(target, bag_);
  }
}

// The folder command: the folder's files that match go in one operation, directories stay,
// and the first file that cannot go ends it.
TEST_F(DustBagWindow, TheDustCommandMovesMatchingFilesUpToTheFirstFailure) {
  for (const char* name : {"A.TMP", "B.TMP", "C.TMP", "D.TMP", "KEEP.TXT"})
    Put(std::string("A:\\DESK\\") + name, name, kTime, kDate);
  dos::MakeDir("A:\\DESK\\DIR.TMP");
  // The order is asked for instead of assumed, since the command works in directory order.
  // Attribute 0 leaves DIR.TMP out.
  const Names files = FindAll("A:\\DESK\\*.TMP", 0);
  ASSERT_EQ(files.size(), 4u);
  // The third in directory order cannot be deleted.
  chmod(A("DESK/" + files[2]).c_str(), 0444);
  // The command answers 0 even though the third file stopped it.
  EXPECT_EQ(RunDustCommand(desktop_, "*.TMP"), 0);
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000", "1CA351EF.001"}));
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.001"), Header("A:\\DESK\\" + files[1]) + files[1]);
  // files[3] could have been moved but stays, because nothing after the failure is tried.
  EXPECT_EQ(FindAll("A:\\DESK\\*.*", 0), (Names{files[2], files[3], "KEEP.TXT"}));
  EXPECT_TRUE(Exists("A:\\DESK\\DIR.TMP"));
  EXPECT_EQ(GetDustEntryCount(), 2);
  EXPECT_TRUE(g_boxes.empty());
}

// A folder on the dust directory would put the entries into the bag again, each in a new
// header.
TEST_F(DustBagWindow, TheDustCommandMovesNothingOutOfTheBagItself) {
  DustEntryName name{};
  ASSERT_EQ(MoveFileToDust(&name, "A:\\SRC\\A.TXT"), 0);
  const WindowHandle bag_folder = OpenFolderWindow(0, 0, "A:\\DUST\\*.*", -1);
  ASSERT_NE(bag_folder, kFailed);
  EXPECT_EQ(RunDustCommand(bag_folder, "*.*"), 0);
  // Resolved from A:\DESK, this relative lower-case path leads to the dust directory too, so
  // comparing the text as typed would not be enough.
  EXPECT_EQ(RunDustCommand(desktop_, "..\\dust\\*.*"), 0);
  EXPECT_EQ(Dust(), (Names{"1CA351EF.000"}));
  // A single header before the data shows that the entry was not wrapped a second time.
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.000"), Header("A:\\SRC\\A.TXT") + "alpha bytes");
}

}  // namespace
