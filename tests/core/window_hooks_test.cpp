#include "core/window_hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_screen.h"
#include "fresh_program.h"
#include "platform/mem.h"
#include "tests/core/screen_fixture.h"

namespace {

// A text cell: character word (low, high) and attribute byte.
struct Cell {
  uint8_t lo, hi, attr;
  friend bool operator==(const Cell&, const Cell&) = default;
};

Cell CellAt(int column, int row) {
  const auto off = static_cast<uint16_t>(row * 160 + column * 2);
  return {mem::Read8(mem::kTextSeg, off), mem::Read8(mem::kTextSeg, static_cast<uint16_t>(off + 1)),
          mem::Read8(mem::kAttrSeg, off)};
}

constexpr uint8_t kWhite = 0xE1;  // white, shown

using WindowHooksTest = FreshProgram;

TEST_F(WindowHooksTest, BoxBeforeTheWindowSystemPrintsOnTheBottomLine) {
  mem::Write8(mem::kTextSeg, 24 * 160, 'A');
  mem::Write8(mem::kAttrSeg, 24 * 160, 0x41);
  // "ＣＯ" as caption; the text mixes ASCII, half-width katakana and double-byte characters
  // of each conversion case: あ (trail 9Fh or above), 漢, 漾 (lead E0h), 滌 (lead 9Fh).
  const int32_t answer = winsys::MessageBox("\x82\x62\x82\x6E", "x\xB1\x82\xA0\x8A\xBF\xE0\x40\x9F\xFC",
                                            nullptr, 0, 0);
  EXPECT_EQ(answer, winsys::ID_CANCEL);
  EXPECT_EQ(CellAt(0, 23), (Cell{'A', 0, 0x41}));  // the earlier bottom line moved up
  // JIS codes: Ｃ 2343, Ｏ 234F, あ 2422, 漢 3441, 漾 5F21, 滌 5E7E; the left cell holds
  // the first byte - 20h, the right cell that with bit 7 set, both the second byte above.
  const Cell expected[] = {
      {0x03, 0x43, kWhite}, {0x83, 0x43, kWhite}, {0x03, 0x4F, kWhite}, {0x83, 0x4F, kWhite},
      {' ', 0, kWhite},     {'x', 0, kWhite},     {0xB1, 0, kWhite},    {0x04, 0x22, kWhite},
      {0x84, 0x22, kWhite}, {0x14, 0x41, kWhite}, {0x94, 0x41, kWhite}, {0x3F, 0x21, kWhite},
      {0xBF, 0x21, kWhite}, {0x3E, 0x7E, kWhite}, {0xBE, 0x7E, kWhite}, {' ', 0, kWhite},
  };
  for (int column = 0; column < 16; ++column)
    EXPECT_EQ(CellAt(column, 24), expected[column]) << "column " << column;
  EXPECT_EQ(CellAt(79, 24), (Cell{' ', 0, kWhite}));
}

TEST_F(WindowHooksTest, DoubleByteCharacterThatDoesNotFitIsLeftOut) {
  // 78 blanks of caption put the text's first character at column 79.
  std::string caption(78, ' ');
  winsys::MessageBox(caption.c_str(), "\x82\xA0", nullptr, 0, 0);
  EXPECT_EQ(CellAt(79, 24), (Cell{' ', 0, kWhite}));
  winsys::MessageBox(caption.c_str(), "z\x82\xA0", nullptr, 0, 0);
  EXPECT_EQ(CellAt(79, 24), (Cell{'z', 0, kWhite}));
}

// The bottom line pairs bytes and cuts at the right edge as DrawTextString does: a lead
// byte 81h-9Fh or E0h-EFh takes any non-zero byte, a lone one at the end shows nothing.
TEST_F(WindowHooksTest, BottomLineAgreesWithDrawTextString) {
  const char* const texts[] = {
      "\x9F\x7F" "a",           // lead with a byte no kanji has
      "\xEF\x20" "b",           // lead with a blank
      "\xF0\x40\xFC\x41",      // F0h and FCh lead nothing on screen
      "\x80\x41\xA0",          // neither does 80h or A0h
      "\xE0\x40\x81",          // a lead byte alone at the end
      "abcd\x88\x9F",           // a kanji cut by the right edge
      "abc\x88\x9F",            // one that just fits
  };
  ResetScreenLayer();  // every cell held by owner 0
  const std::string caption(74, ' ');
  for (const char* text : texts) {
    winsys::MessageBox(caption.c_str(), text, nullptr, 0, 0);
    Cell shown[80];
    for (int column = 0; column < 80; ++column) {
      shown[column] = CellAt(column, 24);
      mem::Write16(mem::kTextSeg, static_cast<uint16_t>(24 * 160 + column * 2), ' ');
    }
    DrawTextString(0, 0, 24, (caption + " " + text).c_str(), kWhite);
    for (int column = 0; column < 80; ++column)
      EXPECT_EQ(shown[column], CellAt(column, 24)) << "column " << column << " of " << text;
  }
}

std::string g_seen;
int32_t InstalledBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags) {
  g_seen = std::string(caption) + "/" + text + "/" + input + "/" + std::to_string(input_size) + "/" +
           std::to_string(flags);
  return 2;
}

TEST_F(WindowHooksTest, InstalledCallsTakeOver) {
  const Cell before = CellAt(0, 24);
  winsys::Install({.message_box = InstalledBox});
  char input[13] = "NAME.TXT";
  EXPECT_EQ(winsys::MessageBox("c", "t", input, sizeof input, 0x11), 2);
  EXPECT_EQ(g_seen, "c/t/NAME.TXT/13/17");
  EXPECT_EQ(CellAt(0, 24), before);  // nothing printed
}

}  // namespace
