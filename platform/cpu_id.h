// The processor's identification tests: what each instruction sequence that tells processors
// apart would show, answered from the machine profile's processor code.
#pragma once
#include <cstdint>

namespace cpu {

// Processor codes of the profile (machine::CpuProfile::type).
inline constexpr uint8_t k8086 = 0x00, k80186 = 0x01, kV30 = 0x11, kV33 = 0x31, k80286 = 0x02,
                         k80386 = 0x03, k80486 = 0x04;

inline constexpr uint16_t kMswProtectionEnable = 0x0001;

bool FlagsBit15Clearable();     // PUSHF/POPF with bit 15 clear: the 8086 class keeps it set
bool ShiftCountMasked();        // SHR of 1 by 32 leaves 1: the count is taken modulo 32
bool AadOperandIgnored();       // AAD with base 0 on 0100h gives non-zero: base 10 is fixed
bool PushSpStoresOldValue();    // PUSH SP stores SP as it was before the push
bool NestedTaskSettable();      // POPF with flags bit 14 set keeps it: the 386 class
bool AlignmentCheckSettable();  // POPFD with EFLAGS bit 18 set keeps it: the 486 and later
uint16_t MachineStatusWord();   // SMSW (80286 and later)

}  // namespace cpu
