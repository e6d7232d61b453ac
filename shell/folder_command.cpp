/*
 * Runs the command line of a folder window and works out the folder texts its commands need. A
 * typed key or a ready text opens an edit field over the status line and sets the slot's
 * edit_state to 0. When the edit ends with result 1, the line is read, closed, split into a
 * command word and its rest, put in the history and carried out; another result only closes it.
 * The style saved at opening and the history are held once for the whole folder class. Changes of
 * directory take the folder text apart into mark, directory and pattern, and put it together again
 * with a new directory.
 */
#include "shell/folder_command.h"

#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/text_screen.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/dust_bag.h"
#include "shell/file_copy.h"
#include "shell/folder_view.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "shell/shell_variant.h"
#include "window/client_calls.h"

namespace {

// The order carries meaning: ParseFolderCommand returns the index of the matching word and RunWord
// switches on that number, so a word moved or inserted here must keep its kWord constant in step.
constexpr const char* kCommandWords[] = {"COPY", "DEL", "REN",  "TYPE",   "DIR",  "CD",  "MD",
                                         "RD",   "CDW", "DUST", "EXCEPT", "WCLS", "ICON"};
// Set in the window's style while the command line is open, since the line is placed from the
// window's size at that moment and is not moved afterwards.
constexpr uint32_t kNoResize = 0x4;
constexpr uint32_t kCommandLineStyle = 0x4001;  // bevel frame, visible: the focus control at once
constexpr uint8_t kFindAll = 0x37;
constexpr int16_t kRemoveDirectory = 1;
constexpr int16_t kRenameFlags = 2;
constexpr const char* kEveryFile = "*.*";

// The status line's row, 24 pixels above the window's bottom; the command line lies over it.
int16_t StatusY(int16_t y, int16_t h) { return static_cast<int16_t>(y + h - 24); }

// Exactly three characters, as in "C:\"; "C:" and "C:\WORK\" are both refused.
bool IsRootDir(std::string_view dir) { return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'; }

// The separator is searched for instead of comparing the last byte, because the second byte of a
// Shift-JIS character can have the code of '\'. The empty test comes first, as size() - 1 would
// wrap round.
bool EndsWithSeparator(std::string_view text) {
  return !text.empty() && FindLastSeparator(text, false) == text.size() - 1;
}

// The result ends in '\', so a name can be joined to it directly. It is empty when the directory
// cannot be had.
std::string FolderDir(WindowHandle window) {
  char dir[kPathSize] = "";
  GetFolderDir(window, dir, sizeof dir);
  return dir;
}

// An argument that begins with '\' or has ':' second is taken as it is, any other from dir.
std::string ArgumentPath(const std::string& dir, const std::string& arg) {
  // With dir "C:\WORK\", "A.TXT" becomes "C:\WORK\A.TXT", while "\A.TXT" and "B:A.TXT" stay as
  // typed. An empty argument gives dir itself.
  const bool absolute = (!arg.empty() && arg[0] == '\\') || (arg.size() > 1 && arg[1] == ':');
  return absolute ? arg : dir + arg;
}

// text split at its first blank; the second part empty without one.
std::pair<std::string, std::string> SplitAtBlank(const std::string& text) {
  // Only the first blank splits: "COPY A.TXT B.TXT" gives "COPY" and "A.TXT B.TXT". A byte search
  // is enough, since a blank cannot be the second byte of a Shift-JIS character.
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return {text, ""};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

// With a wildcard in path, one directory among the matches is enough for true.
bool IsDirectory(const std::string& path) {
  uint8_t record[dos::kFindDataSize];
  bool directory = false;
  // The find is walked to its end, so that it gives its slot back.
  for (int32_t found = DosFindFile(path, 0, kFindAll, record, sizeof record); found == 0;
       found = DosFindFile(path, 1, kFindAll, record, sizeof record))
    directory = directory || (record[dos::kFindAttr] & dos::kDirectory);
  return directory;
}

// The status line's second character marks command-line mode.
void MarkStatusLine(WindowHandle status, char mark) {
  char text[160];
  // In a text of one byte the mark would overwrite the terminator, so anything shorter than two is
  // left alone.
  if (GetControlText(status, text, sizeof text) != kDone || std::strlen(text) < 2) return;
  text[1] = mark;
  SetControlText(status, text);
}

// The history button at the status line's right end, and the status line narrowed for it:
// false when the button cannot be made.
bool AddHistoryButton(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
  // With x 0 and w 640 the button covers 616 to 631 and the status line is cut to end at 616. The
  // button is made first, so a failure leaves the status line at its full width.
  const WindowHandle button =
      CreateWindow(FolderState().frame_button_class, WS_VISIBLE, static_cast<int16_t>(x + w - 24), StatusY(y, h),
                   16, 16, colour, kHistoryButtonNumber, window);
  if (button == kFailed) return false;
  FolderSlot& s = GetFolderSlot(slot);
  s.history_button = button;
  MoveWindow(s.status_line, x, StatusY(y, h), static_cast<int16_t>(w - 24), 16);
  return true;
}

void OpenWithText(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                  const char* text) {
  // A second opening would save a style that already holds kNoResize, and closing would then leave
  // the window fixed in size.
  if (FindControlByNumber(window, kCommandLineNumber) != kFailed) return;
  // The field ends at x + w - 24, just where the history button begins, so the two do not overlap.
  const WindowHandle line = CreateWindow(CLS_EDIT_FIELD, kCommandLineStyle, static_cast<int16_t>(x + 8),
                                         StatusY(y, h), static_cast<int16_t>(w - 32), 16, colour,
                                         kCommandLineNumber, window);
  if (line == kFailed) return;
  FolderState().saved_style = GetWindowStyle(window);
  SetWindowStyle(window, FolderState().saved_style | kNoResize);
  SetControlText(line, text);
  GetFolderSlot(slot).edit_state = 0;
}

// The command line goes, the window may be resized again, and what waits is delivered.
void CloseCommandLine(WindowHandle window, WindowHandle line) {
  SendMessage(line, MSG_DESTROY, 0, 0);
  SetWindowStyle(window, FolderState().saved_style);
  // Handlers run from here may close the window, so a caller must find its slot again before using
  // it.
  while (DispatchNextEvent() != 0) {
  }
}

// The folder text goes to the current directory of the line's drive.
void ChangeDrive(WindowHandle window, const std::string& drive) {
  // drive is the two-character text from ParseFolderCommand, so its first character exists. One
  // that is not a letter, as in "1:", gives no text and the folder stays as it is.
  const std::optional<std::string> text = DriveFolderText(drive[0], FolderTextOf(window));
  if (text) SetFolderPathWhole(window, *text);
}

// The program comes from the association of the word, while line goes along whole, with the
// command word still in it. The zoom point is the corner where the command line lay.
void Launch(const std::string& dir, const std::string& word, const char* line, int16_t x, int16_t y, int16_t h) {
  char icon[kLinkNameSize], program[kLinkNameSize];
  LookupFileAssoc(word.c_str(), icon, program);
  const auto zx = static_cast<int16_t>(x + 8);
  const int16_t zy = StatusY(y, h);
  FolderState().zoom_x = zx;
  FolderState().zoom_y = zy;
  RequestLaunch(dir.c_str(), program, line, zx, zy);
}

// Only COPY and REN use the rest split into two; the other commands take it whole, blanks
// included.
void RunWord(int32_t command, const std::string& word, const std::string& rest, const char* line, int slot,
             WindowHandle window, int16_t x, int16_t y, int16_t h) {
  const std::string dir = FolderDir(window);
  const auto [first, second] = SplitAtBlank(rest);
  switch (command) {
    case kWordCopy: {
      // Without a second name the copy goes to the folder's own directory. In "C:\WORK\", a second
      // name SUB gives "C:\WORK\SUB\" if that is a directory, otherwise "C:\WORK\SUB" as the new
      // name.
      std::string target = second.empty() ? dir : ArgumentPath(dir, second);
      if (!second.empty() && IsDirectory(target)) target += '\\';
      AllocCopyBuffer();
      CopyTree(target, ArgumentPath(dir, first), 0);
      FreeCopyBuffer();
      RefreshFolder(window);
      return;
    }
    case kWordDel:
      DeleteTree(ArgumentPath(dir, rest), 0);
      RefreshFolder(window);
      return;
    case kWordRen:
      if (FsRename(ArgumentPath(dir, first), second.empty() ? dir : ArgumentPath(dir, second), kRenameFlags) != 0) {
        winsys::MessageBox("名前変更"_sj, "ファイル名が重複しているか、存在しません"_sj, nullptr, 0, MB_OK);
        return;
      }
      RefreshFolder(window);
      return;
    case kWordType: {
      // Without a browser the line was kept and closed, and that is all.
      if (!CurrentShellVariant().browser) return;
      // A path the browser could not be given whole opens nothing.
      const std::string path = dir + rest;
      // The pointer is to a local string and holds only until this case ends, so the receiver must
      // be done with it or have copied it by then.
      if (path.size() < kPathSize) CallLate(LateCall::kOpenHelpBrowser, PtrToLParam(path.c_str()));
      return;
    }
    case kWordDir:
      // The text is built anew, so a '!' set by an earlier EXCEPT is dropped. In "C:\WORK\", "DIR
      // *.C" gives "C:\WORK\*.C" and "DIR" alone gives "C:\WORK\*.*".
      SetFolderPathWhole(window, dir + (rest.empty() ? kEveryFile : rest));
      return;
    case kWordExcept:
      SetFolderPathWhole(window, "!" + dir + (rest.empty() ? kEveryFile : rest));
      return;
    case kWordCd:
    case kWordCdw: {
      const std::optional<std::string> text = ChangeDirText(FolderTextOf(window), rest);
      // There is no text for ".." in a root, and the command then does nothing.
      if (!text) return;
      if (command == kWordCd) {
        SetFolderPathWhole(window, *text);
      } else if (text->size() >= kPathSize) {
        ShowNoPathBox();
      } else {
        // CDW leaves this folder as it is and gives the new window the same sort order.
        OpenFolderWindow(static_cast<int16_t>(x + 8), StatusY(y, h), text->c_str(), GetFolderSlot(slot).sort);
      }
      return;
    }
    case kWordMd:
      FsMakeDir(ArgumentPath(dir, rest));
      RefreshFolder(window);
      return;
    case kWordRd:
      FsRemove(ArgumentPath(dir, rest), kRemoveDirectory);
      RefreshFolder(window);
      return;
    case kWordDust:
      RunDustCommand(window, rest.c_str());
      return;
    case kWordWcls:
      // Queued rather than sent, so that the window is not destroyed while this call is still
      // working for it.
      QueueMessage(window, MSG_DESTROY, 0, 0);
      return;
    case kWordIcon:
      QueueMessage(window, CTL_CLICKED, 0, FindControlByNumber(window, kIconiseButtonNumber));
      return;
    case kWordDrive:
      ChangeDrive(window, rest);
      return;
    default:
      Launch(dir, word, line, x, y, h);
      return;
  }
}

}  // namespace

// The line is upper-cased in place, so "copy" matches COPY and the caller's history and launch get
// the upper-case text too. "b:" gives an empty word, the rest "B:" and kWordDrive; "DEL A.TXT"
// gives index 1 with the rest "A.TXT".
int32_t ParseFolderCommand(char* line, std::string* word, std::string* rest) {
  UpperCaseSjis(line);
  const std::string text = line;
  if (text.size() == 2 && text[1] == ':') {
    word->clear();
    *rest = text;
    return kWordDrive;
  }
  std::tie(*word, *rest) = SplitAtBlank(text);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kCommandWords)); ++i)
    if (*word == kCommandWords[i]) return i;
  return kWordProgram;
}

