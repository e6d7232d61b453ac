// The screen saver among the real event sources, in virtual ticks of 100 ms: when it blanks,
// how the logo runs, what stops it, and what it carries across a program launch.
#include "shell/screen_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/device_layer.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "platform/clock.h"
#include "platform/host_input.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "shell/folder_class.h"
#include "tests/core/icon_file.h"
#include "tests/window/window_fixture.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

using wintest::g_received;

constexpr int64_t kMs = 1000;
constexpr uint8_t kDesktopColour = 0x33;
constexpr uint8_t kScanA = 0x1D;

// Reads a pixel's four plane bits, blue first, as a 4-bit number.
uint8_t ScreenPixel(int x, int y) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p)
    if (mem::Read8(mem::kPlaneSeg[p], static_cast<uint16_t>(y * 80 + x / 8)) & (0x80 >> (x % 8))) v |= 1 << p;
  return v;
}
uint8_t IconPixel(const IconImage& icon, int x, int y) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p)
    if (icon.plane[p][y * 4 + x / 8] & (0x80 >> (x % 8))) v |= 1 << p;
  return v;
}

class ScreenSaverTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    hostinput::MoveHorizon(clock::NowUs() + 48LL * 3600 * 1000 * kMs);
    ResetDeviceLayer();
    ResetInputService();
    mouse::Reset();
    InstallFunctionKeys();
    DisableKeyboardIrq();
    StartWindowManager();
    // The event sources in the start-up's order, the saver the newest.
    for (ClassProc source : {KeyboardInputProc, MouseInputProc, EventQueueProc, WindowManagerProc, ScreenSaverProc})
      RegisterClassProc(SVC_INPUT, -1, source);
    RegisterClassProc(CLS_SCREEN_SAVER, -1, ScreenSaverProc);
    Probe(CLS_DESKTOP);
    Probe(CLS_MENU_BAR);
    InstallMouseHandler();
    desktop_ = CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, kDesktopColour, 0, 0);
    wintest::g_behaviour[desktop_] = [](const MessageFrame& f) {
      if (f.message == MSG_PAINT || f.message == MSG_PAINT_ACTIVE)
        FillRects(wintest::TargetOf(f), f.wparam, LParamToPtr<const PixelRect>(f.lparam), kDesktopColour);
      return kDone;
    };
  }

  // The saver window as a fresh desktop makes it, with these settings lines.
  void MakeSaver(const std::string& settings) {
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + settings);
    saver_ = CreateWindow(CLS_SCREEN_SAVER, 2, 0, 0, 640, 400, 0, 0, 0);
    ASSERT_NE(saver_, kFailed);
    RunTicks(0);
  }

  // n ticks pass in steps of step ticks, and after each step every event is delivered as the
  // main loop delivers it.
  static void RunTicks(int n, int step = 1) {
    while (DispatchNextEvent() == 1) {
    }
    for (int i = 0; i < n; i += step) {
      clock::Wait(step * 100 * kMs);
      while (DispatchNextEvent() == 1) {
      }
    }
  }

  static void PushNow(uint8_t kind, uint8_t code, int16_t x = 0, int16_t y = 0) {
    ASSERT_TRUE(hostinput::Push(hostinput::Event{clock::NowUs(), kind, code, x, y}));
  }
  static void PressKey() {
    PushNow(hostinput::kKeyDown, kScanA);
    PushNow(hostinput::kKeyUp, kScanA);
  }
  static void MoveMouse(int16_t x, int16_t y) { PushNow(hostinput::kMouseMove, 0, x, y); }

  static bool Active() { return ScreenSaver().active != 0; }
  bool SaverShown() const { return (GetWindowStyle(saver_) & WS_VISIBLE) != 0; }

  // The menu bar's enabled flags that LockMenuBar sent, in order.
  static std::vector<uint16_t> MenuBarEnables() {
    std::vector<uint16_t> out;
    for (const wintest::Received& r : g_received)
      if (r.target == CLS_MENU_BAR && r.message == MSG_ENABLE) out.push_back(r.wparam);
    return out;
  }

  // Runs until the saver blanks, from a fresh idle time of one minute.
  void StartAfterAMinute() {
    RunTicks(600);
    ASSERT_TRUE(Active());
  }

  void Fresh() {
    TearDown();
    SetUp();
  }

  WindowHandle desktop_ = 0, saver_ = 0;
};

