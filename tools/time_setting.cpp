/*
 * Lets the user change the DOS date and time in one window, whose messages all enter at
 * TimeSettingProc. Creation reads the hour form from the settings, puts a TimeRecord into the
 * window's memory block and posts TOOL_BUILD, which reads the clock and makes the controls.
 * Typing, spin steps and the radio buttons then change only that record and the field texts; the
 * clock itself is set when OK passes the record through ApplyDateTime. Handlers that redraw fields
 * copy the record and drop the lock first, since calls to controls may move the block.
 */
#include "tools/time_setting.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "core/main_loop.h"
#include "core/settings_file.h"
#include "core/system_probes.h"
#include "platform/crt.h"
#include "platform/sjis.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/scroll_bar.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "時間設定"_sj;
constexpr const char* kOpenFailure = "オープンできませんでした。"_sj;
constexpr const char* kRefused = "日付または時刻が正しくありません。"_sj;
constexpr uint8_t k12HourRadio = 9, k24HourRadio = 10, kOk = 11, kCancel = 12;
constexpr int16_t kControlColour = 63;
constexpr uint32_t kReadOnlyField = 0x1001;  // visible, read-only
constexpr uint16_t kFieldTextSize = 10;      // what a typed value is read into

using Record = LockedBlock<TimeRecord>;

// Both ends belong to the range; Step wraps from one to the other.
struct Range {
  int low, high;
};

// The field's value in the record; null for the AM/PM field and the other controls.
int16_t* FieldValue(TimeRecord& r, uint8_t field) {
  switch (field) {
    case kYearField:
      return &r.year;
    case kMonthField:
      return &r.month;
    case kDayField:
      return &r.day;
    case kHourField:
      return &r.hour;
    case kMinuteField:
      return &r.minute;
    case kSecondField:
      return &r.second;
    default:
      return nullptr;
  }
}

// The day runs to 31 whatever the month, so stepping can reach 31 February; ApplyDateTime is what
// refuses such a date. Minute and second share the default.
Range FieldRange(const TimeRecord& r, uint8_t field) {
  switch (field) {
    case kYearField:
      return {1980, 2099};
    case kMonthField:
      return {1, 12};
    case kDayField:
      return {1, 31};
    case kHourField:
      return r.mode == 12 ? Range{1, 12} : Range{0, 23};
    case kHalfDayField:
      return {kHalfDayAm, kHalfDayPm};
    default:
      return {0, 59};
  }
}

