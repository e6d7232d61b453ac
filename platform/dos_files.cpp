// DOS files over host files: handles, create, open, read, write, seek, close, delete,
// rename, attributes and file times, and the directory calls. Read-only is the missing owner
// write bit, checked here, so that it holds for every user; hidden, system and archive live in
// an extended attribute, or in a per-directory table in the machine directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_internal.h"
#include "platform/dos_keyboard.h"
#include "platform/ivt.h"
#include "platform/machine.h"

namespace dos {
namespace internal {
namespace {

// The value under this name is a single byte. On Linux the "user." prefix is the namespace that
// ordinary processes may write.
constexpr char kXattr[] = "user.dos.attrib";
// Read-only and directory are left out because the host already holds them, in the mode bits and
// the entry type; storing them twice could let the two disagree.
constexpr uint8_t kKeptBits = kHidden | kSystem | kArchive;
// When set, the extended attribute is neither read nor written, and the tables hold the bits even
// where the host would take attributes.
bool g_tables_always = false;

// These are the bits of an entry with nothing stored for it. Storage holds only departures from
// them, so changing a default would change the meaning of existing entries.
uint8_t DefaultBits(bool directory) { return directory ? 0 : kArchive; }

// FNV-1a, with its standard 64-bit offset basis and prime. The result names the table files, so
// another hash would leave existing tables unfound. The cast keeps bytes above 7Fh from being
// sign-extended into the upper bits.
uint64_t Fnv64(const std::string& s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// The table of one host directory: host name -> kept bits.
std::string TablePath(const std::string& dir) {
  const machine::DosState& ds = machine::Get().dos;
  // The longest result is 12 characters for "/attributes/", 16 hex digits, 4 for ".tbl" and the
  // zero, 33 bytes in all.
  char name[40];
  std::snprintf(name, sizeof name, "/attributes/%016llX.tbl", static_cast<unsigned long long>(Fnv64(dir)));
  return std::string(ds.machine_dir, strnlen(ds.machine_dir, sizeof ds.machine_dir)) + name;
}

using Table = std::map<std::string, uint8_t>;

// The last table read, kept while its file stays the same: a listing asks once per entry.
struct CachedTable {
  // An empty path matches no table, since TablePath always returns at least the file name; a
  // default CachedTable therefore forces the next LoadTable to read.
  std::string path;
  bool present = false;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  Table table;
};
CachedTable g_table;

// Returns a reference into g_table, which the next load of another table or any SaveTable
// replaces, so callers that change or keep the table take a copy. A missing file is remembered
// too, as an empty table with present false.
const Table& LoadTable(const std::string& dir) {
  const std::string path = TablePath(dir);
  struct stat st {};
  const bool present = stat(path.c_str(), &st) == 0;
  if (g_table.path == path && g_table.present == present &&
      (!present || (g_table.ino == st.st_ino && g_table.size == st.st_size &&
                    g_table.mtime.tv_sec == st.st_mtim.tv_sec && g_table.mtime.tv_nsec == st.st_mtim.tv_nsec)))
    return g_table.table;
  // The stamp comes from the stat made before the file is opened. If the file is replaced in
  // between, the stamp is the older one, and the next call sees a difference and reads again.
  g_table = CachedTable{path, present, st.st_ino, st.st_size, st.st_mtim, {}};
  FILE* f = present ? std::fopen(path.c_str(), "r") : nullptr;
  if (!f) return g_table.table;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    unsigned bits = 0;
    int at = 0;
    // %n is not counted in the result, so one conversion is a success and at tells whether the
    // name was reached. For "22 GAME.DAT" bits becomes 22h (hidden and archive) and at becomes 3,
    // the start of the name.
    if (std::sscanf(line, "%2X %n", &bits, &at) < 1 || at == 0) continue;
    std::string name = line + at;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    g_table.table[name] = static_cast<uint8_t>(bits & kKeptBits);
  }
  std::fclose(f);
  return g_table.table;
}

// Writes the whole table to a temporary file and renames it over the old one, so a reader finds
// either the old table or the new one, not a half-written one. Fails without a machine directory.
bool SaveTable(const std::string& dir, const Table& table) {
  const machine::DosState& ds = machine::Get().dos;
  if (!ds.machine_dir[0]) return false;
  const std::string path = TablePath(dir);
  // The result is ignored because the directory usually exists already; a real failure shows when
  // the file in it is opened.
  mkdir(path.substr(0, path.rfind('/')).c_str(), 0777);
  const std::string temp = path + ".new";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  bool ok = true;
  for (const auto& [name, bits] : table) ok = ok && std::fprintf(f, "%02X %s\n", bits, name.c_str()) > 0;
  // fclose stands first so that the file is closed even after a failed write. Buffered data may
  // reach the disk only here, so its result counts as well.
  ok = std::fclose(f) == 0 && ok;
  // Forgetting the cached copy makes the next LoadTable read the file again instead of relying on
  // its stamp having changed.
  g_table = CachedTable{};
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Tells a host that will not take the attribute from an entry that merely has none (ENODATA); only
// the former sends the caller to the table.
bool Refused(int err) { return err == ENOTSUP || err == EPERM; }

// The kept bits in the extended attribute of the entry at path (the plain ones where it has
// none); false where the host refuses extended attributes and the table holds the bits.
bool AttributeBits(const std::string& path, bool directory, uint8_t* bits) {
  // Returning false sends the callers to the table, as a refusal by the host does.
  if (g_tables_always) return false;
  uint8_t b = 0;
  // Just a one-byte value is accepted. A longer one makes getxattr fail with ERANGE, which is no
  // refusal, so the entry gets its default bits.
  if (getxattr(path.c_str(), kXattr, &b, 1) == 1) {
    *bits = b & kKeptBits;
    return true;
  }
  if (Refused(errno)) return false;
  *bits = DefaultBits(directory);
  return true;
}

// A name missing from the table has the default bits, which is why StoreBits erases an entry
// instead of writing the default.
uint8_t TableBits(const std::string& dir, const std::string& name, bool directory) {
  const Table& table = LoadTable(dir);
  auto it = table.find(name);
  return it == table.end() ? DefaultBits(directory) : it->second;
}

// Whether a ctime lies far enough back that no later change can share it: file systems
// stamp from a clock of a few milliseconds' steps, or of whole seconds where the
// nanoseconds stay 0.
bool Settled(const timespec& ctime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A stamp with zero nanoseconds is taken as a whole-second one and must be over 2 s old; others
  // must be over 20 ms old. A stamp of exactly 10 s is thus unsettled at 11.5 s and settled at
  // 12.1 s.
  const int64_t step_ns = ctime.tv_nsec == 0 ? 2'000'000'000 : 20'000'000;
  // The nanosecond difference may be negative and corrects the seconds: from 10.9 s to 11.1 s
  // gives 1,000,000,000 - 800,000,000, or 200 ms. A stamp in the future gives a negative age and
  // counts as unsettled.
  const int64_t age_ns = (static_cast<int64_t>(now.tv_sec) - ctime.tv_sec) * 1'000'000'000 + (now.tv_nsec - ctime.tv_nsec);
  return age_ns > step_ns;
}

// The entry's kept bits, from what it kept while its inode and ctime stay the same.
uint8_t EntryBits(const std::string& dir, const Entry& e, const struct stat& st) {
  // The memory lives in the directory entry itself and is updated through a const reference, so a
  // listing that is kept spares one attribute read per entry.
  KeptBits& k = e.kept;
  // Setting or removing an extended attribute moves the ctime, as chmod does, so an equal inode
  // and ctime mean that the bits are unchanged.
  if (k.known && k.ino == st.st_ino && SameTime(k.ctime, st.st_ctim)) return k.bits;
  uint8_t bits = 0;
  if (!AttributeBits(dir + "/" + e.host, e.directory, &bits)) {
    // Changing a table does not touch the entry's ctime, so bits from a table must not be
    // remembered here; LoadTable has its own check.
    k.known = false;
    return TableBits(dir, e.host, e.directory);
  }
  // known stays false while the ctime is fresh, since another change could still get the same
  // stamp and would then go unnoticed.
  k = KeptBits{Settled(st.st_ctim), bits, st.st_ino, st.st_ctim};
  return bits;
}

}  // namespace

// Asks the host each time and bypasses the bits remembered in an Entry, so StoreBits compares
// against what is really stored.
uint8_t StoredBits(const std::string& dir, const std::string& name, bool directory) {
  uint8_t bits = 0;
  return AttributeBits(dir + "/" + name, directory, &bits) ? bits : TableBits(dir, name, directory);
}

// Read-only in bits is masked off, as the mode holds it. Default bits are stored by removing what
// is there: archive alone on a file removes the attribute or the table line, while archive and
// hidden write 22h.
bool StoreBits(const std::string& dir, const std::string& name, bool directory, uint8_t bits) {
  bits &= kKeptBits;
  if (StoredBits(dir, name, directory) == bits) return true;
  const bool plain = bits == DefaultBits(directory);
  if (!g_tables_always) {
    const std::string path = dir + "/" + name;
    const int r = plain ? removexattr(path.c_str(), kXattr) : setxattr(path.c_str(), kXattr, &bits, 1, 0);
    // ENODATA on a removal means there was nothing to remove, which is the state wanted.
    if (r == 0 || (plain && errno == ENODATA)) return true;
    // Only a refusal goes on to the table. After any other error a table entry would be of no use,
    // since AttributeBits would not send a reader there.
    if (!Refused(errno)) return false;
  }
  if (name.find('\n') != std::string::npos) return false;  // a line of the table holds one name
  // A copy, because LoadTable's reference points into the cache that SaveTable clears.
  Table table = LoadTable(dir);
  if (plain)
    table.erase(name);
  else
    table[name] = bits;
  return SaveTable(dir, table);
}

// Called after the host rename has succeeded. It moves a table entry to the new name, and to the
// other directory's table if that differs.
void MoveBits(const std::string& from_dir, const std::string& from, const std::string& to_dir,
              const std::string& to) {
  Table table = LoadTable(from_dir);
  auto it = table.find(from);
  if (it == table.end()) return;  // extended attributes travel with the entry itself
  const uint8_t bits = it->second;
  table.erase(it);
  SaveTable(from_dir, table);
  // The target is loaded only after the source is saved. In a rename within one directory both are
  // the same table, and an earlier copy would bring the old name back.
  Table target = LoadTable(to_dir);
  target[to] = bits;
  SaveTable(to_dir, target);
}

// The table goes by name, so a line left behind would give its bits to a later file of the same
// name. The file is rewritten only if a line was removed.
void DropBits(const std::string& dir, const std::string& name) {
  Table table = LoadTable(dir);
  if (table.erase(name)) SaveTable(dir, table);
}

void UseAttributeTables(bool always) { g_tables_always = always; }

// Machine time counts local clock time as if it were UTC, so the zone's offset at that moment is
// added: at UTC+9, host second 0 becomes 32400.
int64_t HostToMachineSeconds(int64_t host_seconds) {
  const time_t t = static_cast<time_t>(host_seconds);
  tm local{};
  localtime_r(&t, &local);
  return host_seconds + local.tm_gmtoff;
}

// The reverse way: gmtime_r only splits the count into clock fields, and mktime reads those as
// local time. At UTC+9, 32400 gives 0 again.
int64_t MachineToHostSeconds(int64_t machine_seconds) {
  const time_t t = static_cast<time_t>(machine_seconds);
  tm broken{};
  gmtime_r(&t, &broken);
  // -1 lets mktime work out whether daylight saving applied at that time; the 0 from gmtime_r
  // would claim that it did not.
  broken.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&broken));
}

// With dir_fd the entry is looked up relative to that open directory; dir is still needed for the
// stored bits. Returns false and leaves info alone when the host entry cannot be examined.
bool Inspect(const std::string& dir, const Entry& e, FileInfo* info, int dir_fd) {
  struct stat st {};
  if ((dir_fd >= 0 ? fstatat(dir_fd, e.host.c_str(), &st, 0) : stat((dir + "/" + e.host).c_str(), &st)) != 0)
    return false;
  info->attributes = static_cast<uint8_t>((e.directory ? kDirectory : 0) | ((st.st_mode & S_IWUSR) ? 0 : kReadOnly) |
                                          EntryBits(dir, e, st));
  ToDosTime(HostToMachineSeconds(st.st_mtim.tv_sec) * 1000000, &info->time, &info->date);
  // DOS sizes have 32 bits, so a file of 5 GiB is reported as FFFFFFFFh bytes instead of wrapping
  // round to 1 GiB.
  info->size = e.directory ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  return true;
}

}  // namespace internal

