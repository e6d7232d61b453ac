// The keyboard, its BIOS (INT 18h 00h-02h) and its line at the interrupt controller (port 02h
// bit 1). Key codes are the scan code in the high byte and the character in the low byte.
// Typed keys queue in order; each unmask of the keyboard line, and each wait while it is
// unmasked, lets at most one key into the 16-entry BIOS buffer, with the modifier events typed
// before it, so that nothing typed while a program is busy is lost or loses its modifiers.
// CAPS and KANA are locking keys: down while locked. The keyboard repeats a held key itself.
#pragma once
#include <cstdint>

namespace machine {
struct State;
}

namespace bios {

// Bits of the shift byte (INT 18h 02h).
inline constexpr uint8_t kShiftShift = 0x01;
inline constexpr uint8_t kShiftCaps = 0x02;
inline constexpr uint8_t kShiftKana = 0x04;
inline constexpr uint8_t kShiftGrph = 0x08;
inline constexpr uint8_t kShiftCtrl = 0x10;

// INT 18h 00h: takes the key at the head of the BIOS buffer; 0 when it is empty (no wait).
uint16_t KeyRead();
// INT 18h 01h: BH = 1 and the key at the head in *key when one waits; the key stays.
bool KeySense(uint16_t* key);
// INT 18h 02h: the shift byte recorded with the key at the head of the buffer, or the state
// after the last admitted event when the buffer is empty.
uint8_t ShiftState();
// INT 1Fh: AX after the keyboard-feature call with AX (B600h asks for the features).
uint16_t KeyboardFeatureCall(uint16_t ax);

}  // namespace bios

// Inside the platform: the host side of the keyboard.
namespace keyboard {

inline constexpr uint8_t kMaskPort = 0x02;      // master interrupt controller's mask register
inline constexpr uint8_t kKeyboardLine = 0x02;  // its bit for the keyboard

// BIOS work-area offsets in segment 0000h.
inline constexpr uint16_t kBufferStart = 0x0502;  // 16 key words
inline constexpr uint16_t kBufferEnd = 0x0522;
inline constexpr uint16_t kBufferHead = 0x0524;   // offset of the next word to read
inline constexpr uint16_t kBufferTail = 0x0526;   // offset of the next free word
inline constexpr uint16_t kBufferCount = 0x0528;
inline constexpr uint16_t kShiftByte = 0x053A;

// Scan codes of keys that the platform itself looks at.
inline constexpr uint8_t kScanShift = 0x70, kScanCaps = 0x71, kScanKana = 0x72, kScanGrph = 0x73,
                         kScanCtrl = 0x74;

// The keyboard's own repeat of a held key: after the delay, at the interval.
inline constexpr int64_t kRepeatDelayUs = 500000;
inline constexpr int64_t kRepeatIntervalUs = 50000;

// A host key event (hostinput kKeyDown, kKeyUp or kTextByte) joins the keyboard's queue at
// now_us (the scheduler's clock).
void QueueHostEvent(uint8_t kind, uint8_t code, int64_t now_us);
// When the held key repeats next, or INT64_MAX with none held.
int64_t NextRepeatUs();
// Queues the repeat of the held key when it is due and the last one has been admitted;
// answers whether it did.
bool Repeat(int64_t now_us);
// A wait lets one key in while the line is unmasked.
void GrantCredit();
// Admits the next queued key when the line is unmasked and a credit is there; answers true
// when a key entered the BIOS buffer (an interrupt).
bool Admit();
// Takes the key at the head of the BIOS buffer with the shift byte recorded with it.
bool TakeKey(uint16_t* key, uint8_t* shift);

// Empties the key queue and the BIOS buffer and lets go of the held key, as a power-on does.
void Clear();

bool Out(uint16_t port, uint8_t v);
bool In(uint16_t port, uint8_t* v);

void InitialiseImage(machine::State& s);

}  // namespace keyboard
