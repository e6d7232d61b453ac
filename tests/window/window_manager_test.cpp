/*
 * Drives the window manager through its client calls and raw messages, and checks the records, the
 * z-order, the cell owners and the messages that come out. Each test starts from the fixture's
 * fresh program; then the manager goes on the bus, a probe beside it logs what SVC_WINDOW
 * receives, and probe classes stand for the windows. g_received therefore tells what windows were
 * told, g_to_manager what the manager was asked, and WmState() what it stored. Tests clear the two
 * logs before the step they measure, since both keep growing. The later tests go through the main
 * loop, the work files and the screen itself.
 */
#include "window/window_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "tests/window/window_fixture.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MessagesTo;

// Class numbers of the probes; a handle joins one of them with a slot and a control number.
constexpr int16_t kWin = 300, kCtl = 301, kOther = 302;

// What reached SVC_WINDOW after the window manager's own answer: a newer probe that passes on.
std::vector<MessageFrame> g_to_manager;
// kPassOn leaves the answer to the manager's own procedure, so logging does not alter the results
// under test.
int32_t ManagerProbe(MessageFrame f) {
  g_to_manager.push_back(f);
  return kPassOn;
}
// The handles of the WND_ACTIVATE messages since g_to_manager was last cleared, oldest first.
std::vector<WindowHandle> Activations() {
  std::vector<WindowHandle> out;
  for (const MessageFrame& f : g_to_manager)
    if (f.message == WND_ACTIVATE) out.push_back(static_cast<WindowHandle>(f.lparam));
  return out;
}

class ManagerTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The base SetUp resets the bus, so the manager and the probes can be registered only after
    // it.
    StartManager();
    for (int16_t c : {kWin, kCtl, kOther}) Probe(c);
  }

  // The manager gets its MSG_CREATE before the probe is registered, so the log starts without it.
  // The restore test calls this again, because a new program start empties the bus.
  static void StartManager() {
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_WINDOW, -1, ManagerProbe);
    g_to_manager.clear();
  }

  // A live reference: it shows later changes without being fetched again. The handle's slot must
  // be a real one, as nothing here checks it.
  static const WindowRecord& Rec(WindowHandle h) { return WmState().records[HandleSlot(h)]; }
  static WindowHandle Window(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t style = WS_VISIBLE) {
    // The last three arguments are background, control number and parent: -1 leaves the background
    // to the manager, and parent 0 makes a window of its own.
    return CreateWindow(kWin, style, x, y, w, h, -1, 0, 0);
  }
};

TEST_F(ManagerTest, CreationNumbersSlotsAndControlsAndTakesTheRoles) {
  const WindowHandle w = Window(0, 0, 320, 200);
  // The high word holds slot + 1 in its upper byte and the control number in its lower one, so
  // slot 0 gives 0x0100 and its control 5 gives 0x0105.
  EXPECT_EQ(HiWord(w), 0x0100);
  const WindowHandle c = CreateWindow(kCtl, WS_VISIBLE, 8, 16, 64, 16, -1, 5, w);
  EXPECT_EQ(HiWord(c), 0x0105);
  // The window's MSG_CREATE carries role 1 and the style; the control keeps -1.
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].message, MSG_CREATE);
  // The window asked for background -1 and is told the resolved 0xFF, the value its record then
  // holds.
  EXPECT_EQ(g_received[0].e, 0xFF);
  EXPECT_EQ(g_received[0].lparam, static_cast<LParam>(WS_VISIBLE));
  EXPECT_EQ(g_received[1].e, -1);
  EXPECT_EQ(Rec(w).background, 0xFF);
  EXPECT_EQ(Rec(w).text, 0x00);
  EXPECT_EQ(Rec(w).active_title, 0xF3);
  EXPECT_EQ(FindControl(c)->background(), -1);
  EXPECT_EQ(FindControl(c)->text(), 0x00);
  // Each visible one is activated after its MSG_CREATE.
  EXPECT_EQ(Activations(), (std::vector<WindowHandle>{w, c}));
  // A hidden window is not; a parent field above 32 makes nothing.
  g_to_manager.clear();
  Window(0, 0, 64, 64, 0);
  EXPECT_TRUE(Activations().empty());
  CreateWindowRequest bad{1, 33, kCtl, 0, 0, 8, 8, 0, 0, -1, 0};
  // Sent as a raw message so that the parent field can hold 33, a number that no valid handle
  // would give.
  EXPECT_EQ(SendToClass(SVC_WINDOW, 0, WND_CREATE, 0, 0, 0, 0, 0, 0, PtrToLParam(&bad)), kPassOn);
  EXPECT_EQ(bad.handle, -1);
}

