/*
 * Carries out two commands: the end question, which on Yes has the states saved and then sends the
 * main loop its end message, and the modal version box. RunDialog drives the box through
 * VersionBoxProc, which adds the button on creation, paints through PaintVersion and closes by a
 * message it queues to itself.
 */
#include "shell/exit_and_version.h"

#include <cstdio>
#include <cstring>

#include "core/main_loop.h"
#include "platform/sjis.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr uint8_t kOkButton = 4;

// Set while the exit question is open.
bool g_asking_exit = false;

int32_t PaintVersion(const MessageFrame& f, WindowHandle self) {
  char line[40];
  std::snprintf(line, sizeof line, "Velmor Shell Ver %d.%02d%sβ"_sj, kShellVersion.major, kShellVersion.minor,
                kShellVersion.suffix);
  int16_t text = 0, background = f.e;
  GetWindowColours(self, &text, &background);
  // Centred on the 8-pixel grid.
  const int length = static_cast<int>(std::strlen(line));
  // A byte counts as 8 pixels, a two-byte character as 16. The division rounds down to the grid:
  // with f.c = 320 and 23 bytes, 120 / 2 = 60 becomes 56.
  const int offset = (f.c - 8 * length - 16) / 2 / 8 * 8;
  PaintText(self, static_cast<int16_t>(f.a + 8 + offset), static_cast<int16_t>(f.b + 40), line, text, background,
            f.wparam, LParamToPtr<const PixelRect>(f.lparam));
  return kDone;
}

}  // namespace

int32_t ConfirmExit() {
  // The box runs its own loop, so the command can come again before the answer; the flag keeps a
  // second question from opening.
  if (g_asking_exit) return kDone;
  g_asking_exit = true;
  if (MessageBox("システム"_sj, "Ｎａｖｏｒａを終了しますか"_sj, nullptr, 0, MB_YES | MB_NO) == ID_YES) {
    SaveAllStates();
    SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 0, 0);
  }
  g_asking_exit = false;
  return kDone;
}

int32_t ShowVersionBox() {
  return RunDialog("バージョン情報"_sj, WS_VISIBLE, 160, 112, 320, 160, -1, VersionBoxProc);
}

int32_t VersionBoxProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE: {
      const WindowHandle ok = CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + 128),
                                           static_cast<int16_t>(f.b + f.d - 40), 56, 24, f.e, kOkButton, self);
      if (ok != kFailed) AddControlString(ok, "Ｏ Ｋ"_sj);
      return kDone;
    }
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return PaintVersion(f, self);
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case CTL_CLICKED:
      // Queued rather than sent, so the click is fully handled before the box goes.
      if (HandleNumber(static_cast<WindowHandle>(f.lparam)) == kOkButton) QueueMessage(self, MSG_DESTROY, 0, 0);
      return kDone;
    default:
      return kDone;
  }
}
