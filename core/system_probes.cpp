/*
 * Reads the machine's configuration from low memory, ports, interrupt vectors and DOS structures,
 * and turns many of the answers into short texts in the caller's buffers. Format bounds what is
 * printed there and mends a cut double-byte character. Results are worked out anew on each call:
 * HasFpu and GetCpuName both run GetCpuType again. ReadMemorySwitch and WriteMemorySwitch share
 * one choice of route, SwitchesThroughBios. SetBootDeviceAndReboot has to store its switch first,
 * because RebootMachine does not return.
 */
#include "core/system_probes.h"

#include "core/file_service.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/text_screen.h"
#include "platform/cpu.h"
#include "platform/cpu_id.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/keyboard.h"
#include "platform/mem.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"
#include "platform/sjis.h"

namespace {

// Bytes of the BIOS work area (segment 0) and of the DOS system area.
constexpr uint16_t kProtectMemory = 0x0401;
constexpr uint16_t kKeyboardType = 0x0481;
constexpr uint16_t kMachineId = 0x0500;  // a word; its high byte is 0501h
constexpr uint16_t kMachineId2 = 0x0501;
constexpr uint16_t kRasterCount = 0x053B;
constexpr uint16_t kGraphicsFlags = 0x054C;
constexpr uint16_t kGdcFlags = 0x054D;
constexpr uint16_t kFreeProtectMemory = 0x0031;
constexpr uint16_t kLineMode = 0x0113;

constexpr uint8_t kHighResolution = 0x08;  // in 0501h

constexpr uint8_t kSwitchWriteOn = 0x0D, kSwitchWriteOff = 0x0C;  // port 68h
constexpr uint16_t kModePort = 0x68;
constexpr uint8_t kSwitch3FpuV30 = 0x10, kSwitch3Fpu = 0x08;

constexpr uint16_t kGdcStatusPort = 0x60;
constexpr uint8_t kRetrace = 0x20;
// No display period is this many status reads long, so a wait that runs out saw no retrace.
constexpr uint32_t kRetraceWaitLimit = 1u << 22;
// Scales a loop count linearly: 24440 reads in one display period give about 10.0 MHz.
constexpr float kMhzPerLoop = 4.0916531e-4f;

// Device chains and buffer chains are read from memory that anything could have written.
constexpr int kMaxChain = 64;
constexpr uint16_t kChainEnd = 0xFFFF;

uint32_t Linear(ivt::FarPtr p) { return mem::Linear(p.seg, p.off); }

ivt::FarPtr ReadFar(ivt::FarPtr at) {
  return ivt::FarPtr{mem::Read16(at.seg, at.off), mem::Read16(at.seg, static_cast<uint16_t>(at.off + 2))};
}

ivt::FarPtr Offset(ivt::FarPtr p, uint16_t by) { return ivt::FarPtr{static_cast<uint16_t>(p.off + by), p.seg}; }

// Formats into the caller's buffer; a text that does not fit is cut, never inside a
// double-byte character.
__attribute__((format(printf, 3, 4))) void Format(char* text, size_t capacity, const char* format, ...) {
  if (!capacity) return;
  va_list args;
  va_start(args, format);
  const int full = std::vsnprintf(text, capacity, format, args);
  va_end(args);
  // vsnprintf answers the length of the whole text, so a result equal to capacity already means a
  // cut. With capacity 4, "ab" and a double-byte character leave a, b and the lead byte;
  // TextCharBytes counts that lead as 1 because a zero follows, and it is overwritten to leave
  // "ab".
  if (full < 0 || static_cast<size_t>(full) < capacity) return;
  // A cut inside a double-byte character leaves its lead byte alone at the end.
  for (char* at = text; *at; at += TextCharBytes(at))
    if (TextCharBytes(at) == 1 && IsTextLeadByte(static_cast<uint8_t>(*at))) *at = '\0';
}

void Copy(char* text, size_t capacity, const char* s) { Format(text, capacity, "%s", s); }

// The BIOS route needs bit 12 of the machine word set with bit 0 clear, or the high-resolution bit
// alone. Reads and writes both ask here, so their routes agree.
bool SwitchesThroughBios() {
  const uint16_t id = mem::Read16(0, kMachineId);
  return ((id & 0x1000) && !(id & 0x0001)) || (mem::Read8(0, kMachineId2) & kHighResolution);
}

// Where text memory shows switch n.
uint32_t SwitchAddress(int n) { return bios::kMemorySwitchBase + 4 * static_cast<uint32_t>(n - 1); }

// An EMS driver's segment starts with its device header, whose name lies at 0Ah, so the vector's
// offset is not needed. This check must come before any EMS call, since without a driver vector
// 67h may lead anywhere.
bool EmsDriverPresent() {
  const ivt::FarPtr v = ivt::GetVector(0x67);
  static constexpr char kName[] = "EMMXXXX0";
  for (uint16_t i = 0; i < 8; ++i)
    if (mem::Read8(v.seg, static_cast<uint16_t>(0x0A + i)) != static_cast<uint8_t>(kName[i])) return false;
  return true;
}

// Status reads until the retrace bit equals want; false when it never does.
bool WaitRetrace(bool want) {
  for (uint32_t n = 0; n < kRetraceWaitLimit; ++n)
    if (static_cast<bool>(io::In(kGdcStatusPort) & kRetrace) == want) return true;
  return false;
}

// Below this address lie DOS's own drivers: the highest disk buffer before DOS 5, the first
// one from DOS 5 on.
uint32_t DriverLimit(ivt::FarPtr lol, uint8_t dos_major) {
  ivt::FarPtr buffer = ReadFar(Offset(lol, dos::kLolBuffers));
  // From DOS 5 on the list points to a record whose first far pointer leads to the buffers, hence
  // a second read.
  if (dos_major >= 5) return Linear(ReadFar(buffer));
  uint32_t highest = 0;
  // Each buffer begins with the link to the next. Linear addresses are compared because different
  // segment and offset pairs can name the same byte.
  for (int n = 0; n < kMaxChain && buffer.off != kChainEnd; ++n) {
    if (Linear(buffer) > highest) highest = Linear(buffer);
    buffer = ReadFar(buffer);
  }
  return highest;
}

struct KeyboardFeature {
  const char* label;
  const char* clear;
  const char* set;
};
// Bit 6 first.
const KeyboardFeature kKeyboardFeatures[kKeyboardLines] = {
    {"vf.1～5のf.6～10への変換         "_sj, "不要"_sj, "必要"_sj},
    {"NFER                             "_sj, "なし"_sj, "あり"_sj},
    {"HOME                             "_sj, "なし"_sj, "あり"_sj},
    {"vf.1～5 バッククオート           "_sj, "なし"_sj, "あり"_sj},
    {"BS/DEL/HELP/ROLL UP/ROLL DOWN    "_sj, "なし"_sj, "あり"_sj},
    {"CAPS／カナソフトウェア制御機能   "_sj, "なし"_sj, "あり"_sj},
    {"NUMソフトウェア制御機能          "_sj, "なし"_sj, "あり"_sj},
};

const char* const kWeekdays[7] = {"日"_sj, "月"_sj, "火"_sj, "水"_sj, "木"_sj, "金"_sj, "土"_sj};

}  // namespace

