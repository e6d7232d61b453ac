// The internal commands that are not about files, and the table of them all.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/command_internal.h"
#include "platform/machine.h"

namespace command::internal {
namespace {

// rest starts right after the name, so its first character tells the forms apart: nothing or
// blanks alone show the state, while "ECHO." arrives as "." and falls through to print the empty
// text.
void Echo(Interp& in, std::string_view rest) {
  // The character after ECHO only separates; "ECHO." prints an empty line.
  const std::string_view text = rest.empty() ? rest : rest.substr(1);
  const std::string word = UpperText(Trim(text));
  if (Trim(text).empty() && (rest.empty() || IsBlank(rest[0]))) {
    PrintLine(in.echo ? "ECHO is on" : "ECHO is off");
  } else if (word == "ON" || word == "OFF") {
    in.echo = word == "ON";
  } else {
    PrintLine(text);
  }
}

void Set(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) {
    const char* env = machine::Get().dos.environment;
    // The environment is a run of NUL-terminated strings closed by an empty one; the size bounds
    // both the loop and strnlen, should that end mark be absent.
    for (size_t at = 0; at < machine::kEnvironmentBytes && env[at];) {
      const size_t len = strnlen(env + at, machine::kEnvironmentBytes - at);
      PrintLine(std::string_view(env + at, len));
      at += len + 1;
    }
    return;
  }
  const size_t eq = rest.find('=');
  // The name must not be empty. The split is at the first '=', so later ones belong to the value:
  // "A=B=C" sets A to "B=C".
  if (eq == std::string_view::npos || eq == 0) return PrintLine("Syntax error");
  if (!dos::SetMasterVariable(rest.substr(0, eq), rest.substr(eq + 1))) PrintLine("Out of environment space");
}

void Path(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) {
    const char* p = Variable("PATH");
    return PrintLine(p ? "PATH=" + std::string(p) : "No Path");
  }
  // A lone ";" stands for an empty path, since PATH without an argument only shows the current
  // one.
  if (rest == ";") rest = {};
  if (!dos::SetMasterVariable("PATH", UpperText(rest))) PrintLine("Out of environment space");
}

void Prompt(std::string_view rest) {
  if (!dos::SetMasterVariable("PROMPT", Trim(rest))) PrintLine("Out of environment space");
}

// A drive named by "X:", checked to be one of the machine's; -1 (said) when it is not.
int NamedDrive(std::string_view arg) {
  // arg must not be empty, as its first character is read before the length is checked.
  const int drive = Upper(arg[0]) - 'A';
  if (arg.size() != 2 || arg[1] != ':' || drive < 0 || drive >= machine::kDriveCount ||
      !dos::internal::DriveExists(static_cast<uint8_t>(drive))) {
    PrintLine("Invalid drive specification");
    return -1;
  }
  return drive;
}

void ChangeDir(std::string_view rest) {
  rest = Trim(rest);
  if (rest.empty()) return PrintLine(CurrentDir(dos::GetCurrentDrive()));
  // "CD X:" only shows the directory of that drive; the current drive and directory stay as they
  // are.
  if (rest.size() == 2 && rest[1] == ':') {
    const int drive = NamedDrive(rest);
    if (drive >= 0) PrintLine(CurrentDir(static_cast<uint8_t>(drive)));
    return;
  }
  if (dos::ChangeDir(rest) != dos::kOk) PrintLine("Invalid directory");
}

void Cls(Interp& in) {
  // ESC [2J is the ANSI sequence that erases the screen; the flag leaves a note of it in the
  // interpreter.
  Print("\x1B[2J");
  in.cleared = true;
}

void Ver() {
  PrintLine("");
  PrintLine(VersionText());
}

// The drives here carry no volume label.
void Vol(std::string_view rest) {
  rest = Trim(rest);
  const int drive = rest.empty() ? dos::GetCurrentDrive() : NamedDrive(rest);
  // The test for -1 comes first, because the cast would turn it into drive 255; NamedDrive has
  // already printed the message for it.
  if (drive < 0 || dos::internal::CheckDrive(static_cast<uint8_t>(drive), false) != dos::kOk) return;
  PrintLine("");
  PrintLine(std::string(" Volume in drive ") + static_cast<char>('A' + drive) + " has no label");
}

