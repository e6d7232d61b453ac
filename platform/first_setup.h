// A new machine's set-up through the installer: on first use, when drive A: is empty, the
// host entry writes A:\AUTOEXEC.BAT from the build's distribution, makes A:\NAVORA\ and runs
// the installer from the install set (the medium of the first floppy drive for that run)
// with the target A:\NAVORA\ through the command interpreter, before the machine boots.
#pragma once
#include <string>

#include "platform/machine_dir.h"

namespace first_setup {

inline constexpr char kTarget[] = "A:\\NAVORA\\";

struct Outcome {
  bool ok = true;     // set up, or nothing to set up
  int code = 0;       // the installer's exit code, or 1 when it could not run
  std::string text;   // when it failed: what it printed (UTF-8), or why it could not run
};

// Sets up the machine of config (mapped and with its drives applied) when its drive A: is
// empty, from dist_dir (AUTOEXEC.BAT) and install_dir (the install set). The interpreter and
// the installer are found through NAVORA_BIN, and run in the time base already chosen. A
// failed set-up leaves drive A: empty again, so that the next start tries once more.
Outcome Run(const machine_dir::Config& config, const std::string& dist_dir, const std::string& install_dir);

}  // namespace first_setup
