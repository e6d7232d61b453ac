/*
 * Turns the text configuration of a machine directory into a Config and connects it to the mapped
 * machine state. Load starts from Default and lets ParseLine change it line by line, so a later
 * line acts on what earlier ones left. Open then maps the state file and copies the drive settings
 * into it, while Attach maps it and leaves the drives there as they are. The profile enters the
 * state just when machine::Open creates or re-creates the file; an existing state keeps the one it
 * was made with. InsertMedium works on the mapped state, so Open or Attach must have succeeded
 * before it.
 */
#include "platform/machine_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace machine_dir {
namespace {

// The profile values that machine.cfg can set.
struct ProfileKey {
  const char* name;
  void (*set)(machine::MachineProfile&, unsigned long);
};

constexpr uint16_t kCharacterDevice = 0x8000;  // device attribute bit 15

// Keeps the low bits with no range check: 300 for a uint8_t field is stored as 44.
template <typename T>
T Narrow(unsigned long v) { return static_cast<T>(v); }

// Names match exactly, case included. The lambdas capture nothing, so they convert to plain
// function pointers and the table can be constexpr.
constexpr ProfileKey kProfileKeys[] = {
    {"cpu.type", [](machine::MachineProfile& p, unsigned long v) { p.cpu.type = Narrow<uint8_t>(v); }},
    {"cpu.clock_khz", [](machine::MachineProfile& p, unsigned long v) { p.cpu.clock_khz = Narrow<uint16_t>(v); }},
    {"cpu.protected_mode", [](machine::MachineProfile& p, unsigned long v) { p.cpu.protected_mode = Narrow<uint8_t>(v); }},
    {"bios.b0401", [](machine::MachineProfile& p, unsigned long v) { p.bios.b0401 = Narrow<uint8_t>(v); }},
    {"bios.b0481", [](machine::MachineProfile& p, unsigned long v) { p.bios.b0481 = Narrow<uint8_t>(v); }},
    {"bios.b0500", [](machine::MachineProfile& p, unsigned long v) { p.bios.b0500 = Narrow<uint8_t>(v); }},
    {"bios.b0501", [](machine::MachineProfile& p, unsigned long v) { p.bios.b0501 = Narrow<uint8_t>(v); }},
    {"bios.b053b", [](machine::MachineProfile& p, unsigned long v) { p.bios.b053b = Narrow<uint8_t>(v); }},
    {"bios.b054c", [](machine::MachineProfile& p, unsigned long v) { p.bios.b054c = Narrow<uint8_t>(v); }},
    {"bios.b054d", [](machine::MachineProfile& p, unsigned long v) { p.bios.b054d = Narrow<uint8_t>(v); }},
    {"bios.dos0031", [](machine::MachineProfile& p, unsigned long v) { p.bios.dos0031 = Narrow<uint8_t>(v); }},
    {"bios.dos0113", [](machine::MachineProfile& p, unsigned long v) { p.bios.dos0113 = Narrow<uint8_t>(v); }},
    {"bios.int1f_ax_after", [](machine::MachineProfile& p, unsigned long v) { p.bios.int1f_ax_after = Narrow<uint16_t>(v); }},
    {"dos.major", [](machine::MachineProfile& p, unsigned long v) { p.dos.major = Narrow<uint8_t>(v); }},
    {"dos.minor", [](machine::MachineProfile& p, unsigned long v) { p.dos.minor = Narrow<uint8_t>(v); }},
    {"dos.oem", [](machine::MachineProfile& p, unsigned long v) { p.dos.oem = Narrow<uint8_t>(v); }},
    {"dos.product_code", [](machine::MachineProfile& p, unsigned long v) { p.dos.product_code = Narrow<uint8_t>(v); }},
    {"dos.lastdrive", [](machine::MachineProfile& p, unsigned long v) { p.dos.lastdrive = Narrow<uint8_t>(v); }},
    {"dos.conventional_kb", [](machine::MachineProfile& p, unsigned long v) { p.dos.conventional_kb = Narrow<uint32_t>(v); }},
    {"dos.program_load_bytes", [](machine::MachineProfile& p, unsigned long v) { p.dos.program_load_bytes = Narrow<uint32_t>(v); }},
    {"ems.present", [](machine::MachineProfile& p, unsigned long v) { p.ems.present = Narrow<uint8_t>(v); }},
    {"ems.version", [](machine::MachineProfile& p, unsigned long v) { p.ems.version = Narrow<uint8_t>(v); }},
    {"ems.page_frame", [](machine::MachineProfile& p, unsigned long v) { p.ems.page_frame = Narrow<uint16_t>(v); }},
    {"ems.total_pages", [](machine::MachineProfile& p, unsigned long v) { p.ems.total_pages = Narrow<uint16_t>(v); }},
    {"ems.free_pages", [](machine::MachineProfile& p, unsigned long v) { p.ems.free_pages = Narrow<uint16_t>(v); }},
};

// Per-drive values: "drive.B.da_ua" and so on.
struct DriveKey {
  // The part after the "drive.B." prefix, which ParseLine strips before comparing.
  const char* name;
  void (*set)(machine::DriveProfile&, unsigned long);
};
// Setting da_ua also decides whether the drive is present: 0 takes it out of the profile. The _kb
// values are given in units of 1024 bytes and stored as bytes.
constexpr DriveKey kDriveKeys[] = {
    {"da_ua", [](machine::DriveProfile& d, unsigned long v) { d.da_ua = Narrow<uint8_t>(v); d.present = v != 0; }},
    {"device_type", [](machine::DriveProfile& d, unsigned long v) { d.device_type = Narrow<uint8_t>(v); }},
    {"bytes_per_sector", [](machine::DriveProfile& d, unsigned long v) { d.bytes_per_sector = Narrow<uint16_t>(v); }},
    {"sectors_per_cluster", [](machine::DriveProfile& d, unsigned long v) { d.sectors_per_cluster = Narrow<uint16_t>(v); }},
    {"total_kb", [](machine::DriveProfile& d, unsigned long v) { d.total_bytes = Narrow<uint32_t>(v * 1024); }},
    {"free_kb", [](machine::DriveProfile& d, unsigned long v) { d.free_bytes = Narrow<uint32_t>(v * 1024); }},
};

// Relative paths hang off the machine directory, not the working directory, so each process that
// loads the same directory gets the same result.
std::string Absolute(const std::string& dir, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return dir + "/" + path;
}

// "A:" or "a:" -> 0.
int DriveIndex(const std::string& word) {
  if (word.size() != 2 || word[1] != ':') return -1;
  // Clearing bit 5 folds lower case to upper (62h 'b' becomes 42h 'B'); the range check below
  // refuses what is still no letter.
  const char c = static_cast<char>(word[0] & ~0x20);
  return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

// Base 0 takes 0x as hexadecimal and a leading 0 as octal, so 010 is 8. The whole word must be
// consumed: 12k fails. The empty word needs its own test because strtoul would stop at its
// terminator and pass it as 0.
bool Number(const std::string& word, unsigned long* v) {
  if (word.empty()) return false;
  char* end = nullptr;
  *v = std::strtoul(word.c_str(), &end, 0);
  return *end == 0;
}

// A floppy line makes the profile's drive a 1 MB floppy drive, unless the profile has one.
void MakeFloppy(machine::MachineProfile& p, int index) {
  machine::DriveProfile& d = p.drives[index];
  // A removable drive keeps its values. Anything else is reset below, so "profile drive.B..."
  // lines meant for a new floppy drive have to follow its floppy line.
  if (d.present && d.removable) return;
  int unit = 0;
  // The unit is the number of present drives at lower letters whose da_ua is 9xh: with A: at 90h
  // and B: at 80h, C: becomes 91h.
  for (int i = 0; i < index; ++i) unit += p.drives[i].present && (p.drives[i].da_ua & 0xF0) == 0x90;
  d = machine::DriveProfile{};
  d.present = 1;
  d.da_ua = static_cast<uint8_t>(0x90 | (unit & 0x0F));
  d.removable = 1;
  d.media_present = 0;
  d.device_type = 2;
  d.sectors_per_cluster = 1;
  d.total_bytes = d.free_bytes = 1232 * 1024;
}

// Takes a key and at most two words split at white space, so a path can hold neither a blank nor a
// '#'. Blank and comment lines succeed without effect. On failure *why is set, and *c may already
// be partly changed.
bool ParseLine(const std::string& line, Config* c, std::string* why) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::string key, a, b, extra;
  // Words that are missing stay empty strings, which the checks below rely on.
  if (!(in >> key)) return true;
  in >> a >> b >> extra;
  if (!extra.empty()) return *why = "too many words", false;
  if (key == "drive" || key == "floppy") {
    const int i = DriveIndex(a);
    if (i < 0) return *why = "a drive letter such as A: is expected", false;
    if (key == "drive" && b.empty()) return *why = "the host directory is missing", false;
    DriveConfig& d = c->drives[i];
    d.kind = key == "drive" ? machine::kFixedDrive : machine::kFloppyDrive;
    // A floppy line may leave out the directory; InsertMedium can fill it in later.
    d.host_dir = b.empty() ? std::string() : Absolute(c->dir, b);
    // The limit leaves room for the terminating zero in the state's fixed-size field.
    if (d.host_dir.size() >= machine::kHostPathBytes) return *why = "the host path is too long", false;
    if (key == "floppy") MakeFloppy(c->profile, i);
    return true;
  }
  if (key == "program") {
    if (a.empty() || b.empty()) return *why = "a DOS name and a host path are expected", false;
    // Stored in upper case because FindProgram folds just the name it is asked for.
    for (char& ch : a)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    // The latest line for a name wins, also over the default LHA entry, and names stay unique.
    std::erase_if(c->programs, [&](const HostProgram& p) { return p.dos_name == a; });
    c->programs.push_back({a, Absolute(c->dir, b)});
    return true;
  }
  if (key == "driver") {
    // A character device behind NUL, its name blank-padded to eight characters.
    if (a.empty() || a.size() > sizeof machine::DeviceDriverProfile::name || !b.empty())
      return *why = "a driver name of 1 to 8 characters is expected", false;
    machine::MachineProfile& p = c->profile;
    if (p.driver_count >= std::size(p.drivers)) return *why = "at most 8 drivers", false;
    machine::DeviceDriverProfile& d = p.drivers[p.driver_count++];
    // All eight bytes are blanked first, so a shorter name needs no terminator: MOUSE ends in
    // three blanks. Its case is kept.
    std::memset(d.name, ' ', sizeof d.name);
    std::memcpy(d.name, a.data(), a.size());
    d.attribute = kCharacterDevice;
    return true;
  }
  if (key == "profile") {
    unsigned long v = 0;
    if (!Number(b, &v)) return *why = "a number is expected", false;
    for (const ProfileKey& k : kProfileKeys)
      if (a == k.name) return k.set(c->profile, v), true;
    // The digit counts from 1 and the array from 0: switch.3 sets memory_switch[2].
    if (a.size() == 8 && a.compare(0, 7, "switch.") == 0 && a[7] >= '1' && a[7] <= '8')
      return c->profile.bios.memory_switch[a[7] - '1'] = Narrow<uint8_t>(v), true;
    // In drive.B.da_ua the letter is at index 6, the second dot at 7 and the field name starts at
    // 8. A bad letter gives index -1 and ends as an unknown key.
    if (a.size() > 8 && a.compare(0, 6, "drive.") == 0 && a[7] == '.') {
      const int i = DriveIndex(std::string(1, a[6]) + ":");
      for (const DriveKey& k : kDriveKeys)
        if (i >= 0 && a.compare(8, std::string::npos, k.name) == 0) return k.set(c->profile.drives[i], v), true;
    }
    return *why = "unknown profile key " + a, false;
  }
  return *why = "unknown setting " + key, false;
}

}  // namespace

