// The host entry: checks its options and what they name on the host, sets a machine directory
// up (through the installer on first use), starts the command interpreter on it as its own
// process (booting the machine, or running a given command line) and runs a front end on the
// same machine until it ends. Program runs are children of the interpreter, so the window
// stays open while they end and start; after a reset the interpreter boots the machine again.
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/first_setup.h"
#include "platform/dos_internal.h"
#include "platform/frontend/headless.h"
#include "platform/frontend/sdl_window.h"
#include "platform/host_input.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "platform/reset.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: pc98 [options] [-- COMMAND LINE]\n"
    "  --machine DIR      the machine directory (default $XDG_DATA_HOME/navora/machine,\n"
    "                     else ~/.local/share/navora/machine); created and set up when missing\n"
    "  --drive X:=DIR     drive X: over host directory DIR for this run\n"
    "  --floppy X:=DIR    puts DIR as the medium into floppy drive X: (X:= takes it out)\n"
    "  --headless SCRIPT  no window: play the script of keys, mouse, waits and screenshots\n"
    "  --clock YYYY-MM-DDTHH:MM[:SS]\n"
    "                     a headless run's clock starts there (default 1995-01-01T00:00)\n"
    "  --scale N          window pixels per screen pixel (1-8, default 2)\n"
    "  -- COMMAND LINE    run this line in the command interpreter instead of booting\n";

// Headless runs start the machine clock here, so that a script gives the same screens each time.
constexpr int64_t kHeadlessStartUs = 788918400LL * 1000000;  // 1995-01-01 00:00 local

int Fail(const std::string& message) {
  std::fprintf(stderr, "pc98: %s\n", message.c_str());
  return 1;
}

// A bad command line: what is wrong, and where to read more.
int BadOption(const std::string& message) {
  std::fprintf(stderr, "pc98: %s\nsee pc98 --help\n", message.c_str());
  return 2;
}

// The per-user machine directory; empty when neither XDG_DATA_HOME nor HOME is set.
std::string DefaultMachineDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/navora/machine";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/navora/machine";
  return {};
}

struct DriveOption {
  bool floppy;
  int index;
  std::string host_dir;
  std::string text;  // as given, for messages
};

// "X:=DIR".
bool ParseDrive(const std::string& text, bool floppy, DriveOption* out) {
  if (text.size() < 3 || text[1] != ':' || text[2] != '=') return false;
  const char letter = static_cast<char>(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  std::string dir = text.substr(3);
  if (!dir.empty()) dir = fs::absolute(dir).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.size() >= machine::kHostPathBytes || (!floppy && dir.empty())) return false;
  *out = DriveOption{floppy, letter - 'A', dir, text};
  return true;
}

// "YYYY-MM-DDTHH:MM[:SS]" as machine time; the years that DOS dates hold.
bool ParseClock(const std::string& text, int64_t* us) {
  static constexpr char kForm[] = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != 16 && text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (kForm[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kForm[i]) return false;
  auto field = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  const int y = field(0, 4), mo = field(5, 2), d = field(8, 2), h = field(11, 2), mi = field(14, 2);
  const int sec = text.size() == 19 ? field(17, 2) : 0;
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59) return false;
  const int64_t days = dos::internal::DaysFromCivil(y, mo, d);
  int cy, cm, cd;
  dos::internal::CivilFromDays(days, &cy, &cm, &cd);
  if (cd != d || cm != mo) return false;  // past the month's end
  *us = ((days * 24 + h) * 60 + mi) * 60000000LL + sec * 1000000LL;
  return true;
}

struct Options {
  std::string dir, script;
  std::vector<DriveOption> drives;
  std::vector<std::string> line;
  int scale = 2;
  int64_t clock_us = kHeadlessStartUs;
  bool clock_given = false;
  bool help = false;
};

