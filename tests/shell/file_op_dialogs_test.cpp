/*
 * Drives the delete, copy, move, rename and dust dialogs with scripted input and checks what they
 * return and what happens to the files. A dialog call comes back only after the dialog has closed,
 * so its steps go into g_script beforehand. SourceProc stands in for the folder window: the
 * dialogs ask it for item texts and states, and it answers from g_items. The fixture ties that
 * window to a folder slot and to the menu target.
 */
#include "shell/file_op_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/sjis.h"
#include "shell/file_operations.h"
#include "shell/folder_class.h"
#include "tests/window/modal_fixture.h"
#include "window/edit_field.h"
#include "window/list_box.h"
#include "window/push_button.h"

namespace {

using modaltest::g_script;

constexpr int16_t kSourceClass = 300;
constexpr uint16_t kEnter = 13, kEsc = 27;

struct Item {
  std::string text;
  int16_t attribute, selected;
};
// Global, because SourceProc is a plain function that cannot reach the fixture. Tests change it
// before they open a dialog, and SetUp fills it anew.
std::vector<Item> g_items;

// A folder window's answers about its items.
int32_t SourceProc(MessageFrame f) {
  if (f.instance == 0 || f.message == MSG_CREATE) return kDone;
  if (f.message == CTL_GET_ITEM_STATE || f.message == CTL_GET_STRING) {
    // Failing past the last index is what ends a walk over the items; this window answers no
    // message for their count.
    if (f.wparam >= g_items.size()) return kFailed;
    const Item& it = g_items[f.wparam];
    if (f.message == CTL_GET_ITEM_STATE) {
      *LParamToPtr<ItemState>(f.lparam) = {it.attribute, it.selected};
    } else {
      const auto* out = LParamToPtr<TextBuffer>(f.lparam);
      // An equal size fails too, because the terminator needs a byte: a capacity of 20 takes at
      // most 19 characters.
      if (it.text.size() >= out->capacity) return kFailed;
      std::strcpy(out->data, it.text.c_str());
    }
    return kDone;
  }
  return f.message == MSG_DESTROY ? (DestroyWindow(wintest::TargetOf(f)), kDone) : kPassOn;
}

// Reads the flag from the button's own data block and unlocks it again before returning. A button
// whose data cannot be read also gives false, so false alone does not prove that it is disabled.
bool PushButtonEnabled(WindowHandle button) {
  int32_t block = -1;
  if (GetWindowData(button, &block) != kDone) return false;
  const auto* b = LockHandleAs<ButtonData>(static_cast<MemHandle>(block));
  const bool enabled = b && b->enabled;
  if (b) UnlockHandle(static_cast<MemHandle>(block));
  return enabled;
}

class FileOpDialogs : public modaltest::ModalTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    WithInputLine();
    RegisterClassProc(CLS_LIST_BOX, -1, ListBoxProc);
    RegisterClassProc(kSourceClass, -1, SourceProc);
    source_ = CreateWindow(kSourceClass, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0);
    ASSERT_NE(source_, -1);
    // The slot in use, its window and the menu target belong together: the dialogs find their
    // source through them, and clearing in_use alone is enough to keep them shut.
    GetFolderSlot(1).in_use = -1;
    GetFolderSlot(1).window = source_;
    FolderState().menu_target = source_;
    HostWrite(A("SRC/A.TXT"), "alpha");
    HostWrite(A("SRC/B.TXT"), "bravo");
    std::filesystem::create_directories(A("DEST"));
    // C.TXT is not selected and has no file on disk. It must not turn up in a dialog's list, which
    // is why the tests count two entries.
    g_items = {{"A:\\SRC\\A.TXT", 0x20, 1}, {"A:\\SRC\\B.TXT", 0x20, 1}, {"A:\\SRC\\C.TXT", 0x20, 0}};
  }
  void TearDown() override {
    // Slots and folder state are global and outlive the test, so they are cleared before the base
    // fixture goes down.
    GetFolderSlot(1) = FolderSlot{};
    FolderState().menu_target = 0;
    ModalTest::TearDown();
  }
  WindowHandle source_ = 0;
};

