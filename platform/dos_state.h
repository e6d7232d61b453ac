// The resident DOS state kept in the shared machine state: what outlives one program run.
#pragma once
#include <cstdint>

namespace machine {

struct DosState {
  uint8_t current_drive;  // 0 = A:
};

}  // namespace machine
