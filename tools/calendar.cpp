/*
 * Shows one month as a grid of days, with a spinner each for year and month, arrow keys for the
 * selected day and clicks that change the header's format or the headings' language. ShowMonth
 * derives everything painted from a date: the grid, the selected cell, the cell texts and the
 * header. ComputeMonth calls it with today's date or with the shown month moved by a spinner.
 * Handlers change the record under its lock, release it and then invalidate what changed; Paint
 * only reads. Creation runs from MSG_CREATE over TOOL_BUILD to TOOL_SHOW, each step queuing the
 * next.
 */
#include "tools/calendar.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "platform/crt.h"
#include "platform/sjis.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/scroll_bar.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "カレンダー"_sj;
constexpr uint16_t kKeyUp = 0x3A00, kKeyLeft = 0x3B00, kKeyRight = 0x3C00, kKeyDown = 0x3D00;
// Control numbers of the two spinners, which OnSpin gets back in the high byte of wparam.
constexpr uint8_t kYearSpinner = 1, kMonthSpinner = 2;
constexpr ColourCode kTextColour = 255, kBrandColour = 240, kSunday = 12, kSaturday = 51, kAfterHoliday = 15;
constexpr int kSelectedShift = 192;
constexpr int64_t kDaySeconds = 86400;

// One row a month from January. The unused places are 0, and IsHoliday stops at the first 0, so
// the days must stand at the front of their row.
constexpr HolidayTable kHolidays = {{
    {1, 15},
    {11},
    {20},
    {29},
    {3, 4, 5},
    {},
    {},
    {},
    {15, 23},
    {10},
    {3, 23},
    {23},
}};

// Sunday comes first, to match tm_wday and the grid's columns.
constexpr const char* kJapaneseDays[] = {"日"_sj, "月"_sj, "火"_sj, "水"_sj, "木"_sj, "金"_sj, "土"_sj};
constexpr const char* kEnglishDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr const char* kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOR", "DEC"};
constexpr const char* kJapaneseHeadings[] = {" 日"_sj, " 月"_sj, " 火"_sj, " 水"_sj, " 木"_sj, " 金"_sj, " 土"_sj};

using Calendar = LockedBlock<CalendarData>;

// The machine clock's seconds of a day's midnight, its calendar fields filled in.
int64_t Midnight(int year, int month, int day, std::tm* out) {
  *out = std::tm{};
  // std::tm counts years from 1900 and months from 0.
  out->tm_year = year - 1900;
  out->tm_mon = month - 1;
  out->tm_mday = day;
  return crt::MakeTime(out);
}

// The day of the month of the moment one day before the first of the next month.
int DaysInMonth(int year, int month) {
  std::tm t;
  // For December this asks for month 13, which MakeTime has to carry into January of the next
  // year. From the first of March, one day back is the 28th or 29th of February, and that is the
  // length.
  const int64_t next = Midnight(year, month + 1, 1, &t);
  return crt::LocalTime(next - kDaySeconds, &t) ? t.tm_mday : 0;
}

void FillMonthGrid(CalendarData& c, int year, int month) {
  // Cleared before the checks, so a month that cannot be shown leaves an empty grid, in which
  // ShowMonth selects nothing.
  std::memset(c.grid, 0, sizeof c.grid);
  if (year < kFirstCalendarYear || month < 1 || month > 12) return;
  std::tm first;
  if (Midnight(year, month, 1, &first) == -1) return;
  const int days = DaysInMonth(year, month);
  // Day 1 goes in the column of its weekday. If that is Wednesday (3), day 31 falls in cell 33.
  // The longest case, 31 days from a Saturday, ends in cell 36, so the grid needs at least 37
  // cells.
  for (int d = 1; d <= days; ++d) c.grid[first.tm_wday + d - 1] = static_cast<int16_t>(d);
}

void FormatCalendarHeader(CalendarData& c) {
  // Weekday and month are limited only as indexes into the name tables. The numbers are printed as
  // the record has them.
  const int weekday = c.weekday >= 0 && c.weekday < 7 ? c.weekday : 0;
  const int month = c.month >= 1 && c.month <= 12 ? c.month : 1;
  switch (c.format) {
    case 0:
      std::snprintf(c.header, sizeof c.header, "%4d年 %2d月 %02d日 %s曜日"_sj, c.year, c.month, c.day,
                    kJapaneseDays[weekday]);
      break;
    case 1:
      std::snprintf(c.header, sizeof c.header, "%s年 %2d月 %02d日 %s曜日"_sj,
                    FormatEraYear(c.year, c.month, c.day).c_str(), c.month, c.day, kJapaneseDays[weekday]);
      break;
    case 2:
      std::snprintf(c.header, sizeof c.header, "   %4d/ %2d/%2d (%s)   ", c.year, c.month, c.day,
                    kEnglishDays[weekday]);
      break;
    default:
      std::snprintf(c.header, sizeof c.header, "   %4d/%s/%2d (%s)   ", c.year, kMonthNames[month - 1], c.day,
                    kEnglishDays[weekday]);
      break;
  }
}

