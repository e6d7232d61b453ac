// A stand-in for the dust bag, which the folder class registers before the part that builds
// it exists: it refuses its creation by its own rule, fills its cells with its background,
// destroys itself on MSG_DESTROY, never takes the activation and passes on everything else.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/message_bus.h"

// The dust directory of [FOLDER] DUST_DIRECTRY with its final '\': 0, or -1 (out empty)
// when the value is empty, missing, relative or a root.
int32_t GetDustDir(char* out, size_t out_size);

// The dust bag: its creation is refused when the dust directory cannot be searched.
int32_t DustBagProc(MessageFrame frame);
