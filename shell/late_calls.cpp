#include "shell/late_calls.h"

#include <array>
#include <cstddef>

#include "shell/dust_bag.h"

namespace {

struct Entry {
  LateProc proc;
  int32_t failure;
};

std::array<Entry, static_cast<size_t>(LateCall::kCount)> g_calls = {{
    {nullptr, kFailed},
    {MakeDustEntryNameCall, kFailed},
    {CopyFileToDustCall, kFailed},
    {CopyFileFromDustCall, kFailed},
    {nullptr, kFailed},
}};

}  // namespace

void SetLateCall(LateCall id, LateProc proc) { g_calls[static_cast<size_t>(id)].proc = proc; }

int32_t CallLate(LateCall id, LParam argument) {
  const Entry& e = g_calls[static_cast<size_t>(id)];
  return e.proc ? e.proc(argument) : e.failure;
}
