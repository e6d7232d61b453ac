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
#include "platform/command_internal.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/dos_keyboard.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"

extern char** environ;

namespace command {

using namespace internal;

namespace {

const machine_dir::Config* g_config = nullptr;
bool g_abort = false;  // Abort was the answer to a critical error: the line and its batch files end

// --- Lookup --------------------------------------------------------------------------------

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
    PrintConsole("Program ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")\r\n");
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

// The next word of *s (after delimiters, a double-byte character kept whole); *s goes past it.
std::string_view TakeWord(std::string_view* s, bool (*split)(char) = IsDelimiter) {
  size_t i = 0;
  while (i < s->size() && split((*s)[i])) ++i;
  const size_t start = i;
  while (i < s->size() && !split((*s)[i])) i += (IsLead(static_cast<uint8_t>((*s)[i])) && i + 1 < s->size()) ? 2 : 1;
  i = std::min(i, s->size());
  const std::string_view word = s->substr(start, i - start);
  s->remove_prefix(i);
  return word;
}

// Where the first of chars stands in s outside double-byte characters, or npos.
size_t FindOutsideKanji(std::string_view s, std::string_view chars, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i) {
    if (IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (chars.find(s[i]) != std::string_view::npos) return i;
  }
  return std::string_view::npos;
}

// --- Redirection and pipes -----------------------------------------------------------------

// "<FILE", ">FILE" and ">>FILE" taken out of a line.
struct Redirects {
  std::optional<std::string> in, out;
  bool append = false;
};

bool TakeRedirects(std::string* line, Redirects* r) {
  for (size_t at; (at = FindOutsideKanji(*line, "<>")) != std::string::npos;) {
    const bool input = (*line)[at] == '<';
    size_t i = at + 1;
    const bool append = !input && i < line->size() && (*line)[i] == '>';
    if (append) ++i;
    while (i < line->size() && IsBlank((*line)[i])) ++i;
    const size_t start = i;
    const size_t end = std::min(FindOutsideKanji(*line, " \t<>|", start), line->size());
    if (end == start) return false;
    (input ? r->in : r->out) = line->substr(start, end - start);
    if (!input) r->append = append;
    line->erase(at, end - at);
  }
  return true;
}

void CloseStream(uint16_t handle, uint16_t standard) {
  if (handle != standard) dos::Close(handle);
}

// Opens what the redirections name over the streams; false, with DOS's message, when one fails.
bool OpenRedirects(const Redirects& r, Streams* io) {
  uint16_t h = 0;
  if (r.in) {
    if (dos::Error e = dos::Open(*r.in, dos::kOpenRead, &h)) {
      PrintLine(e == dos::kInvalidDrive ? "Invalid drive specification" : "File not found");
      return false;
    }
    io->in = h;
  }
  if (r.out) {
    dos::Error e = dos::kFileNotFound;
    if (r.append && (e = dos::Open(*r.out, dos::kOpenWrite, &h)) == dos::kOk) {
      uint32_t pos = 0;
      dos::Seek(h, dos::kSeekEnd, 0, &pos);
    } else if (e != dos::kInvalidDrive) {
      e = dos::Create(*r.out, 0, &h);
    }
    if (e != dos::kOk) {
      if (r.in) CloseStream(io->in, g_io.in);
      io->in = g_io.in;
      PrintLine(e == dos::kInvalidDrive ? "Invalid drive specification" : "File creation error");
      return false;
    }
    io->out = h;
  }
  return true;
}

void RunWord(Interp& in, const std::string& word, std::string_view tail);

// A drive change reads the drive, as the interpreter reads its current directory, so that a
// drive without a medium raises the critical error; on abort the drive stays what it was.
void ChangeDrive(const std::string& word) {
  const int drive = Upper(word[0]) - 'A';
  if (drive < 0 || drive >= machine::kDriveCount || !dos::internal::DriveExists(static_cast<uint8_t>(drive)))
    return PrintLine("Invalid drive specification");
  const uint8_t before = dos::GetCurrentDrive();
  dos::SelectDrive(static_cast<uint8_t>(drive));
  if (dos::internal::CheckDrive(static_cast<uint8_t>(drive), false) != dos::kOk && g_abort) dos::SelectDrive(before);
}

// One command of a line, with its redirections.
void RunCommand(Interp& in, std::string line) {
  Redirects r;
  if (!TakeRedirects(&line, &r)) return PrintLine("File creation error");
  const Streams kept = g_io;
  if (!OpenRedirects(r, &g_io)) return;
  std::string_view rest = TrimLeft(line);
  size_t end = 0;
  while (end < rest.size() && !IsDelimiter(rest[end]) && rest[end] != '/') end += IsLead(static_cast<uint8_t>(rest[end])) ? 2 : 1;
  end = std::min(end, rest.size());
  const std::string word(rest.substr(0, end));
  if (word.empty()) {
  } else if (word.size() == 2 && word[1] == ':') {
    ChangeDrive(word);
  } else if (!RunInternal(in, UpperText(word), rest, &in.last)) {
    RunWord(in, word, rest.substr(end));
  }
  CloseStream(g_io.in, kept.in);
  CloseStream(g_io.out, kept.out);
  g_io = kept;
  if (g_abort) in.terminated = true;
  g_abort = false;
}

// The temporary file between two commands of a pipe: in TEMP, else the current drive's root.
std::string PipeFile(int n) {
  std::string dir = "\\";
  if (const char* temp = Variable("TEMP"); temp && *temp && IsDirectory(temp)) {
    dir = temp;
    if (dir.back() != '\\') dir += '\\';
  }
  return dir + "%PIPE" + std::to_string(n) + ".$$$";
}

}  // namespace

namespace internal {

RunResult Execute(Interp& in, std::string line) {
  std::vector<std::string> parts;
  for (size_t at; (at = FindOutsideKanji(line, "|")) != std::string::npos; line.erase(0, at + 1))
    parts.push_back(line.substr(0, at));
  parts.push_back(line);
  if (parts.size() == 1) {
    RunCommand(in, std::move(parts[0]));
    return in.last;
  }
  // Each command's output becomes the next one's input through a file, as DOS pipes run.
  const Streams kept = g_io;
  std::vector<std::string> files;
  for (size_t i = 0; i < parts.size() && !in.terminated && !in.last.reset; ++i) {
    g_io = kept;
    if (i > 0 && dos::Open(files.back(), dos::kOpenRead, &g_io.in) != dos::kOk) break;
    if (i + 1 < parts.size()) {
      files.push_back(PipeFile(static_cast<int>(i + 1)));
      if (dos::Create(files.back(), 0, &g_io.out) != dos::kOk) {
        CloseStream(g_io.in, kept.in);
        g_io = kept;
        PrintLine("Intermediate file error during pipe");
        files.pop_back();
        break;
      }
    }
    RunCommand(in, parts[i]);
    CloseStream(g_io.in, kept.in);
    CloseStream(g_io.out, kept.out);
  }
  g_io = kept;
  for (const std::string& f : files) dos::Delete(f);
  return in.last;
}

}  // namespace internal

namespace {

// "COMMAND.COM /c LINE": a second interpreter runs the line; without /c it reads lines.
RunResult Nested(std::string_view tail) {
  tail = TrimLeft(tail);
  if (tail.size() < 2 || tail[0] != '/' || Upper(tail[1]) != 'C') return Interact(false);
  return RunLine(TrimLeft(tail.substr(2)));
}

void RunWord(Interp& in, const std::string& word, std::string_view tail) {
  if (IsInterpreter(word)) {
    in.last = Nested(tail);
    return;
  }
  std::string name = UpperText(BaseName(word));
  const std::string ext = Extension(name);
  if (ext == ".EXE" || ext == ".COM") name.resize(name.size() - ext.size());
  if (const machine_dir::HostProgram* p = machine_dir::FindProgram(*g_config, name)) {
    in.last = RunHostProgram(p->host_path, tail);
    return;
  }
  const std::optional<std::string> found = Find(word);
  if (found && Extension(*found) == ".BAT") {
    Batch b;
    if (LoadBatch(*found, tail, &b)) {
      in.chain = std::move(b);
      return;
    }
  }
  RunResult r;
  if (found && RunProgram(*found, tail, &r)) {
    in.last = r;
    return;
  }
  PrintLine("Bad command or file name");
}

// --- Batch files ---------------------------------------------------------------------------

std::string PromptOf(uint8_t drive) { return std::string(1, static_cast<char>('A' + drive)) + ">"; }

// PROMPT's text with its $ codes, or the drive and ">".
std::string PromptText() {
  const char* format = Variable("PROMPT");
  if (!format) return PromptOf(dos::GetCurrentDrive());
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '$') {
      out += *p;
      continue;
    }
    if (!p[1]) break;
    const dos::Time t = dos::GetTime();
    char buf[32];
    switch (Upper(*++p)) {
      case 'P': out += CurrentDir(dos::GetCurrentDrive()); break;
      case 'N': out += static_cast<char>('A' + dos::GetCurrentDrive()); break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += "\r\n"; break;
      case 'E': out += '\x1B'; break;
      case 'H': out += "\b \b"; break;
      case 'T':
        std::snprintf(buf, sizeof buf, "%2u:%02u:%02u.%02u", t.hour, t.minute, t.second, t.hundredths);
        out += buf;
        break;
      case 'D': out += DayAndDate(); break;
      case 'V': out += VersionText(); break;
      default: break;
    }
  }
  return out;
}