using namespace internal;

namespace {

// kNull takes writes and drops them, and gives end of file on reads.
enum class HandleKind : uint8_t { kFree, kConsole, kNull, kFile };

// fd is a host descriptor for kFile and -1 for the other kinds. The table owns it until Close or
// ResetHandles. A default Handle is a free slot.
struct Handle {
  HandleKind kind = HandleKind::kFree;
  int fd = -1;
  uint8_t access = kOpenRead;
};

// Handle 0 keeps the default read access, so writing to it is denied, as is reading from 1 and 2.
// With five slots taken, 15 of the 20 are left to the program.
std::array<Handle, kMaxHandles> StandardHandles() {
  std::array<Handle, kMaxHandles> h{};
  h[0].kind = h[1].kind = h[2].kind = HandleKind::kConsole;
  h[1].access = h[2].access = kOpenWrite;
  h[3].kind = h[4].kind = HandleKind::kNull;  // AUX and PRN lead nowhere here
  h[3].access = h[4].access = kOpenReadWrite;
  return h;
}

std::array<Handle, kMaxHandles> g_handles = StandardHandles();

// The pointer leads into g_handles, so changes through it take effect; null means out of range or
// not open.
Handle* Find(uint16_t h) {
  if (h >= kMaxHandles || g_handles[h].kind == HandleKind::kFree) return nullptr;
  return &g_handles[h];
}

// The lowest free number is given out, as in DOS. Programs redirect output by it: after closing
// handle 1, the next open gets 1.
int FreeSlot() {
  for (int i = 0; i < kMaxHandles; ++i)
    if (g_handles[i].kind == HandleKind::kFree) return i;
  return -1;
}

// What has no closer DOS code, such as a lack of permission or space, becomes access denied.
Error FromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
  }
}

