#include "core/settings_file.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/window_hooks.h"

namespace {

constexpr char kIniBackupName[] = "NAVORA.BAK";
constexpr int kNoByte = -2;  // nothing read ahead

// Lines of a text stream without their line end; a line longer than kIniMaxLine comes as
// pieces of that length.
struct LineReader {
  crt::Stream stream;
  int ahead = kNoByte;  // the first byte of the next piece
};

bool ReadLine(LineReader& r, std::string* line) {
  line->clear();
  int c = r.ahead != kNoByte ? std::exchange(r.ahead, kNoByte) : crt::Getc(r.stream);
  if (c == crt::kEof) return false;
  for (; c != crt::kEof && c != '\n'; c = crt::Getc(r.stream)) {
    line->push_back(static_cast<char>(c));
    if (line->size() < kIniMaxLine) continue;
    // A line end right behind a full piece is that line's own.
    const int next = crt::Getc(r.stream);
    if (next != '\n' && next != crt::kEof) r.ahead = next;
    break;
  }
  return true;
}

// Every test on a line is made after its leading blanks and TABs.
std::string_view Text(std::string_view line) {
  const size_t at = line.find_first_not_of(" \t");
  return at == std::string_view::npos ? std::string_view{} : line.substr(at);
}

bool IsHeader(std::string_view line) { return Text(line).starts_with('['); }

std::string Header(std::string_view name) { return "[" + std::string(name) + "]"; }

// The one reading of a key line, for both readers: the line (after its leading blanks) begins
// with the key as a whole word, followed by "=", a blank or a TAB, and the value is what
// follows every "=", blank and TAB after it. An empty key takes any line.
bool KeyLineValue(std::string_view text, std::string_view key, std::string_view* value) {
  if (!key.empty()) {
    if (text.size() <= key.size() || !text.starts_with(key)) return false;
    const char after = text[key.size()];
    if (after != '=' && after != ' ' && after != '\t') return false;
  }
  const size_t at = text.find_first_not_of("= \t", key.size());
  *value = at == std::string_view::npos ? std::string_view{} : text.substr(at);
  return true;
}

// value into out when it fits whole: 0; else out empty and -1.
int32_t CopyOut(std::string_view value, char* out, size_t out_size) {
  if (value.size() >= out_size) {
    if (out_size > 0) out[0] = 0;
    return -1;
  }
  value.copy(out, value.size());  // an empty value may have no data at all
  out[value.size()] = 0;
  return 0;
}

// A file that a save left only under its .BAK name is read there.
crt::Stream OpenForReading(const std::string& path, const std::string& backup) {
  const crt::Stream s = crt::Open(path, "r");
  return s != crt::Stream::kNone ? s : crt::Open(backup, "r");
}

int32_t ShellPathFromSettings(char* out, size_t out_size) {
  return ReadIniValue("SYSTEM", "SHELLPATH", out, out_size);
}

ShellPathCall g_shell_path = ShellPathFromSettings;
IniSaveCalls g_save = kDosSaveCalls;

struct IniCache {
  bool loaded = false;
  bool writable = false;  // false after a load that failed on a file that is there
  std::vector<std::string> lines;
  std::string path;    // the file SaveIniFile writes
  size_t name_at = 0;  // where its name begins in path
};

IniCache g_cache;

bool Changeable() { return g_cache.loaded && g_cache.writable; }

bool Missing(const std::string& path) {
  uint8_t attributes = 0;
  return dos::GetAttributes(path, &attributes) == dos::kFileNotFound;
}

// A file's name with another extension, in its directory.
std::string Sibling(std::string_view dir, std::string_view name, std::string_view extension) {
  const size_t dot = name.rfind('.');
  return std::string(dir) + std::string(name.substr(0, dot)) + std::string(extension);
}

std::string Sibling(std::string_view extension) {
  const std::string_view path = g_cache.path;
  return Sibling(path.substr(0, g_cache.name_at), path.substr(g_cache.name_at), extension);
}

// The cached header line of name, or -1.
int FindHeader(std::string_view name) {
  const std::string header = Header(name);
  for (size_t i = 0; i < g_cache.lines.size(); ++i)
    if (Text(g_cache.lines[i]) == header) return static_cast<int>(i);
  return -1;
}

// The lines after a header up to an empty line or the next header.
int BodyLength(int header) {
  int n = 0;
  for (size_t i = static_cast<size_t>(header) + 1; i < g_cache.lines.size(); ++i, ++n)
    if (Text(g_cache.lines[i]).empty() || IsHeader(g_cache.lines[i])) break;
  return n;
}

// The body line of section that has key, or -1.
int FindKeyLine(std::string_view section, std::string_view key) {
  const int header = FindHeader(section);
  if (header < 0) return -1;
  const int n = BodyLength(header);
  std::string_view value;
  for (int i = header + 1; i <= header + n; ++i)
    if (KeyLineValue(Text(g_cache.lines[i]), key, &value)) return i;
  return -1;
}

}  // namespace

