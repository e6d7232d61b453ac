/*
 * Passes host events to the running program through a ring in the machine state and lets each side
 * sleep until the other has news. The driver pushes events or moves the horizon, which raises
 * wake_seq and wakes the program; the program peeks, pops and reports idleness, which wakes a
 * driver in WaitUntilIdle. Each sleeper announces itself before it checks its word again, so a
 * change in between is not lost.
 */
#include "platform/host_input.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "platform/machine.h"

namespace hostinput {
namespace {

Queue& Q() { return machine::Get().host_input; }

// The kernel sleeps only while word still equals seen; a negative timeout means no limit. It may
// return early, so the caller has to look again.
void FutexWait(std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_us) {
  timespec ts{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000) * 1000};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, timeout_us < 0 ? nullptr : &ts,
          nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Wakes the program if it sleeps; the fences pair with the sleeper's flag-then-check.
void Wake(Queue& q) {
  q.wake_seq.fetch_add(1);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (q.program_waiting.load()) FutexWake(q.wake_seq);
}

}  // namespace

bool Push(const Event& e) {
  Queue& q = Q();
  const uint32_t tail = q.tail.load(std::memory_order_relaxed);
  // The counters run freely and wrap; unsigned subtraction still gives the fill: tail 1 less head
  // FFFFFFFEh is 3. Tail is stored without an exchange, so only one thread may push at a time.
  if (tail - q.head.load(std::memory_order_acquire) >= kQueueSize) return false;
  q.slots[tail % kQueueSize] = e;
  // Cleared before the event is visible: once it is popped the queue looks empty again, and an old
  // idle flag would let WaitUntilIdle return before the event is handled.
  q.idle.store(0);
  q.tail.store(tail + 1, std::memory_order_release);
  Wake(q);
  return true;
}

void MoveHorizon(int64_t horizon_us) {
  Queue& q = Q();
  q.idle.store(0);
  q.horizon_us.store(horizon_us);
  Wake(q);
}

bool WaitUntilIdle(int timeout_ms) {
  Queue& q = Q();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (q.attached.load() == 0 || (q.idle.load() && q.head.load() == q.tail.load())) return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (timeout_ms >= 0 && spent >= timeout_ms) return false;
    q.driver_waiting.fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Without a time limit it still sleeps at most 100 ms at a time, then checks everything again.
    if (!q.idle.load()) FutexWait(q.idle, 0, timeout_ms < 0 ? 100000 : (timeout_ms - spent) * 1000);
    q.driver_waiting.fetch_sub(1);
  }
}

bool ProgramAttached() { return Q().attached.load() != 0; }

const Event* Peek() {
  Queue& q = Q();
  const uint32_t head = q.head.load(std::memory_order_relaxed);
  if (head == q.tail.load(std::memory_order_acquire)) return nullptr;
  return &q.slots[head % kQueueSize];
}

// Only after Peek gave an event: on an empty queue head would pass tail, and Push would take the
// queue for full.
void Pop() {
  Queue& q = Q();
  q.head.store(q.head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void WakeProgram() { Wake(Q()); }

uint32_t WakeSeq() { return Q().wake_seq.load(); }

// Take seen from WakeSeq before looking at the queue; a push after that look then changes wake_seq
// and this returns at once.
void WaitForInput(uint32_t seen, int64_t timeout_us) {
  Queue& q = Q();
  q.program_waiting.fetch_add(1);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (q.wake_seq.load() == seen) FutexWait(q.wake_seq, seen, timeout_us);
  q.program_waiting.fetch_sub(1);
}

void SetIdle(bool idle) {
  Queue& q = Q();
  q.idle.store(idle ? 1 : 0);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (idle && q.driver_waiting.load()) FutexWake(q.idle);
}

void AttachProgram() {
  Queue& q = Q();
  q.idle.store(0);
  q.attached.fetch_add(1);
}

// Wakes a driver that waits for idleness: with nothing attached it waits no more. A run
// that is still attached (the interpreter that waited for this one) is running again.
void DetachProgram() {
  Queue& q = Q();
  if (q.attached.load() > 0) q.attached.fetch_sub(1);
  SetIdle(q.attached.load() == 0);
}

void DetachAllBut(uint32_t keep) {
  Queue& q = Q();
  uint32_t n = q.attached.load();
  // A failed exchange reloads n, so the count is only ever lowered, never raised to keep.
  while (n > keep && !q.attached.compare_exchange_weak(n, keep)) {
  }
  SetIdle(q.attached.load() == 0);
}

void Clear() {
  Queue& q = Q();
  q.head.store(q.tail.load());
  q.idle.store(0);
  q.attached.store(0);
}

}  // namespace hostinput