TEST(FileOpDialogSize, TheWidestTextSetsWidthAndPlaceWithinTheScreen) {
  // The frame adds 8 columns of 8 pixels: a text of 60 gives 68 * 8 = 544, centred at (640 - 544)
  // / 2 = 48. A text of 10 gets the least width, 384, and one of 100 is held to the screen's 640,
  // at x = 0.
  const struct {
    int widest;
    int16_t width, x;
  } cases[] = {{10, 384, 128}, {40, 384, 128}, {60, 544, 48}, {100, 640, 0}};
  for (const auto& k : cases) {
    EXPECT_EQ((FileOpDialogWidth(k.widest) + 8) * 8, k.width) << k.widest;
    EXPECT_EQ(FileOpDialogX(k.widest), k.x) << k.widest;
  }
}

TEST_F(FileOpDialogs, EnterDeletesTheSelectedItemsAndCloses) {
  WindowHandle remove = -1;
  bool remove_enabled = true;
  int16_t listed = -1;
  // The function runs when the script reaches this step, while the dialog is open. It notes the
  // list count and the button's state, then returns the dialog's window as the receiver of Enter.
  // The checks wait until the dialog has closed.
  g_script.push_back({1, [&] {
                        remove = Control(3, CLS_BUTTON)();
                        listed = 0;
                        SendMessage(Control(1, CLS_LIST_BOX)(), CTL_GET_ITEM_COUNT, 0, PtrToLParam(&listed));
                        remove_enabled = PushButtonEnabled(remove);
                        return Box()();
                      },
                      MSG_KEY, kEnter, 0});
  EXPECT_EQ(DeleteFilesDialog(), 1);
  EXPECT_EQ(listed, 2);
  EXPECT_FALSE(remove_enabled);
  EXPECT_FALSE(std::filesystem::exists(A("SRC/A.TXT")));
  EXPECT_FALSE(std::filesystem::exists(A("SRC/B.TXT")));
  EXPECT_EQ(modaltest::ModalDepth(), 0);
}

TEST_F(FileOpDialogs, ACopyTakesTheTargetFromItsFieldAndAnotherKeyGivesTwo) {
  g_script.push_back(Key(1, kEnter));
  EXPECT_EQ(CopyFilesDialog("A:\\DEST\\"), 1);
  EXPECT_EQ(DosRead("A:\\DEST\\A.TXT"), "alpha");
  EXPECT_EQ(DosRead("A:\\DEST\\B.TXT"), "bravo");
  // Esc with nothing marked closes with 2 and does nothing.
  g_script.push_back(Key(1, kEsc));
  // The copy above left the sources in place, so the same two items are on offer again and the
  // file check below means something.
  EXPECT_EQ(MoveFilesDialog("A:\\DEST\\"), 2);
  EXPECT_TRUE(std::filesystem::exists(A("SRC/A.TXT")));
}

TEST_F(FileOpDialogs, NothingSelectedOrNoMenuTargetOpensNothing) {
  for (Item& it : g_items) it.selected = 0;
  EXPECT_EQ(DeleteFilesDialog(), ID_CANCEL);
  // Selected again, so that the missing folder slot is the only reason left for the refusals that
  // follow.
  for (Item& it : g_items) it.selected = 1;
  GetFolderSlot(1).in_use = 0;
  EXPECT_EQ(DeleteFilesDialog(), ID_CANCEL);
  EXPECT_EQ(RenameDialog(), ID_CANCEL);
  EXPECT_TRUE(std::filesystem::exists(A("SRC/A.TXT")));
}

TEST_F(FileOpDialogs, RenameTakesOnlyAPlainShortName) {
  // The first name has eleven characters before the dot where DOS allows eight, and the second
  // holds a wildcard. The accepted name has to come last: once READ.ME exists, a refused case
  // after it would fail its check.
  const struct {
    const char* typed;
    bool renamed;
  } cases[] = {{"A:\\SRC\\TOOLONGNAME.TXT", false}, {"A:\\SRC\\*.ME", false}, {"A:\\SRC\\READ.ME", true}};
  for (const auto& k : cases) {
    g_script.push_back({1, Control(2, CLS_EDIT_FIELD), MSG_SET_TEXT, 0, PtrToLParam(k.typed)});
    g_script.push_back({1, Control(3, CLS_BUTTON), MSG_KEY, kEnter, 0});
    // A refused name opens a box over the dialog, which needs an Enter of its own. The 2 stands
    // for that upper box, the 1 in the other steps for the dialog.
    if (!k.renamed) g_script.push_back(Key(2, kEnter));  // the box
    RenameDialog();
    EXPECT_EQ(std::filesystem::exists(A("SRC/READ.ME")), k.renamed) << k.typed;
  }
}

