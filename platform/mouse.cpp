/*
 * Turns host pointer events into a position and button state kept in the shared machine state, and
 * reports changes to the program's handler. Events enter through ApplyHostEvent, which scales
 * relative motion and passes the result to MoveTo or Button. These store the new state before
 * CallHandler runs, so the handler gets current values. Reset replaces the whole state, so a
 * handler or ratio must be set after it.
 */
#include "platform/mouse.h"

#include <algorithm>

#include "platform/compose.h"
#include "platform/machine.h"
#include "platform/scheduler.h"

namespace mouse {
namespace {

constexpr int16_t kDefaultRatio = 8;

machine::MouseState& M() { return machine::Get().devices.mouse; }

// Pixels that motion of mickeys makes at ratio (mickeys per 8 pixels); the rest carries over.
int Scale(int mickeys, int16_t ratio, int32_t* rest) {
  const int r = ratio > 0 ? ratio : kDefaultRatio;
  // The rest comes from the shared state: one beyond a ratio's worth counts as none.
  const int64_t kept = *rest > -r && *rest < r ? *rest : 0;
  // At ratio 16, 5 mickeys make 40 / 16 = 2 pixels with 8 left over; the next 5 make 48 / 16 = 3
  // with none left.
  const int64_t total = kept + int64_t{mickeys} * 8;
  *rest = static_cast<int32_t>(total % r);
  return static_cast<int>(total / r);
}

void CallHandler(uint16_t condition) {
  const auto& m = M();
  if (!(m.event_mask & condition)) return;
  ivt::HostProc proc = ivt::ResolveThunk(ivt::FarPtr{m.handler_off, m.handler_seg});
  if (!proc) return;  // none, or a token that another program left
  cpu::Regs r;
  r.ax = condition;
  r.bx = m.buttons;
  r.cx = static_cast<uint16_t>(m.x);
  r.dx = static_cast<uint16_t>(m.y);
  proc(r);
}

void MoveTo(int x, int y) {
  auto& m = M();
  x = std::clamp(x, 0, display::kScreenWidth - 1);
  y = std::clamp(y, 0, display::kScreenHeight - 1);
  // Motion against the screen edge changes nothing after clamping, so it causes no handler call.
  if (x == m.x && y == m.y) return;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  CallHandler(kMoved);
}

void Button(uint16_t held, uint16_t condition, bool down) {
  auto& m = M();
  // A press of a button already held, or a release of one already up, is dropped without a call.
  if (((m.buttons & held) != 0) == down) return;
  m.buttons = static_cast<uint16_t>(down ? (m.buttons | held) : (m.buttons & ~held));
  CallHandler(condition);
}

}  // namespace

Registers Reset() {
  auto& m = M();
  m = machine::MouseState{};
  m.x = display::kScreenWidth / 2;
  m.y = display::kScreenHeight / 2;
  m.ratio_x = m.ratio_y = kDefaultRatio;
  m.cursor_level = -1;
  return Registers{0xFFFF, 2, 0, 0};
}

void HideCursor() { --M().cursor_level; }

Registers GetState() {
  // Lets due host events reach ApplyHostEvent first, so a program that polls in a loop sees the
  // pointer move.
  sched::DeviceRead();
  const auto& m = M();
  return Registers{0xFFFF, m.buttons, static_cast<uint16_t>(m.x), static_cast<uint16_t>(m.y)};
}

void SetHandler(uint16_t mask, ivt::FarPtr handler) {
  auto& m = M();
  m.event_mask = mask;
  m.handler_off = handler.off;
  m.handler_seg = handler.seg;
}

void SetMickeyRatio(int16_t h, int16_t v) {
  auto& m = M();
  m.ratio_x = h;
  m.ratio_y = v;
  // The rests were counted against the old ratios and mean nothing under the new ones.
  m.rest_x = m.rest_y = 0;
}

void ApplyHostEvent(const hostinput::Event& e) {
  auto& m = M();
  switch (e.kind) {
    case hostinput::kMouseMove:
      MoveTo(e.x, e.y);
      break;
    case hostinput::kMouseMotion: {
      // Both axes are scaled before the single MoveTo, so diagonal motion calls the handler once.
      const int dx = Scale(e.x, m.ratio_x, &m.rest_x);
      const int dy = Scale(e.y, m.ratio_y, &m.rest_y);
      MoveTo(m.x + dx, m.y + dy);
      break;
    }
    case hostinput::kButtonDown:
    case hostinput::kButtonUp: {
      const bool down = e.kind == hostinput::kButtonDown;
      if (e.code == 0)
        Button(kLeftHeld, down ? kLeftPressed : kLeftReleased, down);
      else
        Button(kRightHeld, down ? kRightPressed : kRightReleased, down);
      break;
    }
    default:
      break;
  }
}

}  // namespace mouse
