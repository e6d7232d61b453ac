#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    dos::StartProgram();
  }
  void TearDown() override { machine::Close(); }

  static void Out(const std::string& s) { console::Write(s.data(), s.size()); }
  // The single-byte characters of a row, as the text screen holds them.
  static std::string Row(int row) {
    std::string s;
    for (int col = 0; col < console::kColumns; ++col) s += static_cast<char>(mem::Read8(mem::kTextSeg, (row * 80 + col) * 2));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  static int CursorRow() { return machine::Get().display.cursor_offset / 2 / 80; }
  static int CursorCol() { return machine::Get().display.cursor_offset / 2 % 80; }
};

TEST_F(Console, CharactersLineEndsAndBackspace) {
  Out("AB\r\nC\tD\bE");
  EXPECT_EQ(Row(0), "AB");
  EXPECT_EQ(Row(1), "C       E");
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 9);
  EXPECT_EQ(mem::Read8(mem::kAttrSeg, 0), 0xE1);
}

TEST_F(Console, EscapeSequencesEvenWhenSplitAcrossWrites) {
  machine::DosState& ds = machine::Get().dos;
  ASSERT_EQ(ds.function_key_line, 1);
  Out("\x1b[>1");
  Out("h");
  EXPECT_EQ(ds.function_key_line, 0);
  EXPECT_EQ(mem::Read8(mem::kAttrSeg, 24 * 160 + 2 * 2), 0xE1);  // the line's cells are plain again
  Out("\x1b[>1l");
  EXPECT_EQ(ds.function_key_line, 1);
  EXPECT_EQ(mem::Read8(mem::kAttrSeg, 24 * 160 + 2 * 2), 0xE5);  // the first label, reversed
  Out("\x1b[>5h");
  EXPECT_EQ(machine::Get().display.cursor_on, 0);
  Out("\x1b[>5l");
  EXPECT_EQ(machine::Get().display.cursor_on, 1);
  Out("text\r\nmore");
  Out("\x1b[2J");
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(CursorRow(), 0);
  EXPECT_EQ(CursorCol(), 0);
  Out("\x1b[7mX");  // a sequence this console does not know shows nothing
  EXPECT_EQ(Row(0), "X");
}

// The screen scrolls above the function-key line while it is shown, and over all 25 rows
// while it is hidden.
TEST_F(Console, ScrollingStopsAboveTheFunctionKeyLine) {
  for (int i = 0; i < 30; ++i) Out("line" + std::to_string(i) + "\r\n");
  EXPECT_EQ(Row(0), "line7");
  EXPECT_EQ(Row(22), "line29");
  EXPECT_EQ(CursorRow(), 23);
  Out("\x1b[>1h");
  for (int i = 30; i < 32; ++i) Out("line" + std::to_string(i) + "\r\n");
  EXPECT_EQ(Row(23), "line31");
  EXPECT_EQ(CursorRow(), 24);
  // Showing the line again while the cursor is on it moves the text up a row.
  Out("last\x1b[>1l");
  EXPECT_EQ(Row(23), "last");
  EXPECT_EQ(CursorRow(), 23);
}

// A double-byte character takes two cells with its JIS code, and never splits at the edge.
TEST_F(Console, KanjiTakeTwoCells) {
  Out(std::string(79, '-') + "\x8a\xbf");  // 漢, JIS 3441h
  EXPECT_EQ(mem::Read16(mem::kTextSeg, 79 * 2), 0x20);
  EXPECT_EQ(mem::Read16(mem::kTextSeg, 80 * 2), 0x4114);
  EXPECT_EQ(mem::Read16(mem::kTextSeg, 81 * 2), 0x4194);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 2);
  Out("\x8a");
  Out("\xbf");
  EXPECT_EQ(mem::Read16(mem::kTextSeg, 82 * 2), 0x4114);
}

TEST_F(Console, StandardOutputReachesTheScreen) {
  EXPECT_EQ(crt::Printf("%s=%d\n", "x", 42), 5);
  EXPECT_EQ(Row(0), "x=42");
  EXPECT_EQ(CursorRow(), 1);
  uint16_t done = 0;
  ASSERT_EQ(dos::Write(dos::kStdErr, "err", 3, &done), dos::kOk);
  EXPECT_EQ(Row(1), "err");
}

}  // namespace
