// The internal commands on files and directories: DIR, TYPE, COPY, DEL, REN, MD and RD. All
// of them work through DOS, so that devices, drives and Shift-JIS names are DOS's.
#include <cstdio>

#include "platform/command_internal.h"
#include "platform/machine.h"

namespace command::internal {
namespace {

using dos::internal::FcbName;

constexpr char kCtrlZ = '\x1A';

// Arguments and switches of a command line: "/W", "/p" and "DIR*.TXT/W" forms.
struct Parsed {
  std::vector<std::string> args;
  std::string switches;  // upper-case letters
};

// Parses rest; a switch not in known is said ("Invalid switch - /X") and answers false.
bool ParseLine(std::string_view rest, std::string_view known, Parsed* out) {
  for (const std::string& word : SplitArgs(rest)) {
    std::string_view w = word;
    size_t slash = 0;
    while ((slash = w.find('/')) != std::string_view::npos) {
      if (slash > 0) out->args.emplace_back(w.substr(0, slash));
      const char sw = slash + 1 < w.size() ? Upper(w[slash + 1]) : '\0';
      if (known.find(sw) == std::string_view::npos || sw == '\0') {
        PrintLine("Invalid switch - /" + std::string(1, sw));
        return false;
      }
      out->switches += sw;
      w.remove_prefix(slash + 2);
    }
    if (!w.empty()) out->args.emplace_back(w);
  }
  return true;
}

bool Has(const Parsed& p, char sw) { return p.switches.find(sw) != std::string::npos; }

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The pattern that a file argument stands for: a drive or directory means all its files.
std::string FilesOf(const std::string& pattern) {
  if (pattern.empty()) return "*.*";
  if (pattern.back() == '\\' || pattern.back() == ':') return pattern + "*.*";
  if (!HasWildcards(pattern) && IsDirectory(pattern)) return pattern + "\\*.*";
  return pattern;
}

// The name that a REN or COPY target pattern gives an entry: each '?' (and what '*' stands
// for) takes the entry's byte there, a double-byte character of the entry whole; a half of one
// is left out.
std::string ApplyPattern(const std::string& name, std::string_view pattern) {
  FcbName from{}, pat{};
  bool wild = false;
  if (!dos::internal::ToFcbName(name, false, &from, &wild) || !dos::internal::ToFcbName(pattern, true, &pat, &wild))
    return std::string(pattern);
  FcbName out = pat;
  for (size_t field = 0; field < 11; field = field == 0 ? 8 : 11) {
    const size_t end = field == 0 ? 8 : 11;
    for (size_t i = field; i < end; ++i) {
      const bool pair = IsLead(static_cast<uint8_t>(from[i])) && i + 1 < end;
      if (pair && pat[i] == '?') {
        out[i] = from[i];
        out[i + 1] = from[i + 1];
        ++i;
      } else if (pair && pat[i + 1] == '?') {
        out[i + 1] = ' ';
        ++i;
      } else if (pat[i] == '?') {
        out[i] = from[i];
      }
    }
    // Blanks inside a field close it up.
    std::string kept;
    for (size_t i = field; i < end; ++i)
      if (out[i] != ' ') kept += out[i];
    for (size_t i = field; i < end; ++i) out[i] = i - field < kept.size() ? kept[i - field] : ' ';
  }
  return dos::internal::FcbToText(out);
}

// The host entry that a path names, or "" (a device, nothing there).
std::string HostEntry(const std::string& path) {
  dos::internal::Resolved r;
  if (dos::internal::Resolve(path, 0, &r) != dos::kOk || !r.entry) return {};
  return r.HostPath();
}

// --- DIR -----------------------------------------------------------------------------------

std::string DateText(uint16_t date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u", (date >> 5) & 15u, date & 31u, (1980u + (date >> 9)) % 100);
  return buf;
}

std::string TimeText(uint16_t time) {
  const unsigned hour = time >> 11;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2u:%02u%c", (hour + 11) % 12 + 1, (time >> 5) & 63u, hour < 12 ? 'a' : 'p');
  return buf;
}

// "NAME     EXT" of a found name ("." and ".." as they stand).
std::string Columns(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (name[0] == '.' || dot == std::string::npos) return Pad(name, 12, false);
  return Pad(name.substr(0, dot), 8, false) + " " + Pad(name.substr(dot + 1), 3, false);
}

}  // namespace

void Dir(Interp& in, std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "WP", &p)) return;
  if (p.args.size() > 1) return PrintLine("Too many parameters - " + p.args[1]);
  std::string pattern = FilesOf(p.args.empty() ? std::string() : p.args[0]);
  // A name without an extension lists every extension of it.
  if (BaseName(pattern).find('.') == std::string_view::npos) pattern += ".*";
  dos::internal::Resolved r;
  if (dos::Error e = dos::internal::Resolve(pattern, dos::internal::kWildcards, &r)) return PrintLine(Message(e));
  const std::string drive(1, static_cast<char>('A' + r.drive));
  const std::string directory = drive + ":" + (r.dirs.empty() ? "\\" : r.DosDir());
  PrintLine("");
  PrintLine(" Volume in drive " + drive + " has no label");
  PrintLine(" Directory of " + directory);
  PrintLine("");
  dos::Error error = dos::kOk;
  const std::vector<Found> found = FindAll(pattern, dos::kDirectory, &error);
  if (found.empty()) return PrintLine(error == dos::kNoMoreFiles ? "File not found" : Message(error));
  const int page = (machine::Get().dos.function_key_line ? 24 : 25) - 2;
  int lines = 0;
  auto line_done = [&] {
    if (Has(p, 'P') && ++lines % page == 0) {
      Pause(in);
      PrintLine("(continuing " + directory + ")");
    }
  };
  uint64_t bytes = 0;
  for (size_t i = 0; i < found.size() && !in.terminated; ++i) {
    const Found& f = found[i];
    const bool dir = f.attributes & dos::kDirectory;
    if (!dir) bytes += f.size;
    if (Has(p, 'W')) {
      const std::string shown = dir ? "[" + f.name + "]" : f.name;
      const bool last_column = i % 5 == 4 || i + 1 == found.size();
      Print(last_column ? shown + "\r\n" : Pad(shown, 16, false));
      if (last_column) line_done();
      continue;
    }
    PrintLine(Columns(f.name) + (dir ? " <DIR>    " : Number(f.size, 10)) + " " + DateText(f.date) + "  " + TimeText(f.time));
    line_done();
  }
  PrintLine(Number(found.size(), 9) + " file(s)" + Number(bytes, 11) + " bytes");
  const dos::FreeSpace fs = dos::GetFreeSpace(static_cast<uint8_t>(r.drive + 1));
  if (fs.sectors_per_cluster != 0xFFFF)
    PrintLine(std::string(17, ' ') +
              Number(uint64_t{fs.sectors_per_cluster} * fs.bytes_per_sector * fs.free_clusters, 11) + " bytes free");
}

