// A program on a fresh machine with the bus and the memory manager, drive A: holding
// A:\SRC (A.TXT written at 1994-05-03 10:15:31, B.TXT, SUB\C.TXT) and an empty A:\DEST.
// Message boxes are recorded as "caption|text" and answered with box_answer.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/dos_internal.h"
#include "platform/ivt.h"
#include "shell/file_copy.h"
#include "tests/platform/dos_fixture.h"

namespace fileops {

inline std::vector<std::string> g_boxes;
inline int32_t g_box_answer = winsys::ID_CANCEL;

inline int32_t RecordBox(const char* caption, const char* text, char*, size_t, uint16_t) {
  g_boxes.push_back(std::string(caption) + "|" + text);
  return g_box_answer;
}

// The DOS words of 1994-05-03 10:15:30.
inline constexpr uint16_t kSourceTime = (10 << 11) | (15 << 5) | 15;
inline constexpr uint16_t kSourceDate = (14 << 9) | (5 << 5) | 3;

}  // namespace fileops

class FileOpsTest : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ivt::ResetThunks();
    ResetMessageBus();
    fileops::g_boxes.clear();
    fileops::g_box_answer = winsys::ID_CANCEL;
    winsys::Install({.message_box = fileops::RecordBox});
    InstallServiceVector(CoreDispatch);
    std::filesystem::create_directories(A("WORK"));
    HostWrite(A("NAVORA.INI"), "[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
    ASSERT_EQ(SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), 0);
    HostWrite(A("SRC/A.TXT"), "alpha bytes");
    HostWrite(A("SRC/B.TXT"), "bravo");
    HostWrite(A("SRC/SUB/C.TXT"), "charlie");
    std::filesystem::create_directories(A("DEST"));
    SetHostTime(A("SRC/A.TXT"), dostest::MachineUs(1994, 5, 3, 10, 15, 31));
    SetCopyFileCalls(kDosCopyCalls);
  }
  void TearDown() override {
    SetCopyFileCalls(kDosCopyCalls);
    FreeCopyBuffer();
    winsys::Install({});
    DosTest::TearDown();
  }

  static void SetHostTime(const std::string& path, int64_t machine_us) {
    timespec t[2];
    t[0].tv_sec = t[1].tv_sec = dos::internal::MachineToHostSeconds(machine_us / 1000000);
    t[0].tv_nsec = t[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), t, 0);
  }
  // The DOS time and date words of path, as a find reports them; 0 and 0 when missing.
  static std::pair<uint16_t, uint16_t> DosStamp(const std::string& path) {
    uint8_t dta[dos::kFindDataSize];
    dos::SetDta(dta, sizeof dta);
    if (dos::FindFirst(path, 0) != dos::kOk) return {0, 0};
    return {static_cast<uint16_t>(dta[dos::kFindTime] | dta[dos::kFindTime + 1] << 8),
            static_cast<uint16_t>(dta[dos::kFindDate] | dta[dos::kFindDate + 1] << 8)};
  }
  // "NAME" per file and "NAME\" per directory below pattern's directory, in find order.
  static std::vector<std::string> Tree(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& n : FindAll(dir + "\\*.*", dos::kDirectory)) {
      if (n == "." || n == "..") continue;
      uint8_t attributes = 0;
      dos::GetAttributes(dir + "\\" + n, &attributes);
      if (attributes & dos::kDirectory) {
        out.push_back(n + "\\");
        for (const std::string& sub : Tree(dir + "\\" + n)) out.push_back(n + "\\" + sub);
      } else {
        out.push_back(n);
      }
    }
    return out;
  }
  void MakeReadOnly(const std::string& rel) { chmod(A(rel).c_str(), 0444); }
};
