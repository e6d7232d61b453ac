// The calendar on the machine clock: the month today opens on with its selection, cell
// colours and the four headers, the eras, the arrow keys within the month, the spinners and
// their limits, the weekday line, a clock past the last month, and HELP.
#include "tools/calendar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/sjis.h"
#include "tests/tools/system_tools_fixture.h"
#include "tools/openers.h"
#include "tools/tool_classes.h"
#include "window/control_block.h"
#include "window/input_routing.h"
#include "window/scroll_bar.h"

namespace {

constexpr uint16_t kUp = 0x3A00, kLeft = 0x3B00, kRight = 0x3C00, kDown = 0x3D00;
constexpr ColourCode kNormal = 0xFF;

struct Date {
  int year, month, day;
};

class Calendar : public systools::SystemToolsTest {
 protected:
  // The machine clock at noon of the date.
  static void SetToday(const Date& d) {
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = 12;
    clock::SetNow(crt::MakeTime(&t) * 1000000);
  }
  WindowHandle Open(const Date& today) {
    SetToday(today);
    OpenCalendar();
    Drain();
    return WindowOf(CLS_TOOL_CALENDAR);
  }
  static CalendarData Data(WindowHandle w) {
    LockedBlock<CalendarData> c(w);
    CalendarData copy{};
    copy.selected = -2;
    if (c) copy = *c;
    return copy;
  }
  static int CellOf(const CalendarData& c, int day) {
    for (int cell = 0; cell < kCalendarCells; ++cell)
      if (c.grid[cell] == day) return cell;
    return -1;
  }
  // The colour the day's cell is painted on.
  static int Colour(const CalendarData& c, int day) {
    const int cell = CellOf(c, day);
    return DayColour(c.holidays, cell % 7, day, c.month, kNormal, c.day);
  }
  // A press of the primary button at y on the window, at its middle.
  static void Press(WindowHandle w, int16_t y) {
    SendMessage(w, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), MakeLParam(static_cast<uint16_t>(y), 500));
    Drain();
  }
  // The header in each format: four clicks on its row bring the first back.
  static std::vector<std::string> Headers(WindowHandle w) {
    std::vector<std::string> headers;
    for (int i = 0; i < 4; ++i) {
      headers.emplace_back(Data(w).header);
      Press(w, 20);
    }
    EXPECT_EQ(Data(w).format, 0);
    return headers;
  }
  static void Spin(WindowHandle w, uint8_t spinner, uint8_t code) {
    SendMessage(w, MSG_SCROLL_NOTIFY, static_cast<uint16_t>(spinner << 8 | code), 0);
    Drain();
  }
  static std::vector<int> Shown(WindowHandle w) {
    const CalendarData c = Data(w);
    return {c.year, c.month, c.day, c.weekday, c.selected};
  }
};

TEST_F(Calendar, TodayOpensWithItsSelectionColoursAndHeaders) {
  const struct {
    Date today;
    int selected, weekday;
    std::vector<std::pair<int, int>> colours;  // day, colour
    std::vector<std::string> headers;           // the four formats, or format 0 and 1 only
  } cases[] = {
      {{1995, 1, 1},
       0,
       0,
       {{1, 12 + 192}, {2, 15}, {7, 51}, {9, kNormal}, {15, 12}, {16, 15}},
       {"1995年  1月 01日 日曜日"_sj, "平成 7年  1月 01日 日曜日"_sj, "   1995/  1/ 1 (SUN)   ", "   1995/JAN/ 1 (SUN)   "}},
      // The 3rd is a Monday; the selected Thursday's 255 + 192 comes back down to 63.
      {{1993, 5, 20}, 25, 4, {{3, 12}, {4, 12}, {5, 12}, {6, kNormal}, {20, kNormal - 192}}, {}},
      {{1990, 9, 1}, 6, 6, {{1, 51 + 192}, {15, 12}, {23, 12}, {24, 15}, {25, kNormal}}, {}},
      {{1988, 12, 31}, 34, 6, {}, {"1988年 12月 31日 土曜日"_sj, "昭和63年 12月 31日 土曜日"_sj}},
      {{1989, 1, 7}, 6, 6, {}, {"1989年  1月 07日 土曜日"_sj, "平成 1年  1月 07日 土曜日"_sj}},
      {{2019, 4, 30}, 30, 2, {}, {"2019年  4月 30日 火曜日"_sj, "平成31年  4月 30日 火曜日"_sj}},
      {{2019, 5, 1}, 3, 3, {}, {"2019年  5月 01日 水曜日"_sj, "令和 1年  5月 01日 水曜日"_sj}},
      {{2020, 11, 3},
       2,
       2,
       {{3, 12 + 192}, {23, 12}},
       {"2020年 11月 03日 火曜日"_sj, "令和 2年 11月 03日 火曜日"_sj, "   2020/ 11/ 3 (TUE)   ",
        "   2020/NOR/ 3 (TUE)   "}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.today.year) + "-" + std::to_string(k.today.month) + "-" + std::to_string(k.today.day));
    const WindowHandle w = Open(k.today);
    ASSERT_NE(w, -1);
    const CalendarData c = Data(w);
    EXPECT_EQ(c.selected, k.selected);
    EXPECT_EQ(c.weekday, k.weekday);
    EXPECT_EQ(c.grid[c.selected], k.today.day);
    for (const auto& [day, colour] : k.colours) EXPECT_EQ(Colour(c, day), colour) << "the " << day;
    const std::vector<std::string> headers = Headers(w);
    for (size_t i = 0; i < k.headers.size(); ++i) EXPECT_EQ(headers[i], k.headers[i]) << "format " << i;
    SendMessage(w, MSG_DESTROY, 0, 0);
    Drain();
  }
}