// --- Memory -------------------------------------------------------------------------------

int32_t GetMainMemoryKb() { return ((mem::ReadLinear8(SwitchAddress(3)) & 7) + 1) * 128; }

void GetMemoryManagerKb(int32_t* kind0, int32_t* kind1, int32_t* kind2) {
  uint32_t free[3] = {};
  if (GetMemoryStatus(&free[0], &free[1], &free[2]) != kDone) free[0] = free[1] = free[2] = 0;
  *kind0 = static_cast<int32_t>(free[0] / 1024);
  *kind1 = static_cast<int32_t>(free[1] / 1024);
  *kind2 = static_cast<int32_t>(free[2] / 1024);
}

int32_t GetProtectMemoryKb() { return mem::Read8(0, kProtectMemory) * 128; }

int32_t GetFreeProtectMemoryKb() { return mem::Read8(dos::kDosAreaSeg, kFreeProtectMemory) * 128; }

int32_t FormatEmsInfo(char* text, size_t capacity, uint16_t* page_frame, uint8_t* version,
                      int32_t* total_kb, int32_t* free_kb) {
  uint16_t free_pages = 0, total_pages = 0;
  // The driver check stands first and the chain stops at the first failure. total_kb and free_kb
  // then keep the caller's values, while page_frame and version may already have been filled in.
  if (!EmsDriverPresent() || bios::EmsGetPageFrame(page_frame) != bios::kEmsOk ||
      bios::EmsGetVersion(version) != bios::kEmsOk ||
      bios::EmsGetPageCounts(&free_pages, &total_pages) != bios::kEmsOk) {
    Copy(text, capacity, "未使用"_sj);
    return kFailed;
  }
  // In 32 bits: more than 32 MB of pages would overflow 16.
  *total_kb = int32_t{total_pages} * 16;
  *free_kb = int32_t{free_pages} * 16;
  Format(text, capacity, "Total %5dKbytes  Free %5dKbytes  Ver %d.%d", *total_kb, *free_kb,
         *version >> 4, *version & 0x0F);
  return kDone;
}