// --- TYPE ----------------------------------------------------------------------------------

void Type(std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "", &p)) return;
  if (p.args.empty()) return PrintLine("Required parameter missing");
  if (HasWildcards(p.args[0])) return PrintLine("Invalid filename or file not found");
  uint16_t h = 0;
  if (dos::Error e = dos::Open(p.args[0], dos::kOpenRead, &h)) return PrintLine(Message(e));
  char buf[4096];
  uint16_t done = 0;
  g_break = false;
  while (!g_break && dos::Read(h, buf, sizeof buf, &done) == dos::kOk && done > 0) {
    const std::string_view text(buf, done);
    const size_t eof = text.find(kCtrlZ);
    Print(text.substr(0, eof));
    if (eof != std::string_view::npos) break;
  }
  dos::Close(h);
}

// --- COPY ----------------------------------------------------------------------------------

namespace {

// Appends what from holds to out: a file, or a device (the console up to CTRL+Z); ascii
// stops at the first CTRL+Z. False when from cannot be opened or out fills up.
bool AppendFrom(const std::string& from, bool ascii, uint16_t out, bool* full) {
  uint16_t in = 0;
  if (dos::Open(from, dos::kOpenRead, &in) != dos::kOk) return false;
  ascii = ascii || DeviceOf(from) != dos::internal::Device::kNone;
  char buf[8192];
  uint16_t done = 0, written = 0;
  while (!*full && !g_break && dos::Read(in, buf, sizeof buf, &done) == dos::kOk && done > 0) {
    std::string_view data(buf, done);
    const size_t eof = ascii ? data.find(kCtrlZ) : std::string_view::npos;
    data = data.substr(0, eof);
    *full = dos::Write(out, data.data(), static_cast<uint16_t>(data.size()), &written) != dos::kOk || written != data.size();
    if (eof != std::string_view::npos) break;
  }
  dos::Close(in);
  return true;
}

// Copies sources, one after another, into to; ascii ends the copy with a CTRL+Z. A source
// that is to itself is appended to when it comes first. Answers a failure's message or "".
std::string CopyInto(const std::vector<std::string>& sources, const std::string& to, bool ascii) {
  const std::string target = HostEntry(to);
  bool append = false;
  std::vector<std::string> from;
  for (size_t i = 0; i < sources.size(); ++i) {
    const bool same = !target.empty() && HostEntry(sources[i]) == target;
    if (!same) {
      from.push_back(sources[i]);
    } else if (i == 0 && sources.size() > 1) {
      append = true;
    } else {
      PrintLine(sources.size() > 1 ? "Content of destination lost before copying" : "File cannot be copied onto itself");
      if (sources.size() == 1) return "-";
    }
  }
  uint16_t out = 0;
  if (append) {
    if (dos::Open(to, dos::kOpenReadWrite, &out) != dos::kOk) return "File creation error";
    // What was there stays, up to its CTRL+Z.
    uint32_t size = 0, at = 0;
    dos::Seek(out, dos::kSeekEnd, 0, &size);
    char last = 0;
    uint16_t got = 0;
    if (size > 0 && dos::Seek(out, dos::kSeekSet, static_cast<int32_t>(size - 1), &at) == dos::kOk &&
        dos::Read(out, &last, 1, &got) == dos::kOk && got == 1 && last == kCtrlZ)
      dos::Seek(out, dos::kSeekSet, static_cast<int32_t>(size - 1), &at);
  } else if (dos::Error e = dos::Create(to, 0, &out)) {
    return e == dos::kInvalidDrive ? Message(e) : "File creation error";
  }
  g_break = false;
  bool full = false;
  for (const std::string& f : from) AppendFrom(f, ascii, out, &full);
  uint16_t written = 0;
  if (ascii && !full && !g_break) full = dos::Write(out, &kCtrlZ, 1, &written) != dos::kOk || written != 1;
  // A plain copy keeps the file's time.
  uint16_t in = 0, time = 0, date = 0;
  if (!ascii && from.size() == 1 && !append && dos::Open(from[0], dos::kOpenRead, &in) == dos::kOk) {
    if (dos::GetFileTime(in, &time, &date) == dos::kOk) dos::SetFileTime(out, time, date);
    dos::Close(in);
  }
  dos::Close(out);
  if (g_break || full) {
    if (!append && DeviceOf(to) == dos::internal::Device::kNone) dos::Delete(to);
    return g_break ? "-" : "Insufficient disk space";
  }
  return "";
}

// Where a source goes: into a directory under its own name, or named by a target pattern.
std::string TargetFor(const std::string& name, const std::string& to) {
  if (to.empty()) return name;
  if (to.back() == '\\' || to.back() == ':') return to + name;
  if (HasWildcards(BaseName(to))) return std::string(DirPart(to)) + ApplyPattern(name, BaseName(to));
  if (IsDirectory(to)) return to + "\\" + name;
  return to;
}

}  // namespace

