/*
 * Keeps the table that links file and directory patterns to an icon and a program, and runs the
 * window in which the user edits it. The table holds rows of patterns whose links are slot numbers
 * in two shared name lists, so names are added, counted and blanked by slot while rows come and
 * go. The window is built on shared editor code: OpenEditor creates it, EditorProc receives its
 * messages and hands the parts that differ to the functions in an EditorKind, and one EditorState
 * holds the handles and focus history. Edits change the table in memory at once; only
 * WriteLinkTable puts them on disk. The state itself can be saved to a work file and is checked
 * against the living windows before it is taken back.
 */
#include "shell/associations.h"

#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/file_service.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "shell/folder_reading.h"
#include "shell/late_calls.h"
#include "window/client_calls.h"
#include "window/delivery.h"
#include "window/edit_field.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

constexpr uint8_t kFindAll = 0x37;
constexpr uint16_t kKeyEnter = 13, kKeyEsc = 27;
// The control every editor has at 3; its 4 takes a dropped program.
constexpr uint8_t kIconBox = 3, kProgramField = 4;
// Buffers for a caption are one byte larger, for the closing zero.
constexpr size_t kCaptionMax = 32;
// Item paths as folder windows answer them.
constexpr uint16_t kDroppedPathSize = 160;

constexpr const char* kCaption = "関連付け"_sj;
constexpr const char* kFileType = "ファイル"_sj;
constexpr const char* kDirectoryType = "ディレクトリー"_sj;
constexpr const char* kCatchAll = "*.*";
constexpr const char* kGroupPattern = "*.PGP";

// Controls of the association window.
constexpr uint8_t kTypeBox = 1, kPatternBox = 2;
constexpr uint8_t kRegisterButton = 5, kDeleteButton = 6, kSaveButton = 7, kEndButton = 8;

// The order is the numbering: CreateEditorControls gives entry i the number i + 1, so the
// constants above, kButtonCaptions and the check in RestoreEditorState depend on it. The first
// flag measures the vertical offset up from the window's bottom edge, the second has events
// delivered after the control is made.
constexpr ControlPlace kAssocControls[] = {
    // The type box's text changes only by a choice.
    {CLS_COMBO_BOX, kEditReadOnly | WS_VISIBLE, 128, 16, 144, 48, false, true},
    {CLS_COMBO_BOX, WS_VISIBLE, 128, 48, 144, 80, false, true},
    {CLS_COMBO_BOX, WS_VISIBLE, 128, 96, 144, 80, false, true},
    {CLS_EDIT_FIELD, WS_VISIBLE, 128, 144, 144, 16, false, true},
    {CLS_BUTTON, WS_VISIBLE, 16, 32, 64, 16, true, true},
    {CLS_BUTTON, WS_VISIBLE, 96, 32, 64, 16, true, true},
    {CLS_BUTTON, WS_VISIBLE, 176, 32, 64, 16, true, true},
    {CLS_BUTTON, WS_VISIBLE, 256, 32, 64, 16, true, true},
};
constexpr const char* kButtonCaptions[] = {"登　録"_sj, "削　除"_sj, "保　存"_sj, "終　了"_sj};

// The state of the one association window. Its first_word is 1 while the directory rows are shown
// and 0 for the file rows.
EditorState g_assoc{};

LinkTable& Table() { return CurrentLinkTable(); }

bool ValidIndex(uint8_t i) { return i < kLinkSlots; }

// The whole slot is zeroed first, so no tail of a longer old name stays behind and the text is
// terminated. The caller must have checked that the name is shorter than kLinkNameSize.
void SetName(char (&slot)[kLinkNameSize], const char* name) {
  std::memset(slot, 0, sizeof slot);
  std::memcpy(slot, name, std::strlen(name));
}

