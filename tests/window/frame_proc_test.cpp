/*
 * Feeds mouse and key messages to the frame procedure and checks what it takes, what it passes on,
 * and what it leaves in the window record, the screen planes and the mouse cursor. SetUp layers
 * FrameProc over a recording probe, Window makes the subject, and Send and Rect give input and
 * read the outcome. A drag is a press, a first drag that fixes the offsets, further drags and a
 * release, in that order. In the mouse tests kDone means the frame took the message, kOwn that it
 * reached the probe underneath.
 */
#include "window/frame_proc.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "tests/core/icon_file.h"
#include "window/mouse_cursor.h"
#include "platform/mem.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MouseAt;
using wintest::MouseWord;
using wintest::Planes;

constexpr int16_t kWin = 300, kCtl = 301, kMenuProbe = CLS_MENU_BAR;
// What the window's own procedure answers: a sender sees 77 where the frame procedure passed on.
constexpr int32_t kOwn = 77;


// window_ is the window made last. Send and Rect work on it, so a test that calls Window twice
// goes on with the second one.
class FrameTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetFrameProc();
    StartWindowManager();
    Probe(kWin);
    Probe(kCtl);
    // Registered after the probe of the same class, because the newest procedure is asked first.
    // In the reverse order the probe's 77 would answer and FrameProc would not be reached.
    RegisterClassProc(kWin, -1, FrameProc);
  }

  WindowHandle Window(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t style = WS_VISIBLE) {
    window_ = CreateWindow(kWin, style, x, y, w, h, -1, 0, 0);
    g_behaviour[window_] = [](const MessageFrame& f) { return f.message == MSG_CREATE ? kDone : kOwn; };
    return window_;
  }
  // px and py are screen coordinates: for a window at 40, 32 the point 100, 40 lies 8 pixels below
  // its top edge, in the caption.
  int32_t Send(uint16_t word, int px, int py) { return SendMessage(window_, MSG_MOUSE, word, MouseAt(px, py)); }
  std::array<int16_t, 4> Rect() const {
    const WindowRecord* r = WindowRecordOf(window_);
    return {r->x, r->y, r->w, r->h};
  }

  WindowHandle window_ = -1;
};

struct Point {
  int x, y;
};

TEST_F(FrameTest, DragsMoveAndResizeToTheCutRectangle) {
  // Results follow from the start rectangle plus the pointer's travel. From x 100 to 47 the window
  // goes to 40 - 53 = -13, cut toward zero to -8, not down to -16. Heights of 32, 56 and 64 become
  // 40, 56 and 72, 8 more than a multiple of 16. In width the pointer alone would leave 200 - 191
  // = 9, but the outline stops at 33 and the window gets 32.
  const struct {
    const char* name;
    uint32_t style;
    Point press;
    std::vector<Point> drags;
    std::array<int16_t, 4> after;
  } cases[] = {
      {"caption 21 down: 53 cut to 48", WS_VISIBLE, {100, 40}, {{100, 50}, {100, 61}}, {40, 48, 200, 96}},
      {"caption 11 right: 51 cut to 48", WS_VISIBLE, {100, 40}, {{111, 40}}, {48, 32, 200, 96}},
      {"caption to the left of the screen: -13 cut to -8", WS_VISIBLE, {100, 40}, {{47, 40}}, {-8, 32, 200, 96}},
      {"corner 5 right of the left edge: outline 33 wide, width 32, height 40", WS_VISIBLE, {236, 124},
       {{45, 60}}, {40, 32, 32, 40}},
      {"corner to h' 64: 72", WS_VISIBLE, {236, 124}, {{236, 92}}, {40, 32, 200, 72}},
      {"corner to h' 56: 56", WS_VISIBLE, {236, 124}, {{236, 84}}, {40, 32, 200, 56}},
      {"no moving: the caption does nothing", WS_VISIBLE | WS_NO_MOVE, {100, 40}, {{140, 80}}, {40, 32, 200, 96}},
      {"no resizing: the corner does nothing", WS_VISIBLE | WS_NO_RESIZE, {236, 124}, {{100, 60}}, {40, 32, 200, 96}},
      {"drag from anywhere, up past the screen's top: -37 cut to -32", WS_VISIBLE | WS_DRAG_ANYWHERE, {100, 100},
       {{100, 31}}, {40, -32, 200, 96}},
      {"not from the middle without 0x10", WS_VISIBLE, {100, 100}, {{100, 31}}, {40, 32, 200, 96}},
  };
  for (const auto& k : cases) {
    ResetWindowManagerState();
    Window(40, 32, 200, 96, k.style);
    Send(MouseWord(MOUSE_DOWN), k.press.x, k.press.y);
    // The first drag takes the offsets from the pointer to the outline.
    Send(MouseWord(MOUSE_DRAG), k.press.x, k.press.y);
    for (const Point& p : k.drags) Send(MouseWord(MOUSE_DRAG), p.x, p.y);
    Send(MouseWord(MOUSE_UP), k.drags.back().x, k.drags.back().y);
    EXPECT_EQ(Rect(), k.after) << k.name;
  }
}

