/*
 * Sends each access in the 1 MB address space to the memory image or to the display code,
 * according to the region that Decode finds for its address. Byte and word calls turn segment and
 * offset into a linear address and end in ReadLinear8 or WriteLinear8. Fill and Copy ask
 * SpanRegion whether a whole span stays in one region and then pass it on in bulk. When it does
 * not, or the display declines the bulk call, they go byte by byte through the same single
 * accesses.
 */
#include "platform/mem.h"

#include <cstring>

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
  // A plane is 8000h bytes long, so the shift gives its index: B8000h - A8000h = 10000h, and
  // 10000h >> 15 = 2, green.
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

// The region of a span of count bytes from seg:off, or kNone where the span wraps its
// segment or leaves the region (or plane) it starts in.
Region SpanRegion(uint16_t seg, uint16_t off, uint32_t count, uint32_t* first, int* plane) {
  // Decode sets a plane only for plane addresses, so this and the caller's *plane must both start
  // at 0 for the comparison below to hold in other regions.
  int last_plane = 0;
  *first = Linear(seg, off);
  // A span may end exactly at the segment's end: FFF0h + 10h passes, FFF0h + 11h does not.
  if (count == 0 || off + count > 0x10000) return Region::kNone;
  const Region r = Decode(*first, plane);
  const uint32_t last = Linear(seg, static_cast<uint16_t>(off + count - 1));
  // The first three planes adjoin, so the region alone is not enough: two bytes from A800:7FFF
  // start in plane 0 and end in plane 1.
  if (last < *first || Decode(last, &last_plane) != r || last_plane != *plane) return Region::kNone;
  return r;
}

}  // namespace

void Fill(uint16_t seg, uint16_t off, uint32_t count, uint8_t v) {
  uint32_t a = 0;
  int plane = 0;
  switch (SpanRegion(seg, off, count, &a, &plane)) {
    case Region::kRam:
      std::memset(machine::Get().memory + a, v, count);
      return;
    case Region::kText:
      if (display::TextFill(a - 0xA0000, count, v)) return;
      break;
    case Region::kPlane:
      // Plane bases are multiples of 8000h, so the mask leaves the offset in the plane: B8123h
      // gives 0123h.
      display::PlaneFill(a & (kPlaneBytes - 1), plane, count, v);
      return;
    case Region::kCgWindow:
    case Region::kNone:
      break;
  }
  for (uint32_t i = 0; i < count; ++i) Write8(seg, static_cast<uint16_t>(off + i), v);
}

void Copy(uint16_t seg, uint16_t dst, uint16_t src, uint32_t count) {
  uint32_t d = 0, s = 0;
  int dst_plane = 0, src_plane = 0;
  const Region r = SpanRegion(seg, dst, count, &d, &dst_plane);
  if (r == SpanRegion(seg, src, count, &s, &src_plane) && dst_plane == src_plane) {
    switch (r) {
      case Region::kRam:
        std::memmove(machine::Get().memory + d, machine::Get().memory + s, count);
        return;
      case Region::kText:
        if (display::TextMove(d - 0xA0000, s - 0xA0000, count)) return;
        break;
      case Region::kPlane:
        if (display::PlaneMove(d & (kPlaneBytes - 1), s & (kPlaneBytes - 1), dst_plane, count)) return;
        break;
      case Region::kCgWindow:
      case Region::kNone:
        break;
    }
  }
  // With src 0, dst 1 and count 3, going backwards moves bytes 2, 1, 0; going forwards would
  // spread byte 0 over the whole target.
  const bool backwards = dst > src;
  for (uint32_t n = 0; n < count; ++n) {
    const auto i = static_cast<uint16_t>(backwards ? count - 1 - n : n);
    Write8(seg, static_cast<uint16_t>(dst + i), Read8(seg, static_cast<uint16_t>(src + i)));
  }
}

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
  // The offset wraps within the segment: a word at FFFFh takes its high byte from offset 0.
  return static_cast<uint16_t>(Read8(seg, off) | Read8(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void Write8(uint16_t seg, uint16_t off, uint8_t v) { WriteLinear8(Linear(seg, off), v); }

void Write16(uint16_t seg, uint16_t off, uint16_t v) {
  Write8(seg, off, v & 0xFF);
  Write8(seg, static_cast<uint16_t>(off + 1), v >> 8);
}

}  // namespace mem
