/*
 * Checks the emulated DOS calls as a program would see them, from critical errors and drive tables
 * to the device chain, the clock, memory blocks, vectors and the environment. Tests make a call
 * through dos:: and compare its result with what the machine then holds, read through mem:: at
 * fixed offsets or from machine::Get(). Suites that need special drives or drivers describe them
 * by overriding Profile(). The critical-error tests share g_log, through which a test scripts the
 * handler's answers and afterwards reads the registers it was called with.
 */
#include <cstring>
#include <ctime>

#include "platform/ivt.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dostest::DosTest;

class DosSystem : public DosTest {};

// --- Critical errors on a floppy drive without a medium -------------------------------------

struct HandlerLog {
  // Needs at least one entry before the handler runs, because the handler's index is the smaller
  // of two counts minus one.
  std::vector<uint8_t> answers;  // what the handler answers, call by call (the last repeats)
  std::vector<cpu::Regs> calls;
  std::string medium;            // put into B: before answering, when set
};
// Global because the handler is a plain function that receives nothing but the registers. SetUp
// empties it, so one test's answers and calls do not reach the next.
HandlerLog g_log;

// Plays the program's INT 24h handler. It logs the registers before it changes them, then answers
// in AL as DOS defines it: 0 ignore, 1 retry, 2 abort, 3 fail.
void CriticalHandler(cpu::Regs& r) {
  g_log.calls.push_back(r);
  // The current call is already counted. With answers {1, 3} the first call gives index 0, the
  // second 1, and the third min(3, 2) - 1 = 1 again.
  const size_t i = std::min(g_log.calls.size(), g_log.answers.size()) - 1;
  if (!g_log.medium.empty()) {
    std::string error;
    machine_dir::InsertMedium('B', g_log.medium, &error);
  }
  r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | g_log.answers[i]);
}

class DosCritical : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    g_log = HandlerLog{};
  }
  // A second call in the same test replaces the answers but keeps the logged calls, so the test
  // has to clear those itself.
  void Hook(std::vector<uint8_t> answers) {
    g_log.answers = std::move(answers);
    dos::SetVector(0x24, ivt::MakeThunk(CriticalHandler));
  }
};

// With ignore or fail, handle and find calls fail with 83, 36h answers FFFFh and 440Dh fails.
TEST_F(DosCritical, NotReadyFloppyUnderIgnoreOrFail) {
  for (uint8_t answer : {uint8_t{0}, uint8_t{3}}) {
    SCOPED_TRACE(answer);
    Hook({answer});
    uint16_t h = 0;
    uint8_t dta[dos::kFindDataSize];
    dos::SetDta(dta, sizeof dta);
    uint8_t params[dos::kDevParamSize];
    // Five of the calls below reach the empty drive and raise one critical error each, which gives
    // the count checked afterwards. GetExtendedError raises none.
    EXPECT_EQ(dos::Open("B:\\X.TXT", dos::kOpenRead, &h), dos::kFailOnCriticalError);
    EXPECT_EQ(dos::GetExtendedError().code, dos::kFailOnCriticalError);
    EXPECT_EQ(dos::Create("B:\\X.TXT", 0, &h), dos::kFailOnCriticalError);
    EXPECT_EQ(dos::FindFirst("B:\\*.*", 0x37), dos::kFailOnCriticalError);
    // Drive numbers here count from 1, so 2 is B:, whereas the handler is given 1 for B:, counted
    // from 0.
    EXPECT_EQ(dos::GetFreeSpace(2).sectors_per_cluster, 0xFFFF);
    EXPECT_EQ(dos::GenericIoctl(2, 0x0860, params), dos::kFailOnCriticalError);
    ASSERT_EQ(g_log.calls.size(), 5u);
    const cpu::Regs& r = g_log.calls[0];
    EXPECT_EQ(r.ax >> 8, 0x38 | 0x04);  // ignore, retry and fail allowed; directory area; a read
    EXPECT_EQ(r.ax & 0xFF, 1);          // drive B:
    EXPECT_EQ(r.di, 2);                 // not ready
    EXPECT_EQ(g_log.calls[1].ax >> 8, 0x38 | 0x04 | 0x01);  // the create would write
    g_log.calls.clear();
  }
  // The file service's drive probe: "B:\" and FFh answers 83 on a drive without a medium.
  uint16_t h = 0;
  // The last round left fail as the handler's answer, so B: ends with that code. A: gets as far as
  // looking for the name.
  EXPECT_EQ(dos::Open("B:\\\xff", dos::kOpenRead, &h), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::Open("A:\\\xff", dos::kOpenRead, &h), dos::kFileNotFound);
  EXPECT_EQ(dos::Open("E:\\\xff", dos::kOpenRead, &h), dos::kInvalidDrive);
}