// The month of year and month with day selected, or its last day when it has no such day.
void ShowMonth(CalendarData& c, int year, int month, int day) {
  c.year = static_cast<int16_t>(year);
  c.month = static_cast<int16_t>(month);
  FillMonthGrid(c, year, month);
  // The days run on in the cells, so the last one up to day is day or the month's last.
  c.selected = -1;
  // Day 31 in a month of 30 days ends on the cell of the 30th.
  for (int cell = 0; cell < kCalendarCells; ++cell)
    if (c.grid[cell] != 0 && c.grid[cell] <= day) c.selected = static_cast<int16_t>(cell);
  // Stands only when no cell was selected; otherwise the day really found replaces it below.
  c.day = static_cast<int16_t>(day);
  if (c.selected != -1) {
    c.day = c.grid[c.selected];
    // Each row of the grid starts on Sunday, so the column is the weekday.
    c.weekday = static_cast<int16_t>(c.selected % 7);
  }
  // Paint draws these texts as they are, so all cells are written anew, and those outside the
  // month get an empty text.
  for (int cell = 0; cell < kCalendarCells; ++cell) {
    if (c.grid[cell] == 0)
      c.day_texts[cell][0] = '\0';
    else
      std::snprintf(c.day_texts[cell], sizeof c.day_texts[cell], "%2d", static_cast<uint8_t>(c.grid[cell]));
  }
  FormatCalendarHeader(c);
}

// With no offsets today, else the month shown moved by them. A clock past the calendar's
// last month opens on that month.
void ComputeMonth(CalendarData& c, int year_offset, int month_offset) {
  // Two zero offsets mean today, so this call cannot be used to refresh the month shown.
  if (year_offset == 0 && month_offset == 0) {
    std::tm now;
    // The values for a clock that cannot be read. The year lies past the limit on purpose, so the
    // test below turns it into December of the last year.
    int year = kLastCalendarYear + 1, month = 12, day = 31;
    if (crt::LocalTime(crt::Time(nullptr), &now)) {
      year = now.tm_year + 1900;
      month = now.tm_mon + 1;
      day = now.tm_mday;
    }
    if (year > kLastCalendarYear) year = kLastCalendarYear, month = 12;
    ShowMonth(c, year, month, day);
    return;
  }
  // The month is carried by one year at most, which is enough for steps of one: December + 1 is 13
  // and becomes January of the next year.
  int year = c.year + year_offset, month = c.month + month_offset;
  if (month < 1) month = 12, --year;
  if (month > 12) month = 1, ++year;
  // The day last shown is passed on, not the one first chosen: from 31 January the next month
  // gives 28 or 29 February, and the one after it 28 or 29 March.
  ShowMonth(c, year, month, c.day);
}

// Screen points of a place in the window.
int16_t AtX(const MessageFrame& f, int dx) { return static_cast<int16_t>(f.a + dx); }
int16_t AtY(const MessageFrame& f, int dy) { return static_cast<int16_t>(f.b + dy); }

