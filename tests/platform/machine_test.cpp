#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/mem.h"

TEST(Machine, FreshMachineReadsFFOutsideRam) {
  machine::CreateAnonymous(machine::DefaultProfile());
  EXPECT_EQ(mem::Read8(0xC000, 0), 0xFF);
  mem::Write8(0x1000, 0, 0x12);
  EXPECT_EQ(mem::Read8(0x1000, 0), 0x12);
}