// One line of a batch file: labels are skipped, variables expanded, "@" keeps it unechoed.
void BatchLine(Interp& in, std::string_view raw) {
  std::string_view cut = TrimLeft(CutLine(raw));
  if (cut.empty() || cut[0] == ':') return;
  std::string line = Expand(cut, *in.batch);
  std::string_view body = TrimLeft(line);
  const bool quiet = !body.empty() && body[0] == '@';
  if (quiet) body.remove_prefix(1);
  if (in.echo && !quiet && !Trim(body).empty()) PrintLine(PromptText() + std::string(body));
  in.last = Execute(in, std::string(body));
}

bool Stopped(const Interp& in) { return in.ended || in.terminated || in.exit || in.last.reset || in.chain; }

// Runs a batch file and the ones that take over from it; the batch file that was running
// before (a CALL's caller) goes on afterwards.
void RunBatches(Interp& in, Batch first) {
  Batch* const caller = in.batch;
  Batch b = std::move(first);
  for (;;) {
    in.batch = &b;
    in.ended = false;
    while (!Stopped(in) && b.next < b.lines.size()) {
      if (dos::TakeBreakKey()) OfferTermination(in);
      if (!in.terminated) BatchLine(in, b.lines[b.next++]);
    }
    if (in.last.reset || in.terminated || in.exit || !in.chain) break;
    b = std::move(*in.chain);
    in.chain.reset();
  }
  in.batch = caller;
  in.ended = false;
}