// Reads the command line; 0, or the exit status of a refusal that it has reported.
int ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    DriveOption d;
    if (arg == "--help") {
      o->help = true;
      return 0;
    } else if (arg == "--") {
      o->line.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--machine" || arg == "--headless") {
      if (!value || !*value) return BadOption(arg + (arg == "--machine" ? ": expects DIR" : ": expects SCRIPT"));
      (arg == "--machine" ? o->dir : o->script) = value;
      ++i;
    } else if (arg == "--drive" || arg == "--floppy") {
      if (!value || !ParseDrive(value, arg == "--floppy", &d))
        return BadOption(arg + (value ? std::string(" ") + value : "") +
                         (arg == "--drive" ? ": expects X:=DIR" : ": expects X:=DIR or X:="));
      o->drives.push_back(d);
      ++i;
    } else if (arg == "--scale") {
      char* end = nullptr;
      const long n = value && *value ? std::strtol(value, &end, 10) : 0;
      if (!value || *end || n < 1 || n > 8) return BadOption("--scale: a whole number from 1 to 8");
      o->scale = static_cast<int>(n);
      ++i;
    } else if (arg == "--clock") {
      if (!value || !ParseClock(value, &o->clock_us))
        return BadOption("--clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099");
      o->clock_given = true;
      ++i;
    } else {
      return BadOption(arg + ": unknown option");
    }
  }
  if (o->clock_given && o->script.empty()) return BadOption("--clock: only a headless run has a clock of its own");
  return 0;
}

// What the drive options ask of the host, checked before anything is created: a drive's
// directory may lack its last component only, a medium must be a directory, and only a
// floppy drive takes one.
bool CheckDrives(const std::vector<DriveOption>& drives, const machine_dir::Config& config, std::string* error) {
  for (const DriveOption& d : drives) {
    const std::string what = (d.floppy ? "--floppy " : "--drive ") + d.text + ": ";
    std::error_code ec;
    if (d.floppy) {
      if (machine_dir::KindOf(config.drives[d.index], config.profile.drives[d.index]) != machine::kFloppyDrive)
        return *error = what + std::string(1, static_cast<char>('A' + d.index)) + ": is not a floppy drive", false;
      if (!d.host_dir.empty() && !fs::is_directory(d.host_dir, ec))
        return *error = what + d.host_dir + " is not a directory", false;
    } else if (fs::exists(d.host_dir, ec)) {
      if (!fs::is_directory(d.host_dir, ec)) return *error = what + d.host_dir + " is not a directory", false;
    } else {
      const fs::path parent = fs::path(d.host_dir).parent_path();
      if (!fs::is_directory(parent, ec))
        return *error = what + parent.string() + " does not exist (only the last directory is created)", false;
    }
  }
  return true;
}

