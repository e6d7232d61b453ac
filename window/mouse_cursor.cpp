#include "window/mouse_cursor.h"

#include <cstring>

#include "core/device_layer.h"
#include "core/drawing.h"
#include "core/graphics.h"
#include "core/icon.h"
#include "core/owner_map.h"
#include "core/settings_file.h"
#include "window/window_records.h"

namespace {

// The four tiles under the cursor, in the order they are saved: the left column's two, then
// the right column's.
constexpr int kTileDx[4] = {0, 0, 8, 8};
constexpr int kTileDy[4] = {0, 8, 0, 8};

struct CursorState {
  int16_t x = -1;  // -1: never drawn
  int16_t y = 0;
  CellPattern saved[4];
  IconImage current;
  IconImage fallback;  // the default shape
};

CursorState g_cursor;

// Drawing and erasing take the whole screen as clip, whatever a handler left, so that a
// cursor is never cut in half; the caller's clip comes back afterwards.
class FullScreenClip {
 public:
  FullScreenClip() : saved_(GetClipRect()) { SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1); }
  ~FullScreenClip() { SetClipRect(saved_.x1, saved_.y1, saved_.x2, saved_.y2); }
  FullScreenClip(const FullScreenClip&) = delete;
  FullScreenClip& operator=(const FullScreenClip&) = delete;

 private:
  ClipRect saved_;
};

void SaveBackground() {
  for (int i = 0; i < 4; ++i)
    GetBlock8(g_cursor.x / 8 + kTileDx[i] / 8, g_cursor.y + kTileDy[i], &g_cursor.saved[i]);
}

}  // namespace

void EraseMouseCursor() {
  if (g_cursor.x == -1) return;
  FullScreenClip clip;
  const auto no_owner_test = static_cast<WindowHandle>(MakeLParam(0, kOwnerNoTest));
  for (int i = 0; i < 4; ++i)
    GfxPutTile(no_owner_test, static_cast<int16_t>(g_cursor.x + kTileDx[i]),
               static_cast<int16_t>(g_cursor.y + kTileDy[i]), &g_cursor.saved[i], kOpStore);
}

void UpdateMouseCursor() {
  MouseState mouse{};
  GetMouseState(&mouse);
  const bool moved = g_cursor.x == -1 || mouse.x / 8 != g_cursor.x / 8 || mouse.y != g_cursor.y;
  g_cursor.x = mouse.x;
  g_cursor.y = mouse.y;
  if (moved) SaveBackground();
  FullScreenClip clip;
  DrawIcon16(kOwnerNoTest, g_cursor.x / 8, g_cursor.y, g_cursor.current);
}

void RefreshCursorBackground() {
  if (g_cursor.x != -1) SaveBackground();
}

void SetMouseCursorShape(const IconImage& shape) { g_cursor.current = shape; }

void GetMouseCursorShape(IconImage* out) { *out = g_cursor.current; }

int LoadMouseCursorFile(const char* name, IconImage* shape) {
  if (LoadIcon(name, shape) == 0) return 0;
  // The whole shape, not only its first quarter: a buffer that held another shape would
  // otherwise show a mix of the two.
  std::memset(shape, 0, sizeof *shape);
  return -1;
}

void RestoreDefaultMouseCursor() {
  g_cursor.current = g_cursor.fallback;
  WmState().cursor_shape_changed = 0;
}

void LoadDefaultMouseCursor() {
  g_cursor = CursorState{};
  char file[kIniMaxLine + 1];
  if (ReadIniValue("MOUSE", "CURSOR", file, sizeof file) != 0) return;
  // The directory and the name are joined whole; a join longer than the loader takes fails
  // like a file that does not open.
  char path[2 * (kIniMaxLine + 1)] = "";
  if (ReadIniValue("WORK", "CURSORPATH", path, kIniMaxLine + 1) != 0) path[0] = '\0';
  std::strcat(path, file);
  LoadMouseCursorFile(path, &g_cursor.fallback);
  SetMouseCursorShape(g_cursor.fallback);
  WmState().cursor_shape_changed = 0;
}
