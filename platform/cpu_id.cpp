/*
 * Answers processor identification tests from the type code in the machine profile, read afresh at
 * each call.
 */
#include "platform/cpu_id.h"

#include "platform/machine.h"

namespace cpu {
namespace {

uint8_t Type() { return machine::Get().profile.cpu.type; }
// Classes are built by equality because the codes do not follow capability: the V30's 11h is above
// the 80486's 04h.
bool Is386Class() { return Type() == k80386 || Type() == k80486; }
bool Is286OrLater() { return Type() == k80286 || Is386Class(); }

}  // namespace

bool FlagsBit15Clearable() { return Is286OrLater(); }
bool ShiftCountMasked() { return Type() == k80186 || Is286OrLater(); }
bool AadOperandIgnored() { return Type() == kV30; }
bool PushSpStoresOldValue() { return Type() == kV33 || Is286OrLater(); }
bool NestedTaskSettable() { return Is386Class(); }
bool AlignmentCheckSettable() { return Type() == k80486; }

uint16_t MachineStatusWord() {
  return Is286OrLater() && machine::Get().profile.cpu.protected_mode ? kMswProtectionEnable : 0;
}

}  // namespace cpu
