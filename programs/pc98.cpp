// The host entry: sets a machine directory up (from the distribution on first use), starts the
// command interpreter on it as its own process (booting the machine, or running a given
// command line) and runs a front end on the same machine until it ends. Program runs are
// children of the interpreter, so the window stays open while they end and start.
#include <signal.h>
#include <spawn.h>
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

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/frontend/headless.h"
#include "platform/frontend/sdl_window.h"
#include "platform/host_input.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: pc98 [options] [-- COMMAND LINE]\n"
    "  --machine DIR      the machine directory (default $XDG_DATA_HOME/navora/machine,\n"
    "                     else ~/.local/share/navora/machine); created and set up when missing\n"
    "  --drive X:=DIR     drive X: over host directory DIR for this run\n"
    "  --floppy X:=DIR    puts DIR as the medium into floppy drive X: (empty DIR: none)\n"
    "  --headless SCRIPT  no window: play the script of keys, mouse, waits and screenshots\n"
    "  --scale N          window pixels per screen pixel (1-8, default 2)\n"
    "  -- COMMAND LINE    run this line in the command interpreter instead of booting\n";

// Headless runs start the machine clock here, so that a script gives the same screens each time.
constexpr int64_t kHeadlessStartUs = 788918400LL * 1000000;  // 1995-01-01 00:00 local

int Fail(const std::string& message) {
  std::fprintf(stderr, "pc98: %s\n", message.c_str());
  return 1;
}

int Usage() {
  std::fputs(kUsage, stderr);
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
};

// "X:=DIR".
bool ParseDrive(const std::string& text, bool floppy, DriveOption* out) {
  if (text.size() < 3 || text[1] != ':' || text[2] != '=') return false;
  const char letter = static_cast<char>(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  std::string dir = text.substr(3);
  if (!dir.empty()) dir = fs::absolute(dir).lexically_normal().string();
  if (dir.size() >= machine::kHostPathBytes || (!floppy && dir.empty())) return false;
  *out = DriveOption{floppy, letter - 'A', dir};
  return true;
}

// On first use drive A: is empty: the distribution goes onto it.
bool SetUp(const machine_dir::Config& config, const fs::path& dist, std::string* error) {
  const fs::path a = config.drives[0].host_dir;
  std::error_code ec;
  if (a.empty() || !fs::is_empty(a, ec) || ec) return true;
  fs::copy(dist, a, fs::copy_options::recursive, ec);
  if (ec) *error = "cannot set the machine up from " + dist.string() + ": " + ec.message();
  return !ec;
}

// The interpreter, in a process group of its own with the program runs it starts.
pid_t StartInterpreter(const fs::path& bin, const char* mode, const std::vector<std::string>& line) {
  std::vector<std::string> args{(bin / command::kInterpreterExecutable).string(), mode};
  args.insert(args.end(), line.begin(), line.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  hostinput::AttachProgram();
  pid_t pid = -1;
  const int err = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err == 0) return pid;
  hostinput::DetachProgram();
  return -1;
}

// The interpreter of this run. lock keeps a restart and the end of the run apart.
struct Interpreter {
  std::mutex lock;
  pid_t pid = -1;
  uint32_t first_run = 0;  // the run id it got, or one before it
  bool stopping = false;
  std::atomic<bool> ended{false};
};

// Until the interpreter ends, leaving it unreaped so that its process group id stays its
// own; then nothing of it stays attached. One that dies by a signal takes the programs it
// ran with it and is replaced by a fresh top-level interpreter at its prompt, the machine
// put in order as after a program's death, unless the run is ending.
void KeepInterpreter(const fs::path& bin, Interpreter* in) {
  for (;;) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(in->pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> hold(in->lock);
    if (in->stopping || (info.si_code != CLD_KILLED && info.si_code != CLD_DUMPED)) {
      in->ended.store(true);
      break;
    }
    kill(-in->pid, SIGKILL);
    waitpid(in->pid, nullptr, 0);
    machine::State& s = machine::Get();
    command::PutMachineInOrder(in->first_run, s.run_counter.load());
    const uint32_t stale = s.host_input.attached.load();
    in->first_run = s.run_counter.load() + 1;
    in->pid = StartInterpreter(bin, "/i", {});
    for (uint32_t i = 0; i < stale; ++i) hostinput::DetachProgram();
    if (in->pid < 0) {
      in->ended.store(true);
      break;
    }
  }
  while (hostinput::ProgramAttached()) hostinput::DetachProgram();
  machine::BumpGeneration();
  machine::WakeFrontEnd();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, script;
  std::vector<DriveOption> drives;
  std::vector<std::string> line;
  int scale = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    DriveOption d;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--") {
      line.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--machine" && has_value) {
      dir = argv[++i];
    } else if ((arg == "--drive" || arg == "--floppy") && has_value && ParseDrive(argv[++i], arg == "--floppy", &d)) {
      drives.push_back(d);
    } else if (arg == "--headless" && has_value) {
      script = argv[++i];
    } else if (arg == "--scale" && has_value) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end || n < 1 || n > 8) return Usage();
      scale = static_cast<int>(n);
    } else {
      return Usage();
    }
  }
  if (dir.empty()) dir = DefaultMachineDir();
  if (dir.empty()) return Fail("no machine directory: set HOME or XDG_DATA_HOME, or give --machine DIR");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(dir + ": cannot create the machine directory: " + ec.message());
  dir = fs::absolute(dir).lexically_normal().string();
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return Fail("cannot find the directory of the executables: " + ec.message());

  std::string error;
  machine_dir::Config config;
  if (machine_dir::Open(dir, &config, &error) == machine::OpenStatus::kFailed) return Fail(error);
  for (const DriveOption& d : drives) {
    if (d.floppy) continue;
    config.drives[d.index] = machine_dir::DriveConfig{machine::kFixedDrive, d.host_dir};
    fs::create_directories(d.host_dir, ec);
  }
  machine_dir::ApplyDrives(config);
  for (const DriveOption& d : drives)
    if (d.floppy && !machine_dir::InsertMedium(static_cast<char>('A' + d.index), d.host_dir, &error)) return Fail(error);
  if (!SetUp(config, bin / "dist", &error)) return Fail(error);
  // The time base is chosen before the interpreter starts, so that it never runs on the last one.
  if (script.empty())
    clock::UseRealTime();
  else
    clock::UseVirtualTime(kHeadlessStartUs);

  setenv(machine_dir::kMachineVariable, dir.c_str(), 1);
  setenv(command::kBinVariable, bin.c_str(), 1);
  Interpreter interpreter;
  interpreter.first_run = machine::Get().run_counter.load() + 1;
  interpreter.pid = StartInterpreter(bin, "/p", line);
  if (interpreter.pid < 0) return Fail((bin / command::kInterpreterExecutable).string() + ": cannot start the interpreter");
  std::thread waiter(KeepInterpreter, bin, &interpreter);
  const bool ok = script.empty() ? sdlwindow::Run({scale, "PC-98: " + dir}, &error)
                                 : headless::RunScriptFile(script, &error);
  {
    std::lock_guard<std::mutex> hold(interpreter.lock);
    interpreter.stopping = true;
    if (!interpreter.ended.load() && interpreter.pid > 0) kill(-interpreter.pid, SIGTERM);
  }
  waiter.join();
  if (interpreter.pid > 0) waitpid(interpreter.pid, nullptr, 0);
  machine::Close();
  return ok ? 0 : Fail(error);
}
