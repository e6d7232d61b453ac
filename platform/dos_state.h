// The resident DOS state kept in the shared machine state: what outlives one program run.
#pragma once
#include <cstdint>

namespace machine {

inline constexpr int kDriveCount = 26;
inline constexpr int kCurrentDirBytes = 64;    // what INT 21h 47h hands out, with its zero
inline constexpr int kEnvironmentBytes = 1024;
inline constexpr int kHostPathBytes = 512;

enum DriveKind : uint8_t { kNoDrive = 0, kFixedDrive = 1, kFloppyDrive = 2 };

// One drive letter: the host directory behind it. A floppy drive without a host directory
// has no medium in it.
struct DosDrive {
  uint8_t kind;
  char host_dir[kHostPathBytes];
};

struct DosState {
  uint8_t current_drive;          // 0 = A:
  uint8_t function_key_line;      // 1 while the function-key line is shown
  uint8_t termination_type;       // how the last program ended: 0 normally, 2 by a critical-error abort
  // Per drive, the current directory as INT 21h 47h answers it: Shift-JIS, no drive, no
  // leading backslash ("" at the root).
  char current_dir[kDriveCount][kCurrentDirBytes];
  // The top-level interpreter's master environment: "NAME=value" strings, each ending with
  // a zero, the whole ending with an empty string.
  char environment[kEnvironmentBytes];
  // Labels of the function-key line, ten slots of six Shift-JIS bytes.
  char function_key_labels[10][6];
  DosDrive drives[kDriveCount];
  // The machine directory, where drives without extended attributes keep their attribute table.
  char machine_dir[kHostPathBytes];
};

}  // namespace machine