// A line already kept stays where it is and does not move to the front.
void AddToHistory(CommandHistory& history, const char* line) {
  for (const auto& kept : history)
    if (std::strcmp(kept.data(), line) == 0) return;
  // Shifting from the end copies each line before it is overwritten; the tenth drops out. Lines
  // fill from the front, so an empty first line means an empty history, which other functions here
  // test for.
  for (int i = kHistoryLines - 1; i > 0; --i) history[i] = history[i - 1];
  // After the shift the first line still holds the old text; clearing it leaves no tail behind a
  // shorter one.
  history[0].fill('\0');
  CopyPath(history[0].data(), kHistoryLineSize, line);
}

void SwitchCommandLineMode(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                           int16_t colour) {
  FolderSlot& s = GetFolderSlot(slot);
  if (s.view & kViewCommandLine) {
    const WindowHandle button = FindControlByNumber(window, kHistoryButtonNumber);
    if (button != kFailed) SendMessage(button, MSG_DESTROY, 0, 0);
    MoveWindow(s.status_line, x, StatusY(y, h), w, 16);
    s.view &= static_cast<uint8_t>(~kViewCommandLine);
    MarkStatusLine(s.status_line, ' ');
    return;
  }
  // With an empty history there is nothing to choose from, so the mode starts without a button and
  // RunFolderCommand adds it at the first command. If a needed button cannot be made, the mode
  // stays off.
  if (FolderState().history[0][0] != '\0' && !AddHistoryButton(slot, window, x, y, w, h, colour)) return;
  s.view |= kViewCommandLine;
  MarkStatusLine(s.status_line, '*');
}