TEST_F(ManagerTest, AVisibleWindowMadeAtTheHeadAsksForItsPaint) {
  // The first window is the head already, so its activation changes nothing; its freed
  // cells still need the pass.
  WmState().repaint_pending = 0;
  const WindowHandle w = Window(0, 0, 320, 200);
  EXPECT_EQ(WmState().z_order[0], w);
  EXPECT_NE(WmState().repaint_pending, 0);
  // Cleared again so that the hidden window is judged alone: it covers nothing and must not ask
  // for a paint.
  WmState().repaint_pending = 0;
  Window(0, 0, 64, 64, 0);
  EXPECT_EQ(WmState().repaint_pending, 0);
}

TEST_F(ManagerTest, FullSlotsRefusedClassesAndClassesThatDestroyThemselves) {
  // Hidden windows are enough to use up the slots, because a slot counts as taken in any state but
  // free.
  for (int i = 0; i < kWindowSlots; ++i) ASSERT_NE(Window(0, 0, 64, 64, 0), -1) << i;
  g_received.clear();
  EXPECT_EQ(Window(0, 0, 64, 64), -1);
  // The refusal comes before any MSG_CREATE, so the class never hears of a window that could not
  // be made.
  EXPECT_TRUE(g_received.empty());
  for (int slot = 0; slot < kWindowSlots; ++slot) EXPECT_EQ(WmState().records[slot].state, kWindowHidden);

  // Empties the slots so that the next window takes slot 0. Its handle is then known beforehand,
  // and a behaviour can be set for it before the creation sends MSG_CREATE.
  ResetWindowManagerState();
  g_behaviour[MakeWindowHandle(kOther, 0, 0)] = [](const MessageFrame& f) {
    return f.message == MSG_CREATE ? kFailed : kDone;
  };
  EXPECT_EQ(CreateWindow(kOther, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0), -1);
  EXPECT_EQ(WmState().records[0].state, kWindowFree);  // the half-made window went again

  g_to_manager.clear();
  const WindowHandle self = MakeWindowHandle(kOther, 0, 0);
  g_behaviour[self] = [self](const MessageFrame& f) {
    // The window disappears while its creation is still under way, so the manager has to look at
    // the slot again after MSG_CREATE before it activates anything.
    if (f.message == MSG_CREATE) DestroyWindow(self);
    return kDone;
  };
  // The creation still returns the handle, although its slot is already free. A result other than
  // -1 thus does not prove that the window exists.
  EXPECT_EQ(CreateWindow(kOther, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0), self);
  EXPECT_EQ(WmState().records[0].state, kWindowFree);
  EXPECT_TRUE(Activations().empty());
  EXPECT_EQ(WmState().z_order[0], 0);
}

