// Controls driven straight through their procedures: the window manager on the bus, one
// probe window W over the screen that records every notification reaching it, and a record of
// every invalidation the controls ask for.
#pragma once
#include <vector>

#include "core/input_service.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace ctltest {

struct Invalidation {
  WindowHandle handle;
  int16_t x, y, w, h;
  bool operator==(const Invalidation&) const = default;
};

inline std::vector<Invalidation> g_invalidations;

inline int32_t InvalidationProbe(MessageFrame f) {
  if (f.message == WND_INVALIDATE)
    if (const auto* r = LParamToPtr<const WindowRectRequest>(f.lparam))
      g_invalidations.push_back({r->handle, r->x, r->y, r->w, r->h});
  return kPassOn;
}

// A notification or a raw mouse message as the owner window received it.
struct Notice {
  uint16_t message;
  uint16_t wparam;
  LParam lparam;
  bool operator==(const Notice&) const = default;
};

inline constexpr uint16_t MouseWord(uint16_t kind, uint16_t button = MOUSE_PRIMARY) {
  return static_cast<uint16_t>(kind << 8 | button);
}

class ControlTest : public wintest::WindowTest {
 protected:
  static constexpr int16_t kOwnerClass = 300;

  void SetUp() override {
    WindowTest::SetUp();
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_WINDOW, -1, InvalidationProbe);
    Probe(kOwnerClass);
    owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 640, 400, -1, 0, 0);
    Clear();
  }

  WindowHandle Make(int16_t class_id, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t number,
                    int16_t colour = 0x3F) {
    return CreateWindow(class_id, WS_VISIBLE | style, x, y, w, h, colour, number, owner_);
  }

  static void Clear() {
    wintest::g_received.clear();
    g_invalidations.clear();
  }

  // The notifications and mouse messages that reached the owner window, in order.
  std::vector<Notice> Notices() const {
    std::vector<Notice> out;
    for (const wintest::Received& r : wintest::g_received)
      if (r.target == owner_ && (r.message == MSG_MOUSE || (r.message >= CTL_DOUBLE_CLICKED && r.message <= CTL_DRAGGED)))
        out.push_back({r.message, r.wparam, r.lparam});
    return out;
  }

  static int32_t Mouse(WindowHandle control, uint16_t word) { return SendMessage(control, MSG_MOUSE, word, 0); }
  static int32_t Key(WindowHandle control, uint16_t key) { return SendMessage(control, MSG_KEY, key, 0); }
  static int32_t Selection(WindowHandle control, int16_t word) {
    return SendMessage(control, CTL_SET_SELECTION, 0, PtrToLParam(&word));
  }
  static int16_t SelectionOf(WindowHandle control) {
    int16_t word = -1;
    SendMessage(control, CTL_GET_SELECTION, 0, PtrToLParam(&word));
    return word;
  }
  // The control's paint over its own rectangle, its cells its own first.
  static int32_t Paint(WindowHandle control, uint16_t message = MSG_PAINT) {
    int16_t rect[4];
    GetWindowRect(control, rect);
    const PixelRect r{rect[0], rect[1], static_cast<int16_t>(rect[2] - 1), static_cast<int16_t>(rect[3] - 1)};
    GfxSetClip(0, 0, 639, 399);
    GfxSetOwner(control, r.x1, r.y1, r.x2, r.y2);
    return SendMessage(control, message, 1, PtrToLParam(&r));
  }

  // The palette indices of a rectangle of the screen, row by row.
  static std::vector<int> Pixels(int x, int y, int w, int h) {
    std::vector<int> out;
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w; ++c) out.push_back(ScreenPixel(c, r));
    return out;
  }

  // The free bytes of the memory manager.
  static uint32_t FreeMemory() {
    uint32_t free = 0, unused = 0;
    GetMemoryStatus(&free, &unused, &unused);
    return free;
  }

  WindowHandle owner_ = 0;
};

}  // namespace ctltest