// From value cut into range, one step with wrap-around.
int16_t Step(int value, Range range, bool up) {
  // Typed values are unchecked, so the cut comes first: a month typed as 99 counts as 12, and a
  // step up gives 1, a step down 11.
  const int from = std::clamp(value, range.low, range.high);
  if (up) return static_cast<int16_t>(from == range.high ? range.low : from + 1);
  return static_cast<int16_t>(from == range.low ? range.high : from - 1);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// month must be 1 to 12, as it indexes the table; ApplyDateTime tests the month before it calls
// this.
int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The controls in creation order; a negative x counts from the window's right edge.
struct ControlRow {
  uint8_t number;
  int16_t class_id;
  uint32_t style;
  int16_t x, y, w, h;
  uint16_t max_length;  // edit fields
  const char* caption;  // radio buttons and buttons
};
// The OK and CANCEL rows start 80 from the right edge and are 64 wide, which leaves a margin of
// 16.
constexpr ControlRow kControls[] = {
    {kYearField, CLS_EDIT_FIELD, WS_VISIBLE, 16, 32, 32, 16, 4, nullptr},
    {kMonthField, CLS_EDIT_FIELD, WS_VISIBLE, 64, 32, 16, 16, 2, nullptr},
    {kDayField, CLS_EDIT_FIELD, WS_VISIBLE, 96, 32, 16, 16, 2, nullptr},
    {kSpinControl, CLS_VSCROLL_BAR, WS_VISIBLE, 136, 40, 16, 32, 0, nullptr},
    {kHourField, CLS_EDIT_FIELD, WS_VISIBLE, 32, 64, 16, 16, 2, nullptr},
    {kMinuteField, CLS_EDIT_FIELD, WS_VISIBLE, 64, 64, 16, 16, 2, nullptr},
    {kSecondField, CLS_EDIT_FIELD, WS_VISIBLE, 96, 64, 16, 16, 2, nullptr},
    {kHalfDayField, CLS_EDIT_FIELD, kReadOnlyField, 16, 64, 16, 16, 2, nullptr},
    {k12HourRadio, CLS_RADIO_BUTTON, WS_VISIBLE, 16, 96, 56, 16, 0, "12"},
    {k24HourRadio, CLS_RADIO_BUTTON, WS_VISIBLE, 72, 96, 56, 16, 0, "24"},
    {kOk, CLS_BUTTON, WS_VISIBLE, -80, 32, 64, 24, 0, "  OK "},
    {kCancel, CLS_BUTTON, WS_VISIBLE, -80, 64, 64, 24, 0, "CANCEL"},
};

WindowHandle Field(WindowHandle self, uint8_t number) { return MakeControlHandle(self, number, CLS_EDIT_FIELD); }

void ShowField(WindowHandle self, const TimeRecord& r, uint8_t field) {
  SetControlText(Field(self, field), TimeFieldText(r, field).c_str());
}

// The settings cache is held only long enough to read the mode. The other values start at 0, so
// the spin control steps nothing until a field has been clicked.
int32_t OnCreate(WindowHandle self) {
  LoadIniFile(kIniFileName, nullptr);
  const int16_t mode = TimeModeOfCache();
  FreeIniFile();
  TimeRecord r{};
  r.window = self;
  r.mode = mode;
  if (AllocControlBlock(self, r) != kDone) {
    ShowToolFailure(kCaption, kOpenFailure);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, 0, 0);
  return kDone;
}

// The DOS date and time now, in the record's form.
void ReadClock(TimeRecord& r) {
  char text[64];
  uint16_t year = 0;
  uint8_t month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
  // Only the numbers are used; the formatted text is overwritten by the next call and then
  // dropped.
  FormatDate(text, sizeof text, &year, &month, &day, &weekday);
  FormatTime(text, sizeof text, &hour, &minute, &second, &hundredths);
  r.year = static_cast<int16_t>(year);
  r.month = month;
  r.day = day;
  r.minute = minute;
  r.second = second;
  ShowClockHour(hour, r.mode, &r.hour, &r.halfDay);
}

// Stops at the first control that fails. Those already made stay until the MSG_DESTROY that
// FinishToolBuild posts for a failed build.
bool BuildControls(const MessageFrame& f, WindowHandle self, const TimeRecord& r) {
  for (const ControlRow& row : kControls) {
    const auto x = static_cast<int16_t>(row.x < 0 ? f.a + f.c + row.x : f.a + row.x);
    const WindowHandle control = CreateWindow(row.class_id, row.style, x, static_cast<int16_t>(f.b + row.y), row.w,
                                              row.h, kControlColour, row.number, self);
    if (control == kFailed) return false;
    if (row.class_id == CLS_EDIT_FIELD) {
      const uint16_t max = row.max_length;
      SendMessage(control, CTL_SET_MAX_LENGTH, 0, PtrToLParam(&max));
      if (SetControlText(control, TimeFieldText(r, row.number).c_str()) != kDone) return false;
    }
    // The spin control's arrows both step only away from position 0 and the end.
    if (row.class_id == CLS_VSCROLL_BAR) SetScrollPos(control, 1);
    if (row.caption && AddControlString(control, row.caption) != kDone) return false;
    if (row.number == (r.mode == 12 ? k12HourRadio : k24HourRadio)) {
      const int16_t selected = 1;
      SendMessage(control, CTL_SET_SELECTION, 0, PtrToLParam(&selected));
    }
  }
  return true;
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  TimeRecord r{};
  {
    // The inner block ends the lock before any control is created; BuildControls works from the
    // copy.
    Record d(self);
    if (!d) return kFailed;
    ReadClock(*d);
    r = *d;
  }
  return FinishToolBuild(self, BuildControls(f, self, r), kCaption, kOpenFailure);
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const char* const units[2][3] = {{"年"_sj, "月"_sj, "日"_sj}, {"時"_sj, "分"_sj, "秒"_sj}};
  // Each unit stands directly behind its field: the year field ends at 16 + 32 = 48, the month at
  // 64 + 16 = 80, the day at 96 + 16 = 112, and the hour, minute and second fields end at the same
  // three places.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 3; ++i)
      PaintText(self, static_cast<int16_t>(f.a + 48 + 32 * i), static_cast<int16_t>(f.b + 32 + 32 * row), units[row][i],
                252, 51, f.wparam, list);
  return kDone;
}

// A typed text goes to the field that reports it, which TAB may have reached without a click.
int32_t OnTextChanged(const MessageFrame& f, WindowHandle self) {
  char text[kFieldTextSize] = "";
  GetControlText(static_cast<WindowHandle>(f.lparam), text, sizeof text);
  // Locked only after the send, which may have moved the block.
  Record d(self);
  if (!d) return kDone;
  // The AM/PM field has no number here, so a report from it changes nothing. An emptied field
  // stores 0, which OK refuses for the year, month and day.
  if (int16_t* value = FieldValue(*d, ControlNumberOf(f.lparam))) *value = DecimalValue(text);
  return kDone;
}

int32_t OnSpin(const MessageFrame& f, WindowHandle self) {
  // The high byte of wparam is the control number and the low byte the scroll code.
  if (f.wparam >> 8 != kSpinControl) return kDone;
  const auto code = static_cast<uint8_t>(f.wparam & 0xFF);
  TimeRecord r{};
  {
    Record d(self);
    if (!d) return kDone;
    // kScrollBack, the upper arrow, counts up. Codes other than the two arrows step nothing but
    // still rewrite the selected field from the record.
    if ((code == kScrollBack || code == kScrollForward) && !StepTimeField(*d, code == kScrollBack)) return kDone;
    r = *d;
  }
  if (r.selected == 0) return kDone;
  ShowField(self, r, static_cast<uint8_t>(r.selected));
  // A step between 11 and 12 also turns AM into PM or back, so both texts must follow.
  if (r.selected == kHourField && r.mode == 12) ShowField(self, r, kHalfDayField);
  return kDone;
}

// A click on the form already in use leaves the fields alone. Otherwise the hour and AM/PM change
// together, as when 15 becomes 3 PM.
void Switch(WindowHandle self, int16_t mode) {
  TimeRecord r{};
  {
    Record d(self);
    if (!d || d->mode == mode) return;
    SwitchTimeMode(*d, mode);
    r = *d;
  }
  ShowField(self, r, kHourField);
  ShowField(self, r, kHalfDayField);
}

// Values that cannot be set are refused with a box, and the window stays open to mend them.
void Ok(WindowHandle self) {
  TimeRecord r{};
  if (Record d(self); d)
    r = *d;
  else
    return;
  // The clock is set before the settings are touched: refused values leave MODE unwritten, and a
  // cache that fails to load does not undo the new time.
  if (ApplyDateTime(r) != kDone) {
    MessageBox(kCaption, kRefused, nullptr, 0, MB_OK);
    return;
  }
  // Written only from a cache that loaded: one that did not has shown its box already.
  if (LoadIniFile(kIniFileName, nullptr) == kDone) SetIniValue("TIME", "MODE", std::to_string(r.mode));
  FreeIniFile();
  // The cache's box polls events: the window may be gone.
  if (WindowLives(self, CLS_TOOL_TIME)) QueueMessage(self, MSG_DESTROY, 0, 0);
}

// CANCEL does not arrive here, because CommonToolAnswer has answered it already.
int32_t OnClicked(const MessageFrame& f, WindowHandle self) {
  const uint8_t number = ControlNumberOf(f.lparam);
  switch (number) {
    case kYearField:
    case kMonthField:
    case kDayField:
    case kHourField:
    case kMinuteField:
    case kSecondField:
    case kHalfDayField:
      // A click is the only thing that moves the spin control's target. After TAB, typing goes to
      // the new field while the arrows still step the one clicked last.
      if (Record d(self); d) d->selected = number;
      break;
    case k12HourRadio:
      Switch(self, 12);
      break;
    case k24HourRadio:
      Switch(self, 24);
      break;
    case kOk:
      Ok(self);
      break;
    default:
      break;
  }
  return kDone;
}

}  // namespace