int32_t ReadIniValue(std::string_view section, std::string_view key, char* out, size_t out_size) {
  const char* prefix = crt::Getenv("NVR_INI");
  const std::string dir = prefix ? prefix : "";
  const crt::Stream s = OpenForReading(dir + kIniFileName, dir + kIniBackupName);
  if (s == crt::Stream::kNone) return -1;
  if (out_size > 0) out[0] = 0;
  LineReader reader{s};
  std::string line;
  const std::string header = Header(section);
  // Without a section every line but the first is a candidate, headers included. In a
  // section an empty key names the line right after the header, unless that is empty or a
  // header: the section then has no lines.
  bool in_section = section.empty(), after_header = false;
  if (section.empty()) ReadLine(reader, &line);
  int32_t answer = -1;
  while (ReadLine(reader, &line)) {
    const std::string_view text = Text(line);
    const bool candidate = section.empty() || (in_section && (!key.empty() || (after_header && !text.empty() && !text.starts_with('['))));
    std::string_view value;
    if (candidate && KeyLineValue(text, key, &value)) {
      answer = CopyOut(value, out, out_size);
      break;
    }
    // A header ends the section; the same section may come again further on.
    after_header = false;
    if (!section.empty() && (!in_section || text.starts_with('['))) after_header = in_section = text == header;
  }
  crt::Close(s);
  return answer;
}

void SetShellPathCall(ShellPathCall call) { g_shell_path = call ? call : ShellPathFromSettings; }

void SetIniSaveCalls(const IniSaveCalls& calls) { g_save = calls; }

int32_t LoadIniFile(std::string_view name, int* section_count) {
  FreeIniFile();
  if (section_count) *section_count = 0;
  char dir[kIniPathSize];
  if (g_shell_path(dir, sizeof dir) != 0) dir[0] = 0;
  g_cache.loaded = true;
  g_cache.path = std::string(dir) + std::string(name);
  g_cache.name_at = std::strlen(dir);
  const crt::Stream s = OpenForReading(g_cache.path, Sibling(".BAK"));
  if (s == crt::Stream::kNone) {
    // The empty cache stays loaded. Only when there is no file at all may the first change
    // create one; a file that is there but did not open (no free handle, a directory of that
    // name) must never be replaced by the empty cache.
    g_cache.writable = Missing(g_cache.path) && Missing(Sibling(".BAK"));
    winsys::MessageBox("", ("NOT FOUND " + g_cache.path).c_str(), nullptr, 0, winsys::MB_OK);
    return -1;
  }
  g_cache.writable = true;
  LineReader reader{s};
  std::string line;
  while (ReadLine(reader, &line)) {
    if (section_count && IsHeader(line)) ++*section_count;
    g_cache.lines.push_back(line);
  }
  crt::Close(s);
  return 0;
}

int32_t ListIniSections(const char** out, int capacity) {
  if (!g_cache.loaded) return -1;
  int n = 0;
  for (const std::string& line : g_cache.lines)
    if (IsHeader(line) && n < capacity) out[n++] = Text(line).data();
  return n;
}

int32_t FindIniSection(std::string_view name, int* first, int* count) {
  if (!g_cache.loaded) return -1;
  const int header = FindHeader(name);
  if (header < 0) return 1;
  *first = header + 1;
  *count = BodyLength(header);
  return 0;
}

