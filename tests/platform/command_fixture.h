// The interpreter's tests: a machine with drive A: over a temporary directory, the
// interpreter of the test process on it, and what it printed, row by row.
#pragma once
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"

namespace commandtest {

class CommandTest : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    command::Begin(config_);
  }

  // The rows of the text screen up to the cursor (its own row when it holds anything), as
  // Shift-JIS text without trailing blanks.
  static std::vector<std::string> Printed() {
    std::vector<std::string> rows;
    const int cursor_row = machine::Get().display.cursor_offset / 2 / console::kColumns;
    for (int row = 0; row <= cursor_row; ++row) {
      std::string s;
      for (int col = 0; col < console::kColumns; ++col) {
        const uint16_t w = mem::Read16(mem::kTextSeg, static_cast<uint16_t>((row * 80 + col) * 2));
        if (w < 0x100) {
          s += static_cast<char>(w);
          continue;
        }
        if (w & 0x80) continue;  // the right half of a double-byte character
        const int j1 = (w & 0x7F) + 0x20, j2 = w >> 8;
        int s1 = ((j1 - 0x21) >> 1) + 0x81;
        if (s1 > 0x9F) s1 += 0x40;
        const int s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
        s += static_cast<char>(s1);
        s += static_cast<char>(s2);
      }
      rows.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  static void ClearScreen() { console::Write("\x1B[2J", 4); }
};

}  // namespace commandtest