void OpenCommandLine(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                     uint16_t key, uint16_t shift) {
  // The character is in the low byte: key 0x1E41 opens the line with "A".
  const auto byte = static_cast<uint8_t>(key & 0xFF);
  if (!IsTextLeadByte(byte)) {
    const char text[2] = {static_cast<char>(byte), '\0'};
    OpenWithText(slot, window, x, y, w, h, colour, text);
    return;
  }
  // Half a character is no text: the field takes the byte as a key and waits for its pair.
  OpenWithText(slot, window, x, y, w, h, colour, "");
  const WindowHandle line = FindControlByNumber(window, kCommandLineNumber);
  if (line != kFailed) SendMessage(line, MSG_KEY, key, shift);
}

// An open line has its text replaced. With no line but edit_state 0 the path edit is open, and the
// text is dropped so that the two edits never run together.
int32_t PutCommandLineText(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                           int16_t colour, const char* text) {
  if (!text || !text[0]) return kDone;
  const WindowHandle line = FindControlByNumber(window, kCommandLineNumber);
  if (line != kFailed) {
    SetControlText(line, text);
    return kDone;
  }
  // The whole text at once: posted one key at a time it would overflow the queue and split
  // its double-byte characters.
  if (GetFolderSlot(slot).edit_state != 0) OpenWithText(slot, window, x, y, w, h, colour, text);
  return kDone;
}

