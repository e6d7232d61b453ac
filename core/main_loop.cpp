/*
 * Runs the program's event loop and the ring of posted messages that feeds it. Creating the loop
 * service enters RunLoop, which does not return until a destroy message clears the running flag.
 * Each poll sends EVT_GET along the SVC_INPUT chain, and the event that comes back goes to a class
 * or a window. EventQueueProc is one source on that chain, and the client calls at the end reach
 * the ring through the same bus. Ring, flag, exit code and device routines share g_loop.
 */
#include "core/main_loop.h"

#include <array>

#include "core/window_hooks.h"
#include "platform/cpu.h"
#include "platform/dos.h"

namespace {

struct QueuedEvent {
  WindowHandle target;
  uint16_t message;
  uint16_t wparam;
  LParam lparam;
};

// A ring of 64 slots: empty when the indices meet, full one slot before, so 63 wait at most.
constexpr uint16_t kSlots = 64;

struct State {
  std::array<QueuedEvent, kSlots> queue;
  uint16_t read;
  uint16_t write;
  bool running;
  uint16_t exit_code;
  LoopDeviceCalls devices;
};

State g_loop{};

uint16_t NextSlot(uint16_t i) { return static_cast<uint16_t>((i + 1) % kSlots); }

void RunDevice(void (*call)()) {
  if (call) call();
}

// Can run twice in one ending, from MSG_DESTROY and again as RunLoop leaves, so the device
// routines must bear repeated calls.
void CleanUp() {
  RunDevice(g_loop.devices.stop_all_timers);
  winsys::EraseMouseCursor();
  RunDevice(g_loop.devices.remove_mouse_handler);
}

int32_t RunLoop() {
  RunDevice(g_loop.devices.install_mouse_handler);
  RunDevice(g_loop.devices.hide_mouse_cursor);
  g_loop.exit_code = 0;
  g_loop.running = true;
  for (;;) {
    // Reached at the start and after each delivery, which erased the cursor first; idle polls stay
    // in the inner loop and skip it.
    winsys::UpdateMouseCursor();
    // MSG_DESTROY arrives from inside a delivery, so the stop takes effect after it.
    for (;;) {
      if (!g_loop.running) {
        CleanUp();
        return g_loop.exit_code;
      }
      if (DispatchNextEvent() == 1) break;
      cpu::Idle();
    }
  }
}

int32_t Post(const EventRecord& r) {
  // One slot stays unused so that full and empty differ: with read 0 and write 63 the next slot is
  // 0, and the post is refused.
  if (NextSlot(g_loop.write) == g_loop.read) return 1;
  g_loop.queue[g_loop.write] = {r.target, r.message, r.wparam, r.lparam};
  g_loop.write = NextSlot(g_loop.write);
  return 0;
}

// Leaves kind alone, because the ring does not store it; a caller that delivers the record sets
// kind itself.
int32_t Take(EventRecord& r) {
  if (g_loop.read == g_loop.write) return 1;
  const QueuedEvent& q = g_loop.queue[g_loop.read];
  r.target = q.target;
  r.message = q.message;
  r.wparam = q.wparam;
  r.lparam = q.lparam;
  g_loop.read = NextSlot(g_loop.read);
  return 0;
}

}  // namespace

int32_t MainLoopProc(MessageFrame frame) {
  switch (frame.message) {
    case MSG_CREATE:
      return RunLoop();
    case MSG_DESTROY:
      g_loop.running = false;
      g_loop.exit_code = frame.wparam;
      CleanUp();
      return g_loop.exit_code;
    default:
      // The save broadcast lands here too: a launch stops the timers and the mouse handler.
      CleanUp();
      return g_loop.exit_code;
  }
}

int32_t EventQueueProc(MessageFrame frame) {
  auto* record = LParamToPtr<EventRecord>(frame.lparam);
  switch (frame.message) {
    case EVT_POST:
      return record ? Post(*record) : kPassOn;
    case EVT_TAKE:
      return record ? Take(*record) : kPassOn;
    case EVT_GET:
      if (!record) return kPassOn;
      record->kind = kDeliverToWindow;
      // Taken through the whole chain again, where this member answers it.
      if (SendToClass(frame.class_id, frame.instance, EVT_TAKE, 0, 0, 0, 0, 0, 0, frame.lparam) != 0)
        return kPassOn;
      return kDone;
    case MSG_CREATE:
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t DispatchNextEvent() {
  EventRecord event{};
  // An empty poll returns before the cursor is erased, so idling leaves the cursor as it is.
  if (SendToClass(SVC_INPUT, 0, EVT_GET, 0, 0, 0, 0, 0, 0, PtrToLParam(&event)) != 0) return 0;
  winsys::EraseMouseCursor();
  DeliverEvent(event);
  return 1;
}

void DeliverEvent(const EventRecord& event) {
  switch (event.kind) {
    case kDeliverToClass:
      // The target packs two 16-bit numbers: 0x00010200 means class 512, instance 1.
      SendToClass(static_cast<int16_t>(LoWord(event.target)), static_cast<int16_t>(HiWord(event.target)),
                  event.message, 0, 0, 0, 0, 0, event.wparam, event.lparam);
      break;
    case kDeliverToWindow:
      winsys::SendMessage(event.target, event.message, event.wparam, event.lparam);
      break;
    default:  // consumed without delivery
      break;
  }
}

int32_t SaveStatesAndEndLoop(uint16_t code, const char* directory) {
  SaveAllStates();
  // Changed after the save, so relative paths used while saving still resolve against the old
  // directory.
  if (directory) dos::ChangeDir(directory);
  return SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, code, 0);
}

int32_t QueueMessage(WindowHandle target, uint16_t message, uint16_t wparam, LParam lparam) {
  EventRecord record{kDeliverToWindow, target, message, wparam, lparam};
  return SendToClass(SVC_INPUT, 0, EVT_POST, 0, 0, 0, 0, 0, 0, PtrToLParam(&record));
}

int32_t PopQueuedMessage(WindowHandle* target, uint16_t* message, uint16_t* wparam,
                         LParam* lparam) {
  EventRecord record{};
  const int32_t answer = SendToClass(SVC_INPUT, 0, EVT_TAKE, 0, 0, 0, 0, 0, 0, PtrToLParam(&record));
  // Any non-zero answer from the chain becomes 1.
  if (answer != 0) return 1;
  *target = record.target;
  *message = record.message;
  *wparam = record.wparam;
  *lparam = record.lparam;
  return 0;
}

void SetLoopDeviceCalls(const LoopDeviceCalls& calls) { g_loop.devices = calls; }

// Also drops the device routines, so they must be set again before the next loop.
void ResetMainLoop() { g_loop = State{}; }