// Gives the slot of a name, storing it if it is new: an equal name is shared, then a blanked slot
// is reused, and only then does the list grow. With "A", "" and "C" and a count of 3, adding "C"
// gives 2, while adding "D" gives 1 and leaves the count at 3. A name that is too long, or a full
// list, gives -1.
int32_t AddName(char (&names)[kLinkSlots][kLinkNameSize], int16_t* count, const char* name) {
  if (std::strlen(name) >= kLinkNameSize) return -1;
  for (int i = 0; i < *count; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  for (int i = 0; i < *count; ++i) {
    if (names[i][0]) continue;
    SetName(names[i], name);
    return i;
  }
  if (*count >= kLinkSlots) return -1;
  SetName(names[*count], name);
  return (*count)++;
}

// Both kinds of rows are counted, because they share the name lists: a name unused by the file
// rows may still be needed by a directory row.
int16_t CountUsers(int i, uint8_t AssocRow::*field) {
  const LinkTable& t = Table();
  int16_t n = 0;
  for (int r = 0; r < t.dir_count; ++r) n += t.dir_rows[r].*field == i;
  for (int r = 0; r < t.file_count; ++r) n += t.file_rows[r].*field == i;
  return n;
}

WindowHandle SelfOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

// The control of number n (1 to 8), or 0.
WindowHandle Slot(const EditorState& state, uint8_t n) { return n >= 1 && n <= 8 ? state.slots[n - 1] : 0; }

// The control a notification or the focus names: a part of a combo box stands for the box.
WindowHandle ControlOf(const EditorState& state, WindowHandle part) {
  // The number alone is not enough, as another window can have a control with the same one; the
  // window slots must agree too. Otherwise the handle comes back as it was given.
  const WindowHandle slot = Slot(state, HandleNumber(part));
  return slot != 0 && HandleSlot(slot) == HandleSlot(part) ? slot : part;
}

void Box(const char* text) { winsys::MessageBox(kCaption, text, nullptr, 0, MB_OK); }

// The icon box's selected item, or "".
std::string SelectedIcon(const EditorState& state) {
  // The -1 values stand for no selection, so an answer that leaves them alone gives "". Rows are
  // 16 high: a second value of 32 names item 2.
  int16_t rect[4] = {-1, -1, -1, -1};
  const WindowHandle icons = Slot(state, kIconBox);
  SendMessage(icons, CTL_GET_SELECTION, 0, PtrToLParam(rect));
  char text[kItemTextSize] = "";
  if (rect[1] < 0 || GetListItemText(icons, static_cast<int16_t>(rect[1] / 16), text, sizeof text) != kDone) return "";
  return text;
}

// An empty name fails before a path is made from it.
bool LoadIcon(const std::string& name, IconImage* icon) {
  char path[kPathSize];
  return !name.empty() && MakeIconPath(path, sizeof path, name.c_str()) == kDone && GfxLoadIcon(path, icon) == 0;
}

std::string UpperCopy(std::string text) {
  UpperCaseSjis(text.data());
  return text;
}

// --- The association window -----------------------------------------------------------------

bool UsesDirectoryRows() { return g_assoc.first_word == 1; }
// A reference, so that inserting and deleting change the table's own count. It must be used with
// Rows() under the same first_word, or the count belongs to the other rows.
int16_t& RowCount() { return UsesDirectoryRows() ? Table().dir_count : Table().file_count; }
AssocRow* Rows() { return UsesDirectoryRows() ? Table().dir_rows : Table().file_rows; }

// Register and Delete both refuse these two patterns, so the window can neither change nor remove
// their rows.
bool IsCatchAll(const std::string& pattern) { return pattern == kCatchAll || pattern == kGroupPattern; }

// The modified flag goes too, or EditorFocusGained would take the emptied text for input and look
// it up in the list.
void ClearField(WindowHandle control) {
  SetControlText(control, "");
  SetControlModified(control, 0);
}

// The type box's text chosen again, which lists the rows anew.
void ReselectType() { SelectListItemByText(Slot(g_assoc, kTypeBox), ControlTextOf(Slot(g_assoc, kTypeBox)).c_str()); }

void OnTypeChosen() {
  ClearControl(Slot(g_assoc, kPatternBox));
  for (uint8_t n : {kPatternBox, kIconBox, kProgramField}) ClearField(Slot(g_assoc, n));
  // Set before Rows() and RowCount() are called, since both choose by it. Any text other than the
  // file type counts as directories.
  g_assoc.first_word = ControlTextOf(Slot(g_assoc, kTypeBox)) == kFileType ? 0 : 1;
  const AssocRow* rows = Rows();
  for (int i = 0; i < RowCount(); ++i) AddControlString(Slot(g_assoc, kPatternBox), rows[i].pattern);
}

// Both fields are emptied first, so a pattern without a row, or a row without a link, leaves them
// blank instead of showing the previous choice.
void OnPatternChosen() {
  ClearField(Slot(g_assoc, kIconBox));
  ClearField(Slot(g_assoc, kProgramField));
  uint8_t icon = kNoLink, program = kNoLink;
  if (FindAssocRow(ControlTextOf(Slot(g_assoc, kPatternBox)).c_str(), RowCount(), Rows(), &icon, &program) < 0) return;
  // The icon is selected in its list, not just written as text, because PaintIconPreview draws the
  // selected item.
  if (ValidIndex(icon)) SelectListItemByText(Slot(g_assoc, kIconBox), Table().icons[icon]);
  if (ValidIndex(program)) SetControlText(Slot(g_assoc, kProgramField), Table().apps[program]);
}

// Adds a row for the pattern or changes the one it has. The three texts are copied before anything
// else, since relisting at the end empties the fields they came from.
void Register() {
  const std::string pattern = ControlTextOf(Slot(g_assoc, kPatternBox));
  const std::string icon = ControlTextOf(Slot(g_assoc, kIconBox));
  const std::string program = ControlTextOf(Slot(g_assoc, kProgramField));
  // A longer name would be cut into another one.
  if (IsCatchAll(pattern) || pattern.size() >= kLinkNameSize || icon.size() >= kLinkNameSize ||
      program.size() >= kLinkNameSize) {
    Box("このファイル名は登録できません"_sj);
    return;
  }
  if (pattern.empty() || icon.empty()) {
    Box("必要な項目が入力されていません"_sj);
    // The focus goes to the first field that is missing, the pattern before the icon.
    ActivateWindow(Slot(g_assoc, pattern.empty() ? kPatternBox : kIconBox));
    return;
  }
  // Refers to the table's count, which InsertAssocRow raises in place.
  int16_t& count = RowCount();
  AssocRow* rows = Rows();
  uint8_t old_icon = kNoLink, old_program = kNoLink;
  int32_t r = FindAssocRow(pattern.c_str(), count, rows, &old_icon, &old_program);
  if (r >= 0) {
    // A name given up is no longer pointed at, so that a later name in its slot is not
    // taken for it.
    if (ValidIndex(old_icon) && CountIconUsers(old_icon) == 1) {
      // A count of 1 is this row itself, which still holds the old link. If another row uses slot
      // 4 as well, the count is 2 and the name stays. DeleteAssocRow removes its row first and so
      // tests for 0.
      FreeIconName(old_icon);
      rows[r].icon = kNoLink;
    }
    if (ValidIndex(old_program) && CountAppUsers(old_program) == 1) {
      FreeAppName(old_program);
      rows[r].program = kNoLink;
    }
  } else if (count >= kLinkSlots) {
    Box("これ以上の関連付けは出来ません　！！"_sj);
    return;
  } else {
    // A new row goes in at the front, ahead of the older ones; an existing row keeps its place.
    InsertAssocRow(0, &count, rows);
    r = 0;
  }
  SetName(rows[r].pattern, pattern.c_str());
  const int32_t icon_index = AddIconName(icon.c_str());
  rows[r].icon = icon_index < 0 ? kNoLink : static_cast<uint8_t>(icon_index);
  if (icon_index < 0) {
    Box("これ以上のアイコンは登録出来ません　！！"_sj);
    return;
  }
  // No program is allowed: kNoLink fits a byte and is never negative, so it passes the test below,
  // which catches only a failed AddAppName.
  const int32_t program_index = program.empty() ? kNoLink : AddAppName(program.c_str());
  rows[r].program = program_index < 0 ? kNoLink : static_cast<uint8_t>(program_index);
  if (program_index < 0) {
    Box("これ以上のアプリケーションは登録出来ません　！！"_sj);
    return;
  }
  // Choosing the type again empties the pattern box and refills it from the rows, so the pattern
  // can only be selected afterwards.
  ReselectType();
  SelectListItemByText(Slot(g_assoc, kPatternBox), pattern.c_str());
}

void Delete() {
  const std::string pattern = ControlTextOf(Slot(g_assoc, kPatternBox));
  if (IsCatchAll(pattern)) {
    Box("このファイル名は削除できません"_sj);
    return;
  }
  // A pattern without a row changes nothing here, but the list is still built anew.
  DeleteAssocRow(pattern.c_str(), &RowCount(), Rows());
  ReselectType();
}

// Runs on the queued EDITOR_FILL, once the controls exist. While ready is still 0 the focus
// handlers ignore the focus changes made here, so nothing is upper-cased or looked up during
// filling.
void Fill(WindowHandle self) {
  ClearControl(Slot(g_assoc, kPatternBox));
  const WindowHandle type = Slot(g_assoc, kTypeBox);
  ActivateWindow(type);
  AddControlString(type, kFileType);
  AddControlString(type, kDirectoryType);
  SelectListItemByText(type, kFileType);
  for (uint8_t i = 0; i < 4; ++i) AddControlString(Slot(g_assoc, kRegisterButton + i), kButtonCaptions[i]);
  FillIconList(Slot(g_assoc, kIconBox));
  ActivateWindow(Slot(g_assoc, kPatternBox));
  // The sends above reach other procedures: the window must still be this one.
  if (WindowLives(self, CLS_ASSOCIATION)) g_assoc.ready = 1;
}

// Reached by the end button and by Esc. Nothing is written to disk here; changes that were not
// saved stay in the table in memory. The destroy message is queued, so the window is still there
// when the calling procedure returns.
void Leave(WindowHandle self) {
  RefreshAllFolders();
  QueueMessage(self, MSG_DESTROY, 0, 0);
}

// The paint message brings the window's origin in a and b, and the count and address of the
// rectangles in wparam and lparam. The vertical offsets 16, 48, 96 and 144 are those of the first
// four entries in kAssocControls, so labels and fields line up only while both agree.
void Paint(const MessageFrame& f, WindowHandle self) {
  const LParam rects = f.lparam;
  PaintEditorLabel(self, f.a + 8, f.b + 16, "ファイルタイプ"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 48, "対象ファイル名"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 96, "アイコン"_sj, f.wparam, rects);
  PaintEditorLabel(self, f.a + 8, f.b + 144, "起動ｱﾌﾟﾘｹｰｼｮﾝ"_sj, f.wparam, rects);
  PaintIconPreview(g_assoc, f.a, f.b);
}

void OnClicked(WindowHandle self, uint8_t from) {
  switch (from) {
    case kRegisterButton:
      Register();
      break;
    case kDeleteButton:
      Delete();
      break;
    case kSaveButton:
      // WriteLinkTable shows its own message when it fails, so its answer is not needed.
      WriteLinkTable();
      break;
    case kEndButton:
      Leave(self);
      break;
  }
}

// The icon box does not come here: EditorProc answers its choices with a preview.
void OnChosen(WindowHandle, uint8_t from) {
  if (from == kTypeBox) OnTypeChosen();
  if (from == kPatternBox) OnPatternChosen();
}

// Esc is bound to the same Leave that the end button uses. The type box is the control whose text
// keeps its case, since OnTypeChosen compares it with kFileType; the last entry says that no
// further check follows a restore.
const EditorKind kAssocKind{&g_assoc, CLS_ASSOCIATION, kAssocControls, kLinkStateName, kDropOnAssociation,
                            kTypeBox, Fill, Paint, Leave, OnChosen, OnClicked, nullptr};

// Failures are not reported: a missing or short file is turned down by RestoreEditorState, which
// then starts with no editor open.
void SaveEditorState(const EditorKind& kind) {
  const int fd = CreateWorkFile(kind.work_file);
  if (fd < 0) return;
  uint8_t image[kEditorStateSize];
  EncodeEditorState(*kind.state, image);
  uint16_t put = 0;
  dos::Write(static_cast<uint16_t>(fd), image, sizeof image, &put);
  dos::Close(static_cast<uint16_t>(fd));
}

// Takes the saved state back only if it describes windows that exist now; otherwise every window
// of the class is destroyed and the state is emptied. The file is decoded into a separate copy, so
// the live state is not touched before the checks are done.
void RestoreEditorState(const EditorKind& kind) {
  const int16_t window_class = kind.window_class;
  uint8_t image[kEditorStateSize];
  uint16_t got = 0;
  const int fd = OpenWorkFileRead(kind.work_file);
  bool read = false;
  if (fd >= 0) {
    read = dos::Read(static_cast<uint16_t>(fd), image, sizeof image, &got) == dos::kOk && got == sizeof image;
    dos::Close(static_cast<uint16_t>(fd));
  }
  EditorState saved{};
  if (read) DecodeEditorState(image, &saved);
  // Both words are flags, so any other value marks the whole image as unusable.
  bool stands = read && (saved.open_count == 0 || saved.open_count == 1) && (saved.ready == 0 || saved.ready == 1);
  if (stands && saved.open_count == 1) {
    stands = WindowLives(saved.window, window_class);
    // The control that last lost the focus must be none or one of the controls checked below, as
    // EditorFocusGained sends messages to it.
    bool last_found = saved.last_lost == 0;
    for (size_t i = 0; stands && i < kind.controls.size(); ++i) {
      const WindowHandle h = saved.slots[i];
      // Class, window slot and number must all be what CreateEditorControls would have given, and
      // the control must still be found.
      stands = HandleClass(h) == kind.controls[i].class_id && HandleSlot(h) == HandleSlot(saved.window) &&
               HandleNumber(h) == i + 1 && FindControl(h) != nullptr;
      last_found = last_found || h == saved.last_lost;
    }
    stands = stands && last_found;
  }
  // A valid state that says closed comes here too, so that windows left over from before the
  // restore are removed.
  if (!stands || saved.open_count == 0) {
    DropEditor(window_class, kind.state);
    return;
  }
  *kind.state = saved;
  // The kind's own check runs after the state is in place and can still reject it.
  if (kind.restored && !kind.restored()) DropEditor(window_class, kind.state);
}

}  // namespace

