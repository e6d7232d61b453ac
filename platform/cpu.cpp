#include "platform/cpu.h"

#include <array>
#include <cstddef>

#include "platform/reset.h"

namespace cpu {
namespace {

bool g_if = true;            // each program run has its own processor flags
bool g_delivering = false;   // interrupt work does not nest
std::array<InterruptSource, 16> g_sources{};
size_t g_source_count = 0;

}  // namespace

void Cli() { g_if = false; }

void Sti() {
  g_if = true;
  SafePoint();
}

bool InterruptsEnabled() { return g_if; }

uint16_t SaveFlags() { return g_if ? kInterruptFlag : 0; }

void RestoreFlags(uint16_t f) {
  g_if = (f & kInterruptFlag) != 0;
  SafePoint();
}

void SafePoint() {
  TakeResetAtSafePoint();  // a reset is no interrupt: nothing masks it
  if (!g_if || g_delivering) return;
  g_delivering = true;
  g_if = false;  // handlers run as the hardware starts them, with interrupts disabled
  for (size_t i = 0; i < g_source_count; ++i) g_sources[i]();
  g_if = true;
  g_delivering = false;
}

void AddInterruptSource(InterruptSource poll) {
  for (size_t i = 0; i < g_source_count; ++i)
    if (g_sources[i] == poll) return;
  if (g_source_count < g_sources.size()) g_sources[g_source_count++] = poll;
}

}  // namespace cpu
