// The wait cursor: when its shape changes, and the two shapes that the distribution draws.
#include "shell/wait_cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/icon.h"
#include "tests/shell/file_lists_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Shape changes come at ticks 0, 128 and 256, the counts whose low seven bits are zero, and the
// shape turned to alternates between the two from shape 2 on, because the start already drew shape
// 1.
TEST_F(StartedFileLists, WaitCursorChangesOnTheFirstTickAndEveryMaskPlusOne) {
  BeginWaitCursor(kWaitMaskRead);
  EXPECT_EQ(cursorlog::g_events, (Strings{"load A:\\ICONS\\WAIT01.ICO", "load A:\\ICONS\\WAIT02.ICO", "shape 1", "draw"}));
  std::vector<int> changes;
  Strings shapes;
  for (int tick = 0; tick < 300; ++tick) {
    cursorlog::g_events.clear();
    TickWaitCursor();
    // A tick that logs nothing is passed over, so the count of three events is asked only of ticks
    // that redraw: erase, new shape, draw.
    if (cursorlog::g_events.empty()) continue;
    changes.push_back(tick);
    ASSERT_EQ(cursorlog::g_events.size(), 3u);
    EXPECT_EQ(cursorlog::g_events[0], "erase");
    EXPECT_EQ(cursorlog::g_events[2], "draw");
    shapes.push_back(cursorlog::g_events[1]);
  }
  EXPECT_EQ(changes, (std::vector<int>{0, 128, 256}));
  EXPECT_EQ(shapes, (Strings{"shape 2", "shape 1", "shape 2"}));
  cursorlog::g_events.clear();
  EndWaitCursor();
  EXPECT_EQ(cursorlog::g_events, (Strings{"erase", "default"}));
}

// The shipped shapes: each drawn in the top-left 16x16 pixels that a cursor shows, the rest
// transparent, and the two different.
TEST(WaitCursorFiles, ShapesLieInTheCursorsCorner) {
  IconImage shape[2];
  const std::string dir = std::string(NAVORA_SOURCE_DIR) + "/dist/NAVORA/ICONS/";
  machine::CreateAnonymous(machine::DefaultProfile());
  const std::string host = dostest::MakeTempDir();
  machine_dir::Config config = machine_dir::Default(host);
  std::filesystem::create_directories(host + "/drive-a");
  machine_dir::ApplyDrives(config);
  dos::StartProgram();
  // Emptied before either load, so that no icon kept from an earlier test in the process can stand
  // in for the file.
  ResetIconCache();
  for (int i = 0; i < 2; ++i) {
    const std::string name = i == 0 ? kWaitCursorFile1 : kWaitCursorFile2;
    std::filesystem::copy_file(dir + name, host + "/drive-a/" + name);
    ASSERT_EQ(LoadIcon(("A:\\" + name).c_str(), &shape[i]), 0) << name;
    int opaque_inside = 0, opaque_outside = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // A mask row is 4 bytes with the leftmost pixel in the top bit, and a clear bit is opaque:
        // x 10, y 2 is byte 9, bit 20h.
        const bool opaque = !(shape[i].mask[y * 4 + x / 8] & (0x80 >> (x % 8)));
        (x < 16 && y < 16 ? opaque_inside : opaque_outside) += opaque;
      }
    EXPECT_GT(opaque_inside, 100) << name;
    EXPECT_EQ(opaque_outside, 0) << name;
  }
  EXPECT_NE(std::memcmp(&shape[0], &shape[1], sizeof shape[0]), 0);
  std::filesystem::remove_all(host);
  machine::Close();
}

}  // namespace
