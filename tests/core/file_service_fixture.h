// A fresh program on a fresh machine with drive A: over a temporary host directory, the bus in
// vector 40h, the memory manager, and the file service created from an A:\NAVORA.INI that
// names A:\NAVORA\ and A:\WORK\, found through NVR_INI.
#pragma once
#include <string>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "tests/platform/dos_fixture.h"

class FileServiceTest : public dostest::DosTest {
 protected:
  static constexpr char kIni[] = "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n";

  void SetUp() override {
    DosTest::SetUp();
    // The settings file is found through NVR_INI wherever the current directory is.
    dos::SetMasterVariable("NVR_INI", "A:\\");
    dos::StartProgram();
    ivt::ResetThunks();
    ResetMessageBus();
    winsys::Install({});
    InstallServiceVector(CoreDispatch);
    ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
    ASSERT_EQ(Send(SVC_MEMORY, MSG_CREATE), 0);
    ASSERT_EQ(RegisterClassProc(SVC_FILE, -1, FileServiceProc), SVC_FILE);
    std::filesystem::create_directories(A("NAVORA"));
    std::filesystem::create_directories(A("WORK"));
    ASSERT_EQ(CreateService(kIni), 0);
  }

  // Writes A:\NAVORA.INI and creates the service again.
  int32_t CreateService(const std::string& ini) {
    HostWrite(A("NAVORA.INI"), ini);
    return Send(SVC_FILE, MSG_CREATE);
  }

  static int32_t Send(int16_t service, uint16_t message, uint16_t wparam = 0, LParam lparam = 0) {
    return SendToClass(service, 0, message, 0, 0, 0, 0, 0, wparam, lparam);
  }
  static int32_t SendFile(uint16_t message, FileRequest* r, uint16_t wparam = 0) {
    return Send(SVC_FILE, message, wparam, PtrToLParam(r));
  }
};
