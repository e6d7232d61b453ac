/*
 * Checks that the expanded-memory calls answer with the profile's values when such memory is
 * configured and report it as not present under the default profile, with the driver's name found
 * or not found to match.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ems.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

// What a probe reads: the eight bytes at offset 0Ah of the segment of vector 67h.
std::string DriverName() {
  // The vector's offset is ignored: the name sits at a fixed place in the driver's segment,
  // wherever the entry point is.
  const ivt::FarPtr v = ivt::GetVector(0x67);
  std::string name;
  for (uint16_t i = 0; i < 8; ++i) name += static_cast<char>(mem::Read8(v.seg, static_cast<uint16_t>(0x0A + i)));
  return name;
}

TEST(Ems, AnswersFromTheProfile) {
  machine::MachineProfile p = machine::DefaultProfile();
  p.ems.present = 1;
  p.ems.page_frame = 0xD000;
  p.ems.version = 0x40;
  p.ems.total_pages = 64;
  p.ems.free_pages = 24;
  machine::CreateAnonymous(p);
  EXPECT_EQ(DriverName(), "EMMXXXX0");
  uint16_t frame = 0, free_pages = 0, total = 0;
  uint8_t version = 0;
  EXPECT_EQ(bios::EmsGetPageFrame(&frame), bios::kEmsOk);
  EXPECT_EQ(frame, 0xD000);
  EXPECT_EQ(bios::EmsGetVersion(&version), bios::kEmsOk);
  EXPECT_EQ(version, 0x40);
  EXPECT_EQ(bios::EmsGetPageCounts(&free_pages, &total), bios::kEmsOk);
  EXPECT_EQ(free_pages, 24);
  EXPECT_EQ(total, 64);
}

TEST(Ems, AbsentUnlessConfigured) {
  machine::CreateAnonymous(machine::DefaultProfile());
  EXPECT_NE(DriverName(), "EMMXXXX0");
  // A marker value, which the refused call below must leave as it is; a zero could not be told
  // from a cleared result.
  uint16_t frame = 0x1234, free_pages = 0, total = 0;
  uint8_t version = 0;
  EXPECT_EQ(bios::EmsGetPageFrame(&frame), bios::kEmsNotPresent);
  EXPECT_EQ(frame, 0x1234);
  EXPECT_EQ(bios::EmsGetVersion(&version), bios::kEmsNotPresent);
  EXPECT_EQ(bios::EmsGetPageCounts(&free_pages, &total), bios::kEmsNotPresent);
}

}  // namespace
