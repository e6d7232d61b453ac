// DOS's system side: the extended error, drives and their readiness with the critical-error
// handler, free space and device parameters, the memory arena, version, the list of lists
// and the DOS area in the memory image, date and time on the machine clock, vectors, the
// environment, and the end of a program.
#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace dos {
namespace internal {
namespace {

// Holds the outcome of the latest call that went through Report. A success overwrites it as well,
// so an error must be read before the next call that reports.
ExtendedError g_last{};

struct ErrorClass {
  uint16_t code;
  uint8_t error_class, action, locus;
};
// Class, suggested action and locus that 59h reports beside each code.
constexpr ErrorClass kErrorClasses[] = {
    {kInvalidFunction, 7, 4, 1},  {kFileNotFound, 8, 3, 2},   {kPathNotFound, 8, 3, 2},
    {kTooManyOpenFiles, 1, 4, 1}, {kAccessDenied, 3, 3, 2},   {kInvalidHandle, 7, 4, 1},
    {kArenaTrashed, 7, 5, 5},     {kNotEnoughMemory, 1, 4, 5}, {kInvalidBlock, 7, 4, 5},
    {kInvalidAccess, 7, 4, 1},    {kInvalidData, 9, 4, 1},    {kInvalidDrive, 8, 3, 2},
    {kRemoveCurrentDir, 3, 3, 2}, {kNotSameDevice, 13, 3, 2}, {kNoMoreFiles, 8, 3, 2},
    {kFailOnCriticalError, 13, 4, 2},
};

}  // namespace

// Returns the code it was given, so a caller can record and answer in one statement. A code
// without a row in kErrorClasses, kOk among them, leaves class, action and locus at 0.
Error Report(Error code) {
  g_last = ExtendedError{code, 0, 0, 0};
  for (const ErrorClass& c : kErrorClasses)
    if (c.code == code) g_last = ExtendedError{code, c.error_class, c.action, c.locus};
  return code;
}

}  // namespace internal

using namespace internal;