Config Default(const std::string& dir) {
  Config c;
  c.dir = dir;
  c.profile = machine::DefaultProfile();
  c.drives[0] = DriveConfig{machine::kFixedDrive, dir + "/drive-a"};
  c.programs.push_back({"LHA", "/usr/bin/lhasa"});
  return c;
}

bool Load(const std::string& dir, Config* out, std::string* error) {
  *out = Default(dir);
  std::ifstream in(dir + "/" + kConfigName);
  // A configuration that cannot be opened is no error: the defaults stand.
  if (!in) return true;
  // Once there is a configuration, A: has to be named in it like other drives; the default profile
  // and the LHA entry stay.
  out->drives[0] = DriveConfig{};
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string why;
    if (!ParseLine(line, out, &why)) {
      *error = dir + "/" + kConfigName + ":" + std::to_string(n) + ": " + why;
      return false;
    }
  }
  return true;
}

// The configured kind wins; a drive known from the profile alone gets its kind from the removable
// flag.
uint8_t KindOf(const DriveConfig& drive, const machine::DriveProfile& profile) {
  if (drive.kind != machine::kNoDrive || !profile.present) return drive.kind;
  return profile.removable ? machine::kFloppyDrive : machine::kFixedDrive;
}

// Overwrites each drive's directory, so a medium put in by InsertMedium gives way to the
// configured one at the next Open.
void ApplyDrives(const Config& config) {
  machine::State& s = machine::Get();
  for (int i = 0; i < machine::kDriveCount; ++i) {
    machine::DosDrive& d = s.dos.drives[i];
    const DriveConfig& c = config.drives[i];
    d.kind = KindOf(c, s.profile.drives[i]);
    // Clearing the field first removes the tail of a longer old path and leaves the copy
    // terminated.
    std::memset(d.host_dir, 0, sizeof d.host_dir);
    std::memcpy(d.host_dir, c.host_dir.data(), std::min(c.host_dir.size(), sizeof d.host_dir - 1));
  }
  std::memset(s.dos.machine_dir, 0, sizeof s.dos.machine_dir);
  std::memcpy(s.dos.machine_dir, config.dir.data(), std::min(config.dir.size(), sizeof s.dos.machine_dir - 1));
}

