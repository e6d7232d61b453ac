#include "window/input_routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/input_service.h"
#include "tests/window/window_fixture.h"
#include "window/delivery.h"
#include "window/mouse_cursor.h"
#include "window/window_manager.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MessagesTo;
using wintest::Received;

constexpr int16_t kWin = 300, kCtl = 301;
constexpr WindowHandle kManager = SVC_WINDOW;

// What reaches SVC_WINDOW is logged by a newer procedure that passes it on, so the log shows
// WND_ACTIVATE among the deliveries.
int32_t ManagerLog(MessageFrame f) {
  g_received.push_back({kManager, f.message, 0, 0, 0, 0, 0, f.wparam, f.lparam});
  return kPassOn;
}

class RoutingTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_WINDOW, -1, ManagerLog);
    for (int16_t c : {kWin, kCtl, CLS_PULLDOWN}) Probe(c);
  }

  // A window or control put into the records, owning its cells as a repaint leaves them.
  static WindowHandle Win(int16_t x, int16_t y, int16_t w, int16_t h, int16_t class_id = kWin,
                          uint16_t state = kWindowVisible) {
    const WindowHandle handle = PutWindow(class_id, x, y, w, h, state);
    if (state == kWindowVisible) SetCellOwner(HiWord(handle), x / 8, y / 8, (x + w) / 8 - 1, (y + h) / 8 - 1);
    return handle;
  }
  static WindowHandle Ctl(WindowHandle window, uint8_t number, int16_t x, int16_t y, int16_t w, int16_t h) {
    const WindowHandle handle = PutControl(window, kCtl, number, x, y, w, h);
    SetCellOwner(HiWord(handle), x / 8, y / 8, (x + w) / 8 - 1, (y + h) / 8 - 1);
    return handle;
  }

  static int32_t Mouse(uint8_t event, int16_t x, int16_t y) {
    return SendToClass(SVC_WINDOW, 0, MSG_MOUSE, 0, 0, 0, 0, 0, static_cast<uint16_t>(event << 8 | MOUSE_PRIMARY),
                       MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  }
  static int32_t Key(uint16_t key) { return SendToClass(SVC_WINDOW, 0, MSG_KEY, 0, 0, 0, 0, 0, key, 0x10); }
  static void Activate(WindowHandle h) { SendToClass(SVC_WINDOW, 0, WND_ACTIVATE, 0, 0, 0, 0, 0, 0, h); }

  // Who received the mouse events, in order, with their event bytes.
  static std::vector<std::pair<WindowHandle, int>> MouseDeliveries() {
    std::vector<std::pair<WindowHandle, int>> out;
    for (const Received& r : g_received)
      if (r.message == MSG_MOUSE && r.target != kManager) out.emplace_back(r.target, r.wparam >> 8);
    return out;
  }

  // The log as (receiver, message, wparam), the manager's own traffic left out but for
  // WND_ACTIVATE.
  struct Step {
    WindowHandle target;
    uint16_t message, wparam;
    bool operator==(const Step&) const = default;
  };
  static std::vector<Step> Steps() {
    std::vector<Step> out;
    for (const Received& r : g_received) {
      if (r.target == kManager && r.message != WND_ACTIVATE) continue;
      out.push_back({r.target, r.message, r.target == kManager ? static_cast<uint16_t>(0) : r.wparam});
    }
    return out;
  }

  static std::vector<OwnerWord> OwnerMap() {
    std::vector<OwnerWord> out;
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) out.push_back(GetCellOwner(x, y));
    return out;
  }
  // Puts the owners back as the repaint after an activation would claim them again.
  static void SetOwnerMap(const std::vector<OwnerWord>& map) {
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) SetCellOwner(map[y * kCellColumns + x], x, y, x, y);
  }
};

