// Finds: the transfer address, find first and next over a snapshot taken at find first, and
// the file-control-block calls (parse file name, find first, rename).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/machine.h"

namespace dos {
namespace internal {
namespace {

struct Found {
  FcbName name;
  FileInfo info;
};

// A search's entries, fixed at find first. The find data area names its slot and serial,
// so that searches with their own areas go on side by side.
struct Search {
  uint32_t serial = 0;  // 0: ended or never begun
  // The value of g_use_clock at the search's latest find first or find next; the smallest value
  // marks the least recently used slot.
  uint32_t last_use = 0;
  std::vector<Found> found;
};

constexpr size_t kSearches = 64;
std::array<Search, kSearches> g_searches;
// Serial of the newest search. ResetFinds leaves it running, so a find data area filled before a
// reset does not match a search begun after it.
uint32_t g_serial = 0;
uint32_t g_use_clock = 0;

// A slot whose search has ended; only when every slot holds a live search does the one
// least recently used give way, so no walk loses its place to searches that finished.
size_t TakeSearchSlot() {
  size_t oldest = 0;
  for (size_t i = 0; i < kSearches; ++i) {
    if (g_searches[i].serial == 0) return i;
    if (g_searches[i].last_use < g_searches[oldest].last_use) oldest = i;
  }
  return oldest;
}

// The transfer address starts in the program's PSP, at its 128 bytes from 80h.
uint8_t g_psp_dta[128];
uint8_t* g_dta = g_psp_dta;
size_t g_dta_size = sizeof g_psp_dta;

// Where the reserved bytes of the find data area keep the search.
constexpr size_t kResSlot = 13, kResSerial = 15, kResNext = 19;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
// Low byte first, whatever the host's byte order: the bytes 34h 12h read as 1234h.
uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

// Hidden, system and directory entries need their bit in the mask; the others always match.
bool Admitted(uint8_t attributes, uint8_t mask) {
  // Each of the three bits that an entry has must be in the mask: a hidden directory is refused
  // when the mask holds only the directory bit.
  return (attributes & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

FcbName DotName(bool parent) {
  FcbName n;
  n.fill(' ');
  n[0] = '.';
  if (parent) n[1] = '.';
  return n;
}

bool InspectDir(const std::string& host, FileInfo* info) {
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return false;
  info->attributes = kDirectory;
  ToDosTime(HostToMachineSeconds(st.st_mtim.tv_sec) * 1000000, &info->time, &info->date);
  info->size = 0;
  return true;
}

// Every entry of a directory that matches pattern under the attribute mask; "." and ".."
// first below the root.
std::vector<Found> Collect(const Resolved& dir, const FcbName& pattern, uint8_t mask) {
  std::vector<Found> found;
  // Only a mask of exactly the volume bit ends here; combined with other bits it goes on as an
  // ordinary search.
  if (mask == kVolume) return found;  // no volume labels here
  if (!dir.dirs.empty() && (mask & kDirectory)) {
    const std::string parent = dir.dir_host.substr(0, dir.dir_host.rfind('/'));
    for (bool up : {false, true}) {
      Found f{DotName(up), {}};
      if (FcbMatch(pattern, f.name) && InspectDir(up ? parent : dir.dir_host, &f.info)) found.push_back(f);
    }
  }
  auto listing = ListDirectory(DriveRoot(dir.drive), dir.dir_host);
  const int dir_fd = open(dir.dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const Entry& e : listing->entries) {
    if (!FcbMatch(pattern, e.name)) continue;
    Found f{e.name, {}};
    // An entry that can no longer be inspected, for instance one deleted since the listing was
    // read, is left out.
    if (Inspect(dir.dir_host, e, &f.info, dir_fd) && Admitted(f.info.attributes, mask)) found.push_back(f);
  }
  if (dir_fd >= 0) close(dir_fd);
  return found;
}

// Writes to the transfer address without checking its size, so callers compare g_dta_size with
// kFindDataSize first.
void FillFindData(const Found& f) {
  uint8_t* d = g_dta;
  d[kFindAttr] = f.info.attributes;
  Put16(d + kFindTime, f.info.time);
  Put16(d + kFindDate, f.info.date);
  Put32(d + kFindSize, f.info.size);
  const std::string text = FcbToText(f.name);
  // Eight name bytes, a dot and three extension bytes make twelve; the thirteenth stays zero and
  // ends the string.
  std::memset(d + kFindName, 0, 13);
  std::memcpy(d + kFindName, text.data(), std::min<size_t>(text.size(), 12));
}

// The current directory of an FCB's drive (0 = current, else 1 = A:).
Error ResolveFcbDir(uint8_t drive_byte, Resolved* r) {
  char path[3] = {0, ':', 0};
  // Drive byte 3 gives 'C'; 0 takes the machine's current drive, which already counts from 0.
  path[0] = static_cast<char>('A' + (drive_byte ? drive_byte - 1 : machine::Get().dos.current_drive));
  return Resolve(std::string_view(path, 2), 0, r);
}

// Reads eleven bytes from p, name and extension together, so the caller must have checked the
// block's length.
FcbName FcbField(const uint8_t* p) {
  FcbName n;
  std::memcpy(n.data(), p, n.size());
  Canonicalise(&n);
  return n;
}

}  // namespace

void ResetFinds() {
  for (Search& s : g_searches) s = Search{};
  g_use_clock = 0;
  g_dta = g_psp_dta;
  g_dta_size = sizeof g_psp_dta;
}

}  // namespace internal

using namespace internal;

// The area is borrowed and must stay valid until another is set or the finds are reset. A null
// area gets size 0, which makes the later size checks fail before anything is written.
void SetDta(uint8_t* area, size_t size) {
  g_dta = area;
  g_dta_size = area ? size : 0;
  Report(kOk);
}

Error FindFirst(std::string_view pattern, uint8_t attributes) {
  if (g_dta_size < kFindDataSize) return Report(kInvalidData);
  Resolved r;
  if (Error e = Resolve(pattern, kWildcards, &r)) return e;
  if (!r.named) return Report(kNoMoreFiles);
  std::vector<Found> found = Collect(r, r.name, attributes);
  if (found.empty()) return Report(kNoMoreFiles);
  // A slot is taken only once there is a match, so a failed find first neither displaces a live
  // search nor changes the transfer area.
  const size_t slot = TakeSearchSlot();
  // Zero marks a free slot, so the counter steps over it when it wraps.
  if (++g_serial == 0) ++g_serial;
  g_searches[slot] = Search{g_serial, ++g_use_clock, std::move(found)};
  uint8_t* d = g_dta;
  std::memset(d, 0, 21);
  d[0] = static_cast<uint8_t>(r.drive + 1);
  std::memcpy(d + 1, r.name.data(), r.name.size());
  d[12] = attributes;
  Put16(d + kResSlot, static_cast<uint32_t>(slot));
  Put32(d + kResSerial, g_serial);
  // Entry 0 is delivered by this call, so find next starts at 1.
  Put16(d + kResNext, 1);
  FillFindData(g_searches[slot].found[0]);
  return Report(kOk);
}

Error FindNext() {
  if (g_dta_size < kFindDataSize) return Report(kInvalidData);
  uint8_t* d = g_dta;
  const size_t slot = Get16(d + kResSlot);
  const uint32_t serial = Get32(d + kResSerial);
  const size_t next = Get16(d + kResNext);
  // These values come from memory the program can overwrite, so the slot is checked before it is
  // used as an index. Serial 0 is refused because it would equal that of an ended slot; a
  // different serial means the slot now serves another search.
  if (slot >= kSearches || serial == 0 || g_searches[slot].serial != serial) return Report(kNoMoreFiles);
  Search& s = g_searches[slot];
  if (next >= s.found.size()) {
    // Frees the snapshot and the slot; a further call with the same area then fails the serial
    // check and gives the same error.
    s = Search{};
    return Report(kNoMoreFiles);
  }
  s.last_use = ++g_use_clock;
  // The position is kept in the area, not in the slot, so a copy of the area made in mid-walk
  // resumes from its own place while the search lives.
  Put16(d + kResNext, static_cast<uint32_t>(next + 1));
  FillFindData(s.found[next]);
  return Report(kOk);
}

uint8_t ParseFileName(std::string_view text, uint8_t options, uint8_t (&fcb)[kFcbSize], size_t* used) {
  text = text.substr(0, text.find('\0'));
  size_t i = 0;
  // Reads as zero past the end, so looking one byte ahead needs no length check.
  auto at = [&](size_t k) { return k < text.size() ? static_cast<uint8_t>(text[k]) : uint8_t{0}; };
  auto skip_blanks = [&] {
    while (at(i) == ' ' || at(i) == '\t') ++i;
  };
  skip_blanks();
  // The test for a nonzero byte matters: strchr would also find the terminating zero of its list.
  if ((options & 1) && at(i) && std::strchr(":.;,=+", at(i))) {
    ++i;
    skip_blanks();
  }
  uint8_t result = 0;
  if (at(i + 1) == ':' && ((at(i) | 0x20) >= 'a' && (at(i) | 0x20) <= 'z')) {
    const uint8_t drive = static_cast<uint8_t>((at(i) | 0x20) - 'a');
    fcb[kFcbDrive] = static_cast<uint8_t>(drive + 1);
    // Parsing goes on, so the name fields are filled even when the drive is refused.
    if (!DriveExists(drive)) result = 0xFF;
    i += 2;
  } else if (!(options & 2)) {
    fcb[kFcbDrive] = 0;
  }
  auto terminator = [&](uint8_t b) { return b < 0x21 || std::strchr("\"./\\[]:|<>+=;,", b) != nullptr; };
  bool wild = false;
  // Reads one field; answers whether it held any character.
  auto field = [&](size_t offset, size_t width) {
    const size_t start = i;
    size_t put = 0;
    uint8_t* f = fcb + offset;
    while (at(i) && !terminator(at(i))) {
      const uint8_t b = at(i);
      // A trail byte can have the value of a backslash or a small letter; taking the pair whole
      // keeps it from ending the field or being changed to upper case.
      if (IsLead(b) && IsTrail(at(i + 1))) {
        if (put + 2 <= width) {
          f[put++] = b;
          f[put++] = at(i + 1);
        } else {
          put = width;
        }
        i += 2;
        continue;
      }
      if (b == '*') {
        wild = true;
        while (put < width) f[put++] = '?';
      } else if (put < width) {
        // A '?' beyond the field's width is dropped and does not count as a wildcard: "ABCDEFGH?"
        // answers 0.
        if (b == '?') wild = true;
        f[put++] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b;
      }
      ++i;
    }
    while (put < width) f[put++] = ' ';
    return i > start;
  };
  // Reading a field blanks it even when the text has nothing for it, so the old contents are saved
  // first for options 4 and 8.
  uint8_t keep_name[8], keep_ext[3];
  std::memcpy(keep_name, fcb + kFcbName, 8);
  std::memcpy(keep_ext, fcb + kFcbExt, 3);
  const bool had_name = field(kFcbName, 8);
  if (!had_name && (options & 4)) std::memcpy(fcb + kFcbName, keep_name, 8);
  bool had_ext = false;
  if (at(i) == '.') {
    ++i;
    // The dot alone counts as an extension: "FOO." blanks the field even under option 8.
    had_ext = true;
    field(kFcbExt, 3);
  } else {
    std::memset(fcb + kFcbExt, ' ', 3);
  }
  if (!had_ext && (options & 8)) std::memcpy(fcb + kFcbExt, keep_ext, 3);
  *used = i;
  Report(kOk);
  return result ? result : (wild ? 1 : 0);
}

// Answers 0 or FFh. An extended block, marked by FFh in its first byte, brings an attribute mask
// and shifts the ordinary block by kXfcbFcb; a plain one searches with mask 0. Only the first
// match is delivered, and no search slot is used.
uint8_t FcbFindFirst(const uint8_t* fcb, size_t size) {
  const bool extended = size > 0 && fcb[kXfcbFlag] == 0xFF;
  const size_t base = extended ? kXfcbFcb : 0;
  if (size < base + kFcbExt + 3) {
    Report(kInvalidData);
    return 0xFF;
  }
  const size_t out_size = base + 1 + kDirEntryBytes;
  if (g_dta_size < out_size) {
    Report(kInvalidData);
    return 0xFF;
  }
  const uint8_t mask = extended ? fcb[kXfcbAttr] : 0;
  Resolved r;
  if (ResolveFcbDir(fcb[base + kFcbDrive], &r) != kOk) return 0xFF;
  const std::vector<Found> found = Collect(r, FcbField(fcb + base + kFcbName), mask);
  if (found.empty()) {
    Report(kNoMoreFiles);
    return 0xFF;
  }
  const Found& f = found.front();
  uint8_t* d = g_dta;
  // Nothing is read from fcb after this point, so the block may lie inside the transfer area.
  std::memset(d, 0, out_size);
  if (extended) {
    d[kXfcbFlag] = 0xFF;
    d[kXfcbAttr] = mask;
  }
  d[base + kFcbDrive] = static_cast<uint8_t>(r.drive + 1);
  uint8_t* entry = d + base + 1;
  std::memcpy(entry, f.name.data(), f.name.size());
  entry[kDirEntryAttr] = f.info.attributes;
  Put16(entry + kDirEntryTime, f.info.time);
  Put16(entry + kDirEntryDate, f.info.date);
  Put32(entry + kDirEntrySize, f.info.size);
  Report(kOk);
  return 0;
}

uint8_t FcbRename(const uint8_t* fcb, size_t size) {
  const bool extended = size > 0 && fcb[kXfcbFlag] == 0xFF;
  const size_t base = extended ? kXfcbFcb : 0;
  if (size < base + kFcbNewName + 11) {
    Report(kInvalidData);
    return 0xFF;
  }
  const uint8_t mask = extended ? fcb[kXfcbAttr] : 0;
  Resolved r;
  if (ResolveFcbDir(fcb[base + kFcbDrive], &r) != kOk) return 0xFF;
  const FcbName old_pattern = FcbField(fcb + base + kFcbName);
  const FcbName new_pattern = FcbField(fcb + base + kFcbNewName);
  // The matches are gathered before the first rename, so a file whose new name also fits the
  // pattern is not met twice.
  std::vector<Found> found = Collect(r, old_pattern, mask);
  // A mask with the directory bit can bring in "." and "..", which are not to be renamed.
  std::erase_if(found, [](const Found& f) { return FcbIsDot(f.name); });
  if (found.empty()) {
    Report(kFileNotFound);
    return 0xFF;
  }
  for (const Found& f : found) {
    FcbName wanted;
    for (size_t k = 0; k < wanted.size(); ++k) wanted[k] = new_pattern[k] == '?' ? f.name[k] : new_pattern[k];
    FcbName target;
    bool wild = false;
    // The mixture of old and new bytes may not form a valid name, so it is checked again as text,
    // with wildcards refused.
    if (!ToFcbName(FcbToText(wanted), false, &target, &wild)) {
      Report(kFileNotFound);
      return 0xFF;
    }
    // Each rename goes through the file rename, which refuses an existing target.
    const std::string dir = r.DosDir();
    const std::string prefix = std::string(1, static_cast<char>('A' + r.drive)) + ":" + dir + "\\";
    // The first failure stops the loop; files renamed before it keep their new names.
    if (Rename(prefix + FcbToText(f.name), prefix + FcbToText(target)) != kOk) return 0xFF;
  }
  return 0;
}

}  // namespace dos