namespace {

// Where DOS keeps its own structures in the memory image, above the DOS system area.
constexpr uint16_t kKernelSeg = 0x0400;
constexpr uint16_t kLolOff = 0x0026;
constexpr uint16_t kBuiltinOff = 0x0100;    // the built-in device headers
constexpr uint16_t kBufferInfoOff = 0x0200; // DOS 5 on: the record that points to the buffers
// Lies 80h paragraphs above kKernelSeg, so what is placed in the kernel segment has to stay below
// offset 0800h or the buffers overwrite it.
constexpr uint16_t kBufferSeg = 0x0480;
constexpr int kBufferCount = 4;
constexpr uint16_t kBufferHeader = 16;
constexpr uint16_t kDriverParagraphs = 2;
constexpr uint16_t kDaUa26Off = 0x2C86;     // in the DOS system area
// The first byte behind an 18-byte device header. The expanded-memory vector points here, so that
// its segment is also the segment of the driver's header, where programs look for the name.
constexpr uint16_t kEmsEntryOff = 0x0012;

// A null name marks a block device, whose header holds a unit count in the first name byte.
struct BuiltinDevice {
  const char* name;
  uint16_t attribute;
};
// The order is fixed: InitialiseImage points the list of lists at CON as index 0 and CLOCK$ as
// index 3, and kBlockDeviceOff counts on the block device being index 4.
constexpr BuiltinDevice kBuiltins[] = {
    {"CON     ", 0x8013}, {"AUX     ", 0x8000}, {"PRN     ", 0xA0C0}, {"CLOCK$  ", 0x8008},
    {nullptr, 0x0842},  // the block device of the drives
    {"COM1    ", 0x8000}, {"LPT1    ", 0xA0C0},
};
constexpr uint16_t kBlockDeviceOff = kBuiltinOff + 4 * kDevHeaderSize;

// Writes straight into the memory of the state being set up, low byte first. Far takes the segment
// before the offset but stores the offset first, as the processor reads far pointers.
struct Image {
  uint8_t* m;
  void W8(uint16_t seg, uint16_t off, uint8_t v) { m[mem::Linear(seg, off)] = v; }
  void W16(uint16_t seg, uint16_t off, uint16_t v) {
    W8(seg, off, v & 0xFF);
    W8(seg, static_cast<uint16_t>(off + 1), v >> 8);
  }
  void Far(uint16_t seg, uint16_t off, uint16_t to_seg, uint16_t to_off) {
    W16(seg, off, to_off);
    W16(seg, static_cast<uint16_t>(off + 2), to_seg);
  }
  // Fills attribute and name only; the link to the next header is the caller's work. A name that
  // is given must have eight readable characters, padded with spaces.
  void Header(uint16_t seg, uint16_t off, uint16_t attribute, const char* name, uint8_t units) {
    W16(seg, off + kDevAttribute, attribute);
    for (int i = 0; i < 8; ++i) W8(seg, static_cast<uint16_t>(off + kDevName + i), name ? name[i] : 0);
    if (!name) W8(seg, off + kDevName, units);
  }
};

// Rounds up: 16 bytes give 1 paragraph, 17 give 2. Beyond FFFF0h bytes the count no longer fits in
// 16 bits.
uint16_t Paragraphs(uint32_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

// --- The program's own part -------------------------------------------------------------

bool g_started = false;
// Vectors 22h to 24h as StartProgram found them; Terminate puts them back, whatever the program
// set in between.
ivt::FarPtr g_kept_vectors[3];
// GetVariable hands out pointers into this string, so it must not change while the program may
// still hold one. SetMasterVariable therefore leaves it alone.
std::string g_environment;     // the program's copy: "NAME=value\0...\0"
bool g_environment_taken = false;
// The segment behind the first memory block's header; Allocate writes it as the owner of the
// blocks it gives out.
uint16_t g_psp = 0;

// --- Memory arena ---------------------------------------------------------------------------

constexpr uint8_t kMcbMiddle = 'M', kMcbLast = 'Z';

// A view of a block header in the memory image, not a copy: each getter reads memory anew, and Set
// changes it although it is const. The block's own paragraphs start at seg + 1, and owner 0 means
// free. A block at 1000h of 10h paragraphs is followed by the header at 1011h.
struct Mcb {
  uint16_t seg;
  uint8_t type() const { return mem::Read8(seg, 0); }
  uint16_t owner() const { return mem::Read16(seg, 1); }
  uint16_t size() const { return mem::Read16(seg, 3); }
  uint16_t next() const { return static_cast<uint16_t>(seg + 1 + size()); }
  void Set(uint8_t type, uint16_t owner, uint16_t size) const {
    mem::Write8(seg, 0, type);
    mem::Write16(seg, 1, owner);
    mem::Write16(seg, 3, size);
  }
};

uint16_t FirstMcb() { return mem::Read16(kKernelSeg, static_cast<uint16_t>(kLolOff + kLolFirstMcb)); }
// One KB is 64 paragraphs, so 640 KB put the top at A000h.
uint16_t ArenaTop() { return static_cast<uint16_t>(machine::Get().profile.dos.conventional_kb * 64); }

// Lays out two blocks, the program's and one free block up to the top, and so drops whatever chain
// stood there. The program's size is capped at top - first - 2, which keeps room for both headers;
// at the cap the free block sits at top - 1 with size 0.
void BuildArena() {
  const machine::MachineProfile& p = machine::Get().profile;
  const uint16_t first = FirstMcb();
  const uint16_t top = ArenaTop();
  g_psp = static_cast<uint16_t>(first + 1);
  const uint32_t program = std::min<uint32_t>(Paragraphs(p.dos.program_load_bytes),
                                              static_cast<uint32_t>(top - first - 2));
  Mcb{first}.Set(kMcbMiddle, g_psp, static_cast<uint16_t>(program));
  const Mcb free_block{static_cast<uint16_t>(first + 1 + program)};
  free_block.Set(kMcbLast, 0, static_cast<uint16_t>(top - free_block.seg - 1));
}

// Walks the chain; answers false when it is broken.
template <typename F>
bool Walk(F&& f) {
  // A memory call made before StartProgram still finds an arena. StartProgram sets g_started first
  // and never walks the chain itself, so this cannot recurse.
  if (!g_started) StartProgram();
  const uint16_t top = ArenaTop();
  // Each next() lies above the block before it and the check below keeps it within the top, so the
  // loop ends even on damaged memory.
  for (Mcb b{FirstMcb()};; b = Mcb{b.next()}) {
    if (b.type() != kMcbMiddle && b.type() != kMcbLast) return false;
    // A program can break the chain: a block that wraps around or passes the top ends it.
    if (uint32_t{b.seg} + 1 + b.size() > top) return false;
    // f answers true to stop. Walk answers true both then and at the end of the chain, so callers
    // note in a captured variable whether they found their block. Type and size are read again
    // after f, which may have joined or cut the block.
    if (f(b)) return true;
    if (b.type() == kMcbLast) return true;
  }
}

// Joins the free blocks that follow a free block b into it.
void Coalesce(const Mcb& b) {
  // Also serves owned blocks, since b keeps its owner; Resize relies on that. Taking over n's type
  // hands the end mark on, which ends the loop. Sizes 5 and 10 make 16, because the header between
  // them becomes usable.
  while (b.type() == kMcbMiddle) {
    const Mcb n{b.next()};
    if (n.owner() != 0 || (n.type() != kMcbMiddle && n.type() != kMcbLast)) return;
    if (uint32_t{n.seg} + 1 + n.size() > ArenaTop()) return;  // a broken chain joins nothing
    b.Set(n.type(), b.owner(), static_cast<uint16_t>(b.size() + 1 + n.size()));
  }
}

// Cuts b to size paragraphs, the rest becoming a free block.
void Split(const Mcb& b, uint16_t size) {
  // Needs size to be no more than b's size. The new header costs a paragraph: 20 cut to 10 leaves
  // a free block of 9, and 10 cut to 9 leaves one of size 0.
  if (b.size() == size) return;
  const Mcb rest{static_cast<uint16_t>(b.seg + 1 + size)};
  // The rest is written before b changes, because b's type and size are read from memory here. It
  // inherits the end mark if b was the last block.
  rest.Set(b.type(), 0, static_cast<uint16_t>(b.size() - size - 1));
  b.Set(kMcbMiddle, b.owner(), size);
}

// --- Critical errors ------------------------------------------------------------------------

enum CriticalAnswer : uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

// Asks the program's INT 24h handler what to do about a drive that is not ready. A call that does
// not go through, or an answer above 3, counts as fail.
uint8_t CriticalError(uint8_t drive, bool write) {
  cpu::Regs r;
  // Disk error in the directory area; ignore, retry and fail allowed.
  const uint8_t ah = static_cast<uint8_t>(0x38 | 0x04 | (write ? 0x01 : 0x00));
  // AH comes to 3Ch for a read and 3Dh for a write; AL is the drive with 0 for A:.
  r.ax = static_cast<uint16_t>(ah << 8 | drive);
  r.di = 0x0002;  // drive not ready
  // BP:SI points the handler at the header of the block device.
  r.bp = kKernelSeg;
  r.si = kBlockDeviceOff;
  if (!ivt::CallVector(0x24, r)) return kFail;
  const uint8_t al = r.ax & 0xFF;
  return al <= kFail ? al : static_cast<uint8_t>(kFail);
}

// Filled by CheckDrive and read by DriveRoot. The key is the host directory and not the drive
// number, so a drive given another directory does not get the old root.
std::unordered_map<std::string, std::string> g_roots;  // host directory -> its real path

// A drive's host directory as the shared state holds it, cut at its end should it have no zero.
std::string HostDir(const machine::DosDrive& d) { return std::string(d.host_dir, strnlen(d.host_dir, sizeof d.host_dir)); }

// A drive is ready when its host directory resolves at this moment. *real is written only on
// success.
bool Ready(const machine::DosDrive& d, std::string* real) {
  if (!d.host_dir[0]) return false;
  const std::string dir = HostDir(d);
  char buf[PATH_MAX];
  if (!realpath(dir.c_str(), buf)) return false;
  *real = buf;
  return true;
}

// The drive number of a call where 0 means the current drive and 1 drive A:.
uint8_t DriveOf(uint8_t number) {
  return number ? static_cast<uint8_t>(number - 1) : machine::Get().dos.current_drive;
}

}  // namespace

namespace internal {

// Does not return, and CheckDrive's abort case depends on that. The vectors are put back only
// after StartProgram saved them; otherwise the empty g_kept_vectors would be written over them.
void Terminate(uint8_t code, uint8_t type) {
  machine::DosState& ds = machine::Get().dos;
  ds.termination_type = type;
  if (g_started)
    for (int i = 0; i < 3; ++i) ivt::SetVector(static_cast<uint8_t>(0x22 + i), g_kept_vectors[i]);
  ResetHandles();
  std::exit(code);
}

// Existing is not the same as ready: a floppy drive without a medium exists, while a fixed drive
// needs a host directory. With lastdrive 5 the drives 0 to 4 can exist.
bool DriveExists(uint8_t drive) {
  const machine::State& s = machine::Get();
  if (drive >= machine::kDriveCount || drive >= s.profile.dos.lastdrive) return false;
  const machine::DosDrive& d = s.dos.drives[drive];
  return d.kind == machine::kFloppyDrive || (d.kind == machine::kFixedDrive && d.host_dir[0]);
}

// Loops for as long as the handler answers retry, testing the drive afresh each time. Success
// records the root, so this must come before DriveRoot. Ignore is treated like fail, since there
// is no directory to go on with.
Error CheckDrive(uint8_t drive, bool write) {
  if (!DriveExists(drive)) return Report(kInvalidDrive);
  const machine::DosDrive& d = machine::Get().dos.drives[drive];
  for (;;) {
    std::string real;
    if (Ready(d, &real)) {
      g_roots[HostDir(d)] = real;
      return Report(kOk);
    }
    switch (CriticalError(drive, write)) {
      case kRetry: continue;
      case kAbort: Terminate(0, 2);
      default: return Report(kFailOnCriticalError);
    }
  }
}

// Valid only after CheckDrive succeeded for this drive; without it the lookup adds an empty root.
// The reference survives later insertions into the map.
const std::string& DriveRoot(uint8_t drive) { return g_roots[HostDir(machine::Get().dos.drives[drive])]; }

// The quiet form of CheckDrive: no critical error is raised, the extended error stays, and g_roots
// is not updated.
bool ReadyRoot(uint8_t drive, std::string* real) {
  return DriveExists(drive) && Ready(machine::Get().dos.drives[drive], real);
}

// Counts days from 1970-01-01. The year is taken to begin in March, so that a leap day falls at
// its end and month lengths follow one formula. 1980-01-01 becomes month 10 of year 1979: era 4,
// yoe 379, doy 306, doe 138732, which gives 3652.
int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Day 3652 gives era 4, doe 138732, yoe 379, doy 306 and mp 10,
// which is January and so belongs to the following year: 1980-01-01.
void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  // Moves day 0 from 1970-01-01 to 0000-03-01, the start of a 400-year era of 146097 days.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

}  // namespace internal

// --- Program start and end ------------------------------------------------------------------

void StartProgram() {
  g_started = true;
  ResetHandles();
  ResetFinds();
  // Must run before the program sets its own handlers, or Terminate would put those back.
  for (int i = 0; i < 3; ++i) g_kept_vectors[i] = ivt::GetVector(static_cast<uint8_t>(0x22 + i));
  const machine::DosState& ds = machine::Get().dos;
  // Finds the first of the two zeros that end the environment, staying inside the array if there
  // are none. For "A=1" n stops at 3, and the four bytes copied include that string's zero.
  size_t n = 0;
  while (n + 1 < sizeof ds.environment && (ds.environment[n] || ds.environment[n + 1])) ++n;
  g_environment.assign(ds.environment, n + 1);
  g_environment_taken = true;
  BuildArena();
  machine::Get().dos.termination_type = 0;
}

void Exit(uint8_t code) { Terminate(code, 0); }

// Does not go through Report, so asking for the error leaves it as it was.
ExtendedError GetExtendedError() { return g_last; }

// --- Drives ---------------------------------------------------------------------------------

uint8_t SelectDrive(uint8_t drive) {
  machine::State& s = machine::Get();
  // A drive that does not exist is passed over without an error; a caller learns of it only by
  // asking for the current drive afterwards.
  if (DriveExists(drive)) s.dos.current_drive = drive;
  Report(kOk);
  return s.profile.dos.lastdrive;
}

uint8_t GetCurrentDrive() {
  Report(kOk);
  return machine::Get().dos.current_drive;
}

FreeSpace GetFreeSpace(uint8_t number) {
  const uint8_t drive = DriveOf(number);
  // FFFFh sectors per cluster is the sign of failure; the reason remains in the extended error
  // that CheckDrive reported.
  if (CheckDrive(drive, false) != kOk) return FreeSpace{0xFFFF, 0, 0, 0};
  const machine::DriveProfile& p = machine::Get().profile.drives[drive];
  const uint32_t bps = p.bytes_per_sector ? p.bytes_per_sector : 1024;
  uint32_t spc = p.sectors_per_cluster ? p.sectors_per_cluster : 1;
  uint64_t total = p.total_bytes, avail = p.free_bytes;
  // A drive the profile does not describe takes the sizes of a default DriveProfile.
  if (!p.present) {
    const machine::DriveProfile fallback;
    total = fallback.total_bytes;
    avail = fallback.free_bytes;
  }
  struct statvfs vfs {};
  // On a virtual clock the figures stay those of the profile, so they do not vary with the host's
  // disk.
  if (!clock::IsVirtual() && statvfs(DriveRoot(drive).c_str(), &vfs) == 0) {
    total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }
  uint64_t clusters = total / (bps * spc);
  // The cluster count has to fit in 16 bits, so clusters grow until it does. 1 GB in 1024-byte
  // sectors starts at 1048576 clusters of one sector and ends at 32768 clusters of 32. Growth
  // stops at 8000h sectors, the last doubling that fits the 16-bit field; what is still too large
  // is capped.
  while (clusters > 0xFFFF && spc < 0x8000) {
    spc *= 2;
    clusters = total / (bps * spc);
  }
  clusters = std::min<uint64_t>(clusters, 0xFFFF);
  const uint64_t free_clusters = std::min<uint64_t>(avail / (bps * spc), clusters);
  return FreeSpace{static_cast<uint16_t>(spc), static_cast<uint16_t>(free_clusters),
                   static_cast<uint16_t>(bps), static_cast<uint16_t>(clusters)};
}

Error GenericIoctl(uint8_t number, uint16_t cx, uint8_t (&params)[kDevParamSize]) {
  // Only the call that gets device parameters is answered; on this and on a drive error params
  // stays untouched.
  if (cx != 0x0860) return Report(kInvalidFunction);
  const uint8_t drive = DriveOf(number);
  if (Error e = CheckDrive(drive, false)) return e;
  const machine::DriveProfile& p = machine::Get().profile.drives[drive];
  const uint16_t bps = p.bytes_per_sector ? p.bytes_per_sector : 1024;
  const uint8_t spc = static_cast<uint8_t>(p.sectors_per_cluster ? p.sectors_per_cluster : 1);
  const uint32_t sectors = p.total_bytes / bps;
  // The geometry is assumed from the kind of drive, and the cylinders follow from it: 1232 sectors
  // on a removable drive, at 2 * 8 per cylinder, make 77.
  const uint16_t heads = p.removable ? 2 : 8, per_track = p.removable ? 8 : 17;
  auto w16 = [&params](size_t at, uint32_t v) {
    params[at] = v & 0xFF;
    params[at + 1] = (v >> 8) & 0xFF;
  };
  std::memset(params, 0, sizeof params);
  params[kDevParamType] = p.device_type;
  w16(kDevParamAttributes, p.removable ? 0 : 1);  // bit 0: not removable
  w16(kDevParamCylinders, sectors / (heads * per_track));
  const size_t b = kDevParamBpb;
  w16(b + 0, bps);
  params[b + 2] = spc;
  w16(b + 3, 1);                                  // reserved sectors
  params[b + 5] = 2;                              // FATs
  w16(b + 6, p.removable ? 192 : 512);            // root entries
  // A count that does not fit in 16 bits is given as 0 here, which sends the reader to the 32-bit
  // count written at offset 21.
  w16(b + 8, sectors <= 0xFFFF ? sectors : 0);
  params[b + 10] = p.removable ? 0xFE : 0xF8;     // media descriptor
  w16(b + 13, per_track);
  w16(b + 15, heads);
  w16(b + 21, sectors & 0xFFFF);
  w16(b + 23, sectors >> 16);
  return Report(kOk);
}

// --- Memory ---------------------------------------------------------------------------------

Error Allocate(uint16_t paragraphs, uint16_t* segment, uint16_t* largest) {
  *largest = 0;
  // 0 can stand for "nothing found", because a block's segment is its header's plus one. The
  // search takes the first block that is large enough.
  uint16_t found = 0;
  const bool intact = Walk([&](const Mcb& b) {
    if (b.owner() != 0) return false;
    // Free leaves neighbouring free blocks apart, so they are joined here, before the size is
    // judged. With free blocks of 5 and 40 that do not touch, a request for 100 fails with
    // *largest at 40.
    Coalesce(b);
    if (b.size() >= paragraphs) {
      Split(b, paragraphs);
      // Comes after Split, which may have turned the end mark into a middle one; the type and size
      // read here are the new ones.
      b.Set(b.type(), g_psp, b.size());
      found = static_cast<uint16_t>(b.seg + 1);
      return true;
    }
    *largest = std::max(*largest, b.size());
    return false;
  });
  if (!intact) return Report(kArenaTrashed);
  if (!found) return Report(kNotEnoughMemory);
  *segment = found;
  return Report(kOk);
}

Error Free(uint16_t segment) {
  bool freed = false;
  const bool intact = Walk([&](const Mcb& b) {
    // The caller's segment is the one behind the header. A segment that starts no block, or a
    // block already free, ends as kInvalidBlock.
    if (b.seg + 1 != segment || b.owner() == 0) return false;
    b.Set(b.type(), 0, b.size());
    freed = true;
    return true;
  });
  if (!intact) return Report(kArenaTrashed);
  return Report(freed ? kOk : kInvalidBlock);
}

Error Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
  *largest = 0;
  Error result = kInvalidBlock;
  const bool intact = Walk([&](const Mcb& b) {
    if (b.seg + 1 != segment || b.owner() == 0) return false;
    // The size to go back to if growing fails. A block never moves: with 10 paragraphs and a free
    // block of 20 behind it, joining gives 31. A request for 12 leaves 18 free; one for 40 fails
    // with *largest at 31, and the block is cut back to 10 with 20 free again.
    const uint16_t had = b.size();
    Coalesce(b);  // the free blocks behind it join it
    if (b.size() >= paragraphs) {
      Split(b, paragraphs);
      result = kOk;
    } else {
      *largest = b.size();
      Split(b, had);
      result = kNotEnoughMemory;
    }
    return true;
  });
  if (!intact) return Report(kArenaTrashed);
  return Report(result);
}

