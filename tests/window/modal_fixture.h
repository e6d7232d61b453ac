// A window program with the dialogs' classes, the push button and a stand-in input line on
// CLS_EDIT_FIELD, and a scripted event source that feeds the modal loops: each step waits
// until as many modal windows stand as it names, and goes to a target found at that moment.
// While no step is due, the source keeps the loop turning with events that reach nobody,
// but gives a drain (which polls without re-arming the modal mode) nothing.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "core/input_service.h"
#include "tests/window/window_fixture.h"
#include "window/dialogs.h"
#include "window/frame_proc.h"
#include "window/push_button.h"
#include "window/window_manager.h"

namespace modaltest {

struct Step {
  int depth;  // modal windows standing when the step is due
  std::function<WindowHandle()> target;
  uint16_t message, wparam;
  LParam lparam;
};

inline std::deque<Step> g_script;
inline bool g_rearmed = false;
inline int g_idle_turns = 0;
inline std::vector<std::pair<uint16_t, WindowHandle>> g_modal_requests;  // mode, window
inline std::vector<WindowHandle> g_activations;

// The stand-in input line: its text, and the maximum length it was given.
inline std::map<WindowHandle, std::string> g_field_text;
inline std::map<WindowHandle, uint16_t> g_field_max;

inline bool IsModalClass(int16_t c) { return c == CLS_DIALOG || (c >= 1024 && c <= 1279 && c != CLS_CLOSE_BOX); }

// The modal windows standing, and the newest of them (fresh ids grow with nesting).
inline int ModalDepth() {
  int n = 0;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && IsModalClass(HandleClass(r.handle))) ++n;
  return n;
}
inline WindowHandle NewestModal() {
  WindowHandle newest = -1;
  for (const WindowRecord& r : WmState().records)
    if (r.state != kWindowFree && IsModalClass(HandleClass(r.handle)) &&
        (newest == -1 || HandleClass(r.handle) > HandleClass(newest)))
      newest = r.handle;
  return newest;
}

inline int32_t ScriptSource(MessageFrame f) {
  if (f.message != EVT_GET) return kPassOn;
  auto* event = LParamToPtr<EventRecord>(f.lparam);
  if (!g_script.empty() && g_script.front().depth == ModalDepth()) {
    const Step step = g_script.front();
    g_script.pop_front();
    *event = {kDeliverToWindow, step.target(), step.message, step.wparam, step.lparam};
    g_idle_turns = 0;
    return kDone;
  }
  if (!g_rearmed) return kPassOn;
  g_rearmed = false;
  if (++g_idle_turns > 1000) {
    ADD_FAILURE() << "the script waits for depth " << (g_script.empty() ? -1 : g_script.front().depth)
                  << " at depth " << ModalDepth();
    g_script.clear();
    DestroyWindow(NewestModal());
  }
  *event = {0xFF, 0, 0, 0, 0};  // consumed without delivery
  return kDone;
}

inline int32_t ManagerWatch(MessageFrame f) {
  if (f.message == WND_SET_MODAL) {
    g_modal_requests.emplace_back(f.wparam, static_cast<WindowHandle>(f.lparam));
    if (f.wparam == 1) g_rearmed = true;
  }
  if (f.message == WND_ACTIVATE) g_activations.push_back(static_cast<WindowHandle>(f.lparam));
  return kPassOn;
}

inline int32_t InputLineProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = wintest::TargetOf(f);
  switch (f.message) {
    case MSG_SET_TEXT:
      g_field_text[self] = LParamToPtr<const char>(f.lparam);
      return kDone;
    case MSG_GET_TEXT: {
      const auto* out = LParamToPtr<TextBuffer>(f.lparam);
      const std::string& s = g_field_text[self];
      const size_t n = std::min<size_t>(s.size(), out->capacity - 1);
      s.copy(out->data, n);
      out->data[n] = '\0';
      return kDone;
    }
    case CTL_SET_MAX_LENGTH:
      g_field_max[self] = f.wparam;
      return kDone;
    case MSG_KEY:
      return kPassToOwner;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    default:
      return kDone;
  }
}

class ModalTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "ICONPATH=A:\\ICONS\\\r\n");
    ResetFrameProc();
    StartWindowManager();
    RegisterClassProc(SVC_WINDOW, -1, ManagerWatch);
    // The posted messages go before the script, which always has something.
    RegisterClassProc(SVC_INPUT, -1, ScriptSource);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_BUTTON, -1, ButtonProc);
    RegisterClassProc(CLS_CLOSE_BOX, -1, CloseBoxProc);
    g_script.clear();
    g_rearmed = false;
    g_idle_turns = 0;
    g_modal_requests.clear();
    g_activations.clear();
    g_field_text.clear();
    g_field_max.clear();
  }

  static void WithInputLine() { RegisterClassProc(CLS_EDIT_FIELD, -1, InputLineProc); }

  // Steps that reach the newest modal window or one of its controls.
  static std::function<WindowHandle()> Box() { return NewestModal; }
  static std::function<WindowHandle()> Control(uint8_t number, int16_t class_id) {
    return [=] { return MakeControlHandle(NewestModal(), number, class_id); };
  }
  static Step Key(int depth, uint16_t key) { return {depth, Box(), MSG_KEY, key, 0}; }
  // A press and a release of the primary button on a control, released at (rx, ry).
  static void Click(int depth, uint8_t number, int16_t class_id, int16_t rx, int16_t ry) {
    const auto target = Control(number, class_id);
    g_script.push_back({depth, target, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), 0});
    g_script.push_back({depth, target, MSG_MOUSE, wintest::MouseWord(MOUSE_UP), wintest::MouseAt(rx, ry)});
  }
};

}  // namespace modaltest