// --- The table ------------------------------------------------------------------------------

int32_t FindAssocRow(const char* pattern, int16_t count, const AssocRow* rows, uint8_t* icon, uint8_t* program) {
  // The first exact match wins. Without one the outputs are left alone, which is why callers set
  // them to kNoLink beforehand.
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(rows[i].pattern, pattern) != 0) continue;
    *icon = rows[i].icon;
    *program = rows[i].program;
    return i;
  }
  return -1;
}

int16_t InsertAssocRow(int16_t index, int16_t* count, AssocRow* rows) {
  // Copies from the end, or each row would be overwritten before it moved. With 3 rows and index
  // 0, row 2 goes to 3, 1 to 2 and 0 to 1, and the count becomes 4. The caller must make sure that
  // there is room for one more.
  for (int i = *count; i > index; --i) rows[i] = rows[i - 1];
  rows[index] = AssocRow{{}, kNoLink, kNoLink};
  return ++*count;
}

void DeleteAssocRow(const char* pattern, int16_t* count, AssocRow* rows) {
  uint8_t icon = kNoLink, program = kNoLink;
  const int32_t r = FindAssocRow(pattern, *count, rows, &icon, &program);
  if (r < 0) return;
  for (int i = r; i + 1 < *count; ++i) rows[i] = rows[i + 1];
  rows[--*count] = AssocRow{};
  // The row is gone by now, so a count of 0 means that no other row needs the name. Testing before
  // the removal would still count the row itself.
  if (ValidIndex(icon) && CountIconUsers(icon) == 0) FreeIconName(icon);
  if (ValidIndex(program) && CountAppUsers(program) == 0) FreeAppName(program);
}