// Reading stops at the first character that is not a digit, so "24h" gives 24, and a sign counts
// only directly before the digits.
int16_t DecimalValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int value = 0;
  // Cutting at 32768 on every digit keeps the product far from int overflow however long the text
  // is. "99999" reaches 9999, is cut to 32768 and ends as 32767, while "-99999" ends as -32768.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 32768);
  return static_cast<int16_t>(negative ? -value : std::min(value, 32767));
}

int16_t TimeModeOfCache() {
  int first = 0, count = 0;
  if (FindIniSection("TIME", &first, &count) != 0) return 12;
  for (int i = first; i < first + count; ++i) {
    std::string_view key, value;
    SplitKeyValue(GetIniLine(i), &key, &value);
    // The first MODE line decides even when its value is unusable; a later one is not looked at.
    if (key == "MODE") return DecimalValue(value) == 24 ? 24 : 12;
  }
  return 12;
}

// Clock hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM. clock_hour comes by value, so
// SwitchTimeMode can pass the record's own hour as both source and target.
void ShowClockHour(int clock_hour, int16_t mode, int16_t* hour, int16_t* half_day) {
  if (mode != 12) {
    *hour = static_cast<int16_t>(clock_hour);
    *half_day = kHalfDayNone;
  } else if (clock_hour >= 12) {
    *hour = static_cast<int16_t>(clock_hour == 12 ? 12 : clock_hour - 12);
    *half_day = kHalfDayPm;
  } else {
    *hour = static_cast<int16_t>(clock_hour == 0 ? 12 : clock_hour);
    *half_day = kHalfDayAm;
  }
}