TEST_F(DosCritical, WithoutAHandlerOfThisProgramTheCallFails) {
  uint16_t h = 0;
  EXPECT_EQ(dos::Open("B:\\X.TXT", dos::kOpenRead, &h), dos::kFailOnCriticalError);
}

// The handler puts the medium in before it answers retry, so the repeated open already finds the
// file. That is why one call is logged and two of the three answers stay unused.
TEST_F(DosCritical, RetryRepeatsUntilTheMediumIsIn) {
  const std::string medium = dir_ + "/floppy";
  HostWrite(medium + "/ON.TXT", "disk");
  Hook({1, 1, 1});
  g_log.medium = medium;
  EXPECT_EQ(DosRead("B:\\ON.TXT"), "disk");
  EXPECT_EQ(g_log.calls.size(), 1u);
  EXPECT_EQ(dos::SelectDrive(1), 26);
  EXPECT_EQ(dos::GetCurrentDrive(), 1);
  std::string error;
  ASSERT_TRUE(machine_dir::InsertMedium('B', "", &error));
  EXPECT_FALSE(machine_dir::InsertMedium('A', medium, &error));  // A: is no floppy drive
}

// EXPECT_EXIT runs the block in a child process. The termination type is read in the parent
// afterwards, so the check relies on both processes sharing the machine's state.
TEST_F(DosCritical, AbortEndsTheProgram) {
  Hook({2});
  EXPECT_EXIT(
      {
        uint16_t h = 0;
        dos::Open("B:\\X.TXT", dos::kOpenRead, &h);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(machine::Get().dos.termination_type, 2);
}

// The vector is hooked in the parent and put back by dos::Exit in the child. The parent sees the
// old value again because the vector table is part of the shared machine.
TEST_F(DosSystem, ExitPutsTheProgramsVectorsBack) {
  const ivt::FarPtr before = ivt::GetVector(0x24);
  dos::SetVector(0x24, ivt::MakeThunk([](cpu::Regs&) {}));
  EXPECT_EXIT(dos::Exit(7), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(ivt::GetVector(0x24), before);
  EXPECT_EQ(machine::Get().dos.termination_type, 0);
}

// --- Drives -----------------------------------------------------------------------------------

// 36h keeps the cluster count below 65,536 by raising sectors per cluster.
TEST_F(DosSystem, FreeSpaceIsClampedTo65535Clusters) {
  struct Case {
    uint16_t bps, spc;
    uint32_t total, free;
    dos::FreeSpace want;
  };
  // Sectors per cluster double until the count fits 16 bits. For 1 GB, clusters of 4 x 1024 bytes
  // give 262,144; 8 sectors give 131,072, 16 give 65,536, still one too many, and 32 give 32,768,
  // so 512 MB free is 16,384. In the fourth row 64 sectors are enough, since 0xFFFFFFFF / 65,536
  // rounds down to 65,535. The last row has more bytes free than in total, and its free count is
  // held to the total of 10,240.
  const Case cases[] = {
      {1024, 4, 40u << 20, 20u << 20, {4, 5120, 1024, 10240}},
      {1024, 4, 1u << 30, 512u << 20, {32, 16384, 1024, 32768}},
      {512, 1, 256u << 20, 0, {16, 0, 512, 32768}},
      {1024, 1, 0xFFFFFFFF, 0xFFFFFFFF, {64, 65535, 1024, 65535}},
      {1024, 4, 40u << 20, 100u << 20, {4, 10240, 1024, 10240}},
  };
  for (const Case& c : cases) {
    machine::DriveProfile& d = machine::Get().profile.drives[0];
    d.bytes_per_sector = c.bps;
    d.sectors_per_cluster = c.spc;
    d.total_bytes = c.total;
    d.free_bytes = c.free;
    const dos::FreeSpace f = dos::GetFreeSpace(1);
    EXPECT_EQ(f.sectors_per_cluster, c.want.sectors_per_cluster) << c.total;
    EXPECT_EQ(f.free_clusters, c.want.free_clusters) << c.total;
    EXPECT_EQ(f.bytes_per_sector, c.want.bytes_per_sector) << c.total;
    EXPECT_EQ(f.total_clusters, c.want.total_clusters) << c.total;
  }
  EXPECT_EQ(dos::GetFreeSpace(0).total_clusters, dos::GetFreeSpace(1).total_clusters);
  // An invalid drive shows as FFFFh in the sectors field; the reason has to be fetched from the
  // extended error.
  EXPECT_EQ(dos::GetFreeSpace(5).sectors_per_cluster, 0xFFFF);
  EXPECT_EQ(dos::GetExtendedError().code, dos::kInvalidDrive);
}

TEST_F(DosSystem, DeviceParametersOfAFixedDisk) {
  uint8_t p[dos::kDevParamSize];
  ASSERT_EQ(dos::GenericIoctl(1, 0x0860, p), dos::kOk);
  const machine::DriveProfile& d = machine::Get().profile.drives[0];
  EXPECT_EQ(p[dos::kDevParamType], d.device_type);
  EXPECT_EQ(p[dos::kDevParamAttributes] & 1, 1);  // not removable
  // The parameter block starts with the sector size as a little-endian word, so 1024 is stored as
  // 00h 04h. The sectors per cluster follow in one byte.
  EXPECT_EQ(p[dos::kDevParamBpb] | p[dos::kDevParamBpb + 1] << 8, d.bytes_per_sector);
  EXPECT_EQ(p[dos::kDevParamBpb + 2], d.sectors_per_cluster);
  EXPECT_EQ(dos::GenericIoctl(1, 0x0840, p), dos::kInvalidFunction);
  EXPECT_EQ(dos::GenericIoctl(4, 0x0860, p), dos::kInvalidDrive);
}

// The DA/UA bytes: A: to P: at 0060:006Ch, all 26 drives behind the far pointer at 0060:2820h
// (the table that serves LASTDRIVE above 16), and LASTDRIVE at 21h of the list of lists.
class DosDaUa : public DosTest, public ::testing::WithParamInterface<int> {
 protected:
  machine::MachineProfile Profile() override {
    machine::MachineProfile p = machine::DefaultProfile();
    p.dos.lastdrive = static_cast<uint8_t>(GetParam());
    // Indexes 16 and 25 are Q: and Z:. Both lie past P:, so they appear in the table of 26 but not
    // in the one of 16.
    p.drives[16] = machine::DriveProfile{};
    p.drives[16].present = 1;
    p.drives[16].da_ua = 0xA0;
    p.drives[25] = p.drives[16];
    p.drives[25].da_ua = 0xA1;
    return p;
  }
};

TEST_P(DosDaUa, TablesAndLastDrive) {
  const int lastdrive = GetParam();
  const uint8_t want16[16] = {0x80, 0x90, 0x91};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mem::Read8(0x60, static_cast<uint16_t>(0x6C + i)), want16[i]) << i;
  const uint16_t off = mem::Read16(0x60, 0x2820), seg = mem::Read16(0x60, 0x2822);
  const uint8_t want26[26] = {0x80, 0x90, 0x91, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0,
                              0,    0,    0,    0, 0, 0, 0, 0, 0xA1};
  // An entry is two bytes with the DA/UA in the second, so A: is at offset 1, Q: at 2 * 16 + 1 =
  // 33 and Z: at 51.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(mem::Read8(seg, static_cast<uint16_t>(off + 2 * i + 1)), want26[i]) << i;
  const ivt::FarPtr lol = dos::GetListOfLists();
  EXPECT_EQ(mem::Read8(lol.seg, static_cast<uint16_t>(lol.off + 0x21)), lastdrive);
  // A drive beyond LASTDRIVE does not exist, mapped or not.
  const std::string q = MapDrive('Q');
  HostWrite(q + "/Q.TXT", "q");
  EXPECT_EQ(DosRead("Q:\\Q.TXT"), lastdrive > 16 ? "q" : "<missing>");
  uint16_t h = 0;
  EXPECT_EQ(dos::Open("Q:\\NONE", dos::kOpenRead, &h), lastdrive > 16 ? dos::kFileNotFound : dos::kInvalidDrive);
  EXPECT_EQ(dos::SelectDrive(0), lastdrive);
}

INSTANTIATE_TEST_SUITE_P(LastDrive, DosDaUa, ::testing::Values(16, 26));

// --- The list of lists and the device chain ---------------------------------------------------

class DosListOfLists : public DosTest, public ::testing::WithParamInterface<int> {
 protected:
  machine::MachineProfile Profile() override {
    machine::MachineProfile p = machine::DefaultProfile();
    p.dos.major = static_cast<uint8_t>(GetParam());
    p.dos.minor = GetParam() == 3 ? 30 : 0;
    std::memcpy(p.drivers[0].name, "MOUSE   ", 8);
    // Bit 15 marks a character device, which has a name. In a block device's header the first byte
    // of that field counts the units instead.
    p.drivers[0].attribute = 0x8000;
    p.drivers[1].name[0] = 2;  // a block device with two units
    p.driver_count = 2;
    p.ems.present = 1;
    return p;
  }
  static uint32_t FarLinear(uint16_t seg, uint16_t off) {
    return mem::Linear(mem::Read16(seg, static_cast<uint16_t>(off + 2)), mem::Read16(seg, off));
  }
};

// Derives a limit address from the disk buffers, then walks the device chain from NUL and sorts
// the headers by whether they lie above it. Both walks stop after 64 steps, so a chain that loops
// cannot hang the test.
TEST_P(DosListOfLists, DriversAboveTheBuffersBuiltInsBelow) {
  const ivt::FarPtr lol = dos::GetListOfLists();
  // The limit: the highest buffer of the chain before DOS 5, the first buffer from DOS 5 on.
  uint32_t limit = 0;
  const uint32_t buffers = FarLinear(lol.seg, static_cast<uint16_t>(lol.off + 0x12));
  if (GetParam() < 5) {
    uint16_t seg = mem::Read16(lol.seg, static_cast<uint16_t>(lol.off + 0x14));
    uint16_t off = mem::Read16(lol.seg, static_cast<uint16_t>(lol.off + 0x12));
    for (int n = 0; off != 0xFFFF && n < 64; ++n) {
      limit = std::max(limit, mem::Linear(seg, off));
      // Read before off changes, because both words of the link are stored at the old address.
      const uint16_t next_seg = mem::Read16(seg, static_cast<uint16_t>(off + 2));
      off = mem::Read16(seg, off);
      seg = next_seg;
    }
  } else {
    // Here the pointer at 12h leads to another pointer, so it is followed twice. The linear
    // address is split again for the second read: 12345h becomes 1234h:0005h.
    limit = FarLinear(static_cast<uint16_t>(buffers >> 4), static_cast<uint16_t>(buffers & 0xF));
  }
  ASSERT_NE(limit, 0u);
  std::vector<std::string> above, below;
  // The NUL header is embedded in the list of lists. The loop moves on before it records a name,
  // so NUL lands in neither vector.
  uint16_t seg = lol.seg, off = static_cast<uint16_t>(lol.off + 0x22);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&machine::Get().memory[mem::Linear(seg, off) + 10]), 8), "NUL     ");
  for (int n = 0; n < 64; ++n) {
    const uint16_t next_off = mem::Read16(seg, off), next_seg = mem::Read16(seg, static_cast<uint16_t>(off + 2));
    if (next_off == 0xFFFF) break;
    seg = next_seg;
    off = next_off;
    const uint8_t* h = &machine::Get().memory[mem::Linear(seg, off)];
    const std::string name = h[10] < 0x21 ? "units " + std::to_string(h[10]) : std::string(reinterpret_cast<const char*>(h + 10), 8);
    (mem::Linear(seg, off) > limit ? above : below).push_back(name);
  }
  EXPECT_EQ(above, (std::vector<std::string>{"MOUSE   ", "units 2", "EMMXXXX0"}));
  EXPECT_EQ(below.front(), "CON     ");
  EXPECT_EQ(below.size(), 7u);
  // The expanded-memory driver's name at offset 0Ah of the segment that vector 67h names.
  const ivt::FarPtr v = ivt::GetVector(0x67);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&machine::Get().memory[mem::Linear(v.seg, 0x0A)]), 8), "EMMXXXX0");
  EXPECT_EQ(dos::GetVersion().major, GetParam());
  EXPECT_EQ(dos::GetProductCode(), 2);
}