TEST_F(ScreenSaverTest, TheIdleTimeIsMinuteTimes600TicksAndATimerOfAnotherWindowDoesNotDelayIt) {
  const struct {
    const char* minute;  // null: no MINUTE key
    int ticks;
    int step;  // of the run up to the last minute
  } cases[] = {
      {"3", 1800, 1}, {nullptr, 600, 1}, {"0", 600, 1},   {"abc", 600, 1},
      {"-2", 600, 1}, {"2x", 1200, 1},   {"120", 72000, 600},  // past the 16-bit tick count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minute ? c.minute : "missing");
    Fresh();
    // The menu bar's clock: a timer of its own every second, delivered all along.
    const WindowHandle clock_window = CreateWindow(CLS_DESKTOP, 15, 0, 0, 64, 16, 0, 0, 0);
    ASSERT_EQ(AddTimer(clock_window, kIdleTimerId, 10), 0);
    MakeSaver(c.minute ? std::string("[SCRSAVER]\r\nMINUTE=") + c.minute + "\r\n" : "");
    RunTicks(c.ticks - 600, c.step);
    g_received.clear();
    RunTicks(599);
    EXPECT_FALSE(Active());
    EXPECT_FALSE(SaverShown());
    EXPECT_GE(std::ranges::count(wintest::MessagesTo(clock_window), MSG_TIMER), 59);
    RunTicks(1);
    EXPECT_TRUE(Active());
    EXPECT_TRUE(SaverShown());
  }
}

TEST_F(ScreenSaverTest, TheScreenGoesBlackWithTheLogoWhichBouncesOffTheEdges) {
  for (int i = 0; i < 16; ++i) {
    IconPicture p{};
    for (auto& row : p.index)
      for (uint8_t& v : row) v = static_cast<uint8_t>(i % 15 + 1);
    char name[32];
    std::snprintf(name, sizeof name, "SAVER/LOGO%02d.ICO", i + 1);
    HostWrite(A(name), MakeIconFile(p));
  }
  MakeSaver("[SCREEN]\r\nSCRSVPATH=A:\\SAVER\\\r\n");
  g_received.clear();
  StartAfterAMinute();
  const ScreenSaverState& s = ScreenSaver();
  EXPECT_EQ(GetActiveWindow(), s.logo);
  EXPECT_EQ(ClassHasProc(s.logo_class), 1);
  EXPECT_GE(s.logo_class, 1024);
  EXPECT_EQ(MenuBarEnables(), std::vector<uint16_t>{0});

  // The whole screen black but for the logo at the top-left corner: each of its places shows
  // its file's picture at a point that no later letter covers.
  constexpr int kPlaces[][3] = {{0, 0, 0},     {1, 24, 0},    {2, 48, 0},    {3, 72, 0},    {4, 96, 0},
                                {5, 112, 0},   {6, 160, 0},   {7, 184, 0},   {8, 208, 0},   {9, 224, 0},
                                {9, 240, 0},   {10, 64, 40},  {11, 80, 40},  {12, 96, 40},  {13, 120, 40},
                                {14, 136, 40}, {15, 144, 40}, {15, 160, 40}};  // file, x, y
  const auto expect_logo_at = [&](int lx, int ly) {
    for (const auto& [file, x, y] : kPlaces) {
      char name[32];
      std::snprintf(name, sizeof name, "LOGO%02d.ICO", file + 1);
      IconImage icon;
      ASSERT_EQ(LoadSaverIcon(name, &icon), 0) << name;
      EXPECT_EQ(ScreenPixel(lx + x + 2, ly + y + 2), IconPixel(icon, 2, 2)) << name << " at " << x;
    }
    EXPECT_EQ(ScreenPixel(lx + 40, ly + 35), 0);  // between the rows
  };
  expect_logo_at(0, 0);
  EXPECT_EQ(ScreenPixel(300, 200), 0);
  EXPECT_EQ(ScreenPixel(639, 399), 0);

  const struct {
    int moves;  // from the start
    int16_t x, y;
  } steps[] = {{1, 1, 1},    {41, 41, 41}, {42, 42, 40}, {47, 47, 35}, {48, 46, 34},
               {82, 12, 0},  {83, 11, 1},  {94, 0, 12},  {95, 1, 13}};
  int moved = 0;
  for (const auto& step : steps) {
    RunTicks(step.moves - moved);
    moved = step.moves;
    EXPECT_EQ(s.x, step.x) << step.moves;
    EXPECT_EQ(s.y, step.y) << step.moves;
    int16_t rect[4];
    ASSERT_EQ(GetWindowRect(s.logo, rect), kDone);
    EXPECT_EQ(rect[0], step.x * 8) << step.moves;
    EXPECT_EQ(rect[1], step.y * 8) << step.moves;
    EXPECT_EQ(rect[2] - rect[0] + 1, kLogoWidth);
    EXPECT_EQ(rect[3] - rect[1] + 1, kLogoHeight);
  }
  // The picture went along, and the places it left are black again.
  expect_logo_at(8, 104);
  EXPECT_EQ(ScreenPixel(2, 2), 0);
}

