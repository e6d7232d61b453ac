/*
 * Times the emulated screen from both ends: port and memory writes going in, and composition into
 * host pixels coming out, with a plain copy as the measure. Every benchmark works on the one
 * current machine, which it creates untimed, directly or through BusyScreen, and closes after its
 * loop. BusyScreen leaves that closing to its caller.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/compose.h"
#include "platform/display.h"
#include "platform/io.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

void BM_FullScreenFillThroughTheCharger(benchmark::State& state) {
  machine::CreateAnonymous(machine::DefaultProfile());
  for (auto _ : state) {
    io::Out(0x7C, 0x80);
    for (uint8_t t : {0x55, 0xAA, 0xFF, 0x00}) io::Out(0x7E, t);
    // 32000 offsets are 80 bytes for each of 400 lines.
    for (uint16_t off = 0; off < 32000; ++off) mem::Write8(0xA800, off, 0);
    io::Out(0x7C, 0x00);
  }
  machine::Close();
}
BENCHMARK(BM_FullScreenFillThroughTheCharger);

// Busy planes; with text, every other text row full, as a folder list is.
void BusyScreen(bool text) {
  machine::CreateAnonymous(machine::DefaultProfile());
  io::Out(0x6A, 1);
  // The factor differs per plane, so offset 1 holds 3, 4, 5 and 6 in the four planes.
  for (uint16_t off = 0; off < 32000; ++off)
    for (int k = 0; k < 4; ++k) mem::Write8(mem::kPlaneSeg[k], off, static_cast<uint8_t>(off * (k + 3)));
  // An even row is skipped whole, an odd one walked cell by cell: 0 jumps to 80, 80 to 159 are
  // written, 160 jumps to 240. Row 24 is even and ends the loop.
  for (int cell = 0; text && cell < 80 * 25; cell += (cell / 80) % 2 ? 1 : 80) {
    mem::Write16(mem::kTextSeg, static_cast<uint16_t>(cell * 2), static_cast<uint16_t>('A' + cell % 26));
    mem::Write8(mem::kAttrSeg, static_cast<uint16_t>(cell * 2), 0xE1);
  }
}

// One composition of the whole screen.
void BM_ComposeScreen(benchmark::State& state) {
  BusyScreen(state.range(0) != 0);
  std::vector<display::Pixel> out(display::kScreenWidth * display::kScreenHeight);
  for (auto _ : state) {
    display::ComposeScreen(machine::Get(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  machine::Close();
}
BENCHMARK(BM_ComposeScreen)->ArgName("text")->Arg(0)->Arg(1);

// A frame after one character of one text row changed, as typing makes it.
void BM_ComposeOneChangedTextRow(benchmark::State& state) {
  BusyScreen(true);
  std::vector<display::Pixel> out(display::kScreenWidth * display::kScreenHeight);
  display::Composed composed;
  // The first composition stays outside the timing, so the loop starts from a filled picture and
  // record.
  display::ComposeChanged(machine::Get(), out.data(), &composed);
  int i = 0;
  for (auto _ : state) {
    // Row 12 is one that BusyScreen leaves empty. Each write changes its cell even after the
    // column wraps: at i = 80 column 0 gets 'C' over 'A'.
    mem::Write8(mem::kTextSeg, static_cast<uint16_t>(12 * 160 + i % 80 * 2), static_cast<uint8_t>('A' + i % 26));
    ++i;
    benchmark::DoNotOptimize(display::ComposeChanged(machine::Get(), out.data(), &composed));
  }
  machine::Close();
}
BENCHMARK(BM_ComposeOneChangedTextRow);

// The yardstick of composition: a copy of the four planes' shown bytes.
void BM_CopyFourPlanes(benchmark::State& state) {
  BusyScreen(false);
  std::vector<uint8_t> out(4 * mem::kPlaneShown);
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) std::memcpy(out.data() + k * mem::kPlaneShown, display::Plane(k), mem::kPlaneShown);
    benchmark::DoNotOptimize(out.data());
  }
  machine::Close();
}
BENCHMARK(BM_CopyFourPlanes);

}  // namespace
