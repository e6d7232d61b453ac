// The scroll bars' and the list box's tests: the controls' fixture with the four scroll-bar
// classes and the list box registered as start-up registers them; controls made through the
// window manager and given their cells as a repaint would.
#pragma once
#include <vector>

#include "tests/window/control_fixture.h"
#include "window/list_box.h"
#include "window/scroll_bar.h"

namespace listtest {

// A message that reached the owner window: its number, wparam and lparam's low word.
struct Note {
  uint16_t message, wparam;
  int16_t value;
  bool operator==(const Note&) const = default;
};

class ListControlTest : public ctltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_HSCROLL_BAR, -1, HScrollBarProc);
    RegisterClassProc(CLS_CHILD_VSCROLL_BAR, -1, VScrollBarProc);
    RegisterClassProc(CLS_CHILD_HSCROLL_BAR, -1, HScrollBarProc);
    RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
    Clear();
  }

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
    return SendMessage(c, MSG_MOUSE, ctltest::MouseWord(kind),
                       MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  }

  // The messages of one number that reached the owner window, in order.
  std::vector<Note> OwnerGot(uint16_t message) const {
    std::vector<Note> out;
    for (const wintest::Received& r : wintest::g_received)
      if (r.target == owner_ && r.message == message)
        out.push_back({r.message, r.wparam, static_cast<int16_t>(LoWord(r.lparam))});
    return out;
  }
};

}  // namespace listtest
