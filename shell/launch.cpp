/*
 * Starts a program by ending the shell: a batch file is left behind that changes to the program's
 * directory, runs the command, changes back and restarts the shell. LaunchProgram collects the
 * settings, BuildLaunchBatch turns them into lines or refuses them, and WriteLaunchBatch stores
 * them. Only after a complete write is the screen cleared and the main loop ended with the states
 * saved. A plain exit empties the same batch file first, so that an earlier launch is not
 * repeated.
 */
#include "shell/launch.h"

#include <cstring>

#include "core/drawing.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/shell_variant.h"
#include "window/client_calls.h"
#include "window/zoom.h"

namespace {

constexpr char kDefaultInterpreter[] = "COMMAND.COM";
constexpr char kFileWord[] = "&FILE";
constexpr int16_t kScreenRight = 632, kScreenBottom = 392;

// The folder class keeps the point that the first paint after the restart zooms back to.
constexpr int16_t kFolderClass = 276;
constexpr uint16_t kFolderSetZoomPoint = 0x7005;

// Where each character of text starts: a double-byte character's trail byte may be 5Ch or 7Ch.
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  // The visitor gets the index of a character's first byte. A lead byte that ends the text has no
  // trail byte to skip.
  for (size_t i = 0; i < text.size(); ++i) {
    visit(i);
    if (IsSjisLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ++i;
  }
}

bool EndsWithBackslash(std::string_view text) {
  bool last = false;
  // The last byte alone is not enough: in a name ending in the bytes 83h 5Ch the visit stops at
  // 83h, so the 5Ch is not taken for a separator.
  ForEachCharacter(text, [&](size_t i) { last = text[i] == '\\' && i + 1 == text.size(); });
  return last;
}

// A directory that a cd line can take whole: none of the interpreter's redirections.
bool SafeDirectory(std::string_view dir) {
  bool safe = true;
  // strchr also matches the terminator of its list, so a NUL byte inside the directory is refused
  // too.
  ForEachCharacter(dir, [&](size_t i) { safe = safe && std::strchr("<>|", dir[i]) == nullptr; });
  return safe;
}

bool IsRoot(std::string_view dir) { return dir == "\\" || (dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'); }

// The directory as cd takes it: a trailing "\" dropped, but a root kept whole.
std::string CdTarget(std::string_view dir) {
  // Cutting "A:\" to "A:" would name the drive's current directory instead of its root.
  if (IsRoot(dir) || !EndsWithBackslash(dir)) return std::string(dir);
  return std::string(dir.substr(0, dir.size() - 1));
}

void AddChangeLines(std::vector<std::string>* lines, const std::string& interpreter, std::string_view dir) {
  // cd does not change the current drive, so the drive gets a line of its own: "A:\WORK\" gives
  // "A:" and then "COMMAND.COM /c cd A:\WORK>NUL". DOS keeps the current directory for the whole
  // system, so it still holds after that second interpreter ends.
  if (dir.size() >= 2 && dir[1] == ':') lines->push_back(std::string(1, dir[0]) + ":");
  lines->push_back(interpreter + " /c cd " + CdTarget(dir) + ">NUL");
}

// Each "%" doubled: the interpreter expands a batch line once, so the byte reaches the program.
std::string DoublePercent(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// "&KEY rest": the key's value, and the rest after a blank; a key not found leaves the field.
std::string ExpandKeyField(std::string_view field, const LaunchEnvironment& env) {
  if (field.empty() || field[0] != '&') return std::string(field);
  const size_t blank = field.find(' ');
  // For "&EDIT A.TXT" the blank is at 5, so the key is the 4 bytes "EDIT"; with the value "ED.EXE"
  // the result is "ED.EXE A.TXT".
  const std::optional<std::string> value = env.lookup(field.substr(1, blank == std::string_view::npos ? blank : blank - 1));
  if (!value) return std::string(field);
  return blank == std::string_view::npos ? *value : *value + " " + std::string(field.substr(blank + 1));
}

// The first "&FILE" becomes the file text, which is used up; later ones go.
std::string InsertFile(std::string_view program, std::string* file) {
  std::string out;
  // With the file "A.TXT", "ED &FILE /R &FILE" becomes "ED A.TXT /R ". Inserted text goes to out
  // and is not searched again, so a file text that itself contains "&FILE" cannot keep the loop
  // going.
  for (size_t at = program.find(kFileWord); at != std::string_view::npos; at = program.find(kFileWord)) {
    out += program.substr(0, at);
    out += *file;
    // The caller appends whatever is left of the file text to the command; clearing it here keeps
    // the file from appearing twice.
    file->clear();
    program.remove_prefix(at + std::strlen(kFileWord));
  }
  return out + std::string(program);
}

bool LineAcceptable(const std::string& line) {
  if (line.size() > kLaunchLineMax) return false;
  // A CR or LF inside a field would start another batch line. The cast keeps double-byte
  // characters, whose bytes may be negative as char, from counting as control codes.
  for (char c : line)
    if (static_cast<uint8_t>(c) < 0x20) return false;
  return true;
}

std::string_view FieldText(const char (&field)[kLaunchFieldSize]) {
  // A field may fill its array with no NUL, so the search for the end stops at the array's size.
  return std::string_view(field, strnlen(field, kLaunchFieldSize));
}

}  // namespace

std::optional<std::vector<std::string>> BuildLaunchBatch(std::string_view directory, std::string_view program,
                                                         std::string_view file, const LaunchEnvironment& env) {
  const std::string interpreter = env.comspec.empty() ? kDefaultInterpreter : std::string(env.comspec);
  std::vector<std::string> lines = {"echo off"};

  std::string dir(directory);
  if (!dir.empty() && dir[0] == '&') {
    // The whole text after "&" is the key here, blanks included; a key that is not found leaves
    // the directory as it was.
    if (const std::optional<std::string> value = env.lookup(directory.substr(1))) dir = *value;
  }
  // Tested after the lookup, so that a directory taken from a key's value is checked as well.
  if (!SafeDirectory(dir) || !SafeDirectory(env.shell_path)) return std::nullopt;
  if (!dir.empty()) AddChangeLines(&lines, interpreter, DoublePercent(dir));

  // Expanded before the program, so that "&FILE" inserts the key's value and not its name.
  std::string file_text = ExpandKeyField(file, env);
  std::string program_text =
      !program.empty() && program[0] == '&' ? ExpandKeyField(program, env) : InsertFile(program, &file_text);
  // Doubled only after the expansion: keys are looked up as written, and a "%" from a key's value
  // is covered too. "100%.TXT" is written as "100%%.TXT" and reaches the program as "100%.TXT".
  program_text = DoublePercent(program_text);
  file_text = DoublePercent(file_text);
  const std::string command = program_text.empty() ? file_text : program_text + " " + file_text;
  lines.push_back(interpreter + " /c " + command);

  // The program may leave another drive or directory current; these lines go back before the
  // restart line runs.
  if (!env.shell_path.empty()) AddChangeLines(&lines, interpreter, env.shell_path);
  if (env.pause == "ON") lines.push_back("pause");
  lines.push_back(std::string(env.restart_line));

  // Checked once everything is assembled, so one bad line refuses the whole launch before a file
  // is touched.
  for (const std::string& line : lines)
    if (!LineAcceptable(line)) return std::nullopt;
  return lines;
}

std::string LaunchBatchPath(std::string_view shell_path) {
  // No separator is added, so SHELLPATH has to end in one; an empty path puts the file in the
  // current directory.
  return std::string(shell_path) + CurrentShellVariant().launch_batch_name;
}

bool WriteLaunchBatch(const std::string& path, const std::vector<std::string>& lines) {
  const crt::Stream s = crt::Open(path, "w");
  if (s == crt::Stream::kNone) return false;
  bool whole = true;
  for (const std::string& line : lines) whole = whole && crt::Puts((line + "\n").c_str(), s) != crt::kEof;
  // Close stands on the left so that it runs even after a failed write, and its own failure also
  // counts.
  whole = crt::Close(s) == 0 && whole;
  if (whole) return true;
  // A part of the lines must never run after a plain exit.
  const crt::Stream again = crt::Open(path, "w");
  // If the file cannot be emptied either, deleting it is the last way to get rid of the partial
  // lines.
  if (again == crt::Stream::kNone || crt::Close(again) != 0) dos::Delete(path);
  return false;
}

void EmptyLaunchBatchFile() {
  char shell_path[kIniPathSize] = "";
  ReadIniValue("SYSTEM", "SHELLPATH", shell_path, sizeof shell_path);
  // Opening for writing already cuts the file to nothing, so there is nothing to write.
  const crt::Stream s = crt::Open(LaunchBatchPath(shell_path), "w");
  if (s != crt::Stream::kNone) crt::Close(s);
}

int32_t LaunchProgram(std::string_view directory, std::string_view program, std::string_view file, int16_t x,
                      int16_t y) {
  char shell_path[kIniPathSize] = "";
  ReadIniValue("SYSTEM", "SHELLPATH", shell_path, sizeof shell_path);
  char pause[8] = "";
  ReadIniValue("FOLDER", "PAUSE", pause, sizeof pause);
  const char* comspec = crt::Getenv("COMSPEC");
  const LaunchEnvironment env{
      comspec ? comspec : "",
      shell_path,
      pause,
      [](std::string_view key) -> std::optional<std::string> {
        char value[kIniMaxLine + 1] = "";
        // A failed read becomes nullopt, which leaves the "&KEY" text in its field, whereas a key
        // with an empty value replaces it with nothing.
        if (ReadIniValue("", key, value, sizeof value) != 0) return std::nullopt;
        return std::string(value);
      },
      CurrentShellVariant().restart_line,
  };

  const std::optional<std::vector<std::string>> lines = BuildLaunchBatch(directory, program, file, env);
  if (!lines) {
    winsys::MessageBox("Error"_sj, "Invalid Command Line"_sj, nullptr, 0, winsys::MB_OK);
    return kFailed;
  }
  if (!WriteLaunchBatch(LaunchBatchPath(shell_path), *lines)) {
    winsys::MessageBox("Error"_sj, "Cannot Write File"_sj, nullptr, 0, winsys::MB_OK);
    return kFailed;
  }

  // From here on the launch is settled; both failures above return with the screen and the main
  // loop untouched.
  AnimateZoomOpen(x, y, 0, 0, kScreenRight, kScreenBottom);
  ClearGraphics();
  GfxClearText(0, 0, kScreenRight, kScreenBottom);
  const std::string shell_dir = CdTarget(shell_path);
  return SaveStatesAndEndLoop(0, shell_dir.empty() ? nullptr : shell_dir.c_str());
}

int32_t ExitShellSaved() {
  EmptyLaunchBatchFile();
  return SaveStatesAndEndLoop(0);
}

int32_t HandleMenuLaunch(const MessageFrame& frame) {
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  int16_t x = 0, y = 0;
  GetClickPos(&x, &y);
  if (const LaunchRequest* request = LParamToPtr<const LaunchRequest>(frame.lparam))
    LaunchProgram(FieldText(request->directory), FieldText(request->program), FieldText(request->file), x, y);
  // The result of the launch is not passed on, since LaunchProgram has already shown a box for a
  // refused line or a failed write.
  return kDone;
}

int32_t HandleMenuRun(const MessageFrame& frame, int16_t zoom_x, int16_t zoom_y) {
  // Sent before the launch is requested, because a launch ends by saving the states and the folder
  // class must hold the point by then.
  SendToClass(kFolderClass, 0, kFolderSetZoomPoint, 0, 0, 0, 0, 0, 0,
              MakeLParam(static_cast<uint16_t>(zoom_y), static_cast<uint16_t>(zoom_x)));
  const char* command = LParamToPtr<const char>(frame.lparam);
  // The command travels as the file text with an empty program, the case in which BuildLaunchBatch
  // uses the file text alone as the command.
  RequestLaunch("", "", command ? command : "", zoom_x, zoom_y);
  return kDone;
}
