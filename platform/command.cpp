#include "platform/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/child_process.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"

extern char** environ;

namespace command {
namespace {

const machine_dir::Config* g_config = nullptr;

// --- Text ----------------------------------------------------------------------------------

using dos::internal::IsLead;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

std::string UpperText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += Upper(s[i]);
    if (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) out += s[++i];
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// What ends the command word and separates batch arguments.
bool IsDelimiter(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first kMaxLine bytes, never ending inside a double-byte character.
std::string_view CutLine(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t width = (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + width > kMaxLine) break;
    i += width;
  }
  return s.substr(0, i);
}

// Words of s: batch arguments split at every delimiter, a program's arguments at blanks, as
// its run-time library splits them.
std::vector<std::string> SplitArgs(std::string_view s, bool (*split)(char) = IsDelimiter) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && split(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !split(s[i])) ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// The master environment: "NAME=value" strings ending with an empty one.
const char* Variable(std::string_view name) {
  const char* env = machine::Get().dos.environment;
  for (size_t at = 0; at < machine::kEnvironmentBytes && env[at];) {
    const char* entry = env + at;
    const size_t len = strnlen(entry, machine::kEnvironmentBytes - at);
    if (len > name.size() && entry[name.size()] == '=' && std::string_view(entry, name.size()) == name)
      return entry + name.size() + 1;
    at += len + 1;
  }
  return nullptr;
}

// --- Output --------------------------------------------------------------------------------

// Where the output of the line being run goes: the console, nowhere (NUL) or a DOS file.
struct Output {
  bool null = false;
  uint16_t handle = dos::kStdOut;
};
Output g_out;

void Print(std::string_view text) {
  if (g_out.null) return;
  while (!text.empty()) {
    uint16_t done = 0;
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(text.size(), 0x8000));
    if (dos::Write(g_out.handle, text.data(), n, &done) != dos::kOk || done == 0) return;
    text.remove_prefix(done);
  }
}
void PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

// --- Lookup --------------------------------------------------------------------------------

bool IsFile(const std::string& path) {
  uint8_t attr = 0;
  return dos::GetAttributes(path, &attr) == dos::kOk && !(attr & (dos::kDirectory | dos::kVolume));
}

// The last path component.
std::string_view BaseName(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == ':') start = i + 1;
    if (IsLead(static_cast<uint8_t>(path[i]))) ++i;
  }
  return path.substr(std::min(start, path.size()));
}

std::string Extension(std::string_view path) {
  const std::string_view base = BaseName(path);
  const size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string() : UpperText(base.substr(dot));
}

// DOS command lookup: the current directory, then each directory of PATH; with no extension
// .COM, .EXE and .BAT in turn. A word with a drive or directory is looked for there only.
std::optional<std::string> Find(std::string_view word) {
  std::vector<std::string> dirs{""};
  if (word.find('\\') == std::string_view::npos && word.find(':') == std::string_view::npos) {
    if (const char* path = Variable("PATH"))
      for (std::string_view rest = path; !rest.empty();) {
        const size_t semi = rest.find(';');
        std::string dir(Trim(rest.substr(0, semi)));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (dir.empty()) continue;
        if (dir.back() != '\\') dir += '\\';
        dirs.push_back(dir);
      }
  }
  const std::string ext = Extension(word);
  static constexpr const char* kExtensions[] = {".COM", ".EXE", ".BAT"};
  for (const std::string& dir : dirs) {
    if (!ext.empty()) {
      if ((ext == ".COM" || ext == ".EXE" || ext == ".BAT") && IsFile(dir + std::string(word)))
        return dir + std::string(word);
      continue;
    }
    for (const char* e : kExtensions)
      if (IsFile(dir + std::string(word) + e)) return dir + std::string(word) + e;
  }
  return std::nullopt;
}

}  // namespace

bool IsInterpreter(std::string_view word) {
  const std::string base = UpperText(BaseName(word));
  if (base == "COMMAND.COM" || base == "COMMAND") return true;
  const char* comspec = Variable("COMSPEC");
  return comspec && *comspec && (UpperText(word) == UpperText(comspec) || base == UpperText(BaseName(comspec)));
}

