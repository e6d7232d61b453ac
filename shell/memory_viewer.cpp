#include "shell/memory_viewer.h"

#include <cinttypes>
#include <cstdio>

#include "core/graphics.h"
#include "core/memory_manager.h"
#include "core/path_helpers.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/window_ids.h"

namespace {

struct Viewer {
  WindowHandle window = 0;  // as remembered, or read from MEMLOOK.SWP: 0 none
  bool passing = false;     // while the viewer hands a request on to the manager
  bool saved = false;       // after MSG_SAVE_STATE: a launch has cleared the screen
};
Viewer g;

// The remembered window while it is a viewer window: a handle read back from MEMLOOK.SWP may
// name nothing, or a window of another class, until the window manager has restored it.
WindowHandle LiveViewer() { return g.window != 0 && WindowLives(g.window, SVC_MEMORY) ? g.window : 0; }

// The request runs first and the figure is painted afterwards, so it shows the state after it.
int32_t FollowRequest(const MessageFrame& f) {
  if (g.passing) return kPassOn;
  const WindowHandle viewer = LiveViewer();
  if (viewer == 0) return kPassOn;
  g.passing = true;
  const int32_t answer = SendToClass(f.class_id, f.instance, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, f.lparam);
  if (!g.saved) InvalidateWindow(viewer, -1, -1, -1, -1);
  g.passing = false;
  return answer;
}

void PaintFigure(const MessageFrame& f, WindowHandle self) {
  if (g.saved) return;
  uint32_t free[3] = {};
  GetMemoryStatus(&free[0], &free[1], &free[2]);
  char text[16];
  std::snprintf(text, sizeof text, "%8" PRId32 " ", static_cast<int32_t>(free[0]));
  GfxDrawText(self, static_cast<int16_t>(f.a + 8), static_cast<int16_t>(f.b + 16), text, 0);
}

void SaveHandle() {
  const WindowHandle viewer = LiveViewer();
  const int file = OpenWorkFile(kMemLookName, crt::kOWrOnly | crt::kOCreat | crt::kOTrunc | crt::kOBinary,
                                crt::kSIRead | crt::kSIWrite);
  if (file < 0) return;
  const auto v = static_cast<uint32_t>(viewer);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  uint16_t done = 0;
  dos::Write(static_cast<uint16_t>(file), bytes, sizeof bytes, &done);
  dos::Close(static_cast<uint16_t>(file));
}

// A missing or short file is no viewer.
void RestoreHandle() {
  g.window = 0;
  const int file = OpenWorkFileRead(kMemLookName);
  if (file < 0) return;
  uint8_t bytes[4] = {};
  uint16_t done = 0;
  if (dos::Read(static_cast<uint16_t>(file), bytes, sizeof bytes, &done) == dos::kOk && done == sizeof bytes)
    g.window = static_cast<WindowHandle>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  dos::Close(static_cast<uint16_t>(file));
}

// The memory service's own messages: only the save and restore concern the viewer, and the
// manager handles each of them after it.
int32_t ServiceMessage(const MessageFrame& f) {
  if (f.message == MSG_SAVE_STATE) {
    SaveHandle();
    g.saved = true;
  } else if (f.message == MSG_RESTORE_STATE) {
    RestoreHandle();
  }
  return kPassOn;
}

// A window of the class is always a viewer window, the remembered one or one restored after
// its handle was lost: each paints and closes alike.
int32_t WindowMessage(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
    case MSG_MOUSE:
    case MSG_FOCUS:
      return kDone;
    case MSG_SET_COLOURS:
      InvalidateWindow(self, 0, 0, 0, 0);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      PaintFigure(f, self);
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      if (self == g.window) g.window = 0;
      return kDone;
    default:
      return kPassOn;
  }
}

}  // namespace

int32_t MemoryViewerProc(MessageFrame f) {
  if (f.message >= MEM_ALLOC && f.message <= MEM_REALLOC) return FollowRequest(f);
  return f.instance == 0 ? ServiceMessage(f) : WindowMessage(f);
}

void OpenMemoryViewer() {
  if (const WindowHandle viewer = LiveViewer()) {
    ActivateWindow(viewer);
    return;
  }
  g.window = 0;
  const WindowHandle window = CreateWindow(SVC_MEMORY, WS_VISIBLE, 0, 352, 128, 40, 192, 0, 0);
  if (window == kFailed) return;
  g.window = window;
  SetWindowText(window, 0, "ﾒﾓﾘﾐｴｰﾙ"_sj);
  SetWindowColours(window, 255, 192);
}

int32_t OpenMemoryViewerCall(LParam) {
  OpenMemoryViewer();
  return kDone;
}

void ResetMemoryViewer() { g = Viewer{}; }
