// The system tools in a window program of their own: the modal fixture's window manager,
// buttons, close box and scripted boxes, the real label, list box, scroll bars, edit field,
// combo box and radio button, and every tool class registered as start-up registers them, on
// a machine of the test's profile.
#pragma once
#include <string>
#include <vector>

#include "core/file_service.h"
#include "tests/window/modal_fixture.h"
#include "tools/tool_classes.h"
#include "window/combo_box.h"
#include "window/edit_field.h"
#include "window/input_routing.h"
#include "window/label.h"
#include "window/list_box.h"
#include "window/scroll_bar.h"
#include "window_extra/check_box.h"

namespace systools {

using modaltest::g_script;
using modaltest::NewestModal;

inline constexpr uint16_t kEsc = 27;

class SystemToolsTest : public modaltest::ModalTest {
 protected:
  machine::MachineProfile Profile() override { return profile_; }

  void SetUp() override {
    ModalTest::SetUp();
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(CLS_CHILD_VSCROLL_BAR, -1, VScrollBarProc);
    const struct {
      int16_t id;
      ClassProc proc;
    } controls[] = {{CLS_LABEL, LabelProc},
                    {CLS_LIST_BOX, ListBoxProc},
                    {CLS_EDIT_FIELD, EditFieldProc},
                    {CLS_COMBO_BOX, ComboBoxProc},
                    {CLS_RADIO_BUTTON, RadioButtonProc}};
    for (const auto& c : controls) {
      RegisterClassProc(c.id, -1, c.proc);
      SendToClass(c.id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    }
    ASSERT_EQ(RegisterToolClasses(), kDone);
  }

  // Another machine of profile p, with everything above started afresh.
  void Boot(const machine::MachineProfile& p) {
    TearDown();
    profile_ = p;
    SetUp();
  }

  static void Drain() {
    while (DispatchNextEvent()) {
    }
  }

  // The one window of the class, or -1.
  static WindowHandle WindowOf(int16_t class_id) {
    WindowHandle found = -1;
    for (const WindowRecord& r : WmState().records)
      if (r.state != kWindowFree && HandleClass(r.handle) == class_id) found = found == -1 ? r.handle : -2;
    return found;
  }

  static std::string Text(WindowHandle w, int16_t slot) {
    char buf[kPathSize] = "";
    return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
  }

  // A step that notes the next box's caption and text and closes it with Esc.
  static void CloseBoxNoting(std::string* caption, std::string* text) {
    g_script.push_back({1,
                        [=] {
                          *caption = Text(NewestModal(), 0);
                          *text = Text(NewestModal(), 8);
                          return NewestModal();
                        },
                        MSG_KEY, kEsc, 0});
  }

  // The lines a label holds.
  static std::vector<std::string> LabelLines(WindowHandle label) {
    std::vector<std::string> lines;
    int32_t block = kNoHandle;
    if (GetWindowData(label, &block) != kDone) return lines;
    const auto* d = LockHandleAs<LabelData>(block);
    if (!d) return lines;
    const auto* text = reinterpret_cast<const char*>(LockHandle(d->text));
    for (size_t at = 0; text && at < d->text_size; at += lines.back().size() + 1) lines.emplace_back(text + at);
    UnlockHandle(d->text);
    UnlockHandle(block);
    return lines;
  }

  // The path a HELP key to the active window opened the browser on (a browser that accepts
  // its window stands in), or "<none>"; and a help file's path in SHELLPATH.
  static std::string PathOfHelpKey() {
    RegisterClassProc(CLS_TOOL_BROWSER, -1, [](MessageFrame f) { return f.message == MSG_CREATE ? kDone : kPassOn; });
    RouteKeyEvent(0x3F00, 0);
    Drain();
    const WindowHandle browser = WindowOf(CLS_TOOL_BROWSER);
    return browser == -1 ? "<none>" : Text(browser, 2);
  }
  static std::string InShellPath(const char* help_file) {
    char shell_path[kPathSize] = "";
    GetShellPath(shell_path, sizeof shell_path);
    return std::string(shell_path) + help_file;
  }

  machine::MachineProfile profile_ = machine::DefaultProfile();
};

}  // namespace systools
