#include "window/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/window/list_fixture.h"
#include "window/edit_field.h"

namespace {

using listtest::Note;

constexpr int16_t kX = 96, kY = 48, kW = 200, kH = 96;
constexpr uint8_t kNumber = 4;
constexpr uint16_t kDown = 0x3D00, kTab = 9;

class ComboBoxTest : public listtest::ListControlTest {
 protected:
  void SetUp() override {
    ListControlTest::SetUp();
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_EDIT_FIELD, -1, EditFieldProc);
    SendToClass(CLS_EDIT_FIELD, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_COMBO_BOX, -1, ComboBoxProc);
  }
  // A combo with its parts built (the posted build message delivered) and its items added.
  WindowHandle Combo(uint32_t style, std::vector<const char*> items = {"ONE", "TWO", "漢字"_sj, "SIX"}) {
    const WindowHandle combo = CreateWindow(CLS_COMBO_BOX, style, kX, kY, kW, kH, 0x3F, kNumber, owner_);
    Drain();
    for (const char* item : items) AddControlString(combo, item);
    wintest::g_received.clear();
    return combo;
  }
  static void Drain() {
    while (DispatchNextEvent()) {
    }
  }
  static WindowHandle Part(WindowHandle combo, int16_t class_id) { return MakeControlHandle(combo, kNumber, class_id); }
  static std::string Text(WindowHandle combo) {
    char text[kItemTextSize] = "?";
    GetControlText(combo, text, sizeof text);
    return text;
  }
  static void Type(WindowHandle combo, const std::string& bytes) {
    for (const char b : bytes) SendMessage(Part(combo, CLS_EDIT_FIELD), MSG_KEY, static_cast<uint8_t>(b), 0);
  }
  static ListBoxData List(WindowHandle combo) {
    int32_t block = -1;
    GetWindowData(Part(combo, CLS_LIST_BOX), &block);
    ListBoxData d{};
    if (const auto* p = LockHandleAs<ListBoxData>(block)) d = *p;
    return d;
  }
  static bool Shown(WindowHandle control) {
    const ControlRecord* c = FindControl(control);
    return c && c->state() == kWindowVisible;
  }
  // A press and release at (x, y) of a control.
  static void Click(WindowHandle control, int16_t x, int16_t y) {
    Mouse(control, MOUSE_DOWN, x, y);
    Mouse(control, MOUSE_UP, x, y);
  }
};

TEST_F(ComboBoxTest, ThePartsStandUnderOneNumberInCreationOrder) {
  const WindowHandle combo = Combo(kComboAlwaysShown);
  const WindowRecord& rec = WmState().records[HandleSlot(owner_)];
  std::vector<int16_t> classes;
  for (int i = 0; i < rec.control_count; ++i) classes.push_back(HandleClass(rec.levels[i]));
  EXPECT_EQ(classes, (std::vector<int16_t>{CLS_COMBO_BOX, CLS_LIST_BOX, CLS_CHILD_VSCROLL_BAR, CLS_EDIT_FIELD}));
  // The combo keeps a strip below the edit line; the list and its bar take the rest.
  EXPECT_EQ(FindControl(combo)->w(), 8);
  EXPECT_EQ(FindControl(combo)->y(), kY + 16);
  EXPECT_EQ(FindControl(Part(combo, CLS_EDIT_FIELD))->w(), kW);
  EXPECT_EQ(FindControl(Part(combo, CLS_LIST_BOX))->y(), kY + 16);
  EXPECT_TRUE(Shown(Part(combo, CLS_LIST_BOX)));
  // Bubbling from the edit field through the bar and the list box to the combo and on: a
  // key nobody takes reaches the owner, and the focus report names the combo.
  SendMessage(Part(combo, CLS_EDIT_FIELD), MSG_KEY, kTab, 0);
  EXPECT_EQ(OwnerGot(MSG_KEY), (std::vector<Note>{{MSG_KEY, kTab, 0}}));
  SendToClass(CLS_EDIT_FIELD, static_cast<int16_t>(HiWord(Part(combo, CLS_EDIT_FIELD))), MSG_FOCUS, kX, kY, kW, 16, 0,
              1, 0);
  const std::vector<Note> gained = OwnerGot(CTL_FOCUS_GAINED);
  ASSERT_FALSE(gained.empty());
  EXPECT_EQ(gained.back().value, static_cast<int16_t>(LoWord(combo)));
}