// M (the modal window) with its control m1 in slot 0, E in slot 1, a pulldown in slot 2.
TEST_F(RoutingTest, TheModalFilterDropsPressesAndPassesMovesAndPulldowns) {
  const WindowHandle m = Win(0, 0, 320, 200);
  const WindowHandle m1 = Ctl(m, 1, 16, 16, 64, 32);
  const WindowHandle e = Win(320, 0, 320, 200);
  const WindowHandle p = Win(0, 200, 320, 200, CLS_PULLDOWN);
  const struct {
    WindowHandle target;
    int16_t x, y;
  } targets[] = {{m, 200, 100}, {m1, 20, 20}, {e, 400, 100}, {p, 100, 300}};
  // Whether a press reaches M, m1, E and the pulldown in each mode; moves always pass.
  const struct {
    uint16_t mode;
    bool press[4];
  } modes[] = {{0, {true, true, true, true}}, {1, {true, true, false, true}}, {2, {false, false, true, true}}};
  const std::vector<OwnerWord> painted = OwnerMap();
  for (const auto& mode : modes) {
    SetModalWindow(m, mode.mode);
    for (int t = 0; t < 4; ++t) {
      for (uint8_t event : {MOUSE_DOWN, MOUSE_MOVE}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode.mode << " target " << t << " event " << int{event});
        g_received.clear();
        WmState().capture_on = 0;
        SetOwnerMap(painted);
        const bool passes = event == MOUSE_MOVE || mode.press[t];
        EXPECT_EQ(Mouse(event, targets[t].x, targets[t].y), passes ? kDone : kPassOn);
        const std::vector<std::pair<WindowHandle, int>> expected{{targets[t].target, event}};
        EXPECT_EQ(MouseDeliveries(), passes ? expected : decltype(expected){});
        EXPECT_EQ(WmState().capture_on, passes && event == MOUSE_DOWN ? 1 : 0);
      }
    }
  }
  // A free cell, and a cell of no window, reach nobody.
  SetCellOwner(kOwnerFree, 1, 30, 1, 30);
  SetCellOwner(0, 2, 30, 2, 30);
  SetModalWindow(0, 0);
  g_received.clear();
  WmState().capture_on = 0;
  EXPECT_EQ(Mouse(MOUSE_DOWN, 8, 240), kPassOn);
  EXPECT_EQ(Mouse(MOUSE_DOWN, 16, 240), kPassOn);
  EXPECT_TRUE(MouseDeliveries().empty());
  EXPECT_EQ(WmState().capture_on, 0);
}

TEST_F(RoutingTest, APressCapturesTheRestOfItWherever) {
  const WindowHandle a = Win(0, 0, 320, 400);
  const WindowHandle b = Win(320, 0, 320, 400);
  const WindowHandle button = Ctl(b, 1, 336, 16, 64, 32);
  EXPECT_EQ(Mouse(MOUSE_DOWN, 340, 20), kDone);
  EXPECT_EQ(WmState().capture_on, 1);
  EXPECT_EQ(WmState().capture_handle, button);
  // Activation comes first, through the manager.
  ASSERT_GE(Steps().size(), 2u);
  EXPECT_EQ(Steps()[0], (Step{kManager, WND_ACTIVATE, 0}));
  EXPECT_EQ(g_received[1].lparam, button);
  EXPECT_EQ(Steps().back(), (Step{button, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY}));

  // Drag and release off the button, even where a modal filter would drop them.
  SetModalWindow(a, 1);
  g_received.clear();
  EXPECT_EQ(Mouse(MOUSE_DRAG, 10, 300), kDone);
  EXPECT_EQ(Mouse(MOUSE_UP, 10, 300), kDone);
  EXPECT_EQ(WmState().capture_on, 0);
  EXPECT_EQ(MouseDeliveries(), (std::vector<std::pair<WindowHandle, int>>{{button, MOUSE_DRAG}, {button, MOUSE_UP}}));
  EXPECT_EQ(std::count_if(g_received.begin(), g_received.end(), [](const Received& r) { return r.message == WND_ACTIVATE; }), 0);

  // Afterwards the point decides again; a double click captures nothing.
  SetModalWindow(0, 0);
  g_received.clear();
  EXPECT_EQ(Mouse(MOUSE_DOUBLE_CLICK, 10, 300), kDone);
  EXPECT_EQ(WmState().capture_on, 0);
  EXPECT_EQ(Mouse(MOUSE_DRAG, 400, 300), kDone);
  EXPECT_EQ(MouseDeliveries(), (std::vector<std::pair<WindowHandle, int>>{{a, MOUSE_DOUBLE_CLICK}, {b, MOUSE_DRAG}}));
}

