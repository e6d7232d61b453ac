/*
 * Times the PNG encoding of one screen and reports the size of the result. Each run creates a new
 * machine, fills its video memory with one of two pictures and composes that once into pixels.
 * Only then does the timed loop encode the same pixels again and again, so neither drawing nor
 * composing counts.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/drawing.h"
#include "platform/compose.h"
#include "platform/frontend/png.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

// A busy screen: every plane byte and text cell filled.
void BusyScreen() {
  // The product is cut to its low byte, so the planes differ: offset 100 gives 44, 144, 244 and
  // 88.
  for (uint32_t off = 0; off < mem::kPlaneShown; ++off)
    for (int k = 0; k < 4; ++k) mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(off), static_cast<uint8_t>(off * (k + 3)));
  // Codes run from 0x21 to 0x7E and start over at cell 94.
  for (uint16_t cell = 0; cell < 80 * 25; ++cell) mem::Write8(mem::kTextSeg, cell * 2, static_cast<uint8_t>(0x21 + cell % 94));
}

CellPattern Solid(int colour) {
  CellPattern p;
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 8; ++r) p.plane[k][r] = (colour >> k & 1) ? 0xFF : 0x00;
  return p;
}

// A desktop: a halftone background with two framed windows, their title bars and a few
// lines of text in them.
void DesktopScreen() {
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
  FillHalftoneGrcg(0, 0, kCellColumns - 1, kCellRows - 1, 0x5A);
  struct Box {
    int x1, y1, x2, y2;
  };
  for (const Box& b : {Box{4, 4, 44, 30}, Box{30, 12, 74, 44}}) {
    const int w[4] = {b.x1, b.y1, b.x2, b.y2};
    FillPatternGrcg(w[0], w[1], w[2], w[3], Solid(7));
    FillPatternGrcg(w[0], w[1], w[2], w[1] + 1, Solid(1));
    // The frame takes its y in dot lines, eight to a cell: rows 4 to 30 become 32 to 247.
    DrawSolidFrame(kOwnerFree, w[0], w[1] * 8, w[2], w[3] * 8 + 7, 0);
    // A text row covers two cell rows, so the first box gets text in rows 4 to 14.
    for (int row = w[1] / 2 + 2; row < w[3] / 2; row += 2)
      for (int x = w[0] + 2; x < w[2] - 2; ++x) {
        mem::Write16(mem::kTextSeg, static_cast<uint16_t>(row * 160 + x * 2), static_cast<uint16_t>('a' + x % 26));
        mem::Write8(mem::kAttrSeg, static_cast<uint16_t>(row * 160 + x * 2), 0x01);
      }
  }
}

void BM_EncodeScreenshot(benchmark::State& state) {
  machine::CreateAnonymous(machine::DefaultProfile());
  if (state.range(0))
    BusyScreen();
  else
    DesktopScreen();
  std::vector<display::Pixel> screen(display::kScreenWidth * display::kScreenHeight);
  display::ComposeScreen(machine::Get(), screen.data());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> png = png::Encode(screen.data());
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  machine::Close();
}
BENCHMARK(BM_EncodeScreenshot)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
