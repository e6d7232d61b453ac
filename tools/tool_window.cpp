#include "tools/tool_window.h"

#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "tools/openers.h"
#include "window/client_calls.h"
#include "window/dialogs.h"
#include "window/window_ids.h"

void ShowToolFailure(const char* caption, const char* text) { MessageBox(caption, text, nullptr, 0, 0); }

void FailToolBuild(WindowHandle self, const char* caption, const char* text) {
  QueueMessage(self, MSG_DESTROY, 0, 0);
  ShowToolFailure(caption, text);
}

void HandColoursToControls(WindowHandle self) {
  int16_t text = -1, background = -1;
  GetWindowColours(self, &text, &background);
  for (int number = 1; number <= 0xFF; ++number) {
    const WindowHandle control = FindControlByNumber(self, static_cast<uint8_t>(number));
    if (control == kFailed) return;
    SetWindowColours(control, text, background);
  }
}

int32_t OpenToolHelp(const char* help_file) {
  char shell_path[kHelpPathMax + 1] = "";
  GetShellPath(shell_path, sizeof shell_path);
  OpenHelpBrowser((std::string(shell_path) + help_file).c_str());
  return kDone;
}
