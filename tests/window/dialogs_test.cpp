/*
 * Checks message box layout, the modal runs of MessageBox and RunDialog, and the close box
 * control. A modal call returns only when its window has closed, so a test queues its input in
 * g_script first and then makes the call. A step holds the modal depth it is meant for, a function
 * that finds the target, and the message; the function is needed because the target does not exist
 * when the script is written. Results are checked after the call returns, and the plain dialog
 * procedures report theirs through globals.
 */
#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/main_loop.h"
#include "platform/compose.h"
#include "tests/window/modal_fixture.h"
#include "tests/window/relief_rules.h"
#include "window/tile_painters.h"

namespace {

using modaltest::g_activations;
using modaltest::g_field_max;
using modaltest::g_field_text;
using modaltest::g_script;
using modaltest::NewestModal;
using wintest::g_behaviour;
using wintest::g_received;

constexpr uint16_t kEnter = 13, kEsc = 27;

// Without buttons, 5 characters give a width of 120 and 4 give 112, so a character adds 8 pixels
// to a base of 80. Buttons set a least width: 144 for one and 208 for two, which is why 10
// characters with Yes and No give 208 and not 160. The width stops at 640. The box is centred with
// x rounded down to a multiple of 8: (640 - 120) / 2 is 260 and becomes 256.
TEST(MessageBoxLayout, BoxButtonsAndIconFollowTheTextAndTheFlags) {
  const struct {
    const char* name;
    size_t length;
    uint16_t flags;
    std::array<int16_t, 4> box;
    std::vector<int16_t> buttons;
    std::vector<uint8_t> ids;
    const char* icon;
  } cases[] = {
      {"Yes/No, 10 characters", 10, MB_YES | MB_NO, {216, 128, 208, 128}, {240, 336}, {ID_YES, ID_NO}, "Q.ICO"},
      {"OK, Hello", 5, MB_OK, {248, 128, 144, 128}, {288}, {ID_OK}, "B.ICO"},
      {"no flags", 5, 0, {256, 128, 120, 128}, {}, {}, "STOP.ICO"},
      {"100 bytes fill the screen's width", 100, MB_OK, {0, 128, 640, 128}, {288}, {ID_OK}, "B.ICO"},
      {"OK and Cancel: the last one set wins", 4, MB_OK | MB_CANCEL, {216, 128, 208, 128}, {240, 336},
       {ID_OK, ID_CANCEL}, "Q.ICO"},
      {"an input line takes the icon's place", 4, MB_OK | MB_INPUT, {248, 128, 144, 128}, {288}, {ID_OK}, nullptr},
      {"an input line alone keeps STOP.ICO", 4, MB_INPUT, {264, 128, 112, 128}, {}, {}, "STOP.ICO"},
  };
  for (const auto& k : cases) {
    const MessageBoxLayout l = LayOutMessageBox(k.length, k.flags);
    EXPECT_EQ((std::array<int16_t, 4>{l.x, l.y, l.w, l.h}), k.box) << k.name;
    ASSERT_EQ(l.button_count, static_cast<int>(k.buttons.size())) << k.name;
    for (int i = 0; i < l.button_count; ++i) {
      EXPECT_EQ(l.button_x[i], k.buttons[i]) << k.name;
      EXPECT_EQ(l.button_id[i], k.ids[i]) << k.name;
    }
    // button_y is compared just for boxes that have buttons; 216 lies 88 below the box's top at
    // 128.
    if (l.button_count) {
      EXPECT_EQ(l.button_y, 216) << k.name;
    }
    EXPECT_STREQ(l.icon ? l.icon : "", k.icon ? k.icon : "") << k.name;
  }
}

class BoxTest : public modaltest::ModalTest {};

TEST_F(BoxTest, ResultsByFlagsAndTheWayTheBoxCloses) {
  // The script is a function so that each case queues its input right before its own box. The two
  // Yes/No cases send the same Enter key and differ in target: the No button answers for itself,
  // while the box answers with its first button.
  const struct {
    const char* name;
    uint16_t flags;
    std::function<void()> script;
    int32_t result;
  } cases[] = {
      {"no buttons, Enter", 0, [] { g_script.push_back(Key(1, kEnter)); }, 0},
      {"no buttons, Esc", 0, [] { g_script.push_back(Key(1, kEsc)); }, ID_CANCEL},
      {"no buttons, the close box released off it", 0,
       [] { Click(1, kCloseBoxNumber, CLS_CLOSE_BOX, 500, 300); }, ID_CANCEL},
      {"OK|Cancel, Enter", MB_OK | MB_CANCEL, [] { g_script.push_back(Key(1, kEnter)); }, ID_OK},
      {"OK|Cancel, a click on Cancel", MB_OK | MB_CANCEL, [] { Click(1, ID_CANCEL, CLS_BUTTON, 340, 220); },
       ID_CANCEL},
      {"OK|Cancel, Esc", MB_OK | MB_CANCEL, [] { g_script.push_back(Key(1, kEsc)); }, ID_CANCEL},
      {"Yes/No, Enter on the No button", MB_YES | MB_NO,
       [] { g_script.push_back({1, Control(ID_NO, CLS_BUTTON), MSG_KEY, kEnter, 0}); }, ID_NO},
      {"Yes/No, Enter to the box", MB_YES | MB_NO, [] { g_script.push_back(Key(1, kEnter)); }, ID_YES},
      {"unknown flag bits are ignored", 0xFF00 | MB_OK, [] { g_script.push_back(Key(1, kEnter)); }, ID_OK},
  };
  for (const auto& k : cases) {
    k.script();
    EXPECT_EQ(MessageBox("Box", "ABCDEFGHIJ", nullptr, 0, k.flags), k.result) << k.name;
    // A step left over would be played into the next case's box, so the script must have been used
    // up by this one.
    EXPECT_TRUE(g_script.empty()) << k.name;
    EXPECT_EQ(modaltest::ModalDepth(), 0) << k.name;
    EXPECT_EQ(ClassHasProc(1024), 0) << k.name;  // the box's class id is free again
  }
}

TEST_F(BoxTest, TheBoxIsLaidOutWithItsTextsAndFocus) {
  WindowHandle box = -1;
  std::string icon, caption, text;
  // The target function doubles as a look inside the open box: it reads the icon path, caption and
  // text while the window exists, then returns the box so that Esc closes it.
  g_script.push_back({1, [&] {
                        box = NewestModal();
                        char buf[kPathSize];
                        GetWindowText(box, 2, buf, sizeof buf);
                        icon = buf;
                        GetWindowText(box, 0, buf, sizeof buf);
                        caption = buf;
                        GetWindowText(box, 8, buf, sizeof buf);
                        text = buf;
                        return box;
                      },
                      MSG_KEY, kEsc, 0});
  MessageBox("Sys", "ABCDEFGHIJ", nullptr, 0, MB_YES | MB_NO);
  // The layout supplies the bare name Q.ICO; the text slot holds the full path.
  EXPECT_EQ(icon, "A:\\ICONS\\Q.ICO");
  EXPECT_EQ(caption, "Sys");
  EXPECT_EQ(text, "ABCDEFGHIJ");
  // The first button takes the focus; the modal loop ran on the box and ended with mode 0.
  ASSERT_FALSE(g_activations.empty());
  EXPECT_EQ(g_activations.back(), MakeControlHandle(box, ID_YES, CLS_BUTTON));
  ASSERT_FALSE(modaltest::g_modal_requests.empty());
  EXPECT_EQ(modaltest::g_modal_requests.front(), std::make_pair(uint16_t{1}, box));
  EXPECT_EQ(modaltest::g_modal_requests.back(), std::make_pair(uint16_t{0}, box));
}

TEST_F(BoxTest, TheInputLineIsCopiedBackWithinItsBuffer) {
  WithInputLine();
  const char* typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Esc changes the result but not the copy back: both keys must leave the typed text in the
  // buffer.
  for (uint16_t key : {kEnter, kEsc}) {
    char buffer[16];
    // The buffer has 16 bytes while the box is told 13, so the last three '#' reveal any write
    // past the stated capacity.
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "OLD.TXT");
    WindowHandle line = -1;
    std::string shown;
    // Finding the target runs before the message is sent, so the field still shows the text taken
    // from the buffer; MSG_SET_TEXT then replaces it.
    g_script.push_back({1, [&] {
                          line = Control(5, CLS_EDIT_FIELD)();
                          shown = g_field_text[line];
                          return line;
                        },
                        MSG_SET_TEXT, 0, PtrToLParam(typed)});
    g_script.push_back(Key(1, key));
    const int32_t result = MessageBox("New", "Name", buffer, 13, MB_INPUT | MB_OK);
    EXPECT_EQ(result, key == kEnter ? ID_OK : ID_CANCEL);
    EXPECT_EQ(shown, "OLD.TXT");
    // One of the 13 bytes is kept for the terminator, leaving 12 characters, so the 26 typed
    // letters come back as A to L.
    EXPECT_EQ(g_field_max[line], 12);
    EXPECT_STREQ(buffer, "ABCDEFGHIJKL");
    EXPECT_EQ(std::string(buffer + 13, 3), "###");  // nothing past the 13 bytes
    EXPECT_EQ(g_activations.back(), line);
  }
  // A capacity of 1 leaves the buffer empty; a button's click copies back too.
  char one[2] = {'Z', '#'};
  g_script.push_back({1, Control(5, CLS_EDIT_FIELD), MSG_SET_TEXT, 0, PtrToLParam(typed)});
  Click(1, ID_OK, CLS_BUTTON, 300, 220);
  // Capacity 1 has room for the terminator alone, so 'Z' is overwritten and the '#' after it
  // stays.
  EXPECT_EQ(MessageBox("New", "Name", one, 1, MB_INPUT | MB_OK), ID_OK);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(one[1], '#');
}

