/*
 * Opens a folder window on a directory with one subdirectory and one file, and checks what the
 * item queries answer by index. The window's slot gives the file list whose selection the test
 * sets, while the queries take the window handle, so both must reach the same list.
 */
#include "shell/folder_items.h"

#include <gtest/gtest.h>

#include "tests/shell/folder_fixture.h"

namespace {

using foldertest::FolderTest;

class FolderItems : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    StartFolders();
    ASSERT_NE(MakeDesktop(), kFailed);
  }
};

// Every item answers its attribute and selection, ".." never selected, and its full path;
// a text that does not fit its buffer is refused whole; past the end both answer -1.
TEST_F(FolderItems, StateAndFullPathOfEachItem) {
  dos::MakeDir("A:\\DOC\\SUB");
  MakeFiles("A:\\DOC", 1);
  const WindowHandle w = OpenFolderWindow(0, 0, "A:\\DOC\\*.*", 0);
  ASSERT_NE(w, kFailed);
  const int list = SlotOf(w).list;
  // Selection is asked for on all three items, yet the ".." row below expects 0.
  for (int n = 0; n < 3; ++n) SetItemSelected(list, n, 1);
  struct Row {
    int16_t attribute, selected;
    const char* path;
  };
  const Row rows[] = {{dos::kDirectory, 0, "A:\\DOC\\.."}, {dos::kDirectory, 1, "A:\\DOC\\SUB"},
                      {dos::kArchive, 1, "A:\\DOC\\F00.TXT"}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    ItemState state{7, 7};
    EXPECT_EQ(GetListItemState(w, static_cast<int16_t>(n), &state), 0);
    EXPECT_EQ(state.attribute, rows[n].attribute);
    EXPECT_EQ(state.selected, rows[n].selected);
    char text[160];
    EXPECT_EQ(GetListItemText(w, static_cast<int16_t>(n), text, sizeof text), 0);
    EXPECT_STREQ(text, rows[n].path);
  }
  // "A:\DOC\F00.TXT" needs 15 bytes with its terminator; the "x" shows that a refusal empties the
  // buffer.
  char small[8] = "x";
  EXPECT_NE(GetListItemText(w, 2, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  ItemState state{7, 7};
  EXPECT_NE(GetListItemState(w, 3, &state), 0);
  EXPECT_EQ(state.attribute, 0);
  char text[160];
  EXPECT_NE(GetListItemText(w, 3, text, sizeof text), 0);
}

}  // namespace