// Reads the mode bit instead of asking the host for access, which root would be granted
// regardless. An entry that cannot be examined counts as read-only.
bool WritableMode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

// Stamps a host file with machine time, in the two-second steps that DOS keeps.
void StampNow(int fd, const std::string* path) {
  // Integer division drops the fraction and the odd second: 7,900,000 us gives 7, then 3, then 6
  // s. Rounding comes before the change to host time, so the machine's own seconds are the even
  // ones.
  const int64_t seconds = clock::NowUs() / 1000000 / 2 * 2;
  timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(MachineToHostSeconds(seconds));
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  if (path)
    utimensat(AT_FDCWD, path->c_str(), ts, 0);
  else
    futimens(fd, ts);
}

// The slot takes over fd, so the caller must not close it afterwards.
Error InstallHandle(int slot, int fd, uint8_t access, uint16_t* handle, HandleKind kind = HandleKind::kFile) {
  g_handles[slot] = Handle{kind, fd, access};
  *handle = static_cast<uint16_t>(slot);
  return Report(kOk);
}

// A name of a device opens the device, never a host file; false when r names none.
bool OpenDevice(const Resolved& r, uint8_t access, uint16_t* handle, Error* result) {
  // The directory part plays no role, so a device name opens the device from any directory. The
  // return value says only that a device was named; with no slot free it is still true and result
  // holds the error.
  const Device d = r.named ? DeviceOf(r.name) : Device::kNone;
  if (d == Device::kNone) return false;
  const int slot = FreeSlot();
  *result = slot < 0 ? Report(kTooManyOpenFiles)
                     : InstallHandle(slot, -1, access, handle, d == Device::kConsole ? HandleKind::kConsole : HandleKind::kNull);
  return true;
}

