#include "core/memory_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos_program.h"

namespace {

// The one free block of the DOS arena, in paragraphs.
uint16_t LargestFreeBlock() {
  uint16_t segment = 0, largest = 0;
  dos::Allocate(0xFFFF, &segment, &largest);
  return largest;
}

// What asking DOS for 4096 paragraphs until it refuses, then for the largest block it
// offers, yields from one free block: each 4096 taken leaves the rest behind a new arena
// header of one paragraph.
uint32_t MeasuredBytes(uint32_t free) {
  uint32_t taken = 0;
  while (free >= 4096) {
    taken += 4096;
    free = free == 4096 ? 0 : free - 4097;
  }
  return (taken + free) * 16;
}

uint32_t FreeBytes() {
  uint32_t k0 = 0, k1 = 1, k2 = 2;
  EXPECT_EQ(GetMemoryStatus(&k0, &k1, &k2), 0);
  EXPECT_EQ(k1, 0u);
  EXPECT_EQ(k2, 0u);
  return k0;
}

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// One entry of memory.swp: its 16-byte image, then the data.
std::string Entry(uint16_t bit, uint16_t group, const std::string& data, uint8_t lock = 0) {
  std::string e;
  Put16(e, bit);
  Put16(e, group);
  Put16(e, static_cast<uint32_t>(data.size()));
  e += '\0';
  e += static_cast<char>(lock);
  e += std::string(8, '\0');  // zero byte, unused byte, address, zero word
  return e + data;
}

std::string SwapFile(uint16_t count, const std::string& entries) {
  std::string f(30, '\0');
  Put16(f, count);
  return f + entries;
}

// The handle and lock flag of every entry of a memory.swp, in file order.
struct SavedBlock {
  MemHandle handle;
  uint8_t lock;
  std::string data;
  friend bool operator==(const SavedBlock&, const SavedBlock&) = default;
};
std::vector<SavedBlock> SavedBlocks(const std::string& file) {
  std::vector<SavedBlock> blocks;
  size_t at = 32;
  for (int i = 0; i < Get16(file, 30); ++i) {
    const uint16_t size = Get16(file, at + 4);
    blocks.push_back({Get16(file, at + 2) << 16 | Get16(file, at), static_cast<uint8_t>(file[at + 7]),
                      file.substr(at + 16, size)});
    at += 16 + size;
  }
  return blocks;
}

class MemoryTest : public DosProgram {
 protected:
  void SetUp() override {
    DosProgram::SetUp();
    HostWrite(A("NAVORA.INI"), "[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    std::filesystem::create_directories(A("WORK"));
    ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
  }

  static int32_t Send(uint16_t message, uint16_t wparam = 0) {
    return SendToClass(SVC_MEMORY, 0, message, 0, 0, 0, 0, 0, wparam, 0);
  }
  // The manager starts as it would in a program that measures its DOS memory first.
  void Start(uint16_t wparam = 0, int32_t answer = 0) {
    available_ = MeasuredBytes(LargestFreeBlock());
    ASSERT_EQ(Send(MSG_CREATE, wparam), answer);
  }
  std::string SwapBytes() const { return DosRead("A:\\WORK\\MEMORY.SWP"); }
  void PutSwap(const std::string& bytes) { HostWrite(A("WORK/memory.swp"), bytes); }
  static void Fill(MemHandle h, const std::string& bytes) {
    uint8_t* p = LockHandle(h);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    UnlockHandle(h);
  }
  static std::string Contents(MemHandle h) {
    const int32_t size = GetHandleSize(h);
    const uint8_t* p = LockHandle(h);
    if (size < 0 || !p) return "<not in use>";
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(size));
    UnlockHandle(h);
    return s;
  }

