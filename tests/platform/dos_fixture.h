// A fresh machine with drive A: over a temporary host directory, in virtual time.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"

namespace dostest {

// The six X's are replaced in place by mkdtemp, so the template must be a writable string and is
// returned only after the call.
inline std::string MakeTempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string dir = base ? base : "/tmp";
  std::filesystem::create_directories(dir);
  std::string pattern = dir + "/dos-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Machine time of a local date and time, worked out by hand from the civil calendar.
inline int64_t DaysSince1970(int y, int m, int d) {
  // Counts whole years, then whole months, then days: 2001-02-03 gives 11323 + 31 + 2 = 11356.
  int64_t days = 0;
  for (int year = 1970; year < y; ++year) days += (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 366 : 365;
  static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The leap test adds 1 for February, reached only when m is March or later.
  for (int month = 1; month < m; ++month)
    days += kMonth[month - 1] + (month == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
  return days + d - 1;
}
inline int64_t MachineUs(int y, int mo, int d, int h, int mi, int s) {
  // No time zone is applied; the 64-bit day count keeps the product from overflowing int.
  return ((DaysSince1970(y, mo, d) * 24 + h) * 60 + mi) * 60000000LL + s * 1000000LL;
}

class DosTest : public ::testing::Test {
 protected:
  // Called from SetUp rather than a constructor, so a derived fixture's override takes effect.
  virtual machine::MachineProfile Profile() { return machine::DefaultProfile(); }

  void SetUp() override {
    machine::CreateAnonymous(Profile());
    clock::UseVirtualTime(MachineUs(2001, 2, 3, 4, 5, 6));
    // The order matters: the configuration is built from dir_, and the host directory of A: exists
    // before the drives are applied.
    dir_ = MakeTempDir();
    config_ = machine_dir::Default(dir_);
    std::filesystem::create_directories(dir_ + "/drive-a");
    machine_dir::ApplyDrives(config_);
    dos::StartProgram();
  }

  void TearDown() override {
    // Links are skipped below because chmod follows them and would change a target outside the
    // tree.
    std::error_code ec;
    // Read-only directories of a test must not keep their contents.
    for (auto& p : std::filesystem::recursive_directory_iterator(dir_, ec))
      if (!p.is_symlink()) chmod(p.path().c_str(), 0755);
    std::filesystem::remove_all(dir_, ec);
    machine::Close();
  }

  // Maps drive letter to a new host directory below the test's directory.
  std::string MapDrive(char letter, uint8_t kind = machine::kFixedDrive) {
    // Setting bit 0x20 turns 'D' into 'd' for the host name, while the index below needs the
    // upper-case letter: 'D' gives 3.
    const std::string host = dir_ + "/drive-" + static_cast<char>(letter | 0x20);
    std::filesystem::create_directories(host);
    config_.drives[letter - 'A'] = machine_dir::DriveConfig{kind, host};
    machine_dir::ApplyDrives(config_);
    return host;
  }

  std::string A(const std::string& rel = "") const { return dir_ + "/drive-a" + (rel.empty() ? "" : "/" + rel); }

  // Missing parent directories are made, and the temporary stream closes before the return, so the
  // bytes can be read at once.
  static void HostWrite(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string; HostExists tells the two apart.
  static std::string HostRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool HostExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
  }

  // Every name that find first and next give for pattern, in their order.
  static std::vector<std::string> FindAll(const std::string& pattern, uint8_t mask) {
    // This area ends with the call, so a caller with its own search must set its area again before
    // FindNext.
    uint8_t dta[dos::kFindDataSize];
    dos::SetDta(dta, sizeof dta);
    std::vector<std::string> names;
    // Any error ends the list, so a failed search looks like an empty one.
    for (dos::Error e = dos::FindFirst(pattern, mask); e == dos::kOk; e = dos::FindNext())
      names.emplace_back(reinterpret_cast<const char*>(dta + dos::kFindName));
    return names;
  }

  // Reads a whole DOS file.
  static std::string DosRead(const std::string& path) {
    uint16_t h = 0;
    // Every open failure gives this marker, which keeps it distinct from an empty file.
    if (dos::Open(path, dos::kOpenRead, &h) != dos::kOk) return "<missing>";
    std::string s;
    char buf[256];
    uint16_t got = 0;
    while (dos::Read(h, buf, sizeof buf, &got) == dos::kOk && got > 0) s.append(buf, got);
    dos::Close(h);
    return s;
  }

  // The 16-bit count limits bytes to 65535 in one call.
  static dos::Error DosWriteFile(const std::string& path, const std::string& bytes) {
    uint16_t h = 0, done = 0;
    if (dos::Error e = dos::Create(path, 0, &h)) return e;
    dos::Error e = dos::Write(h, bytes.data(), static_cast<uint16_t>(bytes.size()), &done);
    dos::Close(h);
    return e;
  }

  std::string dir_;
  machine_dir::Config config_;
};

}  // namespace dostest
