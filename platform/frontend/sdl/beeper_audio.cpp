#include "platform/frontend/sdl/beeper_audio.h"

#include <SDL.h>

#include "platform/beeper.h"
#include "platform/machine.h"

namespace frontend {
namespace {

constexpr int kRate = 48000;
constexpr int16_t kLevel = 6000;  // well below full scale: the beeper is a small speaker

SDL_AudioDeviceID g_device = 0;
double g_phase = 0;

// Runs on SDL's audio thread; the beeper's switch and counter are atomics in the state.
void Fill(void*, Uint8* stream, int len) {
  const auto& b = machine::Get().devices.beeper;
  const double hz = b.on.load(std::memory_order_relaxed)
                        ? beeper::FrequencyHz(static_cast<uint16_t>(b.divisor.load(std::memory_order_relaxed)))
                        : 0;
  RenderSquareWave(reinterpret_cast<int16_t*>(stream), len / 2, kRate, hz, &g_phase);
}

}  // namespace

void RenderSquareWave(int16_t* out, int samples, int rate, double frequency_hz, double* phase) {
  // Above half the sample rate a square wave only aliases; such a tone is not heard anyway.
  const bool audible = frequency_hz > 0 && frequency_hz < rate / 2.0;
  const double step = audible ? frequency_hz / rate : 0;
  for (int i = 0; i < samples; ++i) {
    out[i] = audible ? (*phase < 0.5 ? kLevel : static_cast<int16_t>(-kLevel)) : 0;
    *phase += step;
    if (*phase >= 1) *phase -= 1;
  }
}

bool StartBeeperAudio() {
  if (g_device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms: short enough to follow a melody's steps
  want.callback = &Fill;
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!g_device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void StopBeeperAudio() {
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace frontend