TEST_F(BoxTest, WithoutAnInputLineClassTheBoxStillWorks) {
  char buffer[13] = "KEEP";
  g_script.push_back(Key(1, kEnter));
  EXPECT_EQ(MessageBox("New", "Name", buffer, sizeof buffer, MB_INPUT | MB_OK), ID_OK);
  // No field was made to read from, so the caller's text is kept, not cleared.
  EXPECT_STREQ(buffer, "KEEP");
}

TEST_F(BoxTest, InputQueuedBeforeTheBoxIsDroppedAndPostedMessagesDelivered) {
  constexpr int16_t kOther = 300;
  Probe(kOther);
  const WindowHandle other = CreateWindow(kOther, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0);
  QueueMessage(other, MSG_KEY, 'a', 0);
  QueueMessage(other, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY, 0);
  QueueMessage(other, MSG_TIMER, 5, 0);
  // Drops what the window received on creation, so that the counts below cover the queued
  // messages.
  g_received.clear();
  g_script.push_back(Key(1, kEsc));
  MessageBox("Box", "Text", nullptr, 0, MB_OK);
  const std::vector<uint16_t> got = wintest::MessagesTo(other);
  EXPECT_EQ(std::count(got.begin(), got.end(), MSG_TIMER), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), MSG_KEY), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), MSG_MOUSE), 0);
}

