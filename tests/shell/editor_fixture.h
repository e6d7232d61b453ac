// The folder menu's editors in a program of the folder fixture: the dialog controls and both
// editor classes registered as start-up registers them, the desktop made and the menu target,
// icons in A:\ICONS\ and the association table file named A:\LINK.TBL. Message boxes are
// recorded and answered as the folder fixture answers them; a stand-in folder window answers
// for dropped items.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "shell/associations.h"
#include "shell/group_files.h"
#include "tests/shell/folder_fixture.h"
#include "window/combo_box.h"
#include "window/edit_field.h"
#include "window/frame_proc.h"
#include "window/list_box.h"
#include "window/push_button.h"
#include "window/scroll_bar.h"

namespace editortest {

// The dropping folder window: its items' full paths, the selected ones marked.
inline constexpr int16_t kDropSourceClass = 300;
struct DropItem {
  std::string path;
  bool selected;
};
inline std::vector<DropItem> g_drop_items;

inline int32_t DropSourceProc(MessageFrame f) {
  if (f.instance == 0 || f.message == MSG_CREATE) return kDone;
  if (f.message == CTL_GET_ITEM_STATE || f.message == CTL_GET_STRING) {
    if (f.wparam >= g_drop_items.size()) return kFailed;
    const DropItem& it = g_drop_items[f.wparam];
    if (f.message == CTL_GET_ITEM_STATE) {
      *LParamToPtr<ItemState>(f.lparam) = {0x20, static_cast<int16_t>(it.selected ? 1 : 0)};
    } else {
      const auto* out = LParamToPtr<TextBuffer>(f.lparam);
      if (it.path.size() >= out->capacity) return kFailed;
      it.path.copy(out->data, it.path.size());
      out->data[it.path.size()] = '\0';
    }
    return kDone;
  }
  return kPassOn;
}

class EditorTest : public foldertest::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    WriteIni("LINK_TABLE=A:\\LINK.TBL\r\n");
    for (const char* icon : {"APL.ICO", "FOLDER.ICO", "HDD.ICO"}) CopyIcon(icon, icon);
    CopyIcon("APL.ICO", "TXT.ICO");
    StartFolders();
    RegisterControls();
    desktop_ = MakeDesktop();
    ASSERT_NE(desktop_, -1);
    FolderState().menu_target = desktop_;
    AssocState() = EditorState{};
    GroupState() = EditorState{};
    g_drop_items.clear();
  }

  // The classes in start-up's order, each initialised as start-up does.
  static void RegisterControls() {
    const struct {
      int16_t id;
      ClassProc proc;
      bool create;
    } rows[] = {
        {CLS_VSCROLL_BAR, VScrollBarProc, true},        {CLS_HSCROLL_BAR, HScrollBarProc, false},
        {CLS_CHILD_VSCROLL_BAR, VScrollBarProc, false}, {CLS_CHILD_HSCROLL_BAR, HScrollBarProc, false},
        {CLS_BUTTON, ButtonProc, true},                 {CLS_LIST_BOX, ListBoxProc, true},
        {CLS_EDIT_FIELD, EditFieldProc, true},          {CLS_COMBO_BOX, ComboBoxProc, true},
        {kDropSourceClass, DropSourceProc, false},
    };
    for (const auto& r : rows) {
      RegisterClassProc(r.id, -1, r.proc);
      if (r.create) SendToClass(r.id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    }
    InstallAssociationCalls();
    InstallGroupFileCalls();
    RegisterClassProc(CLS_ASSOCIATION, -1, AssocProc);
    RegisterClassProc(CLS_ASSOCIATION, -1, FrameProc);
    RegisterClassProc(CLS_GROUP_FILE, -1, GroupFileProc);
    RegisterClassProc(CLS_GROUP_FILE, -1, FrameProc);
  }

  void CopyIcon(const char* from, const char* to) {
    HostWrite(A(std::string("ICONS/") + to), HostRead(std::string(NAVORA_SOURCE_DIR) + "/dist/NAVORA/ICONS/" + from));
  }
  static void MakeReadOnly(const std::string& host_path) { chmod(host_path.c_str(), 0444); }

  static void Drain() {
    while (DispatchNextEvent()) {
    }
  }

  // A folder window over dir, made the menu target.
  WindowHandle OpenFolder(const char* text) {
    const WindowHandle w = OpenFolderWindow(0, 0, text, -1);
    Drain();
    FolderState().menu_target = w;
    return w;
  }

  static WindowHandle Slot(const EditorState& s, int n) { return s.slots[n - 1]; }
  // Little-endian words of a work file's bytes.
  static uint16_t Word(const std::string& f, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8);
  }
  static WindowHandle Dword(const std::string& f, size_t at) {
    return static_cast<WindowHandle>(Word(f, at) | static_cast<uint32_t>(Word(f, at + 2)) << 16);
  }
  static std::string Text(WindowHandle control) {
    char text[kItemTextSize] = "?";
    GetControlText(control, text, sizeof text);
    return text;
  }
  // The items of a list or combo box.
  static std::vector<std::string> Items(WindowHandle control) {
    std::vector<std::string> items;
    char text[kItemTextSize];
    for (int16_t i = 0; GetListItemText(control, i, text, sizeof text) == kDone; ++i) items.emplace_back(text);
    return items;
  }
  // Typing into a field, or into the edit line of a combo box, byte by byte.
  static void Type(WindowHandle control, const std::string& bytes) {
    const WindowHandle field = HandleClass(control) == CLS_COMBO_BOX
                                   ? MakeControlHandle(control, HandleNumber(control), CLS_EDIT_FIELD)
                                   : control;
    for (const char b : bytes) SendMessage(field, MSG_KEY, static_cast<uint8_t>(b), 0);
    Drain();
  }
  static void Retype(WindowHandle control, const std::string& bytes) {
    SetControlText(control, "");
    Type(control, bytes);
  }
  static void Focus(WindowHandle control) {
    ActivateWindow(control);
    Drain();
  }
  // A button pressed as a click presses it: the focus moves to it first.
  static void Press(const EditorState& s, int n) {
    Focus(Slot(s, n));
    SendMessage(s.window, CTL_CLICKED, 0, Slot(s, n));
    Drain();
  }
  static void Key(const EditorState& s, uint16_t key) {
    SendMessage(s.window, MSG_KEY, key, 0);
    Drain();
  }
  // A folder window that drops its selected items on the editor.
  static void Drop(const EditorState& s, std::vector<DropItem> items) {
    g_drop_items = std::move(items);
    const WindowHandle source = CreateWindow(kDropSourceClass, WS_VISIBLE, 0, 0, 64, 64, -1, 0, 0);
    ASSERT_NE(source, -1);
    SendMessage(s.window, MSG_DROP_ITEMS, 1, source);
    Drain();
    DestroyWindow(source);
  }

  WindowHandle desktop_ = -1;
};

}  // namespace editortest
