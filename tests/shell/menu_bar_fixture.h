// A program with the window manager, the menu bar's class and a bar over a desktop, at
// 1995-01-01 00:00:05. The folder, desktop and pulldown classes have the window fixture's
// probe behind them, and keyboard moves are recorded on their way to the window manager.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "platform/dos.h"
#include "shell/folder_class.h"
#include "shell/late_calls.h"
#include "shell/menu_bar.h"
#include "tests/shell/folder_fixture.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace menubartest {
// What the tests' late calls were given; empty at the start of each test.
inline std::vector<std::string> g_late;
}  // namespace menubartest

class MenuBarTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dos::SetDate(1995, 1, 1);
    dos::SetTime(0, 0, 5, 0);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    foldertest::InstallRecordedBoxes();
    RegisterClassProc(SVC_WINDOW, -1, [](MessageFrame f) -> int32_t {
      if (f.message == WND_KEYBOARD_MOVE)
        wintest::g_received.push_back({SVC_WINDOW, f.message, 0, 0, 0, 0, 0, f.wparam, 0});
      return kPassOn;
    });
    for (int16_t cls : {CLS_FOLDER, CLS_DESKTOP, CLS_PULLDOWN}) RegisterClassProc(cls, -1, wintest::ProbeProc);
    RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProc);
    ASSERT_EQ(SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    desktop_ = CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, 0x33, 0, 0);
    // The desktop stays at the bottom, as its own class keeps it.
    wintest::g_behaviour[desktop_] = [](const MessageFrame& f) {
      return f.message == MSG_QUERY_ACTIVATE ? kRefused : kDone;
    };
    bar_ = CreateWindow(CLS_MENU_BAR, 6, 0, 0, 640, 16, 0x3D, 0, 0);
    ASSERT_NE(bar_, kFailed);
    ShowWindow(bar_);
    Drain();
    menubartest::g_late.clear();
    wintest::g_received.clear();
  }
  void TearDown() override {
    for (int i = 0; i < static_cast<int>(LateCall::kCount); ++i) SetLateCall(static_cast<LateCall>(i), nullptr);
    WindowTest::TearDown();
  }

  static void Drain() {
    WindowHandle target;
    uint16_t message, wparam;
    LParam lparam;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }
  WindowHandle Title(int number) const { return FindControlByNumber(bar_, static_cast<uint8_t>(number)); }
  static int32_t Shortcut(uint16_t key, uint16_t shift) {
    return SendToClass(CLS_MENU_BAR, 0, MENU_SHORTCUT, 0, 0, 0, 0, 0, key, shift);
  }
  static int Pulldowns() {
    return static_cast<int>(std::ranges::count_if(WmState().records, [](const WindowRecord& r) {
      return r.state != kWindowFree && HandleClass(r.handle) == CLS_PULLDOWN;
    }));
  }
  static std::vector<wintest::Received> To(WindowHandle target) {
    std::vector<wintest::Received> out;
    for (const wintest::Received& r : wintest::g_received)
      if (r.target == target) out.push_back(r);
    return out;
  }

  WindowHandle desktop_ = 0, bar_ = 0;
};