namespace {

// The project's programs: their DOS names and the build's executables.
struct ProjectProgram {
  const char* dos_name;
  const char* executable;
};
constexpr ProjectProgram kProjectPrograms[] = {
    {"NAVORA.EXE", "navora"}, {"NAVORAD.EXE", "navorad"}, {"INSTALLE.EXE", "installer"}};

std::string BinPath(const char* executable) {
  const char* bin = std::getenv(kBinVariable);
  return bin && *bin ? std::string(bin) + "/" + executable : std::string();
}

// --- Program runs --------------------------------------------------------------------------

// The machine as a dead program must not leave it: keyboard line unmasked, graphic charger
// off, kanji generator in code mode, no vector reaching into the dead process.
void PutMachineInOrder(uint32_t first_run, uint32_t last_run) {
  io::Out(keyboard::kMaskPort, static_cast<uint8_t>(io::In(keyboard::kMaskPort) & ~keyboard::kKeyboardLine));
  io::Out(0x7C, 0x00);
  io::Out(0x68, 0x0A);
  for (uint32_t run = first_run; run <= last_run; ++run) ivt::DropThunksOf(run);
}

// Forwards what a host program writes to the output of the line, as Shift-JIS with CR LF.
void Forward(int fd) {
  std::string pending;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    const size_t eol = pending.rfind('\n');
    if (eol == std::string::npos) continue;
    std::string sjis, text;
    dos::internal::Utf8ToSjis(pending.substr(0, eol + 1), &sjis);
    pending.erase(0, eol + 1);
    for (char c : sjis) {
      if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
      text += c;
    }
    Print(text);
  }
  if (!pending.empty()) {
    std::string sjis;
    dos::internal::Utf8ToSjis(pending, &sjis);
    Print(sjis);
  }
}

