// A machine directory in dir for a run of a shell build (by default the test build of F10's
// plans): a bin directory with the build's programs and that shell as navora, and drive A: as
// the installer leaves it.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

inline void PreparePlanMachine(const std::string& dir,
                               const std::string& shell = std::string(NAVORA_HELPERS_DIR) + "/plan/navora") {
  namespace fs = std::filesystem;
  // pc98 sets NAVORA_BIN to its own directory, so the programs are linked there by name.
  const fs::path bin = dir + "/bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(NAVORA_PROGRAMS_DIR)) {
    const std::string name = e.path().filename();
    if (name == "pc98") {
      std::error_code ec;
      fs::create_hard_link(e.path(), bin / name, ec);
      if (ec) fs::copy_file(e.path(), bin / name);
    } else if (name != "navora") {
      fs::create_symlink(e.path(), bin / name);
    }
  }
  fs::create_symlink(shell, bin / "navora");
  const fs::path a = dir + "/m/drive-a";
  const std::string programs = NAVORA_PROGRAMS_DIR;
  fs::create_directories(a);
  fs::copy(programs + "/dist/AUTOEXEC.BAT", a / "AUTOEXEC.BAT");
  fs::copy(programs + "/dist/NAVORA", a / "NAVORA", fs::copy_options::recursive);
  for (const char* d : {"DESKTOP", "DUST", "WORK", "SCRSAVE"}) fs::create_directories(a / "NAVORA" / d);
  std::ofstream(a / "NAVORA" / "NVR.BAT", std::ios::binary);
}