INSTANTIATE_TEST_SUITE_P(Versions, DosListOfLists, ::testing::Values(3, 5));

// --- Date and time ----------------------------------------------------------------------------

TEST_F(DosSystem, SetDateRefusesDaysThatDoNotExist) {
  struct Case {
    uint16_t y;
    uint8_t m, d;
    bool ok;
    uint8_t weekday;
  };
  // Accepted years run from 1980 to 2099, and 2000 has a leap day. Weekdays count from 0 for
  // Sunday, so the 4 for 29 February 2024 means Thursday.
  const Case cases[] = {
      {2024, 2, 30, false, 0}, {2023, 2, 29, false, 0}, {2023, 4, 31, false, 0}, {2023, 13, 1, false, 0},
      {2023, 1, 0, false, 0},  {1979, 12, 31, false, 0}, {2100, 1, 1, false, 0},  {2024, 2, 29, true, 4},
      {2000, 2, 29, true, 2},  {1980, 1, 1, true, 2},    {2099, 12, 31, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << int(c.m) << "-" << int(c.d));
    const int64_t before = clock::NowUs();
    ASSERT_EQ(dos::SetDate(c.y, c.m, c.d), c.ok ? 0 : 0xFF);
    if (!c.ok) {
      EXPECT_EQ(clock::NowUs(), before);
      continue;
    }
    const dos::Date d = dos::GetDate();
    EXPECT_EQ(d.year, c.y);
    EXPECT_EQ(d.month, c.m);
    EXPECT_EQ(d.day, c.d);
    EXPECT_EQ(d.weekday, c.weekday);
    const dos::Time t = dos::GetTime();  // the time of day stays
    EXPECT_EQ(t.hour, 4);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 6);
  }
}