TEST_F(ManagerTest, MovesCutTowardsZeroAndTellTheWindow) {
  const WindowHandle w = Window(16, 32, 100, 100);
  const WindowHandle c = CreateWindow(kCtl, WS_VISIBLE, 24, 48, 32, 16, -1, 1, w);
  // The rows build on one another: each starts from the rectangle that the row before it stored.
  // Values are cut to multiples of 8 towards zero, so 13 becomes 8 and -13 becomes -8; 647 is
  // limited to 640 and 401 to 392. A told of 0 means no message.
  const struct {
    const char* name;
    int16_t x, y, w, h;
    int32_t answer;
    std::array<int16_t, 4> stored;
    uint16_t told;
    std::array<int16_t, 2> control_at;
  } cases[] = {
      {"cut and limited", 13, -13, 647, 401, 0, {8, -8, 640, 392}, MSG_SIZE, {24, 48}},
      {"the same after the cut", 15, -15, 640, 399, 2, {8, -8, 640, 392}, 0, {24, 48}},
      {"same size, 8 to the right", 16, -8, 640, 392, 0, {16, -8, 640, 392}, MSG_MOVE, {32, 48}},
      {"a negative size has no lower bound", 16, -8, -20, -7, 0, {16, -8, -16, 0}, MSG_SIZE, {32, 48}},
  };
  // The control follows a pure move by the same distance, 24 to 32 for a window going from 8 to
  // 16. When the size changes as well, as in the first row, it stays where it was and the window
  // gets MSG_SIZE instead.
  for (const auto& k : cases) {
    g_received.clear();
    EXPECT_EQ(MoveWindow(w, k.x, k.y, k.w, k.h), k.answer) << k.name;
    const WindowRecord& r = Rec(w);
    EXPECT_EQ((std::array<int16_t, 4>{r.x, r.y, r.w, r.h}), k.stored) << k.name;
    EXPECT_EQ(MessagesTo(w), k.told ? std::vector<uint16_t>{k.told} : std::vector<uint16_t>{}) << k.name;
    EXPECT_EQ((std::array<int16_t, 2>{FindControl(c)->x(), FindControl(c)->y()}), k.control_at) << k.name;
  }
  EXPECT_EQ(MoveWindow(c, 40, 56, 32, 16), 0);
  EXPECT_EQ(MessagesTo(c).back(), MSG_MOVE);
  // An empty slot and an unknown control number both answer 2, the same answer as a move that
  // changes nothing.
  EXPECT_EQ(MoveWindow(MakeWindowHandle(kWin, 9, 0), 0, 0, 8, 8), 2);
  EXPECT_EQ(MoveWindow(MakeWindowHandle(kCtl, 0, 9), 0, 0, 8, 8), 2);
}