// --- System ---------------------------------------------------------------------------------

Version GetVersion() {
  const machine::DosProfile& d = machine::Get().profile.dos;
  Report(kOk);
  return Version{d.major, d.minor, d.oem};
}

uint8_t GetProductCode() {
  Report(kOk);
  return machine::Get().profile.dos.product_code;
}

ivt::FarPtr GetListOfLists() {
  Report(kOk);
  return ivt::FarPtr{kLolOff, kKernelSeg};
}

Date GetDate() {
  const int64_t days = clock::NowUs() / 86400000000LL;
  int y, m, d;
  CivilFromDays(days, &y, &m, &d);
  Report(kOk);
  // 0 is Sunday and day 0 was a Thursday, hence the 4: day 3652, 1980-01-01, gives 2, a Tuesday.
  return Date{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d),
              static_cast<uint8_t>((days + 4) % 7)};
}

uint8_t SetDate(uint16_t year, uint8_t month, uint8_t day) {
  // Reported even when the date is refused; the FFh answer is the only sign of that.
  Report(kOk);
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return 0xFF;
  // The first day of the next month tells this month's length.
  const int64_t first = DaysFromCivil(year, month, 1);
  const int64_t next = month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
  if (day > next - first) return 0xFF;
  const int64_t day_us = 86400000000LL;
  // Replaces the days and keeps the time of day that the clock shows.
  clock::SetNow((first + day - 1) * day_us + clock::NowUs() % day_us);
  return 0;
}