void Copy(std::string_view rest) {
  // "A + B" is "A+B".
  std::string line(rest);
  for (size_t at; (at = line.find(" +")) != std::string::npos || (at = line.find("+ ")) != std::string::npos;)
    line.erase(line[at] == ' ' ? at : at + 1, 1);
  Parsed p;
  if (!ParseLine(line, "ABV", &p)) return;
  if (p.args.empty()) return PrintLine("Required parameter missing");
  if (p.args.size() > 2) return PrintLine("Too many parameters - " + p.args[2]);
  std::vector<std::string> parts;
  for (std::string_view s = p.args[0]; !s.empty();) {
    size_t plus = 0;
    while (plus < s.size() && s[plus] != '+') plus += IsLead(static_cast<uint8_t>(s[plus])) && plus + 1 < s.size() ? 2 : 1;
    plus = std::min(plus, s.size());
    if (plus > 0) parts.emplace_back(s.substr(0, plus));
    s.remove_prefix(std::min(plus + 1, s.size()));
  }
  std::string to = p.args.size() > 1 ? p.args[1] : std::string();
  const bool joined = parts.size() > 1;
  int copied = 0;
  auto report = [&](const std::string& failure) {
    if (!failure.empty() && failure != "-") PrintLine(failure);
    if (failure.empty()) ++copied;
  };
  // Each source's files, as find gives them; a name without wildcards stands as it is.
  std::vector<std::vector<std::string>> files;
  bool any = false;
  for (const std::string& part : parts) {
    files.emplace_back();
    const std::string pattern = FilesOf(part);
    if (!HasWildcards(pattern)) {
      files.back().push_back(part);
      any = any || IsFile(part) || DeviceOf(part) != dos::internal::Device::kNone;
      continue;
    }
    for (const Found& f : FindAll(pattern, 0)) files.back().push_back(std::string(DirPart(pattern)) + f.name);
    any = any || !files.back().empty();
  }
  const bool wild = HasWildcards(FilesOf(parts[0]));
  if (!any) {
    PrintLine("File not found");
  } else if (!joined && !(wild && !to.empty() && !HasWildcards(to) && !IsDirectory(to) && to.back() != '\\' &&
                          to.back() != ':')) {
    // One file, or each file of a pattern, on its own.
    for (const std::string& f : files[0]) {
      // Text typed at the console ends with its CTRL+Z.
      const bool ascii = Has(p, 'A') || DeviceOf(f) == dos::internal::Device::kConsole;
      if (wild) PrintLine(UpperText(f));
      if (!wild && !IsFile(f) && DeviceOf(f) == dos::internal::Device::kNone) {
        report("File not found");
        continue;
      }
      const std::string failure = CopyInto({f}, TargetFor(std::string(BaseName(f)), to), ascii);
      report(failure);
      if (failure == "-") break;
    }
  } else {
    // Everything into one file: the first source when no target is named.
    const bool ascii = !Has(p, 'B');
    std::vector<std::string> sources;
    for (const auto& group : files)
      for (const std::string& f : group)
        if (IsFile(f) || DeviceOf(f) != dos::internal::Device::kNone) {
          PrintLine(UpperText(f));
          sources.push_back(f);
        }
    if (to.empty()) to = sources.front();
    else if (IsDirectory(to) || to.back() == '\\' || to.back() == ':') to = TargetFor(std::string(BaseName(sources.front())), to);
    report(CopyInto(sources, to, ascii));
  }
  PrintLine(Number(static_cast<uint64_t>(copied), 9) + " file(s) copied");
}