TEST_F(RoutingTest, SetCaptureHandsOnThePressButNotTheFlag) {
  const WindowHandle a = Win(0, 0, 320, 400);
  const WindowHandle pulldown = Win(320, 0, 320, 400, CLS_PULLDOWN);
  SetCapture(pulldown);  // no press going on: the point still decides
  EXPECT_EQ(WmState().capture_on, 0);
  EXPECT_EQ(GetCapture(), pulldown);
  Mouse(MOUSE_DRAG, 10, 10);
  Mouse(MOUSE_DOWN, 10, 10);
  SetCapture(pulldown);
  EXPECT_EQ(WmState().capture_on, 1);
  Mouse(MOUSE_DRAG, 10, 10);
  Mouse(MOUSE_UP, 10, 10);
  EXPECT_EQ(WmState().capture_on, 0);
  EXPECT_EQ(MouseDeliveries(), (std::vector<std::pair<WindowHandle, int>>{
                                   {a, MOUSE_DRAG}, {a, MOUSE_DOWN}, {pulldown, MOUSE_DRAG}, {pulldown, MOUSE_UP}}));
}

TEST_F(RoutingTest, AMoveOverAControlPutsTheDefaultCursorBack) {
  const WindowHandle w = Win(0, 0, 320, 400);
  Ctl(w, 1, 16, 16, 64, 32);
  IconImage frame_shape;
  std::memset(&frame_shape, 0x5A, sizeof frame_shape);
  SetMouseCursorShape(frame_shape);
  WmState().cursor_shape_changed = 1;
  Mouse(MOUSE_MOVE, 200, 200);  // over the window itself: the frame's shape stays
  EXPECT_EQ(WmState().cursor_shape_changed, 1);
  Mouse(MOUSE_MOVE, 20, 20);
  EXPECT_EQ(WmState().cursor_shape_changed, 0);
  IconImage shape;
  GetMouseCursorShape(&shape);
  const IconImage none{};  // the default of a program without a CURSOR key
  EXPECT_EQ(std::memcmp(&shape, &none, sizeof shape), 0);
}

TEST_F(RoutingTest, KeysGoToTheActiveWindowsFocusControlUnfiltered) {
  const WindowHandle desk = Win(0, 0, 640, 400);
  EXPECT_EQ(Key('a'), kDone);
  EXPECT_EQ(MessagesTo(desk), (std::vector<uint16_t>{MSG_KEY}));
  const WindowHandle dialog = Win(64, 64, 320, 200);
  const WindowHandle field = Ctl(dialog, 1, 80, 80, 64, 16);
  Ctl(dialog, 2, 80, 112, 64, 16);
  Activate(dialog);
  SetModalWindow(desk, 2);  // would drop the dialog's presses, never its keys
  g_received.clear();
  EXPECT_EQ(Key('b'), kDone);
  EXPECT_EQ(MessagesTo(field), (std::vector<uint16_t>{MSG_KEY}));
  EXPECT_EQ(g_received.back().wparam, 'b');
  EXPECT_EQ(g_received.back().lparam, 0x10);
  EXPECT_EQ(MessagesTo(dialog), std::vector<uint16_t>{});
}

// O (focus f) is active; a press on control c of W (focus g) raises W and focuses c, in the
// order the holders are told, before c receives the press.
class ActivationTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    o_ = Win(320, 160, 192, 128);
    f_ = Ctl(o_, 1, 336, 192, 64, 32);
    w_ = Win(32, 32, 192, 128);
    g_ = Ctl(w_, 1, 48, 112, 64, 32);
    c_ = Ctl(w_, 2, 48, 64, 64, 32);
    x_ = Win(160, 96, 128, 64);  // lies over W's lower right part
    g_received.clear();
    WmState().repaint_pending = 0;
  }
  WindowHandle o_, f_, w_, g_, c_, x_;
};

