// The keys of a folder window and of the desktop: the keyboard cursor over the items,
// opening the cursor item, the parent folder, the letter commands, HELP, and the keys that
// end or open the path edit and the command line. FolderProc answers 0 to every key.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// Special keys carry their scan code in the high byte; other keys their character in the
// low byte.
inline constexpr uint16_t kFolderKeyDel = 0x3900;
inline constexpr uint16_t kFolderKeyUp = 0x3A00;
inline constexpr uint16_t kFolderKeyLeft = 0x3B00;
inline constexpr uint16_t kFolderKeyRight = 0x3C00;
inline constexpr uint16_t kFolderKeyDown = 0x3D00;
inline constexpr uint16_t kFolderKeyHomeClr = 0x3E00;
inline constexpr uint16_t kFolderKeyHelp = 0x3F00;
inline constexpr uint16_t kFolderKeyBackspace = 0x08;
inline constexpr uint16_t kFolderKeyEnter = 0x0D;
inline constexpr uint16_t kFolderKeyEsc = 0x1B;
inline constexpr uint16_t kFolderKeySpace = 0x20;

// The help file that HELP opens from the shell's directory.
inline constexpr char kFolderHelpName[] = "folder.hlp";

// One key of the window's MSG_KEY frame; shift is lparam's low word (bit 0 SHIFT). Answers 0.
int32_t HandleFolderKey(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                        uint16_t key, uint16_t shift);
