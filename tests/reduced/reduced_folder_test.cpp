// navorad's folder windows, which have no browser and no help key: CTRL+B is no shortcut, the
// B key's FOLDER_BROWSE shows nothing, TYPE only closes the command line and keeps its line,
// and HELP opens an empty command line in command-line mode and does nothing otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "reduced/reduced_variant.h"
#include "shell/file_lists.h"
#include "shell/folder_keys.h"
#include "shell/folder_menus.h"
#include "tests/shell/folder_input_fixture.h"

namespace {

using folderinput::g_rec;
using folderinput::TakeQueue;
using foldertest::g_boxes;

class ReducedFolderInput : public folderinput::FolderInputTest {
 protected:
  explicit ReducedFolderInput(std::string folder_keys) : FolderInputTest(std::move(folder_keys)) {}
  void SetUp() override {
    UseShellVariant(ReducedShellVariant());
    FolderInputTest::SetUp();
  }
  void TearDown() override {
    FolderInputTest::TearDown();
    UseShellVariant(ShellVariant{});
    InstallFolderMenus();
  }
  // The windows in use.
  static int Windows() {
    return static_cast<int>(
        std::ranges::count_if(WmState().records, [](const WindowRecord& r) { return r.state != kWindowFree; }));
  }
};

class ReducedFolderKeys : public ReducedFolderInput {
 protected:
  ReducedFolderKeys() : ReducedFolderInput("") {}
};

class ReducedCommandLine : public ReducedFolderInput {
 protected:
  ReducedCommandLine() : ReducedFolderInput("CMD_INPUT=ON\r\n") {}
};

TEST_F(ReducedFolderKeys, CtrlBIsNoShortcutAndTheBKeysBrowseShowsNothing) {
  EXPECT_EQ(SendMessage(w_, MENU_SHORTCUT, 'B', bios::kShiftCtrl), kPassOn);
  // The other shortcuts stand, the hidden history row's among them.
  const uint8_t view = SlotOf(w_).view;
  EXPECT_EQ(SendMessage(w_, MENU_SHORTCUT, 'I', bios::kShiftCtrl), kDone);
  EXPECT_NE(SlotOf(w_).view, view);
  EXPECT_EQ(SendMessage(w_, MENU_SHORTCUT, 'H', bios::kShiftCtrl), kDone);
  SendMessage(w_, MENU_SHORTCUT, 'I', bios::kShiftCtrl);

  // The B key still posts FOLDER_BROWSE; neither the cursor item nor a selection is shown.
  TakeQueue();
  GetFolderSlot(FindFolderSlot(w_)).cursor_item = 2;
  Key('b');
  EXPECT_EQ(TakeQueue(), std::vector<std::string>{std::to_string(w_) + " " + std::to_string(FOLDER_BROWSE) + " 0"});
  const int windows = Windows();
  SendMessage(w_, FOLDER_BROWSE, 0, 0);
  const FolderSlot& s = SlotOf(w_);
  for (int n = 0; n < s.item_count; ++n) SetItemSelected(s.list, n, 1);
  SendMessage(w_, FOLDER_BROWSE, 0, 0);
  EXPECT_EQ(g_rec.browsed, "");
  EXPECT_EQ(Windows(), windows);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ReducedFolderKeys, HelpOutsideCommandLineModeDoesNothing) {
  const int windows = Windows();
  TakeQueue();
  Key(kFolderKeyHelp);
  EXPECT_EQ(Line(), kFailed);
  EXPECT_EQ(g_rec.browsed, "");
  EXPECT_EQ(Windows(), windows);
  EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(ReducedCommandLine, TypeClosesTheLineKeepsItAndNeitherOpensNorReadsTheFolder) {
  const int16_t items = SlotOf(w_).item_count;
  const int windows = Windows();
  // A new file that reading the folder again would show.
  DosWriteFile("A:\\W\\NEW.TXT", "");
  Run("type readme.txt");
  EXPECT_EQ(Line(), kFailed);
  EXPECT_EQ(SlotOf(w_).edit_state, 1);
  EXPECT_STREQ(FolderState().history[0].data(), "TYPE README.TXT");
  EXPECT_EQ(g_rec.browsed, "");
  EXPECT_EQ(SlotOf(w_).item_count, items);
  EXPECT_EQ(Windows(), windows);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ReducedCommandLine, HelpOpensAnEmptyLineThatTakesNoStrayByte) {
  Key(kFolderKeyHelp);
  ASSERT_NE(Line(), kFailed);
  EXPECT_EQ(LineText(), "");
  EXPECT_EQ(SlotOf(w_).edit_state, 0);
  // HELP in the open line changes nothing; what is typed next is the whole text.
  Key(kFolderKeyHelp);
  Type("dir");
  EXPECT_EQ(LineText(), "dir");
  Key(0x0D);
  EXPECT_EQ(Line(), kFailed);
  EXPECT_STREQ(FolderState().history[0].data(), "DIR");
  EXPECT_EQ(g_rec.browsed, "");
}

}  // namespace
