// A program about to run the shell's start-up in this process: a fresh machine with drive A:
// over a temporary directory, the shell installed in A:\NAVORA\ with its NAVORA.INI (found
// through NVR_INI), the work directory A:\WORK\, every global of the core as a program
// starts, and posted messages delivered to services. The current directory is A:\START, the
// analog palette is scrambled and a graphics byte and a text character stand on the screens.
#pragma once
#include <string>
#include <vector>

#include "core/device_layer.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/keyboard.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"
#include "tests/shell/loop_end.h"
#include "tests/shell/text_cells.h"

class StartupTest : public dostest::DosTest {
 protected:
  static constexpr char kIni[] =
      "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n";
  static constexpr uint16_t kPlaneSeg = 0xA800;
  static constexpr uint16_t kMarkOffset = 1000;

  void SetUp() override {
    DosTest::SetUp();
    dos::SetMasterVariable("NVR_INI", "A:\\");
    dos::StartProgram();
    ivt::ResetThunks();
    ResetMessageBus();
    ResetMainLoop();
    ResetDeviceLayer();
    ResetInputService();
    loopend::InstallDelivery();
    loopend::g_planned.reset();
    HostWrite(A("NAVORA/NAVORA.INI"), kIni);
    HostWrite(A("NAVORA.INI"), kIni);
    for (const char* dir : {"A:\\WORK", "A:\\START"}) ASSERT_EQ(dos::MakeDir(dir), dos::kOk);
    ASSERT_EQ(dos::ChangeDir("A:\\START"), dos::kOk);
    io::Out(0x6A, 1);  // analog colour, as an earlier run of the shell leaves it
    for (uint8_t i = 0; i < 16; ++i) {
      io::Out(0xA8, i);
      for (uint8_t port : {0xAA, 0xAC, 0xAE}) io::Out(port, static_cast<uint8_t>((i + port) & 0x0F));
    }
    MarkScreens();
  }

  // A graphics byte and a text character on the screens, and whether both still stand.
 public:
  static void MarkScreens() {
    mem::Write8(kPlaneSeg, kMarkOffset, 0x5A);
    mem::Write8(mem::kTextSeg, 2 * 80 * 10, 'M');
  }
  static bool GraphicsMarked() { return mem::Read8(kPlaneSeg, kMarkOffset) == 0x5A; }
  static bool TextMarked() { return mem::Read8(mem::kTextSeg, 2 * 80 * 10) == 'M'; }

 protected:
  // The end is posted by a row of the test's table (loopend::QueuePlannedEnd).
  static void PlanLoopEnd(uint16_t code) { loopend::g_planned = code; }
};