Time GetTime() {
  const int64_t us = clock::NowUs() % 86400000000LL;
  const int64_t s = us / 1000000;
  Report(kOk);
  return Time{static_cast<uint8_t>(s / 3600), static_cast<uint8_t>(s / 60 % 60), static_cast<uint8_t>(s % 60),
              static_cast<uint8_t>(us % 1000000 / 10000)};
}

uint8_t SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  Report(kOk);
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return 0xFF;
  const int64_t day_us = 86400000000LL;
  // Rounds down to the start of the current day, so that only the time changes and the date stays.
  const int64_t midnight = clock::NowUs() / day_us * day_us;
  clock::SetNow(midnight + ((hour * 60 + minute) * 60 + second) * 1000000LL + hundredths * 10000LL);
  return 0;
}

void ToDosTime(int64_t us, uint16_t* time, uint16_t* date) {
  const int64_t seconds = us / 1000000;
  const int64_t days = seconds / 86400;
  int y, m, d;
  CivilFromDays(days, &y, &m, &d);
  // Years outside the 7-bit field are clamped to the nearest end rather than wrapped: earlier ones
  // to 1980-01-01 00:00:00, later ones to 2107-12-31 23:59:58.
  if (y < 1980) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1980-01-01, the first day DOS can hold
    return;
  }
  if (y > 2107) {
    *time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
    *date = static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
    return;
  }
  // Seconds are stored halved in five bits, so an odd one is lost: 12:34:57 comes back from
  // FromDosTime as 12:34:56.
  const int64_t s = seconds % 86400;
  *time = static_cast<uint16_t>((s / 3600) << 11 | (s / 60 % 60) << 5 | (s % 60) / 2);
  *date = static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d);
}