int32_t AddIconName(const char* name) { return AddName(Table().icons, &Table().icon_count, name); }
int32_t AddAppName(const char* name) { return AddName(Table().apps, &Table().app_count, name); }

// The slot is blanked and the others stay where they are, because rows hold slot numbers. The
// count is not lowered either; AddName fills the gap later.
void FreeIconName(int i) {
  if (i >= 0 && i < kLinkSlots) std::memset(Table().icons[i], 0, kLinkNameSize);
}
void FreeAppName(int i) {
  if (i >= 0 && i < kLinkSlots) std::memset(Table().apps[i], 0, kLinkNameSize);
}

int16_t CountIconUsers(int i) { return CountUsers(i, &AssocRow::icon); }
int16_t CountAppUsers(int i) { return CountUsers(i, &AssocRow::program); }

int32_t WriteLinkTable() {
  char path[kPathSize] = "";
  // The image leaves the reserved block after the file rows alone.
  uint8_t image[kLinkTableFileSize] = {};
  EncodeLinkTable(Table(), image, kLinkFileRowsInTableFile);
  // A missing setting, an empty path and a failed write all end in the same message. The tests run
  // in this order, so no write is tried without a path.
  if (ReadIniValue("FOLDER", "LINK_TABLE", path, sizeof path) != 0 || path[0] == '\0' ||
      ReplaceFileWhole(path, image, sizeof image) != 0) {
    winsys::MessageBox(kCopyErrorCaption, kCannotWriteFile, nullptr, 0, MB_OK);
    return kFailed;
  }
  return kDone;
}