  uint32_t available_ = 0;
};

// 128 KB with a 64 KB program leaves less than one 64 KB block.
class SmallMemoryTest : public MemoryTest {
 protected:
  machine::MachineProfile Profile() override {
    machine::MachineProfile p = machine::DefaultProfile();
    p.dos.conventional_kb = 128;
    p.dos.program_load_bytes = 64 * 1024;
    return p;
  }
};

TEST_F(MemoryTest, MeasuresWhatDosCanGiveAndGivesItBack) {
  const uint16_t free = LargestFreeBlock();
  ASSERT_GT(free, 4 * 4096);  // several 64 KB blocks, then the rest
  Start();
  EXPECT_EQ(FreeBytes(), MeasuredBytes(free));
  EXPECT_EQ(LargestFreeBlock(), free);
}

TEST_F(SmallMemoryTest, MeasuresWhatDosCanGiveAndGivesItBack) {
  const uint16_t free = LargestFreeBlock();
  ASSERT_LT(free, 4096);
  Start();
  EXPECT_EQ(FreeBytes(), free * 16u);
  EXPECT_EQ(LargestFreeBlock(), free);
}

TEST_F(MemoryTest, HandlesFillTheFirstGroupThatIsNotFull) {
  Start();
  EXPECT_EQ(AllocHandle(10, 0), 0);
  EXPECT_EQ(FreeHandle(0), 0);
  EXPECT_EQ(AllocHandle(10, 0), 0);
  for (MemHandle bit = 1; bit < 32; ++bit) EXPECT_EQ(AllocHandle(0, 0), bit);
  EXPECT_EQ(AllocHandle(0, 0), 0x10000);
  EXPECT_EQ(FreeHandle(5), 0);
  EXPECT_EQ(FreeHandle(7), 0);
  EXPECT_EQ(AllocHandle(0, 0), 5);
  EXPECT_EQ(AllocHandle(0, 0), 7);
  EXPECT_EQ(AllocHandle(0, 0), 0x10001);
  for (int n = 34; n < 2048; ++n) ASSERT_EQ(AllocHandle(0, 0), (n / 32) << 16 | n % 32);
  const uint32_t free = FreeBytes();
  EXPECT_EQ(free, available_ - 10 - 2048 * kMemNodeBytes);
  EXPECT_EQ(AllocHandle(0, 0), kNoHandle);  // all 2,048 in use
  EXPECT_EQ(FreeBytes(), free);
}

TEST_F(MemoryTest, HandlesNotInUseAreRefused) {
  Start();
  ASSERT_EQ(AllocHandle(4, 0), 0);
  ASSERT_EQ(AllocHandle(4, 0), 1);
  ASSERT_EQ(FreeHandle(1), 0);
  const uint32_t free = FreeBytes();
  const MemHandle cases[] = {kNoHandle, 1 /* freed */, 0x400000 /* group 64 */, 0x20 /* bit 32 */,
                             0x7FFF0000, 0x10000 /* group 1, never used */};
  for (MemHandle h : cases) {
    SCOPED_TRACE(h);
    EXPECT_EQ(LockHandle(h), nullptr);
    EXPECT_EQ(UnlockHandle(h), -1);
    EXPECT_EQ(ReallocHandle(8, h), -1);
    EXPECT_EQ(GetHandleSize(h), -1);
    EXPECT_EQ(FreeHandle(h), -1);
  }
  EXPECT_EQ(FreeBytes(), free);
  EXPECT_EQ(GetHandleSize(0), 4);
}

TEST_F(MemoryTest, ReallocKeepsTheContentsUpToTheSmallerSize) {
  Start();
  const MemHandle a = AllocHandle(16, 0);
  const MemHandle b = AllocHandle(16, 0);  // a neighbour, so growing a moves it on most heaps
  const std::string bytes = "0123456789ABCDEF";
  Fill(a, bytes);
  Fill(b, "neighbour-block!");
  const uint32_t free = FreeBytes();

  EXPECT_EQ(ReallocHandle(60000, a), 0);
  EXPECT_EQ(GetHandleSize(a), 60000);
  EXPECT_EQ(Contents(a).substr(0, 16), bytes);
  EXPECT_EQ(FreeBytes(), free - (60000 - 16));

  EXPECT_EQ(ReallocHandle(8, a), 0);
  EXPECT_EQ(Contents(a), bytes.substr(0, 8));
  EXPECT_EQ(FreeBytes(), free + 8);

  EXPECT_EQ(ReallocHandle(0, a), 0);  // an empty block is still a block
  EXPECT_EQ(GetHandleSize(a), 0);
  EXPECT_NE(LockHandle(a), nullptr);
  EXPECT_EQ(Contents(b), "neighbour-block!");
}

TEST_F(SmallMemoryTest, AllocAndReallocStayWithinWhatDosCouldGive) {
  Start();
  ASSERT_LT(available_, 0x10000u);
  // A first block leaves room for one node with 10 bytes.
  const MemHandle big = AllocHandle(static_cast<uint16_t>(available_ - 2 * kMemNodeBytes - 10), 0);
  ASSERT_NE(big, kNoHandle);
  EXPECT_EQ(FreeBytes(), kMemNodeBytes + 10);
  EXPECT_EQ(AllocHandle(11, 0), kNoHandle);
  EXPECT_EQ(FreeBytes(), kMemNodeBytes + 10);
  const MemHandle small = AllocHandle(10, 0);
  ASSERT_NE(small, kNoHandle);
  EXPECT_EQ(FreeBytes(), 0u);
  EXPECT_EQ(AllocHandle(0, 0), kNoHandle);  // not even a node

  Fill(small, "abcdefghij");
  EXPECT_EQ(ReallocHandle(11, small), -1);
  EXPECT_EQ(Contents(small), "abcdefghij");
  EXPECT_EQ(ReallocHandle(4, small), 0);
  EXPECT_EQ(FreeBytes(), 6u);
  EXPECT_EQ(ReallocHandle(10, small), 0);
  EXPECT_EQ(Contents(small).substr(0, 4), "abcd");
  EXPECT_EQ(FreeBytes(), 0u);

  EXPECT_EQ(FreeHandle(big), 0);
  EXPECT_EQ(FreeBytes(), available_ - 10 - kMemNodeBytes);
}

TEST_F(MemoryTest, SaveWritesTheExactLayoutAndEmptiesTheHeap) {
  Start();
  for (int i = 0; i < 33; ++i) ASSERT_EQ(AllocHandle(0, 0), (i / 32) << 16 | i % 32);
  for (MemHandle h = 2; h < 32; ++h) ASSERT_EQ(FreeHandle(h), 0);
  ASSERT_EQ(ReallocHandle(2, 0), 0);
  ASSERT_EQ(ReallocHandle(3, 1), 0);
  ASSERT_EQ(ReallocHandle(1, 0x10000), 0);
  Fill(0, "AB");
  Fill(1, "XYZ");
  Fill(0x10000, "Q");
  ASSERT_NE(LockHandle(0), nullptr);

  ASSERT_EQ(Send(MSG_SAVE_STATE), 0);
  std::string expected(6, '\0');  // the state block's pointer and word
  Put32(expected, available_);
  Put32(expected, 2 + 3 + 1 + 3 * kMemNodeBytes);
  expected += std::string(16, '\0');
  Put16(expected, 3);
  // Group 63 down to 0, each group newest first.
  expected += Entry(0, 1, "Q") + Entry(1, 0, "XYZ") + Entry(0, 0, "AB", 1);
  std::string file = SwapBytes();
  ASSERT_EQ(file.size(), expected.size());
  for (size_t unused : {32 + 9, 32 + 17 + 9, 32 + 17 + 19 + 9}) file[unused] = 0;  // any value
  EXPECT_EQ(file, expected);

  EXPECT_EQ(FreeBytes(), available_);
  for (MemHandle h : {0, 1, 0x10000}) EXPECT_EQ(LockHandle(h), nullptr);
  EXPECT_EQ(AllocHandle(1, 0), 0);
}

// The same steps write the same memory.swp, whatever the heap held before: new blocks and
// grown parts are zero.
TEST_F(MemoryTest, TwoRunsWriteTheSameSwapFile) {
  std::string files[2];
  for (int run = 0; run < 2; ++run) {
    Start();
    // What earlier blocks left behind in the host heap differs from run to run.
    std::vector<MemHandle> earlier;
    for (int i = 0; i < 8; ++i) {
      earlier.push_back(AllocHandle(4000, 0));
      Fill(earlier.back(), std::string(4000, static_cast<char>(0x5A + run)));
    }
    for (const MemHandle h : earlier) ASSERT_EQ(FreeHandle(h), 0);
    const MemHandle fresh = AllocHandle(4000, 0), grown = AllocHandle(100, 0);
    Fill(grown, "head");
    ASSERT_EQ(ReallocHandle(3000, grown), 0);
    EXPECT_EQ(Contents(fresh), std::string(4000, '\0'));
    EXPECT_EQ(Contents(grown), "head" + std::string(2996, '\0'));
    ASSERT_EQ(Send(MSG_SAVE_STATE), 0);
    files[run] = SwapBytes();
  }
  EXPECT_EQ(files[0].size(), 32 + 2 * 16 + 4000 + 3000u);
  EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(SmallMemoryTest, LockFlagIsPlainAndTravelsInTheSwapFile) {
  Start();
  for (MemHandle h = 0; h < 5; ++h) ASSERT_EQ(AllocHandle(4, 0), h);
  const MemHandle filler = AllocHandle(static_cast<uint16_t>(FreeBytes() - kMemNodeBytes - 50), 0);
  ASSERT_EQ(FreeBytes(), 50u);
  LockHandle(1);                  // locked
  LockHandle(2);                  // locked, then unlocked
  UnlockHandle(2);
  LockHandle(3);                  // locked, then resized
  ASSERT_EQ(ReallocHandle(8, 3), 0);
  LockHandle(4);                  // locked, then refused a resize: still locked
  ASSERT_EQ(ReallocHandle(4 + 51, 4), -1);
  ASSERT_EQ(Send(MSG_SAVE_STATE), 0);
  std::vector<std::pair<MemHandle, uint8_t>> flags;
  for (const SavedBlock& b : SavedBlocks(SwapBytes())) flags.emplace_back(b.handle, b.lock);
  const std::vector<std::pair<MemHandle, uint8_t>> expected = {
      {filler, 0}, {4, 1}, {3, 0}, {2, 0}, {1, 1}, {0, 0}};
  EXPECT_EQ(flags, expected);
}

TEST_F(MemoryTest, RestartRebuildsOrderAndLockFlagsAndTakesTheFileAway) {
  PutSwap(SwapFile(4, Entry(3, 0, "three", 1) + Entry(1, 0, "one") + Entry(2, 0, "", 1) +
                          Entry(31, 63, std::string(300, 'z'))));
  Start(MEM_CREATE_RESTART);
  EXPECT_EQ(SwapBytes(), "<missing>");
  const uint32_t free = available_ - (5 + 3 + 0 + 300 + 4 * kMemNodeBytes);
  EXPECT_EQ(FreeBytes(), free);
  EXPECT_EQ(Send(MSG_RESTORE_STATE), 0);  // swapped in already: nothing twice
  EXPECT_EQ(FreeBytes(), free);
  // The next save gives every block back as the file gave it: handle, lock flag, data, and
  // each group's order.
  ASSERT_EQ(Send(MSG_SAVE_STATE), 0);
  const std::vector<SavedBlock> expected = {
      {0x3F001F, 0, std::string(300, 'z')}, {3, 1, "three"}, {1, 0, "one"}, {2, 1, ""}};
  EXPECT_EQ(SavedBlocks(SwapBytes()), expected);
}

TEST_F(MemoryTest, SwapFileThatFailsACheckBuildsNothing) {
  const std::string valid = SwapFile(2, Entry(0, 0, "abc") + Entry(1, 1, "xy"));
  std::string big;
  for (uint16_t bit = 0; bit < 8; ++bit) big += Entry(bit, 0, std::string(0xFFFF, 'm'));
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"shorter than the header", valid.substr(0, 20)},
      {"cut in the middle of a block", valid.substr(0, valid.size() - 1)},
      {"group 99", SwapFile(2, Entry(0, 0, "abc") + Entry(1, 99, "xy"))},
      {"bit 32", SwapFile(2, Entry(0, 0, "abc") + Entry(32, 1, "xy"))},
      {"a repeated handle", SwapFile(2, Entry(0, 0, "abc") + Entry(0, 0, "xy"))},
      {"a size past the end", SwapFile(2, Entry(0, 0, "abc") + Entry(1, 1, "xy").substr(0, 16))},
      {"more nodes than entries", SwapFile(3, Entry(0, 0, "abc") + Entry(1, 1, "xy"))},
      {"more than memory holds", SwapFile(8, big)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutSwap(c.file);
    Start(MEM_CREATE_RESTART, -1);
    EXPECT_EQ(LockHandle(0), nullptr);
    EXPECT_EQ(LockHandle(0x10001), nullptr);
    EXPECT_EQ(FreeBytes(), available_);
    EXPECT_EQ(SwapBytes(), c.file);  // kept for main to see and delete
  }
}

TEST_F(MemoryTest, SwapFilesThatPassTheChecks) {
  const std::string valid = SwapFile(2, Entry(0, 0, "abc") + Entry(1, 1, "xy"));
  struct Case {
    const char* name;
    std::string file;
    uint32_t used;
  };
  const Case cases[] = {
      {"two blocks", valid, 5 + 2 * kMemNodeBytes},
      {"bytes past the layout", valid + "junk", 5 + 2 * kMemNodeBytes},
      {"no blocks", SwapFile(0, ""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutSwap(c.file);
    Start(MEM_CREATE_RESTART, 0);
    EXPECT_EQ(FreeBytes(), available_ - c.used);
    EXPECT_EQ(SwapBytes(), "<missing>");
  }
  EXPECT_EQ(Contents(0x10001), "<not in use>");  // the last file had none
}

TEST_F(MemoryTest, RestartWithoutASwapFileOrAWorkPath) {
  Start(MEM_CREATE_RESTART, -1);
  EXPECT_EQ(FreeBytes(), available_);
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\\r\n");
  PutSwap(SwapFile(1, Entry(0, 0, "abc")));
  Start(MEM_CREATE_RESTART, -1);
  EXPECT_EQ(LockHandle(0), nullptr);
}

TEST_F(MemoryTest, SaveThatCannotWriteKeepsEveryBlock) {
  for (const char* ini : {"[WORK]\r\nWORKPATH=A:\\NOWHERE\\\r\n", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n"}) {
    SCOPED_TRACE(ini);
    HostWrite(A("NAVORA.INI"), ini);
    Start();
    const MemHandle h = AllocHandle(3, 0);
    Fill(h, "abc");
    EXPECT_EQ(Send(MSG_SAVE_STATE), -1);
    EXPECT_EQ(Contents(h), "abc");
  }
}

TEST_F(MemoryTest, MessagesOutsideTheServiceAnswerOne) {
  Start();
  const std::pair<uint16_t, int32_t> cases[] = {
      {1, 1}, {12, 1}, {MSG_DESTROY, 0}, {MEM_RESERVED1, 0}, {MEM_RESERVED2, 0}, {0x200B, 1}, {0x3001, 1}};
  for (auto [message, answer] : cases) EXPECT_EQ(Send(message), answer) << message;
}

// The component of the test round trip: it allocates in its class initialisation, and
// finds its saved blocks on MSG_RESTORE_STATE.
struct Record {
  int16_t x, y;
  char name[13];
  MemHandle next;
};

MemHandle g_melody;
Record g_record;
std::string g_table;

int32_t ComponentProc(MessageFrame f) {
  switch (f.message) {
    case MSG_CREATE:
      g_melody = AllocHandle(8, 0);
      return 0;
    case MSG_RESTORE_STATE:
      // A null lock means there is nothing to restore.
      if (const Record* r = LockHandleAs<Record>(0)) {
        g_record = *r;
        UnlockHandle(0);
      }
      if (const uint8_t* p = LockHandle(1)) {
        g_table.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(GetHandleSize(1)));
        UnlockHandle(1);
      }
      return 0;
    default:
      return 1;
  }
}

constexpr int16_t kComponent = 300;

std::string Table() {
  std::string t;
  for (int i = 0; i < 300; ++i) t += static_cast<char>(i * 7);
  return t;
}

// The first run allocates, locks one block and saves at a launch; it ends with an empty heap.
int FirstRun() {
  if (SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != 0) return 2;
  if (AllocHandle(sizeof(Record), 0) != 0 || AllocHandle(300, 0) != 1 || AllocHandle(0, 0) != 2) return 3;
  Record* r = LockHandleAs<Record>(0);
  *r = Record{-40, 320, "FOLDER.EXE", 0x10002};
  std::memcpy(LockHandle(1), Table().data(), 300);
  UnlockHandle(1);
  SaveAllStates();
  return LockHandle(0) == nullptr && LockHandle(1) == nullptr ? 0 : 4;
}

TEST_F(MemoryTest, SaveAndRestartInTwoProcesses) {
  const pid_t pid = fork();
  if (pid == 0) _exit(FirstRun());
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_NE(SwapBytes(), "<missing>");

  // The second run: memory first, with the restart; then a class whose initialisation
  // allocates; then the restore broadcast.
  ASSERT_EQ(RegisterClassProc(kComponent, -1, ComponentProc), kComponent);
  Start(MEM_CREATE_RESTART);
  ASSERT_EQ(SendToClass(kComponent, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(g_melody, 3);
  g_record = {};
  g_table.clear();
  RestoreAllStates();
  EXPECT_EQ(g_record.x, -40);
  EXPECT_EQ(g_record.y, 320);
  EXPECT_STREQ(g_record.name, "FOLDER.EXE");
  EXPECT_EQ(g_record.next, 0x10002);
  EXPECT_EQ(g_table, Table());
  EXPECT_EQ(GetHandleSize(2), 0);
  EXPECT_EQ(GetHandleSize(g_melody), 8);
  EXPECT_EQ(SwapBytes(), "<missing>");
  EXPECT_EQ(FreeBytes(), available_ - (sizeof(Record) + 300 + 0 + 8 + 4 * kMemNodeBytes));
}

}  // namespace
