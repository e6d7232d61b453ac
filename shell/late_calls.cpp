#include "shell/late_calls.h"

#include <array>
#include <cstddef>

namespace {

struct Entry {
  LateProc proc;
  int32_t failure;
};

// Each entry starts with its callee's failure value; the openers fail silently.
std::array<Entry, static_cast<size_t>(LateCall::kCount)> g_calls = [] {
  std::array<Entry, static_cast<size_t>(LateCall::kCount)> calls{};
  calls.fill({nullptr, kDone});
  for (LateCall id : {LateCall::kReadDisplayFiles, LateCall::kMakeDustEntryName, LateCall::kCopyFileToDust,
                      LateCall::kCopyFileFromDust})
    calls[static_cast<size_t>(id)].failure = kFailed;
  return calls;
}();

}  // namespace

void SetLateCall(LateCall id, LateProc proc) { g_calls[static_cast<size_t>(id)].proc = proc; }

int32_t CallLate(LateCall id, LParam argument) {
  const Entry& e = g_calls[static_cast<size_t>(id)];
  return e.proc ? e.proc(argument) : e.failure;
}