TEST_F(DosSystem, SetTimeKeepsTheDate) {
  EXPECT_EQ(dos::SetTime(24, 0, 0, 0), 0xFF);
  EXPECT_EQ(dos::SetTime(12, 60, 0, 0), 0xFF);
  EXPECT_EQ(dos::SetTime(12, 0, 0, 100), 0xFF);
  ASSERT_EQ(dos::SetTime(23, 59, 58, 99), 0);
  const dos::Time t = dos::GetTime();
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.hundredths, 99);
  // 99 hundredths are 990,000 microseconds, added separately because the expected time is given in
  // whole seconds.
  EXPECT_EQ(clock::NowUs(), dostest::MachineUs(2001, 2, 3, 23, 59, 58) + 990000);
}

// Setting the date in real time moves only the machine's clock offset, never the host's clock.
TEST_F(DosSystem, SetDateMovesOnlyTheMachineClock) {
  clock::UseRealTime();
  const std::time_t host_before = std::time(nullptr);
  ASSERT_EQ(dos::SetDate(2030, 6, 15), 0);
  const dos::Date d = dos::GetDate();
  EXPECT_EQ(d.year, 2030);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 15);
  EXPECT_NE(machine::Get().header.clock_offset_us, 0);
  EXPECT_LT(std::time(nullptr) - host_before, 60);
}

