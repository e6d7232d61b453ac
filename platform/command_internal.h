// What the interpreter's sources share: text rules, the streams of the line being run, the
// state of one interpreter, and the internal commands.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace command::internal {

// --- Text ----------------------------------------------------------------------------------

using dos::internal::IsLead;

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
std::string UpperText(std::string_view s);
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// What ends the command word and separates batch arguments.
inline bool IsDelimiter(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }
std::string_view TrimLeft(std::string_view s);
std::string_view Trim(std::string_view s);
// The first kMaxLine bytes, never ending inside a double-byte character.
std::string_view CutLine(std::string_view s);
// Words of s: batch arguments split at every delimiter, a program's arguments at blanks.
std::vector<std::string> SplitArgs(std::string_view s, bool (*split)(char) = IsDelimiter);
// The last path component, and its extension (".EXT" in upper case, or "").
std::string_view BaseName(std::string_view path);
std::string Extension(std::string_view path);
// What path holds before its last component ("A:\DIR\" of "a:\dir\*.txt").
std::string_view DirPart(std::string_view path);
// The master environment's value of name, or null.
const char* Variable(std::string_view name);
// "MS-DOS Version 3.30" and "Sat 02-03-2001", as VER, DATE and the prompt show them.
std::string VersionText();
std::string DayAndDate();
// Numbers as DOS prints them.
std::string Pad(std::string s, size_t width, bool right);
std::string Number(uint64_t n, size_t width);

// --- Streams of the line being run ---------------------------------------------------------

struct Streams {
  uint16_t out = dos::kStdOut;
  uint16_t in = dos::kStdIn;
};
extern Streams g_io;
// CTRL+C ended a console read of the interpreter (its vector 23h sets it).
extern bool g_break;

void Print(std::string_view text);
void PrintLine(std::string_view text);
// Said on the console whatever the line's output goes to.
void PrintConsole(std::string_view text);
// A line of the line's input, without CR LF; false at its end or when CTRL+C cancelled it.
bool ReadLine(std::string* line);
// Waits for a key of the console: Y or N (in either case); true for Y.
bool AskYesNo(std::string_view question);
// Unmasks the keyboard line, as the interpreter needs it for reading the keyboard.
void UnmaskKeyboard();

// --- Entries -------------------------------------------------------------------------------

bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// The device that path names, as DOS opens it (NUL, CON, PRN, AUX in an existing directory).
dos::internal::Device DeviceOf(std::string_view path);
// "A:\DIR" of a drive's current directory.
std::string CurrentDir(uint8_t drive);

// An entry that find first and next gave.
struct Found {
  std::string name;
  uint8_t attributes;
  uint16_t time, date;
  uint32_t size;
};
// Every entry matching pattern with attribute mask, in find order; *error the find's error.
std::vector<Found> FindAll(std::string_view pattern, uint8_t mask, dos::Error* error = nullptr);
// The message for a failed DOS call on a path.
const char* Message(dos::Error e);

// --- One interpreter -----------------------------------------------------------------------

struct Batch {
  std::vector<std::string> lines;
  std::vector<std::string> args;  // %0, %1, ... (SHIFT takes the first away)
  size_t next = 0;
};

struct Interp {
  bool echo = true;
  RunResult last;                 // errorlevel is last.code
  Batch* batch = nullptr;         // the batch file being run, or null
  std::optional<Batch> chain;     // a batch file named by a line takes over
  bool ended = false;             // the batch stops (a missing label)
  bool terminated = false;        // every batch stops (CTRL+C, an abort)
  bool primary = false;           // the top-level interpreter, which EXIT does not end
  bool in_for = false;
  bool exit = false;              // EXIT in a secondary interpreter
  bool cleared = false;           // CLS: the next prompt goes to the top of the screen
};

// Runs one expanded line (pipes and redirections included).
RunResult Execute(Interp& in, std::string line);
// CTRL+C or STOP while a batch file runs: asks whether to end it, and ends them all on Y.
void OfferTermination(Interp& in);

// --- Internal commands ---------------------------------------------------------------------

// Runs word as an internal command with the rest of the line; false when it is none.
bool RunInternal(Interp& in, const std::string& upper_word, std::string_view rest, RunResult* result);

// The commands of the interpreter's own control, beside the lines they steer.
void If(Interp& in, std::string_view rest);
void For(Interp& in, std::string_view rest);
void Call(Interp& in, std::string_view rest);
void Goto(Interp& in, std::string_view rest);
void Shift(Interp& in);
void Pause(Interp& in);

// The commands on files and directories.
void Dir(Interp& in, std::string_view rest);
void Type(std::string_view rest);
void Copy(std::string_view rest);
void Delete(std::string_view rest);
void Rename(std::string_view rest);
void MakeDir(std::string_view rest);
void RemoveDir(std::string_view rest);

}  // namespace command::internal
