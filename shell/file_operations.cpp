/*
 * Turns a typed target into an existing directory and applies the mode in FileOps() to one item
 * text after another. For copy and move, PrepareTarget must succeed first, since the loop reads
 * the finished target from the shared state. Items are fetched by ascending number until the
 * source has no more. Nothing is rolled back: what was done before a stop stays done.
 */
#include "shell/file_operations.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/dust_bag.h"
#include "shell/file_copy.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "window/client_calls.h"
#include "window/window_ids.h"

namespace {

FileOpState g_state{kFileOpDelete, {}};

// Must equal the number under which the list dialog creates its target field.
constexpr uint8_t kTargetNumber = 5;
constexpr uint8_t kAllEntries = 0x37;

const char* TargetCaption() { return FileOps().mode == kFileOpMove ? "ファイル移動"_sj : "ファイル複写"_sj; }

// Answers 1, so PrepareTarget can show a message and fail in one statement.
int32_t Say(const char* text) {
  winsys::MessageBox(TargetCaption(), text, nullptr, 0, MB_OK);
  return 1;
}

bool IsRoot(const std::string& t) { return t.size() == 3 && t[1] == ':' && t[2] == '\\'; }

bool IsDirectory(const std::string& path) {
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  return dos::FindFirst(path, kAllEntries) == dos::kOk && (dta[dos::kFindAttr] & dos::kDirectory);
}

// "X:rest" without a '\' after the colon: X's current directory, '\' and rest.
bool PutInCurrentDir(std::string* t) {
  // Left as it is: a text without a drive, or one with a '\' right after the colon.
  if (t->size() < 2 || (*t)[1] != ':' || (t->size() > 2 && (*t)[2] == '\\')) return true;
  const char letter = (*t)[0];
  if (letter < 'A' || letter > 'Z') return true;
  char current[64];
  // DOS counts drives from A = 1 and gives the directory without its leading '\'. "C:WORK" with
  // current directory DOC becomes "C:\DOC\WORK"; in the root the text is empty and "C:\" needs no
  // second '\'.
  if (dos::GetCurrentDir(static_cast<uint8_t>(letter - 'A' + 1), current) != dos::kOk) return false;
  std::string out = std::string(1, letter) + ":\\" + current;
  if (out.back() != '\\') out += '\\';
  *t = out + t->substr(2);
  return true;
}

// With the copy buffer taken around it.
int32_t CopyWithBuffer(const char* target, const char* source) {
  AllocCopyBuffer();
  const int32_t answer = CopyTree(target, source, 1);
  FreeCopyBuffer();
  return answer;
}

int32_t DustCall(LateCall id, const std::string& to, const std::string& from) {
  // Holds only pointers into the two strings, which stay alive until CallLate returns.
  DustCopy copy{to.c_str(), from.c_str()};
  AllocCopyBuffer();
  const int32_t answer = CallLate(id, PtrToLParam(&copy));
  FreeCopyBuffer();
  return answer;
}

// One item of the dust modes: false ends the operation. The name record runs over the whole
// operation, so that its entries take ascending names.
bool ToDust(const char* source, DustEntryName* name) {
  if (CallLate(LateCall::kMakeDustEntryName, PtrToLParam(name)) != 0) return false;
  const std::string entry = name->path;
  // Copied first and deleted second, so a failed copy leaves the source where it was.
  if (DustCall(LateCall::kCopyFileToDust, entry, source) != 0) return false;
  if (dos::Delete(source) != dos::kOk) {
    // The bag never holds a copy of a file that is still in its place.
    dos::Delete(entry);
    return false;
  }
  return true;
}

void FromDust(const char* text) {
  // Split at the first comma: "N,A:\X.TXT" restores the file N of the dust directory to A:\X.TXT.
  // A text without a comma is skipped.
  const char* comma = std::strchr(text, ',');
  if (!comma) return;
  const std::string entry = std::string(FileOps().target) + std::string(text, comma);
  // The entry leaves the bag only after the copy back succeeded.
  if (DustCall(LateCall::kCopyFileFromDust, comma + 1, entry) == 0) dos::Delete(entry);
}

}  // namespace