// --- Processor and hardware --------------------------------------------------------------

uint8_t GetCpuType() {
  // The order matters: each test tells apart only the processors that the earlier ones left over.
  // The 8086 class keeps bit 15 of the flags set, unlike the 80286 and later.
  if (!cpu::FlagsBit15Clearable()) {
    if (cpu::ShiftCountMasked()) return kCpu80186;
    if (cpu::AadOperandIgnored()) return kCpuV30;
    if (cpu::PushSpStoresOldValue()) return kCpuV33;
    return kCpu8086;
  }
  if (!cpu::NestedTaskSettable()) return kCpu80286;
  const uint8_t type = cpu::AlignmentCheckSettable() ? kCpu80486 : kCpu80386;
  // Code running here with protection enabled is in virtual 8086 mode, so an 80386 answers 03h +
  // 80h = 83h. An 80286 has returned before this.
  return cpu::MachineStatusWord() & cpu::kMswProtectionEnable ? static_cast<uint8_t>(type + kCpuV86) : type;
}

void GetCpuName(char* text, size_t capacity) {
  struct Name {
    uint8_t code;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {kCpu8086, "8086"},       {kCpu80186, "80186"},           {kCpu80286, "80286"},
      {kCpu80386, "80386"},     {kCpu80486, "80486"},           {kCpuV30, "V30/V50"},
      {kCpuV33, "V33"},         {kCpu80386 + kCpuV86, "80386 (V86)"}, {kCpu80486 + kCpuV86, "80486 (V86)"},
  };
  const uint8_t code = GetCpuType();
  const char* name = "";
  for (const Name& n : kNames)
    if (n.code == code) name = n.name;
  Copy(text, capacity, name);
}

int32_t HasFpu() {
  const uint8_t type = GetCpuType();
  // The V30 and V33 use another bit of switch 3. The answer is the switch setting; no coprocessor
  // instruction is tried.
  const uint8_t bit = type == kCpuV30 || type == kCpuV33 ? kSwitch3FpuV30 : kSwitch3Fpu;
  return ReadMemorySwitch(3) & bit ? 1 : 0;
}

// Interrupts stay off because a handler's run time would be missing from the count. The saved
// flags bring back the caller's own interrupt state, also after a failed wait.
uint32_t CountLoopsPerFrame() {
  const uint16_t flags = cpu::SaveFlags();
  cpu::Cli();
  uint32_t count = 0;
  // Waiting for a retrace and then its end starts the count at the beginning of a display period,
  // not partway through.
  if (WaitRetrace(true) && WaitRetrace(false)) {
    bool retrace = false;
    while (!retrace && count < kRetraceWaitLimit) {
      // The read that sees the retrace counts too, so a successful count is at least 1 and 0 can
      // mean failure.
      ++count;
      retrace = io::In(kGdcStatusPort) & kRetrace;
    }
    if (!retrace) count = 0;
  }
  cpu::RestoreFlags(flags);
  return count;
}

float MeasureCpuClock() { return static_cast<float>(CountLoopsPerFrame()) * kMhzPerLoop; }

void FormatGraphicsInfo(char* text, size_t capacity) {
  const uint8_t gdc = mem::Read8(0, kGdcFlags);
  const char* name = gdc & 0x40 ? "EGC" : mem::Read8(0, kGraphicsFlags) & 0x02 ? "GRCG" : nullptr;
  if (!name) {
    Copy(text, capacity, "");
    return;
  }
  Format(text, capacity, "%s%s%s", name, gdc & 0x10 ? " ﾃﾞｭｱﾙﾎﾟｰﾄ"_sj : "", gdc & 0x04 ? " 5MHz" : " 2.5MHz");
}

