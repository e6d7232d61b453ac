// The System menu's end command with its question, and the Other menu's version box. Both
// programs have them.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// The one version of the shell, which the version box and the system information show.
struct ShellVersion {
  int major;
  int minor;
  const char* suffix;
};
inline constexpr ShellVersion kShellVersion = {2, 0, ""};

// Asks whether to end the shell; on Yes every component saves its state and the main loop
// ends with 0. A request while the question is open does nothing. Answers 0.
int32_t ConfirmExit();

// The modal version box: the dialog's result.
int32_t ShowVersionBox();
int32_t VersionBoxProc(MessageFrame frame);