// Numbers of up to four digits separated by one of seps each; false for anything else.
bool ParseNumbers(std::string_view text, std::string_view seps, int (&out)[4], int* count) {
  *count = 0;
  for (size_t i = 0;;) {
    // Each turn must start on a digit, so an empty text, a doubled separator, a trailing one
    // ("10:") and a fifth number all fail here.
    if (*count == 4 || i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int n = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) n = n * 10 + (text[i] - '0');
    if (digits > 4) return false;
    out[(*count)++] = n;
    if (i == text.size()) return true;
    // Steps over the separator: "12-31-99" with "-/." gives 12, 31, 99 and a count of 3.
    if (seps.find(text[i++]) == std::string_view::npos) return false;
  }
}

// Caps instead of letting the cast wrap: 257 would become 1 and pass for a valid month, while 255
// stays out of range.
uint8_t Byte(int n) { return static_cast<uint8_t>(std::min(n, 255)); }

// "mm-dd-yy" or "mm-dd-yyyy" (also with / or .), set through 2Bh; a two-digit year below 80
// is in the 2000s.
bool SetDateText(std::string_view text) {
  int n[4];
  int count = 0;
  if (!ParseNumbers(Trim(text), "-/.", n, &count) || count != 3) return false;
  // 5 gives 2005, 79 gives 2079, 80 gives 1980; from 100 up the year is taken as written.
  const int year = n[2] < 100 ? n[2] + (n[2] < 80 ? 2000 : 1900) : n[2];
  return dos::SetDate(static_cast<uint16_t>(year), Byte(n[0]), Byte(n[1])) == 0;
}

// "h[:mm[:ss[.cc]]]", with a or p for the 12-hour form, set through 2Dh.
bool SetTimeText(std::string_view text) {
  text = Trim(text);
  // -1 means the 24-hour form; otherwise the hours to add, 0 for a and 12 for p.
  int half = -1;
  if (!text.empty() && (Upper(text.back()) == 'A' || Upper(text.back()) == 'P')) {
    half = Upper(text.back()) == 'P' ? 12 : 0;
    text = Trim(text.substr(0, text.size() - 1));
  }
  // Fields left out stay 0, so "7" sets 7:00:00.00.
  int n[4] = {0, 0, 0, 0};
  int count = 0;
  if (!ParseNumbers(text, ":.", n, &count)) return false;
  int hour = n[0];
  if (half >= 0) {
    if (hour < 1 || hour > 12) return false;
    // The remainder turns 12 into 0 before the half day is added: 12a gives 0, 12p gives 12, 3p
    // gives 15.
    hour = hour % 12 + half;
  }
  return dos::SetTime(Byte(hour), Byte(n[1]), Byte(n[2]), Byte(n[3])) == 0;
}

// DATE and TIME: set from the argument, or shown and asked for; an empty answer keeps it.
void DateOrTime(std::string_view rest, bool date) {
  bool (*set)(std::string_view) = date ? SetDateText : SetTimeText;
  const char* invalid = date ? "Invalid date" : "Invalid time";
  // A bad argument is reported and then leads into the same question as no argument at all.
  if (!Trim(rest).empty()) {
    if (set(rest)) return;
    PrintLine(invalid);
  } else {
    char text[48];
    if (date) {
      std::snprintf(text, sizeof text, "Current date is %s", DayAndDate().c_str());
    } else {
      const dos::Time t = dos::GetTime();
      // Maps hours 0-23 to 12, 1-11, twice over: 0 gives 12a, 12 gives 12p, 13 gives 1p.
      std::snprintf(text, sizeof text, "Current time is %2u:%02u:%02u.%02u%c", (t.hour + 11) % 12 + 1, t.minute, t.second,
                    t.hundredths, t.hour < 12 ? 'a' : 'p');
    }
    PrintLine(text);
  }
  for (;;) {
    Print(date ? "Enter new date (mm-dd-yy): " : "Enter new time: ");
    std::string answer;
    // Asks until an answer is accepted; a failed read also ends the loop, or it would ask forever
    // once the input has run out.
    if (!ReadLine(&answer) || Trim(answer).empty() || set(answer)) return;
    PrintLine(invalid);
  }
}

// BREAK and VERIFY are accepted and kept; nothing here checks more often or verifies writes.
void OnOff(std::string_view rest, const char* name, bool* state) {
  const std::string word = UpperText(Trim(rest));
  if (word.empty()) return PrintLine(std::string(name) + (*state ? " is on" : " is off"));
  if (word != "ON" && word != "OFF") return PrintLine("Must specify ON or OFF");
  *state = word == "ON";
}
// Held once per process and not in Interp, so all interpreters in it share the two settings.
bool g_break_on = false, g_verify_on = false;

