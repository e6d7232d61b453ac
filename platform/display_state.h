// Registers of the display hardware, kept in the shared machine state.
#pragma once
#include <cstdint>

namespace machine {

struct DisplayState {
  // Graphic charger: port 7Ch mode (bit 7 on, bit 6 read-modify-write, bits 0-3 plane disable),
  // port 7Eh tile registers for blue, red, green, intensity, loaded in turn.
  uint8_t grcg_mode;
  uint8_t grcg_tile[4];
  uint8_t grcg_tile_index;
  // Port 6Ah analog mode; palette index (A8h) and 16 entries of blue, red, green, 4 bits each.
  uint8_t analog_mode;
  uint8_t palette_index;
  uint8_t palette[16][3];  // [index][0 blue, 1 red, 2 green]
  uint8_t digital_palette[4];  // ports A8h-AEh in digital mode
  // Port 68h flip-flops, bit n = flip-flop n (0 ... 7).
  uint8_t mode_ff;
  // Kanji character generator: A1h (second JIS byte), A3h (first JIS byte - 20h).
  uint8_t cg_code_low;
  uint8_t cg_code_high;
  // CRT BIOS state: graphics shown, text shown, display area (INT 18h 42h CH).
  uint8_t graphics_on;
  uint8_t text_on;
  uint8_t display_area;
  // Text cursor: shown, and its position as a text-screen offset in bytes.
  uint8_t cursor_on;
  uint16_t cursor_offset;
  // GDC status reads counted within the current frame (port 60h).
  uint32_t gdc_status_reads;
};

}  // namespace machine
