#include "platform/keyboard.h"

#include <array>
#include <climits>

#include "platform/host_input.h"
#include "platform/machine.h"
#include "platform/scheduler.h"

namespace keyboard {
namespace {

// What one key makes in each state. kana_shift 0 means the same as kana; kana 0 means the key
// has no kana and GRPH leaves it alone.
struct KeyChars {
  uint8_t scan;
  uint8_t plain, shift, ctrl, kana, kana_shift;
};

// The PC-98 keyboard: ASCII on the main keys (letters are lower case unshifted), JIS kana
// on the same keys, control codes with CTRL, the cursor and editing codes of the PC-98 on
// the editing keys. Keys absent here (function keys, ROLL UP/DOWN, INS, HELP, XFER, NFER,
// STOP, COPY, VF1-VF5) make no character: their code is the scan code alone.
constexpr KeyChars kKeys[] = {
    {0x00, 0x1B, 0x1B, 0x1B, 0, 0},        // ESC
    {0x01, '1', '!', 0, 0xC7, 0},          // ﾇ
    {0x02, '2', '"', 0, 0xCC, 0},          // ﾌ
    {0x03, '3', '#', 0, 0xB1, 0xA7},       // ｱ ｧ
    {0x04, '4', '$', 0, 0xB3, 0xA9},       // ｳ ｩ
    {0x05, '5', '%', 0, 0xB4, 0xAA},       // ｴ ｪ
    {0x06, '6', '&', 0, 0xB5, 0xAB},       // ｵ ｫ
    {0x07, '7', '\'', 0, 0xD4, 0xAC},      // ﾔ ｬ
    {0x08, '8', '(', 0, 0xD5, 0xAD},       // ﾕ ｭ
    {0x09, '9', ')', 0, 0xD6, 0xAE},       // ﾖ ｮ
    {0x0A, '0', 0, 0, 0xDC, 0xA6},         // ﾜ ｦ
    {0x0B, '-', '=', 0, 0xCE, 0},          // ﾎ
    {0x0C, '^', '`', 0x1E, 0xCD, 0},       // ﾍ
    {0x0D, 0x5C, '|', 0x1C, 0xB0, 0},      // ¥ ｰ
    {0x0E, 0x08, 0x08, 0x08, 0, 0},        // BS
    {0x0F, 0x09, 0x09, 0x09, 0, 0},        // TAB
    {0x10, 'q', 'Q', 0x11, 0xC0, 0},       // ﾀ
    {0x11, 'w', 'W', 0x17, 0xC3, 0},       // ﾃ
    {0x12, 'e', 'E', 0x05, 0xB2, 0xA8},    // ｲ ｨ
    {0x13, 'r', 'R', 0x12, 0xBD, 0},       // ｽ
    {0x14, 't', 'T', 0x14, 0xB6, 0},       // ｶ
    {0x15, 'y', 'Y', 0x19, 0xDD, 0},       // ﾝ
    {0x16, 'u', 'U', 0x15, 0xC5, 0},       // ﾅ
    {0x17, 'i', 'I', 0x09, 0xC6, 0},       // ﾆ
    {0x18, 'o', 'O', 0x0F, 0xD7, 0},       // ﾗ
    {0x19, 'p', 'P', 0x10, 0xBE, 0},       // ｾ
    {0x1A, '@', '~', 0x00, 0xDE, 0},       // ﾞ
    {0x1B, '[', '{', 0x1B, 0xDF, 0xA2},    // ﾟ ｢
    {0x1C, 0x0D, 0x0D, 0x0D, 0, 0},        // RETURN
    {0x1D, 'a', 'A', 0x01, 0xC1, 0},       // ﾁ
    {0x1E, 's', 'S', 0x13, 0xC4, 0},       // ﾄ
    {0x1F, 'd', 'D', 0x04, 0xBC, 0},       // ｼ
    {0x20, 'f', 'F', 0x06, 0xCA, 0},       // ﾊ
    {0x21, 'g', 'G', 0x07, 0xB7, 0},       // ｷ
    {0x22, 'h', 'H', 0x08, 0xB8, 0},       // ｸ
    {0x23, 'j', 'J', 0x0A, 0xCF, 0},       // ﾏ
    {0x24, 'k', 'K', 0x0B, 0xC9, 0},       // ﾉ
    {0x25, 'l', 'L', 0x0C, 0xD8, 0},       // ﾘ
    {0x26, ';', '+', 0, 0xDA, 0},          // ﾚ
    {0x27, ':', '*', 0, 0xB9, 0},          // ｹ
    {0x28, ']', '}', 0x1D, 0xD1, 0xA3},    // ﾑ ｣
    {0x29, 'z', 'Z', 0x1A, 0xC2, 0xAF},    // ﾂ ｯ
    {0x2A, 'x', 'X', 0x18, 0xBB, 0},       // ｻ
    {0x2B, 'c', 'C', 0x03, 0xBF, 0},       // ｿ
    {0x2C, 'v', 'V', 0x16, 0xCB, 0},       // ﾋ
    {0x2D, 'b', 'B', 0x02, 0xBA, 0},       // ｺ
    {0x2E, 'n', 'N', 0x0E, 0xD0, 0},       // ﾐ
    {0x2F, 'm', 'M', 0x0D, 0xD3, 0},       // ﾓ
    {0x30, ',', '<', 0, 0xC8, 0xA4},       // ﾈ ､
    {0x31, '.', '>', 0, 0xD9, 0xA1},       // ﾙ ｡
    {0x32, '/', '?', 0, 0xD2, 0xA5},       // ﾒ ･
    {0x33, '_', '_', 0x1F, 0xDB, 0},       // ﾛ
    {0x34, ' ', ' ', ' ', 0, 0},           // SPACE
    {0x39, 0x7F, 0x7F, 0x7F, 0, 0},        // DEL
    {0x3A, 0x0B, 0x0B, 0x0B, 0, 0},        // up
    {0x3B, 0x08, 0x08, 0x08, 0, 0},        // left
    {0x3C, 0x0C, 0x0C, 0x0C, 0, 0},        // right
    {0x3D, 0x0A, 0x0A, 0x0A, 0, 0},        // down
    {0x3E, 0x1A, 0x1E, 0x1A, 0, 0},        // HOME/CLR: clear, home with SHIFT
    {0x40, '-', '-', 0, 0, 0},             // the numeric keypad
    {0x41, '/', '/', 0, 0, 0},
    {0x42, '7', '7', 0, 0, 0},
    {0x43, '8', '8', 0, 0, 0},
    {0x44, '9', '9', 0, 0, 0},
    {0x45, '*', '*', 0, 0, 0},
    {0x46, '4', '4', 0, 0, 0},
    {0x47, '5', '5', 0, 0, 0},
    {0x48, '6', '6', 0, 0, 0},
    {0x49, '+', '+', 0, 0, 0},
    {0x4A, '1', '1', 0, 0, 0},
    {0x4B, '2', '2', 0, 0, 0},
    {0x4C, '3', '3', 0, 0, 0},
    {0x4D, '=', '=', 0, 0, 0},
    {0x4E, '0', '0', 0, 0, 0},
    {0x4F, ',', ',', 0, 0, 0},
    {0x50, '.', '.', 0, 0, 0},
};

constexpr std::array<int16_t, 128> IndexKeys() {
  std::array<int16_t, 128> index{};
  for (auto& i : index) i = -1;
  for (size_t i = 0; i < std::size(kKeys); ++i) index[kKeys[i].scan] = static_cast<int16_t>(i);
  return index;
}
constexpr std::array<int16_t, 128> kKeyIndex = IndexKeys();

// CTRL first, then GRPH (which gives the main keys no character), then kana, then ASCII with
// SHIFT, where CAPS turns the case of the letters.
uint8_t Character(uint8_t scan, uint8_t shift) {
  const int i = scan < 128 ? kKeyIndex[scan] : -1;
  if (i < 0) return 0;
  const KeyChars& k = kKeys[i];
  if (shift & bios::kShiftCtrl) return k.ctrl;
  if (k.kana && (shift & bios::kShiftGrph)) return 0;
  if (k.kana && (shift & bios::kShiftKana))
    return (shift & bios::kShiftShift) && k.kana_shift ? k.kana_shift : k.kana;
  bool shifted = shift & bios::kShiftShift;
  if (k.plain >= 'a' && k.plain <= 'z' && (shift & bios::kShiftCaps)) shifted = !shifted;
  return shifted ? k.shift : k.plain;
}

uint8_t ModifierBit(uint8_t scan) {
  switch (scan) {
    case kScanShift: return bios::kShiftShift;
    case kScanCaps: return bios::kShiftCaps;
    case kScanKana: return bios::kShiftKana;
    case kScanGrph: return bios::kShiftGrph;
    case kScanCtrl: return bios::kShiftCtrl;
    default: return 0;
  }
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

machine::State& S() { return machine::Get(); }
machine::KeyboardState& K() { return S().devices.keyboard; }
uint8_t* Mem() { return S().memory; }

uint16_t Word(uint16_t off) { return static_cast<uint16_t>(Mem()[off] | Mem()[off + 1] << 8); }
void SetWord(uint16_t off, uint16_t v) {
  Mem()[off] = v & 0xFF;
  Mem()[off + 1] = v >> 8;
}

int Slot(uint16_t off) { return (off - kBufferStart) / 2; }

void EmptyBuffer() {
  SetWord(kBufferHead, kBufferStart);
  SetWord(kBufferTail, kBufferStart);
  Mem()[kBufferCount] = 0;
}

// The buffer's words lie in the memory image, where a program can change them: a head or tail
// that is no slot of the buffer, or a count above 16, empties the buffer.
void CheckBuffer() {
  auto slot = [](uint16_t off) { return off >= kBufferStart && off < kBufferEnd && (off - kBufferStart) % 2 == 0; };
  if (slot(Word(kBufferHead)) && slot(Word(kBufferTail)) && Mem()[kBufferCount] <= 16) return;
  EmptyBuffer();
}
uint16_t Next(uint16_t off) { return off + 2 >= kBufferEnd ? kBufferStart : static_cast<uint16_t>(off + 2); }

bool LineMasked() { return S().devices.interrupt_mask & kKeyboardLine; }

// A key word into the BIOS buffer, with the shift byte it was typed with.
void PushKey(uint16_t key) {
  CheckBuffer();
  const uint16_t tail = Word(kBufferTail);
  SetWord(tail, key);
  K().entry_shift[Slot(tail)] = Mem()[kShiftByte];
  SetWord(kBufferTail, Next(tail));
  ++Mem()[kBufferCount];
}

bool PeekKey(uint16_t* key, uint8_t* shift) {
  CheckBuffer();
  if (Mem()[kBufferCount] == 0) return false;
  const uint16_t head = Word(kBufferHead);
  *key = Word(head);
  *shift = K().entry_shift[Slot(head)];
  return true;
}

// More events than the queue holds only a corrupt state can claim: it starts empty.
uint32_t FifoSize() {
  auto& k = K();
  if (k.fifo_tail - k.fifo_head > machine::kKeyFifoSize) k.fifo_head = k.fifo_tail;
  return k.fifo_tail - k.fifo_head;
}
const machine::KeyEvent& FifoAt(uint32_t i) { return K().fifo[(K().fifo_head + i) % machine::kKeyFifoSize]; }

}  // namespace

void QueueHostEvent(uint8_t kind, uint8_t code, int64_t now_us) {
  auto& k = K();
  if (FifoSize() >= machine::kKeyFifoSize) return;  // a typist 256 events ahead loses the newest
  k.fifo[k.fifo_tail % machine::kKeyFifoSize] = machine::KeyEvent{kind, code};
  ++k.fifo_tail;
  if (kind == hostinput::kTextByte || ModifierBit(code)) return;
  if (kind == hostinput::kKeyDown) {
    k.held = 1;
    k.held_scan = code;
    k.next_repeat_us = sched::AddUs(now_us, kRepeatDelayUs);
  } else if (k.held_scan == code) {
    k.held = 0;
  }
}

int64_t NextRepeatUs() { return K().held ? K().next_repeat_us : INT64_MAX; }

bool Repeat(int64_t now_us) {
  auto& k = K();
  if (!k.held || now_us < k.next_repeat_us) return false;
  k.next_repeat_us = sched::AddUs(now_us, kRepeatIntervalUs);
  // Repeats do not pile up behind a busy program: one waits at a time.
  for (uint32_t i = 0; i < FifoSize(); ++i)
    if (FifoAt(i).kind == hostinput::kKeyDown && FifoAt(i).code == k.held_scan) return false;
  if (FifoSize() >= machine::kKeyFifoSize) return false;
  k.fifo[k.fifo_tail % machine::kKeyFifoSize] = machine::KeyEvent{hostinput::kKeyDown, k.held_scan};
  ++k.fifo_tail;
  return true;
}

void GrantCredit() {
  if (machine::IsOpen() && !LineMasked()) K().admit_credit = 1;
}

bool Admit() {
  auto& k = K();
  if (LineMasked() || !k.admit_credit) return false;
  CheckBuffer();
  while (FifoSize() > 0) {
    const machine::KeyEvent ev = FifoAt(0);
    if (const uint8_t bit = ev.kind == hostinput::kTextByte ? 0 : ModifierBit(ev.code)) {
      uint8_t& shift = Mem()[kShiftByte];
      shift = ev.kind == hostinput::kKeyDown ? (shift | bit) : (shift & ~bit);
      ++k.fifo_head;
      continue;
    }
    if (ev.kind == hostinput::kKeyUp) {
      ++k.fifo_head;
      continue;
    }
    // A key, or a double-byte character as a whole.
    const bool pair = ev.kind == hostinput::kTextByte && IsLeadByte(ev.code) && FifoSize() > 1 &&
                      FifoAt(1).kind == hostinput::kTextByte;
    if (Mem()[kBufferCount] + (pair ? 2 : 1) > 16) return false;
    if (ev.kind == hostinput::kKeyDown) {
      PushKey(static_cast<uint16_t>(ev.code << 8 | Character(ev.code, Mem()[kShiftByte])));
    } else {
      PushKey(ev.code);
      if (pair) PushKey(FifoAt(1).code);
    }
    k.fifo_head += pair ? 2 : 1;
    k.admit_credit = 0;
    return true;
  }
  return false;
}

bool TakeKey(uint16_t* key, uint8_t* shift) {
  if (!PeekKey(key, shift)) return false;
  SetWord(kBufferHead, Next(Word(kBufferHead)));
  --Mem()[kBufferCount];
  return true;
}

void Clear() {
  auto& k = K();
  k.fifo_head = k.fifo_tail;
  k.held = 0;
  k.expansion_len = 0;
  EmptyBuffer();
}

bool Out(uint16_t port, uint8_t v) {
  if (port != kMaskPort) return false;
  auto& d = S().devices;
  const bool was_masked = d.interrupt_mask & kKeyboardLine;
  d.interrupt_mask = v;
  if (v & kKeyboardLine)
    d.keyboard.admit_credit = 0;
  else if (was_masked)
    d.keyboard.admit_credit = 1;
  return true;
}

bool In(uint16_t port, uint8_t* v) {
  if (port != kMaskPort) return false;
  *v = S().devices.interrupt_mask;
  return true;
}

void InitialiseImage(machine::State& s) {
  s.memory[kBufferHead] = kBufferStart & 0xFF;
  s.memory[kBufferHead + 1] = kBufferStart >> 8;
  s.memory[kBufferTail] = kBufferStart & 0xFF;
  s.memory[kBufferTail + 1] = kBufferStart >> 8;
}

}  // namespace keyboard

namespace bios {

uint16_t KeyRead() {
  sched::DeviceRead();
  uint16_t key = 0;
  uint8_t shift = 0;
  return keyboard::TakeKey(&key, &shift) ? key : 0;
}

bool KeySense(uint16_t* key) {
  sched::DeviceRead();
  uint8_t shift = 0;
  return keyboard::PeekKey(key, &shift);
}

uint8_t ShiftState() {
  sched::DeviceRead();
  uint16_t key = 0;
  uint8_t shift = 0;
  return keyboard::PeekKey(&key, &shift) ? shift : keyboard::Mem()[keyboard::kShiftByte];
}

uint16_t KeyboardFeatureCall(uint16_t ax) {
  return ax == 0xB600 ? machine::Get().profile.bios.int1f_ax_after : ax;
}

}  // namespace bios
