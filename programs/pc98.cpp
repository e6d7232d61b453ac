// The host entry: opens a machine directory's state and runs a front end on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/frontend/headless.h"
#include "platform/frontend/sdl_window.h"
#include "platform/machine.h"

namespace {

constexpr char kUsage[] =
    "usage: pc98 [--machine DIR] [--headless SCRIPT] [--scale N] [--help]\n"
    "  --machine DIR      the machine directory (default $XDG_DATA_HOME/navora/machine,\n"
    "                     else ~/.local/share/navora/machine); created when missing\n"
    "  --headless SCRIPT  no window: play the script of keys, mouse, waits and screenshots\n"
    "  --scale N          window pixels per screen pixel (1-8, default 2)\n";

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

}  // namespace

int main(int argc, char** argv) {
  std::string dir, script;
  int scale = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--machine" && has_value) {
      dir = argv[++i];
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
  std::filesystem::create_directories(dir, ec);
  if (ec) return Fail(dir + ": cannot create the machine directory: " + ec.message());

  std::string error;
  if (machine::Open(dir + "/machine.state", machine::DefaultProfile(), &error) == machine::OpenStatus::kFailed)
    return Fail(error);
  const bool ok = script.empty() ? sdlwindow::Run({scale, "PC-98: " + dir}, &error)
                                 : headless::RunScriptFile(script, &error);
  machine::Close();
  return ok ? 0 : Fail(error);
}
