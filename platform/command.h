// The command interpreter that COMSPEC names. It runs batch files, command lines and its
// prompt itself, with DOS semantics (the internal commands a DOS user types, "@", labels and
// goto, IF, FOR, CALL, SHIFT, %0-%9, "%%", %NAME%, a batch file naming another one taking
// over, "<", ">", ">>" and pipes, the devices NUL, CON, PRN and AUX, lookup through the
// current directory and PATH), and never hands a line to a host shell. Programs run as host processes started with an
// argument vector, on the same machine state:
//   NAVORA.EXE, NAVORAD.EXE, INSTALLE.EXE  found in the DOS tree, run as the build's
//                                          executables navora, navorad, installer
//   COMMAND.COM or COMSPEC's value          the interpreter itself (with "/c LINE")
//   a DOS name of machine.cfg's programs    a host program (LHA is Debian's lhasa unless
//                                          configured): DOS paths among its arguments become
//                                          host paths, it runs in the host directory of the
//                                          current DOS directory, its output goes to the console
// Anything else gets "Bad command or file name" and the batch file goes on.
//
// Host processes find their machine and the build's executables through two host
// environment variables that the host entry sets: machine_dir::kMachineVariable, NAVORA_MACHINE (the machine directory) and
// NAVORA_BIN (the directory of the executables).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine_dir.h"

namespace command {

inline constexpr char kBinVariable[] = "NAVORA_BIN";
inline constexpr size_t kMaxLine = 127;  // bytes of a line that the interpreter reads
inline constexpr char kInterpreterExecutable[] = "command";

// How a program run ended, as INT 21h 4Dh reports it, and whether it ended by a machine reset.
inline constexpr uint8_t kEndNormal = 0, kEndAborted = 1;  // 2: DOS ended it after a critical error
struct RunResult {
  uint8_t code = 0;
  uint8_t type = kEndNormal;
  bool reset = false;
};

// The interpreter of this process, on the current machine with configuration config (for its
// host programs), which must outlive it. SET and PATH change the master environment.
void Begin(const machine_dir::Config& config);

// Runs one command line ("/c" form); answers how it ended.
RunResult RunLine(std::string_view line);

// Runs a batch file with its arguments, as the top-level interpreter runs one.
RunResult RunBatch(std::string_view path, std::string_view tail);

// The prompt ("A>", or PROMPT's text): reads lines from the console with DOS's line editing
// and runs them, until EXIT (not in the primary interpreter) or a reset ends one.
RunResult Interact(bool primary);

// The top-level interpreter: boots the machine, or runs a line, or neither; then shows its
// prompt for good, booting again after each reset.
enum class Start { kBoot, kLine, kPrompt };
[[noreturn]] void RunTopLevel(Start start, std::string_view line);

// The machine as a dead program must not leave it: keyboard line unmasked, graphic charger
// off, kanji generator in code mode, no vector reaching into the runs first_run to last_run.
void PutMachineInOrder(uint32_t first_run, uint32_t last_run);

// Boots the machine: clears the text screen, chooses the boot drive by memory switch 5 and the profile's drives and
// runs its \AUTOEXEC.BAT; a reset (also one that ended the run before the call) is shown and
// the machine boots again. Returns when AUTOEXEC.BAT has ended without a reset.
void Boot();

// The drive (0 = A:) that memory switch 5 and the drives choose: the first in its order
// that holds \AUTOEXEC.BAT; -1 when none can boot.
int BootDrive();

// As a power-on leaves DOS: every drive's current directory its root, the boot drive (A:
// when none can boot) current. Answers BootDrive().
int StartAtBootDrive();

// Whether a command word or path names the interpreter: COMMAND.COM, or COMSPEC's value.
bool IsInterpreter(std::string_view word);

// Starts the program at DOS path program (found in the DOS tree) with the command tail and
// waits for it; false when it is none of the programs that the interpreter can start.
bool RunProgram(std::string_view program, std::string_view tail, RunResult* result);

// Starts the interpreter executable with "/c line" and waits for it (the run-time command
// execution of programs); false when it cannot be started.
bool RunInterpreter(std::string_view line, RunResult* result);

}  // namespace command
