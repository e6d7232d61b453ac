// The instance block of a control: a memory-manager block whose MemHandle is the control's
// user value. Procedures lock it for one step at a time and never across a send, since any
// send may move blocks or destroy the control.
#pragma once
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "window/client_calls.h"

// The control's own handle, from the frame its procedure received.
constexpr WindowHandle SelfOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

// A notification of the control to older controls of its number and then its window: the
// message in hand becomes code from self, and the answer 3 passes it on.
inline int32_t NotifyOwner(WindowHandle self, uint16_t code) {
  RetargetMessage(self, code, 0, self);
  return kPassToOwner;
}

// The control's block locked while this lives; null when the control or its block is gone.
template <typename T>
class LockedBlock {
 public:
  explicit LockedBlock(WindowHandle control) {
    int32_t value = kNoHandle;
    if (GetWindowData(control, &value) != 0) return;
    handle_ = value;
    data_ = LockHandleAs<T>(handle_);
  }
  ~LockedBlock() {
    if (data_) UnlockHandle(handle_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  T* operator->() const { return data_; }
  T& operator*() const { return *data_; }
  MemHandle handle() const { return handle_; }

 private:
  MemHandle handle_ = kNoHandle;
  T* data_ = nullptr;
};

// A new zeroed block for the control, made its user value: 0, or -1 without memory.
template <typename T>
int32_t AllocControlBlock(WindowHandle control, const T& initial) {
  const MemHandle block = AllocHandle(sizeof(T), 0);
  T* data = block == kNoHandle ? nullptr : LockHandleAs<T>(block);
  if (!data) {
    FreeHandle(block);
    return kFailed;
  }
  *data = initial;
  UnlockHandle(block);
  if (SetWindowData(control, block) != kDone) {
    FreeHandle(block);
    return kFailed;
  }
  return kDone;
}

// Frees the control's block, and a text block it names first; harmless for stale handles.
inline void FreeControlBlock(WindowHandle control, MemHandle text) {
  int32_t value = kNoHandle;
  if (text != kNoHandle) FreeHandle(text);
  if (GetWindowData(control, &value) == 0 && value != kNoHandle) {
    UnlockHandle(value);
    FreeHandle(value);
  }
}
