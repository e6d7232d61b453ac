// Running a program: the shell writes a launch batch file that changes to the program's
// directory, runs it through the command interpreter, changes back and starts the shell again
// with "R" (each shell has its own file and restart line); then every component saves its
// state and the main loop ends with 0. Nothing is saved before the batch file stands whole,
// so a launch that cannot be written leaves the shell running.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_bus.h"

// The interpreter's line limit: a longer batch line would be cut.
inline constexpr size_t kLaunchLineMax = 127;

// What the lines are built from besides the request.
struct LaunchEnvironment {
  std::string_view comspec;     // empty: "COMMAND.COM"
  std::string_view shell_path;  // [SYSTEM] SHELLPATH, ending in "\"; empty when missing
  std::string_view pause;       // [FOLDER] PAUSE
  // A settings key named with "&", looked up in every section; nullopt when not found.
  std::function<std::optional<std::string>(std::string_view key)> lookup;
  std::string_view restart_line;  // the last line, which starts the shell again
};

// The lines of the launch batch file, without line ends; nullopt when the launch is refused
// (a control byte, "<", ">" or "|" in a directory, or a line the interpreter would cut).
std::optional<std::vector<std::string>> BuildLaunchBatch(std::string_view directory, std::string_view program,
                                                         std::string_view file, const LaunchEnvironment& env);

// SHELLPATH + the program's launch batch file ("NVR.BAT", navorad's "NVRD.BAT").
std::string LaunchBatchPath(std::string_view shell_path);
// Writes the lines in text mode (CR LF): true when every byte reached the file. A batch file
// that could not be written whole is left empty.
bool WriteLaunchBatch(const std::string& path, const std::vector<std::string>& lines);
// The launch batch file empty, as after a plain exit; nothing happens when it cannot be created.
void EmptyLaunchBatchFile();

// Builds and writes the batch file from the settings; then the zoom from (x, y), both screens
// cleared, every state saved, the directory changed to SHELLPATH and the main loop's end with
// 0, whose answer it returns. A refusal or a batch file that cannot be written shows its box
// and answers kFailed with nothing saved. On success the caller returns at once: no block is
// left.
int32_t LaunchProgram(std::string_view directory, std::string_view program, std::string_view file, int16_t x,
                      int16_t y);

// The confirmed exit: the launch batch file empty, every state saved, the loop's end with 0.
int32_t ExitShellSaved();

// The menu bar's MENU_LAUNCH (lparam -> LaunchRequest): the pulldowns closed, the launch from
// the last click position. Answers 0.
int32_t HandleMenuLaunch(const MessageFrame& frame);
// The menu bar's MENU_RUN (lparam -> a command text): the return zoom's point stored with the
// folder class, then the command launched alone from (zoom_x, zoom_y). Answers 0.
int32_t HandleMenuRun(const MessageFrame& frame, int16_t zoom_x, int16_t zoom_y);