TEST_F(ScreenSaverTest, AMouseEventStopsTheSaverAndTheIdleTimeStartsOver) {
  MakeSaver("");
  StartAfterAMinute();
  RunTicks(10);
  const int16_t logo_class = ScreenSaver().logo_class;
  const WindowHandle logo = ScreenSaver().logo;
  g_received.clear();
  MoveMouse(100, 100);
  RunTicks(1);
  EXPECT_FALSE(Active());
  EXPECT_FALSE(SaverShown());
  EXPECT_FALSE(WindowLives(logo, logo_class));
  EXPECT_EQ(ClassHasProc(logo_class), 0);
  EXPECT_EQ(MenuBarEnables(), std::vector<uint16_t>{1});
  EXPECT_EQ(GetActiveWindow(), desktop_);
  const int16_t stopped_at = ScreenSaver().x;
  EXPECT_GE(stopped_at, 10);
  // The desktop came back.
  EXPECT_NE(ScreenPixel(300, 200), 0);
  EXPECT_EQ(ScreenPixel(300, 200), ScreenPixel(8, 8));

  // A whole idle time again from the stop, and the logo goes on from where it stopped.
  RunTicks(598);
  EXPECT_FALSE(Active());
  RunTicks(1);
  EXPECT_TRUE(Active());
  EXPECT_EQ(ScreenSaver().x, stopped_at);
  int16_t rect[4];
  ASSERT_EQ(GetWindowRect(ScreenSaver().logo, rect), kDone);
  EXPECT_EQ(rect[0], stopped_at * 8);
}

TEST_F(ScreenSaverTest, AKeyStopsTheSaverThroughTheLogoAndReachesNoDesktopWindow) {
  MakeSaver("");
  StartAfterAMinute();
  g_received.clear();
  PressKey();
  RunTicks(1);
  EXPECT_FALSE(Active());
  EXPECT_FALSE(SaverShown());
  for (const wintest::Received& r : g_received) {
    EXPECT_NE(r.message, MSG_KEY) << r.target;
    EXPECT_NE(r.message, MENU_SHORTCUT) << r.target;
  }
  EXPECT_EQ(MenuBarEnables(), std::vector<uint16_t>{1});
  RunTicks(598);
  EXPECT_FALSE(Active());
  RunTicks(1);
  EXPECT_TRUE(Active());
}

TEST_F(ScreenSaverTest, KeysAndMouseEventsWhileIdleStartTheIdleTimeOver) {
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "key" : "mouse");
    Fresh();
    MakeSaver("");
    RunTicks(400);
    if (key)
      PressKey();
    else
      MoveMouse(50, 60);
    RunTicks(1);
    RunTicks(597);
    EXPECT_FALSE(Active());
    // Only these count: a posted message or a paint does not.
    QueueMessage(desktop_, MSG_SET_TEXT, 0, 0);
    InvalidateWindow(desktop_, 0, 0, 0, 0);
    RunTicks(1);
    EXPECT_FALSE(Active());
    RunTicks(1);
    EXPECT_TRUE(Active());
  }
}

TEST_F(ScreenSaverTest, ASecondStopAndStrayTimersChangeNothing) {
  MakeSaver("");
  // A stop while idle is nothing to undo.
  g_received.clear();
  QueueMessage(saver_, SAVER_STOP, 0, 0);
  RunTicks(1);
  EXPECT_TRUE(MenuBarEnables().empty());
  RunTicks(599);
  ASSERT_TRUE(Active());
  const WindowHandle logo = ScreenSaver().logo;
  // The idle timer while the saver runs starts nothing more.
  SendMessage(saver_, MSG_TIMER, kIdleTimerId, 0);
  EXPECT_EQ(ScreenSaver().logo, logo);
  EXPECT_TRUE(Active());
  // A key on the logo and a mouse move in one turn: two stops, one undone.
  g_received.clear();
  PressKey();
  MoveMouse(200, 200);
  RunTicks(1);
  EXPECT_FALSE(Active());
  EXPECT_EQ(MenuBarEnables(), std::vector<uint16_t>{1});
  // The idle timer was armed once: one idle time to the next start.
  RunTicks(598);
  EXPECT_FALSE(Active());
  RunTicks(1);
  EXPECT_TRUE(Active());
}

