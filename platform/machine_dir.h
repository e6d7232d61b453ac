// The machine directory: one simulated PC-98 and its configuration.
//
// It holds the machine state (machine.state, the shared mapping that carries the memory
// switches, the clock setting, the screen and the resident DOS state from program to program)
// and the configuration machine.cfg, read when the host entry starts the machine. Its lines,
// '#' starting a comment:
//
//   drive A: drive-a          drive A: over a host directory (relative paths are taken from
//                             the machine directory)
//   floppy B:                 B: is a 1 MB floppy drive, here without a medium
//   floppy C: media/disk1     a floppy drive with a host directory in it as its medium
//   program LHA /usr/bin/lha  a host program the command interpreter runs for a DOS name
//                             (LHA is /usr/bin/lhasa unless a line names it)
//   profile dos.lastdrive 16  a value of the machine profile (the keys are in machine_dir.cpp:
//                             cpu., bios. bytes such as bios.b0401 and bios.dos0031, switch.1
//                             to switch.8, dos., ems., drive.X.; numbers are decimal or 0x
//                             hex); used when the state is created
//   driver MOUSE              a character device driver behind NUL, up to 8 characters, at
//                             most 8 lines; used when the state is created
//
// Without machine.cfg the default holds: "drive A: drive-a", with the default profile (which
// gives floppy drives B: and C: without media).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace machine_dir {

inline constexpr char kConfigName[] = "machine.cfg";
inline constexpr char kStateName[] = "machine.state";
// The host environment variable through which a program run finds its machine directory.
inline constexpr char kMachineVariable[] = "NAVORA_MACHINE";

struct DriveConfig {
  uint8_t kind = machine::kNoDrive;  // as the profile says when no line names the drive
  std::string host_dir;              // absolute; empty: no medium
};

struct HostProgram {
  std::string dos_name;   // upper case, as the interpreter looks it up
  std::string host_path;
};

struct Config {
  std::string dir;                      // the machine directory
  DriveConfig drives[machine::kDriveCount];
  std::vector<HostProgram> programs;
  machine::MachineProfile profile;      // the default profile with the file's values
};

// The configuration of a machine directory without machine.cfg.
Config Default(const std::string& dir);
// Reads dir/machine.cfg, or gives the default when there is none. A bad line fails with
// its number and the reason in *error.
bool Load(const std::string& dir, Config* out, std::string* error);
// The kind of drive a configured drive is: as configured, else as the profile has it.
uint8_t KindOf(const DriveConfig& drive, const machine::DriveProfile& profile);
// Puts the drive map and the machine directory into the DOS state of the current machine.
void ApplyDrives(const Config& config);
// Maps the machine of dir (creating its state from the configuration's profile when it is
// missing) and applies its drive map; creates a missing drive directory whose parent exists.
machine::OpenStatus Open(const std::string& dir, Config* config, std::string* error);
// A program run's machine: the directory that NAVORA_MACHINE names, its configuration read
// and its state mapped, the drive map left as the host entry set it.
bool Attach(Config* config, std::string* error);
// The host entry's medium change: puts host_dir into floppy drive letter ("" takes it out).
bool InsertMedium(char letter, const std::string& host_dir, std::string* error);
// The host program configured for a DOS name, or null.
const HostProgram* FindProgram(const Config& config, std::string_view dos_name);

}  // namespace machine_dir
