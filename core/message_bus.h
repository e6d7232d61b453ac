// The message bus: one service entry in interrupt vector 40h, and a registry of class
// procedures that it walks newest first. A class (window class or service) is the chain of
// procedures registered under one 16-bit class id.
#pragma once
#include <cstdint>
#include <span>

#include "platform/ivt.h"

// lparam carries a 32-bit value or a host pointer to a record the sender owns.
using LParam = std::intptr_t;

// Low word class id (the bus key), high word (window slot + 1) * 256 + control number.
using WindowHandle = int32_t;

constexpr uint16_t LoWord(LParam l) { return static_cast<uint16_t>(l & 0xFFFF); }
constexpr uint16_t HiWord(LParam l) { return static_cast<uint16_t>((l >> 16) & 0xFFFF); }
// A 32-bit value from its words, widened with its sign as the 16-bit system would see it.
constexpr LParam MakeLParam(uint16_t lo, uint16_t hi) {
  return static_cast<int32_t>(static_cast<uint32_t>(hi) << 16 | lo);
}
template <typename T>
T* LParamToPtr(LParam l) {
  return reinterpret_cast<T*>(l);
}
template <typename T>
LParam PtrToLParam(T* p) {
  return reinterpret_cast<LParam>(p);
}

struct MessageFrame {
  int16_t class_id;
  int16_t instance;  // 0: the class or service itself; else the high word of a WindowHandle
  uint16_t message;
  int16_t a, b, c, d, e;  // for window messages x, y, width, height, colour
  uint16_t wparam;
  LParam lparam;
};

// Each procedure of a chain gets its own copy of the frame.
using ClassProc = int32_t (*)(MessageFrame frame);

struct ClassProcEntry {
  uint16_t in_use;
  int16_t class_id;
  int16_t filter;  // every registration passes -1 (all instances)
  ClassProc proc;
};

// Answers with a meaning on the bus; a message may define others.
inline constexpr int32_t kDone = 0;
inline constexpr int32_t kPassOn = 1;  // not handled: the next older procedure gets it
inline constexpr int32_t kRefused = 2;
inline constexpr int32_t kPassToOwner = 3;
inline constexpr int32_t kFailed = -1;

// The static services of the bus.
inline constexpr int16_t SVC_REGISTER = 10;
inline constexpr int16_t SVC_UNREGISTER = 11;
inline constexpr int16_t SVC_SAVE_ALL = 16;
inline constexpr int16_t SVC_RESTORE_ALL = 17;

// The messages every class and service may receive.
inline constexpr uint16_t MSG_CREATE = 0;
inline constexpr uint16_t MSG_DESTROY = 13;
inline constexpr uint16_t MSG_SAVE_STATE = 25;
inline constexpr uint16_t MSG_RESTORE_STATE = 26;

inline constexpr uint8_t kServiceVector = 0x40;

// The service entry: the frame comes in r.host, the answer leaves in DX:AX, a 16-bit value
// widened with its sign.
void CoreDispatch(cpu::Regs& r);

// Keeps what vector 40h holds and puts entry there; RestoreServiceVector puts it back.
void InstallServiceVector(ivt::HostProc entry);
void RestoreServiceVector();

// Calls the entry that vector 40h holds now, with interrupts enabled; 1 when it holds none
// of this process.
int32_t SendToClass(int16_t class_id, int16_t instance, uint16_t message, int16_t a, int16_t b,
                    int16_t c, int16_t d, int16_t e, uint16_t wparam, LParam lparam);

// Chains proc in front of class_id's procedures; class id -1 asks for a fresh id. Answers the
// class id, or -1 when the registry is full or no fresh id is left.
int32_t RegisterClassProc(int16_t class_id, int16_t filter, ClassProc proc);
// Removes the newest procedure of class_id: 0, or 1 when the class has none.
int32_t UnregisterClassProc(int16_t class_id);
// 1 when the registry holds a procedure for class_id, else 0.
int32_t ClassHasProc(int16_t class_id);
// The registry's rows in use, oldest first (the four static rows lead).
std::span<const ClassProcEntry> RegisteredRows();
// MSG_SAVE_STATE once to every registered class id, newest first; answers 0.
int32_t SaveAllStates();
// MSG_RESTORE_STATE once to every registered class id, oldest first, then the whole screen
// is invalidated; answers 0.
int32_t RestoreAllStates();

// The error hook of the services. There is no log: it does nothing.
void ReportServiceError(int16_t service, int16_t, uint16_t code, int16_t);

// The registry as a program starts: the four static rows and the fresh-id counter at 1024.
// Each program run starts so; tests call it for a fresh program.
void ResetMessageBus();
