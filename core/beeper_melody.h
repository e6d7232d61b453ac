// Beeper melodies: a melody file (*.snd) is a 4-byte header that nothing reads, then steps of
// a signed 16-bit duration and an unsigned 16-bit divisor, little-endian; the first duration
// of 0 or less ends the tune. Playing blocks until the tune ends.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/memory_manager.h"

inline constexpr uint16_t kSoundHeaderBytes = 4;
inline constexpr uint16_t kSoundStepBytes = 4;

// The wait loop counted from 0 in steps of 3 while below the duration; each of its turns
// waits this long. A turn of that loop took some microseconds on the machines of its day;
// 10 us keeps the longest step (32,767: 10,923 turns) near a tenth of a second.
inline constexpr int64_t kSoundWaitUnitUs = 10;

void StartBuzzer();                       // INT 18h 17h
void StopBuzzer();                        // INT 18h 18h
void SetBuzzerDivisor(uint16_t divisor);  // port 3FDBh: low byte, then high byte

// A new block holding the whole file, or -1 (nothing left allocated) when the file cannot be
// opened or read, is longer than a block can hold, or no block can be had.
MemHandle LoadFileToHandle(std::string_view path);
// 0, or -1 when the file cannot be loaded.
int32_t PlaySoundFile(std::string_view path);
// Plays the tune in a loaded block, which stays allocated; nothing for -1.
void PlayBeepSequence(MemHandle handle);
