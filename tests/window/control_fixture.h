// The controls' tests: a fresh window program with the window manager and the control
// classes registered as start-up registers them, and a probe owner window made through the
// window manager, whose procedure logs what reaches it.
#pragma once
#include <string>
#include <vector>

#include "core/input_service.h"
#include "tests/window/window_fixture.h"
#include "window/list_box.h"
#include "window/scroll_bar.h"
#include "window/window_manager.h"

namespace ctltest {

inline constexpr int16_t kOwnerClass = 300;

// A message that reached the owner window: its number, wparam and lparam's low word.
struct Note {
  uint16_t message, wparam;
  int16_t value;
  bool operator==(const Note&) const = default;
};

class ControlTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_HSCROLL_BAR, -1, HScrollBarProc);
    RegisterClassProc(CLS_CHILD_VSCROLL_BAR, -1, VScrollBarProc);
    RegisterClassProc(CLS_CHILD_HSCROLL_BAR, -1, HScrollBarProc);
    RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
    Probe(kOwnerClass);
    owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 640, 400, 0x33, 0, 0);
    ASSERT_NE(owner_, -1);
    wintest::g_received.clear();
  }

  // A control of the owner window; its cells are given to it as a repaint would.
  WindowHandle Make(int16_t class_id, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t number,
                    uint32_t style = WS_VISIBLE) const {
    const WindowHandle c = CreateWindow(class_id, style, x, y, w, h, 0x3F, number, owner_);
    if (c != -1) Claim(c);
    return c;
  }
  static void Claim(WindowHandle c) {
    const ControlRecord* r = FindControl(c);
    if (r) GfxSetOwner(c, r->x(), r->y(), static_cast<int16_t>(r->x() + r->w() - 1), static_cast<int16_t>(r->y() + r->h() - 1));
  }

  static int32_t Mouse(WindowHandle c, uint16_t kind, int16_t x, int16_t y) {
    return SendMessage(c, MSG_MOUSE, static_cast<uint16_t>(kind << 8 | MOUSE_PRIMARY),
                       MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  }

  // The messages of one number that reached the owner window, with their wparam and value.
  std::vector<Note> OwnerGot(uint16_t message) const {
    std::vector<Note> out;
    for (const wintest::Received& r : wintest::g_received)
      if (r.target == owner_ && r.message == message)
        out.push_back({r.message, r.wparam, static_cast<int16_t>(LoWord(r.lparam))});
    return out;
  }

  WindowHandle owner_ = -1;
};

}  // namespace ctltest