TEST_F(Calendar, TheGridHoldsTheMonthFromItsFirstWeekday) {
  const WindowHandle w = Open({1994, 5, 10});
  const CalendarData c = Data(w);
  // May 1994 begins on a Sunday: the 3rd is a Tuesday.
  EXPECT_EQ(CellOf(c, 1), 0);
  EXPECT_EQ(CellOf(c, 3) % 7, 2);
  EXPECT_EQ(CellOf(c, 31), 30);
  EXPECT_EQ(c.grid[31], 0);
  EXPECT_STREQ(c.day_texts[2], " 3");
  EXPECT_STREQ(c.day_texts[31], "");
}

TEST_F(Calendar, ArrowKeysMoveWithinTheMonthOnly) {
  // 31 May 1993, a Monday in the last row (cell 36); the 1st is a Saturday (cell 6).
  const WindowHandle w = Open({1993, 5, 31});
  const struct {
    uint16_t key;
    std::vector<int> shown;  // year, month, day, weekday, selected
  } steps[] = {
      {kRight, {1993, 5, 31, 1, 36}},  // the last day
      {kDown, {1993, 5, 31, 1, 36}},   // the last row
      {kUp, {1993, 5, 24, 1, 29}},
      {kLeft, {1993, 5, 23, 0, 28}},
      {kLeft, {1993, 5, 22, 6, 27}},  // the weekday wraps back to Saturday
      {kRight, {1993, 5, 23, 0, 28}},
      {kUp, {1993, 5, 16, 0, 21}},
      {kUp, {1993, 5, 9, 0, 14}},
      {kUp, {1993, 5, 2, 0, 7}},
      {kUp, {1993, 5, 2, 0, 7}},  // nothing above it in the month
      {kLeft, {1993, 5, 1, 6, 6}},
      {kLeft, {1993, 5, 1, 6, 6}},  // an empty cell
      {kUp, {1993, 5, 1, 6, 6}},    // the first row
  };
  for (const auto& s : steps) {
    RouteKeyEvent(s.key, 0);
    Drain();
    EXPECT_EQ(Shown(w), s.shown);
  }
  EXPECT_EQ(std::string(Data(w).header), "1993年  5月 01日 土曜日"_sj);
}

TEST_F(Calendar, TheSpinnersMoveTheMonthAndStopAtJanuary1980AndDecember2099) {
  const WindowHandle w = Open({1993, 5, 31});
  // June has no 31st: its last day is selected, and July keeps the 30th.
  Spin(w, 2, kScrollForward);
  EXPECT_EQ(Shown(w), (std::vector<int>{1993, 6, 30, 3, 31}));
  Spin(w, 2, kScrollForward);
  EXPECT_EQ(Shown(w), (std::vector<int>{1993, 7, 30, 5, 33}));
  Spin(w, 1, kScrollBack);
  EXPECT_EQ(Shown(w), (std::vector<int>{1992, 7, 30, 4, 32}));
  Spin(w, 2, 3);  // a drag code changes nothing
  Spin(w, 3, kScrollForward);
  EXPECT_EQ(Shown(w), (std::vector<int>{1992, 7, 30, 4, 32}));
  const struct {
    Date today;
    uint8_t spinner, code;
    int year, month;  // after two steps
  } limits[] = {
      {{1981, 3, 1}, 1, kScrollBack, 1980, 3},   {{1980, 2, 1}, 2, kScrollBack, 1980, 1},
      {{1980, 12, 1}, 1, kScrollBack, 1980, 12}, {{2098, 6, 1}, 1, kScrollForward, 2099, 6},
      {{2099, 11, 1}, 2, kScrollForward, 2099, 12}, {{2099, 1, 1}, 2, kScrollBack, 2098, 11},
      {{1992, 12, 1}, 2, kScrollForward, 1993, 2},
  };
  WindowHandle cal = w;
  for (const auto& l : limits) {
    SCOPED_TRACE(std::to_string(l.today.year) + "-" + std::to_string(l.today.month));
    SendMessage(cal, MSG_DESTROY, 0, 0);
    cal = Open(l.today);
    Spin(cal, l.spinner, l.code);
    Spin(cal, l.spinner, l.code);
    EXPECT_EQ(Data(cal).year, l.year);
    EXPECT_EQ(Data(cal).month, l.month);
  }
}