TEST_F(FrameTest, APressWithoutADragChangesNothingAndPassesTheRelease) {
  Window(40, 32, 200, 96);
  // The first press arms the frame. Without a drag there is no outline to apply, so the release
  // goes on to the window's own procedure.
  EXPECT_EQ(Send(MouseWord(MOUSE_DOWN), 100, 40), kDone);
  EXPECT_EQ(Send(MouseWord(MOUSE_DOWN), 100, 40), kOwn);  // already armed
  EXPECT_EQ(Send(MouseWord(MOUSE_UP), 100, 40), kOwn);
  EXPECT_EQ(Rect(), (std::array<int16_t, 4>{40, 32, 200, 96}));
  // Away from the caption and the corner everything passes on.
  EXPECT_EQ(Send(MouseWord(MOUSE_DOWN), 100, 80), kOwn);
  EXPECT_EQ(Send(MouseWord(MOUSE_DRAG), 120, 80), kOwn);
}

TEST_F(FrameTest, TheXorOutlineRestoresTheScreen) {
  Window(40, 32, 200, 96);
  // 32000 bytes are one plane of 640 by 400 pixels, eight to the byte. As 7 is odd, the pattern
  // takes all 256 values before it repeats, so an erase that wrote a constant instead of inverting
  // again would show.
  for (uint16_t off = 0; off < 32000; ++off) mem::Write8(mem::kPlaneSeg[3], off, static_cast<uint8_t>(off * 7));
  const std::vector<uint8_t> before = Planes();
  Send(MouseWord(MOUSE_DOWN), 100, 40);
  Send(MouseWord(MOUSE_DRAG), 100, 40);
  Send(MouseWord(MOUSE_DRAG), 130, 70);
  EXPECT_NE(Planes(), before);
  Send(MouseWord(MOUSE_DRAG), 130, 70);  // the same place: nothing drawn
  Send(MouseWord(MOUSE_DRAG), 20, 10);
  // The outline's corner is now at 40 - 130 = -90, 32 - 60 = -28, so drawing and erasing must clip
  // alike.
  Send(MouseWord(MOUSE_DRAG), -30, -20);  // partly off the screen
  // The other button cancels: the outline goes and nothing moves.
  EXPECT_EQ(Send(MouseWord(MOUSE_DOWN, MOUSE_SECONDARY), -30, -20), kOwn);
  EXPECT_EQ(Planes(), before);
  EXPECT_EQ(Send(MouseWord(MOUSE_UP), -30, -20), kOwn);
  EXPECT_EQ(Rect(), (std::array<int16_t, 4>{40, 32, 200, 96}));

  // A release erases the outline before the move.
  std::vector<uint8_t> at_move;
  RegisterClassProc(SVC_WINDOW, -1, wintest::ProbeProc);
  // Takes the picture as MSG_MOVE arrives, before the manager acts on it, and passes the message
  // on so that the move still happens. at_move starts empty, so the last comparison also fails if
  // no MSG_MOVE came.
  g_behaviour[SVC_WINDOW] = [&](const MessageFrame& f) {
    if (f.message == MSG_MOVE) at_move = Planes();
    return kPassOn;
  };
  // This point is 4 pixels inside the right and bottom edges, so the drag is a resize, which
  // reaches the manager as MSG_MOVE too.
  Send(MouseWord(MOUSE_DOWN), 236, 124);
  Send(MouseWord(MOUSE_DRAG), 236, 124);
  Send(MouseWord(MOUSE_DRAG), 300, 200);
  EXPECT_EQ(Send(MouseWord(MOUSE_UP), 300, 200), kDone);
  EXPECT_EQ(at_move, before);
}