TEST_F(ManagerTest, RectanglesColoursTextsAndValues) {
  const WindowHandle w = Window(16, 32, 100, 50);
  const WindowHandle c = CreateWindow(kCtl, WS_VISIBLE, 16, 32, 100, 50, 7, 3, w);
  int16_t rect[4];
  ASSERT_EQ(GetWindowRect(w, rect), 0);
  // A window's right and bottom are inclusive, 16 + 100 - 1 = 115 and 32 + 50 - 1 = 81. A control
  // with the same numbers reports 116 and 82, one more each, so callers cannot treat the two
  // alike.
  EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int16_t, 4>{16, 32, 115, 81}));
  ASSERT_EQ(GetWindowRect(c, rect), 0);
  EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int16_t, 4>{16, 32, 116, 82}));
  EXPECT_EQ(GetWindowRect(MakeWindowHandle(kWin, 4, 0), rect), 2);

  SetWindowColours(w, 0x11, 0x22);
  // Read from the saved image rather than the record, which also pins the byte positions of the
  // two colours in the file.
  EXPECT_EQ(WriteWindowImage()[30], 0x11);
  EXPECT_EQ(WriteWindowImage()[20], 0x22);
  int16_t text = 0, bg = 0;
  EXPECT_EQ(GetWindowColours(c, &text, &bg), 0);
  EXPECT_EQ(bg, 7);

  EXPECT_EQ(SetWindowText(w, 2, "ABCDEFGH"), 0);
  char buf[6];
  // Six bytes hold five characters and the terminator, so the rest of the text is cut off.
  EXPECT_EQ(GetWindowText(w, 2, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "ABCDE");
  const char sjis[] = "AB\x82\xA0";  // a double-byte character is not cut in half
  EXPECT_EQ(SetWindowText(c, 3, sjis), 0);  // a control's text goes to its window's slot
  char three[4];
  // Four bytes would have room for A, B and the lead byte 0x82, but its trail byte would not fit,
  // so the copy stops after B.
  EXPECT_EQ(GetWindowText(w, 3, three, sizeof three), 0);
  EXPECT_STREQ(three, "AB");
  g_behaviour[w] = [](const MessageFrame& f) { return f.message == MSG_SET_TEXT ? kPassOn : kDone; };
  EXPECT_EQ(SetWindowText(w, 0, "caption"), -1);  // stored, but the class did not take it
  EXPECT_EQ(GetWindowText(w, 0, buf, sizeof buf), 0);
  // The numbers just outside the valid slots 0 to 15.
  for (int16_t slot : {-1, 16}) EXPECT_EQ(SetWindowText(w, slot, "x"), -1);
  EXPECT_EQ(GetWindowText(w, 5, buf, sizeof buf), -1);
  EXPECT_EQ(SetWindowText(MakeWindowHandle(kWin, 8, 0), 1, "x"), -1);

  int32_t value = 0;
  EXPECT_EQ(SetWindowData(w, 0x1234), 0);
  EXPECT_EQ(GetWindowData(w, &value), 0);
  EXPECT_EQ(value, 0x1234);
  // Storing -1 succeeds, yet reading it back answers -1 like a failure, so -1 cannot serve as a
  // window's value.
  EXPECT_EQ(SetWindowData(w, -1), 0);
  EXPECT_EQ(GetWindowData(w, &value), -1);
  EXPECT_EQ(SetWindowStyle(c, 0x81), 0);
  EXPECT_EQ(GetWindowStyle(c), 0x81u);
  // An unknown control reads as style 0, which the caller cannot tell from a control with no style
  // bits.
  EXPECT_EQ(GetWindowStyle(MakeWindowHandle(kCtl, 0, 99)), 0u);
  // The upper byte 0x21 stands for slot 32, one past the highest parent number accepted at
  // creation.
  EXPECT_EQ(SetWindowData(static_cast<WindowHandle>(MakeLParam(kWin, 0x2100)), 1), -1);
}

TEST_F(ManagerTest, EnumerationAndLookup) {
  const WindowHandle a = Window(0, 0, 64, 64);
  const WindowHandle hidden = Window(0, 0, 64, 64, 0);
  const WindowHandle b = Window(0, 0, 64, 64);
  // Two controls share the number 4 on purpose: the search by number must return the first one
  // made, while the walk from c1 still reaches c2.
  const WindowHandle c1 = CreateWindow(kCtl, 0, 0, 0, 8, 8, -1, 4, b);
  const WindowHandle c2 = CreateWindow(kOther, 0, 0, 0, 8, 8, -1, 4, b);
  EXPECT_EQ(GetActiveWindow(), b);  // the last visible one made
  EXPECT_EQ(GetNextWindow(b), a);
  EXPECT_EQ(GetNextWindow(a), -1);  // the hidden one is passed over
  EXPECT_EQ(GetNextWindow(0), -1);
  EXPECT_EQ(GetNextControl(c1), c2);
  EXPECT_EQ(GetNextControl(c2), -1);
  EXPECT_EQ(FindControlByNumber(b, 4), c1);
  EXPECT_EQ(FindControlByNumber(b, 5), -1);
  EXPECT_EQ(GetOwnerWindow(c2), b);
  EXPECT_EQ(GetOwnerWindow(MakeWindowHandle(kWin, 20, 0)), -1);
  // Both controls were made hidden, so neither took the focus on being shown, and it rests with
  // the first.
  EXPECT_EQ(GetFocusControl(b), c1);
  EXPECT_EQ(GetFocusControl(hidden), -1);
}