// Console input as handle reads give it: a line of buffered input, echoed with its line feed
// and handed out with CR LF. CTRL+C goes to vector 23h; without a handler of this program
// there, the program ends as DOS's own handler ends it.
uint8_t g_console_buffer[2 + kLineRoom] = {kLineRoom};
// The part of a line that a short read left over; later reads take it before a new line is asked
// for.
std::string g_console_pending;

// Returns at most one line per call. If "AB" is typed and count is 3, this read gets "AB" and CR,
// and the next gets the LF alone without waiting for input.
uint16_t ReadConsole(char* buf, uint16_t count) {
  if (g_console_pending.empty()) {
    if (!BufferedInput(g_console_buffer)) {
      cpu::Regs r;
      // A handler that returns leads to a read of 0 bytes.
      if (!ivt::CallVector(0x23, r)) Terminate(0, 1);
      return 0;
    }
    console::Write("\n", 1);
    // In the buffer, byte 0 is the room, byte 1 the length typed, and the text starts at byte 2.
    g_console_pending.assign(reinterpret_cast<const char*>(g_console_buffer + 2), g_console_buffer[1]);
    g_console_pending += "\r\n";
  }
  const size_t n = std::min<size_t>(count, g_console_pending.size());
  std::memcpy(buf, g_console_pending.data(), n);
  g_console_pending.erase(0, n);
  return static_cast<uint16_t>(n);
}

