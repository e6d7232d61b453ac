// Group files: NAME.PGP in a folder, three lines (comment, icon, target) each ended by CR LF,
// that stand there for a command, a program, a directory or a filtered directory; the editor
// window that writes them (CLS_GROUP_FILE) with its work file MKFOL.SWP; and the folder menu's
// new folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/message_bus.h"
#include "shell/associations.h"

inline constexpr int16_t CLS_GROUP_FILE = 286;
inline constexpr char kGroupStateName[] = "MKFOL.SWP";
// The editor reads this much of a line.
inline constexpr size_t kGroupLineMax = 127;

// The name DOS stores a group of name under: cut at its first '.', then to 8 bytes of whole
// characters, upper-cased, with ".PGP".
std::string GroupFileName(std::string_view name);
// The file's bytes.
std::string GroupFileBytes(std::string_view comment, std::string_view icon, std::string_view target);

// Empties a list or combo box and adds every name of directory + "*.PGP", in directory order:
// how many.
int32_t FillGroupList(WindowHandle list, const char* directory);

// The folder menu's "ｸﾞﾙｰﾌﾟﾌｧｲﾙ作成": activates the editor, or opens it on the menu target at
// (128, 80), 304 by 232.
int32_t OpenGroupWindow();
int32_t GroupFileProc(MessageFrame frame);
// Its state (tests).
EditorState& GroupState();

// The folder menu's "新規ﾌｫﾙﾀﾞｰ作成": asks for a name and makes that directory in the menu
// target's directory, which is read again. An empty name does nothing; one that cannot be
// made says so. The box's answer (ID_CANCEL when there is no target).
int32_t PromptNewFolder();

// Fills the late calls of OpenGroupWindow and PromptNewFolder.
void InstallGroupFileCalls();