// Starts argv[0] with the argument vector and waits for it. With host_dir the program runs
// there and its output is forwarded; otherwise it is a program of the machine, which writes
// to the console itself.
RunResult Spawn(const std::vector<std::string>& args, const std::string& host_dir) {
  machine::State& s = machine::Get();
  const uint32_t first_run = s.run_counter.load() + 1;
  const uint32_t attached = s.host_input.attached.load();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fd[2] = {-1, -1};
  const bool forward = !host_dir.empty();
  if (forward && pipe2(pipe_fd, O_CLOEXEC) != 0) {
    PrintLine("Bad command or file name");
    return RunResult{};
  }
  hostinput::AttachProgram();
  const pid_t pid = childproc::Start(argv.data(), {false, forward ? host_dir.c_str() : nullptr, pipe_fd[1]});
  if (forward) close(pipe_fd[1]);
  RunResult result;
  if (pid < 0) {
    hostinput::DetachProgram();
    if (forward) close(pipe_fd[0]);
    PrintLine("Bad command or file name");
    return result;
  }
  if (forward) {
    Forward(pipe_fd[0]);
    close(pipe_fd[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A dead program cannot detach what it attached for its own children.
  while (s.host_input.attached.load() > attached) hostinput::DetachProgram();
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    PutMachineInOrder(first_run, s.run_counter.load());
    // Said on the console whatever the line's output was redirected to.
    const Output redirected = g_out;
    g_out = Output{};
    PrintLine("Program ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
    g_out = redirected;
    result.code = static_cast<uint8_t>(128 + sig);
    result.type = kEndAborted;
    return result;
  }
  result.code = static_cast<uint8_t>(WEXITSTATUS(status));
  result.reset = result.code == machine::kResetExitStatus && s.devices.reset_requested;
  if (!forward) result.type = s.dos.termination_type;
  return result;
}

// An argument of a host program in host form: a DOS path (one with a drive or a backslash,
// or one that names an entry of the current directory) as a host path, anything else as it
// stands in UTF-8.
std::string HostArgument(const std::string& arg) {
  const bool dos_path = (arg.size() >= 2 && arg[1] == ':') || arg.find('\\') != std::string::npos;
  dos::internal::Resolved r;
  if (dos::internal::Resolve(arg, dos::internal::kCreateName, &r) == dos::kOk) {
    if (r.entry) return r.HostPath();
    if (dos_path && !r.named) return r.dir_host;
    const std::string name = dos_path ? r.NewHostName() : std::string();
    if (!name.empty()) return r.dir_host + "/" + name;
  }
  std::string utf8;
  dos::internal::SjisToUtf8(arg, &utf8);
  return utf8;
}

RunResult RunHostProgram(const std::string& host_path, std::string_view tail) {
  dos::internal::Resolved here;
  if (dos::internal::Resolve(".", 0, &here) != dos::kOk) {
    PrintLine("Bad command or file name");
    return RunResult{};
  }
  std::vector<std::string> args{host_path};
  for (const std::string& a : SplitArgs(tail, IsBlank)) args.push_back(HostArgument(a));
  return Spawn(args, here.HostPath());
}

// --- The interpreter -----------------------------------------------------------------------

struct Batch {
  std::vector<std::string> lines;
  std::vector<std::string> args;  // %0 ... %9
  size_t next = 0;
};

struct Interp {
  bool echo = true;
  RunResult last;                 // errorlevel is last.code
  Batch* batch = nullptr;         // the batch file being run, or null for a /c line
  std::optional<Batch> chain;     // a batch file named by a line takes over
  bool ended = false;             // the batch stops (a missing label)
};

// Reads a batch file through DOS: lines end at LF (CR dropped), the file at Ctrl-Z.
bool LoadBatch(const std::string& path, std::string_view tail, Batch* out) {
  uint16_t h = 0;
  if (dos::Open(path, dos::kOpenRead, &h) != dos::kOk) return false;
  std::string text;
  char buf[4096];
  uint16_t done = 0;
  while (dos::Read(h, buf, sizeof buf, &done) == dos::kOk && done > 0) text.append(buf, done);
  dos::Close(h);
  text = text.substr(0, text.find('\x1A'));
  out->lines.clear();
  for (std::string_view rest = text; !rest.empty();) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out->lines.emplace_back(line);
  }
  out->args = SplitArgs(tail);
  out->args.insert(out->args.begin(), path);
  out->next = 0;
  return true;
}

// %0-%9, "%%" and %NAME%; a "%" that starts none of them is dropped.
std::string Expand(std::string_view s, const Batch& b) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (IsLead(static_cast<uint8_t>(c)) && i + 1 < s.size()) {
      out.append(s.substr(i, 2));
      i += 2;
    } else if (c != '%') {
      out += c;
      ++i;
    } else if (i + 1 < s.size() && s[i + 1] == '%') {
      out += '%';
      i += 2;
    } else if (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(s[i + 1] - '0');
      if (n < b.args.size()) out += b.args[n];
      i += 2;
    } else {
      const size_t close = s.find('%', i + 1);
      if (close == std::string_view::npos) {
        ++i;
        continue;
      }
      if (const char* v = Variable(UpperText(s.substr(i + 1, close - i - 1)))) out += v;
      i = close + 1;
    }
  }
  return out;
}

bool IsNul(std::string_view name) {
  const std::string base = UpperText(BaseName(name));
  return base == "NUL" || base.compare(0, 4, "NUL.") == 0;
}

// Takes ">FILE" or ">>FILE" out of the line.
struct Redirect {
  bool present = false;
  bool append = false;
  std::string target;
};
Redirect TakeRedirect(std::string* line) {
  Redirect r;
  const size_t gt = line->find('>');
  if (gt == std::string::npos) return r;
  size_t i = gt + 1;
  if (i < line->size() && (*line)[i] == '>') r.append = true, ++i;
  while (i < line->size() && IsBlank((*line)[i])) ++i;
  const size_t start = i;
  while (i < line->size() && !IsBlank((*line)[i]) && (*line)[i] != '>') ++i;
  r.present = true;
  r.target = line->substr(start, i - start);
  line->erase(gt, i - gt);
  return r;
}

