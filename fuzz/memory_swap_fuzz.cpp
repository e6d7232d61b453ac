// Feeds arbitrary bytes as memory.swp to the memory manager's swap-in at a restart: a file it
// refuses builds nothing and stays for main to see; one it takes is gone, and every block it
// built locks and keeps its size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/memory_manager.h"
#include "fuzz/core_fuzz_program.h"

namespace {

std::string g_swap;
uint32_t g_free = 0;

int32_t Restart() { return SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, MEM_CREATE_RESTART, 0); }

bool SetUp() {
  g_swap = StartCoreFuzzProgram() + "/WORK/MEMORY.SWP";
  Restart();  // no file: an empty heap
  g_free = FreeBytes();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_swap, data, size);
  if (Restart() != 0) {
    if (FreeBytes() != g_free) std::abort();
    if (ReadFuzzFile(g_swap) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
  }
  if (ReadFuzzFile(g_swap) != "<missing>") std::abort();
  for (int group = 0; group < kMemGroups; ++group)
    for (int bit = 0; bit < kMemGroupBits; ++bit) {
      const MemHandle h = group << 16 | bit;
      const int32_t bytes = GetHandleSize(h);
      if (bytes < 0) continue;
      uint8_t* p = LockHandle(h);
      if (!p) std::abort();
      if (bytes > 0) p[bytes - 1] ^= 0;  // the whole block is there
      UnlockHandle(h);
    }
  return 0;
}