// --- DEL, REN, MD, RD ----------------------------------------------------------------------

void Delete(std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "P", &p)) return;
  if (p.args.empty()) return PrintLine("Required parameter missing");
  if (p.args.size() > 1) return PrintLine("Too many parameters - " + p.args[1]);
  const std::string pattern = FilesOf(p.args[0]);
  dos::internal::Resolved r;
  if (dos::Error e = dos::internal::Resolve(pattern, dos::internal::kWildcards, &r)) return PrintLine(Message(e));
  if (r.named && dos::internal::DeviceOf(r.name) != dos::internal::Device::kNone) return PrintLine("Access denied");
  dos::Error error = dos::kOk;
  const std::vector<Found> found = FindAll(pattern, 0, &error);
  if (found.empty()) return PrintLine(error == dos::kNoMoreFiles ? "File not found" : Message(error));
  const bool all = r.named && std::string_view(r.name.data(), r.name.size()) == "???????????";
  if (all && !Has(p, 'P')) {
    PrintLine("All files in directory will be deleted!");
    Print("Are you sure (Y/N)?");
    std::string answer;
    if (!ReadLine(&answer) || Upper(Trim(answer).empty() ? 'N' : Trim(answer)[0]) != 'Y') return;
  }
  for (const Found& f : found) {
    const std::string path = std::string(DirPart(pattern)) + f.name;
    if (Has(p, 'P') && !AskYesNo(UpperText(path) + ",    Delete (Y/N)?")) continue;
    if (dos::Delete(path) != dos::kOk) PrintLine("Access denied");
  }
}

void Rename(std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "", &p)) return;
  if (p.args.size() < 2) return PrintLine("Required parameter missing");
  if (p.args.size() > 2) return PrintLine("Too many parameters - " + p.args[2]);
  const std::string& to = p.args[1];
  if (BaseName(to).size() != to.size()) return PrintLine("Invalid parameter");
  dos::Error error = dos::kOk;
  const std::vector<Found> found = FindAll(p.args[0], 0, &error);
  if (found.empty()) return PrintLine(error == dos::kNoMoreFiles ? "Duplicate file name or file not found" : Message(error));
  const std::string dir(DirPart(p.args[0]));
  for (const Found& f : found)
    if (dos::Rename(dir + f.name, dir + ApplyPattern(f.name, to)) != dos::kOk)
      PrintLine("Duplicate file name or file not found");
}

void MakeDir(std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "", &p)) return;
  if (p.args.empty()) return PrintLine("Required parameter missing");
  if (dos::Error e = dos::MakeDir(p.args[0])) PrintLine(e == dos::kInvalidDrive ? Message(e) : "Unable to create directory");
}

void RemoveDir(std::string_view rest) {
  Parsed p;
  if (!ParseLine(rest, "", &p)) return;
  if (p.args.empty()) return PrintLine("Required parameter missing");
  const dos::Error e = dos::RemoveDir(p.args[0]);
  if (e == dos::kRemoveCurrentDir) return PrintLine("Attempt to remove current directory - " + p.args[0]);
  if (e == dos::kInvalidDrive) return PrintLine(Message(e));
  if (e != dos::kOk) PrintLine("Invalid path, not directory, or directory not empty");
}

}  // namespace command::internal
