// The colour-scheme editor and the control panel in a window program: the dialogs' fixture
// with every control class the two build with, the tool classes registered as start-up
// registers them, and NAVORA.INI in A:\ holding the test's colour settings.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/main_loop.h"
#include "platform/machine.h"
#include "tests/window/modal_fixture.h"
#include "tools/colour_editor.h"
#include "tools/control_panel.h"
#include "tools/tool_classes.h"
#include "window/combo_box.h"
#include "window/edit_field.h"
#include "window/label.h"
#include "window/list_box.h"
#include "window/scroll_bar.h"
#include "window_extra/panel.h"

namespace colourtest {

inline constexpr uint16_t kEnter = 13, kEsc = 27;
// The distribution's scheme: the built-in palette and the window manager's first roles.
inline constexpr char kStandardValues[] =
    "0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, F3, 3F, 3F, 0";

class ColourToolTest : public modaltest::ModalTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    // The control classes in start-up's order, initialised where start-up initialises them.
    const struct {
      int16_t class_id;
      ClassProc proc;
      bool initialised;
    } controls[] = {
        {CLS_VSCROLL_BAR, VScrollBarProc, true},        {CLS_HSCROLL_BAR, HScrollBarProc, false},
        {CLS_CHILD_VSCROLL_BAR, VScrollBarProc, false}, {CLS_CHILD_HSCROLL_BAR, HScrollBarProc, false},
        {CLS_LABEL, LabelProc, true},                   {CLS_PANEL, PanelProc, true},
        {CLS_LIST_BOX, ListBoxProc, true},              {CLS_EDIT_FIELD, EditFieldProc, true},
        {CLS_COMBO_BOX, ComboBoxProc, true},
    };
    for (const auto& c : controls) {
      RegisterClassProc(c.class_id, -1, c.proc);
      if (c.initialised) SendToClass(c.class_id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    }
    ASSERT_EQ(RegisterToolClasses(), kDone);
    EnableAnalogColour();
  }

  // NAVORA.INI with the fixture's paths and then sections.
  void Ini(const std::string& sections) const {
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + sections);
  }
  std::string IniText() const { return HostRead(A("NAVORA.INI")); }
  // The shipped colour settings, the scheme STANDARD current.
  void StandardIni(const std::string& more_schemes = "") const {
    Ini("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=STANDARD\r\n\r\n[COLOR_SCHEMES]\r\nSTANDARD=" + std::string(kStandardValues) +
        "\r\n" + more_schemes);
  }

  static void Drain() {
    while (DispatchNextEvent() != 0) {
    }
  }

  // The editor opened as the panel opens it and built: its handle, or -1.
  static WindowHandle OpenEditor() {
    const WindowHandle editor = OpenColorEditor(-1);
    Drain();
    return editor;
  }
  static WindowHandle EditorControl(WindowHandle editor, uint8_t number, int16_t class_id) {
    return MakeControlHandle(editor, number, class_id);
  }
  static ColorEditorData Editor(WindowHandle editor) {
    int32_t block = kNoHandle;
    GetWindowData(editor, &block);
    ColorEditorData d{};
    d.index = -1;
    if (const auto* p = LockHandleAs<ColorEditorData>(block)) {
      d = *p;
      UnlockHandle(block);
    }
    return d;
  }
  // A button pressed with Enter, as the keyboard presses it.
  static void Press(WindowHandle window, uint8_t number) {
    SendMessage(MakeControlHandle(window, number, CLS_BUTTON), MSG_KEY, kEnter, 0);
  }
  static std::string ControlText(WindowHandle control) {
    char text[kItemTextSize] = "<none>";
    GetControlText(control, text, sizeof text);
    return text;
  }
  // The palette hardware's entry i as red, green, blue.
  static std::array<int, 3> Register(int i) {
    const auto& p = machine::Get().display.palette[i];
    return {p[1], p[2], p[0]};
  }
  static void ScribblePalette() {
    for (int i = 0; i < 16; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 1, 2, 3);
  }
  static bool Lives(WindowHandle window, int16_t class_id) { return WindowLives(window, class_id); }
};

}  // namespace colourtest
