/*
 * Wraps the keyboard, function key and mouse calls, and passes mouse events and timer expiries
 * from interrupt level to the program. MouseEventCallback advances the ring's write index and
 * ReadMouseEvent its read index. The first AddTimer arms the interval timer; TimerTick then counts
 * the entries down and arms it again until none is active, while TakeExpiredTimer collects those
 * that reached 0.
 */
#include "core/device_layer.h"

#include "core/interrupts_off.h"
#include "core/main_loop.h"
#include "platform/dos_keyboard.h"
#include "platform/function_keys.h"
#include "platform/interval_timer.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

struct MouseEvent {
  uint16_t mask;
  uint16_t buttons;
  int16_t x, y;
};

// 64 slots of which at most 32 are queued, so the write index never reaches the read index.
constexpr uint16_t kRingSlots = 64;
constexpr uint16_t kRingLimit = 32;

struct MouseRing {
  std::array<MouseEvent, kRingSlots> slots;
  uint16_t write;
  uint16_t read;
  uint16_t pending_move;  // 0 or 1: an unread pure move is in the ring
};

// A countdown of 0 means expired and stays so until the expiry is taken, so periods missed
// meanwhile do not pile up.
struct TimerEntry {
  uint16_t in_use;
  int32_t target;
  uint16_t id;
  uint16_t reload;
  uint16_t countdown;
};

constexpr uint16_t kTimerSlots = 16;
constexpr uint16_t kTickCount = 10;  // the interval timer counts 10 ms units

struct TimerTable {
  std::array<TimerEntry, kTimerSlots> entries;
  uint16_t active;
  uint16_t scan;
  uint16_t stopped;
  bool interval_running;  // the interval timer is armed by TimerTick or AddTimer
};

MouseRing g_ring{};
TimerTable g_timers{};
FunctionKeyTable g_saved_keys{};

uint16_t NextRingSlot(uint16_t i) { return static_cast<uint16_t>((i + 1) % kRingSlots); }

void StartIntervalTimer() {
  g_timers.interval_running = true;
  bios::SetIntervalTimer(kTickCount, ivt::MakeThunk(&TimerTick));
}

void SetKeyboardLineMasked(bool masked) {
  // The mask is read, changed and written back; an interrupt handler changing it in between would
  // have its change lost.
  InterruptsOff off;
  const uint8_t mask = io::In(keyboard::kMaskPort);
  io::Out(keyboard::kMaskPort, masked ? static_cast<uint8_t>(mask | keyboard::kKeyboardLine)
                                      : static_cast<uint8_t>(mask & ~keyboard::kKeyboardLine));
}

constexpr uint8_t kEsc = 0x1B;
constexpr int kFunctionKeys = 10;
constexpr int kEditingKeys = 10;  // ROLL UP to HELP; SHIFT+HOME/CLR stays empty

FunctionKeyTable BuildShellFunctionKeys() {
  FunctionKeyTable t{};
  for (int i = 0; i < kFunctionKeys; ++i) {
    const auto second = static_cast<uint8_t>(0xEB + i);
    // The same two bytes serve all three states, so telling SHIFT+F1 from F1 takes GetShiftState.
    for (int state : {bios::kFkPlain, bios::kFkShift, bios::kFkCtrl}) {
      t[state + i * bios::kFkEntry] = kEsc;
      t[state + i * bios::kFkEntry + 1] = second;
    }
  }
  for (int i = 0; i < kEditingKeys; ++i) {
    t[bios::kFkEdit + i * bios::kFkEditEntry] = kEsc;
    t[bios::kFkEdit + i * bios::kFkEditEntry + 1] = static_cast<uint8_t>(0xF5 + i);
  }
  return t;
}

}  // namespace

uint16_t ReadKey() {
  uint16_t key = 0;
  if (!bios::KeySense(&key)) return 0;
  key = bios::KeyRead();
  const auto character = static_cast<uint16_t>(key & 0x00FF);
  // The low byte is the character and the high byte the scan code: 1C0Dh gives 000Dh, while 3B00h
  // has no character and stays 3B00h.
  return character ? character : static_cast<uint16_t>(key & 0xFF00);
}

