/*
 * Keeps the vector table in the machine's memory and lets its entries lead to host procedures.
 * MakeThunk files a procedure in a table of this process and encodes its index with the run id as
 * a far pointer; CallVector reads the vector back and calls the procedure only if the run id
 * matches. Host pointers themselves stay out of the memory image.
 */
#include "platform/ivt.h"

#include <array>

#include "platform/machine.h"

namespace ivt {
namespace {

constexpr uint32_t kRunSegBits = 10;  // run id bits in the segment; the next 8 ride in the offset
std::array<HostProc, 256> g_thunks{};
size_t g_thunk_count = 0;

uint8_t* Memory() { return machine::Get().memory; }

// Run 401h with index 3 gives F801:0103: the low ten run bits go into the segment, the next eight
// into the high offset byte.
FarPtr TokenFor(uint32_t run, size_t index) {
  FarPtr p;
  p.seg = static_cast<uint16_t>(kThunkSegFirst + (run & ((1u << kRunSegBits) - 1)));
  p.off = static_cast<uint16_t>((((run >> kRunSegBits) & 0xFF) << 8) | index);
  return p;
}

FarPtr StubFor(uint8_t vec) { return FarPtr{static_cast<uint16_t>(vec * 4), kBiosStubSeg}; }

}  // namespace

FarPtr GetVector(uint8_t vec) {
  const uint8_t* m = Memory() + vec * 4;
  return FarPtr{static_cast<uint16_t>(m[0] | m[1] << 8), static_cast<uint16_t>(m[2] | m[3] << 8)};
}

void SetVector(uint8_t vec, FarPtr p) {
  uint8_t* m = Memory() + vec * 4;
  m[0] = p.off & 0xFF;
  m[1] = p.off >> 8;
  m[2] = p.seg & 0xFF;
  m[3] = p.seg >> 8;
}

bool IsThunk(FarPtr p) { return p.seg >= kThunkSegFirst && p.seg <= kThunkSegLast; }

uint32_t ThunkRun(FarPtr p) {
  return (static_cast<uint32_t>(p.off >> 8) << kRunSegBits) | static_cast<uint32_t>(p.seg - kThunkSegFirst);
}

FarPtr MakeThunk(HostProc proc) {
  const uint32_t run = machine::RunId();
  for (size_t i = 0; i < g_thunk_count; ++i)
    if (g_thunks[i] == proc) return TokenFor(run, i);
  // The index has one byte of the offset, hence the limit of 256 procedures.
  if (g_thunk_count == g_thunks.size()) return FarPtr{0, 0};  // a null vector calls nothing
  g_thunks[g_thunk_count] = proc;
  return TokenFor(run, g_thunk_count++);
}

HostProc ResolveThunk(FarPtr p) {
  if (!IsThunk(p)) return nullptr;
  const uint32_t run = machine::RunId();
  // A token carries only 18 bits of the run id, so the current id is cut to the same width.
  if (ThunkRun(p) != (run & ((1u << (kRunSegBits + 8)) - 1))) return nullptr;
  const size_t index = p.off & 0xFF;
  return index < g_thunk_count ? g_thunks[index] : nullptr;
}

bool CallVector(uint8_t vec, cpu::Regs& r) {
  HostProc proc = ResolveThunk(GetVector(vec));
  if (!proc) return false;
  proc(r);
  return true;
}

void DropThunksOf(uint32_t run) {
  const uint32_t masked = run & ((1u << (kRunSegBits + 8)) - 1);
  for (int v = 0; v < 256; ++v) {
    FarPtr p = GetVector(static_cast<uint8_t>(v));
    if (IsThunk(p) && ThunkRun(p) == masked) SetVector(static_cast<uint8_t>(v), StubFor(static_cast<uint8_t>(v)));
  }
}

// Tokens still in vectors resolve to null until their index is given out again.
void ResetThunks() {
  g_thunks.fill(nullptr);
  g_thunk_count = 0;
}

void InitialiseVectors(uint8_t* memory) {
  for (int v = 0; v < 256; ++v) {
    FarPtr p = StubFor(static_cast<uint8_t>(v));
    uint8_t* m = memory + v * 4;
    m[0] = p.off & 0xFF;
    m[1] = p.off >> 8;
    m[2] = p.seg & 0xFF;
    m[3] = p.seg >> 8;
  }
}

}  // namespace ivt
