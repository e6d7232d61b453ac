// The memory manager: every long-lived block of the shell, named by a MemHandle and never by
// its address, so that the whole heap can go to "memory.swp" at a program launch and come
// back under the same handles at the restart.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/message_bus.h"

// High word the group (0 to 63), low word the bit number (0 to 31).
using MemHandle = int32_t;
inline constexpr MemHandle kNoHandle = -1;
inline constexpr int kMemGroups = 64;
inline constexpr int kMemGroupBits = 32;

inline constexpr int16_t SVC_MEMORY = 4;

// Messages of SVC_MEMORY (instance 0); lparam points to a MemRequest where one is read.
inline constexpr uint16_t MEM_ALLOC = 0x2001;      // wparam size; out handle
inline constexpr uint16_t MEM_FREE = 0x2002;
inline constexpr uint16_t MEM_REALLOC = 0x2003;    // wparam new size
inline constexpr uint16_t MEM_RESERVED1 = 0x2004;
inline constexpr uint16_t MEM_RESERVED2 = 0x2005;
inline constexpr uint16_t MEM_LOCK = 0x2006;       // out data
inline constexpr uint16_t MEM_UNLOCK = 0x2007;
inline constexpr uint16_t MEM_STATUS = 0x2008;     // out free bytes of kinds 0, 1, 2
inline constexpr uint16_t MEM_GET_SIZE = 0x2009;   // out size
inline constexpr uint16_t MEM_FORWARD = 0x200A;

// wparam of MSG_CREATE on a start with "R" or "r": memory.swp is swapped in as the service
// initialises, before any other class can take a saved handle; MSG_CREATE then answers what
// the swap-in answers, and MSG_RESTORE_STATE does nothing.
inline constexpr uint16_t MEM_CREATE_RESTART = 1;

// Codes to ReportServiceError(SVC_MEMORY, ...).
inline constexpr uint16_t MEM_ERR_ALLOC = 0x601;       // a node or a data block
inline constexpr uint16_t MEM_ERR_RESIZE = 0x603;
inline constexpr uint16_t MEM_ERR_NOT_IN_USE = 0x604;
inline constexpr uint16_t MEM_ERR_SWAP_WRITE = 0x608;
inline constexpr uint16_t MEM_ERR_SWAP_READ = 0x609;

// What a node counts in the used bytes besides its block.
inline constexpr uint32_t kMemNodeBytes = 24;

inline constexpr char kMemSwapName[] = "memory.swp";

// The record of the client calls, on the caller's stack.
struct MemRequest {
  MemHandle handle;
  uint16_t flags;    // carried by MEM_ALLOC, not used
  uint8_t* data;
  uint16_t size;
  uint32_t free[3];  // kinds 0, 1 and 2
};

int32_t MemoryManagerProc(MessageFrame frame);

// The client calls, through SendToClass. New blocks and the grown part of a block are zero.
MemHandle AllocHandle(uint16_t size, uint16_t flags);
int32_t FreeHandle(MemHandle handle);
// The data may move and the lock flag is cleared: a holder of a pointer locks again. A
// refused resize leaves the block as it was, lock flag included.
int32_t ReallocHandle(uint16_t size, MemHandle handle);
// Null for a handle not in use.
uint8_t* LockHandle(MemHandle handle);
int32_t UnlockHandle(MemHandle handle);
// The size in bytes, or -1.
int32_t GetHandleSize(MemHandle handle);
int32_t GetMemoryStatus(uint32_t* kind0, uint32_t* kind1, uint32_t* kind2);

// A block travels raw through memory.swp into another process, so what it holds must be
// plain bytes: no host pointer, nothing with a destructor.
template <typename T>
T* LockHandleAs(MemHandle handle) {
  static_assert(std::is_trivially_copyable_v<T>, "a memory block holds plain bytes");
  return reinterpret_cast<T*>(LockHandle(handle));
}
