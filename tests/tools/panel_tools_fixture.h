// The control panel's tools in a window program: the colour tools' fixture with the check box,
// the radio button and the input service's mouse settings on SVC_INPUT as well, room in
// virtual time for melodies, and helpers to open a tool as the panel does and work its
// controls.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/beeper_melody.h"
#include "core/input_service.h"
#include "platform/beeper.h"
#include "platform/host_input.h"
#include "tests/tools/colour_tool_fixture.h"
#include "window_extra/check_box.h"

namespace paneltools {

using modaltest::g_script;
using modaltest::NewestModal;

struct Tone {
  int64_t at_us;  // from the first tone noted
  uint16_t divisor;
  uint8_t on;
  friend bool operator==(const Tone&, const Tone&) = default;
};

inline void PrintTo(const Tone& t, std::ostream* os) { *os << "{" << t.at_us << ", " << t.divisor << ", " << int{t.on} << "}"; }

class PanelToolsTest : public colourtest::ColourToolTest {
 protected:
  void SetUp() override {
    ColourToolTest::SetUp();
    RegisterClassProc(CLS_CHECK_BOX, -1, CheckBoxProc);
    RegisterClassProc(CLS_RADIO_BUTTON, -1, RadioButtonProc);
    ResetInputService();
    RegisterClassProc(SVC_INPUT, -1, MouseInputProc);
    hostinput::MoveHorizon(clock::NowUs() + 3'600'000'000);
  }

  // A tool opened as the panel's button opens it, and built.
  template <WindowHandle (*Opener)(WindowHandle)>
  static WindowHandle Open() {
    const WindowHandle tool = Opener(-1);
    Drain();
    return tool;
  }

  // The input service reads [MOUSE] again, as at a start.
  static void InitInput() { SendToClass(SVC_INPUT, 0, EVT_INIT, 0, 0, 0, 0, 0, 0, 0); }

  // A press and a release of the primary button at (x, y) on a control.
  static void Click(WindowHandle control, int x, int y) {
    SendMessage(control, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), wintest::MouseAt(x, y));
    SendMessage(control, MSG_MOUSE, wintest::MouseWord(MOUSE_UP), wintest::MouseAt(x, y));
    Drain();
  }
  static void Key(WindowHandle control, uint16_t key) {
    SendMessage(control, MSG_KEY, key, 0);
    Drain();
  }

  static std::string Caption(WindowHandle w, int16_t slot) {
    char buf[kItemTextSize] = "";
    return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
  }
  static std::array<int16_t, 4> Rect(WindowHandle w) {
    int16_t r[4] = {-1, -1, -1, -1};
    GetWindowRect(w, r);
    return {r[0], r[1], r[2], r[3]};
  }
  static std::array<int16_t, 2> Colours(WindowHandle w) {
    int16_t text = -1, background = -1;
    GetWindowColours(w, &text, &background);
    return {text, background};
  }
  static int16_t Selection(WindowHandle control) {
    int16_t word = -1;
    SendMessage(control, CTL_GET_SELECTION, 0, PtrToLParam(&word));
    return word;
  }
  template <typename T>
  static T Block(WindowHandle w) {
    int32_t block = kNoHandle;
    T out{};
    GetWindowData(w, &block);
    if (const auto* p = LockHandleAs<T>(block)) {
      out = *p;
      UnlockHandle(block);
    }
    return out;
  }

  // A step that notes the next box's caption and text and answers it with Enter.
  static void AnswerBox(std::string* caption, std::string* text) {
    g_script.push_back({1,
                        [=] {
                          *caption = Caption(NewestModal(), 0);
                          *text = Caption(NewestModal(), 8);
                          return NewestModal();
                        },
                        MSG_KEY, colourtest::kEnter, 0});
  }

  // From here on; the counter starts at 0, as a machine's does.
  void MarkTones() {
    SetBuzzerDivisor(0);
    tone_mark_ = beeper::LogCount();
  }
  // The tones since the mark, timed from the first of them.
  std::vector<Tone> Tones() const {
    std::vector<Tone> out;
    machine::Tone t{};
    for (uint32_t n = tone_mark_; n < beeper::LogCount() && beeper::LogEntry(n, &t); ++n)
      out.push_back({out.empty() ? 0 : t.at_us - first_tone_at(), t.divisor, t.on});
    return out;
  }

 private:
  int64_t first_tone_at() const {
    machine::Tone t{};
    return beeper::LogEntry(tone_mark_, &t) ? t.at_us : 0;
  }
  uint32_t tone_mark_ = 0;
};

}  // namespace paneltools
