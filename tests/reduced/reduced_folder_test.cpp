// navorad's folder windows, which have no browser: CTRL+B is no shortcut and FOLDER_BROWSE
// shows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "reduced/reduced_variant.h"
#include "shell/file_lists.h"
#include "shell/folder_menus.h"
#include "shell/late_calls.h"
#include "tests/shell/folder_fixture.h"
#include "window/label.h"
#include "window/scroll_bar.h"

namespace {

std::vector<std::string> g_browsed;

class ReducedFolder : public foldertest::FolderTest {
 protected:
  void SetUp() override {
    UseShellVariant(ReducedShellVariant());
    FolderTest::SetUp();
    g_browsed.clear();
    SetLateCall(LateCall::kOpenHelpBrowser, [](LParam path) {
      g_browsed.push_back(LParamToPtr<const char>(path));
      return kDone;
    });
  }
  void TearDown() override {
    SetLateCall(LateCall::kOpenHelpBrowser, nullptr);
    FolderTest::TearDown();
    UseShellVariant(ShellVariant{});
    InstallFolderMenus();
  }
  // A folder window of A:\DOC\ with two text files, its cursor on the first.
  static WindowHandle OpenDoc() {
    MakeFiles("A:\\DOC", 2);
    StartFolders();
    RegisterClassProc(CLS_LABEL, -1, LabelProc);
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", 0);
    if (w != kFailed) GetFolderSlot(FindFolderSlot(w)).cursor_item = 0;
    return w;
  }
};

TEST_F(ReducedFolder, CtrlBIsNoShortcutAndFolderBrowseShowsNothing) {
  const WindowHandle w = OpenDoc();
  ASSERT_NE(w, kFailed);
  EXPECT_EQ(SendMessage(w, MENU_SHORTCUT, 'B', bios::kShiftCtrl), kPassOn);
  // The other shortcuts stand, the hidden history row's among them.
  const uint8_t view = SlotOf(w).view;
  EXPECT_EQ(SendMessage(w, MENU_SHORTCUT, 'I', bios::kShiftCtrl), kDone);
  EXPECT_NE(SlotOf(w).view, view);
  EXPECT_EQ(SendMessage(w, MENU_SHORTCUT, 'H', bios::kShiftCtrl), kDone);
  // The cursor item, then every item selected.
  SendMessage(w, FOLDER_BROWSE, 0, 0);
  const FolderSlot& s = SlotOf(w);
  for (int n = 0; n < s.item_count; ++n) SetItemSelected(s.list, n, 1);
  SendMessage(w, FOLDER_BROWSE, 0, 0);
  EXPECT_TRUE(g_browsed.empty());
  EXPECT_TRUE(foldertest::g_boxes.empty());
}

}  // namespace
