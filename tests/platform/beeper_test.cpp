/*
 * Drives the beeper through its BIOS calls and its divisor port and checks the log of tones that
 * results. The fixture creates a machine for each test and puts the clock on virtual time, so a
 * wait moves the time stamps by exact microseconds and the expected log can be written out as
 * literals.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/machine.h"

namespace {

constexpr int64_t kStart = 1'700'000'000'000'000;

// The port takes the count in two writes, low byte first, and the pair makes one log entry: 1200
// goes out as 0xB0, then 0x04.
void SetDivisor(uint16_t d) {
  io::Out(0x3FDB, d & 0xFF);
  io::Out(0x3FDB, d >> 8);
}

struct Logged {
  int64_t at;
  uint16_t divisor;
  uint8_t on;
  friend bool operator==(const Logged&, const Logged&) = default;
};

std::vector<Logged> Log() {
  std::vector<Logged> out;
  for (uint32_t n = 0; n < beeper::LogCount(); ++n) {
    machine::Tone t{};
    EXPECT_TRUE(beeper::LogEntry(n, &t));
    out.push_back(Logged{t.at_us - kStart, t.divisor, t.on});
  }
  return out;
}

class Beeper : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());  // input clock 2,457,600 Hz
    clock::UseVirtualTime(kStart);
    hostinput::MoveHorizon(kStart + 1000000);
  }
};

TEST_F(Beeper, LogsADivisorSequenceWithItsTimes) {
  bios::BeeperOn();
  SetDivisor(1200);  // 2048 Hz
  clock::Wait(10000);
  SetDivisor(2048);  // 1200 Hz
  clock::Wait(20000);
  bios::BeeperOff();
  // Switching on logs divisor 0, as none is set yet; switching off repeats the last one.
  EXPECT_EQ(Log(), (std::vector<Logged>{{0, 0, 1}, {0, 1200, 1}, {10000, 2048, 1}, {30000, 2048, 0}}));
  EXPECT_DOUBLE_EQ(beeper::FrequencyHz(1200), 2048.0);
  EXPECT_DOUBLE_EQ(beeper::FrequencyHz(2048), 1200.0);
  EXPECT_DOUBLE_EQ(beeper::FrequencyHz(0), 37.5);  // a count of 0 counts 65,536
  EXPECT_EQ(machine::Get().devices.beeper.on.load(), 0u);
}

TEST_F(Beeper, LogKeepsTheLatestTones) {
  for (int i = 0; i < 300; ++i) SetDivisor(static_cast<uint16_t>(i + 1));
  machine::Tone t{};
  EXPECT_EQ(beeper::LogCount(), 300u);
  EXPECT_FALSE(beeper::LogEntry(43, &t));  // 256 are kept: 44 to 299
  ASSERT_TRUE(beeper::LogEntry(44, &t));
  EXPECT_EQ(t.divisor, 45);
  ASSERT_TRUE(beeper::LogEntry(299, &t));
  EXPECT_EQ(t.divisor, 300);
  EXPECT_FALSE(beeper::LogEntry(300, &t));
}

}  // namespace