TEST_F(ComboBoxTest, TypingFindsAnItemAndDownCopiesIt) {
  const WindowHandle combo = Combo(kComboAlwaysShown);
  Type(combo, "漢字"_sj);
  ListBoxData d = List(combo);
  EXPECT_EQ(d.current, 2);
  EXPECT_EQ(d.selected_count, 0);  // in view, not marked
  EXPECT_TRUE(OwnerGot(CTL_TEXT_CHANGED).empty());
  EXPECT_EQ(GetControlModified(combo), 1);
  SetControlModified(combo, 0);
  EXPECT_EQ(GetControlModified(combo), 0);

  SendMessage(Part(combo, CLS_EDIT_FIELD), MSG_KEY, kDown, 0);
  EXPECT_EQ(Text(combo), "漢字"_sj);
  SendMessage(Part(combo, CLS_EDIT_FIELD), MSG_KEY, kDown, 0);
  EXPECT_EQ(Text(combo), "SIX");
  d = List(combo);
  EXPECT_EQ(d.current, 3);
  // The owner hears of each choice, from the list box.
  EXPECT_EQ(OwnerGot(CTL_SELECTION_CHANGED),
            (std::vector<Note>{{CTL_SELECTION_CHANGED, 0, static_cast<int16_t>(LoWord(Part(combo, CLS_LIST_BOX)))},
                               {CTL_SELECTION_CHANGED, 0, static_cast<int16_t>(LoWord(Part(combo, CLS_LIST_BOX)))}}));
}

TEST_F(ComboBoxTest, ADoubleClickCopiesButTheOwnerGetsNoDoubleClick) {
  const WindowHandle combo = Combo(kComboAlwaysShown);
  const WindowHandle list = Part(combo, CLS_LIST_BOX);
  Click(list, kX + 40, kY + 16 + 16 + 4);
  Mouse(list, MOUSE_DOUBLE_CLICK, kX + 40, kY + 16 + 16 + 4);
  EXPECT_EQ(Text(combo), "TWO");
  EXPECT_TRUE(OwnerGot(CTL_DOUBLE_CLICKED).empty());
  EXPECT_TRUE(Shown(list));  // the always-shown list stays
}

TEST_F(ComboBoxTest, TheDropDownOpensAtTheArrowAndClosesOnAChoiceOrWhenTheFocusLeaves) {
  const WindowHandle combo = Combo(0);
  const WindowHandle list = Part(combo, CLS_LIST_BOX), bar = Part(combo, CLS_CHILD_VSCROLL_BAR);
  EXPECT_EQ(FindControl(combo)->x(), kX + kW - 16);
  EXPECT_EQ(FindControl(Part(combo, CLS_EDIT_FIELD))->w(), kW - 16);
  EXPECT_FALSE(Shown(list));
  // The arrow: pressed between press and release, the list open after it, closed after a second.
  int32_t block = -1;
  GetWindowData(combo, &block);
  Mouse(combo, MOUSE_DOWN, kX + kW - 8, kY + 4);
  EXPECT_TRUE(LockHandleAs<ComboBoxData>(block)->flags & kComboArrowPressed);
  Mouse(combo, MOUSE_UP, kX + kW - 8, kY + 4);
  EXPECT_FALSE(LockHandleAs<ComboBoxData>(block)->flags & kComboArrowPressed);
  EXPECT_TRUE(Shown(list));
  EXPECT_TRUE(Shown(bar));
  Click(combo, kX + kW - 8, kY + 4);
  EXPECT_FALSE(Shown(list));
  EXPECT_FALSE(Shown(bar));

  // A choice with the mouse closes it; one with Down leaves it open.
  Click(combo, kX + kW - 8, kY + 4);
  SendMessage(Part(combo, CLS_EDIT_FIELD), MSG_KEY, kDown, 0);
  EXPECT_EQ(Text(combo), "ONE");
  EXPECT_TRUE(Shown(list));
  Click(list, kX + 40, kY + 16 + 32 + 4);
  EXPECT_EQ(Text(combo), "漢字"_sj);
  EXPECT_FALSE(Shown(list));

  // The focus going to another control of the window closes it once the posted check runs.
  const WindowHandle other = Make(CLS_EDIT_FIELD, 320, 300, 120, 16, 9);
  Click(combo, kX + kW - 8, kY + 4);
  ActivateWindow(Part(combo, CLS_EDIT_FIELD));
  ASSERT_TRUE(Shown(list));
  ActivateWindow(other);
  Drain();
  EXPECT_FALSE(Shown(list));
}

