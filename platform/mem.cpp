#include "platform/mem.h"

#include "platform/display.h"
#include "platform/machine.h"

namespace mem {
namespace {

enum class Region { kRam, kText, kCgWindow, kPlane, kNone };

// The PC-98 memory map: conventional RAM, text VRAM, the kanji generator's window, the
// four planes (blue, red, green at A8000h-BFFFFh, intensity at E0000h); nothing elsewhere.
inline Region Decode(uint32_t a, int* plane) {
  if (a < 0xA0000) return Region::kRam;
  if (a < 0xA4000) return Region::kText;
  if (a < 0xA5000) return Region::kCgWindow;
  if (a >= 0xA8000 && a < 0xC0000) {
    *plane = static_cast<int>((a - 0xA8000) >> 15);
    return Region::kPlane;
  }
  if (a >= 0xE0000 && a < 0xE8000) {
    *plane = 3;
    return Region::kPlane;
  }
  return Region::kNone;
}

}  // namespace

uint8_t ReadLinear8(uint32_t a) {
  a &= 0xFFFFF;
  int plane = 0;
  auto& s = machine::Get();
  switch (Decode(a, &plane)) {
    case Region::kRam:
    case Region::kText:
    case Region::kPlane:
      return s.memory[a];
    case Region::kCgWindow:
      return display::CgWindowRead(a - 0xA4000);
    case Region::kNone:
      break;
  }
  return 0xFF;
}

void WriteLinear8(uint32_t a, uint8_t v) {
  a &= 0xFFFFF;
  int plane = 0;
  auto& s = machine::Get();
  switch (Decode(a, &plane)) {
    case Region::kRam:
      s.memory[a] = v;
      return;
    case Region::kText:
      display::TextWrite(a - 0xA0000, v);
      return;
    case Region::kPlane:
      display::PlaneWrite(a & (kPlaneBytes - 1), plane, v);
      return;
    case Region::kCgWindow:  // the user-defined characters' RAM is not modelled
    case Region::kNone:
      return;
  }
}

uint8_t Read8(uint16_t seg, uint16_t off) { return ReadLinear8(Linear(seg, off)); }

uint16_t Read16(uint16_t seg, uint16_t off) {
  return static_cast<uint16_t>(Read8(seg, off) | Read8(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void Write8(uint16_t seg, uint16_t off, uint8_t v) { WriteLinear8(Linear(seg, off), v); }

void Write16(uint16_t seg, uint16_t off, uint16_t v) {
  Write8(seg, off, v & 0xFF);
  Write8(seg, static_cast<uint16_t>(off + 1), v >> 8);
}

}  // namespace mem
