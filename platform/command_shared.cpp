// What the interpreter's sources share: text rules, the line's streams and entries.
#include <algorithm>
#include <cstring>

#include "platform/command_internal.h"
#include "platform/dos_keyboard.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace command::internal {

// --- Text ----------------------------------------------------------------------------------

std::string UpperText(std::string_view s) {
  std::string out;
  // A double-byte character is copied whole: its second byte can equal a lower-case letter, and
  // raising that would turn it into another character. A lead byte at the very end has no partner
  // and goes through alone.
  for (size_t i = 0; i < s.size(); ++i) {
    out += Upper(s[i]);
    if (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) out += s[++i];
  }
  return out;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Gives the longest front part of at most kMaxLine bytes that splits no double-byte character.
// With one byte of room left and a pair next, the cut falls before the pair, so the result can be
// one byte short of the limit.
std::string_view CutLine(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t width = (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + width > kMaxLine) break;
    i += width;
  }
  return s.substr(0, i);
}

// Runs of separators count as one and those at either end yield nothing, so no argument is ever
// empty: "  a  b " split at blanks gives "a" and "b". Second bytes of double-byte characters are
// stepped over without asking split.
std::vector<std::string> SplitArgs(std::string_view s, bool (*split)(char)) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && split(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !split(s[i])) i += (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// Keeps the position after the last separator: in "A:\DOS\X.COM" start becomes 2, 3, then 7,
// leaving "X.COM". Second bytes are skipped because 5Ch, the backslash, is a valid one. A path
// that ends in a separator gives an empty name.
std::string_view BaseName(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == ':') start = i + 1;
    if (IsLead(static_cast<uint8_t>(path[i]))) ++i;
  }
  return path.substr(std::min(start, path.size()));
}

std::string Extension(std::string_view path) {
  // The dot is sought in the last part alone, so "A:\V1.0\README" has no extension. The result
  // keeps its dot: "x.tar.gz" gives ".GZ".
  const std::string_view base = BaseName(path);
  const size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string() : UpperText(base.substr(dot));
}

// Keeps the closing separator, so that this part followed by BaseName is the path again.
std::string_view DirPart(std::string_view path) { return path.substr(0, path.size() - BaseName(path).size()); }

const char* Variable(std::string_view name) {
  const char* env = machine::Get().dos.environment;
  for (size_t at = 0; at < machine::kEnvironmentBytes && env[at];) {
    const char* entry = env + at;
    const size_t len = strnlen(entry, machine::kEnvironmentBytes - at);
    // The name must match exactly, case included, and be followed at once by '=', so PATH does not
    // find "PATHX=1". The length test comes first to keep the look at that character inside the
    // entry. The answer points into the environment itself, not at a copy.
    if (len > name.size() && entry[name.size()] == '=' && std::string_view(entry, name.size()) == name)
      return entry + name.size() + 1;
    at += len + 1;
  }
  return nullptr;
}

std::string Pad(std::string s, size_t width, bool right) {
  // Here right means flush right: the blanks go in front, so "7" at width 3 becomes "  7". Text
  // already wider is left whole.
  if (s.size() < width) s.insert(right ? 0 : s.size(), width - s.size(), ' ');
  return s;
}

std::string Number(uint64_t n, size_t width) { return Pad(std::to_string(n), width, true); }

// --- Streams -------------------------------------------------------------------------------

Streams g_io;
bool g_break = false;

void Print(std::string_view text) {
  while (!text.empty()) {
    uint16_t done = 0;
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(text.size(), 0x8000));
    // The count of one write is 16 bits, hence the pieces: 70000 bytes go as 32768, 32768 and
    // 4464. A short write goes on from where it stopped; one that takes nothing ends the loop,
    // which would otherwise never finish.
    if (dos::Write(g_io.out, text.data(), n, &done) != dos::kOk || done == 0) return;
    text.remove_prefix(done);
  }
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

void PrintConsole(std::string_view text) {
  // Print sends everything to g_io.out, so the stream is swapped for the call and put back, which
  // lets prompts and echoes bypass the line's redirection.
  const Streams kept = g_io;
  g_io.out = dos::kStdOut;
  Print(text);
  g_io = kept;
}

