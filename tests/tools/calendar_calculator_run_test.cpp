// The calendar and the calculator in real runs of the shell, opened from the Tool menu: the
// calendar on a set clock with its month spinner and the four headers, the calculator typed
// at from the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shell/text_cells.h"
#include "tests/tools/installed_shell_run.h"

namespace {

// The Tool menu's title, and its rows: the calculator, then the calendar.
constexpr char kToolMenu[] = "move 230 8\nclick left\nwait 500\n";
constexpr char kCalculatorRow[] = "move 240 40\nclick left\nwait 1500\n";
constexpr char kCalendarRow[] = "move 240 56\nclick left\nwait 1500\n";
// The pointer rests here between the steps, away from both windows.
constexpr char kRest[] = "move 300 300\nwait 300\n";

class CalendarCalculatorRun : public InstalledShellRun {
 protected:
  CalendarCalculatorRun() : InstalledShellRun("calendar-calculator-run") {}

  static bool Equal(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    return Same(a[ay * pngtest::kW + ax], b[by * pngtest::kW + bx]);
  }
};

TEST_F(CalendarCalculatorRun, TheCalendarOpensOnTheClocksMonthAndSpinsOnWithItsHeaderInFourFormats) {
  const std::string header_click = "move 500 22\nclick left\nwait 300\n" + std::string(kRest);
  ASSERT_EQ(Run({"--clock", "1993-05-31T12:00"},
                "wait 2000\n" + std::string(kRest) + Shot("desk.png") + kToolMenu + kCalendarRow + kRest +
                    Shot("may.png") + "move 624 32\nclick left\nwait 500\n" + kRest + Shot("june.png") + header_click +
                    Shot("era.png") + header_click + Shot("numbers.png") + header_click + Shot("names.png") +
                    header_click + Shot("again.png")),
            0);
  const Image desk = Pixels("desk.png"), may = Pixels("may.png"), june = Pixels("june.png");
  // The window at (408, 0), 232 x 176.
  EXPECT_GT(Differing(desk, may, 408, 16, 232, 160), 232 * 160 / 2);
  EXPECT_EQ(Differing(desk, may, 0, 16, 400, 384), 0);
  // The grid's cells from (424, 64): May's selected 31st (cell 36) and June's 30th (cell 31)
  // have the selected colour, June's cell 31 held a plain 26th in May.
  EXPECT_TRUE(Equal(june, 520, 128, may, 456, 144));
  EXPECT_FALSE(Equal(june, 520, 128, may, 520, 128));
  EXPECT_GT(Differing(may, june, 416, 64, 224, 96), 0);
  // The header at (432, 16), 184 wide: each click another format, the fourth the first again.
  const std::vector<Image> headers = {june, Pixels("era.png"), Pixels("numbers.png"), Pixels("names.png")};
  for (size_t i = 0; i < headers.size(); ++i)
    EXPECT_GT(Differing(headers[i], headers[(i + 1) % headers.size()], 432, 16, 184, 16), 0) << i;
  const Image again = Pixels("again.png");
  EXPECT_EQ(Differing(june, again, 408, 0, 232, 176), 0);
  // The grid stays as it was while the header changes.
  EXPECT_EQ(Differing(june, headers[2], 408, 40, 232, 136), 0);
}

TEST_F(CalendarCalculatorRun, TheCalculatorTypedAtShowsItsResult) {
  ASSERT_EQ(Run({}, "wait 2000\n" + std::string(kRest) + Shot("desk.png") + kToolMenu + kCalculatorRow +
                        "text \"2+3*4\"\nwait 300\nkey RETURN\nwait 500\n" + kRest + Shot("calc.png")),
            0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 25u);
  // The expression line at y 240 and the result line at y 256, both from x 360.
  const auto has = [&](int row, const char* text) {
    const std::vector<uint16_t> want = textcells::TextCells(text);
    return std::search(rows[row].begin() + 44, rows[row].end(), want.begin(), want.end()) != rows[row].end();
  };
  EXPECT_TRUE(has(15, "2+3*4"));
  EXPECT_TRUE(has(16, "14"));
  // The window at (352, 224), 288 x 168, and nothing else changed below the menu bar.
  const Image desk = Pixels("desk.png"), calc = Pixels("calc.png");
  EXPECT_GT(Differing(desk, calc, 352, 224, 288, 168), 288 * 168 / 2);
  EXPECT_EQ(Differing(desk, calc, 0, 16, 336, 384), 0);
}

}  // namespace
