#include "platform/dos_keyboard.h"

#include <cstring>

#include "platform/function_keys.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/scheduler.h"

namespace dos {
namespace {

// Where the table entry of a key lies, and its size; size 0 for a key without one.
struct Entry {
  int offset = 0;
  int size = 0;
};

Entry EntryFor(uint8_t scan, uint8_t shift, const uint8_t* table) {
  int fk = -1;
  if (scan >= 0x62 && scan <= 0x6B) fk = scan - 0x62;        // F1-F10
  if (scan >= 0x52 && scan <= 0x56) fk = 10 + scan - 0x52;   // VF1-VF5
  if (fk >= 0) {
    const int base = (shift & bios::kShiftCtrl) ? bios::kFkCtrl : (shift & bios::kShiftShift) ? bios::kFkShift : bios::kFkPlain;
    return {base + fk * bios::kFkEntry, bios::kFkEntry};
  }
  if (scan < 0x36 || scan > 0x3F) return {};
  Entry e{bios::kFkEdit + (scan - 0x36) * bios::kFkEditEntry, bios::kFkEditEntry};
  // SHIFT+HOME/CLR has an entry of its own; left empty, HOME/CLR's serves.
  const int shifted_home = bios::kFkEdit + 10 * bios::kFkEditEntry;
  if (scan == 0x3E && (shift & bios::kShiftShift) && table[shifted_home] != 0) e.offset = shifted_home;
  return e;
}

}  // namespace

bool DirectConsoleInput(uint8_t* c) {
  sched::DeviceRead();
  auto& k = machine::Get().devices.keyboard;
  if (k.expansion_len > sizeof k.expansion) k.expansion_len = 0;  // only a corrupt state has one
  for (;;) {
    if (k.expansion_pos < k.expansion_len) {
      *c = k.expansion[k.expansion_pos++];
      return true;
    }
    uint16_t key = 0;
    uint8_t shift = 0;
    if (!keyboard::TakeKey(&key, &shift)) return false;
    const Entry e = EntryFor(static_cast<uint8_t>(key >> 8), shift, k.function_keys);
    const uint8_t* bytes = k.function_keys + e.offset;
    const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(bytes), e.size));
    if (n > 0) {
      std::memcpy(k.expansion, bytes, n);
      k.expansion_pos = 0;
      k.expansion_len = static_cast<uint8_t>(n);
    } else if (key & 0xFF) {
      *c = key & 0xFF;
      return true;
    }
    // A key without a character or a definition gives DOS nothing; try the next one.
  }
}

}  // namespace dos