TEST_F(FrameTest, KeysAreOfferedToTheWindowsClassThenToTheMenuBar) {
  Window(40, 32, 200, 96);
  // No menu bar: the answer is 1 and the key goes on to the window's own procedures.
  g_behaviour[window_] = [](const MessageFrame&) { return kPassOn; };
  // Drops what creation sent, so that index 0 below is the MENU_SHORTCUT.
  g_received.clear();
  EXPECT_EQ(SendMessage(window_, MSG_KEY, 'a', 0x10), kPassOn);
  EXPECT_EQ(wintest::MessagesTo(window_), (std::vector<uint16_t>{MENU_SHORTCUT, MSG_KEY}));
  EXPECT_EQ(g_received[0].wparam, 'a');
  EXPECT_EQ(g_received[0].lparam, 0x10);
  EXPECT_EQ(g_received[0].b, 32);  // with the window's own a to e

  Probe(kMenuProbe);
  g_behaviour[kMenuProbe] = [](const MessageFrame& f) { return f.wparam == 'm' ? kDone : kPassOn; };
  g_received.clear();
  EXPECT_EQ(SendMessage(window_, MSG_KEY, 'm', 0), kDone);
  // No MSG_KEY here: the menu bar's kDone ends the chain before the key is offered to the window's
  // own procedures.
  EXPECT_EQ(wintest::MessagesTo(window_), (std::vector<uint16_t>{MENU_SHORTCUT}));
  EXPECT_EQ(wintest::MessagesTo(kMenuProbe), (std::vector<uint16_t>{MENU_SHORTCUT}));

  // The window's class takes it first: the menu bar is not asked.
  g_behaviour[window_] = [](const MessageFrame& f) { return f.message == MENU_SHORTCUT ? kDone : kPassOn; };
  g_received.clear();
  EXPECT_EQ(SendMessage(window_, MSG_KEY, 'm', 0), kDone);
  EXPECT_TRUE(wintest::MessagesTo(kMenuProbe).empty());
}

