/*
 * Measures how fast DrawTextString fills the text screen, drawing one prepared row string on each
 * text row, with the owner and the clip set over the whole grid before timing starts.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/text_screen.h"
#include "platform/machine.h"
#include "platform/sjis.h"

namespace {

constexpr OwnerWord kOwner = 0x0100;

// A whole screen of text: 25 rows of 80 columns, each 20 kanji and 40 single-byte letters.
void BM_DrawTextStringFullScreen(benchmark::State& state) {
  machine::CreateAnonymous(machine::DefaultProfile());
  SetCellOwner(kOwner, 0, 0, kCellColumns - 1, kCellRows - 1);
  SetClipRect(0, 0, kCellColumns - 1, kCellRows - 1);
  std::string row;
  for (int i = 0; i < 20; ++i) row += std::string("漢"_sj) + "ab";
  for (auto _ : state)
    for (int t = 0; t < kTextRows; ++t) DrawTextString(kOwner, 0, t, row.c_str(), 0xE1);
  // Items are character cells, rows times columns for each iteration, so the reported rate is
  // cells per second.
  state.SetItemsProcessed(state.iterations() * kTextRows * kTextColumns);
}
BENCHMARK(BM_DrawTextStringFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
