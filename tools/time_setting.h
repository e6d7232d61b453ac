// The time setting CLS_TOOL_TIME: the DOS date and time in edit fields, typed or stepped with
// one spin control, set when OK is pressed, and the hour shown in 12-hour or 24-hour form
// ([TIME] MODE).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/message_bus.h"

inline constexpr int16_t kHalfDayNone = 0;  // 24-hour form
inline constexpr int16_t kHalfDayAm = 1;
inline constexpr int16_t kHalfDayPm = 2;

// The fields by control number.
inline constexpr uint8_t kYearField = 1, kMonthField = 2, kDayField = 3, kSpinControl = 4, kHourField = 5,
                         kMinuteField = 6, kSecondField = 7, kHalfDayField = 8;

// The instance block; its MemHandle is the window's user value. The values are what the fields
// hold, typed ones unchecked until OK.
struct TimeRecord {
  WindowHandle window;
  int16_t year, month, day;
  int16_t hour;  // 0 to 23 in 24-hour form, 1 to 12 with halfDay
  int16_t minute, second;
  int16_t halfDay;
  int16_t mode;      // 12 or 24
  int16_t selected;  // the field the spin control steps, 0 none
};
static_assert(std::is_trivially_copyable_v<TimeRecord>);

// The leading decimal number of a text as the fields and the setting hold it (blanks, a sign,
// digits), held within 16 bits; 0 without one.
int16_t DecimalValue(std::string_view text);
// [TIME] MODE of the loaded settings cache: 24 when its first MODE line says so, else 12.
int16_t TimeModeOfCache();

// The hour and halfDay that a clock hour (0 to 23) shows in mode.
void ShowClockHour(int clock_hour, int16_t mode, int16_t* hour, int16_t* half_day);
// The record's hour in the other form; nothing when it has that form already.
void SwitchTimeMode(TimeRecord& r, int16_t mode);
// One step of the spin control on the selected field, up or down: the value cut into its range,
// then stepped with wrap-around. False when nothing steps (none selected, AM/PM in 24-hour
// form, the spin control itself).
bool StepTimeField(TimeRecord& r, bool up);
// What field number shows: "%d" for the year, "%02d" for the others, "AM", "PM" or two blanks.
std::string TimeFieldText(const TimeRecord& r, uint8_t field);
// Sets the DOS date and then the time from the record: 0, or -1 with nothing set when a value
// is out of its range or the day past the end of its month.
int32_t ApplyDateTime(const TimeRecord& r);

int32_t TimeSettingProc(MessageFrame frame);