machine::OpenStatus Open(const std::string& dir, Config* config, std::string* error) {
  if (!Load(dir, config, error)) return machine::OpenStatus::kFailed;
  // The result is ignored, since the directory usually exists already. Parent directories are not
  // created.
  for (const DriveConfig& d : config->drives)
    if (d.kind == machine::kFixedDrive) mkdir(d.host_dir.c_str(), 0777);
  const machine::OpenStatus status = machine::Open(dir + "/" + kStateName, config->profile, error);
  if (status != machine::OpenStatus::kFailed) ApplyDrives(*config);
  return status;
}

// Does not call ApplyDrives, so a medium inserted since Open stays in its drive. A bad
// configuration fails before the state file is touched.
bool Attach(Config* config, std::string* error) {
  const char* dir = std::getenv(kMachineVariable);
  if (!dir || !*dir) {
    *error = std::string(kMachineVariable) + " names no machine directory";
    return false;
  }
  return Load(dir, config, error) &&
         machine::Open(std::string(dir) + "/" + kStateName, config->profile, error) != machine::OpenStatus::kFailed;
}

// Stores the path as given, without the resolving that configured paths get. An empty one leaves
// the drive without a directory.
bool InsertMedium(char letter, const std::string& host_dir, std::string* error) {
  const int i = DriveIndex(std::string(1, letter) + ":");
  if (i < 0 || machine::Get().dos.drives[i].kind != machine::kFloppyDrive) {
    *error = std::string(1, letter) + ": is not a floppy drive";
    return false;
  }
  if (host_dir.size() >= machine::kHostPathBytes) {
    *error = host_dir + ": the host path is too long";
    return false;
  }
  char* to = machine::Get().dos.drives[i].host_dir;
  std::memset(to, 0, machine::kHostPathBytes);
  std::memcpy(to, host_dir.data(), host_dir.size());
  return true;
}

// The result points into config.programs and lasts as long as that vector is unchanged; null means
// no match. "lha" finds LHA, but "LHA.EXE" does not, as the lengths must agree.
const HostProgram* FindProgram(const Config& config, std::string_view dos_name) {
  for (const HostProgram& p : config.programs) {
    if (p.dos_name.size() != dos_name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < dos_name.size() && same; ++i) {
      char c = dos_name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
      same = c == p.dos_name[i];
    }
    if (same) return &p;
  }
  return nullptr;
}

}  // namespace machine_dir