TEST_F(ActivationTest, APressOnAnInactiveWindowsControl) {
  const std::vector<OwnerWord> before = OwnerMap();
  EXPECT_EQ(Mouse(MOUSE_DOWN, 50, 70), kDone);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kManager, WND_ACTIVATE, 0},
                                        {w_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {f_, MSG_FOCUS, 0},
                                        {o_, MSG_FOCUS, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_FOCUS, 1},
                                        {w_, MSG_FOCUS, 1},
                                        {c_, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY}}));
  // MSG_FOCUS carries the receiver's rectangle and background.
  const auto focus_c = std::find_if(g_received.begin(), g_received.end(),
                                    [&](const Received& r) { return r.target == c_ && r.message == MSG_FOCUS; });
  EXPECT_EQ((std::vector<int>{focus_c->a, focus_c->b, focus_c->c, focus_c->d, focus_c->e}),
            (std::vector<int>{48, 64, 64, 32, 2}));
  EXPECT_EQ(WmState().z_order[0], w_);
  EXPECT_EQ(WmState().z_order[1], o_);
  EXPECT_EQ(WmState().records[HandleSlot(w_)].controls[0].handle(), c_);
  EXPECT_EQ(WmState().records[HandleSlot(w_)].controls[1].handle(), g_);
  EXPECT_EQ(WmState().repaint_pending, 1);

  // Freed, in cells: O's strips and f; X's cells inside W with their left neighbours; W's
  // caption rows, its two rightmost columns, its strips and c.
  std::vector<OwnerWord> expected = before;
  const auto free = [&](int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) expected[y * kCellColumns + x] = kOwnerFree;
  };
  free(40, 20, 63, 21);
  free(40, 20, 40, 35);
  free(63, 20, 63, 35);
  free(40, 35, 63, 35);
  free(42, 24, 49, 27);
  free(19, 12, 27, 19);
  free(4, 4, 27, 5);
  free(26, 4, 27, 19);
  free(4, 4, 4, 19);
  free(4, 19, 27, 19);
  free(6, 8, 13, 11);
  EXPECT_EQ(OwnerMap(), expected);
}

TEST_F(ActivationTest, ALabelThatRefusesKeepsTheFocusWhereItWas) {
  g_behaviour[c_] = [](const MessageFrame& f) { return f.message == MSG_QUERY_ACTIVATE ? kRefused : kDone; };
  // In another window: f hears nothing, the rest of the change happens.
  Mouse(MOUSE_DOWN, 50, 70);
  Mouse(MOUSE_UP, 50, 70);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kManager, WND_ACTIVATE, 0},
                                        {w_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {o_, MSG_FOCUS, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {g_, MSG_FOCUS, 1},
                                        {w_, MSG_FOCUS, 1},
                                        {c_, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY},
                                        {c_, MSG_MOUSE, MOUSE_UP << 8 | MOUSE_PRIMARY}}));
  EXPECT_EQ(WmState().z_order[0], w_);
  EXPECT_EQ(GetFocusControl(w_), g_);
  // In the active window: the focus stays and the press arrives.
  g_received.clear();
  Mouse(MOUSE_DOWN, 50, 70);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kManager, WND_ACTIVATE, 0},
                                        {w_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY}}));
  EXPECT_EQ(GetFocusControl(w_), g_);
}

TEST_F(ActivationTest, WithinTheActiveWindowTheFocusMoves) {
  Activate(w_);
  SetCellOwner(HiWord(g_), 6, 14, 13, 17);  // as the repaint leaves them
  SetCellOwner(HiWord(c_), 6, 8, 13, 11);
  g_received.clear();
  Activate(c_);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kManager, WND_ACTIVATE, 0},
                                        {w_, MSG_QUERY_ACTIVATE, 0},
                                        {c_, MSG_QUERY_ACTIVATE, 0},
                                        {g_, MSG_FOCUS, 0},
                                        {c_, MSG_FOCUS, 1}}));
  EXPECT_EQ(GetCellOwner(6, 14), kOwnerFree);  // g's cells
  EXPECT_EQ(GetCellOwner(6, 8), kOwnerFree);   // c's
  EXPECT_EQ(GetFocusControl(w_), c_);
}

