// The mouse driver (INT 33h) over the host's pointer. Positions are screen pixels clamped to
// 640x400. The handler set with function 0Ch is called at safe points, with interrupts
// disabled, once per condition: AX the condition bit, BX the buttons (low byte left held,
// high byte right held), CX x, DX y.
#pragma once
#include <cstdint>

#include "platform/host_input.h"
#include "platform/ivt.h"

namespace mouse {

inline constexpr uint16_t kMoved = 0x01, kLeftPressed = 0x02, kLeftReleased = 0x04,
                          kRightPressed = 0x08, kRightReleased = 0x10;
inline constexpr uint16_t kLeftHeld = 0x0001, kRightHeld = 0x0100;

struct Registers {
  uint16_t ax, bx, cx, dx;
};

// INT 33h 00h: resets the driver (centred pointer, ratio 8, no handler, cursor hidden);
// answers AX = FFFFh (installed) and BX = 2 buttons.
Registers Reset();
// INT 33h 02h: hides the driver's own cursor.
void HideCursor();
// INT 33h 03h: AX = FFFFh, BX buttons, CX x, DX y.
Registers GetState();
// INT 33h 0Ch: CX = condition mask, ES:DX = handler (mask 0 removes it).
void SetHandler(uint16_t mask, ivt::FarPtr handler);
// INT 33h 0Fh: CX, DX = mickeys per 8 pixels; 0 or less is the default of 8.
void SetMickeyRatio(int16_t h, int16_t v);

// Inside the platform: a host pointer event reaches the driver.
void ApplyHostEvent(const hostinput::Event& e);

}  // namespace mouse