void FormatDisplayInfo(char* text, size_t capacity) {
  const bool wide = mem::Read8(0, kGraphicsFlags) & 0x40;
  const bool more_lines = mem::Read8(dos::kDosAreaSeg, kLineMode) != 0;
  const char* format = nullptr;
  if (mem::Read8(0, kMachineId2) & kHighResolution)
    format = !wide ? nullptr : more_lines ? "ﾊｲﾚｿﾞ  31行 %4d/ﾗｲﾝ"_sj : "ﾊｲﾚｿﾞ  25行 %4d/ﾗｲﾝ"_sj;
  else if (wide)
    format = more_lines ? "高解像 25行 %4d/ﾗｲﾝ"_sj : "高解像 20行 %4d/ﾗｲﾝ"_sj;
  else
    format = more_lines ? "中解像 25行 %4d/ﾗｲﾝ"_sj : "中解像 20行 %4d/ﾗｲﾝ"_sj;
  if (!format) {
    Copy(text, capacity, "");
    return;
  }
  Format(text, capacity, format, mem::Read8(0, kRasterCount));
}

// Each bit of the result is one line of kKeyboardFeatures. Bits 6 and 3 of the keyboard type
// decide alone when either is set; otherwise the machine bytes do.
uint8_t GetKeyboardFeatures() {
  switch (mem::Read8(0, kKeyboardType) & 0x48) {
    case 0x40:
      return 0x2E;
    case 0x48:
      return 0x2F;
    case 0x08:
      return 0x67;
    default:
      break;
  }
  // Bit 0 of 0500h moves to bit 7 and bits 3-4 of 0501h to bits 5-6, so the high-resolution bit
  // 08h becomes 20h. That one is tested first and wins over 80h; only a value of 40h reaches the
  // BIOS call.
  const uint8_t m = static_cast<uint8_t>((mem::Read8(0, kMachineId) & 0x01) << 7 | (mem::Read8(0, kMachineId2) & 0x18) << 2);
  if (m == 0) return 0x04;
  if (m & 0x20) return 0x3C;
  if (m & 0x80) return 0x24;
  constexpr uint16_t kAskFeatures = 0xB600;
  // A BIOS that hands the request back unchanged gives 20h; another answer adds bit 2.
  return bios::KeyboardFeatureCall(kAskFeatures) == kAskFeatures ? 0x20 : 0x24;
}

uint8_t FormatKeyboardInfo(char (&lines)[kKeyboardLines][kKeyboardLineSlot]) {
  const uint8_t bits = GetKeyboardFeatures();
  for (int i = 0; i < kKeyboardLines; ++i) {
    const KeyboardFeature& f = kKeyboardFeatures[i];
    // Line i shows bit 6 - i: with 20h only the second line takes its set text.
    Format(lines[i], kKeyboardLineSlot, "%s : %s", f.label, bits >> (6 - i) & 1 ? f.set : f.clear);
  }
  return bits;
}

void GetHardDiskCounts(int32_t* sasi, int32_t* scsi) {
  // The answer comes back through the pointer, so the request must outlive the call, and its
  // counts are used only after kDone.
  FileRequest request{};
  const bool answered =
      SendToClass(SVC_FILE, 0, FILE_DRIVE_COUNTS, 0, 0, 0, 0, 0, 0, PtrToLParam(&request)) == kDone;
  *sasi = answered ? request.sasi_units : 0;
  *scsi = answered ? request.scsi_units : 0;
}

// --- DOS ----------------------------------------------------------------------------------

void FormatDosVersion(char* text, size_t capacity, uint8_t* major, uint8_t* minor, uint8_t* oem,
                      uint8_t* product_code) {
  const dos::Version v = dos::GetVersion();
  *major = v.major;
  *minor = v.minor;
  *oem = v.oem;
  *product_code = 0;
  const char* suffix = " ";
  // The product code stays 0 before DOS 3.10. Version 3.30 with code 3 and a nonzero OEM number
  // reads "MS-DOS Ver 3.30C".
  if (v.major > 3 || (v.major == 3 && v.minor >= 10)) {
    *product_code = dos::GetProductCode();
    switch (*product_code) {
      case 2:
        suffix = "/3.3A/3.3B";
        break;
      case 3:
        suffix = "C";
        break;
      case 4:
        suffix = "D";
        break;
      default:
        break;
    }
  }
  Format(text, capacity, v.oem ? "MS-DOS Ver %d.%d%s" : "PC-DOS Ver %d.%d%s", v.major, v.minor, suffix);
}

