// The device layer: keys through the keyboard BIOS and DOS, the keyboard line, the function
// keys of the DOS extension, the mouse driver with a ring of its events, and sixteen software
// timers counted down every 100 ms by the interval timer. The ring and the timer table are
// filled at interrupt level; every routine here that touches them from the program disables
// interrupts around the access and restores the flag afterwards.
#pragma once
#include <array>
#include <cstdint>

#include "platform/cpu.h"

// Keyboard.

// The waiting key without waiting: 0 with none, else its character code, or its scan code
// * 256 when the character code is 0 (INT 18h 01h, then 00h).
uint16_t ReadKey();
// The next byte of DOS direct console input, 0 when none waits (INT 21h 06h DL=FFh).
uint8_t ConsoleReadKey();
// The BIOS shift byte (INT 18h 02h): bit 0 SHIFT, bit 3 GRPH, bit 4 CTRL.
uint8_t GetShiftState();
// Unmask / mask the keyboard line at the interrupt controller (port 02h bit 1).
void EnableKeyboardIrq();
void DisableKeyboardIrq();

// Function keys (INT DCh).

inline constexpr uint16_t kAllKeysSelector = 0x00FF;
inline constexpr int kFunctionKeyTableSize = 786;
using FunctionKeyTable = std::array<uint8_t, kFunctionKeyTableSize>;

bool GetFunctionKeys(uint16_t selector, uint8_t* buffer);     // INT DCh 0Ch
bool SetFunctionKeys(uint16_t selector, const uint8_t* table);  // INT DCh 0Dh
void BeginShellKeyMode();                                     // INT DCh 0Fh, AX = 0
void EndShellKeyMode();                                       // INT DCh 0Fh, AX = 1
// The shell's own table: F1-F10 give ESC EBh-F4h plain, with SHIFT and with CTRL; ROLL UP
// to HELP give ESC F5h-FEh; VF1-VF5 and SHIFT+HOME/CLR give nothing.
const FunctionKeyTable& ShellFunctionKeys();
// Saves the system's table, installs the shell's and begins the shell's key mode.
void InstallFunctionKeys();
// Puts the saved table back and ends the shell's key mode.
void RestoreFunctionKeys();

// Mouse driver (INT 33h).

// Condition bits of a mouse event.
inline constexpr uint16_t kMouseMoved = 0x01, kLeftPressed = 0x02, kLeftReleased = 0x04,
                          kRightPressed = 0x08, kRightReleased = 0x10;

struct MouseState {
  uint16_t status;
  uint16_t buttons;  // low byte non-zero: left held; high byte non-zero: right held
  int16_t x, y;
};

void SetMickeyRatio(int16_t h, int16_t v);  // INT 33h 0Fh
void HideMouseCursor();                     // INT 33h 02h
void GetMouseState(MouseState* state);      // INT 33h 03h: AX, BX, CX, DX
// Empties the ring and has the driver call MouseEventCallback for all five conditions.
void InstallMouseHandler();
void RemoveMouseHandler();
// The oldest event of the ring: its condition mask with buttons and position, or 0 when the
// ring is empty (the outputs are then untouched).
uint16_t ReadMouseEvent(uint16_t* buttons, int16_t* x, int16_t* y);
// The driver's handler, at interrupt level: AX condition, BX buttons, CX x, DX y.
void MouseEventCallback(cpu::Regs& r);

// Software timers, in ticks of 100 ms.

// 0, or -1 when all sixteen are in use.
int32_t AddTimer(int32_t target, uint16_t id, uint16_t ticks);
// Removes every timer with this target and id.
void RemoveTimer(int32_t target, uint16_t id);
// -1 with the target and id of an expired timer, which starts its period again; 0 when none
// has expired. Expired timers are handed out one per call in turn.
int32_t TakeExpiredTimer(int32_t* target, uint16_t* id);
// Hands back the expiry just taken of that timer: it counts as expired again, first in turn,
// until it is taken again, removed or stopped.
void PutBackExpiredTimer(int32_t target, uint16_t id);
// Removes every timer and returns once the interval timer has stopped.
void StopAllTimers();
// The interval-timer routine in vector 07h, every 100 ms while a timer is active.
void TimerTick(cpu::Regs& r);

// The main loop's start and clean-up use the mouse handler, the driver's cursor and the
// timers of this layer.
void ConnectDeviceLayerToMainLoop();

// The ring, the timers and the saved function keys as a program starts (tests).
void ResetDeviceLayer();