TEST_F(FrameTest, TabAndShiftTabWalkTheControlsInCreationOrder) {
  Window(40, 32, 320, 200);
  // Reads window_ when called, so after a later Window call it puts controls into the new window.
  const auto control = [this](uint8_t number, uint32_t style) {
    return CreateWindow(kCtl, style, 48, 64, 64, 24, -1, number, window_);
  };
  const WindowHandle ok = control(1, WS_VISIBLE), edit = control(2, WS_VISIBLE);
  control(4, 0);  // hidden
  const WindowHandle refusing = control(5, WS_VISIBLE);
  const WindowHandle cancel = control(3, WS_VISIBLE);
  g_behaviour[refusing] = [](const MessageFrame& f) { return f.message == MSG_QUERY_ACTIVATE ? kRefused : kDone; };
  ActivateWindow(ok);
  ASSERT_EQ(GetFocusControl(window_), ok);
  // The walk passes over the hidden and the refusing control to reach cancel, then wraps round to
  // ok. Gaining the focus moves a control to the front of its window's list, so that list's
  // current order cannot guide the walk.
  for (WindowHandle next : {edit, cancel, ok}) {
    EXPECT_EQ(SendMessage(window_, MSG_KEY, 9, 0), kDone);
    EXPECT_EQ(GetFocusControl(window_), next);
  }
  for (WindowHandle next : {cancel, edit, ok}) {
    EXPECT_EQ(SendMessage(window_, MSG_KEY, 9, 0x01), kDone);
    EXPECT_EQ(GetFocusControl(window_), next);
  }
  // A window whose only other controls cannot take the focus passes Tab on.
  Window(0, 0, 64, 64);
  control(1, WS_VISIBLE);
  EXPECT_EQ(SendMessage(window_, MSG_KEY, 9, 0), kOwn);
  Window(0, 0, 64, 64);
  EXPECT_EQ(SendMessage(window_, MSG_KEY, 9, 0), kOwn);
}

TEST_F(FrameTest, TheMoveAndResizeShapesShowOverTheCaptionAndTheCorner) {
  // CURSORPATH stands before [MOUSE] and so belongs to the section kIni ends in. The files must
  // exist before the first mouse move needs a shape.
  HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) +
                                 "CURSORPATH=A:\\CURS\\\r\n[MOUSE]\r\nMOVE_CURSOR=M.ICO\r\nRESIZE_CURSOR=R.ICO\r\n");
  ASSERT_EQ(dos::MakeDir("A:\\CURS"), dos::kOk);
  IconPicture picture{};
  for (auto& row : picture.index)
    for (auto& p : row) p = 5;
  HostWrite(A("CURS/M.ICO"), MakeIconFile(picture));
  for (auto& row : picture.index)
    for (auto& p : row) p = 9;
  HostWrite(A("CURS/R.ICO"), MakeIconFile(picture));
  IconImage move{}, resize{}, plain{}, now{};
  ASSERT_EQ(LoadMouseCursorFile("A:\\CURS\\M.ICO", &move), 0);
  ASSERT_EQ(LoadMouseCursorFile("A:\\CURS\\R.ICO", &resize), 0);
  // The zeroed image is both the known starting shape and the one expected back when the pointer
  // leaves the caption or corner.
  SetMouseCursorShape(plain);
  const auto shape = [&] {
    GetMouseCursorShape(&now);
    return std::string(reinterpret_cast<const char*>(&now), sizeof now);
  };
  const auto as_text = [](const IconImage& i) { return std::string(reinterpret_cast<const char*>(&i), sizeof i); };

  Window(40, 32, 200, 96);
  Send(MouseWord(MOUSE_MOVE), 100, 40);
  EXPECT_EQ(shape(), as_text(move));
  EXPECT_EQ(WmState().cursor_shape_changed, 1);
  Send(MouseWord(MOUSE_MOVE), 236, 124);  // a frame shape is up already
  EXPECT_EQ(shape(), as_text(move));
  // Passing through the middle restores the plain shape and clears the flag, which lets the corner
  // show its own shape next.
  Send(MouseWord(MOUSE_MOVE), 100, 80);
  EXPECT_EQ(shape(), as_text(plain));
  EXPECT_EQ(WmState().cursor_shape_changed, 0);
  Send(MouseWord(MOUSE_MOVE), 236, 124);
  EXPECT_EQ(shape(), as_text(resize));
  Send(MouseWord(MOUSE_MOVE), 100, 80);

  Window(40, 32, 200, 96, WS_VISIBLE | WS_NO_RESIZE);
  Send(MouseWord(MOUSE_MOVE), 236, 124);
  EXPECT_EQ(shape(), as_text(plain));
  EXPECT_EQ(WmState().cursor_shape_changed, 0);
}

}  // namespace
