/*
 * Loads a melody file whole into a memory block and plays it by writing each step's divisor to the
 * beeper and waiting out its duration. PlaySoundFile runs the two halves in turn and owns the
 * block between them; a caller may also load once and play the block repeatedly.
 */
#include "core/beeper_melody.h"

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/io.h"

namespace {

// Block sizes are 16 bits.
constexpr uint32_t kMaxBlockBytes = 0xFFFF;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

void StartBuzzer() { bios::BeeperOn(); }

void StopBuzzer() { bios::BeeperOff(); }

void SetBuzzerDivisor(uint16_t divisor) {
  io::Out(beeper::kCounterPort, static_cast<uint8_t>(divisor & 0xFF));
  io::Out(beeper::kCounterPort, static_cast<uint8_t>(divisor >> 8));
}

MemHandle LoadFileToHandle(std::string_view path) {
  uint16_t file = 0;
  if (dos::Open(path, dos::kOpenRead, &file) != dos::kOk) return kNoHandle;
  uint32_t size = 0, start = 0;
  MemHandle handle = kNoHandle;
  // The seek to the end yields the length, and the second returns to the start, where the read
  // must begin. The length is checked before it is narrowed to 16 bits, or 65,537 bytes would pass
  // as 1.
  if (dos::Seek(file, dos::kSeekEnd, 0, &size) == dos::kOk && size <= kMaxBlockBytes &&
      dos::Seek(file, dos::kSeekSet, 0, &start) == dos::kOk)
    handle = AllocHandle(static_cast<uint16_t>(size), 0);
  if (handle != kNoHandle) {
    uint8_t* data = LockHandle(handle);
    uint16_t got = 0;
    const bool read = data && dos::Read(file, data, static_cast<uint16_t>(size), &got) == dos::kOk && got == size;
    UnlockHandle(handle);
    if (!read) {
      FreeHandle(handle);
      handle = kNoHandle;
    }
  }
  dos::Close(file);
  return handle;
}

void PlayBeepSequence(MemHandle handle) {
  if (handle == kNoHandle) return;
  const int32_t size = GetHandleSize(handle);
  const uint8_t* data = LockHandle(handle);
  if (size < 0 || !data) return;
  StartBuzzer();
  // A step that does not fit whole in the block ends the tune, as its end does.
  for (int32_t at = kSoundHeaderBytes; at + kSoundStepBytes <= size; at += kSoundStepBytes) {
    const auto duration = static_cast<int16_t>(Word(data + at));
    if (duration <= 0) break;
    SetBuzzerDivisor(Word(data + at + 2));
    // Rounds up to whole steps of 3: a duration of 7 gives 9 / 3 = 3 turns, or 30 us.
    const int64_t turns = (duration + 2) / 3;
    clock::Wait(turns * kSoundWaitUnitUs);
  }
  StopBuzzer();
  UnlockHandle(handle);
}

int32_t PlaySoundFile(std::string_view path) {
  const MemHandle handle = LoadFileToHandle(path);
  if (handle == kNoHandle) return kFailed;
  PlayBeepSequence(handle);
  FreeHandle(handle);
  return kDone;
}