constexpr uint16_t kDown = 0x3D00;

// 取 消 waits for the list's first selection change; it takes the marked entry out, and taking
// the last one closes the dialog with nothing done.
TEST_F(FileOpDialogs, RemoveWaitsForTheFirstSelectionChangeAndTheLastRemovalCloses) {
  std::vector<bool> enabled;
  std::vector<int16_t> listed;
  // These are functions, called when a step runs, because the controls do not exist until the
  // dialog is open.
  const auto remove = Control(3, CLS_BUTTON), list = Control(1, CLS_LIST_BOX);
  // Notes the state before its key is delivered, so each value shows the effect of the earlier
  // steps: the button is off before the first Down and on before the second, and the count falls
  // to 1 after the first removal.
  const auto noting = [&] {
    enabled.push_back(PushButtonEnabled(remove()));
    int16_t n = -1;
    SendMessage(list(), CTL_GET_ITEM_COUNT, 0, PtrToLParam(&n));
    listed.push_back(n);
    return list();
  };
  g_script.push_back({1, noting, MSG_KEY, kDown, 0});  // marks the first entry
  g_script.push_back({1, noting, MSG_KEY, kDown, 0});
  g_script.push_back({1, remove, MSG_KEY, kEnter, 0});
  g_script.push_back({1, noting, MSG_KEY, kDown, 0});
  g_script.push_back({1, remove, MSG_KEY, kEnter, 0});
  DeleteFilesDialog();
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(listed, (std::vector<int16_t>{2, 2, 1}));
  EXPECT_EQ(modaltest::ModalDepth(), 0);
  // All five steps were used, so the dialog did not close before the second removal.
  EXPECT_TRUE(g_script.empty());
  EXPECT_TRUE(std::filesystem::exists(A("SRC/A.TXT")));
  EXPECT_TRUE(std::filesystem::exists(A("SRC/B.TXT")));
}

// Into the dust bag go files and the directories that stand for something else, never a
// plain directory.
TEST_F(FileOpDialogs, TheDustDialogLeavesPlainDirectoriesOut) {
  HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "[FOLDER]\r\nDUST_DIRECTRY=A:\\DUST\\\r\n");
  std::filesystem::create_directories(A("DUST"));
  std::filesystem::create_directories(A("SRC/SUB"));
  // SUB and GROUP both carry the directory bit 0x10. GROUP also has 0x80, which keeps it in the
  // list, so two of the three entries remain.
  g_items = {{"A:\\SRC\\A.TXT", 0x20, 1}, {"A:\\SRC\\SUB", 0x10, 1}, {"A:\\SRC\\GROUP", 0x90, 1}};
  int16_t listed = -1;
  g_script.push_back({1, [&] {
                        SendMessage(Control(1, CLS_LIST_BOX)(), CTL_GET_ITEM_COUNT, 0, PtrToLParam(&listed));
                        return Box()();
                      },
                      MSG_KEY, kEsc, 0});
  MoveToDustDialog(source_);
  EXPECT_EQ(listed, 2);
  EXPECT_TRUE(std::filesystem::exists(A("SRC/SUB")));
}

// The list's texts over 65,535 bytes in all: the memory box, and no dialog.
TEST_F(FileOpDialogs, ItemsOverSixtyFourKilobytesShowTheMemoryBox) {
  g_items.clear();
  // Each text has 155 characters and the digits of i: 420 * 155 + 1,150 = 66,250 bytes, over the
  // limit even without terminators. The paths need no files, since only SourceProc gives them out.
  for (int i = 0; i < 420; ++i) g_items.push_back({"A:\\" + std::string(150, 'D') + "\\F" + std::to_string(i), 0x20, 1});
  g_script.push_back(Key(2, kEnter));  // the box over the dialog being built
  DeleteFilesDialog();
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(modaltest::ModalDepth(), 0);
  EXPECT_TRUE(std::filesystem::exists(A("SRC/A.TXT")));
}

}  // namespace
