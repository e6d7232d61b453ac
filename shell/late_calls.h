// Calls from the shell into parts that are not built yet, by id: an empty entry does nothing
// and answers its callee's failure value, and the part that builds the callee fills it.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

enum class LateCall : uint8_t {
  kReadDisplayFiles,  // the folder class's [FOLDER] DISP_FILE entries; answers 0
  kMakeDustEntryName,  // DustEntryName*: a free name for a move's next dust entry; 0 or -1
  kCopyFileToDust,     // DustCopy*: a file into its dust entry; 0 or -1
  kCopyFileFromDust,   // DustCopy*: a dust entry back to its former path; 0 or -1
  kRestoreFromDustDialog,  // no argument: the dust bag's restore dialog; its result, or -1
  kCount,
};

using LateProc = int32_t (*)(LParam argument);

void SetLateCall(LateCall id, LateProc proc);
int32_t CallLate(LateCall id, LParam argument = 0);
