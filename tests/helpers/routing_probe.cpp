// Input routing end to end, as NAVORA.EXE: navora's start-up, then in place of the desktop a
// full-screen window D and windows A and B with one control each (a1, b1), made visible in
// the order D, A, a1, B, b1 through the window manager, and newer on SVC_WINDOW a stand-in
// repaint pass: on MSG_PAINT_ACTIVE each visible window, head first, its visible controls
// before it, fills its free cells and claims them (D palette 1, windows 3, controls 7).
// Every window and control keeps a lamp in its top-left cell: 2 after MSG_FOCUS 1, 4 after
// MSG_FOCUS 0; a control keeps a mark in the next cell right: 6 after a MOUSE_UP inside it,
// 5 after one outside.
#include <map>

#include "core/drawing.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "window/client_calls.h"
#include "window/mouse_cursor.h"
#include "window/window_manager.h"
#include "window/window_records.h"
#include "tests/helpers/shell_program.h"

namespace {

constexpr int16_t kDeskClass = 300, kWindowClass = 301, kControlClass = 302;
constexpr uint8_t kDeskFill = 1, kWindowFill = 3, kControlFill = 7;
constexpr uint8_t kFocusGained = 2, kFocusLost = 4, kUpInside = 6, kUpOutside = 5;

struct Marks {
  uint8_t lamp = 0, up = 0;  // 0: none yet
};
std::map<WindowHandle, Marks> g_marks;

WindowHandle HandleOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

void PaintCell(int column, int cell_row, uint8_t index) {
  CellPattern cell{};
  for (int k = 0; k < 4; ++k)
    for (uint8_t& row : cell.plane[k]) row = (index >> k) & 1 ? 0xFF : 0x00;
  PutCellPattern(kOwnerNoTest, column, cell_row, cell, kOpStore);
}

// What cell (column, row) of the window or control at (x, y) shows.
uint8_t CellColour(WindowHandle h, int x, int y, int column, int row, uint8_t fill) {
  const Marks& m = g_marks[h];
  if (column == x / 8 && row == y / 8 && m.lamp) return m.lamp;
  if (column == x / 8 + 1 && row == y / 8 && m.up) return m.up;
  return fill;
}

void ClaimFreeCells(WindowHandle h, int x, int y, int w, int ht, uint8_t fill) {
  for (int row = y / 8; row <= (y + ht) / 8 - 1; ++row)
    for (int column = x / 8; column <= (x + w) / 8 - 1; ++column) {
      if (GetCellOwner(column, row) != kOwnerFree) continue;
      SetCellOwner(HiWord(h), column, row, column, row);
      PaintCell(column, row, CellColour(h, x, y, column, row, fill));
    }
}

int32_t StandInRepaint(MessageFrame f) {
  if (f.message != MSG_PAINT_ACTIVE) return kPassOn;
  const WindowManagerState& s = WmState();
  for (WindowHandle window : s.z_order) {
    const WindowRecord* rec = WindowRecordOf(window);
    if (!rec || rec->state != kWindowVisible) continue;
    for (int i = 0; i < rec->control_count; ++i) {
      const ControlRecord& c = rec->controls[i];
      if (c.state() == kWindowVisible) ClaimFreeCells(c.handle(), c.x(), c.y(), c.w(), c.h(), kControlFill);
    }
    ClaimFreeCells(window, rec->x, rec->y, rec->w, rec->h, HandleClass(window) == kDeskClass ? kDeskFill : kWindowFill);
  }
  RefreshCursorBackground();
  return kPassOn;  // the window manager clears the pending flag
}

// A mark changes at once where its cell is the receiver's, and stays for the next repaint.
void SetMark(WindowHandle h, uint8_t Marks::*which, uint8_t colour, int column_offset) {
  g_marks[h].*which = colour;
  int16_t rect[4];
  if (GetWindowRect(h, rect) != kDone) return;
  const int column = rect[0] / 8 + column_offset, row = rect[1] / 8;
  if (GetCellOwner(column, row) != HiWord(h)) return;
  PaintCell(column, row, colour);
  RefreshCursorBackground();  // painted outside a repaint, maybe under the erased cursor
}

int32_t ProbeProc(MessageFrame f) {
  const WindowHandle h = HandleOf(f);
  const bool control = HandleNumber(h) != 0;
  switch (f.message) {
    case MSG_CREATE:
      return kDone;
    case MSG_FOCUS:
      SetMark(h, &Marks::lamp, f.wparam ? kFocusGained : kFocusLost, 0);
      return kDone;
    case MSG_MOUSE: {
      if (!control || f.wparam >> 8 != MOUSE_UP) return kPassToOwner;
      int16_t rect[4];
      if (GetWindowRect(h, rect) != kDone) return kDone;
      const auto x = static_cast<int16_t>(HiWord(f.lparam)), y = static_cast<int16_t>(LoWord(f.lparam));
      const bool inside = x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3];
      SetMark(h, &Marks::up, inside ? kUpInside : kUpOutside, 1);
      return kDone;
    }
    default:
      return control ? kPassToOwner : kPassOn;
  }
}

int32_t BuildProbeDesktop() {
  RegisterClassProc(SVC_WINDOW, -1, StandInRepaint);
  for (int16_t c : {kDeskClass, kWindowClass, kControlClass}) RegisterClassProc(c, -1, ProbeProc);
  CreateWindow(kDeskClass, WS_VISIBLE, 0, 0, 640, 400, -1, 0, 0);
  const WindowHandle a = CreateWindow(kWindowClass, WS_VISIBLE, 32, 32, 192, 128, -1, 0, 0);
  CreateWindow(kControlClass, WS_VISIBLE, 48, 64, 64, 32, -1, 1, a);
  const WindowHandle b = CreateWindow(kWindowClass, WS_VISIBLE, 320, 160, 192, 128, -1, 0, 0);
  CreateWindow(kControlClass, WS_VISIBLE, 336, 192, 64, 32, -1, 1, b);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) { return RunAsShell(argc, argv, {NavoraStartupTable(), BuildProbeDesktop}); }