TEST_F(BoxTest, WithEverySlotInUseTheBoxAnswersCancelAndLeavesTheRegistry) {
  constexpr int16_t kOther = 300;
  Probe(kOther);
  // After this loop the box's own window cannot be created, which is reported as ID_CANCEL, the
  // same answer as a cancelled box.
  for (int i = 0; i < kWindowSlots; ++i) ASSERT_NE(CreateWindow(kOther, 0, 0, 0, 64, 64, -1, 0, 0), -1);
  EXPECT_EQ(MessageBox("Box", "Text", nullptr, 0, MB_YES | MB_NO), ID_CANCEL);
  EXPECT_EQ(ClassHasProc(1024), 0);
  // Asking for any free class id yields 1024 again, so the failed box gave back the id it had
  // taken.
  EXPECT_EQ(RegisterClassProc(-1, -1, wintest::ProbeProc), 1024);
}

TEST_F(BoxTest, BadInputShowsNothingAndCloses) {
  g_script.push_back(Key(1, kEsc));
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, 0, MB_OK), ID_CANCEL);
}

// A dialog's procedure: a timer opens a box; the close request destroys the window.
int32_t g_outer = -1, g_inner = -1;
// MessageBox runs inside the timer message, so this procedure is still on the stack while the
// boxes above it are open, and the result is stored once the outer box has closed.
int32_t NestingDialogProc(MessageFrame f) {
  const WindowHandle self = wintest::TargetOf(f);
  if (f.message == MSG_TIMER) {
    g_outer = MessageBox("Outer", "outer", nullptr, 0, MB_OK);
    return kDone;
  }
  if (f.message == MSG_DESTROY) {
    // MSG_DESTROY is a request and does not remove the window by itself, so the procedure has to.
    DestroyWindow(self);
    return kDone;
  }
  return f.message == MSG_CREATE ? kDone : kPassOn;
}

