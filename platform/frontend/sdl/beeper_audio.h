// The beeper as sound: the window front end plays the machine's beeper (its switch and
// counter, read live from the shared state) as a square wave through SDL audio.
#pragma once
#include <cstdint>

namespace frontend {

// Opens the audio device and starts playing; false when there is no audio device.
bool StartBeeperAudio();
void StopBeeperAudio();

// Fills out with a square wave of frequency_hz at rate samples per second (silence for 0),
// going on from *phase (in periods, 0 to 1), which it advances.
void RenderSquareWave(int16_t* out, int samples, int rate, double frequency_hz, double* phase);

}  // namespace frontend