int32_t Create(const MessageFrame& f, WindowHandle self) {
  CalendarData data{};
  data.window = self;
  data.holidays = kHolidays;
  // The month is worked out in the local copy first, so the allocated block holds a complete one
  // from the start.
  ComputeMonth(data, 0, 0);
  if (AllocControlBlock(self, data) != kDone) {
    ShowToolFailure(kCaption, "オープンできませんでした。1"_sj);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
  return kDone;
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  // The spinners are 16 wide and stand on either side of the header, which runs from 24 to 208.
  for (const auto& [number, dx] : {std::pair{kYearSpinner, 8}, std::pair{kMonthSpinner, 208}}) {
    const WindowHandle spinner = CreateWindow(CLS_VSCROLL_BAR, WS_VISIBLE, AtX(f, dx), AtY(f, 8), 16, 32, 0x3F, number, self);
    if (spinner == kFailed) {
      FailToolBuild(self, kCaption, "オープンできませんでした。2"_sj);
      return kFailed;
    }
    // Only the step arrows matter: the thumb never moves.
    SetScrollRange(spinner, 1, 3, 1);
    SetScrollPos(spinner, 1);
  }
  QueueMessage(self, TOOL_SHOW, 0, 0);
  return kDone;
}

void Paint(const MessageFrame& f, WindowHandle self) {
  // The lock is held to the end, because the header and cell texts are painted straight from the
  // record.
  const Calendar c(self);
  if (!c) return;
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto normal = static_cast<ColourCode>(f.e);
  const int count = f.wparam;
  PaintBevelFrame(self, f.message, f.a, f.b, f.c, f.d, normal, count, list);
  PaintText(self, AtX(f, f.c - 64), AtY(f, f.d - 24), "VELMOR", kBrandColour, normal, count, list);
  // The header takes the colour of its day as if it stood in the grid. With -1 as the selected day
  // it never gets the shift of a selection.
  const ColourCode header = DayColour(c->holidays, c->weekday, c->day, c->month, normal, -1);
  PaintText(self, AtX(f, 24), AtY(f, 16), c->header, kTextColour, header, count, list);
  for (int j = 0; j < 7; ++j) {
    const ColourCode background = j == 0 ? kSunday : j == 6 ? kSaturday : normal;
    const char* name = c->language ? kJapaneseHeadings[j] : kEnglishDays[j];
    PaintText(self, AtX(f, 8 + 32 * j), AtY(f, 40), name, kTextColour, background, count, list);
  }
  for (int cell = 0; cell < kCalendarCells; ++cell) {
    const int j = cell % 7, i = cell / 7;
    const ColourCode background = DayColour(c->holidays, j, c->grid[cell], c->month, normal, c->day);
    PaintText(self, AtX(f, 16 + 32 * j), AtY(f, 64 + 16 * i), c->day_texts[cell], kTextColour, background, count,
              list);
  }
}

void InvalidateCell(const MessageFrame& f, WindowHandle self, int cell) {
  // The same place as the cell's text in Paint. If one layout changes, the other must follow.
  InvalidateWindow(self, AtX(f, 16 + 32 * (cell % 7)), AtY(f, 64 + 16 * (cell / 7)), 16, 16);
}

int32_t OnKey(const MessageFrame& f, WindowHandle self) {
  if (f.wparam == kHelpKey) return OpenToolHelp("calendar.hlp");
  int step = 0;
  switch (f.wparam) {
    case kKeyUp:
      step = -7;
      break;
    case kKeyDown:
      step = 7;
      break;
    case kKeyLeft:
      step = -1;
      break;
    case kKeyRight:
      step = 1;
      break;
    default:
      return kDone;
  }
  int old_cell = -1, cell = -1;
  {
    const Calendar c(self);
    if (!c || c->selected < 0) return kDone;
    old_cell = c->selected;
    cell = old_cell + step;
    // The selection stays within the month: a step off the grid or onto an empty cell is ignored
    // and turns no page.
    if (cell < 0 || cell >= kCalendarCells || c->grid[cell] == 0) return kDone;
    c->selected = static_cast<int16_t>(cell);
    c->day = c->grid[cell];
    // Steps of a week keep the weekday. The + 7 keeps the remainder positive: left from Sunday is
    // (0 - 1 + 7) % 7 = 6, Saturday.
    if (step == 1 || step == -1) c->weekday = static_cast<int16_t>((c->weekday + step + 7) % 7);
    FormatCalendarHeader(*c);
  }
  // Both cells change colour: the old one loses the shift of the selection and the new one gets
  // it.
  InvalidateCell(f, self, old_cell);
  InvalidateCell(f, self, cell);
  InvalidateWindow(self, AtX(f, 24), AtY(f, 16), 184, 16);
  return kDone;
}

int32_t OnMouse(const MessageFrame& f, WindowHandle self) {
  if ((f.wparam & 0xFF) == MOUSE_SECONDARY) return kPassOn;
  if ((f.wparam & 0xFF) != MOUSE_PRIMARY || (f.wparam >> 8) != MOUSE_DOWN) return kDone;
  // Rows of 16 counted from the window's top: at top 32, a click at y = 55 gives 3 - 2 = 1, the
  // header. The headings start at 40, halfway through a row, so they fall in rows 2 and 3. The
  // cast keeps the sign of a point above the screen.
  const int row = static_cast<int16_t>(LoWord(f.lparam)) / 16 - f.b / 16;
  if (row < 1 || row > 3) return kDone;
  {
    const Calendar c(self);
    if (!c) return kDone;
    if (row == 1) {
      // Runs through the four header formats and back to 0. FormatCalendarHeader must follow, as
      // Paint shows only the finished text.
      c->format = static_cast<int16_t>((c->format + 1) % 4);
      FormatCalendarHeader(*c);
    } else {
      c->language = static_cast<int16_t>(c->language ? 0 : 1);
    }
  }
  if (row == 1)
    InvalidateWindow(self, f.a, AtY(f, 8), f.c, 24);
  else
    InvalidateWindow(self, f.a, AtY(f, 40), f.c, 16);
  return kDone;
}

// Months counted from year 0, for the spinners' limits.
constexpr int MonthIndex(int year, int month) { return year * 12 + month - 1; }

void OnSpin(WindowHandle self, uint16_t wparam) {
  // The low byte tells the direction of the step, the high byte which spinner sent it.
  const uint8_t code = wparam & 0xFF, number = static_cast<uint8_t>(wparam >> 8);
  if (code != kScrollBack && code != kScrollForward) return;
  const int direction = code == kScrollBack ? -1 : 1;
  {
    const Calendar c(self);
    if (!c) return;
    const int at = MonthIndex(c->year, c->month);
    if (number == kYearSpinner) {
      if (direction < 0 ? c->year <= kFirstCalendarYear : c->year >= kLastCalendarYear) return;
      ComputeMonth(*c, direction, 0);
    } else if (number == kMonthSpinner) {
      // Months are compared by a running number, since a step may cross a year: December 2023 is
      // 24287 and January 2024 is 24288. At either limit the step is dropped and nothing is
      // repainted.
      if (direction < 0 ? at <= MonthIndex(kFirstCalendarYear, 1) : at >= MonthIndex(kLastCalendarYear, 12)) return;
      ComputeMonth(*c, 0, direction);
    } else {
      return;
    }
  }
  InvalidateWindow(self, 0, 0, 0, 0);
}

}  // namespace