bool OpenRedirect(const Redirect& r, Output* out) {
  if (IsNul(r.target)) return out->null = true, true;
  uint16_t h = 0;
  if (r.append && dos::Open(r.target, dos::kOpenWrite, &h) == dos::kOk) {
    uint32_t pos = 0;
    dos::Seek(h, dos::kSeekEnd, 0, &pos);
  } else if (dos::Create(r.target, 0, &h) != dos::kOk) {
    return false;
  }
  out->handle = h;
  return true;
}

RunResult Execute(Interp& in, std::string line);

// --- Internal commands ---------------------------------------------------------------------

std::string CurrentDir(uint8_t drive) {
  char dir[64] = {};
  dos::GetCurrentDir(static_cast<uint8_t>(drive + 1), dir);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
}

void Echo(Interp& in, std::string_view rest) {
  // The character after ECHO only separates; "ECHO." prints an empty line.
  const std::string_view text = rest.empty() ? rest : rest.substr(1);
  const std::string word = UpperText(Trim(text));
  if (Trim(text).empty() && (rest.empty() || IsBlank(rest[0]))) {
    PrintLine(in.echo ? "ECHO is on" : "ECHO is off");
  } else if (word == "ON" || word == "OFF") {
    in.echo = word == "ON";
  } else {
    PrintLine(text);
  }
}

void Set(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) {
    const char* env = machine::Get().dos.environment;
    for (size_t at = 0; at < machine::kEnvironmentBytes && env[at];) {
      const size_t len = strnlen(env + at, machine::kEnvironmentBytes - at);
      PrintLine(std::string_view(env + at, len));
      at += len + 1;
    }
    return;
  }
  const size_t eq = rest.find('=');
  if (eq == std::string_view::npos || eq == 0) return PrintLine("Syntax error");
  if (!dos::SetMasterVariable(rest.substr(0, eq), rest.substr(eq + 1))) PrintLine("Out of environment space");
}

void Path(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) {
    const char* p = Variable("PATH");
    return PrintLine(p ? "PATH=" + std::string(p) : "No Path");
  }
  if (rest == ";") rest = {};
  if (!dos::SetMasterVariable("PATH", UpperText(rest))) PrintLine("Out of environment space");
}

void ChangeDir(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) return PrintLine(CurrentDir(dos::GetCurrentDrive()));
  if (rest.size() == 2 && rest[1] == ':') {
    const int drive = Upper(rest[0]) - 'A';
    if (drive < 0 || drive >= machine::kDriveCount || !dos::internal::DriveExists(static_cast<uint8_t>(drive)))
      return PrintLine("Invalid drive specification");
    return PrintLine(CurrentDir(static_cast<uint8_t>(drive)));
  }
  if (dos::ChangeDir(rest) != dos::kOk) PrintLine("Invalid directory");
}

void Pause() {
  Print("Press any key to continue . . .");
  io::Out(keyboard::kMaskPort, static_cast<uint8_t>(io::In(keyboard::kMaskPort) & ~keyboard::kKeyboardLine));
  while (bios::KeyRead() == 0) cpu::Idle();
  PrintLine("");
}

// Copies one file; answers the message of a failure, or "" when it was copied.
const char* CopyFile(const std::string& from, std::string to) {
  uint8_t attr = 0;
  if (!IsFile(from)) return "File not found";
  if (to.empty() || to.back() == '\\' || to.back() == ':' ||
      (dos::GetAttributes(to, &attr) == dos::kOk && (attr & dos::kDirectory))) {
    if (!to.empty() && to.back() != '\\' && to.back() != ':') to += '\\';
    to += std::string(BaseName(from));
  }
  dos::internal::Resolved a, b;
  if (dos::internal::Resolve(from, 0, &a) == dos::kOk && dos::internal::Resolve(to, 0, &b) == dos::kOk &&
      b.entry && a.HostPath() == b.HostPath())
    return "File cannot be copied onto itself";
  uint16_t in = 0, out = 0;
  if (dos::Open(from, dos::kOpenRead, &in) != dos::kOk) return "File not found";
  if (dos::Create(to, 0, &out) != dos::kOk) {
    dos::Close(in);
    return "File creation error";
  }
  char buf[8192];
  uint16_t done = 0, written = 0;
  bool ok = true;
  while (ok && dos::Read(in, buf, sizeof buf, &done) == dos::kOk && done > 0)
    ok = dos::Write(out, buf, done, &written) == dos::kOk && written == done;
  uint16_t time = 0, date = 0;
  if (dos::GetFileTime(in, &time, &date) == dos::kOk) dos::SetFileTime(out, time, date);
  dos::Close(in);
  dos::Close(out);
  if (!ok) {
    dos::Delete(to);
    return "Insufficient disk space";
  }
  return "";
}

