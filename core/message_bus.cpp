/*
 * Carries each message to the procedures registered under its class id, newest row first, until
 * one answers something other than 1. A sender builds a frame on its stack, goes through the
 * interrupt vector into CoreDispatch and gets the answer back in DX:AX. Registration, removal and
 * the two broadcasts are messages too, served by four fixed rows at the bottom of the same table,
 * so the vector must be installed before they work. Rows, fresh-id counter, kept vector and
 * running walks all live in g_bus.
 */
#include "core/message_bus.h"

#include <array>

#include "core/window_hooks.h"
#include "platform/cpu.h"

namespace {

constexpr int kRows = 128;
constexpr int kStaticRows = 4;
constexpr int16_t kFreshFirst = 1024;
constexpr int16_t kFreshLast = 1279;

using Rows = std::array<ClassProcEntry, kRows>;

// A walk of CoreDispatch under way: the next row it looks at. Walks nest when a procedure
// sends; a removal moves the rows above it down, and these cursors with them, so that no
// walk calls a procedure twice or skips one.
struct Walk {
  int next;
  Walk* outer;
};

int32_t RegisterServiceProc(MessageFrame frame);
int32_t UnregisterServiceProc(MessageFrame frame);
int32_t SaveAllServiceProc(MessageFrame frame);
int32_t RestoreAllServiceProc(MessageFrame frame);

// Rows 0 to count - 1 are in use without gaps. A row's position is the only record of its age, so
// a removal has to close the gap and keep the order.
struct Bus {
  Rows rows;
  int count;
  int16_t fresh;
  ivt::FarPtr kept;
  Walk* walks;
};

Bus FreshBus() {
  Bus bus{};
  bus.rows[0] = {1, SVC_REGISTER, -1, RegisterServiceProc};
  bus.rows[1] = {1, SVC_UNREGISTER, -1, UnregisterServiceProc};
  bus.rows[2] = {1, SVC_SAVE_ALL, -1, SaveAllServiceProc};
  bus.rows[3] = {1, SVC_RESTORE_ALL, -1, RestoreAllServiceProc};
  bus.count = kStaticRows;
  bus.fresh = kFreshFirst;
  return bus;
}

Bus g_bus = FreshBus();

// Cuts the answer to 16 bits and extends the sign: -1 stays -1, 0x8000 becomes -32768. A wider
// result has to travel in the record behind lparam.
int32_t Widen(int32_t answer) { return static_cast<int16_t>(static_cast<uint16_t>(answer)); }

int32_t WalkChain(const MessageFrame& frame) {
  Walk walk{g_bus.count - 1, g_bus.walks};
  g_bus.walks = &walk;
  int32_t answer = kPassOn;
  while (walk.next >= 0) {
    // The cursor steps down before the call, so that a removal during the call can correct it. The
    // row is not read again afterwards, as it may hold another procedure by then. Rows added
    // meanwhile land above the cursor and are not visited.
    const ClassProcEntry& row = g_bus.rows[walk.next--];
    if (row.class_id != frame.class_id) continue;
    // A row without a procedure ends the walk: the answer stays 1 and older rows of the class are
    // not tried.
    if (!row.proc) {
      // "メッセージ送信異常 ！！" / "ＣＯＲＥ"; no buttons, no input line.
      winsys::MessageBox("\x82\x62\x82\x6E\x82\x71\x82\x64",
                         "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x91\x97\x90\x4D\x88\xD9\x8F\xED"
                         "\x20\x81\x49\x81\x49",
                         nullptr, 0, 0);
      break;
    }
    const int32_t a = row.proc(frame);
    if (a != kPassOn) {
      answer = a;
      break;
    }
  }
  g_bus.walks = walk.outer;
  return Widen(answer);
}

bool ClassInUse(int16_t class_id) {
  for (int row = 0; row < g_bus.count; ++row)
    if (g_bus.rows[row].class_id == class_id) return true;
  return false;
}

// Begins at the id last handed out and stays on the one it finds, so ids are reused late.
int16_t FreshId() {
  // 256 ids stand against 128 rows, so a free one turns up. While 1024 is registered the next
  // request gets 1025, and after 1279 the search wraps to 1024.
  for (int tries = 0; tries <= kFreshLast - kFreshFirst; ++tries) {
    if (!ClassInUse(g_bus.fresh)) return g_bus.fresh;
    g_bus.fresh = g_bus.fresh == kFreshLast ? kFreshFirst : static_cast<int16_t>(g_bus.fresh + 1);
  }
  return -1;
}

int32_t RegisterServiceProc(MessageFrame frame) {
  const auto* request = LParamToPtr<const ClassProcEntry>(frame.lparam);
  if (!request || g_bus.count == kRows) return kFailed;
  const int16_t class_id = request->class_id == -1 ? FreshId() : request->class_id;
  if (class_id == -1) return kFailed;
  g_bus.rows[g_bus.count++] = {1, class_id, request->filter, request->proc};
  return class_id;
}

int32_t UnregisterServiceProc(MessageFrame frame) {
  const auto class_id = static_cast<int16_t>(frame.wparam);
  // The search ends above the static rows, so the bus's own four services cannot be removed.
  for (int row = g_bus.count - 1; row >= kStaticRows; --row) {
    if (g_bus.rows[row].class_id != class_id) continue;
    for (int r = row; r + 1 < g_bus.count; ++r) g_bus.rows[r] = g_bus.rows[r + 1];
    g_bus.rows[--g_bus.count] = {};
    // With row 5 removed, a cursor at 6 drops to 5, where its row now lies. A cursor at 5 drops to
    // 4, because row 5 now holds one already passed. A cursor at 4 stays.
    for (Walk* w = g_bus.walks; w; w = w->outer)
      if (w->next >= row) --w->next;
    return kDone;
  }
  return kPassOn;
}

// Marks a class id as served in the copy; its other rows are then skipped.
void ClearServed(Rows& copy, int count, int16_t class_id) {
  for (int row = kStaticRows; row < count; ++row)
    if (copy[row].class_id == class_id) copy[row].class_id = 0;
}

// The broadcasts walk a copy of their own, so a receiver that registers or removes
// procedures changes nothing of the walk, and a nested broadcast keeps its own.
int32_t SaveAllServiceProc(MessageFrame) {
  Rows copy = g_bus.rows;
  const int count = g_bus.count;
  for (int row = count - 1; row >= kStaticRows; --row) {
    const int16_t class_id = copy[row].class_id;
    if (class_id == 0) continue;
    SendToClass(class_id, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
    ClearServed(copy, count, class_id);
  }
  return kDone;
}

int32_t RestoreAllServiceProc(MessageFrame) {
  Rows copy = g_bus.rows;
  const int count = g_bus.count;
  for (int row = kStaticRows; row < count; ++row) {
    const int16_t class_id = copy[row].class_id;
    if (class_id == 0) continue;
    SendToClass(class_id, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
    ClearServed(copy, count, class_id);
  }
  winsys::InvalidateWindow(-1, 0, 0, 0, 0);
  return kDone;
}

}  // namespace

void CoreDispatch(cpu::Regs& r) {
  const auto* frame = LParamToPtr<const MessageFrame>(r.host);
  const int32_t answer = frame ? WalkChain(*frame) : kPassOn;
  r.ax = static_cast<uint16_t>(answer);
  // The answer already fits 16 bits, so its sign alone gives DX: -1 leaves as FFFF:FFFF.
  r.dx = answer < 0 ? 0xFFFF : 0;
}

void InstallServiceVector(ivt::HostProc entry) {
  // There is one slot for the old contents; a second install without a restore between would
  // overwrite them with the first entry.
  g_bus.kept = ivt::GetVector(kServiceVector);
  ivt::SetVector(kServiceVector, ivt::MakeThunk(entry));
}

void RestoreServiceVector() { ivt::SetVector(kServiceVector, g_bus.kept); }

int32_t SendToClass(int16_t class_id, int16_t instance, uint16_t message, int16_t a, int16_t b,
                    int16_t c, int16_t d, int16_t e, uint16_t wparam, LParam lparam) {
  MessageFrame frame{class_id, instance, message, a, b, c, d, e, wparam, lparam};
  cpu::Regs r;
  r.host = PtrToLParam(&frame);
  // Procedures run with interrupts on, yet a caller that had them off gets them back off.
  const uint16_t flags = cpu::SaveFlags();
  cpu::Sti();
  const bool called = ivt::CallVector(kServiceVector, r);
  cpu::RestoreFlags(flags);
  if (!called) return kPassOn;
  return static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int32_t RegisterClassProc(int16_t class_id, int16_t filter, ClassProc proc) {
  ClassProcEntry request{0, class_id, filter, proc};
  return SendToClass(SVC_REGISTER, 0, 0, 0, 0, 0, 0, 0, 0, PtrToLParam(&request));
}

int32_t UnregisterClassProc(int16_t class_id) {
  return SendToClass(SVC_UNREGISTER, 0, 0, 0, 0, 0, 0, 0, static_cast<uint16_t>(class_id), 0);
}

int32_t ClassHasProc(int16_t class_id) { return ClassInUse(class_id) ? 1 : 0; }

// A view of the live table: a removal shifts rows beneath it, and a registration does not lengthen
// it.
std::span<const ClassProcEntry> RegisteredRows() { return std::span(g_bus.rows).first(g_bus.count); }

int32_t SaveAllStates() { return SendToClass(SVC_SAVE_ALL, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

int32_t RestoreAllStates() { return SendToClass(SVC_RESTORE_ALL, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

void ReportServiceError(int16_t, int16_t, uint16_t, int16_t) {}

// The kept vector and the list of walks are cleared too, so call it outside any dispatch and after
// RestoreServiceVector.
void ResetMessageBus() { g_bus = FreshBus(); }
