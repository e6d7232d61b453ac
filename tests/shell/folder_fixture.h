// A program with the window manager and the folder classes on the bus, over drive A: with
// NAVORA.INI naming the desktop directory A:\DESK\, the dust directory A:\DUST\, the work
// directory A:\WORK\ and the icon directory A:\ICONS\. Message boxes are recorded instead of
// shown; posted messages wait in the event queue.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/mem.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "shell/folder_view.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace foldertest {

struct Box {
  std::string caption, text;
  uint16_t flags;
};
inline std::vector<Box> g_boxes;
// The answers of the next boxes (ID_CANCEL once none is left), and what an input line holds
// when its box closes (left as it was while this is empty).
inline std::deque<int32_t> g_answers;
inline std::string g_input;

inline int32_t RecordBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags) {
  g_boxes.push_back({caption, text, flags});
  if (input && input_size && !g_input.empty()) {
    const size_t n = std::min(g_input.size(), input_size - 1);
    g_input.copy(input, n);
    input[n] = '\0';
  }
  if (g_answers.empty()) return winsys::ID_CANCEL;
  const int32_t answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

// The window system's calls, with message boxes answered by box.
inline void InstallRecordedBoxes(decltype(&RecordBox) box = RecordBox) {
  winsys::Calls calls{};
  calls.message_box = box;
  calls.send_message = SendMessage;
  calls.invalidate_window = InvalidateWindow;
  calls.get_next_window = GetNextWindow;
  calls.get_active_window = [] {
    const WindowHandle h = GetActiveWindow();
    return h == 0 ? WindowHandle{-1} : h;
  };
  calls.activate_window = [](WindowHandle h) -> int32_t {
    ActivateWindow(h);
    return kDone;
  };
  winsys::Install(calls);
}

inline constexpr char kBaseIni[] =
    "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\nICONPATH=A:\\ICONS\\\r\n"
    "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=A:\\DUST\\\r\n";

class FolderTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (const char* dir : {"A:\\DESK", "A:\\DUST", "A:\\ICONS", "A:\\DOC"}) dos::MakeDir(dir);
    WriteIni("");
    g_boxes.clear();
    g_answers.clear();
    g_input.clear();
  }

  void WriteIni(const std::string& folder_keys, const std::string& more = "") {
    HostWrite(A("NAVORA.INI"), std::string(kBaseIni) + folder_keys + more);
  }

  // The DA/UA tables of n drives before the file service reads them: A: a hard disk, the
  // rest floppies.
  static void SetDriveCount(int n) {
    const uint16_t seg = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr + 2);
    const uint16_t off = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr);
    for (int i = 0; i < 26; ++i) {
      const uint8_t daua = i < n ? static_cast<uint8_t>(i == 0 ? 0x80 : 0x90 + i - 1) : 0;
      if (i < 16) mem::Write8(dos::kDosAreaSeg, static_cast<uint16_t>(dos::kDaUaTable16 + i), daua);
      mem::Write8(seg, static_cast<uint16_t>(off + 2 * i + 1), daua);
    }
  }

  // The rest of a program's start: the window manager and both folder classes initialised.
  static void StartFolders() {
    SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    InstallRecordedBoxes();
    RegisterClassProc(CLS_DESKTOP, -1, FolderProc);
    RegisterClassProc(CLS_FOLDER, -1, FolderProc);
    SendToClass(CLS_FOLDER, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  }

  static WindowHandle MakeDesktop() { return CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, 0x33, 0, 0); }

  static void MakeFiles(const std::string& dir, int n) {
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.TXT", i);
      uint16_t h = 0;
      dos::Create(dir + "\\" + name, 0, &h);
      dos::Close(h);
    }
  }

  static const FolderSlot& SlotOf(WindowHandle h) { return GetFolderSlot(FindFolderSlot(h)); }

  static std::string Text(WindowHandle h) {
    char buf[kPathSize] = "";
    GetWindowText(h, 0, buf, sizeof buf);
    return buf;
  }

  static const WindowRecord& Rec(WindowHandle h) { return WmState().records[HandleSlot(h)]; }
};

}  // namespace foldertest
