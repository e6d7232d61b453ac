// EVT_INIT reads [MOUSE] from NAVORA.INI in the current directory of drive A:.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/dos_fixture.h"
#include "core/device_layer.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "fresh_program.h"
#include "platform/clock.h"
#include "platform/host_input.h"
#include "platform/ivt.h"
#include "platform/mouse.h"

namespace {

// The helpers call MouseInputProc directly, so a test sees the handler's own answer: 0 when it has
// answered, 1 when it passes the message on. SetUp resets the input service and the mouse so that
// no settings carry over between tests.
class InputSettings : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ivt::ResetThunks();
    ResetInputService();
    mouse::Reset();
  }

  static int32_t Send(uint16_t message, uint16_t wparam, LParam lparam) {
    return MouseInputProc(MessageFrame{SVC_INPUT, 0, message, 0, 0, 0, 0, 0, wparam, lparam});
  }
  // Uses EXPECT because a fatal ASSERT needs a function that returns void. If the send fails, the
  // zero set above is returned.
  static uint32_t ClickTimes() {
    uint32_t times = 0;
    EXPECT_EQ(Send(EVT_GET_CLICK_TIMES, 0, PtrToLParam(&times)), 0);
    return times;
  }
};

TEST_F(InputSettings, InitReadsTheMouseSection) {
  struct Case {
    const char* file;
    uint32_t times;  // DCLICK low, CLICK high
    int32_t move;
    uint16_t mode;
  };
  // The first file also has a CLICK under [SYSTEM]. Reading 4 and not 9 shows that only the
  // [MOUSE] section counts.
  const Case cases[] = {
      {"[SYSTEM]\r\nCLICK=9\r\n\r\n[MOUSE]\r\nMOVE=12\r\nCLICK=4\r\nDCLICK=6\r\nBUTTON_MODE=1\r\n", 0x00040006, 12, 1},
      {"[MOUSE]\r\nCLICK=4\r\n", 0x00040000, 0, 0},  // missing keys read as 0
      {"[MOUSE]\r\nBUTTON_MODE=2\r\n", 0, 0, 0},      // only 1 swaps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HostWrite(A("NAVORA.INI"), c.file);
    // Start from swapped buttons, so that the cases expecting mode 0 prove that EVT_INIT
    // overwrites the old mode.
    ASSERT_EQ(Send(EVT_SET_BUTTON_MODE, 1, 0), 0);
    EXPECT_EQ(Send(EVT_INIT, 0, 0), 1);  // the rest of the chain sees it too
    EXPECT_EQ(ClickTimes(), c.times);
    int32_t move = -1;
    ASSERT_EQ(Send(EVT_GET_MOUSE_SPEED, 0, PtrToLParam(&move)), 0);
    EXPECT_EQ(move, c.move);
    EXPECT_EQ(machine::Get().devices.mouse.ratio_x, c.move);
    uint16_t mode = 0xFFFF;
    ASSERT_EQ(Send(EVT_GET_BUTTON_MODE, 0, PtrToLParam(&mode)), 0);
    EXPECT_EQ(mode, c.mode);
    // The setters fall back to what was read.
    ASSERT_EQ(Send(EVT_SET_CLICK_TIMES, 0, MakeLParam(1, 2)), 0);
    EXPECT_EQ(ClickTimes(), 0x00020001u);
    // 0xFFFF in a word brings back the value read at EVT_INIT: in the first case 0x00020001
    // becomes 0x00040006 again.
    ASSERT_EQ(Send(EVT_SET_CLICK_TIMES, 0, MakeLParam(0xFFFF, 0xFFFF)), 0);
    EXPECT_EQ(ClickTimes(), c.times);
  }
}

// The shipped settings file makes a double click possible: press, release and press again
// 100 ms apart, each read at the next poll.
TEST_F(InputSettings, TheDistributionsFileAllowsADoubleClick) {
  const std::string source = __FILE__;
  HostWrite(A("NAVORA.INI"), HostRead(source.substr(0, source.rfind("tests/core/")) + "dist/NAVORA/NAVORA.INI"));
  StartFreshProgram();
  ResetDeviceLayer();
  // This test goes through the class bus, so the handler must be registered before EVT_INIT and
  // EVT_GET are sent.
  ASSERT_EQ(RegisterClassProc(SVC_INPUT, -1, MouseInputProc), SVC_INPUT);
  InstallMouseHandler();
  EXPECT_EQ(SendToClass(SVC_INPUT, 0, EVT_INIT, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(machine::Get().devices.mouse.ratio_x, 8);
  const int64_t start = clock::NowUs();
  hostinput::MoveHorizon(start + 10'000'000);
  const uint8_t kinds[] = {hostinput::kButtonDown, hostinput::kButtonUp, hostinput::kButtonDown};
  std::vector<uint16_t> words;
  for (int i = 0; i < 3; ++i) {
    // The events fall at 100, 200 and 300 ms after start.
    const int64_t at = start + (i + 1) * 100'000;
    ASSERT_TRUE(hostinput::Push(hostinput::Event{at, kinds[i], 0, 0, 0}));
    // Wait only for the time left, since earlier polls may have moved the clock.
    clock::Wait(at - clock::NowUs());
    EventRecord r{};
    ASSERT_EQ(SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&r)), 0) << i;
    words.push_back(r.wparam);
  }
  // The third event is a press like the first, but it yields 0x0401 instead of 0x0501 because it
  // counts as a double click.
  EXPECT_EQ(words, (std::vector<uint16_t>{0x0501, 0x0601, 0x0401}));
}

}  // namespace