int32_t FillIconList(WindowHandle list) {
  char dir[kPathSize];
  if (GetIconDir(dir, sizeof dir) != kDone) {
    ClearControl(list);
    return 0;
  }
  // The pattern is joined on directly, so the directory has to end in its separator.
  return FillNameList(list, std::string(dir) + "*.ICO");
}

int32_t FillNameList(WindowHandle list, const std::string& pattern) {
  // Empties the list, then adds each name that matches the pattern. The second argument of
  // DosFindFile is 0 for the first search and 1 to go on with it. Only names the list accepted are
  // counted, and a refused one does not stop the walk.
  ClearControl(list);
  uint8_t record[dos::kFindDataSize];
  int32_t n = 0;
  // Every find is walked to its end, so that it gives its slot back.
  for (int32_t found = DosFindFile(pattern, 0, kFindAll, record, sizeof record); found == 0;
       found = DosFindFile(pattern, 1, kFindAll, record, sizeof record))
    n += AddControlString(list, reinterpret_cast<const char*>(record + dos::kFindName)) == kDone;
  return n;
}

// --- What both editors share ----------------------------------------------------------------

std::string ControlTextOf(WindowHandle control) {
  char text[kItemTextSize] = "";
  GetControlText(control, text, sizeof text);
  return text;
}

