// Interrupts stay disabled for the guard's scope; the flag is restored as it was.
#pragma once
#include <cstdint>

#include "platform/cpu.h"

class InterruptsOff {
 public:
  InterruptsOff() : flags_(cpu::SaveFlags()) { cpu::Cli(); }
  ~InterruptsOff() { cpu::RestoreFlags(flags_); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  uint16_t flags_;
};
