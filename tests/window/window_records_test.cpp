/*
 * Checks the fixed 3916-byte image that the window tables are written to, and the tables
 * themselves. The fixture fills two windows, two controls and the modal and capture state with
 * recognisable values. The image tests then compare fields at their offsets, read the image back
 * after a reset, and spoil copies of it one change at a time to see which the check refuses. The
 * last two tests leave the image aside and cover how control tables grow and shrink and how a
 * handle encodes its slot.
 */
#include "window/window_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/window/window_fixture.h"

namespace {

using wintest::WindowTest;

// Works byte by byte, so the result does not depend on the host's byte order: F8 FF gives 0xFFF8.
// The size must not exceed 4, because a shift by 32 bits or more is undefined.
uint32_t Le(const uint8_t* p, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// Overwrites in place and never grows the buffer, so at + 1 must already lie inside it.
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Set16(b, at, static_cast<uint16_t>(v));
  Set16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

class WindowImageTest : public WindowTest {
 protected:
  // Slot 0 a plain window, slot 1 the window under test with two controls and a caption.
  void SetUp() override {
    WindowTest::SetUp();
    for (int16_t c : {300, 0x0123, 263, 259}) Probe(c);
    first_ = PutWindow(300, 0, 0, 640, 400);
    // The negative y tests the signed encoding: -8 has to appear in the image as 0xFFF8.
    window_ = PutWindow(0x0123, 16, -8, 320, 200, kWindowHidden);
    WindowRecord& rec = WmState().records[1];
    // The values differ from field to field, so two swapped fields cannot pass the offset test.
    rec.style = 0x14;
    rec.background = 0x11;
    rec.active_frame = 0x22;
    rec.inactive_frame = 0x33;
    rec.active_title = 0x44;
    rec.inactive_title = 0x55;
    rec.text = 0x66;
    rec.user_value = 0x12345678;
    caption_ = AllocHandle(6, 0);
    // Entry 3 rather than 0, so the offset test sees both an unused entry, 0xFFFFFFFF, and the
    // stride: 42 + 4 * 3 is where the caption handle lies.
    rec.text_slots[3] = caption_;
    ASSERT_NE(PutControl(window_, 263, 1, 24, 40, 64, 16), -1);
    ASSERT_NE(PutControl(window_, 259, 2, 24, 64, 64, 16), -1);
    WmState().modal_handle = window_;
    WmState().modal_mode = 2;
    WmState().capture_handle = MakeWindowHandle(263, 1, 1);
  }

  WindowHandle first_ = 0, window_ = 0;
  MemHandle caption_ = kNoHandle;
};

TEST_F(WindowImageTest, FieldsLieAtTheirOffsetsLittleEndian) {
  const WindowImage image = WriteWindowImage();
  const ControlBlockPair pair = WmState().blocks[1];
  // The offsets add up: 32 records of 110 bytes end at 3520, 32 list handles of 4 bytes at 3648,
  // the 2-byte slot count at 3650, and 32 block pairs of 8 bytes at 3906. The modal handle, its
  // mode and the capture handle take the last 10 bytes. Slot 1 therefore starts at 110 in the
  // records and at 3658 in the pairs.
  const struct {
    size_t at, size;
    uint32_t value;
  } cases[] = {
      {110 + 0, 2, kWindowHidden},
      {110 + 2, 2, 0x0123},
      {110 + 4, 2, 0x0200},
      {110 + 6, 2, 0},
      {110 + 8, 4, 0x14},
      {110 + 12, 2, 16},
      {110 + 14, 2, 0xFFF8},
      {110 + 16, 2, 320},
      {110 + 18, 2, 200},
      {110 + 20, 2, 0x11},
      {110 + 22, 2, 0x22},
      {110 + 24, 2, 0x33},
      {110 + 26, 2, 0x44},
      {110 + 28, 2, 0x55},
      {110 + 30, 2, 0x66},
      {110 + 32, 2, 2},
      {110 + 34, 4, 0},
      {110 + 38, 4, 0},
      {110 + 42, 4, 0xFFFFFFFF},
      {110 + 42 + 4 * 3, 4, static_cast<uint32_t>(caption_)},
      {110 + 106, 4, 0x12345678},
      {220, 110 * 30, 0},  // free slots: all zero
      {3520, 4, static_cast<uint32_t>(first_)},
      {3524, 4, static_cast<uint32_t>(window_)},
      {3528, 4, 0},
      {3648, 2, 32},
      {3650 + 8, 4, static_cast<uint32_t>(pair.control_block)},
      {3650 + 12, 4, static_cast<uint32_t>(pair.level_block)},
      {3906, 4, static_cast<uint32_t>(window_)},
      {3910, 2, 2},
      {3912, 4, static_cast<uint32_t>(MakeWindowHandle(263, 1, 1))},
  };
  for (const auto& c : cases) {
    // A row wider than 4 bytes does not fit Le and stands for a range of zeros. The assertion
    // stops at the first nonzero byte instead of reporting up to 3300 of them.
    if (c.size > 4) {
      for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(image[c.at + i], 0) << c.at + i;
      continue;
    }
    EXPECT_EQ(Le(image.data() + c.at, c.size), c.value) << "offset " << c.at;
  }
}

TEST_F(WindowImageTest, ReadBackGivesTheSameRecordsAndTables) {
  const WindowImage image = WriteWindowImage();
  ASSERT_TRUE(CheckWindowImage(image));
  // A copy, not a reference, since the reset on the next line clears the live state.
  const WindowManagerState before = WmState();
  ResetWindowManagerState();
  ReadWindowImage(image);
  // The image holds the handles of the control and level blocks, not their contents. The blocks
  // must outlive the reset, and slot 1 is locked before its controls and levels are looked at
  // below.
  ASSERT_TRUE(LockControlBlocks(1));
  const WindowManagerState& after = WmState();
  EXPECT_EQ(after.z_order, before.z_order);
  EXPECT_EQ(after.modal_mode, 2);
  for (int slot = 0; slot < 2; ++slot) {
    const WindowRecord &a = after.records[slot], &b = before.records[slot];
    EXPECT_EQ(a.handle, b.handle);
    EXPECT_EQ(std::memcmp(&a.style, &b.style, sizeof a.style), 0);
    EXPECT_EQ(a.text_slots, b.text_slots);
    EXPECT_EQ(a.user_value, b.user_value);
    EXPECT_EQ(a.control_count, b.control_count);
  }
  EXPECT_EQ(after.records[1].controls[1].handle(), MakeWindowHandle(259, 1, 2));
  EXPECT_EQ(after.records[1].levels[0], MakeWindowHandle(263, 1, 1));
}

TEST_F(WindowImageTest, CheckRefusesWhatCannotBeRestored) {
  const WindowImage good = WriteWindowImage();
  // Real blocks of 55 and 7 bytes, where two controls need 56 and 8, so the size is the only thing
  // wrong with them.
  const MemHandle short_block = AllocHandle(2 * 28 - 1, 0);
  const MemHandle short_level = AllocHandle(2 * 4 - 1, 0);
  const struct {
    const char* name;
    size_t size;
    std::function<void(std::vector<uint8_t>&)> change;
    bool valid;
  } cases[] = {
      {"as written", 3916, [](auto&) {}, true},
      {"a longer file, tail ignored", 3920, [](auto& b) { b[3917] = 0xFF; }, true},
      {"one byte short", 3915, [](auto&) {}, false},
      {"slot count 31", 3916, [](auto& b) { Set16(b, 3648, 31); }, false},
      {"state 3", 3916, [](auto& b) { Set16(b, 110, 3); }, false},
      {"count 257", 3916, [](auto& b) { Set16(b, 110 + 32, 257); }, false},
      {"a handle naming another slot", 3916, [](auto& b) { Set16(b, 110 + 4, 0x0300); }, false},
      {"a handle with a control number", 3916, [](auto& b) { Set16(b, 110 + 4, 0x0201); }, false},
      {"a gap in the list", 3916,
       [](auto& b) {
         // The list becomes first window, 0, second window: both are still listed, but an empty
         // entry separates them.
         Set32(b, 3524, 0);
         Set32(b, 3528, static_cast<uint32_t>(MakeWindowHandle(0x0123, 1, 0)));
       },
       false},
      {"a free slot listed", 3916, [](auto& b) { Set32(b, 3528, static_cast<uint32_t>(MakeWindowHandle(5, 2, 0))); }, false},
      {"a window listed twice", 3916, [&](auto& b) { Set32(b, 3528, static_cast<uint32_t>(window_)); }, false},
      {"a window not listed", 3916, [](auto& b) { Set32(b, 3524, 0); }, false},
      {"a control block one byte short", 3916, [&](auto& b) { Set32(b, 3650 + 8, static_cast<uint32_t>(short_block)); }, false},
      {"a level block one byte short", 3916, [&](auto& b) { Set32(b, 3650 + 12, static_cast<uint32_t>(short_level)); }, false},
      {"a text slot naming no block", 3916, [](auto& b) { Set32(b, 110 + 42, 0x00050007); }, false},
      {"a window of a class nobody registered", 3916, [](auto& b) { Set16(b, 110 + 2, 0x0124); Set32(b, 3524, static_cast<uint32_t>(MakeWindowHandle(0x0124, 1, 0))); }, false},
      {"a free record is not looked at", 3916,
       [](auto& b) {
         // Slot 2 keeps a zero state and handle, so it still counts as free. The count 999 would
         // be refused in a record in use, as 257 is above.
         Set32(b, 220 + 106, 0xDEADBEEF);
         Set16(b, 220 + 32, 999);
       },
       true},
  };
  for (const auto& c : cases) {
    // Each case spoils its own copy, so a refusal comes from that change alone. The resize goes
    // first because the longer file is written at 3917, past the end of a normal image.
    std::vector<uint8_t> bytes(good.begin(), good.end());
    bytes.resize(c.size);
    c.change(bytes);
    EXPECT_EQ(CheckWindowImage(bytes), c.valid) << c.name;
  }
}

TEST_F(WindowTest, ControlTablesHoldAtMost256AndShrinkInOrder) {
  const WindowHandle w = PutWindow(300, 0, 0, 640, 400);
  // Control numbers run from 1 to 255 and then wrap, so the last control repeats number 1. Number
  // 0 is left out because it denotes the window itself in a handle.
  for (int i = 0; i < kMaxControls; ++i)
    ASSERT_NE(PutControl(w, 263, static_cast<uint8_t>(i % 255 + 1), 0, 0, 8, 8), -1) << i;
  EXPECT_EQ(PutControl(w, 263, 9, 0, 0, 8, 8), -1);
  EXPECT_EQ(WmState().records[0].control_count, kMaxControls);
  EXPECT_EQ(GetHandleSize(WmState().blocks[0].control_block), kMaxControls * 28);

  const WindowHandle v = PutWindow(301, 0, 0, 64, 64);
  const int slot = HandleSlot(v);
  ASSERT_EQ(slot, 1);
  WindowRecord& rec = WmState().records[slot];
  const WindowHandle a = PutControl(v, 263, 1, 0, 0, 8, 8);
  EXPECT_EQ(rec.control_count, 1);
  RemoveControl(slot, 0);
  EXPECT_EQ(rec.control_count, 0);
  EXPECT_EQ(GetHandleSize(WmState().blocks[slot].control_block), -1);  // freed
  // The handle is made of class, slot and control number, so the same control added again gets the
  // same handle.
  EXPECT_EQ(PutControl(v, 263, 1, 0, 0, 8, 8), a);
  EXPECT_EQ(rec.control_count, 1);
  const WindowHandle b = PutControl(v, 264, 2, 0, 0, 8, 8);
  const WindowHandle c = PutControl(v, 265, 3, 0, 0, 8, 8);
  // The focus control moved to index 0, as activation does: the LevelTable keeps creation order.
  std::swap(rec.controls[0], rec.controls[2]);
  // Before this call the controls read c, b, a and the levels a, b, c. Removing b closes the gap
  // in both tables and reorders neither.
  RemoveControl(slot, FindControlIndex(rec, b));
  ASSERT_EQ(rec.control_count, 2);
  EXPECT_EQ(rec.levels[0], a);
  EXPECT_EQ(rec.levels[1], c);
  EXPECT_EQ(rec.controls[0].handle(), c);
  EXPECT_EQ(rec.controls[1].handle(), a);
  EXPECT_EQ(GetHandleSize(WmState().blocks[slot].control_block), 2 * 28);
  EXPECT_EQ(GetHandleSize(WmState().blocks[slot].level_block), 2 * 4);
}

TEST_F(WindowTest, HandleHelpersRefuseSlotBytesOutsideTheTable) {
  EXPECT_EQ(MakeWindowHandle(300, 0, 0), static_cast<WindowHandle>(0x0100012C));
  EXPECT_EQ(MakeWindowHandle(300, 0, 5), static_cast<WindowHandle>(0x0105012C));
  // The high byte holds the slot plus one, so only 0x01 to 0x20 are valid: 0x00 and 0x21 fall just
  // outside. In the check after the loop 0x20 gives slot 31, and the control number 7 plays no
  // part.
  for (const uint16_t high : {0x0000, 0x0005, 0x2100, 0xFF00, 0xFFFF})
    EXPECT_EQ(HandleSlot(static_cast<WindowHandle>(MakeLParam(300, high))), -1) << high;
  EXPECT_EQ(HandleSlot(static_cast<WindowHandle>(MakeLParam(300, 0x2007))), 31);
}

}  // namespace
