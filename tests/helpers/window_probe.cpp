// Delivery end to end, as NAVORA.EXE: navora's start-up builds, in place of the desktop, a
// window W with controls A (7), B (3), C (7) and a window V that it destroys again, all with
// the record operations; it posts a key to C and one to V, then the loop's end with code 255,
// and runs navora's main loop. Every receiver paints its mark cell on the top row (W, A, B,
// C, V at columns 0 to 4): palette 2 for a key, 4 for CTL_CLICKED from C. C turns its key
// into CTL_CLICKED from itself; controls answer 3.

#include "core/graphics.h"
#include "core/main_loop.h"
#include "shell/startup.h"
#include "tests/helpers/shell_program.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"

namespace {

constexpr int16_t kClassW = 300, kClassA = 301, kClassB = 302, kClassC = 303, kClassV = 304;
constexpr uint8_t kKeyMark = 2, kClickedMark = 4;

WindowHandle g_c = 0;

void PaintMark(int column, uint8_t index) {
  CellPattern cell{};
  for (int k = 0; k < 4; ++k)
    for (uint8_t& row : cell.plane[k]) row = (index >> k) & 1 ? 0xFF : 0x00;
  const WindowHandle no_owner_test = static_cast<WindowHandle>(MakeLParam(0, kOwnerNoTest));
  GfxPutCellPattern(no_owner_test, static_cast<int16_t>(column * 8), 0, &cell, kOpStore);
  RefreshCursorBackground();  // painted outside a repaint, maybe under the erased cursor
}

int32_t ProbeProc(MessageFrame f) {
  const int column = f.class_id - kClassW;
  if (f.message == MSG_KEY) {
    PaintMark(column, kKeyMark);
    if (f.class_id == kClassC) RetargetMessage(g_c, CTL_CLICKED, 0, g_c);
  } else if (f.message == CTL_CLICKED && f.lparam == g_c) {
    PaintMark(column, kClickedMark);
  } else {
    return kPassOn;
  }
  return f.class_id == kClassW || f.class_id == kClassV ? kDone : kPassToOwner;
}

WindowHandle PutWindow(int16_t class_id) {
  const int slot = FindFreeSlot();
  WindowRecord& rec = WmState().records[slot];
  rec.state = kWindowVisible;
  rec.handle = MakeWindowHandle(class_id, slot, 0);
  rec.style = WS_VISIBLE;
  rec.w = 640;
  rec.h = 400;
  rec.text_slots.fill(kNoHandle);
  AppendToZOrder(rec.handle);
  return rec.handle;
}

WindowHandle PutControl(WindowHandle window, int16_t class_id, uint8_t number) {
  ControlRecord c{};
  c.set_state(kWindowVisible);
  c.set_handle(MakeWindowHandle(class_id, HandleSlot(window), number));
  c.set_rect(8, 24, 64, 16);
  AppendControl(HandleSlot(window), c);
  return c.handle();
}

int32_t BuildProbeDesktop() {
  InstallWindowCalls();
  GfxSetClip(0, 0, 639, 399);  // as window creation leaves it
  for (int16_t c : {kClassW, kClassA, kClassB, kClassC, kClassV}) RegisterClassProc(c, -1, ProbeProc);
  const WindowHandle w = PutWindow(kClassW);
  PutControl(w, kClassA, 7);
  PutControl(w, kClassB, 3);
  g_c = PutControl(w, kClassC, 7);
  const WindowHandle v = PutWindow(kClassV);
  DestroyWindow(v);
  QueueMessage(g_c, MSG_KEY, 'k', 0);
  QueueMessage(v, MSG_KEY, 'k', 0);
  QueueMessage(SVC_MAIN_LOOP, MSG_DESTROY, 255, 0);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) { return RunAsShell(argc, argv, {NavoraStartupTable(), BuildProbeDesktop}); }