TEST_F(ManagerTest, HidingHandsActivationOnAndShowingTakesIt) {
  const WindowHandle top = Window(0, 0, 64, 64);
  // Made hidden so that hiding the top window leaves no visible one to take over.
  const WindowHandle second = Window(0, 0, 64, 64, 0);
  const WindowHandle c[3] = {CreateWindow(kCtl, WS_VISIBLE, 0, 0, 8, 8, -1, 1, top),
                             CreateWindow(kCtl, WS_VISIBLE, 0, 0, 8, 8, -1, 2, top),
                             CreateWindow(kCtl, WS_VISIBLE, 0, 0, 8, 8, -1, 3, top)};
  EXPECT_EQ(GetFocusControl(top), c[2]);  // each one made visible took the focus
  g_to_manager.clear();
  EXPECT_EQ(HideWindow(c[2]), 0);
  // Hiding what is already hidden answers 2 and must not hand the activation on a second time.
  EXPECT_EQ(HideWindow(c[2]), 2);
  EXPECT_EQ(GetFocusControl(top), c[1]);
  EXPECT_EQ(HideWindow(top), 0);
  EXPECT_EQ(Activations(), (std::vector<WindowHandle>{c[1], second}));  // the second even hidden
  EXPECT_EQ(GetActiveWindow(), second);
  // Hiding clears the style bit along with the record's state; the two have to agree.
  EXPECT_EQ(Rec(top).style & WS_VISIBLE, 0u);
  EXPECT_EQ(HideWindow(top), 2);
  EXPECT_EQ(ShowWindow(top), 0);
  EXPECT_EQ(Rec(top).state, kWindowVisible);
  EXPECT_EQ(ShowWindow(c[2]), 0);
  EXPECT_EQ(Activations().back(), c[2]);
  EXPECT_EQ(GetFocusControl(top), c[2]);
  EXPECT_EQ(ShowWindow(MakeWindowHandle(kCtl, 0, 77)), 2);
}

TEST_F(ManagerTest, KeyboardMoveAndSizeOfTheActiveWindow) {
  // The move cuts every value, so x 630 becomes 624 with any change of size.
  const struct {
    const char* name;
    int16_t x;
    uint32_t style;
    uint16_t step;
    std::array<int16_t, 4> stored;
    bool told;
  } cases[] = {
      {"right, to 632 at most", 630, 0, 1, {632, 40, 40, 40}, true},
      {"narrower, to 32 at least", 630, 0, 4, {624, 40, 32, 40}, true},
      {"lower, to 32 at least", 630, 0, 6, {624, 40, 40, 32}, true},
      {"up by 16", 624, 0, 2, {624, 24, 40, 40}, true},
      {"no resizing: the move is refused", 624, WS_NO_RESIZE, 4, {624, 40, 40, 40}, false},
      {"no moving", 624, WS_NO_MOVE, 1, {624, 40, 40, 40}, false},
      {"a step above 7", 624, 0, 8, {624, 40, 40, 40}, false},
  };
  // The state is reset for each row so that the new window is the active one, which the message
  // acts on: it carries a step but no handle.
  for (const auto& k : cases) {
    ResetWindowManagerState();
    const WindowHandle w = Window(k.x, 40, 40, 40, WS_VISIBLE | k.style);
    g_received.clear();
    // The answer is 0 even when the style or the step number refuses the move, so the stored
    // rectangle and the log have to show what happened.
    EXPECT_EQ(SendToClass(SVC_WINDOW, 0, WND_KEYBOARD_MOVE, 0, 0, 0, 0, 0, k.step, 0), 0);
    const WindowRecord& r = Rec(w);
    EXPECT_EQ((std::array<int16_t, 4>{r.x, r.y, r.w, r.h}), k.stored) << k.name;
    EXPECT_EQ(MessagesTo(w).empty(), !k.told) << k.name;
  }
  ResetWindowManagerState();
  EXPECT_EQ(SendToClass(SVC_WINDOW, 0, WND_KEYBOARD_MOVE, 0, 0, 0, 0, 0, 1, 0), 0);  // no active window
}