// --- Memory -----------------------------------------------------------------------------------

class DosMemory : public DosTest {
 protected:
  uint16_t FirstMcb() {
    const ivt::FarPtr lol = dos::GetListOfLists();
    return mem::Read16(lol.seg, static_cast<uint16_t>(lol.off - 2));
  }
  // The arena: 640 KB less what lies below the first block and the program's 200 KB.
  uint16_t FreeStart() { return static_cast<uint16_t>(FirstMcb() + 1 + 200 * 1024 / 16 + 1); }
  uint16_t FreeParagraphs() { return static_cast<uint16_t>(0xA000 - FreeStart()); }
};

TEST_F(DosMemory, MeasuringLikeTheMemoryManager) {
  // Blocks of 4096 paragraphs until DOS refuses, then the largest block it reports.
  uint32_t n = 0;
  uint16_t seg = 0, largest = 0;
  while (dos::Allocate(0x1000, &seg, &largest) == dos::kOk) ++n;
  EXPECT_EQ(dos::GetExtendedError().code, dos::kNotEnoughMemory);
  // A block costs its 1000h paragraphs and one more for its header, so n blocks use up n * 1001h.
  EXPECT_EQ(largest, FreeParagraphs() - n * 0x1001);
  ASSERT_EQ(dos::Allocate(largest, &seg, &largest), dos::kOk);
  EXPECT_EQ(dos::Allocate(1, &seg, &largest), dos::kNotEnoughMemory);
  EXPECT_EQ(largest, 0);
}

