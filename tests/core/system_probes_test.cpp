/*
 * Checks the system probes against emulated machines whose answers are known in advance. A test
 * picks or edits a machine profile and hands it to Boot, which builds the machine, sets a virtual
 * clock, clears the thunks and the message bus and installs the service dispatch. The probes take
 * no machine argument and read the one booted last, so a changed profile counts only after the
 * next Boot. Outputs and buffers are often preset to values no probe should return, so that an
 * answer left unwritten shows up.
 */
#include "core/system_probes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"
#include "platform/sjis.h"
#include "tests/platform/dos_fixture.h"

namespace {

// A program on a fresh machine of the profile, at 2001-02-03 04:05:06 (a Saturday).
void Boot(const machine::MachineProfile& p) {
  machine::CreateAnonymous(p);
  clock::UseVirtualTime(dostest::MachineUs(2001, 2, 3, 4, 5, 6));
  ivt::ResetThunks();
  ResetMessageBus();
  InstallServiceVector(CoreDispatch);
}

// The array reference accepts only a literal of exactly eight characters plus its terminator, so
// short names must be padded with blanks. The copy drops the terminator, as the name field holds
// eight bytes without one.
void SetName(machine::DeviceDriverProfile& d, const char (&name)[9], uint16_t attribute) {
  std::memcpy(d.name, name, 8);
  d.attribute = attribute;
}

// The default: a V30 with the graphic charger, 640 KB, DOS 3.30 of OEM 0, nothing added.
machine::MachineProfile Plain() { return machine::DefaultProfile(); }

// A high-resolution 386 in virtual 8086 mode with the EGC, EMS and drivers, DOS 5.0.
machine::MachineProfile HighRes386() {
  machine::MachineProfile p = machine::DefaultProfile();
  // With protected_mode set, GetCpuType gives 83h for this type, and the name becomes "80386
  // (V86)".
  p.cpu.type = 0x03;
  p.cpu.protected_mode = 1;
  p.cpu.clock_khz = 20000;
  // Counted in units of 128 KB: 0Eh is 14, and 14 * 128 gives the 1792 KB of protected memory
  // expected below.
  p.bios.b0401 = 0x0E;
  p.bios.b0501 = 0x08;
  // The display text shows this byte in decimal: 40h appears as 64 per line.
  p.bios.b053b = 0x40;
  p.bios.b054c = 0x42;
  p.bios.b054d = 0x54;
  // Also units of 128 KB: 6 * 128 gives the 768 KB expected as free protected memory.
  p.bios.dos0031 = 0x06;
  p.bios.dos0113 = 1;
  // The low three bits plus one count blocks of 128 KB: 0Dh holds 5, so 6 * 128 = 768.
  p.bios.memory_switch[2] = 0x0D;  // 768 KB, FPU bit 3
  // OEM 1 selects the name MS-DOS instead of PC-DOS, and product code 3 the suffix C.
  p.dos = {5, 0, 1, 3, 26, 640, 200 * 1024};
  // Version 4.0, page frame at D000h, 128 pages of which 100 are free. At 16 KB a page that makes
  // 2048 and 1600 KB.
  p.ems = {1, 0x40, 0xD000, 128, 100};
  SetName(p.drivers[0], "MOUSE   ", 0x8000);
  p.drivers[1].name[0] = 2;  // a block device of two units
  SetName(p.drivers[2], "$FONT   ", 0x8000);
  p.driver_count = 3;
  return p;
}

// A normal-resolution 486 in real mode without a graphic charger, DOS 3.10 of OEM 1.
machine::MachineProfile Real486() {
  machine::MachineProfile p = machine::DefaultProfile();
  p.cpu.type = 0x04;
  p.cpu.clock_khz = 25000;
  p.bios.b053b = 25;
  p.bios.b054c = 0x40;
  p.bios.b054d = 0x14;
  p.bios.dos0113 = 1;
  p.bios.memory_switch[2] = 0x17;  // 1024 KB; bit 3 clear: no FPU on a 486
  // The major version stays at the default 3, so this reads 3.10; product code 4 adds the suffix
  // D.
  p.dos.minor = 10;
  p.dos.oem = 1;
  p.dos.product_code = 4;
  SetName(p.drivers[0], "HIMEM   ", 0xA000);
  p.driver_count = 1;
  return p;
}

struct Machine {
  const char* name;
  machine::MachineProfile (*profile)();
  int32_t main_kb, protect_kb, free_protect_kb;
  // 0 with EMS, -1 without. The text is written in both cases, but frame, version and sizes are
  // compared only when the answer is 0.
  int32_t ems_answer;
  const char* ems;
  const char* cpu;
  int32_t fpu;
  // Each loop is worth about 0.0004 MHz, so rounding to a whole count moves the clock by at most
  // 0.0002 MHz and disappears at three decimals: 24440 loops give 10.000 again.
  uint32_t loops;  // clock_khz / 1000 / 4.0916531e-4, rounded
  const char* clock;
  const char* graphics;
  const char* display;
  const char* dos;
  std::vector<std::string> drivers;  // the slots, the blank one last
};

TEST(SystemProbes, EachProbeReadsItsMachine) {
  // EMMXXXX0 is expected only on the machine with EMS, although its profile names just three
  // drivers.
  const Machine machines[] = {
      {"plain V30", Plain, 640, 0, 0, -1, "未使用"_sj, "V30/V50", 0, 24440, "10.000", "GRCG 2.5MHz",
       "中解像 20行    0/ﾗｲﾝ"_sj, "PC-DOS Ver 3.30/3.3A/3.3B", {"        "}},
      {"high-resolution 386", HighRes386, 768, 1792, 768, 0, "Total  2048Kbytes  Free  1600Kbytes  Ver 4.0",
       "80386 (V86)", 1, 48880, "20.000", "EGC ﾃﾞｭｱﾙﾎﾟｰﾄ 5MHz"_sj, "ﾊｲﾚｿﾞ  31行   64/ﾗｲﾝ"_sj, "MS-DOS Ver 5.0C",
       {"MOUSE   ", " 2", "$FONT   ", "EMMXXXX0", "        "}},
      {"real-mode 486", Real486, 1024, 0, 0, -1, "未使用"_sj, "80486", 0, 61100, "25.000", "",
       "高解像 25行   25/ﾗｲﾝ"_sj, "MS-DOS Ver 3.10D", {"HIMEM   ", "        "}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.name);
    Boot(m.profile());
    char text[81];
    EXPECT_EQ(GetMainMemoryKb(), m.main_kb);
    EXPECT_EQ(GetProtectMemoryKb(), m.protect_kb);
    EXPECT_EQ(GetFreeProtectMemoryKb(), m.free_protect_kb);

    uint16_t frame = 0;
    uint8_t version = 0;
    int32_t total = 0, free = 0;
    EXPECT_EQ(FormatEmsInfo(text, sizeof text, &frame, &version, &total, &free), m.ems_answer);
    EXPECT_STREQ(text, m.ems);
    if (m.ems_answer == 0) {
      EXPECT_EQ(frame, 0xD000);
      EXPECT_EQ(version, 0x40);
      EXPECT_EQ(total, 2048);
      EXPECT_EQ(free, 1600);
    }

    GetCpuName(text, sizeof text);
    EXPECT_STREQ(text, m.cpu);
    EXPECT_EQ(HasFpu(), m.fpu);
    EXPECT_EQ(CountLoopsPerFrame(), m.loops);
    std::snprintf(text, sizeof text, "%3.3f", MeasureCpuClock());
    EXPECT_STREQ(text, m.clock);
    EXPECT_TRUE(cpu::InterruptsEnabled());  // the measurement puts the flag back

    // The buffer still holds an earlier text with its terminator. Filling it with x exposes a
    // missing terminator, and proves that the empty graphics text of the 486 is really written.
    std::memset(text, 'x', sizeof text);
    FormatGraphicsInfo(text, sizeof text);
    EXPECT_STREQ(text, m.graphics);
    std::memset(text, 'x', sizeof text);
    FormatDisplayInfo(text, sizeof text);
    EXPECT_STREQ(text, m.display);

    uint8_t major = 0, minor = 0, oem = 0, product = 0;
    FormatDosVersion(text, sizeof text, &major, &minor, &oem, &product);
    EXPECT_STREQ(text, m.dos);

    char slots[10][kDriverSlot];
    int32_t count = -1;
    ListDeviceDrivers(&count, slots, 10);
    // The count leaves out the closing blank slot and so is also that slot's index. A mismatch
    // must stop the test here, because the loop below indexes both lists up to count.
    ASSERT_EQ(count + 1, static_cast<int32_t>(m.drivers.size()));
    for (int i = 0; i <= count; ++i) EXPECT_EQ(slots[i], m.drivers[i]) << i;
  }
}

// A retrace that never seems to end must make the count give up with 0 instead of hanging, and the
// interrupt flag must come back on that path too.
TEST(SystemProbes, ClockIsZeroWhenTheRetraceDoesNotEnd) {
  machine::MachineProfile p = machine::DefaultProfile();
  p.cpu.retrace_reads = 5'000'000;  // longer than any display period
  Boot(p);
  EXPECT_EQ(CountLoopsPerFrame(), 0u);
  EXPECT_TRUE(cpu::InterruptsEnabled());
  Boot(p);  // the retrace that the first count gave up on still lasts
  char text[16];
  std::snprintf(text, sizeof text, "%3.3f", MeasureCpuClock());
  EXPECT_STREQ(text, "0.000");
}

TEST(SystemProbes, ProcessorCodesNamesAndFpuBit) {
  struct Case {
    uint8_t type, protected_mode;
    uint8_t code;
    const char* name;
    int32_t fpu_bit4, fpu_bit3;  // HasFpu with switch 3 = 10h and = 08h
  };
  // Protected mode adds 80h to the code of the 386 and 486 only; the 80286 stays 02h. The V30 and
  // V33 take the FPU from bit 4 of switch 3, the others from bit 3.
  const Case cases[] = {
      {0x00, 0, 0x00, "8086", 0, 1},   {0x01, 0, 0x01, "80186", 0, 1},   {0x11, 0, 0x11, "V30/V50", 1, 0},
      {0x31, 0, 0x31, "V33", 1, 0},    {0x02, 1, 0x02, "80286", 0, 1},   {0x03, 0, 0x03, "80386", 0, 1},
      {0x03, 1, 0x83, "80386 (V86)", 0, 1}, {0x04, 0, 0x04, "80486", 0, 1}, {0x04, 1, 0x84, "80486 (V86)", 0, 1},
      {0x55, 0, 0x00, "8086", 0, 1},  // no test tells it from an 8086
  };
  for (const Case& c : cases) {
    machine::MachineProfile p = machine::DefaultProfile();
    p.cpu.type = c.type;
    p.cpu.protected_mode = c.protected_mode;
    Boot(p);
    EXPECT_EQ(GetCpuType(), c.code) << int{c.type};
    char name[16];
    GetCpuName(name, sizeof name);
    EXPECT_STREQ(name, c.name);
    // 10h and 08h each set just one of the two candidate bits, so the pair of answers shows which
    // bit the probe reads for this processor.
    WriteMemorySwitch(3, 0x10);
    EXPECT_EQ(HasFpu(), c.fpu_bit4) << c.name;
    WriteMemorySwitch(3, 0x08);
    EXPECT_EQ(HasFpu(), c.fpu_bit3) << c.name;
  }
}

TEST(SystemProbes, KeyboardFeaturesFollowTheRulesInOrder) {
  struct Case {
    uint8_t b0481, b0500, b0501;
    // AX after the feature call. B600h stands for a call that leaves AX as it was, any other value
    // for one that answers.
    uint16_t int1f_ax;
    uint8_t bits;
  };
  // Bits 40h and 08h of b0481 decide first, whatever the other bytes hold. Otherwise m is built
  // from 80h for bit 0 of b0500, 40h for bit 4 of b0501 and 20h for bit 3: 01h with 08h gives A0h.
  const Case cases[] = {
      {0x40, 0x01, 0x18, 0xB600, 0x2E}, {0x48, 0x00, 0x00, 0xB600, 0x2F}, {0x08, 0x00, 0x00, 0x0000, 0x67},
      {0x00, 0x00, 0x00, 0x0000, 0x04},  // m = 0
      {0x00, 0x01, 0x08, 0xB600, 0x3C},  // m = A0h: bit 5 decides first
      {0x00, 0x01, 0x10, 0xB600, 0x24},  // m = C0h
      {0x00, 0x00, 0x10, 0xB600, 0x20},  // m = 40h, the feature call leaves AX
      {0x00, 0x00, 0x10, 0x1234, 0x24},  // m = 40h, the feature call answers
      {0x37, 0x00, 0x00, 0xB600, 0x04},  // bits other than 48h play no part
  };
  for (const Case& c : cases) {
    machine::MachineProfile p = machine::DefaultProfile();
    p.bios.b0481 = c.b0481;
    p.bios.b0500 = c.b0500;
    p.bios.b0501 = c.b0501;
    p.bios.int1f_ax_after = c.int1f_ax;
    Boot(p);
    EXPECT_EQ(GetKeyboardFeatures(), c.bits) << int{c.b0481} << " " << int{c.b0500} << " " << int{c.b0501};
  }

  machine::MachineProfile p = machine::DefaultProfile();
  p.bios.b0481 = 0x40;  // 2Eh: 0101110
  Boot(p);
  char lines[kKeyboardLines][kKeyboardLineSlot];
  EXPECT_EQ(FormatKeyboardInfo(lines), 0x2E);
  // The lines follow the seven bits from bit 6 down to bit 0, so 0101110 reads no, yes, no, yes,
  // yes, yes, no. The first line has its own word for a clear bit.
  const char* const expected[kKeyboardLines] = {
      "vf.1～5のf.6～10への変換          : 不要"_sj, "NFER                              : あり"_sj,
      "HOME                              : なし"_sj, "vf.1～5 バッククオート            : あり"_sj,
      "BS/DEL/HELP/ROLL UP/ROLL DOWN     : あり"_sj, "CAPS／カナソフトウェア制御機能    : あり"_sj,
      "NUMソフトウェア制御機能           : なし"_sj,
  };
  for (int i = 0; i < kKeyboardLines; ++i) {
    EXPECT_STREQ(lines[i], expected[i]) << i;
    EXPECT_EQ(std::strlen(lines[i]), 33u + 3 + 4) << i;  // a 33-byte label, " : ", two kanji
  }
}

TEST(SystemProbes, DosVersionSuffixes) {
  struct Case {
    uint8_t major, minor, oem, product;
    const char* text;
    uint8_t product_out;
  };
  // Product code 2 on 3.30 names two releases at once, 3 and 4 become the letters C and D, and 7
  // leaves a blank in place of the letter.
  const Case cases[] = {
      {3, 30, 1, 2, "MS-DOS Ver 3.30/3.3A/3.3B", 2}, {3, 30, 0, 3, "PC-DOS Ver 3.30C", 3},
      {6, 20, 1, 4, "MS-DOS Ver 6.20D", 4},          {5, 0, 1, 7, "MS-DOS Ver 5.0 ", 7},
      {3, 0, 1, 2, "MS-DOS Ver 3.0 ", 0},  // before 3.1 the product code is not asked
  };
  for (const Case& c : cases) {
    machine::MachineProfile p = machine::DefaultProfile();
    p.dos.major = c.major;
    p.dos.minor = c.minor;
    p.dos.oem = c.oem;
    p.dos.product_code = c.product;
    Boot(p);
    char text[81];
    // EEh is no product code used here, so the 0 expected for version 3.0 must have been stored by
    // the probe.
    uint8_t major = 0, minor = 0, oem = 0, product = 0xEE;
    FormatDosVersion(text, sizeof text, &major, &minor, &oem, &product);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(oem, c.oem);
    EXPECT_EQ(product, c.product_out) << c.text;
  }
}

TEST(SystemProbes, DriverListIsBoundedByItsSlotsAndByTheChain) {
  machine::MachineProfile p = HighRes386();
  p.dos.major = 3;  // the limit is the highest buffer of the chain
  p.dos.minor = 30;
  Boot(p);
  // One slot is kept for the closing blank, so three slots hold two drivers, and $FONT and
  // EMMXXXX0 are dropped.
  char slots[3][kDriverSlot];
  int32_t count = -1;
  ListDeviceDrivers(&count, slots, 3);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(slots[0], "MOUSE   ");
  EXPECT_STREQ(slots[1], " 2");
  EXPECT_STREQ(slots[2], "        ");

  // A chain that leads back to itself ends after a bounded walk.
  const ivt::FarPtr lol = dos::GetListOfLists();
  // A DOS far pointer stores its offset first and its segment two bytes later. The link in the NUL
  // header leads to the first driver, MOUSE.
  const uint16_t next_seg = mem::Read16(lol.seg, static_cast<uint16_t>(lol.off + dos::kLolNulHeader + 2));
  const uint16_t next_off = mem::Read16(lol.seg, static_cast<uint16_t>(lol.off + dos::kLolNulHeader));
  mem::Write16(next_seg, next_off, next_off);
  mem::Write16(next_seg, static_cast<uint16_t>(next_off + 2), next_seg);
  // More slots than the walk may take steps, so that the limit of 64 ends the list and not the
  // size of the array.
  char many[100][kDriverSlot];
  ListDeviceDrivers(&count, many, 100);
  EXPECT_EQ(count, 64);
  for (int i = 0; i < count; ++i) EXPECT_STREQ(many[i], "MOUSE   ");
  EXPECT_STREQ(many[count], "        ");
}

TEST(SystemProbes, DateAndTimeOfTheMachineClock) {
  Boot(machine::DefaultProfile());
  char text[81];
  uint16_t year = 0;
  uint8_t month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
  FormatDate(text, sizeof text, &year, &month, &day, &weekday);
  EXPECT_STREQ(text, "2001 年  2 月  3 日 土 曜日"_sj);
  EXPECT_EQ(weekday, 6);
  FormatTime(text, sizeof text, &hour, &minute, &second, &hundredths);
  EXPECT_STREQ(text, " 4 時  5 分  6 秒  0 ミリ"_sj);

  // 2023 is no leap year, so 29 February is refused, while the same day of 2024 is accepted below.
  EXPECT_EQ(SetDate(2023, 2, 29, 3), -1);
  EXPECT_EQ(SetDate(2024, 2, 29, 0), 0);  // the weekday given plays no part
  FormatDate(text, sizeof text, &year, &month, &day, &weekday);
  EXPECT_STREQ(text, "2024 年  2 月 29 日 木 曜日"_sj);
  EXPECT_EQ(SetTime(24, 0, 0, 0), -1);
  EXPECT_EQ(SetTime(23, 59, 58, 50), 0);
  FormatTime(text, sizeof text, &hour, &minute, &second, &hundredths);
  EXPECT_STREQ(text, "23 時 59 分 58 秒 50 ミリ"_sj);
  EXPECT_EQ(hundredths, 50);
}

TEST(SystemProbes, FormattersCutWithinTheirCapacity) {
  Boot(HighRes386());
  struct Case {
    const char* name;
    // The capture-free lambdas below convert to this pointer type and swallow the extra outputs of
    // the EMS and date formatters.
    void (*format)(char*, size_t);
    size_t capacity;
    const char* text;
  };
  // The capacity includes the terminator: 8 leaves seven characters of "Total  ". In the display
  // case nine bytes are used, and a two-byte kanji plus terminator would need 12, so the cut at 11
  // falls before it.
  const Case cases[] = {
      {"EMS", [](char* t, size_t n) {
         uint16_t f;
         uint8_t v;
         int32_t a, b;
         FormatEmsInfo(t, n, &f, &v, &a, &b);
       }, 8, "Total  "},
      {"graphics, not inside a half-width character", FormatGraphicsInfo, 6, "EGC ﾃ"_sj},
      {"display, not inside a kanji", FormatDisplayInfo, 11, "ﾊｲﾚｿﾞ  31"_sj},  // 行 would need 12
      {"date", [](char* t, size_t n) {
         uint16_t y;
         uint8_t m, d, w;
         FormatDate(t, n, &y, &m, &d, &w);
       }, 6, "2001 "},
      {"nothing at all", FormatGraphicsInfo, 1, ""},
  };
  for (const Case& c : cases) {
    char text[32];
    std::memset(text, 'x', sizeof text);
    c.format(text, c.capacity);
    EXPECT_STREQ(text, c.text) << c.name;
    // Nothing at or beyond the capacity may change. Bytes between the terminator and the capacity
    // are not checked.
    for (size_t i = c.capacity; i < sizeof text; ++i) ASSERT_EQ(text[i], 'x') << c.name;
  }
}

TEST(SystemProbes, MemoryManagerFigures) {
  Boot(machine::DefaultProfile());
  int32_t k0 = -1, k1 = -1, k2 = -1;
  GetMemoryManagerKb(&k0, &k1, &k2);  // no memory manager answers
  EXPECT_EQ(k0, 0);
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(k2, 0);

  // The class must be registered and have handled MSG_CREATE before a status request can succeed.
  ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
  ASSERT_EQ(SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  uint32_t free0 = 0, free1 = 0, free2 = 0;
  ASSERT_EQ(GetMemoryStatus(&free0, &free1, &free2), kDone);
  GetMemoryManagerKb(&k0, &k1, &k2);
  EXPECT_EQ(k0, static_cast<int32_t>(free0 / 1024));
  EXPECT_GT(k0, 0);
  // The request is smaller by the node header, so header and data together take exactly 10 KB from
  // the free total.
  ASSERT_NE(AllocHandle(10 * 1024 - kMemNodeBytes, 0), kNoHandle);
  int32_t after = 0;
  GetMemoryManagerKb(&after, &k1, &k2);
  EXPECT_EQ(after, static_cast<int32_t>((free0 - 10 * 1024) / 1024));
}

// Stands in for the file service and answers only the drive count request to instance 0. The four
// values differ, so a probe that read the wrong field would fail.
int32_t CountingFileService(MessageFrame f) {
  if (f.class_id != SVC_FILE || f.instance != 0 || f.message != FILE_DRIVE_COUNTS) return kPassOn;
  auto* r = LParamToPtr<FileRequest>(f.lparam);
  r->sasi_units = 2;
  r->scsi_units = 1;
  r->bios_drives = 5;
  r->drive_rows = 6;
  return kDone;
}

TEST(SystemProbes, HardDiskCountsComeFromTheFileService) {
  Boot(machine::DefaultProfile());
  int32_t sasi = -1, scsi = -1;
  GetHardDiskCounts(&sasi, &scsi);  // nobody serves class 5
  EXPECT_EQ(sasi, 0);
  EXPECT_EQ(scsi, 0);
  ASSERT_EQ(RegisterClassProc(5, -1, CountingFileService), 5);
  GetHardDiskCounts(&sasi, &scsi);
  EXPECT_EQ(sasi, 2);
  EXPECT_EQ(scsi, 1);
}

TEST(SystemProbes, MemorySwitchesThroughTheBiosOrTheSwitchMemory) {
  struct Case {
    const char* name;
    uint8_t b0500, b0501;
  };
  // b0500 and b0501 form one word with b0501 on top: 00h and 10h make 1000h, which goes through
  // the BIOS, while 01h and 10h make 1001h, which goes direct.
  const Case cases[] = {
      {"direct", 0x00, 0x00},
      {"BIOS: word bit 12 set, bit 0 clear", 0x00, 0x10},
      {"direct: word bit 12 and bit 0 set", 0x01, 0x10},
      {"BIOS: high resolution", 0x01, 0x08},
  };
  for (const Case& c : cases) {
    machine::MachineProfile p = machine::DefaultProfile();
    p.bios.b0500 = c.b0500;
    p.bios.b0501 = c.b0501;
    Boot(p);
    EXPECT_EQ(ReadMemorySwitch(1), 0x48) << c.name;
    WriteMemorySwitch(2, 0x3C);
    // Reading back through the BIOS as well shows that the value reached the real switch,
    // whichever route the write took.
    EXPECT_EQ(bios::ReadMemorySwitch(2), 0x3C) << c.name;
    EXPECT_EQ(ReadMemorySwitch(2), 0x3C) << c.name;
    // 3FE6h is the byte of switch 2, so this store would change the 3Ch if the gate were still
    // open.
    mem::Write8(mem::kTextSeg, 0x3FE6, 0x99);  // the write gate is closed again
    EXPECT_EQ(ReadMemorySwitch(2), 0x3C) << c.name;
    // There is no switch 9: writing it must do no harm, and reading it gives 0.
    WriteMemorySwitch(9, 0x11);
    EXPECT_EQ(ReadMemorySwitch(9), 0) << c.name;
  }
}

TEST(SystemProbes, BootDeviceGoesIntoSwitch5BeforeTheReset) {
  struct Case {
    const char* name;
    uint8_t type;
  };
  // The 80286 and later reset through port F0h, the V30 through the reset vector.
  for (const Case& c : {Case{"V30", 0x11}, Case{"80386", 0x03}}) {
    machine::MachineProfile p = machine::DefaultProfile();
    p.cpu.type = c.type;
    p.bios.memory_switch[4] = 0x45;
    Boot(p);
    // The reset ends the process, so it runs in a child. The parent then inspects the machine the
    // child left behind, which works only because its memory is shared across the fork.
    const pid_t pid = fork();
    if (pid == 0) {
      SetBootDeviceAndReboot(8);
      // Reached only if the reboot returns; the status 1 then fails the comparison with
      // kResetExitStatus.
      _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), machine::kResetExitStatus) << c.name;
    // The device number replaces the high four bits and the low four stay: 45h with device 8
    // becomes 85h.
    EXPECT_EQ(bios::ReadMemorySwitch(5), 0x85) << c.name;
    EXPECT_EQ(machine::Get().devices.system_port, 0xA0) << c.name;  // bits 7 and 5 set
    EXPECT_TRUE(machine::TakeResetRequest()) << c.name;
  }
}

}  // namespace
