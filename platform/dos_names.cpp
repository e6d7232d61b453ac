// DOS names over host names: Shift-JIS path parsing, 8.3 FCB forms, aliases for host names
// that are no 8.3 Shift-JIS names, CP932 <-> UTF-8, case-insensitive lookup through cached
// listings, and paths that never leave their drive's directory.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/machine.h"

namespace dos::internal {
namespace {

bool IsNameByte(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return true;
  if (b >= 'a' && b <= 'z') return true;
  if (b >= '0' && b <= '9') return true;
  if (b >= 0xA1 && b <= 0xDF) return true;  // half-width katakana
  return std::strchr("!#$%&'()-@^_`{}~", b) != nullptr && b != 0;
}

uint8_t Upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b; }

// Copies one part (name or extension) into field, truncating as DOS does; a double-byte
// character that does not fit whole is dropped with the rest, and each one that fits takes
// its canonical code, so that a name works by either code of a character.
bool FillPart(std::string_view part, bool wildcards, char* field, size_t width, bool* wild) {
  size_t at = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(part[i]);
    if (IsLead(b)) {
      if (i + 1 >= part.size() || !IsTrail(static_cast<uint8_t>(part[i + 1]))) return false;
      if (at + 2 <= width) {
        const uint16_t code = CanonicalSjis(b, static_cast<uint8_t>(part[i + 1]));
        field[at++] = static_cast<char>(code >> 8);
        field[at++] = static_cast<char>(code & 0xFF);
      } else {
        at = width;
      }
      ++i;
    } else if (wildcards && b == '*') {
      *wild = true;
      while (at < width) field[at++] = '?';
    } else if (wildcards && b == '?') {
      *wild = true;
      if (at < width) field[at++] = '?';
    } else if (IsNameByte(b)) {
      if (at < width) field[at++] = static_cast<char>(Upper(b));
    } else {
      return false;
    }
  }
  return true;
}

std::string Key(const FcbName& n) { return std::string(n.data(), n.size()); }

// A name is plain when DOS gives it back byte for byte, apart from the case of its letters.
bool PlainDosName(const std::string& host, FcbName* out) {
  std::string sjis;
  if (!Utf8ToSjis(host, &sjis)) return false;
  if (sjis == "." || sjis == "..") return false;
  bool wild = false;
  if (!ToFcbName(sjis, false, out, &wild)) return false;
  std::string upper = sjis;
  for (size_t i = 0; i < upper.size(); ++i) {
    if (IsLead(static_cast<uint8_t>(upper[i]))) {
      ++i;
      continue;
    }
    upper[i] = static_cast<char>(Upper(static_cast<uint8_t>(upper[i])));
  }
  return FcbToText(*out) == upper;
}

uint32_t Fnv1a(std::string_view s, uint32_t salt) {
  uint32_t h = 2166136261u ^ salt;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// The valid name bytes of text (the convertible part of a host name), upper case.
std::string NameBytes(std::string_view host) {
  std::string sjis, kept;
  Utf8ToSjis(host, &sjis);
  for (size_t i = 0; i < sjis.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (IsLead(b) && i + 1 < sjis.size() && IsTrail(static_cast<uint8_t>(sjis[i + 1]))) {
      kept += sjis.substr(i, 2);
      ++i;
    } else if (IsNameByte(b)) {
      kept += static_cast<char>(Upper(b));
    }
  }
  return kept;
}

// Up to width bytes of s without splitting a double-byte character.
std::string Prefix(const std::string& s, size_t width) {
  size_t n = 0;
  while (n < s.size()) {
    const size_t step = IsLead(static_cast<uint8_t>(s[n])) ? 2 : 1;
    if (n + step > width) break;
    n += step;
  }
  return s.substr(0, n);
}

// A stable alias: up to four bytes of the name, '~', three hex digits of a hash of the host
// name, and up to three bytes of its extension. Collisions move the hash on.
FcbName MakeAlias(const std::string& host, const std::unordered_map<std::string, size_t>& taken) {
  const size_t dot = host.rfind('.');
  const bool has_ext = dot != std::string::npos && dot > 0;
  const std::string base = Prefix(NameBytes(has_ext ? host.substr(0, dot) : host), 4);
  const std::string ext = has_ext ? Prefix(NameBytes(host.substr(dot + 1)), 3) : std::string();
  for (uint32_t salt = 0;; ++salt) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%03X", Fnv1a(host, salt) & 0xFFF);
    FcbName n;
    n.fill(' ');
    const std::string name = base + "~" + hex;
    std::memcpy(n.data(), name.data(), name.size());
    std::memcpy(n.data() + 8, ext.data(), ext.size());
    if (!taken.count(Key(n))) return n;
  }
}