TEST_F(Calendar, TheMonthSpinnersLowerArrowGoesOnAMonth) {
  const WindowHandle w = Open({1993, 5, 31});
  int16_t rect[4];
  ASSERT_EQ(GetWindowRect(w, rect), kDone);
  // The month spinner's lower arrow at (208, 24) in the window; the bar tells the window.
  const WindowHandle bar = MakeControlHandle(w, 2, CLS_VSCROLL_BAR);
  const LParam at = MakeLParam(static_cast<uint16_t>(rect[1] + 30), static_cast<uint16_t>(rect[0] + 214));
  SendMessage(bar, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN), at);
  SendMessage(bar, MSG_MOUSE, wintest::MouseWord(MOUSE_UP), at);
  Drain();
  EXPECT_EQ(Data(w).month, 6);
  EXPECT_EQ(Data(w).day, 30);
}

TEST_F(Calendar, TheWeekdayLineSwitchesLanguageAndOtherRowsDoNothing) {
  const WindowHandle w = Open({1995, 1, 1});
  const struct {
    int16_t y;
    uint16_t button;
    int language, format;
  } presses[] = {
      {40, MOUSE_PRIMARY, 1, 0}, {56, MOUSE_PRIMARY, 0, 0},   {70, MOUSE_PRIMARY, 0, 0},
      {40, MOUSE_SECONDARY, 0, 0}, {20, MOUSE_SECONDARY, 0, 0}, {20, MOUSE_PRIMARY, 0, 1},
  };
  for (const auto& p : presses) {
    const int32_t answer =
        SendMessage(w, MSG_MOUSE, wintest::MouseWord(MOUSE_DOWN, p.button), MakeLParam(static_cast<uint16_t>(p.y), 500));
    Drain();
    EXPECT_EQ(answer, p.button == MOUSE_SECONDARY ? kPassOn : kDone);
    EXPECT_EQ(Data(w).language, p.language) << p.y;
    EXPECT_EQ(Data(w).format, p.format) << p.y;
  }
}

TEST_F(Calendar, AClockPastTheLastMonthOpensOnDecember2099) {
  const WindowHandle w = Open({2101, 3, 15});
  EXPECT_EQ(Shown(w), (std::vector<int>{2099, 12, 15, 2, 16}));
  Spin(w, 2, kScrollForward);
  Spin(w, 1, kScrollForward);
  EXPECT_EQ(Data(w).year, 2099);
  EXPECT_EQ(Data(w).month, 12);
}

TEST_F(Calendar, TheHolidayTableIsTheWindowsOwnCopy) {
  const WindowHandle w = Open({1995, 1, 1});
  const HolidayTable& shipped = CalendarHolidays();
  const CalendarData c = Data(w);
  EXPECT_EQ(std::memcmp(&c.holidays, &shipped, sizeof shipped), 0);
  const std::vector<std::vector<int>> expected = {{1, 15}, {11}, {20}, {29}, {3, 4, 5}, {}, {}, {}, {15, 23},
                                                  {10},    {3, 23}, {23}};
  for (int m = 1; m <= 12; ++m) {
    std::vector<int> days;
    for (int d = 1; d <= 31; ++d)
      if (IsHoliday(shipped, m, d)) days.push_back(d);
    EXPECT_EQ(days, expected[m - 1]) << "month " << m;
  }
  EXPECT_FALSE(IsHoliday(shipped, 1, 0));
  EXPECT_FALSE(IsHoliday(shipped, 13, 1));
}

TEST_F(Calendar, HelpOpensTheBrowserOnCalendarHlp) {
  Open({1995, 1, 1});
  EXPECT_EQ(PathOfHelpKey(), InShellPath("calendar.hlp"));
}

}  // namespace
