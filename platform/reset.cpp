#include "platform/reset.h"

#include <cstdlib>

#include "platform/beeper.h"
#include "platform/host_input.h"
#include "platform/ivt.h"
#include "platform/machine.h"

namespace machine {

bool TakeResetRequest() {
  auto& d = Get().devices;
  const bool requested = d.reset_requested;
  d.reset_requested = 0;
  return requested;
}

void PressResetButton() {
  Get().devices.reset_button.store(1);
  hostinput::WakeProgram();
}

bool TakeResetButton() { return Get().devices.reset_button.exchange(0) != 0; }

}  // namespace machine

namespace {

// The program ends where it stands, as the processor would leave it; what it has not
// written through DOS is lost. The beeper stops and the vectors drop this program's
// procedures, so nothing of it outlives the reset.
[[noreturn]] void ResetMachine() {
  auto& s = machine::Get();
  bios::BeeperOff();
  ivt::DropThunksOf(machine::RunId());
  s.devices.reset_requested = 1;
  std::_Exit(machine::kResetExitStatus);
}

}  // namespace

namespace cpu {

void JumpToResetVector() { ResetMachine(); }

void TakeResetAtSafePoint() {
  if (machine::IsOpen() && machine::Get().devices.reset_button.load(std::memory_order_relaxed) &&
      machine::TakeResetButton())
    ResetMachine();
}

}  // namespace cpu

namespace reset {

bool Out(uint16_t port, uint8_t v) {
  if (port == kSystemPortControl) {
    // Bits 1-3 choose the bit of port C, bit 0 sets or clears it.
    const uint8_t bit = static_cast<uint8_t>(1u << ((v >> 1) & 7));
    auto& p = machine::Get().devices.system_port;
    p = static_cast<uint8_t>((v & 1) ? (p | bit) : (p & ~bit));
    return true;
  }
  if (port == kResetPort) ResetMachine();
  return false;
}

}  // namespace reset
