// A host program that stands for a text editor in launch tests: "PARAMETERS... FILE" appends
// the line "edited" to FILE and gives it a new time (2000-01-01 00:00:00 UTC, even, as DOS
// times are), then writes editor.log into the machine directory: its arguments one a line
// (FILE by its name), a line "--", and the launch batch file A:\NAVORA\NVR.BAT that ran it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string file = argv[argc - 1];
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return 3;
    out << "edited\r\n";
  }
  const timespec times[2] = {{946684800, 0}, {946684800, 0}};
  if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) return 4;
  const char* machine = std::getenv("NAVORA_MACHINE");
  if (!machine) return 5;
  std::ofstream log(std::string(machine) + "/editor.log", std::ios::binary);
  for (int i = 1; i < argc - 1; ++i) log << argv[i] << "\n";
  log << std::filesystem::path(file).filename().string() << "\n--\n";
  log << std::ifstream(std::string(machine) + "/drive-a/NAVORA/NVR.BAT", std::ios::binary).rdbuf();
  return 0;
}