void Copy(std::string_view rest) {
  const std::vector<std::string> args = SplitArgs(rest);
  if (args.empty()) return PrintLine("Required parameter missing");
  const char* failure = CopyFile(args[0], args.size() > 1 ? args[1] : std::string());
  if (*failure) PrintLine(failure);
  PrintLine(*failure ? "        0 file(s) copied" : "        1 file(s) copied");
}

void Goto(Interp& in, std::string_view rest) {
  if (!in.batch) return;
  std::string_view label = TrimLeft(rest);
  if (!label.empty() && label[0] == ':') label.remove_prefix(1);
  const std::vector<std::string> target = SplitArgs(label);
  const std::string want = target.empty() ? std::string() : UpperText(target[0].substr(0, 8));
  for (size_t i = 0; i < in.batch->lines.size(); ++i) {
    std::string_view l = TrimLeft(in.batch->lines[i]);
    if (l.empty() || l[0] != ':') continue;
    const std::vector<std::string> words = SplitArgs(l.substr(1));
    if (!words.empty() && UpperText(words[0].substr(0, 8)) == want) {
      in.batch->next = i + 1;
      return;
    }
  }
  PrintLine("Label not found");
  in.ended = true;
}

RunResult If(Interp& in, std::string_view rest) {
  std::vector<std::string> words = SplitArgs(rest);
  size_t at = 0;
  const bool negate = !words.empty() && UpperText(words[0]) == "NOT";
  if (negate) ++at;
  if (words.size() < at + 3 || UpperText(words[at]) != "ERRORLEVEL") {
    PrintLine("Syntax error");
    return in.last;
  }
  const std::string& number = words[at + 1];
  if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 3) {
    PrintLine("Syntax error");
    return in.last;
  }
  if ((in.last.code >= std::stoi(number)) == negate) return in.last;
  // The command is what follows the number.
  std::string_view command = TrimLeft(rest);
  for (size_t w = 0; w <= at + 1; ++w) {
    while (!command.empty() && !IsDelimiter(command.front())) command.remove_prefix(1);
    while (!command.empty() && IsDelimiter(command.front())) command.remove_prefix(1);
  }
  return Execute(in, std::string(command));
}

// "COMMAND.COM /c LINE": a second interpreter runs the line; without /c there is nothing to do.
RunResult Nested(std::string_view tail) {
  tail = TrimLeft(tail);
  if (tail.size() < 2 || tail[0] != '/' || Upper(tail[1]) != 'C') return RunResult{};
  return RunLine(TrimLeft(tail.substr(2)));
}

// --- Lines ---------------------------------------------------------------------------------

using Internal = void (*)(Interp&, std::string_view);
struct InternalCommand {
  const char* name;
  Internal run;
};
const InternalCommand kInternal[] = {
    {"ECHO", Echo},
    {"REM", [](Interp&, std::string_view) {}},
    {"SET", [](Interp&, std::string_view r) { Set(r); }},
    {"PATH", [](Interp&, std::string_view r) { Path(r); }},
    {"CD", [](Interp&, std::string_view r) { ChangeDir(r); }},
    {"CHDIR", [](Interp&, std::string_view r) { ChangeDir(r); }},
    {"PAUSE", [](Interp&, std::string_view) { Pause(); }},
    {"COPY", [](Interp&, std::string_view r) { Copy(r); }},
    {"GOTO", Goto},
};