void UnmaskKeyboard() {
  // Only the keyboard's bit is cleared; the other lines keep the mask they had.
  io::Out(keyboard::kMaskPort, static_cast<uint8_t>(io::In(keyboard::kMaskPort) & ~keyboard::kKeyboardLine));
}

namespace {
// The interpreter's own console line, which is also the template of the next one.
uint8_t g_line[2 + dos::kLineRoom] = {dos::kLineRoom};
}  // namespace

bool ReadLine(std::string* line) {
  line->clear();
  if (g_io.in == dos::kStdIn) {
    UnmaskKeyboard();
    const bool typed = dos::BufferedInput(g_line);
    if (typed) PrintConsole("\n");
    // Byte 1 of the buffer holds the length and the text starts at byte 2. The text is copied
    // whatever BufferedInput answered; the return value alone carries that answer.
    line->assign(reinterpret_cast<const char*>(g_line + 2), g_line[1]);
    return typed;
  }
  // A line from a file shows as if it had been typed.
  char c = 0;
  uint16_t done = 0;
  bool any = false;
  // Reading byte by byte leaves the file position just past this line for the next reader. A
  // failed read, the end of the file or 1Ah stops it. An empty line still sets any, which tells it
  // from the end, and a last line without a line feed counts too.
  while (dos::Read(g_io.in, &c, 1, &done) == dos::kOk && done == 1 && c != '\x1A') {
    any = true;
    if (c == '\n') break;
    if (c != '\r') *line += c;
  }
  if (any) PrintLine(*line);
  return any;
}

bool AskYesNo(std::string_view question) {
  PrintConsole(question);
  UnmaskKeyboard();
  for (;;) {
    const char c = static_cast<char>(dos::ConsoleInput());
    // Other keys are ignored without an echo, so the loop ends only on a Y or N of either case.
    if (Upper(c) == 'Y' || Upper(c) == 'N') {
      PrintConsole(std::string(1, c) + "\r\n");
      return Upper(c) == 'Y';
    }
  }
}

// --- Entries -------------------------------------------------------------------------------

bool IsFile(const std::string& path) {
  uint8_t attr = 0;
  return dos::GetAttributes(path, &attr) == dos::kOk && !(attr & (dos::kDirectory | dos::kVolume));
}

bool IsDirectory(const std::string& path) {
  dos::internal::Resolved r;
  if (dos::internal::Resolve(path, 0, &r) != dos::kOk) return false;
  // A path that resolves without a final name counts as a directory; a named one needs an existing
  // entry marked as one.
  return !r.named || (r.entry && r.entry->directory);
}

dos::internal::Device DeviceOf(std::string_view path) {
  dos::internal::Resolved r;
  if (dos::internal::Resolve(path, 0, &r) != dos::kOk || !r.named) return dos::internal::Device::kNone;
  return dos::internal::DeviceOf(r.name);
}

std::string CurrentDir(uint8_t drive) {
  char dir[64] = {};
  // Drive counts from 0 here but from 1 in the call, where 0 would mean the current drive. The
  // directory comes back without its leading backslash, so that is added below.
  dos::GetCurrentDir(static_cast<uint8_t>(drive + 1), dir);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
}

std::vector<Found> FindAll(std::string_view pattern, uint8_t mask, dos::Error* error) {
  uint8_t dta[dos::kFindDataSize] = {};
  // FindNext continues from the state FindFirst left in this area, so it must stay the same buffer
  // throughout the loop.
  dos::SetDta(dta, sizeof dta);
  std::vector<Found> found;
  dos::Error e = dos::FindFirst(pattern, mask);
  // Reports the first search only; running out of further matches is the normal end and is not
  // passed on.
  if (error) *error = e;
  for (; e == dos::kOk; e = dos::FindNext()) {
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(dta[at] | dta[at + 1] << 8); };
    found.push_back(Found{reinterpret_cast<const char*>(dta + dos::kFindName), dta[dos::kFindAttr], u16(dos::kFindTime),
                          u16(dos::kFindDate), static_cast<uint32_t>(u16(dos::kFindSize) | u16(dos::kFindSize + 2) << 16)});
  }
  return found;
}

const char* Message(dos::Error e) {
  switch (e) {
    case dos::kInvalidDrive: return "Invalid drive specification";
    case dos::kPathNotFound: return "Path not found";
    case dos::kAccessDenied: return "Access denied";
    default: return "File not found";
  }
}

}  // namespace command::internal