TEST_F(ManagerTest, ARepaintGoesOutBeforeALaunchAndTheLaunchEndsWith255) {
  Window(0, 0, 64, 64);
  // The request is only noted here; nothing is launched until the main loop runs.
  EXPECT_EQ(SendToClass(SVC_WINDOW, 0, WND_REQUEST_LAUNCH, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(InvalidateWindow(0, 0, 0, 64, 64), 0);
  // 64 pixels are 8 cells, so (7, 7) is the last cell that the call frees.
  EXPECT_EQ(GetCellOwner(7, 7), kOwnerFree);
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  // The manager joins the input service after the event queue, so that asking for an event can
  // yield its pending repaint ahead of the launch.
  RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
  RegisterClassProc(SVC_MAIN_LOOP, -1, MainLoopProc);
  EventRecord e{};
  ASSERT_EQ(SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&e)), 0);
  EXPECT_EQ(e.message, MSG_PAINT_ACTIVE);
  EXPECT_EQ(e.target, SVC_WINDOW);
  // Run the loop: the repaint, then the launch, which saves every state and ends it.
  EXPECT_EQ(SendToClass(SVC_MAIN_LOOP, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), 255);
  EXPECT_EQ(WmState().launch_pending, 0);
  EXPECT_EQ(WmState().repaint_pending, 0);
  EXPECT_TRUE(HostExists(A("WORK/~WNDMAN.SWP")));
  EXPECT_EQ(HostRead(A("WORK/~WNDMAN.SWP")).size(), kWindowImageSize);
}

