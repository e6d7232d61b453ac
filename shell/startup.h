// The shell's start-up and shutdown: the machine brought into the state the shell needs, every
// service and class registered in one fixed order, the desktop built fresh or restored from the
// work files, the main loop run, and every change to the machine undone on the way out.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/message_bus.h"
#include "platform/sjis.h"
#include "shell/shell_variant.h"

// What start-up prints when the shell's environment in NAVORA.INI is missing (the menu bar
// cannot initialise, or the desktop window cannot be created).
inline constexpr const char* kEnvironmentFailText = "NAVORA.INIの環境が存在しません ！！"_sj;

// The exit code of a start-up that failed: neither 0 (the start batch file would run the
// launch batch file) nor 255 (it would start the shell again).
inline constexpr int32_t kStartupFailedCode = 1;

// The initialisation a row sends with instance 0 once its procedures are registered.
enum class RowInit : uint8_t {
  kNone,
  kCreate,         // MSG_CREATE
  kCreateRestart,  // MSG_CREATE, with MEM_CREATE_RESTART on a start with "R" or "r"
  kInputInit,      // EVT_INIT
  kSettingsChanged,  // WND_SETTINGS_CHANGED 0: the shadow flag, palette and roles read
};

// One row of the registration table: procedures registered under class_id left to right (so
// the last one is called first), then the initialisation, or else a direct call.
struct StartupRow {
  int16_t class_id;
  std::array<ClassProc, 5> procs;  // the first null ends them
  RowInit init;
  // A non-zero answer of the initialisation stops start-up with this text; null: ignored.
  const char* failure_text;
  void (*call)();  // called before the row's registrations (in their place when it has none)
  // The reduced table leaves the row out.
  bool full_build_only = false;
  // The row's one procedure comes from the program's variant; while it is null there, the row
  // is neither registered nor initialised.
  ClassProc ShellVariant::*variant_proc = nullptr;
  // A stage of the program's variant run in the row's place; its -1 stops start-up with
  // nothing more printed and the screens as the stage left them.
  int32_t (*ShellVariant::*variant_stage)() = nullptr;
};

// The services and classes of navora in their registration order.
std::span<const StartupRow> NavoraStartupTable();
// The same rows without those of the full build only, in the same order: navorad's.
std::span<const StartupRow> ReducedStartupTable();

struct ShellParts {
  std::span<const StartupRow> rows;
  // The fresh desktop: the desktop window, the screen saver's window and the menu bar; -1
  // when the desktop window cannot be created. Null while the desktop classes do not exist:
  // nothing is built.
  int32_t (*build_fresh_desktop)();
  ShellVariant variant = {};
};

// The whole life of the shell from its start to the end of the shutdown, with the parts'
// variant in use from the first step: answers the exit code, the main loop's answer or
// kStartupFailedCode. The caller ends the program with it.
int32_t RunShell(int argc, char** argv, const ShellParts& parts);

// The desktop, the screen saver's window and the menu bar; -1 when the desktop cannot be made.
int32_t BuildNavoraDesktop();

// navora's main: RunShell with navora's rows, its fresh desktop and the variant its main
// passes (the classes that only navora links).
int32_t NavoraMain(int argc, char** argv, const ShellVariant& variant);

// Sixteen entries of blue, red and green levels (4 bits each) put back at the end.
using PaletteEntry = std::array<uint8_t, 3>;
extern const std::array<PaletteEntry, 16> DefaultPalette;
void RestoreDefaultPalette();

// Vector 24h to a handler that answers ignore to every critical error, and back.
void HookCriticalError();
void UnhookCriticalError();