uint8_t ConsoleReadKey() {
  uint8_t c = 0;
  return dos::DirectConsoleInput(&c) ? c : 0;
}

uint8_t GetShiftState() { return bios::ShiftState(); }

void EnableKeyboardIrq() { SetKeyboardLineMasked(false); }
void DisableKeyboardIrq() { SetKeyboardLineMasked(true); }

bool GetFunctionKeys(uint16_t selector, uint8_t* buffer) { return bios::GetFunctionKeys(selector, buffer); }
bool SetFunctionKeys(uint16_t selector, const uint8_t* table) { return bios::SetFunctionKeys(selector, table); }
void BeginShellKeyMode() { bios::SetFunctionKeyMode(0); }
void EndShellKeyMode() { bios::SetFunctionKeyMode(1); }

const FunctionKeyTable& ShellFunctionKeys() {
  static const FunctionKeyTable table = BuildShellFunctionKeys();
  return table;
}

void InstallFunctionKeys() {
  // Must come before the shell's table goes in. A second install without a restore would save the
  // shell's table over the system's.
  GetFunctionKeys(kAllKeysSelector, g_saved_keys.data());
  SetFunctionKeys(kAllKeysSelector, ShellFunctionKeys().data());
  BeginShellKeyMode();
}

void RestoreFunctionKeys() {
  SetFunctionKeys(kAllKeysSelector, g_saved_keys.data());
  EndShellKeyMode();
}

void SetMickeyRatio(int16_t h, int16_t v) { mouse::SetMickeyRatio(h, v); }
void HideMouseCursor() { mouse::HideCursor(); }

