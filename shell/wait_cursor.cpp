#include "shell/wait_cursor.h"

#include "core/path_helpers.h"
#include "shell/file_lists.h"

namespace {

MouseCursorCalls g_calls{};

struct WaitCursor {
  IconImage shapes[2];
  uint16_t ticks;
  uint16_t phase;
  uint16_t mask;
};
WaitCursor g_wait{};

// A file that does not load leaves the shape that the cursor's loader leaves.
void LoadShape(const char* file, IconImage* shape) {
  char path[kPathSize];
  if (MakeIconPath(path, sizeof path, file) == 0 && g_calls.load_file) g_calls.load_file(path, shape);
}

void Erase() {
  if (g_calls.erase) g_calls.erase();
}
void Draw() {
  if (g_calls.draw) g_calls.draw();
}
void Show(const IconImage& shape) {
  if (g_calls.set_shape) g_calls.set_shape(&shape);
}

}  // namespace

void InstallMouseCursorCalls(const MouseCursorCalls& calls) { g_calls = calls; }

void BeginWaitCursor(uint16_t mask) {
  LoadShape(kWaitCursorFile1, &g_wait.shapes[0]);
  LoadShape(kWaitCursorFile2, &g_wait.shapes[1]);
  // The cursor is erased while a message is handled, so the shape is drawn at once.
  Show(g_wait.shapes[0]);
  Draw();
  g_wait.ticks = 0;
  g_wait.phase = 0;
  g_wait.mask = mask;
}

void TickWaitCursor() {
  if ((g_wait.ticks & g_wait.mask) == 0) {
    Erase();
    Show(g_wait.shapes[g_wait.phase == 0 ? 1 : 0]);
    g_wait.phase ^= 1;
    Draw();
  }
  ++g_wait.ticks;
}

void EndWaitCursor() {
  Erase();
  if (g_calls.restore_default) g_calls.restore_default();
}