void ListDeviceDrivers(int32_t* count, char (*slots)[kDriverSlot], int32_t capacity) {
  *count = 0;
  if (capacity <= 0) return;
  const ivt::FarPtr lol = dos::GetListOfLists();
  const uint32_t limit = DriverLimit(lol, dos::GetVersion().major);
  // The NUL device's header lies inside the list of lists and heads the chain; following its link
  // leaves NUL itself out.
  ivt::FarPtr device = ReadFar(Offset(lol, dos::kLolNulHeader));
  // Devices at or below the limit are stepped over but still count towards kMaxChain. One slot
  // stays free for the closing blanks.
  for (int n = 0; n < kMaxChain && device.off != kChainEnd && *count < capacity - 1; ++n) {
    if (Linear(device) > limit) {
      char* slot = slots[(*count)++];
      const uint8_t first = mem::Read8(device.seg, static_cast<uint16_t>(device.off + dos::kDevName));
      // A block device keeps its unit count in the first byte of the name field, where a character
      // device has a printable letter.
      if (first < 0x21) {
        Format(slot, kDriverSlot, "%2d", first);
      } else {
        for (uint16_t i = 0; i < 8; ++i)
          slot[i] = static_cast<char>(mem::Read8(device.seg, static_cast<uint16_t>(device.off + dos::kDevName + i)));
        slot[8] = '\0';
      }
    }
    device = ReadFar(Offset(device, dos::kDevNext));
  }
  std::memcpy(slots[*count], "        ", kDriverSlot);
}

void FormatDate(char* text, size_t capacity, uint16_t* year, uint8_t* month, uint8_t* day,
                uint8_t* weekday) {
  const dos::Date d = dos::GetDate();
  *year = d.year;
  *month = d.month;
  *day = d.day;
  *weekday = d.weekday;
  Format(text, capacity, "%4d 年 %2d 月 %2d 日 %2s 曜日"_sj, d.year, d.month, d.day,
         kWeekdays[d.weekday % 7]);
}

// DOS works the weekday out itself.
int32_t SetDate(uint16_t year, uint8_t month, uint8_t day, uint8_t) {
  return dos::SetDate(year, month, day) == 0 ? kDone : kFailed;
}

void FormatTime(char* text, size_t capacity, uint8_t* hour, uint8_t* minute, uint8_t* second,
                uint8_t* hundredths) {
  const dos::Time t = dos::GetTime();
  *hour = t.hour;
  *minute = t.minute;
  *second = t.second;
  *hundredths = t.hundredths;
  Format(text, capacity, "%2d 時 %2d 分 %2d 秒 %2d ミリ"_sj, t.hour, t.minute, t.second, t.hundredths);
}

int32_t SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  return dos::SetTime(hour, minute, second, hundredths) == 0 ? kDone : kFailed;
}

// --- Memory switches and reset -----------------------------------------------------------

uint8_t ReadMemorySwitch(int n) {
  // The BIOS route passes n on unchecked. On the direct route a wrong n would address memory
  // outside the switches, so it reads as 0.
  if (SwitchesThroughBios()) return bios::ReadMemorySwitch(n);
  return n >= 1 && n <= 8 ? mem::ReadLinear8(SwitchAddress(n)) : 0;
}

void WriteMemorySwitch(int n, uint8_t value) {
  if (SwitchesThroughBios()) {
    bios::WriteMemorySwitch(n, value);
    return;
  }
  if (n < 1 || n > 8) return;
  // Switch memory takes writes only while enabled, so the store must stand between these two port
  // writes.
  io::Out(kModePort, kSwitchWriteOn);
  mem::WriteLinear8(SwitchAddress(n), value);
  io::Out(kModePort, kSwitchWriteOff);
}

void SetBootDeviceAndReboot(uint8_t code) {
  // The lower half of switch 5 is kept, and the cast drops all but four bits of code: 35h with
  // code 0Ah becomes A5h.
  WriteMemorySwitch(5, static_cast<uint8_t>((ReadMemorySwitch(5) & 0x0F) | code << 4));
  RebootMachine();
}

void RebootMachine() {
  cpu::Cli();
  io::Out(reset::kSystemPortControl, 0x0F);
  io::Out(reset::kSystemPortControl, 0x0B);
  // The processor reset of port F0h takes effect at once here; the 8086 class has none and
  // jumps to the reset vector.
  if (cpu::FlagsBit15Clearable()) io::Out(reset::kResetPort, 0);
  cpu::JumpToResetVector();
}