// A line as the interpreter takes it from its caller or its prompt: a batch file it names
// runs with echo on, and the echo state is what it was afterwards.
RunResult RunTop(Interp& in, std::string_view line) {
  in.last = Execute(in, std::string(CutLine(line)));
  if (in.chain && !in.last.reset) {
    Batch b = std::move(*in.chain);
    in.chain.reset();
    const bool echo = in.echo;
    in.echo = true;
    RunBatches(in, std::move(b));
    in.echo = echo;
  }
  in.terminated = false;
  return in.last;
}

// --- Control -------------------------------------------------------------------------------

// Whether a name for IF EXIST is there: a file matching it, or a device in an existing directory.
bool Exists(std::string_view name) {
  return DeviceOf(name) != dos::internal::Device::kNone || !FindAll(name, 0).empty();
}

}  // namespace

namespace internal {

void OfferTermination(Interp& in) {
  PrintConsole("^C\r\n");
  if (in.batch && AskYesNo("Terminate batch job (Y/N)? ")) in.terminated = true;
}

void Pause(Interp& in) {
  Print("Press any key to continue . . .");
  UnmaskKeyboard();
  uint16_t key = 0;
  while ((key = bios::KeyRead()) == 0) cpu::Idle();
  if ((key >> 8) == 0x60 || (key & 0xFF) == 0x03) return OfferTermination(in);
  PrintLine("");
}

void Goto(Interp& in, std::string_view rest) {
  if (!in.batch) return;
  std::string_view label = TrimLeft(rest);
  if (!label.empty() && label[0] == ':') label.remove_prefix(1);
  const std::string want = UpperText(TakeWord(&label).substr(0, 8));
  for (size_t i = 0; i < in.batch->lines.size(); ++i) {
    std::string_view l = TrimLeft(in.batch->lines[i]);
    if (l.empty() || l[0] != ':') continue;
    l.remove_prefix(1);
    if (UpperText(TakeWord(&l).substr(0, 8)) == want) {
      in.batch->next = i + 1;
      return;
    }
  }
  PrintLine("Label not found");
  in.ended = true;
}

void Shift(Interp& in) {
  if (in.batch && !in.batch->args.empty()) in.batch->args.erase(in.batch->args.begin());
}

void If(Interp& in, std::string_view rest) {
  std::string_view s = rest;
  std::string_view word = TakeWord(&s);
  const bool negate = UpperText(word) == "NOT";
  if (negate) word = TakeWord(&s);
  bool holds = false;
  const std::string upper = UpperText(word);
  if (upper == "ERRORLEVEL") {
    const std::string_view number = TakeWord(&s);
    if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string_view::npos)
      return PrintLine("Syntax error");
    holds = in.last.code >= std::stoi(std::string(number));
  } else if (upper == "EXIST") {
    const std::string_view name = TakeWord(&s);
    if (name.empty()) return PrintLine("Syntax error");
    holds = Exists(name);
  } else {
    // "a==b": the operands as written, compared byte for byte.
    s = TrimLeft(s);
    if (word.empty() || s.substr(0, 2) != "==") return PrintLine("Syntax error");
    s.remove_prefix(2);
    const std::string_view other = TakeWord(&s, IsBlank);
    if (other.empty()) return PrintLine("Syntax error");
    holds = word == other;
  }
  const std::string_view command = TrimLeft(s);
  if (command.empty()) return PrintLine("Syntax error");
  if (holds != negate) in.last = Execute(in, std::string(command));
}

