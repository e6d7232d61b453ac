/*
 * Holds the steps that tool windows share: ending a build, answering common messages, opening help
 * and tearing down. A tool's procedure asks CommonToolAnswer first and handles a message itself
 * only when that comes back empty. Builds end in FinishToolBuild, which posts either TOOL_SHOW or
 * MSG_DESTROY back to the window.
 */
#include "tools/tool_window.h"

#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "tools/openers.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/window_ids.h"

void ShowToolFailure(const char* caption, const char* text) { MessageBox(caption, text, nullptr, 0, 0); }

void FailToolBuild(WindowHandle self, const char* caption, const char* text) {
  // Queued before the box opens, so self is not used after it; events may run while a box is up.
  QueueMessage(self, MSG_DESTROY, 0, 0);
  ShowToolFailure(caption, text);
}

int32_t FinishToolBuild(WindowHandle self, bool built, const char* caption, const char* text) {
  if (!built) {
    FailToolBuild(self, caption, text);
    return kFailed;
  }
  QueueMessage(self, TOOL_SHOW, 0, 0);
  return kDone;
}

int32_t FinishToolBuild(WindowHandle self, ToolBuilt built, const char* caption, const char* text) {
  return built == ToolBuilt::kGone ? kDone : FinishToolBuild(self, built == ToolBuilt::kBuilt, caption, text);
}

bool DrainAndStillLives(WindowHandle self, int16_t class_id) {
  while (DispatchNextEvent()) {
  }
  return WindowLives(self, class_id);
}

void HandColoursToControls(WindowHandle self) {
  int16_t text = -1, background = -1;
  GetWindowColours(self, &text, &background);
  // An int counter, since a byte could never pass 0xFF and end the loop.
  for (int number = 1; number <= 0xFF; ++number) {
    const WindowHandle control = FindControlByNumber(self, static_cast<uint8_t>(number));
    if (control == kFailed) return;
    SetWindowColours(control, text, background);
  }
}

int32_t OpenToolHelp(const char* help_file) {
  char shell_path[kHelpPathMax + 1] = "";
  GetShellPath(shell_path, sizeof shell_path);
  // The two parts are joined as they are, with no separator added.
  OpenHelpBrowser((std::string(shell_path) + help_file).c_str());
  return kDone;
}

int32_t DestroyToolWindow(WindowHandle self) {
  int32_t block = kNoHandle;
  // The lock is only a trial that decides the answer; it is released before the block is freed.
  const bool locked = GetWindowData(self, &block) == kDone && LockHandle(block) != nullptr;
  if (locked) UnlockHandle(block);
  FreeControlBlock(self, kNoHandle);
  DestroyWindow(self);
  return locked ? kDone : kFailed;
}

// An empty result differs from kPassOn, which is itself an answer the caller must return.
std::optional<int32_t> CommonToolAnswer(const MessageFrame& f, const char* help_file, uint8_t cancel) {
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  switch (f.message) {
    case MSG_MOVE:
    case MSG_MOUSE:
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
    case CTL_CLEAR:
      return kDone;
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp(help_file) : kDone;
    case CTL_CLICKED:
      if (ControlNumberOf(f.lparam) != cancel) return std::nullopt;
      // Posted, so the window is still there while the click is being answered; the tool's own
      // MSG_DESTROY case then frees its block.
      QueueMessage(SelfOf(f), MSG_DESTROY, 0, 0);
      return kDone;
    case TOOL_SHOW: {
      const WindowHandle self = SelfOf(f);
      ShowWindow(self);
      ActivateWindow(MakeControlHandle(self, cancel, CLS_BUTTON));
      return kPassOn;
    }
    default:
      return std::nullopt;
  }
}
