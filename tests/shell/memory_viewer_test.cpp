// The memory viewer on the memory service's id: its window, the figure that follows every
// allocation at once, its handle across a launch in MEMLOOK.SWP, and what it leaves to the
// memory manager.
#include "shell/memory_viewer.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "platform/mem.h"
#include "platform/sjis.h"
#include "shell/late_calls.h"
#include "tests/window/window_fixture.h"
#include "window/frame_proc.h"
#include "window/repaint.h"

namespace {

// The immediate paints asked for, by handle.
std::vector<WindowHandle> g_paints_now;
int32_t PaintNowProbe(MessageFrame f) {
  if (f.message == WND_INVALIDATE)
    if (const auto* r = LParamToPtr<const WindowRectRequest>(f.lparam); r && r->x == -1 && r->w == -1)
      g_paints_now.push_back(r->handle);
  return kPassOn;
}

class MemoryViewerTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    StartViewer();
  }

  // The viewer and the frame procedure in front of the memory manager, as start-up chains
  // them, and the window manager.
  static void StartViewer() {
    ResetMemoryViewer();
    ResetFrameProc();
    RegisterClassProc(SVC_MEMORY, -1, MemoryViewerProc);
    RegisterClassProc(SVC_MEMORY, -1, FrameProc);
    StartWindowManager();
    RegisterClassProc(SVC_WINDOW, -1, PaintNowProbe);
    g_paints_now.clear();
  }

  static WindowHandle Viewer() {
    WindowHandle found = -1;
    for (const WindowRecord& r : WmState().records)
      if (r.state != kWindowFree && HandleClass(r.handle) == SVC_MEMORY) found = found == -1 ? r.handle : -2;
    return found;
  }

  // What the viewer shows: eight columns from text column 1 of row 23 (y 368).
  static std::string Shown() {
    std::string s;
    for (int col = 1; col <= 8; ++col) s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((23 * 80 + col) * 2)));
    return s;
  }
  static std::string FreeFigure() {
    uint32_t free[3] = {};
    GetMemoryStatus(&free[0], &free[1], &free[2]);
    char text[16];
    std::snprintf(text, sizeof text, "%8" PRIu32, free[0]);
    return text;
  }
  std::vector<uint8_t> MemLook() const {
    const std::string bytes = HostRead(A("WORK/MEMLOOK.SWP"));
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(MemoryViewerTest, TheWindowAndTheFigureThatFollowsEachAllocationAtOnce) {
  EXPECT_EQ(CallLate(LateCall::kOpenMemoryViewer), kDone);
  const WindowHandle viewer = Viewer();
  ASSERT_GT(viewer, 0);
  int16_t rect[4];
  ASSERT_EQ(GetWindowRect(viewer, rect), kDone);
  EXPECT_EQ((std::vector<int>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int>{0, 352, 127, 391}));
  char caption[16] = "";
  GetWindowText(viewer, 0, caption, sizeof caption);
  EXPECT_STREQ(caption, "ﾒﾓﾘﾐｴｰﾙ"_sj);
  int16_t text = 0, background = 0;
  GetWindowColours(viewer, &text, &background);
  EXPECT_EQ(text, 255);
  EXPECT_EQ(background, 192);
  RunRepaintPass();
  EXPECT_EQ(Shown(), FreeFigure());
  const std::string before = Shown();
  g_paints_now.clear();

  // Each allocation, resize and release paints the figure as it is after the request.
  const MemHandle block = AllocHandle(3000, 0);
  ASSERT_NE(block, kNoHandle);
  EXPECT_EQ(Shown(), FreeFigure());
  EXPECT_NE(Shown(), before);
  ASSERT_EQ(ReallocHandle(6000, block), kDone);
  EXPECT_EQ(Shown(), FreeFigure());
  const size_t paints = g_paints_now.size();
  EXPECT_EQ(paints, 2u);
  // Locks, unlocks, sizes and the status pass it by without a paint.
  LockHandle(block);
  UnlockHandle(block);
  GetHandleSize(block);
  FreeFigure();
  EXPECT_EQ(g_paints_now.size(), paints);
  ASSERT_EQ(FreeHandle(block), kDone);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(g_paints_now, std::vector<WindowHandle>(3, viewer));

  // Closed, it follows nothing more.
  SendMessage(viewer, MSG_DESTROY, 0, 0);
  EXPECT_EQ(Viewer(), -1);
  g_paints_now.clear();
  FreeHandle(AllocHandle(100, 0));
  EXPECT_TRUE(g_paints_now.empty());
}

TEST_F(MemoryViewerTest, OpeningAgainBringsTheSameViewerForward) {
  OpenMemoryViewer();
  const WindowHandle viewer = Viewer();
  Probe(700);
  const WindowHandle other = CreateWindow(700, WS_VISIBLE, 0, 300, 200, 100, -1, 0, 0);
  ActivateWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  OpenMemoryViewer();
  EXPECT_EQ(Viewer(), viewer);
  EXPECT_EQ(GetActiveWindow(), viewer);
}

TEST_F(MemoryViewerTest, TheHandleCrossesALaunchAndTheViewerFollowsAgain) {
  OpenMemoryViewer();
  const WindowHandle viewer = Viewer();
  RunRepaintPass();
  SaveAllStates();
  const auto h = static_cast<uint32_t>(viewer);
  EXPECT_EQ(MemLook(), (std::vector<uint8_t>{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                                             static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 24)}));
  // The launch cleared the screen: a paint after the save draws nothing.
  for (int col = 0; col < 10; ++col) mem::Write8(mem::kTextSeg, static_cast<uint16_t>((23 * 80 + col) * 2), ' ');
  SendMessage(viewer, MSG_PAINT, 0, 0);
  EXPECT_EQ(Shown(), "        ");

  // The next program: memory swapped in, the windows restored, the viewer's handle read back.
  wintest::StartWindowProgram(true);
  StartViewer();
  ASSERT_TRUE(SavedWindowImageValid());
  RestoreAllStates();
  ASSERT_EQ(Viewer(), viewer);
  RunRepaintPass();
  EXPECT_EQ(Shown(), FreeFigure());
  const MemHandle block = AllocHandle(2000, 0);
  EXPECT_EQ(Shown(), FreeFigure());
  EXPECT_EQ(g_paints_now, std::vector<WindowHandle>{viewer});
  FreeHandle(block);
  // Opening it brings the restored viewer forward rather than a second one.
  OpenMemoryViewer();
  EXPECT_EQ(Viewer(), viewer);
}

