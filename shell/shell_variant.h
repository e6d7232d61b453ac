// What differs between the two shells built from these sources, navora and navorad (which has
// no tool windows but the memory viewer, no browser, no help keys and no check box, radio
// button or panel). Each program's main passes its own variant to start-up, which keeps it for
// the whole run; the parts that differ ask for it. The defaults are navora's.
#pragma once
#include <cstdint>

#include "core/message_bus.h"
#include "shell/menu_data.h"

struct ShellVariant {
  // The classes that only navora links; null where the program leaves the class out.
  ClassProc panel = nullptr;
  ClassProc radio_button = nullptr;
  ClassProc check_box = nullptr;
  // Registers the tool classes: 0, or -1 once it has said on the text screen what stopped it.
  int32_t (*register_tool_classes)() = nullptr;
  // The launch batch file in SHELLPATH, and its last line, which starts this shell again.
  const char* launch_batch_name = "NVR.BAT";
  const char* restart_line = "navora.bat R";
  // The built-in rows of the main menu's four blocks.
  const BuiltinMenuBlocks* menu_blocks = &NavoraMenuBlocks();
  // The text browser: the folder menu's row and its CTRL+B, the folder command TYPE and
  // FOLDER_BROWSE open it.
  bool browser = true;
  // The help keys: HELP on the menu bar and in a folder window opens a help text.
  bool help_keys = true;
};

// Start-up keeps the variant its program passed; until then the variant is navora's.
void UseShellVariant(const ShellVariant& variant);
const ShellVariant& CurrentShellVariant();
