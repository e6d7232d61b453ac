// The main loop, its poll over the chain of event sources on SVC_INPUT, and the queue of
// posted messages (one of those sources).
#pragma once
#include <cstdint>

#include "core/message_bus.h"

inline constexpr int16_t SVC_INPUT = 512;
inline constexpr int16_t SVC_MAIN_LOOP = 515;

// Messages of SVC_INPUT; each member of the chain passes those it does not answer on.
inline constexpr uint16_t EVT_INIT = 0x4200;
inline constexpr uint16_t EVT_GET = 0x4201;   // lparam -> EventRecord: 0 filled, 1 nothing
inline constexpr uint16_t EVT_POST = 0x4202;  // lparam -> EventRecord: 0 queued, 1 full
inline constexpr uint16_t EVT_TAKE = 0x4203;  // lparam -> EventRecord: 0 taken, 1 empty

// EventRecord kinds.
inline constexpr uint16_t kDeliverToClass = 0;   // SendToClass(target low word, high word)
inline constexpr uint16_t kDeliverToWindow = 1;  // SendMessage(target)

struct EventRecord {
  uint16_t kind;
  int32_t target;
  uint16_t message;
  uint16_t wparam;
  LParam lparam;
};

// SVC_MAIN_LOOP: MSG_CREATE runs the loop, MSG_DESTROY ends it with wparam as exit code,
// anything else runs the clean-up; each answers the exit code.
int32_t MainLoopProc(MessageFrame frame);
// The posted-message member of SVC_INPUT.
int32_t EventQueueProc(MessageFrame frame);

// One poll: 1 when an event was delivered, 0 when none was pending. It never waits.
int32_t DispatchNextEvent();
// Delivers an event as the poll does: kind 0 through the bus, kind 1 with SendMessage.
void DeliverEvent(const EventRecord& event);

// The save path of every planned end (a launch, memory compaction, the confirmed exit): every
// class saves its state, the current directory changes to directory when one is given, and the
// loop ends with code; answers MSG_DESTROY's answer. Nothing may touch a block afterwards.
int32_t SaveStatesAndEndLoop(uint16_t code, const char* directory = nullptr);

// Posts a message for SendMessage to target at a later poll: 0 queued, 1 queue full (the
// message is dropped). lparam must outlive the poll: a value or long-lived storage.
int32_t QueueMessage(WindowHandle target, uint16_t message, uint16_t wparam, LParam lparam);
// Takes the oldest posted message: 0, or 1 when none waits (outputs untouched).
int32_t PopQueuedMessage(WindowHandle* target, uint16_t* message, uint16_t* wparam,
                         LParam* lparam);

// The device-layer routines the loop runs at its start and in its clean-up; the device layer
// fills them when it stands, and an empty entry is skipped.
struct LoopDeviceCalls {
  void (*install_mouse_handler)();
  void (*hide_mouse_cursor)();
  void (*remove_mouse_handler)();
  void (*stop_all_timers)();
};
void SetLoopDeviceCalls(const LoopDeviceCalls& calls);

// The queue empty, the loop not running and no device routines, as a program starts
// (tests: a fresh program).
void ResetMainLoop();