int64_t FromDosTime(uint16_t time, uint16_t date) {
  // A month or day of 0, as in an all-zero date, is read as 1, so date 0 means 1980-01-01.
  const int64_t days = DaysFromCivil(1980 + (date >> 9), std::max(1, (date >> 5) & 0x0F), std::max(1, date & 0x1F));
  const int64_t s = (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
  return (days * 86400 + s) * 1000000;
}

void SetVector(uint8_t vec, ivt::FarPtr p) {
  ivt::SetVector(vec, p);
  Report(kOk);
}

ivt::FarPtr GetVector(uint8_t vec) {
  Report(kOk);
  return ivt::GetVector(vec);
}

// --- Environment ----------------------------------------------------------------------------

bool SetMasterVariable(std::string_view name, std::string_view value) {
  // An "=" in the name would make the entry split at the wrong place when it is read back.
  if (name.empty() || name.find('=') != std::string_view::npos) return false;
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  // This is the shared master copy. The running program goes on seeing its own g_environment until
  // StartProgram copies the master again.
  char* env = machine::Get().dos.environment;
  std::string rebuilt;
  for (size_t at = 0; at < machine::kEnvironmentBytes && env[at];) {
    const std::string entry(env + at, strnlen(env + at, machine::kEnvironmentBytes - at));
    // The "=" belongs to the comparison, so setting PATH does not drop PATHEXT. Names are compared
    // as stored, which is why the new one is put in upper case first.
    if (entry.compare(0, upper.size() + 1, upper + "=") != 0) rebuilt += entry + '\0';
    at += entry.size() + 1;
  }
  // An empty value adds nothing, which deletes the variable.
  if (!value.empty()) rebuilt += upper + "=" + std::string(value) + '\0';
  // Tested before anything is written, so a failure leaves the old environment whole. The extra
  // byte is the empty string that ends the list.
  if (rebuilt.size() + 1 > machine::kEnvironmentBytes) return false;  // out of environment space
  std::memset(env, 0, machine::kEnvironmentBytes);
  std::memcpy(env, rebuilt.data(), rebuilt.size());
  return true;
}

const char* GetVariable(std::string_view name) {
  // Without a StartProgram call so far this takes the copy, and with it does the rest of a
  // program's start.
  if (!g_environment_taken) StartProgram();
  for (size_t at = 0; at < g_environment.size() && g_environment[at];) {
    const char* entry = g_environment.c_str() + at;
    const size_t len = std::strlen(entry);
    // The name must match in case too. The length test comes first so that the byte at name.size()
    // lies within the entry. The pointer returned stays good until StartProgram replaces the copy.
    if (len > name.size() && entry[name.size()] == '=' && std::string_view(entry, name.size()) == name)
      return entry + name.size() + 1;
    at += len + 1;
  }
  return nullptr;
}

// --- The DOS parts of a new machine ---------------------------------------------------------

void InitialiseImage(machine::State& s) {
  Image img{s.memory};
  const machine::MachineProfile& p = s.profile;

  // DA/UA bytes: drives A: to P: at 0060:006Ch, and all 26 behind the pointer at 0060:2820h.
  for (int i = 0; i < machine::kDriveCount; ++i) {
    const uint8_t daua = p.drives[i].present ? p.drives[i].da_ua : 0;
    if (i < 16) img.W8(kDosAreaSeg, static_cast<uint16_t>(kDaUaTable16 + i), daua);
    // Two bytes per drive, the DA/UA in the second: drive C: has its own at 2C86h + 5 = 2C8Bh.
    img.W8(kDosAreaSeg, static_cast<uint16_t>(kDaUa26Off + 2 * i), 0);
    img.W8(kDosAreaSeg, static_cast<uint16_t>(kDaUa26Off + 2 * i + 1), daua);
  }
  img.Far(kDosAreaSeg, kDaUaTable26Ptr, kDosAreaSeg, kDaUa26Off);

  // The list of lists.
  const uint16_t lol = kLolOff;
  for (uint16_t off : {0x00, 0x04, 0x16, 0x1A}) img.Far(kKernelSeg, static_cast<uint16_t>(lol + off), 0xFFFF, 0xFFFF);
  img.Far(kKernelSeg, lol + 0x08, kKernelSeg, kBuiltinOff + 3 * kDevHeaderSize);  // CLOCK$
  img.Far(kKernelSeg, lol + 0x0C, kKernelSeg, kBuiltinOff);                       // CON
  uint16_t max_sector = 0;
  uint8_t units = 0;
  for (const machine::DriveProfile& d : p.drives) {
    if (!d.present) continue;
    ++units;
    max_sector = std::max(max_sector, d.bytes_per_sector);
  }
  // Without any drive the buffers still need a sector size to be laid out by.
  if (!max_sector) max_sector = 1024;
  img.W16(kKernelSeg, lol + kLolMaxSector, max_sector);
  img.W8(kKernelSeg, lol + kLolBlockDevices, units);
  img.W8(kKernelSeg, lol + kLolLastDrive, p.dos.lastdrive);

  // Disk buffers, as the DOS version lays them out: a chain of far pointers before DOS 5,
  // a ring of offsets behind a buffer-information record from DOS 5 on.
  const uint16_t stride = static_cast<uint16_t>(Paragraphs(kBufferHeader + max_sector) * 16);
  // The stride is in whole paragraphs: 1024-byte sectors and the 16-byte header make 1040 bytes,
  // so four buffers take 260 paragraphs.
  for (int i = 0; i < kBufferCount; ++i) {
    const uint16_t off = static_cast<uint16_t>(i * stride);
    img.W8(kBufferSeg, off + 4, 0xFF);  // no drive in it
    if (p.dos.major < 5) {
      if (i + 1 < kBufferCount)
        img.Far(kBufferSeg, off, kBufferSeg, static_cast<uint16_t>(off + stride));
      else
        img.Far(kBufferSeg, off, 0xFFFF, 0xFFFF);
    } else {
      // Next and previous wrap around: with a stride of 1040, buffer 0 has 1040 as next and 3120
      // as previous.
      img.W16(kBufferSeg, off, static_cast<uint16_t>(((i + 1) % kBufferCount) * stride));
      img.W16(kBufferSeg, off + 2, static_cast<uint16_t>(((i + kBufferCount - 1) % kBufferCount) * stride));
    }
  }
  if (p.dos.major < 5) {
    img.Far(kKernelSeg, lol + kLolBuffers, kBufferSeg, 0);
  } else {
    img.Far(kKernelSeg, kBufferInfoOff, kBufferSeg, 0);
    img.Far(kKernelSeg, lol + kLolBuffers, kKernelSeg, kBufferInfoOff);
  }

  // The device chain: NUL, the profile's drivers and the expanded-memory driver above the
  // buffers, then the built-in devices below them.
  uint16_t seg = static_cast<uint16_t>(kBufferSeg + Paragraphs(static_cast<uint32_t>(kBufferCount) * stride));
  uint16_t prev_seg = kKernelSeg, prev_off = lol + kLolNulHeader;
  img.Header(prev_seg, prev_off, 0x8004, "NUL     ", 0);
  // Writes the new header's address into the one before it and then makes it the one to link from.
  // The headers therefore must be linked in chain order, and the last one gets its FFFF:FFFF end
  // after the loop.
  auto link = [&](uint16_t to_seg, uint16_t to_off) {
    img.Far(prev_seg, static_cast<uint16_t>(prev_off + kDevNext), to_seg, to_off);
    prev_seg = to_seg;
    prev_off = to_off;
  };
  for (int i = 0; i < p.driver_count && i < 8; ++i) {
    const machine::DeviceDriverProfile& d = p.drivers[i];
    img.Header(seg, 0, d.attribute, d.name, 0);
    link(seg, 0);
    seg = static_cast<uint16_t>(seg + kDriverParagraphs);
  }
  if (p.ems.present) {
    img.Header(seg, 0, 0xC000, "EMMXXXX0", 0);
    link(seg, 0);
    ivt::FarPtr v{kEmsEntryOff, seg};
    // Vector 67h is set directly in the image's interrupt table, at 0000:019Ch.
    img.Far(0, 0x67 * 4, v.seg, v.off);
    seg = static_cast<uint16_t>(seg + kDriverParagraphs);
  }
  for (size_t i = 0; i < std::size(kBuiltins); ++i) {
    const uint16_t off = static_cast<uint16_t>(kBuiltinOff + i * kDevHeaderSize);
    // The unit count goes to every header but is stored only in the one without a name, the block
    // device.
    img.Header(kKernelSeg, off, kBuiltins[i].attribute, kBuiltins[i].name, units);
    link(kKernelSeg, off);
  }
  img.Far(prev_seg, static_cast<uint16_t>(prev_off + kDevNext), 0xFFFF, 0xFFFF);

  // The arena starts behind the drivers; each program builds its blocks there.
  img.W16(kKernelSeg, static_cast<uint16_t>(lol + kLolFirstMcb), seg);
  // One block up to the top, which BuildArena replaces when a program starts. With no drivers,
  // 1024-byte sectors and 640 KB it sits at 0584h and has 9A7Bh paragraphs.
  img.W8(seg, 0, kMcbLast);
  img.W16(seg, 3, static_cast<uint16_t>(p.dos.conventional_kb * 64 - seg - 1));

  // The resident state: drive A: current at its root, the drives of the profile (their host
  // directories come from the machine directory), the function-key line shown.
  machine::DosState& ds = s.dos;
  // The zeros already mean drive A: as current, the root as each current directory and no drive
  // behind any letter; only what differs is set below.
  std::memset(&ds, 0, sizeof ds);
  ds.function_key_line = 1;
  std::memset(ds.function_key_labels, ' ', sizeof ds.function_key_labels);
  for (int i = 0; i < machine::kDriveCount; ++i)
    if (p.drives[i].present) ds.drives[i].kind = p.drives[i].removable ? machine::kFloppyDrive : machine::kFixedDrive;
  static constexpr char kComspec[] = "COMSPEC=A:\\COMMAND.COM";
  // The copy includes the string's own zero, and the cleared byte after it is the empty string
  // that ends the environment.
  std::memcpy(ds.environment, kComspec, sizeof kComspec);
}

}  // namespace dos
