// Ending the shell's main loop from outside: MSG_DESTROY with an exit code to SVC_MAIN_LOOP,
// posted before the loop starts so that its first poll delivers it. Posted messages go out
// through the window system's delivery, which stands in here for a handle of a service.
// Start-up delivers whatever is pending when it reads the settings, so a planned end is
// posted by a row after that one.
#pragma once
#include <cstdint>
#include <optional>

#include "core/main_loop.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"

namespace loopend {

// The window system's delivery for a handle of a service: its class id in the low word, the
// instance in the high word.
inline int32_t SendToHandleClass(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam) {
  return SendToClass(static_cast<int16_t>(LoWord(handle)), static_cast<int16_t>(HiWord(handle)), message, 0, 0, 0,
                     0, 0, wparam, lparam);
}

inline void InstallDelivery() {
  winsys::Calls calls{};
  calls.send_message = SendToHandleClass;
  winsys::Install(calls);
}

// Queues the end of the loop; false when the queue is full.
inline bool Plan(uint16_t code) {
  EventRecord e{kDeliverToWindow, SVC_MAIN_LOOP, MSG_DESTROY, code, 0};
  return EventQueueProc(MessageFrame{SVC_INPUT, 0, EVT_POST, 0, 0, 0, 0, 0, 0, PtrToLParam(&e)}) == 0;
}

// The end that QueuePlannedEnd posts, once.
inline std::optional<uint16_t> g_planned;
inline void QueuePlannedEnd() {
  if (g_planned) Plan(*g_planned);
  g_planned.reset();
}

}  // namespace loopend
