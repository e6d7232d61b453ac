// navorad, the shell without the tool windows other than the memory viewer, without the
// browser and the help keys, and without the check box, radio button and panel: its variant
// of the shell and its main.
#pragma once
#include <cstdint>

#include "shell/menu_data.h"
#include "shell/shell_variant.h"

// navorad's launch batch file in SHELLPATH and its restart line.
inline constexpr char kReducedLaunchBatchName[] = "NVRD.BAT";
inline constexpr char kReducedRestartLine[] = "navorad.bat R";

// The main menu's blocks as navorad has them: the rows of the tools it lacks disabled (type 4,
// no callback), the Tool block empty with five disabled rows kept behind its end row.
const BuiltinMenuBlocks& ReducedMenuBlocks();

const ShellVariant& ReducedShellVariant();

// navorad's main: the shell's whole life with navora's rows less those of the classes it
// leaves out, its fresh desktop and its variant.
int32_t NavoradMain(int argc, char** argv);
