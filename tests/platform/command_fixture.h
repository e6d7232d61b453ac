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

  // The rows of the text screen above the cursor, without trailing blanks.
  static std::vector<std::string> Printed() {
    std::vector<std::string> rows;
    const int cursor_row = machine::Get().display.cursor_offset / 2 / console::kColumns;
    for (int row = 0; row < cursor_row; ++row) {
      std::string s;
      for (int col = 0; col < console::kColumns; ++col)
        s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((row * 80 + col) * 2)));
      rows.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  static void ClearScreen() { console::Write("\x1B[2J", 4); }
};

}  // namespace commandtest
