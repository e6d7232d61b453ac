#include "shell/late_calls.h"

#include <array>
#include <cstddef>

#include "shell/dust_bag.h"
#include "shell/memory_viewer.h"

namespace {

constexpr size_t kEntries = static_cast<size_t>(LateCall::kCount);

// Each empty entry answers its callee's failure value. The openers and the menu callbacks
// fail silently; with nobody to read the user's menus and keys there is nothing that failed
// to load (the built-in menus simply stay).
constexpr int32_t FailureValue(LateCall id) {
  switch (id) {
    case LateCall::kReadDisplayFiles:
    case LateCall::kMakeDustEntryName:
    case LateCall::kCopyFileToDust:
    case LateCall::kCopyFileFromDust:
    case LateCall::kShowFolderMenu:
    case LateCall::kShowDisplayFileMenu:
      return kFailed;
    default:
      return kDone;
  }
}

// The dust bag's entry helpers and its emptying, and the memory viewer, stand from the start.
std::array<LateProc, kEntries> g_calls = [] {
  std::array<LateProc, kEntries> calls{};
  calls[static_cast<size_t>(LateCall::kOpenMemoryViewer)] = OpenMemoryViewerCall;
  calls[static_cast<size_t>(LateCall::kMakeDustEntryName)] = MakeDustEntryNameCall;
  calls[static_cast<size_t>(LateCall::kCopyFileToDust)] = CopyFileToDustCall;
  calls[static_cast<size_t>(LateCall::kCopyFileFromDust)] = CopyFileFromDustCall;
  calls[static_cast<size_t>(LateCall::kEmptyDustBag)] = [](LParam) -> int32_t {
    EmptyDustBag();
    return 0;
  };
  return calls;
}();

}  // namespace

void SetLateCall(LateCall id, LateProc proc) {
  if (static_cast<size_t>(id) < kEntries) g_calls[static_cast<size_t>(id)] = proc;
}

int32_t CallLate(LateCall id, LParam argument) {
  const size_t i = static_cast<size_t>(id);
  return i < kEntries && g_calls[i] ? g_calls[i](argument) : FailureValue(id);
}