TEST_F(ManagerTest, TheStateComesBackThroughTheWorkFilesUnderTheSameHandles) {
  const WindowHandle w = Window(16, 32, 200, 100);
  const WindowHandle c[2] = {CreateWindow(kCtl, WS_VISIBLE, 24, 48, 32, 16, 5, 1, w),
                             CreateWindow(kOther, 0, 24, 64, 32, 16, 6, 2, w)};
  SetWindowText(w, 1, "TEXT");
  SetWindowData(c[1], 77);
  // Saving also gives up the control table's memory, so the record's pointer is null afterwards
  // and must not be used until the restore.
  SaveAllStates();
  EXPECT_EQ(Rec(w).controls, nullptr);
  ASSERT_EQ(HostRead(A("WORK/~WNDMAN.SWP")).size(), kWindowImageSize);

  // The next program: a fresh bus and state, memory swapped in first, then the restore.
  wintest::StartWindowProgram(true);
  for (int16_t k : {kWin, kCtl, kOther}) Probe(k);
  StartManager();
  ASSERT_TRUE(SavedWindowImageValid());
  RestoreAllStates();
  // A file that was read back is deleted, so it cannot be restored a second time.
  EXPECT_FALSE(HostExists(A("WORK/~WNDMAN.SWP")));
  const WindowRecord& r = Rec(w);
  // Programs keep their handles across the restart, so the slots, control numbers and order must
  // come back unchanged, not merely similar windows.
  EXPECT_EQ(r.handle, w);
  EXPECT_EQ(WmState().z_order[0], w);
  ASSERT_EQ(r.control_count, 2);
  EXPECT_NE(r.controls, nullptr);
  EXPECT_EQ(r.controls[1].handle(), c[1]);
  EXPECT_EQ(r.levels[0], c[0]);
  int32_t value = 0;
  // The value lives in the control table, so reading 77 shows that the table's contents returned
  // and not just its pointer.
  EXPECT_EQ(GetWindowData(c[1], &value), 0);
  EXPECT_EQ(value, 77);
  char text[8];
  EXPECT_EQ(GetWindowText(w, 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "TEXT");
}

TEST_F(ManagerTest, AnImageThatFailsItsCheckIsTakenAsMissingAndStays) {
  HostWrite(A("WORK/~WNDMAN.SWP"), std::string(3915, '\0'));
  // Marks the whole screen as owned first, so that a free cell afterwards is the work of the
  // failed restore.
  SetCellOwner(0, 0, 0, kCellColumns - 1, kCellRows - 1);
  EXPECT_EQ(SendToClass(SVC_WINDOW, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(GetCellOwner(40, 25), kOwnerFree);  // the whole screen is repainted
  EXPECT_EQ(WmState().repaint_pending, 1);
  EXPECT_EQ(WmState().records[0].state, kWindowFree);
  // Unlike an image that was restored, a refused one is left on the disk.
  EXPECT_TRUE(HostExists(A("WORK/~WNDMAN.SWP")));
  EXPECT_EQ(SendToClass(SVC_INPUT, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0), kPassOn);
}

class BlockMoveTest : public ManagerTest {
 protected:
  // Stands in for the window's own painting: a solid index over its pixels, and its owner word on
  // its cells. For (64, 48) with size 64x32 these are columns 8 to 15 and rows 6 to 9.
  static void Fill(const WindowRecord& r, int index, OwnerWord owner) {
    PaintScreenRect(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, index);
    SetCellOwner(owner, r.x / 8, r.y / 8, (r.x + r.w) / 8 - 1, (r.y + r.h) / 8 - 1);
  }
};

TEST_F(BlockMoveTest, TheTopWindowMovesItsBlockAndALowerOneIsRepaintedInstead) {
  const WindowHandle top = Window(64, 48, 64, 32);
  Fill(Rec(top), 5, 0x0100);
  // A text row is 80 cells of two bytes, 160 in all. Row 3, column 9 lies inside the window; the
  // move by 64 and 48 pixels is 8 columns and 3 rows, so the letter must turn up at row 6, column
  // 17.
  mem::Write8(mem::kTextSeg, static_cast<uint16_t>(3 * 160 + 9 * 2), 'T');  // text row 3, column 9
  SetCellOwner(kOwnerFree, 0, 0, 0, 0);
  ASSERT_EQ(MoveWindow(top, 128, 96, 64, 32), 0);
  EXPECT_EQ(ScreenPixel(130, 100), 5);
  // The last pixel of the new place, 128 + 64 - 1 by 96 + 32 - 1, shows that the block was copied
  // to its far corner.
  EXPECT_EQ(ScreenPixel(191, 127), 5);
  EXPECT_EQ(GetCellOwner(16, 12), 0x0100);  // owners came along
  EXPECT_EQ(mem::Read8(mem::kTextSeg, static_cast<uint16_t>(6 * 160 + 17 * 2)), 'T');
  EXPECT_EQ(GetCellOwner(8, 6), kOwnerFree);  // uncovered
  EXPECT_EQ(MessagesTo(top).back(), MSG_MOVE);

  // A window below the top one: its move frees both places and carries nothing.
  const WindowHandle lower = Window(300, 200, 64, 32);
  // The new window became the head when it was made, so the first one is activated again to put it
  // on top.
  ActivateWindow(top);
  ASSERT_EQ(WmState().z_order[1], lower);
  Fill(Rec(lower), 3, 0x0200);
  Fill(Rec(top), 5, 0x0100);
  // The new place, 136..199 by 104..135, overlaps the top window at 128..191 by 96..127. Copying
  // the block would carry the lower window's pixels over the upper one.
  ASSERT_EQ(MoveWindow(lower, 136, 104, 64, 32), 0);
  EXPECT_EQ(ScreenPixel(140, 108), 5);  // the upper window's pixels stay; the pass repaints over
  EXPECT_EQ(GetCellOwner(17, 13), kOwnerFree);  // its freed cells, top first
  EXPECT_EQ(GetCellOwner(40, 26), kOwnerFree);  // the old place
  EXPECT_EQ(GetCellOwner(24, 16), kOwnerFree);  // the new place
  EXPECT_EQ(ScreenPixel(200, 130), 0);
  EXPECT_EQ(Rec(lower).x, 136);
  EXPECT_EQ(MessagesTo(lower).back(), MSG_MOVE);
}

}  // namespace
