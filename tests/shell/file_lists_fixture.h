// A program on a fresh machine with drive A: over a temporary directory: NAVORA.INI (found
// through NVR_INI) names A:\NAVORA\, the work directory A:\WORK\, the icon directory
// A:\ICONS\ and the association table A:\NAVORA\FOLDER.INI. StartProgram brings up the bus,
// the memory manager, the file service and the file lists, with a class that saves and
// restores the lists as the folder class does. The mouse cursor's calls are recorded.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "shell/file_lists.h"
#include "shell/wait_cursor.h"
#include "tests/platform/dos_fixture.h"

namespace cursorlog {

// "load PATH", "shape N" (N the first byte of the shape), "erase", "draw", "default".
inline std::vector<std::string> g_events;

inline int32_t Load(const char* name, IconImage* shape) {
  g_events.push_back(std::string("load ") + name);
  const char* base = std::strrchr(name, '\\');
  shape->plane[0][0] = static_cast<uint8_t>(base && std::strcmp(base + 1, "WAIT02.ICO") == 0 ? 2 : 1);
  return 0;
}
inline void Install() {
  g_events.clear();
  InstallMouseCursorCalls({
      Load,
      [](const IconImage* s) { g_events.push_back("shape " + std::to_string(s->plane[0][0])); },
      [] { g_events.push_back("default"); },
      [] { g_events.push_back("erase"); },
      [] { g_events.push_back("draw"); },
  });
}

}  // namespace cursorlog

class FileListsTest : public dostest::DosTest {
 protected:
  static constexpr char kIni[] =
      "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\nICONPATH=A:\\ICONS\\\r\n"
      "[FOLDER]\r\nLINK_TABLE=A:\\NAVORA\\FOLDER.INI\r\n";
  static constexpr int16_t kListsClass = 999;

  void SetUp() override {
    DosTest::SetUp();
    dos::SetMasterVariable("NVR_INI", "A:\\");
    dos::StartProgram();
    for (const char* dir : {"NAVORA", "WORK", "ICONS"}) std::filesystem::create_directories(A(dir));
    HostWrite(A("NAVORA.INI"), kIni);
    cursorlog::Install();
  }
  void TearDown() override {
    InstallMouseCursorCalls({});
    DosTest::TearDown();
  }

  static int32_t ListsProc(MessageFrame f) {
    if (f.message == MSG_SAVE_STATE) SaveFileLists();
    if (f.message == MSG_RESTORE_STATE) RestoreFileLists();
    return kPassOn;
  }

  // A program's start; memory_wparam MEM_CREATE_RESTART swaps memory.swp in.
  static void StartProgram(uint16_t memory_wparam = 0) {
    ivt::ResetThunks();
    ResetMessageBus();
    winsys::Install({});
    InstallServiceVector(CoreDispatch);
    ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
    ASSERT_EQ(SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, memory_wparam, 0), 0);
    ASSERT_EQ(RegisterClassProc(SVC_FILE, -1, FileServiceProc), SVC_FILE);
    ASSERT_EQ(SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(RegisterClassProc(kListsClass, -1, ListsProc), kListsClass);
    ASSERT_EQ(InitFileLists(), 0);
  }

  // A DOS file with its attribute and DOS time and date, its directories made as needed.
  static void MakeFile(const std::string& path, const std::string& bytes, uint8_t attribute = dos::kArchive,
                       uint16_t time = 0, uint16_t date = (14 << 9) | (5 << 5) | 3) {
    for (size_t sep = path.find('\\', 3); sep != std::string::npos; sep = path.find('\\', sep + 1))
      dos::MakeDir(path.substr(0, sep));
    uint16_t h = 0, done = 0;
    ASSERT_EQ(dos::Create(path, 0, &h), dos::kOk) << path;
    ASSERT_EQ(dos::Write(h, bytes.data(), static_cast<uint16_t>(bytes.size()), &done), dos::kOk);
    ASSERT_EQ(dos::SetFileTime(h, time, date), dos::kOk);
    dos::Close(h);
    ASSERT_EQ(dos::SetAttributes(path, attribute), dos::kOk);
  }

  // Every item of a list as "NAME ATTR" (the long name when there is one, the attribute in hex).
  static std::vector<std::string> Items(int list) {
    std::vector<std::string> out;
    FileItemInfo info;
    for (int n = 0; GetFileItem(list, n, &info) == 0; ++n) {
      char attr[8];
      std::snprintf(attr, sizeof attr, " %02X", info.attribute);
      out.push_back(info.name + std::string(attr));
    }
    return out;
  }
  static std::vector<std::string> Names(int list) {
    std::vector<std::string> out;
    FileItemInfo info;
    for (int n = 0; GetFileItemShort(list, n, &info) == 0; ++n) out.emplace_back(info.name);
    return out;
  }
};

// The same, started.
class StartedFileLists : public FileListsTest {
 protected:
  void SetUp() override {
    FileListsTest::SetUp();
    StartProgram();
  }
};
