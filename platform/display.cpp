#include "platform/display.h"

#include <algorithm>
#include <cstring>

#include "platform/glyph_rom.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace display {
namespace {

constexpr uint32_t kPlaneBase[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
constexpr uint32_t kMemSwitchArea = 0x3FE0;  // A3FE0h-A3FFFh: the memory switches

// The vertical retrace follows the count of status reads, so the loop-per-frame
// measurement reports the profile's clock in real and virtual time alike.
constexpr double kMhzPerLoop = 4.0916531e-4;

bool Ff(const machine::DisplayState& d, int n) { return (d.mode_ff >> n) & 1; }

// Marks the bands that plane offsets first to last show in; bytes past the shown ones
// change the generation alone.
void PlanesChanged(uint32_t first, uint32_t last) {
  constexpr uint32_t kBandBytes = 80 * machine::kBandLines;
  if (first >= mem::kPlaneShown) return machine::BumpBands(1, 0);
  machine::BumpBands(static_cast<int>(first / kBandBytes),
                     static_cast<int>(std::min(last, mem::kPlaneShown - 1) / kBandBytes));
}

// Where a text-screen span may be written all at once: below the memory switches, or
// anywhere while they are open.
bool TextSpanWritable(const machine::State& s, uint32_t offset, uint32_t count) {
  return offset + count <= kMemSwitchArea || Ff(s.display, kFfMemSwitchWrite);
}

uint8_t GdcStatus(machine::State& s) {
  const auto& cpu = s.profile.cpu;
  const uint64_t shown = static_cast<uint64_t>(cpu.clock_khz / 1000.0 / kMhzPerLoop + 0.5);
  // 64 bits: retrace_reads comes from the shared state and must not wrap the period to 0.
  const uint64_t period = shown + (cpu.retrace_reads ? cpu.retrace_reads : 1);
  const uint64_t pos = s.display.gdc_status_reads++ % period;
  return static_cast<uint8_t>(0x04 | (pos >= shown ? 0x20 : 0));  // FIFO empty, retrace
}

}  // namespace

uint8_t* Plane(int k) { return machine::Get().memory + kPlaneBase[k]; }

void PlaneWrite(uint32_t offset, int plane, uint8_t v) {
  auto& s = machine::Get();
  uint8_t* m = s.memory + offset;
  const uint8_t mode = s.display.grcg_mode;
  if (!(mode & 0x80)) {
    m[kPlaneBase[plane]] = v;
  } else {
    const uint8_t* tile = s.display.grcg_tile;
    // Tile write stores the tile whatever v is; read-modify-write takes it where v has 1s.
    const uint8_t take = (mode & 0x40) ? v : 0xFF;
    auto put = [&](int k) {
      if (mode & (1 << k)) return;  // plane disabled
      uint8_t& b = m[kPlaneBase[k]];
      b = static_cast<uint8_t>((tile[k] & take) | (b & ~take));
    };
    put(0);
    put(1);
    put(2);
    put(3);
  }
  PlanesChanged(offset, offset);
}

void PlaneFill(uint32_t offset, int plane, uint32_t count, uint8_t v) {
  if (count == 0) return;
  auto& s = machine::Get();
  uint8_t* m = s.memory + offset;
  const uint8_t mode = s.display.grcg_mode;
  if (!(mode & 0x80)) {
    std::memset(m + kPlaneBase[plane], v, count);
  } else {
    const uint8_t* tile = s.display.grcg_tile;
    for (int k = 0; k < 4; ++k) {
      if (mode & (1 << k)) continue;  // plane disabled
      uint8_t* b = m + kPlaneBase[k];
      if (!(mode & 0x40)) {
        std::memset(b, tile[k], count);  // tile write: the tile whatever v is
      } else {
        const uint8_t put = tile[k] & v;
        const uint8_t keep = static_cast<uint8_t>(~v);
        for (uint32_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(put | (b[i] & keep));
      }
    }
  }
  PlanesChanged(offset, offset + count - 1);
}

bool PlaneMove(uint32_t dst, uint32_t src, int plane, uint32_t count) {
  auto& s = machine::Get();
  if (s.display.grcg_mode & 0x80) return false;
  if (count == 0) return true;
  uint8_t* base = s.memory + kPlaneBase[plane];
  std::memmove(base + dst, base + src, count);
  PlanesChanged(dst, dst + count - 1);
  return true;
}

void TextChanged(uint32_t first, uint32_t last) {
  constexpr uint32_t kRowBytes = 160, kAttrs = 0x2000;
  if ((first ^ last) & kAttrs) return machine::BumpGeneration();  // characters and attributes
  const uint32_t row = (first & (kAttrs - 1)) / kRowBytes;
  if (row >= static_cast<uint32_t>(machine::kBands)) return machine::BumpBands(1, 0);
  machine::BumpBands(static_cast<int>(row),
                     static_cast<int>(std::min<uint32_t>((last & (kAttrs - 1)) / kRowBytes, machine::kBands - 1)));
}

void TextWrite(uint32_t offset, uint8_t v) {
  auto& s = machine::Get();
  if (offset >= kMemSwitchArea && !Ff(s.display, kFfMemSwitchWrite)) return;
  s.memory[0xA0000 + offset] = v;
  TextChanged(offset, offset);
}

bool TextFill(uint32_t offset, uint32_t count, uint8_t v) {
  auto& s = machine::Get();
  if (!TextSpanWritable(s, offset, count)) return false;
  if (count == 0) return true;
  std::memset(s.memory + 0xA0000 + offset, v, count);
  TextChanged(offset, offset + count - 1);
  return true;
}

bool TextMove(uint32_t dst, uint32_t src, uint32_t count) {
  auto& s = machine::Get();
  if (!TextSpanWritable(s, dst, count)) return false;
  if (count == 0) return true;
  std::memmove(s.memory + 0xA0000 + dst, s.memory + 0xA0000 + src, count);
  TextChanged(dst, dst + count - 1);
  return true;
}

uint8_t CgWindowRead(uint32_t offset) {
  const auto& d = machine::Get().display;
  if (!Ff(d, kFfCgDotAccess)) return 0xFF;
  const int row = static_cast<int>((offset >> 1) & 15);
  const int half = static_cast<int>(offset & 1);
  if (d.cg_code_high == 0) return half ? 0 : glyphrom::Ank(d.cg_code_low)[row];
  const uint8_t j1 = static_cast<uint8_t>((d.cg_code_high & 0x7F) + 0x20);
  const uint8_t* g = glyphrom::Kanji(j1, d.cg_code_low);
  return g ? g[row * 2 + half] : 0;
}

bool Out(uint16_t port, uint8_t v) {
  auto& s = machine::Get();
  auto& d = s.display;
  switch (port) {
    case 0x7C:  // graphic charger mode; the tile registers load from blue again
      d.grcg_mode = v;
      d.grcg_tile_index = 0;
      return true;
    case 0x7E:
      d.grcg_tile[d.grcg_tile_index & 3] = v;  // the indices come from the shared state
      d.grcg_tile_index = (d.grcg_tile_index + 1) & 3;
      return true;
    case 0x68:  // 0000nnnb sets flip-flop nnn to b
      if ((v & 0xF0) == 0) {
        const int n = (v >> 1) & 7;
        d.mode_ff = static_cast<uint8_t>((d.mode_ff & ~(1 << n)) | ((v & 1) << n));
      }
      return true;
    case 0x6A:  // mode flip-flop 2: 00h digital 8 colours, 01h analog 16 colours
      if (v <= 1) d.analog_mode = v;
      machine::BumpGeneration();
      return true;
    case 0xA1:
      d.cg_code_low = v;
      return true;
    case 0xA3:
      d.cg_code_high = v;
      return true;
    case 0xA8:
    case 0xAA:
    case 0xAC:
    case 0xAE: {
      if (!d.analog_mode) {
        d.digital_palette[(port - 0xA8) / 2] = v;
      } else if (port == 0xA8) {
        d.palette_index = v & 0x0F;
      } else {
        const int channel = port == 0xAE ? 0 : port == 0xAC ? 1 : 2;  // blue, red, green
        d.palette[d.palette_index & 0x0F][channel] = v & 0x0F;
      }
      machine::BumpGeneration();
      return true;
    }
    default:
      return false;
  }
}

bool In(uint16_t port, uint8_t* v) {
  auto& s = machine::Get();
  auto& d = s.display;
  switch (port) {
    case 0x60:
      *v = GdcStatus(s);
      return true;
    case 0xA8:
      *v = d.analog_mode ? d.palette_index : d.digital_palette[0];
      return true;
    case 0xAA:
    case 0xAC:
    case 0xAE:
      if (d.analog_mode)
        *v = d.palette[d.palette_index & 0x0F][port == 0xAE ? 0 : port == 0xAC ? 1 : 2];
      else
        *v = d.digital_palette[(port - 0xA8) / 2];
      return true;
    default:
      return false;
  }
}

}  // namespace display