std::string_view GetIniStoredLine(int index) {
  if (!g_cache.loaded || index < 0 || static_cast<size_t>(index) >= g_cache.lines.size()) return {};
  return g_cache.lines[static_cast<size_t>(index)];
}

std::string_view GetIniLine(int index) { return Text(GetIniStoredLine(index)); }

int32_t GetIniValue(std::string_view section, std::string_view key, char* out, size_t out_size) {
  if (out_size > 0) out[0] = 0;
  if (!g_cache.loaded) return -1;
  const int i = FindKeyLine(section, key);
  std::string_view value;
  if (i < 0 || !KeyLineValue(Text(g_cache.lines[i]), key, &value)) return -1;
  return CopyOut(value, out, out_size);
}

int32_t SetIniValue(std::string_view section, std::string_view key, std::string_view value) {
  // An empty key would name the section's first line, whatever its key.
  if (!Changeable() || key.empty()) return -1;
  const std::string line = std::string(key) + "=" + std::string(value);
  const int i = FindKeyLine(section, key);
  if (i < 0) {
    const char* lines[] = {line.c_str()};
    return WriteIniSection(section, lines, 1, kIniAppend);
  }
  // The replaced line keeps its indentation.
  std::string& old = g_cache.lines[i];
  old.replace(old.size() - Text(old).size(), std::string::npos, line);
  return SaveIniFile();
}

int32_t WriteIniSection(std::string_view name, const char* const* lines, int count, int mode) {
  if (!Changeable() || count < 0 || (mode != kIniReplace && mode != kIniAppend)) return -1;
  std::vector<std::string>& cache = g_cache.lines;
  const int header = FindHeader(name);
  if (header < 0) {
    cache.emplace_back();
    cache.push_back(Header(name));
    cache.insert(cache.end(), lines, lines + count);
    return SaveIniFile();
  }
  const auto body = cache.begin() + header + 1;
  const int length = BodyLength(header);
  auto at = body + length;
  if (mode == kIniReplace) at = cache.erase(body, at);
  cache.insert(at, lines, lines + count);
  return SaveIniFile();
}

int32_t DeleteIniSection(std::string_view name) {
  if (!Changeable()) return -1;
  const int header = FindHeader(name);
  if (header < 0) return 1;
  std::vector<std::string>& cache = g_cache.lines;
  auto end = cache.begin() + header + 1;
  while (end != cache.end() && !IsHeader(*end)) ++end;
  cache.erase(cache.begin() + header, end);
  return SaveIniFile();
}

int32_t SaveIniFile() {
  if (!Changeable()) return -1;
  std::string text;
  for (const std::string& line : g_cache.lines) text += line + "\n";
  const std::string_view path = g_cache.path;
  return ReplaceIniText(path.substr(0, g_cache.name_at), path.substr(g_cache.name_at), text);
}

int32_t ReplaceIniText(std::string_view dir, std::string_view name, std::string_view text) {
  const std::string path = std::string(dir) + std::string(name);
  const std::string temp = Sibling(dir, name, ".$$$"), backup = Sibling(dir, name, ".BAK");
  const crt::Stream s = g_save.open(temp, "w");
  if (s == crt::Stream::kNone) return -1;
  const bool written = g_save.write(text.data(), 1, text.size(), s) == text.size();
  if (g_save.close(s) != 0 || !written) {
    g_save.remove(temp);
    return -1;
  }
  // Until the new file stands under the name, the old one stays under it or under .BAK.
  uint8_t attributes = 0;
  const bool present = dos::GetAttributes(path, &attributes) == dos::kOk;
  if (present) {
    const dos::Error e = g_save.remove(backup);
    if ((e != dos::kOk && e != dos::kFileNotFound) || g_save.rename(path, backup) != dos::kOk) {
      g_save.remove(temp);
      return -1;
    }
  }
  if (g_save.rename(temp, path) != dos::kOk) {
    if (present) g_save.rename(backup, path);
    g_save.remove(temp);
    return -1;
  }
  const dos::Error e = g_save.remove(backup);
  return e == dos::kOk || e == dos::kFileNotFound ? 0 : -1;
}

void FreeIniFile() { g_cache = IniCache{}; }

void SplitKeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  const size_t eq = line.find('=');
  *key = line.substr(0, eq);
  *value = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}
