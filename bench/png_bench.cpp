#include <benchmark/benchmark.h>

#include <vector>

#include "platform/compose.h"
#include "platform/frontend/png.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

// A screenshot of a busy screen: every plane byte and text cell filled.
void BM_EncodeScreenshot(benchmark::State& state) {
  machine::CreateAnonymous(machine::DefaultProfile());
  for (uint32_t off = 0; off < mem::kPlaneShown; ++off)
    for (int k = 0; k < 4; ++k) mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(off), static_cast<uint8_t>(off * (k + 3)));
  for (uint16_t cell = 0; cell < 80 * 25; ++cell) mem::Write8(mem::kTextSeg, cell * 2, static_cast<uint8_t>(0x21 + cell % 94));
  std::vector<display::Pixel> screen(display::kScreenWidth * display::kScreenHeight);
  display::ComposeScreen(machine::Get(), screen.data());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> png = png::Encode(screen.data());
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeScreenshot)->Unit(benchmark::kMillisecond);

}  // namespace