TEST_F(ScreenSaverTest, WithoutRoomForTheLogosClassTheSaverStaysIdleAndTriesAgain) {
  MakeSaver("");
  constexpr int16_t kFiller = 600;
  int fillers = 0;
  while (RegisterClassProc(kFiller, -1, wintest::ProbeProc) != kFailed) ++fillers;
  ASSERT_GT(fillers, 0);
  g_received.clear();
  RunTicks(600);
  EXPECT_FALSE(Active());
  EXPECT_FALSE(SaverShown());
  EXPECT_TRUE(MenuBarEnables().empty());
  UnregisterClassProc(kFiller);
  RunTicks(599);
  EXPECT_FALSE(Active());
  RunTicks(1);
  EXPECT_TRUE(Active());
}

TEST_F(ScreenSaverTest, TheWorkFileCarriesTheWindowAndTheRestoreArmsTheIdleTimeAgain) {
  MakeSaver("[SCRSAVER]\r\nMINUTE=2\r\n");
  // Through SVC_INPUT the save is passed on.
  SendToClass(SVC_INPUT, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(std::filesystem::exists(A("WORK/SCRSAVER.SWP")));
  EXPECT_EQ(SendToClass(CLS_SCREEN_SAVER, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  const auto h = static_cast<uint32_t>(saver_);
  const std::string image = {static_cast<char>(h), static_cast<char>(h >> 8), static_cast<char>(h >> 16),
                             static_cast<char>(h >> 24)};
  EXPECT_EQ(HostRead(A("WORK/SCRSAVER.SWP")), image);

  const struct {
    const char* name;
    std::string file;  // what the work file holds; "-" none
    bool saver;
  } cases[] = {
      {"the saver's window", image, true},
      {"a longer file", image + "XY", true},
      {"a short one", image.substr(0, 3), false},
      {"another window", [&] {
         const auto d = static_cast<uint32_t>(desktop_);
         return std::string{static_cast<char>(d), static_cast<char>(d >> 8), static_cast<char>(d >> 16),
                            static_cast<char>(d >> 24)};
       }(), false},
      {"none", "-", false},
  };
  int16_t pointer_x = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(A("WORK/SCRSAVER.SWP"));
    if (c.file != "-") HostWrite(A("WORK/SCRSAVER.SWP"), c.file);
    // A restarted program has no timer left, and the minutes may have changed meanwhile.
    StopAllTimers();
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "[SCRSAVER]\r\nMINUTE=1\r\n");
    EXPECT_EQ(SendToClass(CLS_SCREEN_SAVER, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    EXPECT_FALSE(std::filesystem::exists(A("WORK/SCRSAVER.SWP")));
    EXPECT_EQ(ScreenSaver().self, c.saver ? saver_ : 0);
    RunTicks(599);
    EXPECT_FALSE(Active());
    RunTicks(1);
    EXPECT_EQ(Active(), c.saver);
    // A mouse move stops the saver; without a saver window it arms nothing either.
    MoveMouse(pointer_x += 10, 10);
    RunTicks(599);
    EXPECT_FALSE(Active());
  }
}

TEST_F(ScreenSaverTest, ALogoIconIsLoadedFromTheSaversDirectory) {
  IconPicture p{};
  p.index[0][0] = 9;
  p.transparent[31][31] = true;
  HostWrite(A("SAVER/A.ICO"), MakeIconFile(p));
  const std::string long_dir = "A:\\" + std::string(120, 'D') + "\\";
  const struct {
    std::string dir;  // of [SCREEN] SCRSVPATH; "-": no key
    const char* name;
    int32_t answer;
  } cases[] = {
      {"A:\\SAVER\\", "A.ICO", 0},
      {"A:\\SAVER\\", "B.ICO", -1},
      {"-", "SAVER\\A.ICO", 0},  // the name alone, from the current directory
      {long_dir, "A.ICO", -1},   // past 128 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir + c.name);
    const std::string key = c.dir == "-" ? "" : "[SCREEN]\r\nSCRSVPATH=" + c.dir + "\r\n";
    HostWrite(A("NAVORA.INI"), wintest::kIni + key);
    IconImage image;
    std::memset(&image, 0xA5, sizeof image);
    EXPECT_EQ(LoadSaverIcon(c.name, &image), c.answer);
    if (c.answer == 0) {
      EXPECT_NE(IconPixel(image, 0, 0), 0);
      EXPECT_EQ(IconPixel(image, 1, 0), 0);
      EXPECT_EQ(image.mask[31 * 4 + 3], 1);  // only the last pixel is transparent
      EXPECT_EQ(image.mask[0], 0);
    } else {
      // Cleared first, whatever it held.
      const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
      EXPECT_TRUE(std::all_of(bytes, bytes + sizeof image, [](uint8_t b) { return b == 0; }));
    }
  }
}

}  // namespace