TEST_F(DosMemory, AllocateFreeAndResize) {
  uint16_t a = 0, b = 0, largest = 0;
  // FFFFh paragraphs can never fit below A000h, so this fails and reports the largest free block,
  // here the whole arena.
  ASSERT_EQ(dos::Allocate(0xFFFF, &a, &largest), dos::kNotEnoughMemory);
  EXPECT_EQ(largest, FreeParagraphs());
  ASSERT_EQ(dos::Allocate(100, &a, &largest), dos::kOk);
  EXPECT_EQ(a, FreeStart());
  ASSERT_EQ(dos::Allocate(200, &b, &largest), dos::kOk);
  EXPECT_EQ(b, a + 101);
  ASSERT_EQ(dos::Free(a), dos::kOk);
  EXPECT_EQ(dos::Free(a), dos::kInvalidBlock);
  EXPECT_EQ(dos::Free(0x1234), dos::kInvalidBlock);
  uint16_t c = 0;
  ASSERT_EQ(dos::Allocate(50, &c, &largest), dos::kOk);
  EXPECT_EQ(c, a);  // first fit
  ASSERT_EQ(dos::Resize(b, 300, &largest), dos::kOk);
  EXPECT_EQ(dos::Resize(b, 0xFFFF, &largest), dos::kNotEnoughMemory);
  EXPECT_EQ(largest, 0xA000 - b);
  ASSERT_EQ(dos::Resize(b, 10, &largest), dos::kOk);
  uint16_t d = 0;
  // The freed block had 100 paragraphs. c took 50 and a new header 1, which leaves 49, enough for
  // these 20.
  ASSERT_EQ(dos::Allocate(20, &d, &largest), dos::kOk);
  EXPECT_EQ(d, a + 51);  // the rest of the first block, after c and its header
  uint16_t e = 0;
  // After d and its header 49 - 20 - 1 = 28 paragraphs are left in the gap, too few for 30, so
  // first fit goes on past b.
  ASSERT_EQ(dos::Allocate(30, &e, &largest), dos::kOk);
  EXPECT_EQ(e, b + 11);  // behind b, which gave back what it had grown by
  EXPECT_EQ(dos::Resize(0x1234, 1, &largest), dos::kInvalidBlock);
}

TEST_F(DosMemory, ABrokenChainIsReported) {
  uint16_t a = 0, largest = 0;
  // The first byte of a control block is its signature, M or Z. Any other value breaks the chain
  // at its first link.
  mem::Write8(FirstMcb(), 0, 'X');
  EXPECT_EQ(dos::Allocate(1, &a, &largest), dos::kArenaTrashed);
  EXPECT_EQ(dos::Free(FreeStart()), dos::kArenaTrashed);
}

// --- The rest -----------------------------------------------------------------------------------

TEST_F(DosSystem, ExtendedErrorFollowsEveryCall) {
  uint16_t h = 0;
  ASSERT_EQ(dos::Open("A:\\NONE.TXT", dos::kOpenRead, &h), dos::kFileNotFound);
  const dos::ExtendedError e = dos::GetExtendedError();
  EXPECT_EQ(e.code, dos::kFileNotFound);
  EXPECT_EQ(e.error_class, 8);  // not found
  // A successful call resets the extended error, so it has to be read before the next DOS call.
  dos::GetVersion();
  EXPECT_EQ(dos::GetExtendedError().code, 0);
}

TEST_F(DosSystem, VectorsHoldThunkTokens) {
  static int calls = 0;
  const ivt::FarPtr token = ivt::MakeThunk([](cpu::Regs&) { ++calls; });
  dos::SetVector(0x40, token);
  EXPECT_EQ(dos::GetVector(0x40), token);
  cpu::Regs r;
  EXPECT_TRUE(ivt::CallVector(0x40, r));
  EXPECT_EQ(calls, 1);
}

TEST_F(DosSystem, ProgramsSeeACopyOfTheMasterEnvironment) {
  EXPECT_STREQ(dos::GetVariable("COMSPEC"), "A:\\COMMAND.COM");
  ASSERT_TRUE(dos::SetMasterVariable("nvr_ini", "A:\\CFG\\"));
  EXPECT_EQ(dos::GetVariable("NVR_INI"), nullptr);  // this program's copy was taken before
  // Takes a new copy of the master environment, so the variable set above becomes visible from
  // here on.
  dos::StartProgram();
  EXPECT_STREQ(dos::GetVariable("NVR_INI"), "A:\\CFG\\");
  EXPECT_EQ(dos::GetVariable("NVR"), nullptr);
  EXPECT_FALSE(dos::SetMasterVariable("BIG", std::string(2000, 'x')));  // out of environment space
  EXPECT_FALSE(dos::SetMasterVariable("A=B", "x"));
  ASSERT_TRUE(dos::SetMasterVariable("NVR_INI", ""));
  dos::StartProgram();
  EXPECT_EQ(dos::GetVariable("NVR_INI"), nullptr);
  EXPECT_STREQ(dos::GetVariable("COMSPEC"), "A:\\COMMAND.COM");
}

}  // namespace