// The layout is fixed: four leading fields in bytes 0 to 9, eight handles of 4 bytes from 10 to
// 41, and the last control at 42. DecodeEditorState uses the same offsets, so the two must change
// together.
void EncodeEditorState(const EditorState& state, uint8_t (&image)[kEditorStateSize]) {
  Put16(image, static_cast<uint16_t>(state.open_count));
  Put32(image + 2, static_cast<uint32_t>(state.window));
  Put16(image + 6, static_cast<uint16_t>(state.first_word));
  Put16(image + 8, static_cast<uint16_t>(state.ready));
  for (size_t i = 0; i < state.slots.size(); ++i) Put32(image + 10 + 4 * i, static_cast<uint32_t>(state.slots[i]));
  Put32(image + 42, static_cast<uint32_t>(state.last_lost));
}

// Values are taken as they stand; RestoreEditorState judges whether they make sense.
void DecodeEditorState(const uint8_t (&image)[kEditorStateSize], EditorState* state) {
  state->open_count = static_cast<int16_t>(Get16(image));
  state->window = static_cast<WindowHandle>(Get32(image + 2));
  state->first_word = static_cast<int16_t>(Get16(image + 6));
  state->ready = static_cast<int16_t>(Get16(image + 8));
  for (size_t i = 0; i < state->slots.size(); ++i) state->slots[i] = static_cast<WindowHandle>(Get32(image + 10 + 4 * i));
  state->last_lost = static_cast<WindowHandle>(Get32(image + 42));
}

// Goes through every window slot instead of trusting the state, which may have been rejected or
// name no window. The state is emptied last, after the destroy messages could have changed it.
void DropEditor(int16_t window_class, EditorState* state) {
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    const WindowHandle h = MakeWindowHandle(window_class, slot, 0);
    if (WindowLives(h, window_class)) DestroyWindow(h);
  }
  *state = EditorState{};
}

// Keeps each editor to a single window: one that is open is activated and its handle returned. The
// handle of a new one is put into the state by CreateEditorControls during creation, not here.
WindowHandle OpenEditor(EditorState* state, const EditorState& fresh, int16_t window_class, int16_t x, int16_t y,
                        int16_t w, int16_t h, const char* caption) {
  if (state->open_count != 0 && WindowLives(state->window, window_class)) {
    ActivateWindow(state->window);
    return state->window;
  }
  // A count that names no window (its window went some other way) starts over.
  *state = fresh;
  state->open_count = 1;
  const WindowHandle window = CreateWindow(window_class, 0, x, y, w, h, -1, 0, 0);
  if (window == kFailed) {
    *state = EditorState{};
    return kFailed;
  }
  // Delivers what creation queued, EDITOR_FILL among it, so the window is filled before it gets
  // its caption and is shown.
  while (DispatchNextEvent()) {
  }
  // The events delivered may have closed it.
  if (!WindowLives(window, window_class)) return kFailed;
  SetWindowText(window, 0, caption);
  ShowWindow(window);
  return window;
}

void CloseEditor(EditorState* state, WindowHandle self) {
  DestroyWindow(self);
  // The count is read after the window is destroyed and carried over the reset. It stops at 0, so
  // closing twice does not make it negative.
  const int16_t count = state->open_count > 0 ? static_cast<int16_t>(state->open_count - 1) : 0;
  *state = EditorState{};
  state->open_count = count;
}

bool CreateEditorControls(EditorState* state, const MessageFrame& f, std::span<const ControlPlace> places) {
  const WindowHandle self = SelfOf(f);
  // Stored before any control is made: EditorProc passes on most messages for a window that is not
  // the state's, and the events delivered below may already be for this one.
  state->window = self;
  for (size_t i = 0; i < places.size() && i < state->slots.size(); ++i) {
    const ControlPlace& p = places[i];
    // With a top of 100 and a height of 200, an offset of 32 gives 268 from the bottom and 132
    // from the top.
    const int16_t y = static_cast<int16_t>(p.from_bottom ? f.b + f.d - p.dy : f.b + p.dy);
    state->slots[i] = CreateWindow(p.class_id, p.style, static_cast<int16_t>(f.a + p.dx), y, p.w, p.h, f.e,
                                   static_cast<uint8_t>(i + 1), self);
    if (state->slots[i] == kFailed) return false;
    if (!p.drain) continue;
    while (DispatchNextEvent()) {
    }
    // Anything may have run meanwhile, this window's end included.
    if (!WindowLives(self, HandleClass(self))) return false;
  }
  return true;
}

// Enter goes from field 1 to 2, 3 and 4; from 4, from a button or from no control it goes to 1.
void FocusNextField(const EditorState& state) {
  const uint8_t n = HandleNumber(GetFocusControl(state.window));
  ActivateWindow(Slot(state, n >= 1 && n <= 3 ? static_cast<uint8_t>(n + 1) : 1));
}