// Activating what is active and focused already sends nothing and asks for no repaint; so do
// a free slot, a slot out of range, and a window handle whose slot holds another window now.
TEST_F(ActivationTest, NothingToDoSendsNothing) {
  Activate(w_);
  Activate(c_);
  g_received.clear();
  WmState().repaint_pending = 0;
  for (WindowHandle h : {w_, c_, MakeWindowHandle(kWin, 20, 0), static_cast<WindowHandle>(MakeLParam(kWin, 0x4000)),
                         MakeWindowHandle(kCtl, HandleSlot(o_), 0), static_cast<WindowHandle>(0)}) {
    SCOPED_TRACE(h);
    Activate(h);
    EXPECT_EQ(Steps().size(), 1u);  // the request alone
    EXPECT_EQ(WmState().repaint_pending, 0);
    EXPECT_EQ(WmState().z_order[0], w_);
    g_received.clear();
  }
}

TEST_F(ActivationTest, AWindowThatRefusesIsNotActivatedButGetsThePress) {
  g_behaviour[w_] = [](const MessageFrame& f) { return f.message == MSG_QUERY_ACTIVATE ? kRefused : kDone; };
  const std::vector<OwnerWord> before = OwnerMap();
  Mouse(MOUSE_DOWN, 100, 150);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kManager, WND_ACTIVATE, 0},
                                        {w_, MSG_QUERY_ACTIVATE, 0},
                                        {w_, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY}}));
  EXPECT_EQ(WmState().z_order[0], o_);
  EXPECT_EQ(OwnerMap(), before);
}

TEST_F(ActivationTest, AHiddenWindowBecomesHeadUnpainted) {
  const WindowHandle dialog = Win(64, 64, 128, 64, kWin, kWindowHidden);
  const std::vector<OwnerWord> before_raise = OwnerMap();
  Activate(dialog);
  EXPECT_EQ(WmState().z_order[0], dialog);
  EXPECT_EQ(MessagesTo(dialog), (std::vector<uint16_t>{MSG_QUERY_ACTIVATE, MSG_QUERY_ACTIVATE, MSG_FOCUS}));
  // Only the old head's cells were given up.
  for (int y = 0; y < kCellRows; ++y)
    for (int x = 0; x < kCellColumns; ++x)
      if (OwnerMap()[y * kCellColumns + x] != before_raise[y * kCellColumns + x]) {
        EXPECT_TRUE(x >= 40 && x <= 63 && y >= 20 && y <= 35) << x << ", " << y;
      }
}

// A press on c whose handler destroys W; a window of W's class then made in the slot never
// receives the rest of that press, and the next press goes by the point.
TEST_F(ActivationTest, AStaleCaptureReachesNobody) {
  g_behaviour[c_] = [&](const MessageFrame& f) {
    if (f.message == MSG_MOUSE) DestroyWindow(w_);
    return kDone;
  };
  Mouse(MOUSE_DOWN, 50, 70);
  ASSERT_EQ(WmState().records[HandleSlot(w_)].state, kWindowFree);
  EXPECT_EQ(GetCapture(), 0);
  const WindowHandle again = Win(32, 32, 192, 128);
  ASSERT_EQ(HandleSlot(again), HandleSlot(w_));
  ASSERT_EQ(again, w_);  // the same handle, so only the capture's reset keeps it out
  g_received.clear();
  EXPECT_EQ(Mouse(MOUSE_DRAG, 50, 70), kPassOn);
  EXPECT_EQ(Mouse(MOUSE_UP, 50, 70), kPassOn);
  EXPECT_EQ(WmState().capture_on, 0);
  EXPECT_TRUE(MouseDeliveries().empty());
  EXPECT_EQ(Mouse(MOUSE_DOWN, 50, 70), kDone);
  EXPECT_EQ(MouseDeliveries(), (std::vector<std::pair<WindowHandle, int>>{{again, MOUSE_DOWN}}));
}

}  // namespace
