#include <gtest/gtest.h>

#include <vector>

#include "platform/frontend/sdl/beeper_audio.h"

namespace {

// Sign changes of a square wave: two per period.
int Edges(const std::vector<int16_t>& s) {
  int edges = 0;
  for (size_t i = 1; i < s.size(); ++i) edges += (s[i] > 0) != (s[i - 1] > 0);
  return edges;
}

TEST(BeeperAudio, SquareWaveHasTheTonesPeriod) {
  struct Case {
    double hz;
    int edges;
  };
  // 48,000 samples of 1 s; a wave that starts high ends each period high again.
  const Case cases[] = {{2048.0, 4095}, {1200.0, 2399}, {37.5, 74}};
  for (const Case& c : cases) {
    std::vector<int16_t> s(48000);
    double phase = 0;
    frontend::RenderSquareWave(s.data(), static_cast<int>(s.size()), 48000, c.hz, &phase);
    EXPECT_EQ(Edges(s), c.edges) << c.hz;
    EXPECT_GT(s[0], 0);
  }
}

TEST(BeeperAudio, SilenceWhenOffOrAboveHearing) {
  for (double hz : {0.0, 30000.0}) {
    std::vector<int16_t> s(480, 1);
    double phase = 0.25;
    frontend::RenderSquareWave(s.data(), 480, 48000, hz, &phase);
    EXPECT_EQ(s, std::vector<int16_t>(480, 0)) << hz;
  }
}

TEST(BeeperAudio, PhaseCarriesAcrossBuffers) {
  // 1500 Hz at 48 kHz: 16 samples high, 16 low; a buffer of 20 ends inside the low half.
  std::vector<int16_t> a(20), b(20);
  double phase = 0;
  frontend::RenderSquareWave(a.data(), 20, 48000, 1500, &phase);
  frontend::RenderSquareWave(b.data(), 20, 48000, 1500, &phase);
  EXPECT_GT(a[15], 0);
  EXPECT_LT(a[16], 0);
  EXPECT_LT(b[11], 0);  // sample 31
  EXPECT_GT(b[12], 0);  // sample 32: the next period
}

}  // namespace
