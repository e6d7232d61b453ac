// What a front end hands to the machine: key and mouse events from the host, and in virtual
// time the script's horizon. One front end writes, the running program reads; both live in
// the shared machine state, so the events outlive a program run that ends before it reads them.
//
// Real time (window front end): events enter with due 0 and are taken as soon as the program
// reaches a safe point or a wait.
// Virtual time (headless driver): every event carries the machine time at which it is due; the
// driver also moves the horizon, the machine time up to which the clock may run (it starts at
// the time that clock::UseVirtualTime gives). Due times and the horizon are on the run's
// virtual clock, which clock::NowUs() answers until the program sets the DOS time. The program's
// waits move the clock to the earliest due item (timer expiry or event) that lies within the
// horizon; when nothing is due within it, the program is idle: it raises the idle flag and
// sleeps until the driver adds events or moves the horizon. The driver takes a screenshot when
// the program is idle and every event up to the horizon has been taken.
//
// A program counts as attached from AttachProgram to DetachProgram (the command interpreter
// brackets each program run with them); with none attached nothing takes events, so a
// screenshot needs no wait.
#pragma once
#include <atomic>
#include <cstdint>

namespace hostinput {

enum Kind : uint8_t {
  kKeyDown = 1,     // code: PC-98 scan code (00h-7Fh); SHIFT 70h, CAPS 71h, KANA 72h, GRPH 73h, CTRL 74h
  kKeyUp = 2,       // code: PC-98 scan code
  kTextByte = 3,    // code: one byte of Shift-JIS text from the host's input method
  kMouseMove = 4,   // x, y: absolute position in screen pixels
  kMouseMotion = 5, // x, y: relative motion in mickeys (the pointer captured in relative mode)
  kButtonDown = 6,  // code: 0 left, 1 right
  kButtonUp = 7,
};

struct Event {
  int64_t due_us;   // machine time at which it is due; 0 in real time
  uint8_t kind;
  uint8_t code;
  int16_t x, y;
};

inline constexpr uint32_t kQueueSize = 1024;  // a power of two

struct Queue {
  std::atomic<uint32_t> head;  // next slot the program reads
  std::atomic<uint32_t> tail;  // next slot the front end writes
  Event slots[kQueueSize];
  std::atomic<int64_t> horizon_us;   // virtual time: the clock may run up to here
  std::atomic<uint32_t> wake_seq;    // bumped by every push and horizon move; the program sleeps on it
  std::atomic<uint32_t> idle;        // virtual time: the program waits with nothing due; a futex word
  std::atomic<uint32_t> program_waiting;
  std::atomic<uint32_t> driver_waiting;
  std::atomic<uint32_t> attached;    // program runs attached now
};

// Front end side. Push answers false when the queue is full (the event is dropped).
bool Push(const Event& e);
void MoveHorizon(int64_t horizon_us);
// Wakes the program from its wait for input, so that it looks at the machine again.
void WakeProgram();
// Blocks until no program is attached, or the program is idle and has taken every event, or
// timeout_ms passed.
bool WaitUntilIdle(int timeout_ms);
// Whether a program is attached; with none, nothing will take events or become idle.
bool ProgramAttached();

// Program side.
const Event* Peek();  // the oldest event not taken, or null
void Pop();
// Read before looking at the queue and the horizon; WaitForInput then misses nothing.
uint32_t WakeSeq();
// Sleeps until an event was pushed or the horizon moved since seen, or timeout_us passed
// (-1: no limit).
void WaitForInput(uint32_t seen, int64_t timeout_us);
void SetIdle(bool idle);
void AttachProgram();
void DetachProgram();
// The attachments left by a run that ended, all but keep (which its replacement takes over).
void DetachAllBut(uint32_t keep);

// Host entry, before the first program of a run: no event, no program attached, not idle.
void Clear();

}  // namespace hostinput
