/*
 * Edits small three-line files that stand for something to open, and makes new directories for the
 * folder menu. OpenGroupWindow puts the menu's target folder into a fresh editor state, and
 * GroupFileProc passes the window's messages to the common EditorProc together with kGroupKind,
 * whose callbacks fill, paint, load and register. The callbacks share g_group, and those that read
 * or write files first ask FolderDir whether the folder window still stands. The menu reaches both
 * entry points through late calls, so InstallGroupFileCalls has to run first.
 */
#include "shell/group_files.h"

#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/window_hooks.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "shell/late_calls.h"
#include "shell/link_table.h"
#include "window/client_calls.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

constexpr size_t kBaseNameMax = 8;
constexpr size_t kShownDirMax = 31;

constexpr const char* kCaption = "グループファイル作成"_sj;
constexpr const char* kNewFolderCaption = "新規フォルダー作成"_sj;

// Controls of the editor, and where its folder window is kept.
constexpr uint8_t kNameBox = 1, kCommentField = 2, kIconBox = 3, kTargetField = 4;
constexpr uint8_t kRegisterButton = 5, kEndButton = 6;
// Control n has its handle at index n - 1, so the six controls take 0 to 5 and the folder takes 6.
// Index 7 must stay 0, which FolderStands checks.
constexpr size_t kFolderSlot = 6;

// The rows follow the control numbers 1 to 6; a row moved or inserted needs the constants above
// changed with it.
constexpr ControlPlace kGroupControls[] = {
    {CLS_COMBO_BOX, WS_VISIBLE, 128, 32, 144, 80, false, true},
    {CLS_EDIT_FIELD, WS_VISIBLE, 128, 64, 144, 16, false, false},
    {CLS_COMBO_BOX, WS_VISIBLE, 128, 96, 144, 80, false, true},
    {CLS_EDIT_FIELD, WS_VISIBLE, 128, 144, 144, 16, false, false},
    {CLS_BUTTON, WS_VISIBLE, 40, 32, 64, 16, true, false},
    {CLS_BUTTON, WS_VISIBLE, 200, 32, 64, 16, true, true},
};
EditorState g_group{};

WindowHandle Control(uint8_t n) { return g_group.slots[n - 1]; }
// The handle may outlive its window, so callers check it with FindFolderSlot before they use it.
WindowHandle Folder() { return g_group.slots[kFolderSlot]; }

// Queued, not sent, so that a callback still running can return before the window is destroyed.
void Close(WindowHandle self) { QueueMessage(self, MSG_DESTROY, 0, 0); }

// The folder's directory: false, with the editor closing, once that window is no folder any
// more; the group files it writes belong to that folder and nowhere else.
bool FolderDir(WindowHandle self, std::string* dir) {
  char text[kPathSize];
  if (FindFolderSlot(Folder()) >= 0 && GetFolderDir(Folder(), text, sizeof text) == kDone) {
    *dir = text;
    return true;
  }
  Close(self);
  return false;
}

void Fill(WindowHandle self) {
  std::string dir;
  if (!FolderDir(self, &dir)) return;
  for (uint8_t n : {kNameBox, kCommentField, kIconBox, kTargetField}) SetControlText(Control(n), "");
  AddControlString(Control(kRegisterButton), "登　録"_sj);
  AddControlString(Control(kEndButton), "終　了"_sj);
  FillGroupList(Control(kNameBox), dir.c_str());
  FillIconList(Control(kIconBox));
  ActivateWindow(Control(kNameBox));
  // The sends above reach other procedures: the window must still be this one.
  if (WindowLives(self, CLS_GROUP_FILE)) g_group.ready = 1;
}

// The chosen group file's three lines into the fields; one that does not open changes nothing.
void LoadChosen(WindowHandle self) {
  std::string dir;
  if (!FolderDir(self, &dir)) return;
  // Joined without a separator, so the folder's directory has to end in one: "A:\DOC\" and
  // "MEMO.PGP" give "A:\DOC\MEMO.PGP".
  const std::string path = dir + ControlTextOf(Control(kNameBox));
  // A path that leaves no room for its terminating NUL is treated like a file that does not open.
  const crt::Stream in = path.size() < kPathSize ? crt::Open(path, "rt") : crt::Stream::kNone;
  if (in == crt::Stream::kNone) return;
  // The lines after a failed read stay empty, so a short file clears their fields and no text of
  // the previous choice remains there.
  std::string lines[3];
  for (std::string& line : lines)
    if (!ReadTextLine(in, kGroupLineMax, &line)) break;
  crt::Close(in);
  SetControlText(Control(kCommentField), lines[0].c_str());
  SelectListItemByText(Control(kIconBox), lines[1].c_str());
  SetControlText(Control(kTargetField), lines[2].c_str());
}

