// The interrupt vector table: 256 seg:off words at 0000:0000 in the memory image.
// A vector set to a host procedure holds a thunk token of this process (a reserved segment
// and an index); a token that another process left there does nothing when called.
#pragma once
#include <cstdint>

#include "platform/cpu.h"

namespace ivt {

struct FarPtr {
  uint16_t off = 0;
  uint16_t seg = 0;
  friend bool operator==(FarPtr, FarPtr) = default;
};

using HostProc = void (*)(cpu::Regs&);

inline constexpr uint16_t kBiosStubSeg = 0xFD80;   // vector n points to FD80:n*4 at boot
inline constexpr uint16_t kThunkSegFirst = 0xF800;
inline constexpr uint16_t kThunkSegLast = 0xFBFF;

FarPtr GetVector(uint8_t vec);              // INT 21h 35h
void SetVector(uint8_t vec, FarPtr p);      // INT 21h 25h

// A token that reaches proc from this process; the same proc gives the same token.
FarPtr MakeThunk(HostProc proc);
// The host procedure behind a token of this process, or null.
HostProc ResolveThunk(FarPtr p);
bool IsThunk(FarPtr p);
// A far call through vector vec. Answers false when nothing of this process is there.
bool CallVector(uint8_t vec, cpu::Regs& r);
// Puts the boot-time stub back into every vector that holds a token of run id run.
void DropThunksOf(uint32_t run);
// The run id that a token belongs to.
uint32_t ThunkRun(FarPtr p);

// Forgets this process's thunks (a fresh machine in tests).
void ResetThunks();
// Fills the vector table of a new machine with the stubs.
void InitialiseVectors(uint8_t* memory);

}  // namespace ivt