bool Inside(const std::string& root, const std::string& real) {
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

// previous: what this process listed there before, whose names stay with their host names.
std::shared_ptr<const Listing> ReadListing(const std::string& root, const std::string& dir, const Listing* previous) {
  auto listing = std::make_shared<Listing>();
  DIR* d = opendir(dir.c_str());
  if (!d) return listing;
  struct Raw {
    std::string host;
    bool directory;
  };
  std::vector<Raw> raw;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = dir + "/" + name;
    bool directory = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (lstat(full.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        // A link is followed only while it stays inside the drive.
        char real[PATH_MAX];
        if (!realpath(full.c_str(), real) || !Inside(root, real) || stat(real, &st) != 0) continue;
      }
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
      directory = S_ISDIR(st.st_mode);
    } else if (e->d_type != DT_DIR && e->d_type != DT_REG) {
      continue;
    }
    raw.push_back({name, directory});
  }
  closedir(d);
  // Host byte order decides who keeps a plain name that two host names share.
  std::sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) { return a.host < b.host; });
  std::vector<bool> placed(raw.size());
  auto& entries = listing->entries;
  entries.reserve(raw.size());
  // A name seen before keeps its DOS name, so that renaming one of two names that differ
  // only in case never hands its DOS name to the other.
  if (previous) {
    std::unordered_map<std::string, FcbName> before;
    for (const Entry& e : previous->entries) before.emplace(e.host, e.name);
    for (size_t i = 0; i < raw.size(); ++i) {
      const auto it = before.find(raw[i].host);
      if (it == before.end() || listing->by_name.count(Key(it->second))) continue;
      listing->by_name.emplace(Key(it->second), entries.size());
      entries.push_back({raw[i].host, it->second, raw[i].directory});
      placed[i] = true;
    }
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    FcbName n;
    if (!placed[i] && PlainDosName(raw[i].host, &n) && !listing->by_name.count(Key(n))) {
      listing->by_name.emplace(Key(n), entries.size());
      entries.push_back({raw[i].host, n, raw[i].directory});
      placed[i] = true;
    }
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (placed[i]) continue;
    const FcbName n = MakeAlias(raw[i].host, listing->by_name);
    listing->by_name.emplace(Key(n), entries.size());
    entries.push_back({raw[i].host, n, raw[i].directory});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::memcmp(a.name.data(), b.name.data(), a.name.size()) < 0;
  });
  listing->by_name.clear();
  for (size_t i = 0; i < entries.size(); ++i) listing->by_name.emplace(Key(entries[i].name), i);
  return listing;
}

struct CacheSlot {
  std::string key;
  dev_t dev;
  ino_t ino;
  timespec mtime, ctime;
  std::shared_ptr<const Listing> listing;
  uint64_t used;
  bool stale;  // this process changed the directory since
};
constexpr size_t kCacheSlots = 16;
std::vector<CacheSlot> g_cache;
uint64_t g_use = 0;

}  // namespace

bool ToFcbName(std::string_view component, bool wildcards, FcbName* out, bool* has_wildcards) {
  out->fill(' ');
  *has_wildcards = false;
  // The extension starts at the first '.' that is not inside a double-byte character.
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < component.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(component[i]);
    if (IsLead(b)) {
      ++i;
    } else if (b == '.') {
      if (dot != std::string_view::npos) return false;
      dot = i;
    }
  }
  const std::string_view name = component.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (name.empty()) return false;
  if (!FillPart(name, wildcards, out->data(), 8, has_wildcards)) return false;
  if (!FillPart(ext, wildcards, out->data() + 8, 3, has_wildcards)) return false;
  return true;
}

