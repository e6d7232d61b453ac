// The calendar: one month of 1980 to 2099 as six weeks of cells, Sundays, Saturdays, the
// fixed holidays and the Monday after a holiday in their own colours, the selected date in a
// header of four formats, arrow keys within the month and two spin controls for the year and
// the month. Today comes from the machine clock. Several calendars may be open; nothing is
// saved but the window and its block, which a launch carries like any other.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/drawing.h"
#include "core/message_bus.h"

inline constexpr int kCalendarCells = 42;
inline constexpr int16_t kFirstCalendarYear = 1980;
inline constexpr int16_t kLastCalendarYear = 2099;

// Row m - 1 holds the holidays of month m, ended by a 0.
struct HolidayTable {
  uint8_t days[12][31];
};

// The instance block, whose handle is the window's user value.
struct CalendarData {
  WindowHandle window;
  char header[32];
  char day_texts[kCalendarCells][5];  // "%2d", empty for a cell without a day
  int16_t grid[kCalendarCells];        // the day of each cell, 0 none; Sunday first, six rows
  int16_t format;                      // header format 0 to 3
  int16_t language;                    // weekday names above the grid: 0 English, 1 Japanese
  int16_t year, month, day, weekday;   // the selected date, weekday 0 Sunday
  int16_t selected;                    // the selected cell, -1 none
  HolidayTable holidays;
};
static_assert(std::is_trivially_copyable_v<CalendarData>);

int32_t CalendarProc(MessageFrame frame);

// The shipped holiday table.
const HolidayTable& CalendarHolidays();

bool IsHoliday(const HolidayTable& holidays, int month, int day);
// The colour of a day in a weekday column: holidays and Sundays 12, Saturdays 51, a Monday
// after a holiday 15, else normal; the selected day shifted by 192 within the byte.
ColourCode DayColour(const HolidayTable& holidays, int column, int day, int month, ColourCode normal,
                     int selected_day);
// The era and its year for a date: 令和, 平成 or 昭和.
std::string FormatEraYear(int year, int month, int day);