RunResult RunWord(Interp& in, const std::string& word, std::string_view tail) {
  if (IsInterpreter(word)) return Nested(tail);
  std::string name = UpperText(BaseName(word));
  const std::string ext = Extension(name);
  if (ext == ".EXE" || ext == ".COM") name.resize(name.size() - ext.size());
  if (const machine_dir::HostProgram* p = machine_dir::FindProgram(*g_config, name))
    return RunHostProgram(p->host_path, tail);
  const std::optional<std::string> found = Find(word);
  if (found && Extension(*found) == ".BAT") {
    Batch b;
    if (LoadBatch(*found, tail, &b)) {
      in.chain = std::move(b);
      return in.last;
    }
  }
  RunResult r;
  if (found && RunProgram(*found, tail, &r)) return r;
  PrintLine("Bad command or file name");
  return in.last;
}

// Runs one expanded line; the line's redirection applies to whatever it runs.
RunResult Execute(Interp& in, std::string line) {
  Redirect redirect = TakeRedirect(&line);
  const Output kept = g_out;
  if (redirect.present && !OpenRedirect(redirect, &g_out)) {
    PrintLine("File creation error");
    return in.last;
  }
  std::string_view rest = TrimLeft(line);
  size_t end = 0;
  while (end < rest.size() && !IsDelimiter(rest[end]) && rest[end] != '/') end += IsLead(static_cast<uint8_t>(rest[end])) ? 2 : 1;
  end = std::min(end, rest.size());
  const std::string word(rest.substr(0, end));
  const std::string upper = UpperText(word);
  RunResult result = in.last;
  bool handled = false;
  if (word.empty()) {
    handled = true;
  } else if (word.size() == 2 && word[1] == ':') {
    const int drive = Upper(word[0]) - 'A';
    handled = true;
    if (drive >= 0 && drive < machine::kDriveCount && dos::internal::DriveExists(static_cast<uint8_t>(drive)))
      dos::SelectDrive(static_cast<uint8_t>(drive));
    else
      PrintLine("Invalid drive specification");
  } else if (upper == "IF") {
    handled = true;
    result = If(in, rest.substr(end));
  } else {
    for (const InternalCommand& c : kInternal) {
      const size_t n = std::strlen(c.name);
      // "CD\DIR", "CD.." and "ECHO." name the command without a blank.
      if (upper.compare(0, n, c.name) == 0 && (upper.size() == n || upper[n] == '.' || upper[n] == '\\')) {
        c.run(in, rest.substr(n));
        handled = true;
        break;
      }
    }
  }
  if (!handled) result = RunWord(in, word, rest.substr(end));
  if (g_out.handle != kept.handle) dos::Close(g_out.handle);
  g_out = kept;
  return result;
}

// One line of a batch file: labels are skipped, variables expanded, "@" keeps it unechoed.
void BatchLine(Interp& in, std::string_view raw) {
  std::string_view cut = TrimLeft(CutLine(raw));
  if (cut.empty() || cut[0] == ':') return;
  std::string line = Expand(cut, *in.batch);
  std::string_view body = TrimLeft(line);
  const bool quiet = !body.empty() && body[0] == '@';
  if (quiet) body.remove_prefix(1);
  if (in.echo && !quiet && !Trim(body).empty())
    PrintLine(std::string(1, static_cast<char>('A' + dos::GetCurrentDrive())) + ">" + std::string(body));
  in.last = Execute(in, std::string(body));
}

RunResult RunBatches(Interp& in, Batch first) {
  Batch b = std::move(first);
  for (;;) {
    in.batch = &b;
    in.ended = false;
    while (!in.ended && !in.last.reset && !in.chain && b.next < b.lines.size()) BatchLine(in, b.lines[b.next++]);
    if (in.last.reset || !in.chain) break;
    b = std::move(*in.chain);
    in.chain.reset();
  }
  in.batch = nullptr;
  return in.last;
}

}  // namespace

void Begin(const machine_dir::Config& config) {
  g_config = &config;
  g_out = Output{};
}