void EndFolderEdit(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour,
                   int32_t result) {
  // Stored before the line is closed, because closing delivers waiting events and their handlers
  // must find the edit ended. Without a command line it was the path edit that ended, and this is
  // all there is to do.
  GetFolderSlot(slot).edit_state = result;
  const WindowHandle line = FindControlByNumber(window, kCommandLineNumber);
  if (line == kFailed) return;
  if (result == 1)
    RunFolderCommand(slot, window, x, y, w, h, colour);
  else
    CloseCommandLine(window, line);
}

int32_t RunFolderCommand(int slot, WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h,
                         int16_t colour) {
  const WindowHandle line = FindControlByNumber(window, kCommandLineNumber);
  if (line == kFailed) return kDone;
  char text[kPathSize] = "";
  // Read before closing, as the text goes with the field.
  GetControlText(line, text, sizeof text);
  CloseCommandLine(window, line);
  // The events delivered ran other code: the window may be gone.
  slot = FindFolderSlot(window);
  if (slot < 0 || text[0] == '\0') return kDone;
  std::string word, rest;
  const int32_t command = ParseFolderCommand(text, &word, &rest);
  CommandHistory& history = FolderState().history;
  // Tested before the line is added, since an empty history is the sign that no button has been
  // made. If the button fails, the command is neither kept nor run.
  if (history[0][0] == '\0' && !AddHistoryButton(slot, window, x, y, w, h, colour)) return kDone;
  AddToHistory(history, text);
  RunWord(command, word, rest, text, slot, window, x, y, h);
  return kDone;
}

