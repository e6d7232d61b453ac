/*
 * Keeps the beeper's divisor and on/off state in the shared machine state, and appends a snapshot
 * of both to a ring log after each switch or completed divisor write.
 */
#include "platform/beeper.h"

#include "platform/clock.h"
#include "platform/machine.h"

namespace beeper {
namespace {

machine::BeeperState& B() { return machine::Get().devices.beeper; }

void Log() {
  auto& b = B();
  const uint32_t n = b.log_count.load(std::memory_order_relaxed);
  b.log[n % machine::kBeeperLogSize] = machine::Tone{
      clock::NowUs(), static_cast<uint16_t>(b.divisor.load()), static_cast<uint8_t>(b.on.load())};
  // Published only after the entry is filled, so a reader that gets the new count from LogCount
  // also sees its tone. The separate load and store allow one writer at a time.
  b.log_count.store(n + 1, std::memory_order_release);
}

}  // namespace

uint32_t LogCount() { return B().log_count.load(std::memory_order_acquire); }

bool LogEntry(uint32_t n, machine::Tone* tone) {
  const uint32_t count = LogCount();
  // With a count of kBeeperLogSize + 1, entry 0 is refused because its slot now holds the newest
  // tone.
  if (n >= count || count - n > machine::kBeeperLogSize) return false;
  *tone = B().log[n % machine::kBeeperLogSize];
  return true;
}

double FrequencyHz(uint16_t divisor) {
  return static_cast<double>(machine::Get().profile.beeper_clock_hz) / (divisor ? divisor : 65536);
}

bool Out(uint16_t port, uint8_t v) {
  if (port != kCounterPort) return false;
  auto& b = B();
  if (!b.high_next) {
    b.low = v;
    b.high_next = 1;
    return true;
  }
  b.high_next = 0;
  b.divisor.store(static_cast<uint32_t>(v << 8 | b.low));
  Log();
  return true;
}

}  // namespace beeper

namespace bios {

void BeeperOn() {
  beeper::B().on.store(1);
  beeper::Log();
}

void BeeperOff() {
  beeper::B().on.store(0);
  beeper::Log();
}

}  // namespace bios