RunResult RunLine(std::string_view line) {
  Interp in;
  in.echo = false;
  in.last = Execute(in, std::string(CutLine(line)));
  if (in.chain && !in.last.reset) {
    Batch b = std::move(*in.chain);
    in.chain.reset();
    in.echo = true;
    return RunBatches(in, std::move(b));
  }
  return in.last;
}

RunResult RunBatch(std::string_view path, std::string_view tail) {
  Interp in;
  Batch b;
  if (!LoadBatch(std::string(path), tail, &b)) {
    PrintLine("Batch file missing");
    return RunResult{};
  }
  return RunBatches(in, std::move(b));
}

int BootDrive() {
  const machine::State& s = machine::Get();
  // The drives of a DA/UA device class, in drive order.
  auto of_class = [&](uint8_t cls) {
    std::vector<int> drives;
    for (int i = 0; i < machine::kDriveCount; ++i)
      if (s.profile.drives[i].present && (s.profile.drives[i].da_ua & 0xF0) == cls) drives.push_back(i);
    return drives;
  };
  // A system disk: a medium that holds \AUTOEXEC.BAT, the stand-in for a system on it.
  auto system_disk = [&](int i) {
    const machine::DosDrive& d = s.dos.drives[i];
    if (d.kind == machine::kNoDrive || !d.host_dir[0] || access(d.host_dir, X_OK) != 0) return false;
    return IsFile(std::string(1, static_cast<char>('A' + i)) + ":\\AUTOEXEC.BAT");
  };
  const std::vector<int> floppies = of_class(0x90), sasi = of_class(0x80), scsi = of_class(0xA0);
  std::vector<int> order;
  switch (bios::ReadMemorySwitch(5) >> 4) {
    case 0x2: case 0x4: order = floppies; break;                     // 640 KB or 1 MB floppy
    case 0xA: if (!sasi.empty()) order = {sasi[0]}; break;           // first SASI disk
    case 0xB: if (sasi.size() > 1) order = {sasi[1]}; break;         // second SASI disk
    case 0xC: if (!scsi.empty()) order = {scsi[0]}; break;           // SCSI disk
    default: break;
  }
  // Then the standard order: the floppy drives, the SASI disks, the SCSI disks.
  for (const std::vector<int>* cls : {&floppies, &sasi, &scsi}) order.insert(order.end(), cls->begin(), cls->end());
  for (int i : order)
    if (system_disk(i)) return i;
  return -1;
}

int StartAtBootDrive() {
  machine::State& s = machine::Get();
  for (auto& dir : s.dos.current_dir) std::memset(dir, 0, sizeof dir);
  const int drive = BootDrive();
  dos::SelectDrive(static_cast<uint8_t>(std::max(drive, 0)));
  return drive;
}

void Boot() {
  for (;;) {
    // Booting clears the text screen, as the BIOS does.
    g_out = Output{};
    Print("\x1B[2J");
    if (machine::TakeResetRequest()) PrintLine("Machine reset");
    if (StartAtBootDrive() < 0) return PrintLine("No system disk");
    if (!RunBatch("\\AUTOEXEC.BAT", "").reset) return;
  }
}

bool RunProgram(std::string_view program, std::string_view tail, RunResult* result) {
  const std::string base = UpperText(BaseName(program));
  for (const ProjectProgram& p : kProjectPrograms) {
    if (base != p.dos_name) continue;
    const std::string exe = BinPath(p.executable);
    if (exe.empty() || access(exe.c_str(), X_OK) != 0) return false;
    std::vector<std::string> args{exe};
    for (const std::string& a : SplitArgs(tail, IsBlank)) args.push_back(a);
    *result = Spawn(args, "");
    return true;
  }
  return false;
}

bool RunInterpreter(std::string_view line, RunResult* result) {
  const std::string exe = BinPath(kInterpreterExecutable);
  if (exe.empty() || access(exe.c_str(), X_OK) != 0) return false;
  *result = Spawn({exe, "/c", std::string(CutLine(line))}, "");
  return true;
}

}  // namespace command
