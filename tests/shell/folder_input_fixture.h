// A folder window on A:\W\*.* (A.TXT, B.TXT, C.BAK, D.TMP, E.TMP and the directory SUB) over
// the desktop, with the status line and the edit field's classes, taking keys as the window
// manager routes them. Message boxes are recorded and answered from a script; the late calls
// of the menus and the browser, the menu bar's launches and the folder's own messages are
// recorded.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "shell/dust_bag.h"
#include "shell/folder_command.h"
#include "shell/late_calls.h"
#include "tests/shell/folder_fixture.h"
#include "window/edit_field.h"
#include "window/input_routing.h"
#include "window/label.h"

namespace folderinput {

struct Recorded {
  std::optional<LaunchRequest> launch;
  std::string browsed;
  std::vector<std::string> calls;     // the late calls, with their records
  std::vector<std::string> messages;  // folder messages of interest, "message lparam"
  std::vector<std::string> answers;   // the next boxes' input lines, each answered OK
  std::vector<uint16_t> box_flags;
};
inline Recorded g_rec;

inline int32_t MenuBarProbe(MessageFrame f) {
  if (f.message == MENU_LAUNCH) g_rec.launch = *LParamToPtr<const LaunchRequest>(f.lparam);
  return kPassOn;
}

// Sent to a folder window before FolderProc sees it.
inline int32_t FolderProbe(MessageFrame f) {
  if (f.instance != 0 && (f.message == FOLDER_DELETE || f.message == FOLDER_BROWSE || f.message == FOLDER_EDIT))
    g_rec.messages.push_back(std::to_string(f.message) + " " + std::to_string(f.lparam));
  return kPassOn;
}

inline int32_t ScriptedBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags) {
  foldertest::g_boxes.push_back({caption, text, flags});
  if (g_rec.answers.empty()) return winsys::ID_CANCEL;
  if (input && input_size) CopyPath(input, input_size, g_rec.answers.front());
  g_rec.answers.erase(g_rec.answers.begin());
  return ID_OK;
}

// The messages waiting in the queue, as "target message lparam" lines.
inline std::vector<std::string> TakeQueue() {
  std::vector<std::string> out;
  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0)
    out.push_back(std::to_string(target) + " " + std::to_string(message) + " " + std::to_string(lparam));
  return out;
}

class FolderInputTest : public foldertest::FolderTest {
 protected:
  explicit FolderInputTest(std::string folder_keys) : folder_keys_(std::move(folder_keys)) {}

  void SetUp() override {
    FolderTest::SetUp();
    WriteIni(folder_keys_);
    ResetDustBag();
    StartFolders();
    foldertest::InstallRecordedBoxes(ScriptedBox);
    RegisterClassProc(CLS_LABEL, -1, LabelProc);
    RegisterClassProc(CLS_EDIT_FIELD, -1, EditFieldProc);
    RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProbe);
    RegisterClassProc(CLS_FOLDER, -1, FolderProbe);
    g_rec = Recorded{};
    SetLateCall(LateCall::kOpenHelpBrowser, [](LParam path) {
      g_rec.browsed = LParamToPtr<const char>(path);
      return kDone;
    });
    SetLateCall(LateCall::kShowFolderMenu, [](LParam p) {
      const auto* c = LParamToPtr<const FolderMenuCall>(p);
      g_rec.calls.push_back("menu " + std::to_string(c->window) + " " + std::to_string(c->x) + " " +
                            std::to_string(c->y) + " " + std::to_string(c->colour));
      return kDone;
    });
    SetLateCall(LateCall::kShowDisplayFileMenu, [](LParam p) {
      const auto* c = LParamToPtr<const DisplayFileMenuCall>(p);
      g_rec.calls.push_back("display " + std::to_string(c->window) + " " + std::to_string(c->x) + " " +
                            std::to_string(c->y) + " " + std::to_string(c->shift));
      return kDone;
    });
    SetLateCall(LateCall::kPromptNewFolder, [](LParam) {
      g_rec.calls.push_back("new folder " + std::to_string(FolderState().menu_target));
      return kDone;
    });
    ASSERT_NE(MakeDesktop(), kFailed);
    dos::MakeDir("A:\\W");
    dos::MakeDir("A:\\W\\SUB");
    for (const char* name : {"A.TXT", "B.TXT", "C.BAK", "D.TMP", "E.TMP"})
      DosWriteFile(std::string("A:\\W\\") + name, name);
    w_ = OpenFolderWindow(0, 0, "A:\\W\\*.*", -1);
    ASSERT_NE(w_, kFailed);
  }
  void TearDown() override {
    for (LateCall id : {LateCall::kOpenHelpBrowser, LateCall::kShowFolderMenu, LateCall::kShowDisplayFileMenu,
                        LateCall::kPromptNewFolder})
      SetLateCall(id, nullptr);
    ResetDustBag();
    FolderTest::TearDown();
  }

  static int32_t Key(uint16_t key, uint16_t shift = 0) { return RouteKeyEvent(key, shift); }
  static void Type(const std::string& text) {
    for (unsigned char c : text) Key(c);
  }
  // A line typed into the command line and run.
  static void Run(const std::string& line) {
    Type(line);
    Key(0x0D);
  }
  WindowHandle Line() const { return FindControlByNumber(w_, kCommandLineNumber); }
  std::string LineText() const {
    char text[kPathSize] = "";
    GetControlText(Line(), text, sizeof text);
    return text;
  }
  std::string Status() const {
    char text[160] = "";
    GetControlText(SlotOf(w_).status_line, text, sizeof text);
    return text;
  }
  int16_t StatusWidth() const { return FindControl(SlotOf(w_).status_line)->w(); }
  // The names in a directory, "." and ".." left out.
  static std::vector<std::string> Entries(const std::string& pattern) {
    std::vector<std::string> out;
    for (const std::string& n : FindAll(pattern, dos::kDirectory))
      if (n != "." && n != "..") out.push_back(n);
    return out;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : foldertest::g_boxes) out.push_back(b.caption + "|" + b.text);
    return out;
  }

  std::string folder_keys_;
  WindowHandle w_ = -1;
};

}  // namespace folderinput