TEST_F(BoxTest, NestedBoxesKeepTheirFlagsAndTheLastResultIsTheDialogs) {
  constexpr int16_t kTimerClass = 300;
  Probe(kTimerClass);
  const WindowHandle timer_window = CreateWindow(kTimerClass, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0);
  g_behaviour[timer_window] = [](const MessageFrame& f) {
    if (f.message == MSG_TIMER) g_inner = MessageBox("Inner", "inner", nullptr, 0, MB_YES | MB_NO);
    return kDone;
  };
  // The dialog's timer opens the outer box at depth 2, and the other window's timer opens the
  // inner one at depth 3. The boxes then close from the inside out, Enter giving ID_YES at depth 3
  // and ID_OK at depth 2, before the dialog is asked to close.
  g_script = {
      {1, Box(), MSG_TIMER, 1, 0},
      {2, [=] { return timer_window; }, MSG_TIMER, 1, 0},
      Key(3, kEnter),
      Key(2, kEnter),
      {1, Box(), MSG_DESTROY, 0, 0},
  };
  // The dialog sets no result of its own, so it returns that of the box that closed last, the
  // outer one.
  EXPECT_EQ(RunDialog("Dialog", WS_VISIBLE, 100, 100, 200, 120, 0x37, NestingDialogProc), ID_OK);
  EXPECT_EQ(g_inner, ID_YES);
  EXPECT_EQ(g_outer, ID_OK);  // the inner box did not take the outer one's flags
  EXPECT_EQ(ClassHasProc(CLS_DIALOG), 0);
}

// A dialog's procedure: a timer sets its result, a key tries a second dialog.
int32_t g_nested = -1;
int32_t ResultDialogProc(MessageFrame f) {
  switch (f.message) {
    case MSG_TIMER:
      // Goes to the dialog's own class and instance, with the result 77 in wparam.
      SendToClass(f.class_id, f.instance, DLG_SET_RESULT, 0, 0, 0, 0, 0, 77, 0);
      return kDone;
    case MSG_KEY:
      // Tried while the first dialog is still open. It must come back at once with ID_CANCEL and
      // leave the 77 already set untouched.
      g_nested = RunDialog("Again", WS_VISIBLE, 0, 0, 64, 64, 0x37, wintest::ProbeProc);
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(wintest::TargetOf(f));
      return kDone;
    default:
      return f.message == MSG_CREATE ? kDone : kPassOn;
  }
}

TEST_F(BoxTest, ADialogSetsItsResultAndANestedDialogIsRefused) {
  g_script = {{1, Box(), MSG_TIMER, 0, 0}, {1, Box(), MSG_KEY, 'x', 0}, {1, Box(), MSG_DESTROY, 0, 0}};
  EXPECT_EQ(RunDialog("Dialog", WS_VISIBLE, 100, 100, 200, 120, 0x37, ResultDialogProc), 77);
  EXPECT_EQ(g_nested, ID_CANCEL);
  // A procedure that refuses MSG_CREATE: no loop, and the procedures go again.
  const auto refusing = [](MessageFrame f) -> int32_t { return f.message == MSG_CREATE ? kFailed : kPassOn; };
  // No script is queued here, so a loop that started in spite of the refusal would have no step to
  // end it.
  EXPECT_EQ(RunDialog("No", WS_VISIBLE, 0, 0, 64, 64, 0x37, refusing), ID_CANCEL);
  EXPECT_EQ(ClassHasProc(CLS_DIALOG), 0);
}