const HolidayTable& CalendarHolidays() { return kHolidays; }

bool IsHoliday(const HolidayTable& holidays, int month, int day) {
  // Turns away the 0 of an empty cell, and also the day before the first, which DayColour asks
  // about.
  if (day <= 0 || month < 1 || month > 12) return false;
  for (const uint8_t d : holidays.days[month - 1]) {
    if (d == 0) return false;
    if (d == day) return true;
  }
  return false;
}

ColourCode DayColour(const HolidayTable& holidays, int column, int day, int month, ColourCode normal,
                     int selected_day) {
  int colour = normal;
  // The order decides. A holiday on a Saturday or Monday takes the Sunday colour, and the colour
  // for the day after a holiday is left for a Monday that is none itself, such as the 4th when
  // Sunday the 3rd was one.
  if (IsHoliday(holidays, month, day) || (column == 0 && day != 0))
    colour = kSunday;
  else if (column == 6 && day != 0)
    colour = kSaturday;
  else if (column == 1 && IsHoliday(holidays, month, day - 1))
    colour = kAfterHoliday;
  // The selected day's colour moves by 192, up where that stays below 256 and down otherwise: 12
  // becomes 204, 51 becomes 243 and 255 becomes 63.
  if (day == selected_day) colour = colour + kSelectedShift >= 256 ? colour - kSelectedShift : colour + kSelectedShift;
  return static_cast<ColourCode>(colour);
}

std::string FormatEraYear(int year, int month, int day) {
  const char* era = "昭和%2d"_sj;
  int era_year = year - 1925;
  // The tuples compare year, then month, then day, so the era changes within 2019: 30 April gives
  // 2019 - 1988 = 31, and 1 May gives 2019 - 2018 = 1.
  if (std::tuple{year, month, day} >= std::tuple{2019, 5, 1}) {
    era = "令和%2d"_sj;
    era_year = year - 2018;
  } else if (year >= 1989) {
    era = "平成%2d"_sj;
    era_year = year - 1988;
  }
  char text[16];
  std::snprintf(text, sizeof text, era, era_year);
  return text;
}

int32_t CalendarProc(MessageFrame f) {
  // With instance 0 there is no window and nothing to prepare, so creation is simply accepted.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return Create(f, self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      Paint(f, self);
      return kDone;
    case MSG_MOVE:
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_MOUSE:
      return OnMouse(f, self);
    case MSG_KEY:
      return OnKey(f, self);
    case MSG_DESTROY:
      // Freed while the window still exists, since the block is reached through it.
      FreeControlBlock(self, kNoHandle);
      DestroyWindow(self);
      return kDone;
    case MSG_SCROLL_NOTIFY:
      OnSpin(self, f.wparam);
      return kDone;
    case TOOL_BUILD:
      return Build(f, self);
    case TOOL_SHOW:
      ShowWindow(self);
      return kPassOn;
    default:
      return kPassOn;
  }
}
