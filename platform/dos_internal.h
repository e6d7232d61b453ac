// What the DOS sources share: the extended error, drives, names and the host side of entries.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"
#include "platform/host_text.h"

namespace dos::internal {

// --- Errors ---------------------------------------------------------------------------------

// Records code as the extended error and answers it.
Error Report(Error code);

// Ends the program with return code code and termination type type (4Dh's AH).
[[noreturn]] void Terminate(uint8_t code, uint8_t type);

// --- Drives ---------------------------------------------------------------------------------

// Checks that drive (0 = A:) exists and that its medium is ready; a drive that is not ready
// goes to the critical-error handler, whose answer decides (abort ends the program).
// write tells the handler whether the call would write.
Error CheckDrive(uint8_t drive, bool write);
// Whether drive (0 = A:) is a drive of this machine, ready or not; no disk is touched.
bool DriveExists(uint8_t drive);
// The real host directory behind a drive that CheckDrive accepted.
const std::string& DriveRoot(uint8_t drive);
// The real host directory behind drive when it exists and is ready; no handler is asked.
bool ReadyRoot(uint8_t drive, std::string* real);

// --- Shift-JIS and 8.3 names ----------------------------------------------------------------

inline bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// An 8.3 name in FCB form: eight and three bytes, blank-padded, upper case.
using FcbName = std::array<char, 11>;

// The FCB form of one path component, truncated to 8.3 as DOS does; false when it is not a
// valid name ('?' and '*' only with wildcards). "." and ".." are not names here.
bool ToFcbName(std::string_view component, bool wildcards, FcbName* out, bool* has_wildcards);
// Gives each double-byte character of an FCB name its canonical code (CanonicalSjis).
void Canonicalise(FcbName* name);
// "NAME.EXT" of an FCB name.
std::string FcbToText(const FcbName& name);
// Whether name matches pattern ('?' matches any byte, blanks included).
bool FcbMatch(const FcbName& pattern, const FcbName& name);
inline bool FcbIsDot(const FcbName& n) { return n[0] == '.'; }

// The devices that a name stands for in every directory, whatever its extension: CON the
// console, NUL, PRN and AUX nothing.
enum class Device : uint8_t { kNone, kConsole, kNull };
Device DeviceOf(const FcbName& name);

using hosttext::CanonicalSjis;
using hosttext::SjisToUtf8;
using hosttext::Utf8ToSjis;

// --- Directories on the host ----------------------------------------------------------------

// Hidden, system and archive as an entry's extended attribute held them when last read,
// with the entry's inode and ctime then; a write, a time change or an attribute change
// moves the ctime.
struct KeptBits {
  bool known = false;
  uint8_t bits = 0;
  ino_t ino = 0;
  timespec ctime{};
};

struct Entry {
  std::string host;   // the host name
  FcbName name;       // its DOS name, or its alias
  bool directory;
  mutable KeptBits kept;  // read again only when the entry's stat shows another ctime
};

inline bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// One directory as DOS sees it: entries in a stable order, with their DOS names.
struct Listing {
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> by_name;  // key: the 11 bytes of the FCB name
  const Entry* Find(const FcbName& n) const;
};

// The listing of host directory dir on the drive whose real root is root; symbolic links that
// leave root are left out. Cached while the directory stays unchanged.
std::shared_ptr<const Listing> ListDirectory(const std::string& root, const std::string& dir);
// After this process changed the directory: the next look reads it again, and the names
// that stay keep the DOS names they had.
void Forget(const std::string& dir);
// After this process removed the entry host_name from dir, whose status before was before: a
// listing that was current then drops the entry and stands for the directory as it is now,
// so a walk that deletes as it goes does not read the whole directory at every step. Any
// other listing of dir is read again at the next look.
void ForgetRemoved(const std::string& dir, const std::string& host_name, const struct stat& before);

// --- Paths ----------------------------------------------------------------------------------

enum ResolveFlags : unsigned {
  kWildcards = 1,       // the last component may hold '?' and '*'
  kCreateName = 2,      // an invalid last component is a missing path (3), not a missing file (2)
  kForWriting = 4,      // the call would write to the drive
};

// A DOS path taken apart and looked up on the host.
struct Resolved {
  uint8_t drive = 0;
  std::vector<FcbName> dirs;   // canonical directory components below the root
  bool named = false;          // the path ends with a name (not the root, '.', '..' or '\')
  FcbName name{};              // that name
  bool wildcards = false;
  std::string dir_host;        // host directory holding the name (the directory itself if !named)
  const Entry* entry = nullptr;  // the existing entry of the name, or null
  std::shared_ptr<const Listing> listing;  // keeps entry alive
  std::string HostPath() const;  // host path of the entry (or of the directory if !named)
  std::string NewHostName() const;  // host name for creating name; empty when it does not convert
  std::string DosDir() const;    // "\DIR\SUB" of dirs
};

Error Resolve(std::string_view path, unsigned flags, Resolved* out);

// --- Entries on the host --------------------------------------------------------------------

struct FileInfo {
  uint8_t attributes;
  uint16_t time, date;
  uint32_t size;
};
// DOS attributes, time and size of a host entry; false when it cannot be read. A listing
// passes its directory open as dir_fd, so that each stat looks up the entry's name alone.
bool Inspect(const std::string& dir, const Entry& e, FileInfo* info, int dir_fd = -1);

// Hidden, system and archive kept beside a host entry; an entry with nothing kept has the
// archive bit when it is a file.
uint8_t StoredBits(const std::string& dir, const std::string& name, bool directory);
bool StoreBits(const std::string& dir, const std::string& name, bool directory, uint8_t bits);
void MoveBits(const std::string& from_dir, const std::string& from, const std::string& to_dir,
              const std::string& to);
void DropBits(const std::string& dir, const std::string& name);
// Where extended attributes are refused (and in tests), the per-directory tables are used.
void UseAttributeTables(bool always);

// Host modification time (seconds) <-> machine time, both local.
int64_t HostToMachineSeconds(int64_t host_seconds);
int64_t MachineToHostSeconds(int64_t machine_seconds);

// --- Calendar -------------------------------------------------------------------------------

int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int* year, int* month, int* day);

// --- Per-program parts, reset at the program's start ----------------------------------------

void ResetHandles();
void ResetFinds();

}  // namespace dos::internal
