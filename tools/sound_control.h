// The sound control CLS_TOOL_SOUND: the melody files (*.snd) of the shell directory in a list,
// TEST playing the chosen one, and OK making it the warning melody of the edit fields
// ([KEY] SOUND), which they load again at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/message_bus.h"

// The chosen name: a plain file name without a directory, at most 31 bytes.
inline constexpr size_t kSoundNameSize = 32;

// The instance block; its MemHandle is the window's user value.
struct SoundControlData {
  WindowHandle self;
  char name[kSoundNameSize];  // empty: none
};
static_assert(std::is_trivially_copyable_v<SoundControlData>);

int32_t SoundControlProc(MessageFrame frame);
