// Devices other than the display, kept in the shared machine state:
// clock and scheduler, keyboard, mouse, interval timer, beeper, interrupt mask, reset.
#pragma once
#include <atomic>
#include <cstdint>

namespace machine {

struct State;

inline constexpr uint32_t kKeyFifoSize = 256;          // a power of two
inline constexpr uint32_t kFunctionKeyTableSize = 786;  // INT DCh selector FFh
inline constexpr uint32_t kBeeperLogSize = 256;         // a power of two

// A host key event that waits for the keyboard line: hostinput kind and code.
struct KeyEvent {
  uint8_t kind;
  uint8_t code;
};

struct KeyboardState {
  // Key and modifier events in typing order, not yet admitted into the BIOS buffer.
  KeyEvent fifo[kKeyFifoSize];
  uint32_t fifo_head;
  uint32_t fifo_tail;
  // The shift byte recorded with each of the 16 BIOS buffer entries, by slot.
  uint8_t entry_shift[16];
  // Set by an unmask of the keyboard line and by a wait: lets one key in.
  uint8_t admit_credit;
  // The key held down, which the keyboard repeats, and when it repeats next (scheduler clock).
  uint8_t held;
  uint8_t held_scan;
  int64_t next_repeat_us;
  // The DOS extension's function-key table and mode (INT DCh 0Ch, 0Dh, 0Fh).
  uint8_t function_keys[kFunctionKeyTableSize];
  uint8_t function_key_mode;
  // Console bytes of the key that DOS is expanding, not yet read.
  uint8_t expansion[16];
  uint8_t expansion_pos;
  uint8_t expansion_len;
};

struct MouseState {
  int16_t x, y;               // 0-639, 0-399
  uint16_t buttons;           // low byte left held, high byte right held
  int16_t ratio_x, ratio_y;   // mickeys per 8 pixels; 0 or less means 8
  int32_t rest_x, rest_y;     // motion not yet worth a pixel, in mickeys x 8
  uint16_t event_mask;        // INT 33h 0Ch
  uint16_t handler_off, handler_seg;
  int16_t cursor_level;       // the driver's own cursor: shown at 0, hidden below
};

struct TimerState {
  uint8_t armed;              // INT 1Ch 02h: one expiry pending
  int64_t due_us;             // on the scheduler's clock
};

// One change of the beeper: switched on or off, or a new counter value.
struct Tone {
  int64_t at_us;              // machine time
  uint16_t divisor;           // counter value; the pitch is the input clock / divisor
  uint8_t on;
};

struct BeeperState {
  std::atomic<uint32_t> on;       // read by the audio thread of the window front end
  std::atomic<uint32_t> divisor;
  uint8_t high_next;              // port 3FDBh takes the low byte, then the high byte
  uint8_t low;
  Tone log[kBeeperLogSize];
  std::atomic<uint32_t> log_count;  // tones written so far; entry n is log[n % size]
};

struct DeviceState {
  uint8_t clock_virtual;      // 1: the machine clock moves only at waits and modelled costs
  int64_t virtual_offset_us;  // virtual time: the DOS clock setting over the scheduler's clock
  uint8_t interrupt_mask;     // port 02h; bit 1 masks the keyboard
  uint8_t system_port;        // port C bits as set through port 37h
  uint8_t reset_requested;    // the last program ended by a machine reset
  std::atomic<uint32_t> reset_button;  // pressed in the window; the next safe point resets
  KeyboardState keyboard;
  MouseState mouse;
  TimerState timer;
  BeeperState beeper;
};

// Writes what the devices need into a new machine's memory image.
void InitialiseDevices(State& s);

}  // namespace machine
