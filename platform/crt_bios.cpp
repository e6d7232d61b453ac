/*
 * Keeps the text, cursor and graphics switches in the shared display state and draws lines
 * straight into plane memory. Each setter stores its value and marks the display as changed, the
 * cursor ones just for the rows concerned. DrawLine decodes the drawing block, sends its dots
 * through DotWriter and then waits for the time they cost.
 */
#include "platform/crt_bios.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace bios {
namespace {

machine::DisplayState& Display() { return machine::Get().display; }

void Changed() { machine::BumpGeneration(); }

// The text row of the cursor changed.
void CursorChanged() { display::TextChanged(Display().cursor_offset, Display().cursor_offset); }

uint16_t Word(const uint8_t* b, int off) { return static_cast<uint16_t>(b[off] | b[off + 1] << 8); }

// The display controller's dot writer: one dot per pattern bit, the pattern rotating on.
struct DotWriter {
  uint8_t* plane;
  uint8_t mode;
  uint16_t pattern;
  int bit = 0;
  uint32_t dots = 0;

  void Dot(int x, int y) {
    const bool on = (pattern >> (15 - bit)) & 1;
    bit = (bit + 1) & 15;
    // Dots off the screen still advance the pattern and count towards the drawing time; only the
    // memory access is skipped.
    ++dots;
    if (x < 0 || x > 639 || y < 0 || y > 399) return;
    uint8_t& b = plane[y * 80 + x / 8];
    // The highest bit is the leftmost dot: x = 10, y = 2 is mask 20h in byte 161.
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
    // Only mode 0 acts on a pattern bit of 0, clearing the dot; the others leave it alone.
    switch (mode & 3) {
      case 0: b = static_cast<uint8_t>(on ? b | m : b & ~m); break;
      case 1: if (on) b ^= m; break;
      case 2: if (on) b &= static_cast<uint8_t>(~m); break;
      case 3: if (on) b |= m; break;
    }
  }

  void Line(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Bresenham's error term, with dy negative. Both steps below may happen in one round, giving a
    // diagonal move: (0,0) to (3,1) draws (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
      Dot(x1, y1);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x1 += sx; }
      if (e2 <= dx) { err += dx; y1 += sy; }
    }
  }
};

}  // namespace

void TextOn() { Display().text_on = 1; Changed(); }
void TextOff() { Display().text_on = 0; Changed(); }
void CursorOn() {
  Display().cursor_on = 1;
  CursorChanged();
}
void CursorOff() {
  Display().cursor_on = 0;
  CursorChanged();
}
void SetCursor(uint16_t offset) {
  // Marks the row the cursor leaves; the second call marks the one it enters.
  CursorChanged();
  Display().cursor_offset = offset;
  CursorChanged();
}
void GraphicsOn() { Display().graphics_on = 1; Changed(); }
void GraphicsOff() { Display().graphics_on = 0; Changed(); }
void SetDisplayArea(uint8_t ch) { Display().display_area = ch; Changed(); }

void DrawLine(uint8_t ch, const uint8_t* block) {
  const int plane = (ch >> 4) & 3;
  DotWriter w{display::Plane(plane), block[kDrawDotMode], Word(block, kDrawPattern)};
  const int x1 = static_cast<int16_t>(Word(block, kDrawX1)), y1 = static_cast<int16_t>(Word(block, kDrawY1));
  const int x2 = static_cast<int16_t>(Word(block, kDrawX2)), y2 = static_cast<int16_t>(Word(block, kDrawY2));
  // A rectangle without width or height goes to Line, since its sides would run over the same dots
  // twice and cancel out in complement mode.
  if (block[kDrawType] == 2 && x1 != x2 && y1 != y2) {
    // Each side stops one dot short of the next corner, so every dot is drawn once and a
    // complement rectangle drawn twice leaves the plane as it was.
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    for (int x = x1; x != x2; x += sx) w.Dot(x, y1);
    for (int y = y1; y != y2; y += sy) w.Dot(x2, y);
    for (int x = x2; x != x1; x -= sx) w.Dot(x, y2);
    for (int y = y2; y != y1; y -= sy) w.Dot(x1, y);
  } else {
    w.Line(x1, y1, x2, y2);
  }
  Changed();
  // Nanoseconds to microseconds, multiplied in 64 bits.
  clock::Wait(static_cast<int64_t>(w.dots) * machine::Get().profile.cpu.gdc_dot_ns / 1000);
}

}  // namespace bios
