// The command line of the folder windows. In command-line mode (view flag 8) the first
// character typed opens a one-line edit field over the status line, and Enter runs the line
// as one of thirteen command words, as a drive change or as a program launch. The lines run
// are kept newest first in the class's CommandHistory, shared by every window, which
// "COM.LST" carries across restarts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_bus.h"
#include "shell/folder_class.h"

inline constexpr uint8_t kCommandLineNumber = 99;
// MENU_COMMAND's word for a text put into the command line (lparam -> the text).
inline constexpr uint16_t kMenuCommandText = 0x1001;

// ParseFolderCommand's answers: the command words in table order, then a line that is no
// command word and a drive ("X:").
enum FolderCommandWord : int32_t {
  kWordCopy,
  kWordDel,
  kWordRen,
  kWordType,
  kWordDir,
  kWordCd,
  kWordMd,
  kWordRd,
  kWordCdw,
  kWordDust,
  kWordExcept,
  kWordWcls,
  kWordIcon,
  kWordProgram = 100,
  kWordDrive = 101,
};

// Upper-cases line in place (a double-byte character whole) and splits it at its first blank:
// word before it, rest after it (later blanks stay in rest). A line of a character and ":"
// is a drive: rest is the line and word is empty.
int32_t ParseFolderCommand(char* line, std::string* word, std::string* rest);

// A line run goes first; one the history holds already stays in its place. The oldest of
// ten falls out.
void AddToHistory(CommandHistory& history, const char* line);

// ESC while no edit is open: command-line mode on (with the history button when the history
// has a line, and "*" as the status line's second character) or off.
void SwitchCommandLineMode(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                           int16_t colour);
// A character key in command-line mode: the command line opens holding it. A lead byte
// opens it empty and goes to it, which holds the byte for its pair; a special key's low byte
// 0 is no character, and the line opens empty.
void OpenCommandLine(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                     uint16_t key, uint16_t shift);
// MENU_COMMAND 1001h: the text becomes the command line's, which opens for it when it is not
// open and no other edit is. Answers 0.
int32_t PutCommandLineText(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                           int16_t colour, const char* text);
// Enter (result 1) or ESC (2) while an edit is open: the edit ends; Enter runs the command
// line and ESC closes it.
void EndFolderEdit(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                   int32_t result);
// Reads, closes and runs the command line of the window. Answers 0.
int32_t RunFolderCommand(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                         int16_t colour);

// The window's folder text (text slot 0), at most 128 bytes; empty when it has none.
std::string FolderTextOf(WindowHandle window);
// A folder text taken apart: its exclusion mark ("!" or empty), its directory with the final
// '\' and its pattern part.
struct FolderTextParts {
  std::string mark, dir, pattern;
};
FolderTextParts SplitFolderText(std::string_view text);
// The text of the parent folder, with the mark and the pattern; nullopt at a root.
std::optional<std::string> ParentFolderText(std::string_view text);
// The text CD (or CDW) with argument arg makes of the folder text; nullopt when nothing
// happens ("..", at a root).
std::optional<std::string> ChangeDirText(std::string_view text, std::string_view arg);
// The folder text on the current directory of drive letter (A to Z), with the mark and the
// pattern; a drive whose current directory cannot be had gives its root, so that the folder
// says the drive is not ready. nullopt for any other letter.
std::optional<std::string> DriveFolderText(char letter, std::string_view text);
// SetFolderPath, except that a text past 128 bytes is not cut: the box of a folder that does
// not exist shows and the folder stays.
void SetFolderPathWhole(WindowHandle window, const std::string& text);