void For(Interp& in, std::string_view rest) {
  if (in.in_for) return PrintLine("FOR cannot be nested");
  std::string_view s = TrimLeft(rest);
  if (s.size() < 2 || s[0] != '%' || IsDelimiter(s[1])) return PrintLine("Syntax error");
  const std::string variable(s.substr(0, 2));
  s.remove_prefix(2);
  if (UpperText(TakeWord(&s)) != "IN") return PrintLine("Syntax error");
  s = TrimLeft(s);
  const size_t close = FindOutsideKanji(s, ")");
  if (s.empty() || s[0] != '(' || close == std::string_view::npos) return PrintLine("Syntax error");
  const std::string_view set = s.substr(1, close - 1);
  s.remove_prefix(close + 1);
  if (UpperText(TakeWord(&s)) != "DO") return PrintLine("Syntax error");
  const std::string command(TrimLeft(s));
  if (command.empty()) return PrintLine("Syntax error");
  // A member with wildcards stands for the files that match it, in find order.
  std::vector<std::string> values;
  for (const std::string& member : SplitArgs(set)) {
    if (member.find_first_of("*?") == std::string::npos) {
      values.push_back(member);
      continue;
    }
    for (const Found& f : FindAll(member, 0)) values.push_back(std::string(DirPart(member)) + f.name);
  }
  in.in_for = true;
  for (const std::string& value : values) {
    std::string line = command;
    for (size_t at = 0; (at = line.find(variable, at)) != std::string::npos; at += value.size()) line.replace(at, 2, value);
    in.last = Execute(in, line);
    if (Stopped(in)) break;
  }
  in.in_for = false;
}