FileOpState& FileOps() { return g_state; }

int32_t PrepareTarget(const char* typed) {
  char upper[kPathSize];
  if (CopyPath(upper, sizeof upper, typed ? typed : "") != 0) return Say("ディレクトリが作成できませんでした。"_sj);
  // Comes before PutInCurrentDir, which accepts only the letters A to Z as drives.
  UpperCaseSjis(upper);
  std::string t = upper;
  if (t.empty())
    return Say(FileOps().mode == kFileOpMove ? "移動先パスを入力してください"_sj : "コピー先パスを入力してください"_sj);
  if (!PutInCurrentDir(&t)) return Say("ディレクトリが作成できませんでした。"_sj);
  // A root has no directory entry of its own that FindFirst could report, so it is neither looked
  // up nor created.
  if (!IsRoot(t)) {
    // In Shift-JIS the second byte of a character can equal '\'. FindLastSeparator tells a real
    // separator at the end from such a byte.
    if (t.size() > 1 && t.back() == '\\' && FindLastSeparator(t, false) == t.size() - 1) t.pop_back();
    if (!IsDirectory(t)) {
      if (winsys::MessageBox(TargetCaption(), "ディレクトリが存在しません、作成しますか"_sj, nullptr, 0,
                             MB_YES | MB_NO) != ID_YES)
        return 1;
      if (dos::MakeDir(t) != dos::kOk) return Say("ディレクトリが作成できませんでした。"_sj);
    }
  }
  if (t.back() != '\\' || FindLastSeparator(t, false) != t.size() - 1) t += '\\';
  // Written last, so every earlier failure or a No leaves the stored target unchanged.
  if (CopyPath(FileOps().target, sizeof FileOps().target, t) != 0) return Say("ディレクトリが作成できませんでした。"_sj);
  return 0;
}

int32_t RunOperationOverItems(const OpItemSource& items) {
  const char* target = FileOps().target;
  DustEntryName dust_name{};
  char text[kOpItemTextSize];
  for (int n = 0; items(n, text, sizeof text); ++n) {
    switch (FileOps().mode) {
      case kFileOpDelete:
        DeleteTree(text, 1);
        break;
      case kFileOpCopy:
        if (CopyWithBuffer(target, text) != 0) return 1;
        // 1 keeps the dialog open after a failed copy.
        break;
      case kFileOpToDust:
        // A failure ends the run with 0, so the dialog closes; items already in the bag stay
        // there.
        if (!ToDust(text, &dust_name)) return 0;
        break;
      case kFileOpFromDust:
        FromDust(text);
        break;
      case kFileOpMove:
        // The source is deleted only after its copy succeeded.
        if (CopyWithBuffer(target, text) != 0) return 1;
        DeleteTree(text, 1);
        break;
      default:
        return 0;
    }
  }
  return 0;
}

int32_t RunFileOperation(WindowHandle dialog, WindowHandle list) {
  const int16_t mode = FileOps().mode;
  if (mode == kFileOpCopy || mode == kFileOpMove) {
    const WindowHandle field = FindControlByNumber(dialog, kTargetNumber);
    char typed[kPathSize];
    GetControlText(field, typed, sizeof typed);
    if (PrepareTarget(typed) != 0) {
      ActivateWindow(field);
      return 1;
    }
  }
  // Reads the list box row by row, so entries the user took out are not touched.
  return RunOperationOverItems([list](int n, char* buffer, uint16_t capacity) {
    return GetListItemText(list, static_cast<int16_t>(n), buffer, capacity) == kDone;
  });
}

int32_t RemoveMarkedEntry(WindowHandle list) {
  // Stays -1 when no row is reported, which counts as no selection.
  int16_t row = -1;
  GetSelectedRow(list, &row);
  if (row < 0) return 0;
  SendMessage(list, CTL_DELETE_STRING, static_cast<uint16_t>(row), 0);
  int16_t count = 0;
  SendMessage(list, CTL_GET_ITEM_COUNT, 0, PtrToLParam(&count));
  return count;
}
