// Feeds arbitrary bytes as machine.cfg: the reader takes it or refuses it with one line naming
// the machine directory's file, and what it takes fits the machine: drive directories fit the
// state's path field, program names are upper case, the profile's last drive stays in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/machine_dir.h"
#include "tests/helpers/temp_tree.h"

namespace {

std::string g_dir;

bool SetUp() {
  g_dir = MakeTempTree("cfg-fuzz");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  FILE* f = std::fopen((g_dir + "/machine.cfg").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Load(g_dir, &config, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (const machine_dir::DriveConfig& d : config.drives)
    if (d.host_dir.size() >= machine::kHostPathBytes || (!d.host_dir.empty() && d.host_dir[0] != '/')) std::abort();
  for (const machine_dir::HostProgram& p : config.programs)
    for (char c : p.dos_name)
      if (c >= 'a' && c <= 'z') std::abort();
  if (config.profile.dos.lastdrive > machine::kDriveCount) std::abort();
  return 0;
}
