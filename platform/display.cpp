#include "platform/display.h"


#include "platform/glyph_rom.h"
#include "platform/machine.h"

namespace display {
namespace {

constexpr uint32_t kPlaneBase[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
constexpr uint32_t kMemSwitchArea = 0x3FE0;  // A3FE0h-A3FFFh: the memory switches

// The vertical retrace follows the count of status reads, so the loop-per-frame
// measurement reports the profile's clock in real and virtual time alike.
constexpr double kMhzPerLoop = 4.0916531e-4;

bool Ff(const machine::DisplayState& d, int n) { return (d.mode_ff >> n) & 1; }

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
  machine::BumpGeneration();
}

void TextWrite(uint32_t offset, uint8_t v) {
  auto& s = machine::Get();
  if (offset >= kMemSwitchArea && !Ff(s.display, kFfMemSwitchWrite)) return;
  s.memory[0xA0000 + offset] = v;
  machine::BumpGeneration();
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