// The directory that a directory call names: the last name, or the directory itself.
Error ResolveDirectory(std::string_view path, Resolved* r) {
  if (Error e = Resolve(path, 0, r)) return e;
  if (r->named) {
    if (!r->entry || !r->entry->directory) return Report(kPathNotFound);
    // The last name joins the directory part, so that DosDir and dir_host describe the directory
    // itself and callers need not tell a root from a named directory.
    r->dirs.push_back(r->name);
    r->dir_host += "/" + r->entry->host;
    r->named = false;
  }
  // The 63 include the leading backslash, which ChangeDir drops, so the stored path and its zero
  // fit the 64 bytes of GetCurrentDir.
  if (r->DosDir().size() > 63) return Report(kPathNotFound);
  return Report(kOk);
}

}  // namespace

namespace internal {

// Closes the host descriptors before the table is overwritten, as they would leak otherwise.
// Unread console input goes too, so that it does not reach the next user of the handles.
void ResetHandles() {
  for (Handle& h : g_handles)
    if (h.kind == HandleKind::kFile) close(h.fd);
  g_handles = StandardHandles();
  g_console_pending.clear();
}

}  // namespace internal

Error Create(std::string_view path, uint8_t attributes, uint16_t* handle) {
  Resolved r;
  if (Error e = Resolve(path, kCreateName | kForWriting, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  Error device = kOk;
  if (OpenDevice(r, kOpenReadWrite, handle, &device)) return device;
  if (attributes & (kVolume | kDirectory)) return Report(kAccessDenied);
  // The slot is found before the host file is touched, so a full handle table neither truncates
  // nor creates a file.
  const int slot = FreeSlot();
  if (slot < 0) return Report(kTooManyOpenFiles);
  std::string host = r.HostPath();
  int fd;
  if (r.entry) {
    if (r.entry->directory || !WritableMode(host)) return Report(kAccessDenied);
    fd = open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
  } else {
    if (r.NewHostName().empty()) return Report(kFileNotFound);
    if (!WritableMode(r.dir_host)) return Report(kAccessDenied);
    // O_EXCL makes the call fail if the name has appeared on the host since the lookup, instead of
    // opening that file.
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) return Report(FromErrno(errno));
  Forget(r.dir_host);
  StampNow(fd, nullptr);
  const std::string name = host.substr(r.dir_host.size() + 1);
  // A created file has the archive bit whatever was asked for. This comes before the write bits
  // are cleared, because setting a user attribute needs write permission on the file.
  StoreBits(r.dir_host, name, false, static_cast<uint8_t>(attributes | kArchive));
  struct stat st {};
  // Read-only is applied after the open, so this handle can still write the new file while later
  // opens for writing are refused. The mask clears the three write bits: 0644 becomes 0444.
  if ((attributes & kReadOnly) && fstat(fd, &st) == 0) fchmod(fd, st.st_mode & 07555);
  return InstallHandle(slot, fd, kOpenReadWrite, handle);
}

Error Open(std::string_view path, uint8_t mode, uint16_t* handle) {
  // The sharing bits are dropped here; of the access values, 3 to 7 are refused.
  const uint8_t access = mode & 7;
  if (access > kOpenReadWrite) return Report(kInvalidAccess);
  Resolved r;
  if (Error e = Resolve(path, 0, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  Error device = kOk;
  if (OpenDevice(r, access, handle, &device)) return device;
  if (!r.entry) return Report(kFileNotFound);
  if (r.entry->directory) return Report(kAccessDenied);
  const std::string host = r.HostPath();
  // Checked here because the host would let root open a read-only file for writing.
  if (access != kOpenRead && !WritableMode(host)) return Report(kAccessDenied);
  const int slot = FreeSlot();
  if (slot < 0) return Report(kTooManyOpenFiles);
  const int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  const int fd = open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return Report(FromErrno(errno));
  return InstallHandle(slot, fd, access, handle);
}

Error Close(uint16_t handle) {
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (h->kind == HandleKind::kFile) close(h->fd);
  *h = Handle{};
  return Report(kOk);
}

Error Read(uint16_t handle, void* buf, uint16_t count, uint16_t* done) {
  *done = 0;
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (h->access == kOpenWrite) return Report(kAccessDenied);
  if (h->kind == HandleKind::kConsole) *done = ReadConsole(static_cast<char*>(buf), count);
  if (h->kind != HandleKind::kFile) return Report(kOk);
  size_t got = 0;
  // The host may return fewer bytes than asked for, but a DOS program takes a short count for the
  // end of the file, so reading goes on until count or the end is reached.
  while (got < count) {
    const ssize_t n = read(h->fd, static_cast<char*>(buf) + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Report(kAccessDenied);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  *done = static_cast<uint16_t>(got);
  return Report(kOk);
}

Error Write(uint16_t handle, const void* buf, uint16_t count, uint16_t* done) {
  *done = 0;
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (h->access == kOpenRead) return Report(kAccessDenied);
  if (h->kind == HandleKind::kConsole) console::Write(static_cast<const char*>(buf), count);
  // A null device reports all bytes as written, so the program does not see a full disk.
  if (h->kind != HandleKind::kFile) {
    *done = count;
    return Report(kOk);
  }
  if (count == 0) {
    // SEEK_CUR with 0 only asks for the position. If it lies past the end, ftruncate lengthens the
    // file to it.
    const off_t at = lseek(h->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(h->fd, at) != 0) return Report(kAccessDenied);
  }
  size_t put = 0;
  while (put < count) {
    const ssize_t n = write(h->fd, static_cast<const char*>(buf) + put, count - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk writes fewer bytes, without an error
    put += static_cast<size_t>(n);
  }
  // The host has just stamped the file with its own clock; this puts machine time there instead. A
  // write that came up short still answers kOk, and the caller sees it in done.
  StampNow(h->fd, nullptr);
  *done = static_cast<uint16_t>(put);
  return Report(kOk);
}

Error Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t* position) {
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (origin > kSeekEnd) return Report(kInvalidFunction);
  // Devices have no position, so seeking on them succeeds and answers 0.
  if (h->kind != HandleKind::kFile) {
    *position = 0;
    return Report(kOk);
  }
  const int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(h->fd, offset, whence);
  if (at < 0 || at > 0xFFFFFFFF) return Report(kInvalidFunction);
  *position = static_cast<uint32_t>(at);
  return Report(kOk);
}

Error Delete(std::string_view path) {
  Resolved r;
  if (Error e = Resolve(path, kForWriting, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  if (!r.entry) return Report(kFileNotFound);
  const std::string host = r.HostPath();
  // Unlinking needs write permission on the host directory, not on the file, so the host alone
  // would let a read-only file go.
  if (r.entry->directory || !WritableMode(host) || !WritableMode(r.dir_host)) return Report(kAccessDenied);
  const std::string name = r.entry->host;
  struct stat before {};
  // Taken before unlink, which itself changes the directory's times.
  const bool dir_known = stat(r.dir_host.c_str(), &before) == 0;
  if (unlink(host.c_str()) != 0) return Report(FromErrno(errno));
  DropBits(r.dir_host, name);
  if (dir_known)
    ForgetRemoved(r.dir_host, name, before);
  else
    Forget(r.dir_host);
  return Report(kOk);
}

// A path that ends in a directory without a last name, such as a root, has no entry to examine and
// gives kPathNotFound. Exec relies on this call to check that its program exists.
Error GetAttributes(std::string_view path, uint8_t* attributes) {
  Resolved r;
  if (Error e = Resolve(path, 0, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  FileInfo info{};
  if (!r.entry || !Inspect(r.dir_host, *r.entry, &info)) return Report(kFileNotFound);
  *attributes = info.attributes;
  return Report(kOk);
}

Error SetAttributes(std::string_view path, uint8_t attributes) {
  // The directory and volume bits cannot be set, so they are refused rather than ignored.
  if (attributes & ~(kReadOnly | kHidden | kSystem | kArchive)) return Report(kAccessDenied);
  Resolved r;
  if (Error e = Resolve(path, kForWriting, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  if (!r.entry) return Report(kFileNotFound);
  const std::string host = r.HostPath();
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Report(kFileNotFound);
  // Setting read-only clears all three write bits, but lifting it returns only the owner's, the
  // one that WritableMode tests: 0664 becomes 0444 and then 0644.
  const mode_t mode = (attributes & kReadOnly) ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
  if (chmod(host.c_str(), mode & 07777) != 0) return Report(kAccessDenied);
  if (!StoreBits(r.dir_host, r.entry->host, r.entry->directory, attributes)) return Report(kAccessDenied);
  return Report(kOk);
}

Error Rename(std::string_view from, std::string_view to) {
  Resolved a, b;
  if (Error e = Resolve(from, kForWriting, &a)) return e;
  if (Error e = Resolve(to, kCreateName | kForWriting, &b)) return e;
  // Drives are compared by letter, before any host path is looked at; nothing is copied between
  // drives.
  if (a.drive != b.drive) return Report(kNotSameDevice);
  if (!a.named || !b.named) return Report(kPathNotFound);
  if (!a.entry) return Report(kFileNotFound);
  if (b.entry) return Report(kAccessDenied);  // never replaces a target
  const std::string source = a.HostPath();
  if (!WritableMode(source) || !WritableMode(a.dir_host) || !WritableMode(b.dir_host)) return Report(kAccessDenied);
  // A directory keeps its parent: it is renamed, never moved.
  if (a.entry->directory && a.dir_host != b.dir_host) return Report(kAccessDenied);
  const std::string name = b.NewHostName();
  if (name.empty()) return Report(kFileNotFound);
  const std::string target = b.dir_host + "/" + name;
  // RENAME_NOREPLACE makes the host refuse a target that has appeared since the lookup, which a
  // plain rename would replace.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    // EINVAL and ENOSYS mean that the file system or the kernel lacks the flag; just these lead to
    // the check and plain rename below.
    if (errno != EINVAL && errno != ENOSYS) return Report(errno == EEXIST ? kAccessDenied : FromErrno(errno));
    struct stat st {};
    // lstat also finds a symbolic link that leads nowhere, which stat would report as missing.
    if (lstat(target.c_str(), &st) == 0) return Report(kAccessDenied);
    if (std::rename(source.c_str(), target.c_str()) != 0) return Report(FromErrno(errno));
  }
  // The bits move only once the rename has succeeded, so a failed one leaves the table entry with
  // the old name.
  MoveBits(a.dir_host, a.entry->host, b.dir_host, name);
  Forget(a.dir_host);
  Forget(b.dir_host);
  return Report(kOk);
}

Error GetFileTime(uint16_t handle, uint16_t* time, uint16_t* date) {
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (h->kind != HandleKind::kFile) return Report(kInvalidFunction);
  struct stat st {};
  if (fstat(h->fd, &st) != 0) return Report(kInvalidHandle);
  ToDosTime(HostToMachineSeconds(st.st_mtim.tv_sec) * 1000000, time, date);
  return Report(kOk);
}

Error SetFileTime(uint16_t handle, uint16_t time, uint16_t date) {
  Handle* h = Find(handle);
  if (!h) return Report(kInvalidHandle);
  if (h->kind != HandleKind::kFile) return Report(kInvalidFunction);
  timespec ts[2];
  // Access and modification time are both set. A later Write on the file stamps it again, so a
  // program must set the time after its last write.
  ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(MachineToHostSeconds(FromDosTime(time, date) / 1000000));
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  if (futimens(h->fd, ts) != 0) return Report(kAccessDenied);
  return Report(kOk);
}

Error MakeDir(std::string_view path) {
  Resolved r;
  if (Error e = Resolve(path, kCreateName | kForWriting, &r)) return e;
  if (!r.named) return Report(kPathNotFound);
  if (r.entry) return Report(kAccessDenied);
  // The same limit as in ResolveDirectory, so that a directory made here can also be entered: a
  // parent of 55 bytes, the backslash and a name of 7 make 63 and pass.
  if (r.DosDir().size() + 1 + FcbToText(r.name).size() > 63) return Report(kPathNotFound);
  const std::string name = r.NewHostName();
  if (name.empty()) return Report(kFileNotFound);
  if (!WritableMode(r.dir_host)) return Report(kAccessDenied);
  const std::string host = r.dir_host + "/" + name;
  if (mkdir(host.c_str(), 0777) != 0) return Report(FromErrno(errno));
  // There is no descriptor for the new directory, so it is stamped by path and the -1 goes unused.
  StampNow(-1, &host);
  Forget(r.dir_host);
  return Report(kOk);
}

Error RemoveDir(std::string_view path) {
  Resolved r;
  if (Error e = Resolve(path, kForWriting, &r)) return e;
  // No last name and no directories means the root, which cannot be removed.
  if (!r.named) return Report(r.dirs.empty() ? kAccessDenied : kPathNotFound);
  if (!r.entry || !r.entry->directory) return Report(kPathNotFound);
  const std::string host = r.HostPath();
  if (!WritableMode(host) || !WritableMode(r.dir_host)) return Report(kAccessDenied);
  const machine::DosState& ds = machine::Get().dos;
  const std::string dos = r.DosDir() + "\\" + FcbToText(r.name);
  // current_dir is kept without its leading backslash, so one is added: "GAME" matches "\GAME".
  // With the root as current directory the right side is a lone backslash, which no named
  // directory equals.
  if (dos == "\\" + std::string(ds.current_dir[r.drive])) return Report(kRemoveCurrentDir);
  if (rmdir(host.c_str()) != 0) return Report(kAccessDenied);  // not empty, among others
  DropBits(r.dir_host, r.entry->host);
  Forget(r.dir_host);
  // The removed directory's own listing is dropped too, so that a new one of the same name does
  // not start with the old entries.
  Forget(host);
  return Report(kOk);
}

Error ChangeDir(std::string_view path) {
  Resolved r;
  if (Error e = ResolveDirectory(path, &r)) return e;
  const std::string dos = r.DosDir();
  // Each drive has its own current directory. A path on another drive changes that drive's and
  // leaves the current drive as it is.
  char* current = machine::Get().dos.current_dir[r.drive];
  // Clearing the whole field first supplies the terminating zero and leaves nothing of a longer
  // old path.
  std::memset(current, 0, machine::kCurrentDirBytes);
  // "\GAME\DATA" is stored as "GAME\DATA" and the root as an empty string, the form that
  // GetCurrentDir hands out and RemoveDir compares.
  if (!dos.empty()) std::memcpy(current, dos.data() + 1, dos.size() - 1);
  return Report(kOk);
}

Error GetCurrentDir(uint8_t drive, char (&out)[64]) {
  const uint8_t d = drive ? static_cast<uint8_t>(drive - 1) : machine::Get().dos.current_drive;
  if (!DriveExists(d)) return Report(kInvalidDrive);
  const char* current = machine::Get().dos.current_dir[d];
  const size_t n = strnlen(current, machine::kCurrentDirBytes - 1);
  std::memcpy(out, current, n);
  out[n] = 0;
  return Report(kOk);
}

Error TrueName(std::string_view path, char (&out)[128]) {
  // The result is an empty string whenever an error is returned.
  out[0] = 0;
  Resolved r;
  if (Error e = Resolve(path, kWildcards | kCreateName, &r)) return e;
  // The drive of the shortest host directory that holds this one; the path's own drive is
  // among the candidates, so one is always found.
  uint8_t drive = r.drive;
  std::string root = DriveRoot(r.drive);
  for (uint8_t d = 0; d < machine::kDriveCount; ++d) {
    std::string real;
    if (!ReadyRoot(d, &real)) continue;
    // The slash test keeps /pc/ab from counting as inside /pc/a. A root of "/" already ends in the
    // slash and holds everything.
    const bool holds = r.dir_host == real ||
                       (r.dir_host.size() > real.size() && r.dir_host.compare(0, real.size(), real) == 0 &&
                        (real == "/" || r.dir_host[real.size()] == '/'));
    // With A: on /pc/a and D: on /pc/a/work, "D:\X.TXT" is held by both; A: has the shorter root,
    // so the answer is "A:\WORK\X.TXT".
    if (holds && (real.size() < root.size() || (real.size() == root.size() && d < drive))) {
      drive = d;
      root = real;
    }
  }
  std::string text = std::string(1, static_cast<char>('A' + drive)) + ":";
  if (drive == r.drive) {
    text += r.DosDir();
  } else {
    // The host names below that drive's directory, as DOS names there.
    std::string host = root;
    // Skips the slash after the root, which a root of "/" already includes.
    size_t at = root.size() + (root == "/" ? 0 : 1);
    while (at < r.dir_host.size()) {
      size_t end = r.dir_host.find('/', at);
      if (end == std::string::npos) end = r.dir_host.size();
      const std::string part = r.dir_host.substr(at, end - at);
      // A host name may differ from its DOS name, so each level is looked up in its parent's
      // listing. The listing is held in a variable because found points into it.
      const auto listing = ListDirectory(root, host);
      const Entry* found = nullptr;
      for (const Entry& e : listing->entries)
        if (e.host == part) found = &e;
      if (!found) return Report(kPathNotFound);
      text += "\\" + FcbToText(found->name);
      host += "/" + part;
      at = end + 1;
    }
  }
  if (r.named) text += "\\" + FcbToText(r.name);
  // A drive letter and colon alone stand for the root, which is written with its backslash.
  if (text.size() == 2) text += "\\";
  // At most 127 characters pass, which leaves room for the zero.
  if (text.size() >= sizeof out) return Report(kPathNotFound);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return Report(kOk);
}

}  // namespace dos