void SwitchTimeMode(TimeRecord& r, int16_t mode) {
  if (mode == r.mode) return;
  // Leaving 12-hour form first turns the hour into a clock hour: 3 PM becomes 15 and 12 AM becomes
  // 0. In the other direction the record holds a clock hour already. A typed hour is converted
  // unchecked, so 15 with PM becomes 27, which ApplyDateTime refuses.
  if (mode == 24) {
    if (r.halfDay == kHalfDayPm && r.hour != 12) r.hour = static_cast<int16_t>(r.hour + 12);
    if (r.halfDay != kHalfDayPm && r.hour == 12) r.hour = 0;
  }
  ShowClockHour(r.hour, mode, &r.hour, &r.halfDay);
  r.mode = mode;
}

// up means a higher value. The AM/PM field is handled apart because FieldValue has no entry for
// it; its two values simply alternate.
bool StepTimeField(TimeRecord& r, bool up) {
  const auto field = static_cast<uint8_t>(r.selected);
  if (field == kHalfDayField) {
    if (r.mode != 12) return false;
    r.halfDay = Step(r.halfDay, FieldRange(r, field), up);
    return true;
  }
  int16_t* value = FieldValue(r, field);
  if (!value) return false;
  const Range range = FieldRange(r, field);
  // Cut here as well as in Step, because the AM/PM test needs the value the step really started
  // from. 11 AM up gives 12 PM and 12 PM down gives 11 AM, while 12 to 1 and 1 to 12 keep the
  // half.
  const int from = std::clamp<int>(*value, range.low, range.high);
  *value = Step(from, range, up);
  // In 12-hour form noon and midnight lie between 11 and 12, not between 12 and 1.
  if (field == kHourField && r.mode == 12 && (up ? *value == 12 : from == 12 && *value == 11))
    r.halfDay = r.halfDay == kHalfDayPm ? kHalfDayAm : kHalfDayPm;
  return true;
}

std::string TimeFieldText(const TimeRecord& r, uint8_t field) {
  if (field == kHalfDayField) return r.halfDay == kHalfDayAm ? "AM" : r.halfDay == kHalfDayPm ? "PM" : "  ";
  // FieldValue hands out a writable pointer, so it gets a copy of the constant record.
  TimeRecord copy = r;
  const int16_t* value = FieldValue(copy, field);
  if (!value) return {};
  // Eight bytes hold the longest 16-bit value, "-32768", with its end mark.
  char text[8];
  std::snprintf(text, sizeof text, field == kYearField ? "%d" : "%02d", *value);
  return text;
}

// The hour is brought to 0 to 23 first, by the same rule as in SwitchTimeMode, and every check
// comes before the first set call. 29 February passes for 2024 and is refused for 2023.
int32_t ApplyDateTime(const TimeRecord& r) {
  int hour = r.hour;
  if (r.mode == 12 && r.halfDay == kHalfDayPm && hour != 12) hour += 12;
  if (r.mode == 12 && r.halfDay != kHalfDayPm && hour == 12) hour = 0;
  if (r.year < 1980 || r.year > 2099 || r.month < 1 || r.month > 12 || r.day < 1 ||
      r.day > DaysInMonth(r.year, r.month) || hour < 0 || hour > 23 || r.minute < 0 || r.minute > 59 ||
      r.second < 0 || r.second > 59)
    return kFailed;
  std::tm t{};
  // tm counts years from 1900 and months from 0, so March 2024 is 124 and 2. MakeTime is called
  // for the weekday it fills in, which SetDate takes.
  t.tm_year = r.year - 1900;
  t.tm_mon = r.month - 1;
  t.tm_mday = r.day;
  crt::MakeTime(&t);
  SetDate(static_cast<uint16_t>(r.year), static_cast<uint8_t>(r.month), static_cast<uint8_t>(r.day),
          static_cast<uint8_t>(t.tm_wday));
  SetTime(static_cast<uint8_t>(hour), static_cast<uint8_t>(r.minute), static_cast<uint8_t>(r.second), 0);
  return kDone;
}

int32_t TimeSettingProc(MessageFrame f) {
  // The shared answers come first, so the switch below sees only messages to a real instance, and
  // MSG_CREATE there means a new window, not the class initialisation.
  if (const std::optional<int32_t> common = CommonToolAnswer(f, "time.hlp", kCancel)) return *common;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_DESTROY:
      DestroyToolWindow(self);
      return kDone;
    case MSG_SCROLL:
    case MSG_SCROLL_NOTIFY:
      return OnSpin(f, self);
    case CTL_TEXT_CHANGED:
      return OnTextChanged(f, self);
    case CTL_CLICKED:
      return OnClicked(f, self);
    case TOOL_BUILD:
      return Build(f, self);
    default:
      return kPassOn;
  }
}
