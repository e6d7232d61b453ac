// The memory viewer: a small window in the bottom-left corner that shows the memory manager's
// free bytes and follows every allocation, release and resize. Its windows belong to
// SVC_MEMORY, where its procedure stands between the frame procedure and the memory manager,
// so that it sees each request before the manager does. Both programs have it.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// The viewer's handle across a launch: exactly 4 bytes, low word first, 0 for none.
inline constexpr char kMemLookName[] = "MEMLOOK.SWP";

int32_t MemoryViewerProc(MessageFrame frame);

// The System menu's row: brings the viewer forward, or opens it when there is none.
void OpenMemoryViewer();
// The same as the menu's late call.
int32_t OpenMemoryViewerCall(LParam);

// No viewer, as a program starts (tests: a fresh program).
void ResetMemoryViewer();
