// A fresh program with the services the window system stands on: drive A: over a temporary
// directory with NAVORA.INI (found through NVR_INI) naming the work directory A:\WORK\, the
// memory manager and the graphics service on the bus, the screen layer's start state, the
// window system's state as its initialisation leaves it and its calls installed. Probe
// classes log every message they receive and answer what a test tells them.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "core/file_service.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/ivt.h"
#include "platform/mem.h"
#include "tests/core/screen_fixture.h"
#include "tests/platform/dos_fixture.h"
#include "window/client_calls.h"
#include "window/window_manager.h"
#include "window/window_records.h"

namespace wintest {

struct Received {
  WindowHandle target;
  uint16_t message;
  int16_t a, b, c, d, e;
  uint16_t wparam;
  LParam lparam;
  bool operator==(const Received&) const = default;
};

// What a probe receiving a frame answers; no entry answers 0.
using Behaviour = std::function<int32_t(const MessageFrame&)>;

inline std::vector<Received> g_received;
inline std::map<WindowHandle, Behaviour> g_behaviour;

constexpr WindowHandle TargetOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

inline int32_t ProbeProc(MessageFrame f) {
  const WindowHandle target = TargetOf(f);
  g_received.push_back({target, f.message, f.a, f.b, f.c, f.d, f.e, f.wparam, f.lparam});
  const auto it = g_behaviour.find(target);
  return it == g_behaviour.end() ? kDone : it->second(f);
}

// The messages that reached target, in order.
inline std::vector<uint16_t> MessagesTo(WindowHandle target) {
  std::vector<uint16_t> out;
  for (const Received& r : g_received)
    if (r.target == target) out.push_back(r.message);
  return out;
}

// A mouse event word and its point as MSG_MOUSE carries them.
constexpr uint16_t MouseWord(uint16_t event, uint16_t button = MOUSE_PRIMARY) {
  return static_cast<uint16_t>(event << 8 | button);
}
constexpr LParam MouseAt(int x, int y) { return MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)); }

// The four graphics planes' shown bytes.
inline std::vector<uint8_t> Planes() {
  std::vector<uint8_t> out;
  for (uint16_t seg : mem::kPlaneSeg)
    for (uint16_t off = 0; off < 32000; ++off) out.push_back(mem::Read8(seg, off));
  return out;
}

inline constexpr char kIni[] = "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n";

// The start of a program on the machine attached now: services registered and initialised,
// the memory swapped in on a restart.
inline void StartWindowProgram(bool restart = false) {
  ivt::ResetThunks();
  ResetMessageBus();
  ResetMainLoop();
  winsys::Install({});
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
  SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, restart ? MEM_CREATE_RESTART : 0, 0);
  RegisterClassProc(SVC_FILE, -1, FileServiceProc);
  SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  ResetWindowManagerState();
  InstallWindowCalls();
}

class WindowTest : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetMasterVariable("NVR_INI", "A:\\");
    dos::StartProgram();
    HostWrite(A("NAVORA.INI"), kIni);
    ASSERT_EQ(dos::MakeDir("A:\\WORK"), dos::kOk);
    ResetScreenLayer();
    StartWindowProgram();
    g_received.clear();
    g_behaviour.clear();
  }

  void TearDown() override {
    g_behaviour.clear();
    DosTest::TearDown();
  }

  // A window put straight into the records, as the window manager's creation leaves it.
  static WindowHandle PutWindow(int16_t class_id, int16_t x, int16_t y, int16_t w, int16_t h,
                                uint16_t state = kWindowVisible) {
    const int slot = FindFreeSlot();
    if (slot < 0) return -1;
    WindowRecord& rec = WmState().records[slot];
    rec = WindowRecord{};
    rec.state = state;
    rec.handle = MakeWindowHandle(class_id, slot, 0);
    rec.style = state == kWindowVisible ? WS_VISIBLE : 0;
    rec.x = x;
    rec.y = y;
    rec.w = w;
    rec.h = h;
    rec.background = 0x33;
    rec.text_slots.fill(kNoHandle);
    AppendToZOrder(rec.handle);
    return rec.handle;
  }

  // A control appended to window's tables; -1 when they cannot take it.
  static WindowHandle PutControl(WindowHandle window, int16_t class_id, uint8_t number, int16_t x, int16_t y,
                                 int16_t w, int16_t h, uint16_t state = kWindowVisible) {
    ControlRecord c{};
    c.set_state(state);
    c.set_handle(MakeWindowHandle(class_id, HandleSlot(window), number));
    c.set_rect(x, y, w, h);
    c.set_background(static_cast<int16_t>(number));
    return AppendControl(HandleSlot(window), c) < 0 ? -1 : c.handle();
  }

  static void Probe(int16_t class_id) { RegisterClassProc(class_id, -1, ProbeProc); }

  // The window manager on the bus, as its start leaves it.
  static void StartWindowManager() {
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  }
};

}  // namespace wintest