// Unlike FolderDir this keeps the '!' and the pattern, which the directory changes must carry
// over.
std::string FolderTextOf(WindowHandle window) {
  char text[kPathSize] = "";
  GetWindowText(window, 0, text, sizeof text);
  return text;
}

// "!C:\WORK\*.BAK" gives "!", "C:\WORK\" and "*.BAK". The mark comes off first, or it would be
// taken as part of the directory; joining the three parts gives the text back.
FolderTextParts SplitFolderText(std::string_view text) {
  FolderTextParts parts;
  if (!text.empty() && text[0] == '!') {
    parts.mark = "!";
    text.remove_prefix(1);
  }
  char dir[kPathSize] = "", pattern[kPathSize] = "";
  GetSpecDirectory(dir, sizeof dir, text);
  GetFileNamePart(pattern, sizeof pattern, text);
  parts.dir = dir;
  parts.pattern = pattern;
  return parts;
}

std::optional<std::string> ParentFolderText(std::string_view text) {
  const FolderTextParts t = SplitFolderText(text);
  if (t.dir.empty() || IsRootDir(t.dir)) return std::nullopt;
  char parent[kPathSize] = "";
  // The final '\' is cut so that the last name counts as a file name: "C:\WORK\SUB\" is read as
  // "C:\WORK\SUB", whose directory part is "C:\WORK\".
  GetSpecDirectory(parent, sizeof parent, std::string_view(t.dir).substr(0, t.dir.size() - 1));
  return t.mark + parent + t.pattern;
}

std::optional<std::string> ChangeDirText(std::string_view text, std::string_view arg) {
  const FolderTextParts t = SplitFolderText(text);
  const std::string a(arg);
  if (a == "..") return ParentFolderText(text);
  std::string dir;
  // From "C:\WORK\*.*", "D:\X" gives "D:\X\*.*", "\" gives "C:\*.*", "\SUB" gives "C:\SUB\*.*" and
  // "SUB" gives "C:\WORK\SUB\*.*". The lone "\" is tested before other names that begin with '\',
  // which would double it.
  if (a.find(':') != std::string::npos)
    dir = EndsWithSeparator(a) ? a : a + "\\";
  else if (a == "\\")
    dir = t.dir.substr(0, 3);
  else if (!a.empty() && a[0] == '\\')
    dir = t.dir.substr(0, 2) + a + "\\";
  else
    dir = t.dir + a + "\\";
  return t.mark + dir + t.pattern;
}

std::optional<std::string> DriveFolderText(char letter, std::string_view text) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const FolderTextParts t = SplitFolderText(text);
  std::string dir = std::string(1, letter) + ":\\";
  char current[64];
  // A drive that is not ready has no current directory: its root makes the folder say so.
  if (dos::GetCurrentDir(static_cast<uint8_t>(letter - 'A' + 1), current) == dos::kOk) dir += current;
  // DOS gives the current directory without drive or outer separators: "DATA\OLD" on B becomes
  // "B:\DATA\OLD\". In a root it is empty and the '\' is already there.
  if (!EndsWithSeparator(dir)) dir += '\\';
  return t.mark + dir + t.pattern;
}

// The texts built here may grow to any length, so the limit is kept at this point. kPathSize
// counts the terminator; a text that does not fit is refused with a box, not cut, and the folder
// keeps its old one.
void SetFolderPathWhole(WindowHandle window, const std::string& text) {
  if (text.size() >= kPathSize) {
    ShowNoPathBox();
    return;
  }
  SetFolderPath(window, text.c_str());
}