TEST_F(MemoryViewerTest, AHandleFileThatNamesNoViewerIsIgnored) {
  Probe(700);
  const WindowHandle foreign = CreateWindow(700, WS_VISIBLE, 0, 300, 200, 100, -1, 0, 0);
  const auto le = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a window of another class", le(static_cast<uint32_t>(foreign))},
      {"a viewer's handle whose slot is free", le(static_cast<uint32_t>(MakeWindowHandle(SVC_MEMORY, 5, 0)))},
      {"a short file", le(static_cast<uint32_t>(foreign)).substr(0, 3)},
      {"no file", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ResetMemoryViewer();
    if (k.bytes.empty())
      std::filesystem::remove(A("WORK/MEMLOOK.SWP"));
    else
      HostWrite(A("WORK/MEMLOOK.SWP"), k.bytes);
    SendToClass(SVC_MEMORY, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
    g_paints_now.clear();
    FreeHandle(AllocHandle(100, 0));
    EXPECT_TRUE(g_paints_now.empty());
    // The menu row opens a viewer of its own.
    OpenMemoryViewer();
    const WindowHandle viewer = Viewer();
    ASSERT_GT(viewer, 0);
    EXPECT_NE(viewer, foreign);
    g_paints_now.clear();
    FreeHandle(AllocHandle(100, 0));
    EXPECT_EQ(g_paints_now, std::vector<WindowHandle>(2, viewer));
    SendMessage(viewer, MSG_DESTROY, 0, 0);
  }
}

TEST_F(MemoryViewerTest, TheServicesOwnMessagesGoOnToTheManager) {
  OpenMemoryViewer();
  const WindowHandle viewer = Viewer();
  g_paints_now.clear();
  // Window messages with instance 0 name the service, not the viewer.
  EXPECT_EQ(SendToClass(SVC_MEMORY, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 0, 0), kDone);  // the manager's answer
  EXPECT_EQ(Viewer(), viewer);
  EXPECT_EQ(SendToClass(SVC_MEMORY, 0, MSG_SET_COLOURS, 0, 0, 0, 0, 0, 0, 0), kPassOn);
  EXPECT_EQ(SendToClass(SVC_MEMORY, 0, MSG_PAINT, 0, 0, 0, 0, 0, 0, 0), kPassOn);
  // The manager still serves every request through the chain.
  const MemHandle block = AllocHandle(64, 0);
  ASSERT_NE(block, kNoHandle);
  EXPECT_EQ(GetHandleSize(block), 64);
  EXPECT_EQ(g_paints_now, std::vector<WindowHandle>{viewer});
}

}  // namespace