void EditorFocusLost(EditorState* state, WindowHandle control, uint8_t keep_case) {
  if (!state->ready) return;
  control = ControlOf(*state, control);
  // Noted before the early return, so that leaving the field that keeps its case is remembered
  // too.
  state->last_lost = control;
  if (HandleNumber(control) == keep_case) return;
  SetControlText(control, UpperCopy(ControlTextOf(control)).c_str());
}

// Checks the field that was left once the focus arrives elsewhere; coming back to the same control
// does nothing.
void EditorFocusGained(const EditorState& state, WindowHandle control) {
  control = ControlOf(state, control);
  if (!state.ready || control == state.last_lost) return;
  // From here on the flag tells whether the text was changed during this stay.
  SetControlModified(control, 0);
  const WindowHandle last = state.last_lost;
  const uint8_t n = HandleNumber(last);
  // Only controls 1 to 3 have a list to look the text up in.
  if (last == 0 || n < 1 || n > 3 || !GetControlModified(last)) return;
  // An icon name that is not in the list is still previewed, and the preview reports a file that
  // cannot be loaded.
  if (SelectListItemByText(last, ControlTextOf(last).c_str()) < 0 && n == kIconBox)
    QueueMessage(state.window, EDITOR_PREVIEW, 0, 0);
}

// Only tests that the icon loads and marks its area for painting; PaintIconPreview does the
// drawing. An empty name passes without loading, so that the old picture is cleared.
void PreviewIcon(EditorState* state, int16_t x, int16_t y) {
  const WindowHandle icons = Slot(*state, kIconBox);
  const std::string name = ControlTextOf(icons);
  IconImage icon;
  if (!name.empty() && !LoadIcon(name, &icon)) {
    // The box takes the focus and gives it back: that return is no leaving of the field.
    state->last_lost = ControlOf(*state, GetFocusControl(state->window));
    char caption[kCaptionMax + 1] = "";
    GetWindowText(state->window, 0, caption, sizeof caption);
    winsys::MessageBox(caption, "ファイルが存在しません"_sj, nullptr, 0, 0);
    ActivateWindow(icons);
    // Marks the name as changed again, so that leaving the box checks it once more. It is queued
    // to arrive after the focus change, which can clear the flag.
    QueueMessage(icons, CTL_SET_MODIFIED, 1, 0);
    return;
  }
  InvalidateWindow(state->window, static_cast<int16_t>(x + 80), static_cast<int16_t>(y + 96), 32, 32);
}

// The position must match the area PreviewIcon invalidates. The icon covers 80 to 111 across, left
// of the box that begins at 128. With nothing selected, or an icon that does not load, nothing is
// drawn.
void PaintIconPreview(const EditorState& state, int16_t x, int16_t y) {
  IconImage icon;
  if (LoadIcon(SelectedIcon(state), &icon))
    GfxDrawIcon(state.window, static_cast<int16_t>(x + 80), static_cast<int16_t>(y + 96), &icon);
}

void PaintEditorLabel(WindowHandle window, int16_t x, int16_t y, const char* text, int count, LParam rects) {
  int16_t fg = 0, bg = 0;
  GetWindowColours(window, &fg, &bg);
  PaintText(window, x, y, text, static_cast<ColourCode>(fg), static_cast<ColourCode>(bg), count,
            LParamToPtr<const PixelRect>(rects));
}

// Uses only the first selected item of the folder. An icon goes to the icon box, a program to the
// program field, and other names are ignored.
int32_t HandleEditorDrop(EditorState* state, WindowHandle folder, int kind) {
  char path[kDroppedPathSize];
  char name[kPathSize];
  if (GetNextSelectedItem(folder, 0, path, sizeof path) < 0 || GetFileNamePart(name, sizeof name, path) != kDone)
    return kDone;
  if (MatchWildcard(name, "*.ICO") == 0) {
    char icon_dir[kPathSize], dir[kPathSize];
    GetSpecDirectory(dir, sizeof dir, path);
    if (GetIconDir(icon_dir, sizeof icon_dir) != kDone) return kDone;
    // Compared in upper case, since DOS paths that differ only in case name the same directory.
    if (UpperCopy(dir) != UpperCopy(icon_dir)) {
      char caption[kCaptionMax + 1] = "";
      GetWindowText(state->window, 0, caption, sizeof caption);
      const int32_t answer = winsys::MessageBox(caption, "規定ディレクトリーへコピーしますか"_sj, nullptr, 0, MB_YES | MB_NO);
      if (answer != ID_YES) return answer;
      // The copy says itself what failed.
      if (CopyFileKeepTime(std::string(icon_dir) + name, path) != kDone) return kDone;
      // The copy's box may have let anything run.
      if (!WindowLives(state->window, HandleClass(state->window))) return kDone;
      // The list is read again so that the copied file is in it and can be selected below.
      FillIconList(Slot(*state, kIconBox));
    }
    SelectListItemByText(Slot(*state, kIconBox), name);
    QueueMessage(state->window, EDITOR_PREVIEW, 0, 0);
    ActivateWindow(state->window);
    return kDone;
  }
  if (MatchWildcard(name, "*.EXE") == 0 || MatchWildcard(name, "*.COM") == 0 || MatchWildcard(name, "*.BAT") == 0) {
    // The association table gets the bare name, which has to fit its short slots; another editor
    // gets the whole path.
    SetControlText(Slot(*state, kProgramField), kind == kDropOnAssociation ? name : path);
    ActivateWindow(state->window);
  }
  return kDone;
}

