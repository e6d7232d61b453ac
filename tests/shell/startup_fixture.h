// A program about to run the shell's start-up in this process: a fresh machine with drive A:
// over a temporary directory, the window system's delivery of posted messages to services, the shell installed in A:\NAVORA\ with its NAVORA.INI (found
// through NVR_INI), the work directory A:\WORK\, and every global of the core as a program
// starts. The current directory is A:\START, the analog palette is scrambled and a graphics
// byte and a text character stand on the screens.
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
#include "platform/jis.h"
#include "platform/keyboard.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"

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
    winsys::Calls calls{};
    calls.send_message = SendToHandleClass;
    winsys::Install(calls);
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
  // The window system's delivery of a posted message, for a handle of a service: its class id
  // in the low word, the instance in the high word.
  static int32_t SendToHandleClass(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam) {
    return SendToClass(static_cast<int16_t>(LoWord(handle)), static_cast<int16_t>(HiWord(handle)), message, 0, 0, 0,
                       0, 0, wparam, lparam);
  }

  // MSG_DESTROY with code to SVC_MAIN_LOOP, waiting in the queue for the loop's first poll.
  static void PlanLoopEnd(uint16_t code) {
    EventRecord e{kDeliverToWindow, SVC_MAIN_LOOP, MSG_DESTROY, code, 0};
    ASSERT_EQ(EventQueueProc(MessageFrame{SVC_INPUT, 0, EVT_POST, 0, 0, 0, 0, 0, 0, PtrToLParam(&e)}), 0);
  }

  // The character words of a text-screen row up to its last non-blank cell.
  static std::vector<uint16_t> TextRow(int row) {
    std::vector<uint16_t> cells;
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<uint16_t>((row * 80 + col) * 2);
      cells.push_back(static_cast<uint16_t>(mem::Read8(mem::kTextSeg, at) | mem::Read8(mem::kTextSeg, at + 1) << 8));
    }
    while (!cells.empty() && (cells.back() == ' ' || cells.back() == 0)) cells.pop_back();
    return cells;
  }

  // The words a Shift-JIS text takes on the text screen: a single byte in one cell; a
  // double-byte character as its second JIS byte high and its first JIS byte less 20h low,
  // in two cells, the right one with bit 7 set.
  static std::vector<uint16_t> TextCells(const char* sjis) {
    std::vector<uint16_t> cells;
    for (const auto* p = reinterpret_cast<const uint8_t*>(sjis); *p; ++p) {
      if (*p < 0x80 || (*p >= 0xA0 && *p < 0xE0)) {
        cells.push_back(*p);
        continue;
      }
      const uint16_t code = jis::FromSjis(p[0], p[1]);
      const auto word = static_cast<uint16_t>((code & 0xFF) << 8 | ((code >> 8) - 0x20));
      cells.push_back(word);
      cells.push_back(static_cast<uint16_t>(word | 0x80));
      ++p;
    }
    return cells;
  }
};