using Command = void (*)(Interp&, std::string_view);
struct InternalCommand {
  const char* name;
  Command run;
};
// The lambdas fit handlers with fewer parameters to the common signature. EXIT has no effect in
// the primary interpreter, which has nothing to return to. Aliases such as CD and CHDIR are
// separate entries with the same handler.
const InternalCommand kInternal[] = {
    {"ECHO", Echo},
    {"REM", [](Interp&, std::string_view) {}},
    {"SET", [](Interp&, std::string_view r) { Set(r); }},
    {"PATH", [](Interp&, std::string_view r) { Path(r); }},
    {"PROMPT", [](Interp&, std::string_view r) { Prompt(r); }},
    {"CD", [](Interp&, std::string_view r) { ChangeDir(r); }},
    {"CHDIR", [](Interp&, std::string_view r) { ChangeDir(r); }},
    {"PAUSE", [](Interp& in, std::string_view) { Pause(in); }},
    {"GOTO", Goto},
    {"IF", If},
    {"FOR", For},
    {"CALL", Call},
    {"SHIFT", [](Interp& in, std::string_view) { Shift(in); }},
    {"EXIT", [](Interp& in, std::string_view) { in.exit = !in.primary; }},
    {"CLS", [](Interp& in, std::string_view) { Cls(in); }},
    {"VER", [](Interp&, std::string_view) { Ver(); }},
    {"VOL", [](Interp&, std::string_view r) { Vol(r); }},
    {"DATE", [](Interp&, std::string_view r) { DateOrTime(r, true); }},
    {"TIME", [](Interp&, std::string_view r) { DateOrTime(r, false); }},
    {"BREAK", [](Interp&, std::string_view r) { OnOff(r, "BREAK", &g_break_on); }},
    {"VERIFY", [](Interp&, std::string_view r) { OnOff(r, "VERIFY", &g_verify_on); }},
    {"DIR", Dir},
    {"TYPE", [](Interp&, std::string_view r) { Type(r); }},
    {"COPY", [](Interp&, std::string_view r) { Copy(r); }},
    {"DEL", [](Interp&, std::string_view r) { Delete(r); }},
    {"ERASE", [](Interp&, std::string_view r) { Delete(r); }},
    {"REN", [](Interp&, std::string_view r) { Rename(r); }},
    {"RENAME", [](Interp&, std::string_view r) { Rename(r); }},
    {"MD", [](Interp&, std::string_view r) { MakeDir(r); }},
    {"MKDIR", [](Interp&, std::string_view r) { MakeDir(r); }},
    {"RD", [](Interp&, std::string_view r) { RemoveDir(r); }},
    {"RMDIR", [](Interp&, std::string_view r) { RemoveDir(r); }},
};

}  // namespace

std::string VersionText() {
  const dos::Version v = dos::GetVersion();
  char text[40];
  std::snprintf(text, sizeof text, "MS-DOS Version %u.%02u", v.major, v.minor);
  return text;
}

std::string DayAndDate() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const dos::Date d = dos::GetDate();
  char text[24];
  // The remainder keeps the index inside the table of names. The result looks like "Tue
  // 01-02-2024".
  std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", kDays[d.weekday % 7], d.month, d.day, d.year);
  return text;
}

// upper_word is the upper-case command word, and rest must still begin with that word as typed,
// because the name is cut off here by its length. Answers false, with result untouched, when no
// entry matches, so that the caller can look elsewhere.
bool RunInternal(Interp& in, const std::string& upper_word, std::string_view rest, RunResult* result) {
  for (const InternalCommand& c : kInternal) {
    const size_t n = std::strlen(c.name);
    // "CD\DIR", "CD.." and "ECHO." name the command without a blank.
    if (upper_word.compare(0, n, c.name) == 0 &&
        (upper_word.size() == n || upper_word[n] == '.' || upper_word[n] == '\\')) {
      // For "CD\DIR" n is 2 and the handler gets "\DIR": the character that ended the name is
      // passed on with the rest.
      c.run(in, rest.substr(n));
      *result = in.last;
      return true;
    }
  }
  return false;
}

}  // namespace command::internal