int32_t EditorProc(const EditorKind& kind, const MessageFrame& f) {
  // Instance 0 is the class itself and not a window, so state is saved and restored here without a
  // window having to exist.
  if (f.instance == 0) {
    if (f.message == MSG_SAVE_STATE) SaveEditorState(kind);
    if (f.message == MSG_RESTORE_STATE) RestoreEditorState(kind);
    return f.message == MSG_CREATE || f.message == MSG_SAVE_STATE || f.message == MSG_RESTORE_STATE ? kDone : kPassOn;
  }
  EditorState& state = *kind.state;
  const WindowHandle self = SelfOf(f);
  // Creation comes before the state knows its window, and destruction must reach CloseEditor even
  // when the two differ; everything else is accepted from the state's window alone.
  if (f.message != MSG_CREATE && f.message != MSG_DESTROY && self != state.window) return kPassOn;
  const auto control = static_cast<WindowHandle>(f.lparam);
  const uint8_t from = HandleNumber(control);
  switch (f.message) {
    case MSG_CREATE:
      state.first_word = 0;
      state.ready = 0;
      if (!CreateEditorControls(&state, f, kind.controls)) return kFailed;
      // Queued, so that filling starts after the creation has been answered.
      QueueMessage(self, EDITOR_FILL, 0, 0);
      return kDone;
    case EDITOR_FILL:
      kind.fill(self);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      kind.paint(f, self);
      return kDone;
    case MSG_KEY:
      if (f.wparam == kKeyEnter) FocusNextField(state);
      if (f.wparam == kKeyEsc) kind.escape(self);
      return kDone;
    case MSG_DESTROY:
      CloseEditor(&state, self);
      return kDone;
    case MSG_MOUSE:
    case MSG_FOCUS:
      return kDone;
    case MSG_DROP_ITEMS:
      if (f.wparam == 1) HandleEditorDrop(&state, control, kind.drop_kind);
      return kDone;
    case CTL_SELECTION_CHANGED:
      if (from == kIconBox)
        QueueMessage(self, EDITOR_PREVIEW, 0, 0);
      else
        kind.chosen(self, from);
      return kDone;
    case EDITOR_PREVIEW:
      // The message's a and b are the window's origin, from which the icon's place is counted.
      PreviewIcon(&state, f.a, f.b);
      return kDone;
    case CTL_FOCUS_LOST:
      EditorFocusLost(&state, control, kind.keep_case);
      return kDone;
    case CTL_FOCUS_GAINED:
      EditorFocusGained(state, control);
      return kDone;
    case CTL_CLICKED:
      kind.clicked(self, from);
      return kDone;
    default:
      return kPassOn;
  }
}

// --- The association window -----------------------------------------------------------------

int32_t OpenAssocWindow() {
  // The menu acts on its target; one that is gone opens nothing.
  if (FindFolderSlot(FolderState().menu_target) < 0) return kDone;
  // The menu gets kDone even if the window could not be opened.
  OpenEditor(&g_assoc, EditorState{}, CLS_ASSOCIATION, 112, 80, 336, 232, kCaption);
  return kDone;
}

int32_t AssocProc(MessageFrame f) {
  // These two are answered for windows before the shared procedure sees them; for instance 0 they
  // still go through it.
  if (f.instance != 0 && (f.message == 0x4103 || f.message == 0x7002)) return kDone;
  return EditorProc(kAssocKind, f);
}

EditorState& AssocState() { return g_assoc; }

// Has to run before the menu can open the window, since the menu entry reaches it through this
// late call. The call's parameter is not used.
void InstallAssociationCalls() {
  SetLateCall(LateCall::kOpenAssocWindow, [](LParam) { return OpenAssocWindow(); });
}