// The interpreter, in a process group of its own with the program runs it starts. It takes
// over an attachment already held when attached is set.
pid_t StartInterpreter(const fs::path& bin, const char* mode, const std::vector<std::string>& line,
                       bool attached = false) {
  std::vector<std::string> args{(bin / command::kInterpreterExecutable).string(), mode};
  args.insert(args.end(), line.begin(), line.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (!attached) hostinput::AttachProgram();
  const pid_t pid = childproc::Start(argv.data(), {true, nullptr, -1});
  if (pid >= 0) return pid;
  if (!attached) hostinput::DetachProgram();
  return -1;
}

// The running interpreter's process group, which must not outlive pc98 however pc98 ends.
std::atomic<pid_t> g_group{-1};

void EndGroup() {
  const pid_t group = g_group.load();
  if (group > 0) kill(-group, SIGTERM);
}

void OnEndSignal(int sig) {
  EndGroup();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The top-level interpreter and what becomes of it: the machine boots again when it ended by
// a reset, or when the reset button is pressed after it ended.
struct Interpreter {
  fs::path bin;
  std::mutex lock;
  pid_t pid = -1;          // the one running, else -1
  uint32_t first_run = 0;  // the run id it got, or one before it
  bool stopping = false;
  std::thread waiter;
};

void Await(Interpreter* in, pid_t pid);

// Starts `command MODE LINE` (with /p, a boot for an empty line); under the lock.
bool Launch(Interpreter* in, const char* mode, const std::vector<std::string>& line, bool attached = false) {
  in->first_run = machine::Get().run_counter.load() + 1;
  const pid_t pid = StartInterpreter(in->bin, mode, line, attached);
  if (pid < 0) return false;
  in->pid = pid;
  g_group.store(pid);
  return true;
}

// Launch, and a thread that waits for it; under the lock.
bool Start(Interpreter* in, const char* mode, const std::vector<std::string>& line) {
  if (!Launch(in, mode, line)) return false;
  if (in->waiter.joinable()) in->waiter.detach();  // it has returned or is about to
  in->waiter = std::thread(Await, in, in->pid);
  return true;
}

// Until the interpreter ends, leaving it unreaped so that its process group id stays its
// own; then nothing of it stays attached. One started again (after its death or a reset) is
// started and waited for by this same thread: the thread that starts an interpreter must
// outlive it, or the interpreter's death signal ends it.
void Await(Interpreter* in, pid_t pid) {
  for (;;) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    // Whatever of its group is left goes with it (the unreaped leader keeps the id its own);
    // one that dies by a signal takes the programs it ran with it.
    const bool killed = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    kill(-pid, killed ? SIGKILL : SIGTERM);
    // One attachment stays, for a replacement to take over, so that a headless script never
    // finds the machine without a program in between.
    hostinput::DetachAllBut(1);
    g_group.store(-1);
    waitpid(pid, nullptr, 0);
    std::lock_guard<std::mutex> guard(in->lock);
    in->pid = -1;
    if (in->stopping) break;
    // A killed interpreter gives way to a fresh one at its prompt, the machine put in order as
    // after a program's death; one that took the reset, or a press that came as it ended,
    // boots the machine again.
    const char* mode = nullptr;
    if (killed) {
      command::PutMachineInOrder(in->first_run, machine::Get().run_counter.load());
      mode = "/i";
    } else if ((info.si_code == CLD_EXITED && info.si_status == machine::kResetExitStatus) ||
               machine::TakeResetButton()) {
      machine::Get().devices.reset_requested = 1;
      mode = "/p";
    }
    if (!mode || !Launch(in, mode, {}, true)) break;
    pid = in->pid;
  }
  hostinput::DetachProgram();  // no replacement took it
  machine::BumpGeneration();
  machine::WakeFrontEnd();
}

// The reset button: the running program (or the interpreter) takes it at its next safe
// point; with no interpreter left the machine boots at once.
void PressReset(Interpreter* in) {
  std::lock_guard<std::mutex> guard(in->lock);
  if (in->stopping) return;
  if (in->pid >= 0) return machine::PressResetButton();
  machine::Get().devices.reset_requested = 1;
  Start(in, "/p", {});
}

void Stop(Interpreter* in) {
  std::thread waiter;
  {
    std::lock_guard<std::mutex> guard(in->lock);
    in->stopping = true;
    if (in->pid >= 0) kill(-in->pid, SIGTERM);
    waiter = std::move(in->waiter);
  }
  if (waiter.joinable()) waiter.join();
}

// The pid that holds a lock on the file dev:ino, from /proc/locks; 0 when none is found.
long LockHolder(dev_t dev, ino_t ino) {
  FILE* f = std::fopen("/proc/locks", "r");
  if (!f) return 0;
  char line[256];
  long holder = 0;
  while (!holder && std::fgets(line, sizeof line, f)) {
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    if (std::sscanf(line, "%*d: FLOCK %*s %*s %ld %x:%x:%lu", &pid, &major, &minor, &inode) == 4 &&
        makedev(major, minor) == dev && inode == ino)
      holder = pid;
  }
  std::fclose(f);
  return holder;
}

// One run of pc98 owns its machine: it holds the machine directory locked until it ends.
bool LockMachineDir(const std::string& dir, std::string* error) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return *error = dir + ": cannot open the machine directory: " + std::strerror(errno), false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // the descriptor stays open for the run
  struct stat st {};
  fstat(fd, &st);
  close(fd);
  *error = "machine directory " + dir + " is in use (pid " + std::to_string(LockHolder(st.st_dev, st.st_ino)) + ")";
  return false;
}

