// The time setting: the 12-hour and 24-hour forms, the spin control's steps, the date and
// time set on OK and refused before anything is set, and the window with its real fields,
// spin control and radio buttons.
#include "tools/time_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings_file.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "tests/platform/dos_fixture.h"
#include "tests/tools/panel_tools_fixture.h"
#include "tools/control_panel.h"
#include "tools/tool_classes.h"

namespace {

using paneltools::g_script;

// Control numbers inside the setting's window. MakeControlHandle combines them with the window and
// a class, so a number works only together with the right class: 9 and 10 as radio buttons, 11 and
// 12 as buttons.
constexpr uint8_t k12Radio = 9, k24Radio = 10, kOk = 11, kCancel = 12;
// The expected rectangles and the spin clicks below are all offsets from this corner, so moving
// the window means changing only these two values.
constexpr int16_t kX = 192, kY = 128;  // where the panel opens it
constexpr uint16_t kCtrl = 0x10;

// The parameters are not in the record's order: the mode comes first here, while TimeRecord takes
// the half of the day, the mode and the selected field at its end. The braces fill the record by
// position, so a member added or moved in TimeRecord must be followed here.
TimeRecord Record(int16_t mode, int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute, int16_t second,
                  int16_t half_day = kHalfDayNone, int16_t selected = 0) {
  return TimeRecord{0, year, month, day, hour, minute, second, half_day, mode, selected};
}

// Joins the hour and the half of the day as the two fields show them, so clock hour 13 gives "01
// PM" in 12-hour form.
std::string Shown(const TimeRecord& r) {
  return TimeFieldText(r, kHourField) + " " + TimeFieldText(r, kHalfDayField);
}

// Takes a clock hour through 12, 24, 24 and 12-hour form. The hours chosen lie around the two
// places where the forms part: 0 shows as 12 AM and 12 as 12 PM, so neither is a plain subtraction
// of 12.
TEST(TimeForms, EachClockHourShowsInBothFormsAndSwitchesBackAndForth) {
  const struct {
    int clock;
    const char* twelve;  // hour and AM/PM
  } cases[] = {
      {0, "12 AM"}, {1, "01 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "01 PM"}, {23, "11 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    TimeRecord r = Record(12, 2001, 1, 1, 0, 30, 0);
    // The record starts with hour 0 and no half of the day, so both values checked next must come
    // from this call.
    ShowClockHour(c.clock, 12, &r.hour, &r.halfDay);
    EXPECT_EQ(Shown(r), c.twelve);
    SwitchTimeMode(r, 24);
    EXPECT_EQ(r.hour, c.clock);
    EXPECT_EQ(r.mode, 24);
    EXPECT_EQ(TimeFieldText(r, kHalfDayField), "  ");
    // Switching to the form already in use must change nothing. If 12 were added again for PM,
    // clock hour 13 would become 25 here.
    SwitchTimeMode(r, 24);
    EXPECT_EQ(r.hour, c.clock);
    SwitchTimeMode(r, 12);
    EXPECT_EQ(Shown(r), c.twelve);
    EXPECT_EQ(r.mode, 12);
  }
  // The other fields show as the window's fields do.
  const TimeRecord r = Record(24, 1995, 1, 2, 3, 4, 5);
  // The year takes four digits and every other field two, padded with a zero. The expected text is
  // two literals that the compiler joins, split between the hour and the minute.
  EXPECT_EQ(TimeFieldText(r, kYearField) + TimeFieldText(r, kMonthField) + TimeFieldText(r, kDayField) +
                TimeFieldText(r, kHourField) + TimeFieldText(r, kMinuteField) + TimeFieldText(r, kSecondField),
            "1995010203" "0405");
}

// Each case steps one field once. In 12-hour form the half of the day changes between 11 and 12,
// not between 12 and 1, so 11 AM up is 12 PM and 12 PM up is 1 PM. A typed value outside the range
// is handled too: 1975 counts as 1980 and steps up to 1981, and day 0 down wraps to 31.
TEST(TimeForms, TheSpinStepsTheSelectedFieldWithinItsRangeAndWrapsAround) {
  const struct {
    const char* what;
    // Its selected member names the field to step; 0 or the spin control's own number means there
    // is none.
    TimeRecord before;
    bool up;
    bool stepped;
    int16_t value;  // of the selected field, or the half of the day for the AM/PM field
    int16_t half_day;
  } cases[] = {
      {"11 AM up", Record(12, 2001, 1, 1, 11, 0, 0, kHalfDayAm, kHourField), true, true, 12, kHalfDayPm},
      {"12 PM up", Record(12, 2001, 1, 1, 12, 0, 0, kHalfDayPm, kHourField), true, true, 1, kHalfDayPm},
      {"12 PM down", Record(12, 2001, 1, 1, 12, 0, 0, kHalfDayPm, kHourField), false, true, 11, kHalfDayAm},
      {"11 PM up", Record(12, 2001, 1, 1, 11, 0, 0, kHalfDayPm, kHourField), true, true, 12, kHalfDayAm},
      {"2 PM down", Record(12, 2001, 1, 1, 2, 0, 0, kHalfDayPm, kHourField), false, true, 1, kHalfDayPm},
      {"1 AM down", Record(12, 2001, 1, 1, 1, 0, 0, kHalfDayAm, kHourField), false, true, 12, kHalfDayAm},
      {"a typed 15 in 12-hour form, up", Record(12, 2001, 1, 1, 15, 0, 0, kHalfDayAm, kHourField), true, true, 1,
       kHalfDayAm},
      {"23 up in 24-hour form", Record(24, 2001, 1, 1, 23, 0, 0, kHalfDayNone, kHourField), true, true, 0, kHalfDayNone},
      {"0 down in 24-hour form", Record(24, 2001, 1, 1, 0, 0, 0, kHalfDayNone, kHourField), false, true, 23,
       kHalfDayNone},
      {"year 1980 down", Record(24, 1980, 1, 1, 0, 0, 0, kHalfDayNone, kYearField), false, true, 2099, kHalfDayNone},
      {"year 2099 up", Record(24, 2099, 1, 1, 0, 0, 0, kHalfDayNone, kYearField), true, true, 1980, kHalfDayNone},
      {"a typed year 1975 up", Record(24, 1975, 1, 1, 0, 0, 0, kHalfDayNone, kYearField), true, true, 1981,
       kHalfDayNone},
      {"month 12 up", Record(24, 2001, 12, 1, 0, 0, 0, kHalfDayNone, kMonthField), true, true, 1, kHalfDayNone},
      {"a typed day 0 down", Record(24, 2001, 2, 0, 0, 0, 0, kHalfDayNone, kDayField), false, true, 31, kHalfDayNone},
      {"day 31 up, whatever the month", Record(24, 2001, 2, 31, 0, 0, 0, kHalfDayNone, kDayField), true, true, 1,
       kHalfDayNone},
      {"minute 59 up", Record(24, 2001, 1, 1, 0, 59, 0, kHalfDayNone, kMinuteField), true, true, 0, kHalfDayNone},
      {"second 0 down", Record(24, 2001, 1, 1, 0, 0, 0, kHalfDayNone, kSecondField), false, true, 59, kHalfDayNone},
      {"AM up", Record(12, 2001, 1, 1, 5, 0, 0, kHalfDayAm, kHalfDayField), true, true, kHalfDayPm, kHalfDayPm},
      {"PM up", Record(12, 2001, 1, 1, 5, 0, 0, kHalfDayPm, kHalfDayField), true, true, kHalfDayAm, kHalfDayAm},
      {"AM down", Record(12, 2001, 1, 1, 5, 0, 0, kHalfDayAm, kHalfDayField), false, true, kHalfDayPm, kHalfDayPm},
      {"AM/PM in 24-hour form", Record(24, 2001, 1, 1, 5, 0, 0, kHalfDayNone, kHalfDayField), true, false,
       kHalfDayNone, kHalfDayNone},
      {"nothing selected", Record(24, 2001, 1, 1, 5, 0, 0, kHalfDayNone, 0), true, false, 0, kHalfDayNone},
      {"the spin control", Record(24, 2001, 1, 1, 5, 0, 0, kHalfDayNone, kSpinControl), true, false, 0, kHalfDayNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRecord r = c.before;
    EXPECT_EQ(StepTimeField(r, c.up), c.stepped);
    // Indexed by control number, so the order must match the field constants. Entries 0 and 4
    // stand for no time field and only fill the gaps.
    const int16_t fields[] = {0, r.year, r.month, r.day, 0, r.hour, r.minute, r.second, r.halfDay};
    // Without a step the selected number need not name a field, so only the half of the day is
    // compared then.
    if (c.stepped) {
      EXPECT_EQ(fields[r.selected], c.value);
    }
    // Compared in every case, because an hour step may change it and a step of another field must
    // not.
    EXPECT_EQ(r.halfDay, c.half_day);
  }
  // A step up and then down gives back the same hour and half of the day.
  for (int16_t hour = 1; hour <= 12; ++hour)
    for (const int16_t half : {kHalfDayAm, kHalfDayPm}) {
      // All 24 hours of the 12-hour form are tried. 11 AM goes up to 12 PM and must come back as
      // 11 AM, which fails if the two directions change the half of the day at different hours.
      TimeRecord r = Record(12, 2001, 1, 1, hour, 0, 0, half, kHourField);
      StepTimeField(r, true);
      StepTimeField(r, false);
      EXPECT_EQ(std::pair(r.hour, r.halfDay), std::pair(hour, half)) << hour << " " << half;
    }
}

TEST(TimeForms, DecimalValuesAreReadLikeTheFieldsHoldThem) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {{"15", 15}, {" 24", 24}, {"\t24", 24}, {"07", 7}, {"-5", -5}, {"+3", 3},  {"12x", 12},
               {"ab", 0},  {"", 0},     {"99999", 32767}, {"-99999", -32768}, {"2 4", 2}};
  // Leading blanks and one sign are accepted and reading stops at the first other character, so "2
  // 4" gives 2. Text without digits gives 0, and a number too large for 16 bits stops at the
  // limit: 99999 becomes 32767.
  for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

class ApplyDateTimeTest : public dostest::DosTest {};

// The refused cases pair a bad date with a good time and a bad time with a good date. An
// implementation that set one half before checking the other would therefore move the clock and
// fail here.
TEST_F(ApplyDateTimeTest, ValidValuesSetTheDateAndTimeAndAnyOtherIsRefusedBeforeAnythingIsSet) {
  const struct {
    const char* what;
    TimeRecord r;
    bool set;
    // The hour expected from DOS, which counts 0 to 23: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
    int clock_hour;
    // Counted from Sunday as 0, as DOS does. The record holds no weekday, so it has to follow from
    // the date: 3 February 2001 is a Saturday, 6.
    uint8_t weekday;
  } cases[] = {
      {"1 PM", Record(12, 2001, 2, 3, 1, 2, 3, kHalfDayPm), true, 13, 6},
      {"12 PM", Record(12, 2001, 2, 3, 12, 2, 3, kHalfDayPm), true, 12, 6},
      {"12 AM", Record(12, 2001, 2, 3, 12, 2, 3, kHalfDayAm), true, 0, 6},
      {"11 AM", Record(12, 2001, 2, 3, 11, 2, 3, kHalfDayAm), true, 11, 6},
      {"24-hour form", Record(24, 2099, 12, 31, 23, 59, 59), true, 23, 4},
      {"a leap day", Record(24, 2000, 2, 29, 0, 0, 0), true, 0, 2},
      {"the first day", Record(24, 1980, 1, 1, 0, 0, 0), true, 0, 2},
      {"29 February of a common year", Record(24, 2001, 2, 29, 1, 2, 3), false, 0, 0},
      {"31 April", Record(24, 2001, 4, 31, 1, 2, 3), false, 0, 0},
      {"month 13", Record(24, 2001, 13, 3, 1, 2, 3), false, 0, 0},
      {"month 0", Record(24, 2001, 0, 3, 1, 2, 3), false, 0, 0},
      {"day 0", Record(24, 2001, 2, 0, 1, 2, 3), false, 0, 0},
      {"year 1979", Record(24, 1979, 12, 31, 1, 2, 3), false, 0, 0},
      {"year 2100", Record(24, 2100, 1, 1, 1, 2, 3), false, 0, 0},
      {"hour 24", Record(24, 2001, 2, 3, 24, 2, 3), false, 0, 0},
      {"hour -1", Record(24, 2001, 2, 3, -1, 2, 3), false, 0, 0},
      {"a typed 13 PM", Record(12, 2001, 2, 3, 13, 2, 3, kHalfDayPm), false, 0, 0},
      {"minute 60", Record(24, 2001, 2, 3, 1, 60, 3), false, 0, 0},
      {"second 60", Record(24, 2001, 2, 3, 1, 2, 60), false, 0, 0},
      {"second -1", Record(24, 2001, 2, 3, 1, 2, -1), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same moment, so a time set by the case before cannot pass for
    // this one's result.
    clock::SetNow(dostest::MachineUs(1995, 6, 7, 8, 9, 10));
    const int64_t before = clock::NowUs();
    EXPECT_EQ(ApplyDateTime(c.r), c.set ? kDone : kFailed);
    if (!c.set) {
      // Compared to the microsecond, so even a change of the date alone or the time alone would
      // show.
      EXPECT_EQ(clock::NowUs(), before);
      continue;
    }
    const dos::Date d = dos::GetDate();
    const dos::Time t = dos::GetTime();
    EXPECT_EQ((std::array<int, 7>{d.year, d.month, d.day, d.weekday, t.hour, t.minute, t.second}),
              (std::array<int, 7>{c.r.year, c.r.month, c.r.day, c.weekday, c.clock_hour, c.r.minute, c.r.second}));
  }
}

// Only the exact key MODE counts, with blanks allowed before it but not between it and the equals
// sign. The first such line decides, even when its value is neither 12 nor 24, and a blank line
// ends the section.
TEST_F(ApplyDateTimeTest, TheHourFormIsReadFromTheFirstModeLineAndIsTwelveUnlessItSays24) {
  const struct {
    const char* section;
    int16_t mode;
  } cases[] = {
      {"", 12},
      {"[TIME]\r\nOTHER=24\r\n", 12},
      {"[TIME]\r\nMODE=15\r\n", 12},
      {"[TIME]\r\nMODE=12\r\n", 12},
      {"[TIME]\r\nMODE=24\r\n", 24},
      {"[TIME]\r\nMODE=24\r\nMODE=12\r\n", 24},
      {"[TIME]\r\nMODE=12\r\nMODE=24\r\n", 12},
      {"[TIME]\r\n  MODE=24\r\n", 24},
      {"[TIME]\r\nMODES=24\r\n", 12},
      {"[TIME]\r\nMODE =24\r\n", 12},
      {"[TIME]\r\n\r\nMODE=24\r\n", 12},  // past the section's end
      {"[CLOCK]\r\nMODE=24\r\n", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    // The case's text follows a [SYSTEM] section, so the empty case is a file with no [TIME]
    // section at all.
    HostWrite(A("NAVORA.INI"), std::string("[SYSTEM]\r\nSHELLPATH=A:\\\r\n") + c.section);
    ASSERT_EQ(LoadIniFile(kIniFileName, nullptr), kDone);
    EXPECT_EQ(TimeModeOfCache(), c.mode);
    // TimeModeOfCache reads the loaded file, so the cache is released before the next case writes
    // and loads its own.
    FreeIniFile();
  }
}

// Drives the real window by clicks and keys and reads it back in two ways: Fields() gives what the
// controls show, Data() what the window's record holds. OpenTool must run first, since every
// helper builds its handles from tool_.
class TimeSettingTest : public paneltools::PanelToolsTest {
 protected:
  void OpenTool(int y, int mo, int d, int h, int mi, int s) {
    // The clock is set before the window opens, because the fields show the time found at opening.
    clock::SetNow(dostest::MachineUs(y, mo, d, h, mi, s));
    tool_ = Open<OpenTimeSetting>();
    ASSERT_TRUE(Lives(tool_, CLS_TOOL_TIME));
  }
  WindowHandle Field(uint8_t n) const { return MakeControlHandle(tool_, n, CLS_EDIT_FIELD); }
  WindowHandle Radio(uint8_t n) const { return MakeControlHandle(tool_, n, CLS_RADIO_BUTTON); }
  // The spin control is a window of the vertical scroll bar class, so it needs that class in its
  // handle.
  WindowHandle Spin() const { return MakeControlHandle(tool_, kSpinControl, CLS_VSCROLL_BAR); }
  // The texts of fields 1 to 3 and 5 to 8.
  std::string Fields() const {
    std::string out;
    for (const uint8_t n : {1, 2, 3, 5, 6, 7, 8}) out += (out.empty() ? "" : "|") + ControlText(Field(n));
    return out;
  }
  // This is a copy taken at the call; after another click or key it must be fetched again.
  TimeRecord Data() const { return Block<TimeRecord>(tool_); }
  // A click near a control's top left corner: a field so becomes the one the spin steps.
  static void ClickOn(WindowHandle control) {
    int16_t r[4];
    GetWindowRect(control, r);
    Click(control, r[0] + 4, r[1] + 4);
  }
  void ClickField(uint8_t n) const { ClickOn(Field(n)); }
  void ClickRadio(uint8_t n) const { ClickOn(Radio(n)); }
  // The control spans rows kY + 40 to kY + 72, so these clicks land four rows inside its top and
  // bottom ends, one on each arrow.
  void SpinArrow(bool up) const { Click(Spin(), kX + 140, kY + (up ? 44 : 68)); }
  // The whole text of the focused field replaced by typed characters.
  void Type(const std::string& text) const {
    // Typing follows the focus, not the field last clicked for the spin, so the caller must have
    // moved the focus first.
    const WindowHandle field = GetFocusControl(tool_);
    // Ctrl+U empties the field; without it the new characters would join the old text.
    SendMessage(field, MSG_KEY, 'U', kCtrl);
    Drain();
    // The cast keeps a character above 7Fh from turning into a negative key code.
    for (const char c : text) Key(field, static_cast<uint8_t>(c));
  }

  WindowHandle tool_ = -1;
};

// Half past midnight is used because the two forms differ most there: 12 with AM against 00 with a
// blank half of the day.
TEST_F(TimeSettingTest, ItOpensOnTheClockInTheStoredFormAndTheRadiosSwitchTheHour) {
  OpenTool(1995, 1, 1, 0, 30, 0);
  EXPECT_EQ(Caption(tool_, 0), "時間設定"_sj);
  EXPECT_EQ(Rect(tool_), (std::array<int16_t, 4>{kX, kY, kX + 255, kY + 127}));
  EXPECT_EQ(Fields(), "1995|01|01|12|30|00|AM");
  EXPECT_EQ(Selection(Radio(k12Radio)), kTwoStateChecked);
  EXPECT_EQ(Selection(Radio(k24Radio)), 0);
  EXPECT_EQ(GetFocusControl(tool_), MakeControlHandle(tool_, kCancel, CLS_BUTTON));
  EXPECT_EQ(Rect(Field(kHalfDayField)), (std::array<int16_t, 4>{kX + 16, kY + 64, kX + 32, kY + 80}));
  EXPECT_EQ(Rect(Spin()), (std::array<int16_t, 4>{kX + 136, kY + 40, kX + 152, kY + 72}));
  EXPECT_EQ(Rect(MakeControlHandle(tool_, kOk, CLS_BUTTON)), (std::array<int16_t, 4>{kX + 176, kY + 32, kX + 240, kY + 56}));
  const TimeRecord d = Data();
  // The record agrees with the fields, and selected is 0 because no field has been clicked yet.
  EXPECT_EQ((std::array<int, 4>{d.mode, d.hour, d.halfDay, d.selected}), (std::array<int, 4>{12, 12, kHalfDayAm, 0}));
  ClickRadio(k24Radio);
  EXPECT_EQ(Fields(), "1995|01|01|00|30|00|  ");
  EXPECT_EQ(Selection(Radio(k24Radio)), kTwoStateChecked);
  EXPECT_EQ(Selection(Radio(k12Radio)), 0);
  // A second click on the radio button already chosen must not convert the hour again.
  ClickRadio(k24Radio);
  EXPECT_EQ(Fields(), "1995|01|01|00|30|00|  ");
  ClickRadio(k12Radio);
  EXPECT_EQ(Fields(), "1995|01|01|12|30|00|AM");
  // CANCEL sets nothing and writes nothing.
  const std::string ini = IniText();
  const int64_t now = clock::NowUs();
  Press(tool_, kCancel);
  Drain();
  EXPECT_FALSE(Lives(tool_, CLS_TOOL_TIME));
  EXPECT_EQ(IniText(), ini);
  EXPECT_EQ(clock::NowUs(), now);
}

// A stored value other than 24 opens the 12-hour form, so with MODE=15 clock hour 13 shows as 01
// PM.
TEST_F(TimeSettingTest, TheStoredFormChoosesTheRadioAndTheHour) {
  for (const auto& [mode, fields, radio] : {std::tuple{"MODE=24", "2001|02|03|13|02|03|  ", k24Radio},
                                           std::tuple{"MODE=15", "2001|02|03|01|02|03|PM", k12Radio}}) {
    SCOPED_TRACE(mode);
    // Written before the window opens, since the form is chosen at opening.
    Ini(std::string("[TIME]\r\n") + mode + "\r\n");
    OpenTool(2001, 2, 3, 13, 2, 3);
    EXPECT_EQ(Fields(), fields);
    EXPECT_EQ(Selection(Radio(radio)), kTwoStateChecked);
    // Closes this window so that the next round opens a new one with its own stored form.
    Press(tool_, kCancel);
    Drain();
  }
}

TEST_F(TimeSettingTest, TheSpinStepsTheClickedFieldAndTheHalfOfTheDayFollows) {
  OpenTool(2001, 2, 3, 11, 59, 0);
  // Before any field is clicked the spin steps nothing.
  SpinArrow(true);
  EXPECT_EQ(Fields(), "2001|02|03|11|59|00|AM");
  ClickField(kHourField);
  EXPECT_EQ(Data().selected, kHourField);
  SpinArrow(true);
  EXPECT_EQ(Fields(), "2001|02|03|12|59|00|PM");
  SpinArrow(true);
  EXPECT_EQ(Fields(), "2001|02|03|01|59|00|PM");
  SpinArrow(false);
  // Two steps down undo the two up: 1 PM to 12 PM, then to 11 AM, where the half of the day
  // changes back.
  SpinArrow(false);
  EXPECT_EQ(Fields(), "2001|02|03|11|59|00|AM");
  ClickField(kHalfDayField);
  // The half of the day has two values, so down from AM wraps to PM; the hour stays.
  SpinArrow(false);
  EXPECT_EQ(Fields(), "2001|02|03|11|59|00|PM");
  ClickField(kYearField);
  SpinArrow(false);
  EXPECT_EQ(Fields(), "2000|02|03|11|59|00|PM");
  // In 24-hour form the AM/PM field has nothing to step.
  ClickRadio(k24Radio);
  ClickField(kHalfDayField);
  SpinArrow(true);
  // The switch of form alone turned 11 PM into 23; the spin click after it left every field as it
  // was.
  EXPECT_EQ(Fields(), "2000|02|03|23|59|00|  ");
  EXPECT_EQ(Data().halfDay, kHalfDayNone);
}

// The focus and the field the spin steps are kept apart. The click selects the year, Tab moves
// only the focus to the month, and so the typed 11 changes the month while selected still names
// the year.
TEST_F(TimeSettingTest, TypingGoesToTheFieldThatHasTheFocusReachedByTab) {
  OpenTool(2001, 2, 3, 4, 5, 6);
  ClickField(kYearField);
  ActivateWindow(Field(kYearField));
  Key(Field(kYearField), '\t');
  ASSERT_EQ(GetFocusControl(tool_), Field(kMonthField));
  Type("11");
  const TimeRecord d = Data();
  EXPECT_EQ((std::array<int, 3>{d.year, d.month, d.selected}), (std::array<int, 3>{2001, 11, kYearField}));
  EXPECT_EQ(Fields(), "2001|11|03|04|05|06|AM");
  // The spin still steps the clicked year.
  SpinArrow(true);
  EXPECT_EQ(Fields(), "2002|11|03|04|05|06|AM");
}

// Both refusals start from 31 January: month 13 does not exist, and month 02 has no 31st. The
// window stays open after each, so the second attempt goes on with what the first left in the
// fields.
TEST_F(TimeSettingTest, OkRefusesAnImpossibleDateWithABoxAndSetsAndStoresAPossibleOne) {
  Ini("[TIME]\r\nMODE=12\r\n");
  OpenTool(2001, 1, 31, 13, 2, 3);
  const std::string ini = IniText();
  for (const auto& [field, text] : {std::pair{kMonthField, "13"}, std::pair{kMonthField, "02"}}) {
    ActivateWindow(Field(field));
    Type(text);
    const int64_t now = clock::NowUs();
    std::string caption, message;
    // The answer is scripted before OK is pressed, because the box has to find it waiting when it
    // opens.
    AnswerBox(&caption, &message);
    Press(tool_, kOk);
    Drain();
    // An empty script shows that the box did appear and took its answer.
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, "時間設定"_sj);
    EXPECT_EQ(message, "日付または時刻が正しくありません。"_sj);
    EXPECT_EQ(clock::NowUs(), now) << text;
    EXPECT_EQ(IniText(), ini);
    EXPECT_TRUE(Lives(tool_, CLS_TOOL_TIME));
  }
  // 31 February mended to the 28th; the time stays 1 PM in 24-hour form.
  ActivateWindow(Field(kDayField));
  Type("28");
  // Changes only how the hour is shown, 01 PM to 13, so the clock must still be set to 13:02:03.
  ClickRadio(k24Radio);
  Press(tool_, kOk);
  Drain();
  EXPECT_FALSE(Lives(tool_, CLS_TOOL_TIME));
  const dos::Date d = dos::GetDate();
  const dos::Time t = dos::GetTime();
  EXPECT_EQ((std::array<int, 7>{d.year, d.month, d.day, d.weekday, t.hour, t.minute, t.second}),
            (std::array<int, 7>{2001, 2, 28, 3, 13, 2, 3}));
  // The whole file is compared: the stored MODE=12 has become MODE=24, with no second line added
  // and the rest unchanged.
  EXPECT_EQ(IniText(), std::string(wintest::kIni) + "[TIME]\r\nMODE=24\r\n");
}

}  // namespace