std::string FcbToText(const FcbName& name) {
  auto trimmed = [](const char* p, size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
  };
  std::string text = trimmed(name.data(), 8);
  const std::string ext = trimmed(name.data() + 8, 3);
  if (!ext.empty()) text += "." + ext;
  return text;
}

void Canonicalise(FcbName* name) {
  for (size_t i = 0; i < name->size(); ++i) {
    const size_t end = i < 8 ? 8 : 11;
    const uint8_t b = static_cast<uint8_t>((*name)[i]);
    if (!IsLead(b) || i + 1 >= end || !IsTrail(static_cast<uint8_t>((*name)[i + 1]))) continue;
    const uint16_t code = CanonicalSjis(b, static_cast<uint8_t>((*name)[i + 1]));
    (*name)[i] = static_cast<char>(code >> 8);
    (*name)[++i] = static_cast<char>(code & 0xFF);
  }
}

Device DeviceOf(const FcbName& name) {
  const std::string_view base(name.data(), 8);
  if (base == "CON     ") return Device::kConsole;
  if (base == "NUL     " || base == "PRN     " || base == "AUX     ") return Device::kNull;
  return Device::kNone;
}

bool FcbMatch(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}


const Entry* Listing::Find(const FcbName& n) const {
  auto it = by_name.find(Key(n));
  return it == by_name.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<const Listing> ListDirectory(const std::string& root, const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return std::make_shared<Listing>();
  const std::string key = root + '\0' + dir;
  for (auto& slot : g_cache) {
    if (slot.key != key) continue;
    if (!slot.stale && slot.dev == st.st_dev && slot.ino == st.st_ino && SameTime(slot.mtime, st.st_mtim) &&
        SameTime(slot.ctime, st.st_ctim)) {
      slot.used = ++g_use;
      return slot.listing;
    }
    slot.listing = ReadListing(root, dir, slot.listing.get());
    slot.stale = false;
    slot.dev = st.st_dev;
    slot.ino = st.st_ino;
    slot.mtime = st.st_mtim;
    slot.ctime = st.st_ctim;
    slot.used = ++g_use;
    return slot.listing;
  }
  if (g_cache.size() == kCacheSlots) {
    auto oldest = std::min_element(g_cache.begin(), g_cache.end(),
                                   [](const CacheSlot& a, const CacheSlot& b) { return a.used < b.used; });
    g_cache.erase(oldest);
  }
  g_cache.push_back({key, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, ReadListing(root, dir, nullptr), ++g_use, false});
  return g_cache.back().listing;
}

namespace {

// Whether a cache slot's key (root, zero, directory) names directory dir.
bool SlotOf(const CacheSlot& s, const std::string& dir) {
  return s.key.size() > dir.size() && s.key.compare(s.key.size() - dir.size(), dir.size(), dir) == 0 &&
         s.key[s.key.size() - dir.size() - 1] == '\0';
}

}  // namespace

// The listing stays for the names it gave; the next look reads the directory again.
void Forget(const std::string& dir) {
  for (CacheSlot& s : g_cache)
    if (SlotOf(s, dir)) s.stale = true;
}

void ForgetRemoved(const std::string& dir, const std::string& host_name, const struct stat& before) {
  struct stat now {};
  const bool stated = stat(dir.c_str(), &now) == 0;
  for (CacheSlot& s : g_cache) {
    if (!SlotOf(s, dir)) continue;
    const bool current = stated && !s.stale && s.dev == before.st_dev && s.ino == before.st_ino &&
                         SameTime(s.mtime, before.st_mtim) && SameTime(s.ctime, before.st_ctim);
    if (!current) {
      s.stale = true;
      continue;
    }
    // What reading the directory again would give: every entry left was seen before, so each
    // keeps its DOS name, and the order by DOS name stays.
    auto listing = std::make_shared<Listing>();
    listing->entries.reserve(s.listing->entries.size());
    for (const Entry& e : s.listing->entries)
      if (e.host != host_name) listing->entries.push_back(e);
    for (size_t i = 0; i < listing->entries.size(); ++i) listing->by_name.emplace(Key(listing->entries[i].name), i);
    s.listing = std::move(listing);
    s.mtime = now.st_mtim;
    s.ctime = now.st_ctim;
  }
}

std::string Resolved::HostPath() const {
  if (!named) return dir_host;
  return dir_host + "/" + (entry ? entry->host : NewHostName());
}

std::string Resolved::NewHostName() const {
  std::string utf8;
  if (!SjisToUtf8(FcbToText(name), &utf8)) return std::string();
  return utf8;
}

std::string Resolved::DosDir() const {
  std::string s;
  for (const FcbName& d : dirs) s += "\\" + FcbToText(d);
  return s;
}

Error Resolve(std::string_view path, unsigned flags, Resolved* out) {
  *out = Resolved{};
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return Report(kPathNotFound);
  const machine::DosState& ds = machine::Get().dos;
  uint8_t drive = ds.current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    const uint8_t letter = Upper(static_cast<uint8_t>(path[0]));
    if (letter < 'A' || letter > 'Z') return Report(kInvalidDrive);
    drive = static_cast<uint8_t>(letter - 'A');
    path.remove_prefix(2);
  }
  if (Error e = CheckDrive(drive, flags & kForWriting)) return e;
  out->drive = drive;

  // The components as written, the current directory first for a relative path.
  std::vector<std::string_view> parts;
  auto split = [&parts](std::string_view s) {
    size_t start = 0, i = 0;
    while (i < s.size()) {
      if (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) {
        i += 2;  // a double-byte character, whatever its second byte
        continue;
      }
      if (s[i] == '\\' || s[i] == '/') {
        parts.push_back(s.substr(start, i - start));
        start = i + 1;
      }
      ++i;
    }
    parts.push_back(s.substr(start));
  };
  const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::vector<std::string_view> base;
  if (!absolute && ds.current_dir[drive][0]) {
    split(std::string_view(ds.current_dir[drive], strnlen(ds.current_dir[drive], machine::kCurrentDirBytes)));
    base = parts;
    parts.clear();
  }
  split(absolute ? path.substr(1) : path);
  // A path of only the drive (or of only "\") names the directory itself.
  if (parts.size() == 1 && parts[0].empty()) parts.clear();

  std::vector<FcbName> comps;
  for (std::string_view part : base) {
    FcbName n;
    bool wild = false;
    if (!ToFcbName(part, false, &n, &wild)) return Report(kPathNotFound);
    comps.push_back(n);
  }
  bool named = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    named = false;
    if (part == ".") continue;
    if (part == "..") {
      if (comps.empty()) return Report(kPathNotFound);  // it would leave the drive
      comps.pop_back();
      continue;
    }
    if (part.empty()) {
      if (last) break;  // a trailing backslash
      return Report(kPathNotFound);
    }
    FcbName n;
    bool wild = false;
    if (!ToFcbName(part, last && (flags & kWildcards), &n, &wild))
      return Report(last && !(flags & kCreateName) ? kFileNotFound : kPathNotFound);
    comps.push_back(n);
    named = true;
    out->wildcards = wild;
  }

  if (named) {
    out->name = comps.back();
    comps.pop_back();
  }
  out->named = named;
  out->dirs = comps;
  if (out->DosDir().size() > 63) return Report(kPathNotFound);

  const std::string& root = DriveRoot(drive);
  std::string host = root;
  for (const FcbName& d : comps) {
    auto listing = ListDirectory(root, host);
    const Entry* e = listing->Find(d);
    if (!e || !e->directory) return Report(kPathNotFound);
    host += "/" + e->host;
  }
  out->dir_host = host;
  if (named && !out->wildcards) {
    out->listing = ListDirectory(root, host);
    out->entry = out->listing->Find(out->name);
  }
  return Report(kOk);
}

}  // namespace dos::internal