// Creates what the checks allowed: the machine directory and state, the drive directories and
// the media.
bool OpenMachine(const std::string& dir, const machine_dir::Config& config, const std::vector<DriveOption>& drives,
                 std::string* error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return *error = dir + ": cannot create the machine directory: " + ec.message(), false;
  if (!LockMachineDir(dir, error)) return false;
  machine_dir::Config file_config;
  if (machine_dir::Open(dir, &file_config, error) == machine::OpenStatus::kFailed) return false;
  // What an earlier run left unread is not typed into this one.
  hostinput::Clear();
  keyboard::Clear();
  for (const DriveOption& d : drives)
    if (!d.floppy) fs::create_directory(d.host_dir, ec);
  machine_dir::ApplyDrives(config);
  for (const DriveOption& d : drives)
    if (d.floppy && !machine_dir::InsertMedium(static_cast<char>('A' + d.index), d.host_dir, error)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const int status = ParseOptions(argc, argv, &o)) return status;
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Everything is checked before anything is created or started.
  if (o.dir.empty()) o.dir = DefaultMachineDir();
  if (o.dir.empty()) return Fail("no machine directory: set HOME or XDG_DATA_HOME, or give --machine DIR");
  const std::string dir = fs::absolute(o.dir).lexically_normal().string();
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return Fail(dir + ": not a directory");
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return Fail("cannot find the directory of the executables: " + ec.message());
  if (access((bin / command::kInterpreterExecutable).c_str(), X_OK) != 0)
    return Fail((bin / command::kInterpreterExecutable).string() + ": the interpreter is missing");
  std::string error;
  machine_dir::Config config;
  if (!machine_dir::Load(dir, &config, &error) || !CheckDrives(o.drives, config, &error)) return Fail(error);
  for (const DriveOption& d : o.drives)
    if (!d.floppy) config.drives[d.index] = machine_dir::DriveConfig{machine::kFixedDrive, d.host_dir};
  headless::Script script;
  const bool windowed = o.script.empty();
  if (!windowed && !headless::ReadScript(o.script, &script, &error)) return Fail(error);
  Interpreter interpreter;
  interpreter.bin = bin;
  if (windowed) {
    sdlwindow::Options window{o.scale, "PC-98: " + dir, dir, [&] { PressReset(&interpreter); },
                              [](const std::string& notice) { std::fprintf(stderr, "pc98: %s\n", notice.c_str()); }};
    if (!sdlwindow::Open(window, &error)) return Fail(error);
  }

  if (!OpenMachine(dir, config, o.drives, &error)) return Fail(error);
  // The time base is chosen before the interpreter starts, so that it never runs on the last one.
  if (windowed)
    clock::UseRealTime();
  else
    clock::UseVirtualTime(o.clock_us);

  // The window's library turns these signals into closing the window; a headless run ends.
  std::atexit(EndGroup);
  if (!windowed)
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, OnEndSignal);
  setenv(machine_dir::kMachineVariable, dir.c_str(), 1);
  setenv(command::kBinVariable, bin.c_str(), 1);
  const first_setup::Outcome setup = first_setup::Run(config, bin / "dist", bin / "install");
  if (!setup.ok) {
    std::fputs(setup.text.c_str(), stderr);
    machine::Close();
    return setup.code;
  }
  bool started;
  {
    std::lock_guard<std::mutex> guard(interpreter.lock);
    started = Start(&interpreter, "/p", o.line);
  }
  bool ok = started;
  if (!started)
    error = (bin / command::kInterpreterExecutable).string() + ": cannot start the interpreter";
  else if (windowed)
    sdlwindow::Run();
  else
    ok = headless::Play(script, &error);
  if (windowed) sdlwindow::Close();
  Stop(&interpreter);
  machine::Close();
  if (!ok && !windowed && started) error = o.script + ": " + error;
  return ok ? 0 : Fail(error);
}
