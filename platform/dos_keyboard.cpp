#include "platform/dos_keyboard.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/cpu.h"
#include "platform/function_keys.h"
#include "platform/jis.h"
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

constexpr uint8_t kNoScan = 0xFF;  // a byte of a function-key expansion
constexpr uint8_t kScanStop = 0x60, kScanRight = 0x3C, kScanF3 = 0x64;

// One step of console input: a byte (of an expansion or a key's character), or a key that
// gives none.
struct ConsoleKey {
  uint8_t scan = kNoScan;
  bool has_byte = false;
  uint8_t byte = 0;
};

bool TakeConsoleKey(ConsoleKey* out) {
  sched::DeviceRead();
  auto& k = machine::Get().devices.keyboard;
  if (k.expansion_len > sizeof k.expansion) k.expansion_len = 0;  // only a corrupt state has one
  if (k.expansion_pos < k.expansion_len) {
    *out = ConsoleKey{kNoScan, true, k.expansion[k.expansion_pos++]};
    return true;
  }
  uint16_t key = 0;
  uint8_t shift = 0;
  if (!keyboard::TakeKey(&key, &shift)) return false;
  const uint8_t scan = static_cast<uint8_t>(key >> 8);
  const Entry e = EntryFor(scan, shift, k.function_keys);
  const uint8_t* bytes = k.function_keys + e.offset;
  const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(bytes), e.size));
  if (n > 0) {
    std::memcpy(k.expansion, bytes, n);
    k.expansion_pos = 1;
    k.expansion_len = static_cast<uint8_t>(n);
    *out = ConsoleKey{kNoScan, true, bytes[0]};
    return true;
  }
  *out = ConsoleKey{scan, (key & 0xFF) != 0, static_cast<uint8_t>(key & 0xFF)};
  return true;
}

ConsoleKey WaitConsoleKey() {
  ConsoleKey key;
  while (!TakeConsoleKey(&key)) cpu::Idle();
  return key;
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void Echo(std::string_view s) { console::Write(s.data(), s.size()); }

// How many cells a character of the line takes on the screen.
int Cells(const std::string& line, size_t at) {
  const uint8_t b = static_cast<uint8_t>(line[at]);
  if (b < 0x20) return 2;  // ^X
  if (!IsLeadByte(b) || at + 1 >= line.size()) return 1;
  const int row = jis::FromSjis(b, static_cast<uint8_t>(line[at + 1])) >> 8;
  return (row >= 0x29 && row <= 0x2B) ? 1 : 2;
}

// The byte length of the character at at (a double-byte one whole).
size_t CharLength(std::string_view s, size_t at) {
  return (IsLeadByte(static_cast<uint8_t>(s[at])) && at + 1 < s.size()) ? 2 : 1;
}

// The line being typed over its template.
struct Editor {
  std::string line;
  std::string_view templ;
  size_t templ_at = 0;
  size_t room = 0;

  // Adds the character chars (one or two bytes) when it fits; shown as the console shows it.
  void Add(std::string_view chars) {
    if (line.size() + chars.size() > room) return;
    line.append(chars);
    templ_at += chars.size();
    const uint8_t b = static_cast<uint8_t>(chars[0]);
    if (b < 0x20) {
      const char shown[2] = {'^', static_cast<char>(b + 0x40)};
      Echo(std::string_view(shown, 2));
    } else {
      Echo(chars);
    }
  }

  void DeleteLast() {
    if (line.empty()) return;
    size_t at = 0;
    while (at + CharLength(line, at) < line.size()) at += CharLength(line, at);
    const int cells = Cells(line, at);
    templ_at -= std::min(templ_at, line.size() - at);
    line.resize(at);
    for (int i = 0; i < cells; ++i) Echo("\b \b");
  }

  // Copies characters of the template from where the line stands: one, or all that are left.
  void Recall(bool all) {
    do {
      if (templ_at >= templ.size()) return;
      const size_t n = CharLength(templ, templ_at);
      if (line.size() + n > room) return;
      Add(templ.substr(templ_at, n));
    } while (all);
  }
};

}  // namespace

bool DirectConsoleInput(uint8_t* c) {
  for (;;) {
    ConsoleKey key;
    if (!TakeConsoleKey(&key)) return false;
    if (key.has_byte) {
      *c = key.byte;
      return true;
    }
    // A key without a character or a definition gives DOS nothing; try the next one.
  }
}

uint8_t ConsoleInput() {
  for (;;) {
    const ConsoleKey key = WaitConsoleKey();
    if (key.has_byte) return key.byte;
  }
}

bool BufferedInput(uint8_t* buffer) {
  const size_t size = buffer[0];
  if (size == 0) return true;
  Editor ed;
  ed.room = size - 1;
  const size_t kept = buffer[1];
  if (kept < size && buffer[2 + kept] == '\r') ed.templ = std::string_view(reinterpret_cast<const char*>(buffer + 2), kept);
  const std::string templ(ed.templ);  // the buffer is written over below
  ed.templ = templ;
  for (;;) {
    const ConsoleKey key = WaitConsoleKey();
    if (key.scan == kScanStop || (key.has_byte && key.byte == 0x03)) {
      Echo("^C\r\n");
      buffer[1] = 0;
      buffer[2] = '\r';
      return false;
    }
    if (key.scan == kScanF3 || key.scan == kScanRight) {
      ed.Recall(key.scan == kScanF3);
      continue;
    }
    if (!key.has_byte) continue;
    const uint8_t b = key.byte;
    if (b == '\r') break;
    if (b == 0x08) {
      ed.DeleteLast();
    } else if (b == 0x1B) {
      Echo("\\\r\n");
      ed.line.clear();
      ed.templ_at = 0;
    } else if (b == '\t' || b == 0x7F) {
      // not taken into a line
    } else if (IsLeadByte(b)) {
      const ConsoleKey trail = WaitConsoleKey();
      if (trail.has_byte) {
        const char pair[2] = {static_cast<char>(b), static_cast<char>(trail.byte)};
        ed.Add(std::string_view(pair, 2));
      }
    } else {
      const char c = static_cast<char>(b);
      ed.Add(std::string_view(&c, 1));
    }
  }
  std::memcpy(buffer + 2, ed.line.data(), ed.line.size());
  buffer[1] = static_cast<uint8_t>(ed.line.size());
  buffer[2 + ed.line.size()] = '\r';
  Echo("\r");
  return true;
}

bool TakeBreakKey() {
  keyboard::GrantCredit();
  sched::DeviceRead();
  auto& k = machine::Get().devices.keyboard;
  if (k.expansion_pos < k.expansion_len) return false;
  uint16_t key = 0;
  if (!bios::KeySense(&key) || ((key >> 8) != kScanStop && (key & 0xFF) != 0x03)) return false;
  uint8_t shift = 0;
  keyboard::TakeKey(&key, &shift);
  return true;
}

}  // namespace dos
