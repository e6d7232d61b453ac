/*
 * Tests what outlives a program: memory switches written by another process, and the state left by
 * a reset. Both tests do their work in a child through InChild and then look at the same machine
 * from the parent, by reopening its file or through an anonymous machine that both share. Numbered
 * exit statuses tell which step in the child failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/beeper.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"
#include "tests/platform/in_child.h"

namespace {

std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  // An empty variable counts as unset. Otherwise the directory would be made at the root of the
  // file system.
  std::string tmpl = std::string(base && *base ? base : "/tmp");
  std::string cmd = "mkdir -p '" + tmpl + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  tmpl += "/switchXXXXXX";
  EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
  return tmpl;
}

using testchild::InChild;

TEST(MemorySwitch, SwitchesSurviveASecondProcess) {
  const std::string path = TempDir() + "/machine.state";
  std::string error;
  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated) << error;
  EXPECT_EQ(bios::ReadMemorySwitch(3), 0x04);  // from the profile: 640 KB
  EXPECT_EQ(bios::ReadMemorySwitch(5), 0x01);
  machine::Close();

  const int status = InChild([&] {
    std::string e;
    if (machine::Open(path, machine::DefaultProfile(), &e) != machine::OpenStatus::kOpened) _exit(1);
    mem::Write8(0xA000, 0x3FF2, 0x77);  // switch 5, write gate closed: ignored
    if (bios::ReadMemorySwitch(5) != 0x01) _exit(2);
    // Writing 0x0D to port 0x68 opens the write gate for the switches and 0x0C closes it. Only the
    // direct write between the two takes effect.
    io::Out(0x68, 0x0D);
    mem::Write8(0xA000, 0x3FF2, 0x85);
    io::Out(0x68, 0x0C);
    // The gate is closed again here, yet this write has to arrive, so callers of WriteMemorySwitch
    // need not open it themselves.
    bios::WriteMemorySwitch(2, 0x3C);
    bios::WriteMemorySwitch(9, 0x11);  // no such switch
    machine::Close();
  });
  ASSERT_EQ(status, 0);

  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kOpened) << error;
  EXPECT_EQ(bios::ReadMemorySwitch(5), 0x85);
  EXPECT_EQ(mem::Read8(0xA000, 0x3FE6), 0x3C);  // switch 2 seen directly
  EXPECT_EQ(bios::ReadMemorySwitch(9), 0);
  EXPECT_EQ(bios::ReadMemorySwitch(1), 0x48);
  machine::Close();
}

// Its body does not matter: the test needs only a token in a vector, to see the reset remove it.
void NoteTick(cpu::Regs&) {}

TEST(Reset, EndsTheProgramWithTheResetStatus) {
  struct Case {
    const char* name;
    void (*reset)();
  };
  const Case cases[] = {
      {"port F0h", [] { io::Out(0xF0, 0); }},
      {"reset vector", [] { cpu::JumpToResetVector(); }},
  };
  for (const Case& c : cases) {
    machine::CreateAnonymous(machine::DefaultProfile());
    const ivt::FarPtr stub = ivt::GetVector(0x07);
    const int status = InChild([&] {
      // Bits 1 to 3 of the value pick the port bit and bit 0 sets it: 0x0F is 7 * 2 + 1 and 0x0B
      // is 5 * 2 + 1. Together they give the 0xA0 expected below.
      io::Out(0x37, 0x0F);  // system port bit 7 set
      io::Out(0x37, 0x0B);  // bit 5 set
      bios::BeeperOn();
      ivt::SetVector(0x07, ivt::MakeThunk(&NoteTick));
      c.reset();
      _exit(1);  // not reached
    });
    EXPECT_EQ(status, machine::kResetExitStatus) << c.name;
    // The system port keeps its bits through the reset, while the beeper is silenced and the
    // program's vector goes back to the stub.
    EXPECT_EQ(machine::Get().devices.system_port, 0xA0) << c.name;
    EXPECT_EQ(machine::Get().devices.beeper.on.load(), 0u) << c.name;
    EXPECT_EQ(ivt::GetVector(0x07), stub) << c.name;
    EXPECT_TRUE(machine::TakeResetRequest()) << c.name;
    // Taking the request also clears it, so one reset is acted on once.
    EXPECT_FALSE(machine::TakeResetRequest()) << c.name;
  }
}

}  // namespace