void Call(Interp& in, std::string_view rest) {
  std::string_view tail = rest;
  const std::string_view word = TakeWord(&tail);
  if (word.empty()) return;
  if (const std::optional<std::string> found = Find(word); found && Extension(*found) == ".BAT") {
    Batch b;
    if (LoadBatch(*found, tail, &b)) return RunBatches(in, std::move(b));
  }
  in.last = Execute(in, std::string(rest));
}

}  // namespace internal

namespace {

// --- The prompt ----------------------------------------------------------------------------

// The interpreter's answer to a critical error: "Abort, Retry, Fail?" on the console. Abort
// ends the line being run rather than the interpreter, as the primary interpreter survives it.
void CriticalError(cpu::Regs& r) {
  const bool writing = (r.ax >> 8) & 0x01;
  const char drive = static_cast<char>('A' + (r.ax & 0xFF));
  PrintConsole(std::string("Not ready ") + (writing ? "writing" : "reading") + " drive " + drive + "\r\n");
  UnmaskKeyboard();
  for (;;) {
    PrintConsole("Abort, Retry, Fail?");
    const char typed = static_cast<char>(dos::ConsoleInput());
    const char c = Upper(typed);
    PrintConsole(std::string(1, typed) + "\r\n");
    if (c == 'A' || c == 'R' || c == 'F') {
      g_abort = c == 'A';
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (c == 'R' ? 1 : 3));
      return;
    }
  }
}

// CTRL+C at a console read of the interpreter's own ends only what it was reading.
void Break(cpu::Regs&) { g_break = true; }

}  // namespace

void Begin(const machine_dir::Config& config) {
  g_config = &config;
  g_io = Streams{};
  dos::SetVector(0x23, ivt::MakeThunk(Break));
  dos::SetVector(0x24, ivt::MakeThunk(CriticalError));
}

RunResult RunLine(std::string_view line) {
  Interp in;
  in.echo = false;
  return RunTop(in, line);
}

RunResult RunBatch(std::string_view path, std::string_view tail) {
  Interp in;
  in.primary = true;
  Batch b;
  if (!LoadBatch(std::string(path), tail, &b)) {
    PrintLine("Batch file missing");
    return RunResult{};
  }
  RunBatches(in, std::move(b));
  return in.last;
}

RunResult Interact(bool primary) {
  const Streams kept = g_io;
  Interp in;
  in.primary = primary;
  bool blank = true;  // a blank line goes before the prompt after a command
  for (;;) {
    g_io = Streams{};
    if (in.echo) {
      if (blank && !in.cleared) PrintLine("");
      Print(PromptText());
    }
    in.cleared = false;
    std::string line;
    blank = ReadLine(&line) && !Trim(line).empty();
    if (!blank) continue;
    const RunResult r = RunTop(in, line);
    if (r.reset || in.exit) {
      g_io = kept;
      return r;
    }
  }
}

void RunTopLevel(Start start, std::string_view line) {
  bool reset = false;
  if (start == Start::kBoot) Boot();
  if (start == Start::kLine) reset = RunLine(line).reset;
  for (;;) {
    if (reset) Boot();
    reset = Interact(true).reset;
  }
}

// The machine as a dead program must not leave it: keyboard line unmasked, graphic charger
// off, kanji generator in code mode, no vector reaching into the dead process.
void PutMachineInOrder(uint32_t first_run, uint32_t last_run) {
  io::Out(keyboard::kMaskPort, static_cast<uint8_t>(io::In(keyboard::kMaskPort) & ~keyboard::kKeyboardLine));
  io::Out(0x7C, 0x00);
  io::Out(0x68, 0x0A);
  for (uint32_t run = first_run; run <= last_run; ++run) ivt::DropThunksOf(run);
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
    g_io = Streams{};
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