TEST_F(BoxTest, AWindowDestroyedWithoutItsMessageEndsTheLoop) {
  g_script.push_back({1, Box(), MSG_TIMER, 0, 0});
  const auto proc = [](MessageFrame f) -> int32_t {
    // Destroys the window outright, with no MSG_DESTROY beforehand. The loop has to notice that
    // its window is gone, and with no result set the dialog answers ID_CANCEL.
    if (f.message == MSG_TIMER) DestroyWindow(wintest::TargetOf(f));
    return f.message == MSG_CREATE ? kDone : kPassOn;
  };
  EXPECT_EQ(RunDialog("Gone", WS_VISIBLE, 0, 0, 64, 64, 0x37, proc), ID_CANCEL);
}

class CloseBoxTest : public modaltest::ModalTest {
 protected:
  // Reads the 16 by 16 pixels row by row, the order in which they are compared with
  // ExpectedPicture.
  static std::vector<int> Pixels(int x, int y) {
    std::vector<int> v;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) v.push_back(display::PlaneIndexAt(machine::Get(), x + c, y + r));
    return v;
  }
  static void Paint(WindowHandle box) {
    // Corners are inclusive: 80 to 95 and 96 to 111 cover the 16 by 16 box exactly. The message
    // passes a count of 1 for this single rectangle.
    const PixelRect list[] = {{80, 96, 95, 111}};
    SendToClass(CLS_CLOSE_BOX, static_cast<int16_t>(HiWord(box)), MSG_PAINT, 80, 96, 16, 16, 0x3F, 1,
                PtrToLParam(list));
  }
};

TEST_F(CloseBoxTest, PressedWhileHeldAndAReleaseAnywhereClosesTheOwner) {
  constexpr int16_t kOwner = 300;
  Probe(kOwner);
  const WindowHandle owner = CreateWindow(kOwner, WS_VISIBLE, 72, 96, 200, 100, -1, 0, 0);
  const WindowHandle box = CreateWindow(CLS_CLOSE_BOX, WS_VISIBLE, 80, 96, 16, 16, 0x3F, kCloseBoxNumber, owner);
  ASSERT_NE(box, -1);
  // The close box refuses activation, so it does not take the focus.
  EXPECT_EQ(SendToClass(CLS_CLOSE_BOX, static_cast<int16_t>(HiWord(box)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0),
            kRefused);
  Paint(box);
  EXPECT_EQ(Pixels(80, 96), ExpectedPicture(kCloseBoxNormal, kByColumns, 0x3F, 80, 96));
  SendMessage(box, MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_PRIMARY, MakeLParam(100, 84));
  // Mouse messages change the box's state; the test paints explicitly before each comparison to
  // make that state visible.
  Paint(box);
  EXPECT_EQ(Pixels(80, 96), ExpectedPicture(kCloseBoxPressed, kByColumns, 0x3F, 80, 96));
  g_received.clear();
  // Dragging away while the button is held must not tell the owner anything yet.
  SendMessage(box, MSG_MOUSE, MOUSE_DRAG << 8 | MOUSE_PRIMARY, MakeLParam(300, 400));
  EXPECT_TRUE(wintest::MessagesTo(owner).empty());
  // Released at the same far point, the box still sends its owner one MSG_DESTROY, so leaving the
  // box does not call off the close. The picture must then be back to normal.
  SendMessage(box, MSG_MOUSE, MOUSE_UP << 8 | MOUSE_PRIMARY, MakeLParam(300, 400));
  EXPECT_EQ(wintest::MessagesTo(owner), (std::vector<uint16_t>{MSG_DESTROY}));
  Paint(box);
  EXPECT_EQ(Pixels(80, 96), ExpectedPicture(kCloseBoxNormal, kByColumns, 0x3F, 80, 96));
  // Keys go on to the window.
  g_received.clear();
  // The probe owner did not destroy itself on the request, so both windows still exist and the key
  // can pass from the box to its window.
  SendMessage(box, MSG_KEY, 'a', 0);
  EXPECT_EQ(wintest::MessagesTo(owner), (std::vector<uint16_t>{MSG_KEY}));
}

}  // namespace