TEST_F(ComboBoxTest, AReadOnlyLineChangesOnlyByAChoice) {
  const WindowHandle combo = Combo(0x1000 | kComboAlwaysShown);
  int32_t block = -1;
  GetWindowData(Part(combo, CLS_EDIT_FIELD), &block);
  EXPECT_TRUE(LockHandleAs<EditFieldData>(block)->flags & kEditReadOnly);
  Type(combo, "TWO");
  EXPECT_EQ(Text(combo), "");
  // The edit field refused the focus, so the combo holds it and moves the list itself.
  ActivateWindow(combo);
  ASSERT_EQ(GetFocusControl(owner_), combo);
  SendMessage(combo, MSG_KEY, kDown, 0);
  EXPECT_EQ(Text(combo), "ONE");
}

TEST_F(ComboBoxTest, MessagesToPartsThatDoNotStandYetReachNobody) {
  const WindowHandle combo = CreateWindow(CLS_COMBO_BOX, kComboAlwaysShown, kX, kY, kW, kH, 0x3F, kNumber, owner_);
  EXPECT_EQ(AddControlString(combo, "early"), kPassOn);
  EXPECT_EQ(SetControlText(combo, "early"), kDone);
  EXPECT_TRUE(OwnerGot(CTL_ADD_STRING).empty());
  EXPECT_TRUE(OwnerGot(MSG_SET_TEXT).empty());
  Drain();
  EXPECT_EQ(Text(combo), "");
}

// Counts the parts made, and passes every message on to the class's own procedure.
int g_parts_made = 0;
int32_t CountPartsMade(MessageFrame f) {
  if (f.message == MSG_CREATE && f.instance != 0) ++g_parts_made;
  return kPassOn;
}

TEST_F(ComboBoxTest, AWindowThatEndsBeforeOrDuringTheBuildLeavesNoPart) {
  RegisterClassProc(CLS_LIST_BOX, -1, CountPartsMade);
  RegisterClassProc(CLS_EDIT_FIELD, -1, CountPartsMade);
  // A window of this class ends on its own MSG_DESTROY.
  const auto ends_on_destroy = [](WindowHandle window) {
    wintest::g_behaviour[window] = [window](const MessageFrame& f) {
      if (f.message == MSG_DESTROY) DestroyWindow(window);
      return kDone;
    };
  };
  ends_on_destroy(owner_);
  g_parts_made = 0;
  QueueMessage(owner_, MSG_DESTROY, 0, 0);
  CreateWindow(CLS_COMBO_BOX, kComboAlwaysShown, kX, kY, kW, kH, 0x3F, kNumber, owner_);
  Drain();
  EXPECT_EQ(WmState().records[HandleSlot(owner_)].state, kWindowFree);
  EXPECT_EQ(g_parts_made, 0);

  // Ended inside the build's own drain: the list box stood, the edit field is never made.
  owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 640, 400, 0x33, 0, 0);
  ends_on_destroy(owner_);
  CreateWindow(CLS_COMBO_BOX, kComboAlwaysShown, kX, kY, kW, kH, 0x3F, kNumber, owner_);
  QueueMessage(owner_, MSG_DESTROY, 0, 0);
  Drain();
  EXPECT_EQ(WmState().records[HandleSlot(owner_)].state, kWindowFree);
  EXPECT_EQ(g_parts_made, 1);

  // The combo alone ended in the drain: its window stands, and no edit field joins it.
  owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 640, 400, 0x33, 0, 0);
  const WindowHandle combo = CreateWindow(CLS_COMBO_BOX, kComboAlwaysShown, kX, kY, kW, kH, 0x3F, kNumber, owner_);
  QueueMessage(combo, MSG_DESTROY, 0, 0);
  g_parts_made = 0;
  Drain();
  EXPECT_EQ(FindControl(combo), nullptr);
  EXPECT_EQ(g_parts_made, 1);
  EXPECT_EQ(FindControl(Part(combo, CLS_EDIT_FIELD)), nullptr);
}

}  // namespace