void GetMouseState(MouseState* state) {
  const mouse::Registers r = mouse::GetState();
  *state = MouseState{r.ax, r.bx, static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
}

void InstallMouseHandler() {
  InterruptsOff off;
  g_ring.write = g_ring.read = 0;
  // A move counted as pending in an emptied ring would hold back every later move.
  g_ring.pending_move = 0;
  // 1Fh is the sum of the five condition bits, 01h to 10h.
  mouse::SetHandler(0x1F, ivt::MakeThunk(&MouseEventCallback));
}

void RemoveMouseHandler() { mouse::SetHandler(0, ivt::MakeThunk(&MouseEventCallback)); }

void MouseEventCallback(cpu::Regs& r) {
  MouseEvent& slot = g_ring.slots[g_ring.write];
  slot = MouseEvent{r.ax, r.bx, static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
  const bool move = r.ax == kMouseMoved;
  // A second move is not committed: the slot is overwritten by the next event.
  if (move && g_ring.pending_move) return;
  // A full ring drops the event. Only a move that entered the ring counts as pending, or a
  // dropped one would hold back every later move.
  const auto queued = static_cast<uint16_t>((g_ring.write + kRingSlots - g_ring.read) % kRingSlots);
  if (queued >= kRingLimit) return;
  // A queued button event clears the mark, so a move after it gets its own slot and the order of
  // press and move is kept.
  g_ring.pending_move = move ? 1 : 0;
  g_ring.write = NextRingSlot(g_ring.write);
}

uint16_t ReadMouseEvent(uint16_t* buttons, int16_t* x, int16_t* y) {
  InterruptsOff off;
  if (g_ring.read == g_ring.write) return 0;
  const MouseEvent& e = g_ring.slots[g_ring.read];
  *buttons = e.buttons;
  *x = e.x;
  *y = e.y;
  // With a move and then a press queued, the mark is already 0 when the move is read; a bare
  // decrement would wrap to 65,535 and hold back later moves.
  if (e.mask == kMouseMoved && g_ring.pending_move) --g_ring.pending_move;
  g_ring.read = NextRingSlot(g_ring.read);
  return e.mask;
}

int32_t AddTimer(int32_t target, uint16_t id, uint16_t ticks) {
  InterruptsOff off;
  for (TimerEntry& e : g_timers.entries) {
    if (e.in_use) continue;
    e = TimerEntry{1, target, id, ticks, ticks};
    // Later timers join the running tick partway, so one of 3 ticks may expire after little more
    // than 200 ms.
    if (++g_timers.active == 1) StartIntervalTimer();
    return 0;
  }
  return -1;
}

void RemoveTimer(int32_t target, uint16_t id) {
  InterruptsOff off;
  for (TimerEntry& e : g_timers.entries) {
    if (!e.in_use || e.target != target || e.id != id) continue;
    e.in_use = 0;
    // The interval timer is left armed; a tick that finds no active timer ends it.
    --g_timers.active;
  }
}

int32_t TakeExpiredTimer(int32_t* target, uint16_t* id) {
  InterruptsOff off;
  uint16_t seen = 0;
  for (uint16_t n = 0; n < kTimerSlots && seen < g_timers.active; ++n) {
    const auto slot = static_cast<uint16_t>((g_timers.scan + n) % kTimerSlots);
    TimerEntry& e = g_timers.entries[slot];
    if (!e.in_use) continue;
    ++seen;
    if (e.countdown != 0) continue;
    *target = e.target;
    *id = e.id;
    e.countdown = e.reload;
    // The next search starts behind this slot. With slots 0 and 5 expired and scan at 0, the calls
    // give 0, then 5, even if slot 0 expires again in between.
    g_timers.scan = static_cast<uint16_t>((slot + 1) % kTimerSlots);
    return -1;
  }
  return 0;
}

void PutBackExpiredTimer(int32_t target, uint16_t id) {
  InterruptsOff off;
  // The slot last handed out lies just before scan, with 0 wrapping to 15. The match below drops
  // the request if that timer has since been removed.
  const auto slot = static_cast<uint16_t>((g_timers.scan + kTimerSlots - 1) % kTimerSlots);
  TimerEntry& e = g_timers.entries[slot];
  if (!e.in_use || e.target != target || e.id != id) return;
  e.countdown = 0;
  g_timers.scan = slot;
}

void StopAllTimers() {
  // The flags are saved by hand because the wait in the middle needs interrupts on for the tick to
  // arrive.
  const uint16_t flags = cpu::SaveFlags();
  cpu::Cli();
  if (g_timers.active != 0) {
    // The entries are freed as well: a stopped timer must neither count down nor come back.
    for (TimerEntry& e : g_timers.entries) e.in_use = 0;
    g_timers.active = 0;
    // Cleared before interrupts come on, so that the wait sees the coming tick's mark and not an
    // old one.
    g_timers.stopped = 0;
    cpu::Sti();
    // Only a tick of ours can end the wait; without one pending it would never come.
    const ivt::FarPtr tick = ivt::MakeThunk(&TimerTick);
    while (!g_timers.stopped && g_timers.interval_running && ivt::GetVector(0x07) == tick) cpu::Halt();
    cpu::Cli();
  }
  cpu::RestoreFlags(flags);
}

void TimerTick(cpu::Regs&) {
  if (g_timers.active == 0) {
    g_timers.stopped = 1;
    g_timers.interval_running = false;
    return;
  }
  uint16_t seen = 0;
  for (TimerEntry& e : g_timers.entries) {
    if (seen == g_timers.active) break;
    if (!e.in_use) continue;
    ++seen;
    if (e.countdown != 0) --e.countdown;
  }
  StartIntervalTimer();
}

void ConnectDeviceLayerToMainLoop() {
  // The four are matched by position and share one signature, so exchanging two would still
  // compile.
  SetLoopDeviceCalls({InstallMouseHandler, HideMouseCursor, RemoveMouseHandler, StopAllTimers});
}

// Resets memory alone: the mouse driver and the interval timer keep their settings.
void ResetDeviceLayer() {
  g_ring = MouseRing{};
  g_timers = TimerTable{};
  g_saved_keys = FunctionKeyTable{};
}
