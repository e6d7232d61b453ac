// The processor as the system sees it: registers for calls through vectors, the interrupt
// flag, and the waits. Interrupt-level work (the timer routine, the mouse driver's handler)
// runs on the program's one thread at safe points: device reads, enabling interrupts, and
// the waits; while interrupts are disabled it is deferred.
#pragma once
#include <cstdint>

namespace cpu {

// Registers handed to a procedure reached through a vector. host carries what a far pointer
// in DS:BX or ES:DI would, as a host pointer.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = 0;
  std::intptr_t host = 0;
};

inline constexpr uint16_t kInterruptFlag = 0x0200;

void Cli();                     // CLI
void Sti();                     // STI: also runs deferred interrupt work
bool InterruptsEnabled();
uint16_t SaveFlags();           // PUSHF
void RestoreFlags(uint16_t f);  // POPF: runs deferred work when it enables interrupts

// A safe point: with interrupts enabled, runs the interrupt work that has come due.
void SafePoint();

// A source of interrupt-level work, polled at safe points with interrupts disabled.
using InterruptSource = void (*)();
void AddInterruptSource(InterruptSource poll);

// The waits: until the next input, timer expiry or script event, then run what is due.
// With interrupts disabled nothing can be delivered, so they return at once.
void Idle();   // returns when something was delivered or became due
void Halt();   // HLT: returns after one interrupt

}  // namespace cpu