void Register(WindowHandle self) {
  const std::string typed = ControlTextOf(Control(kNameBox));
  if (typed.empty()) {
    winsys::MessageBox("グループ作成"_sj, "ファイル名がありません"_sj, nullptr, 0, MB_OK);
    ActivateWindow(Control(kNameBox));
    return;
  }
  std::string dir;
  if (!FolderDir(self, &dir)) return;
  // The stored name, not the typed one, is written and later selected: "memo.txt" is registered
  // and shown as "MEMO.PGP".
  const std::string name = GroupFileName(typed);
  const std::string path = dir + name;
  const std::string bytes =
      GroupFileBytes(ControlTextOf(Control(kCommentField)), ControlTextOf(Control(kIconBox)), ControlTextOf(Control(kTargetField)));
  // A group file that cannot be made is simply not there.
  if (path.size() < kPathSize) ReplaceFileWhole(path, bytes.data(), static_cast<uint16_t>(bytes.size()));
  // Done even when the write failed, so that the folder window and the list show what the
  // directory really holds.
  RefreshFolder(Folder());
  FillGroupList(Control(kNameBox), dir.c_str());
  SelectListItemByText(Control(kNameBox), name.c_str());
}

void Paint(const MessageFrame& f, WindowHandle self) {
  const LParam rects = f.lparam;
  char dir[kPathSize] = "";
  // FolderDir is not used here because it would close the editor from within a paint; with the
  // folder gone the label is merely empty.
  if (FindFolderSlot(Folder()) >= 0) GetFolderDir(Folder(), dir, sizeof dir);
  PaintEditorLabel(self, f.a + 8, f.b + 16, "ディレクトリー"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 128, f.b + 16, std::string(CutSjis(dir, kShownDirMax)).c_str(), f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 32, "ファイル名"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 64, "注　釈"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 96, "アイコン"_sj, f.wparam, rects);
  PaintIconPreview(g_group, f.a, f.b);
  PaintEditorLabel(self, f.a + 8, f.b + 144, "対象ファイル名"_sj, f.wparam, rects);
}

void OnChosen(WindowHandle self, uint8_t from) {
  if (from == kNameBox) LoadChosen(self);
}

void OnClicked(WindowHandle self, uint8_t from) {
  if (from == kRegisterButton) Register(self);
  if (from == kEndButton) Close(self);
}

// After a restart the editor acts on the folder it was opened on, or on none.
bool FolderStands() { return FindFolderSlot(Folder()) >= 0 && g_group.slots[kFolderSlot + 1] == 0; }

const EditorKind kGroupKind{&g_group, CLS_GROUP_FILE, kGroupControls, kGroupStateName, kDropOnGroupFile,
                            kCommentField, Fill, Paint, Close, OnChosen, OnClicked, FolderStands};

}  // namespace

std::string GroupFileName(std::string_view name) {
  // Without a '.' find gives npos and the whole name is taken. "archive01.txt" becomes
  // "archive01", is cut to "archive0" and ends as "ARCHIVE0.PGP".
  const std::string_view base = name.substr(0, name.find('.'));
  std::string stored(CutSjis(base, kBaseNameMax));
  UpperCaseSjis(stored.data());
  return stored + ".PGP";
}

std::string GroupFileBytes(std::string_view comment, std::string_view icon, std::string_view target) {
  std::string bytes;
  // An empty field still gets its CR LF, so there are three line ends whatever the fields hold and
  // LoadChosen finds each value on its own line.
  for (const std::string_view line : {comment, icon, target}) (bytes += line) += "\r\n";
  return bytes;
}

int32_t FillGroupList(WindowHandle list, const char* directory) {
  return FillNameList(list, std::string(directory) + "*.PGP");
}

int32_t OpenGroupWindow() {
  const WindowHandle target = FolderState().menu_target;
  // The menu acts on its target; one that is gone opens nothing.
  if (FindFolderSlot(target) < 0) return kDone;
  EditorState fresh{};
  // Only the folder's index is set; the others start at 0, as FolderStands needs for index 7.
  fresh.slots[kFolderSlot] = target;
  OpenEditor(&g_group, fresh, CLS_GROUP_FILE, 128, 80, 304, 232, kCaption);
  return kDone;
}

int32_t GroupFileProc(MessageFrame f) { return EditorProc(kGroupKind, f); }

EditorState& GroupState() { return g_group; }

int32_t PromptNewFolder() {
  const WindowHandle target = FolderState().menu_target;
  char dir[kPathSize];
  if (FindFolderSlot(target) < 0 || GetFolderDir(target, dir, sizeof dir) != kDone) return ID_CANCEL;
  char name[kPathSize] = "";
  const int32_t answer =
      winsys::MessageBox(kNewFolderCaption, dir, name, sizeof name, MB_OK | MB_CANCEL | MB_INPUT);
  if (answer != ID_OK || name[0] == '\0') return answer;
  const std::string path = std::string(dir) + name;
  // The length is tested first, so a path that is too long gives the same message without reaching
  // DOS.
  if (path.size() >= kPathSize || FsMakeDir(path) != kDone)
    winsys::MessageBox(kNewFolderCaption, "ディレクトリが作成できませんでした。"_sj, nullptr, 0, MB_OK);
  // The boxes let events run: the folder may be gone.
  if (FindFolderSlot(target) >= 0) RefreshFolder(target);
  // This is the answer to the name box, so a directory that could not be made still returns ID_OK.
  return answer;
}

void InstallGroupFileCalls() {
  // Until these entries are set, CallLate answers kDone for both and nothing opens.
  SetLateCall(LateCall::kOpenGroupWindow, [](LParam) { return OpenGroupWindow(); });
  SetLateCall(LateCall::kPromptNewFolder, [](LParam) { return PromptNewFolder(); });
}
