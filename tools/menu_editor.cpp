/*
 * Runs a window that edits the user menus, their items and the named sets of menus, with its state
 * in the window's control block. MenuEditorProc handles creation first, then TOOL_BUILD, which
 * loads the settings and makes the controls, then TOOL_SHOW. List selections go through
 * MenuEditorSelect and clicks through MenuEditorCommand; both act on the tables that Model locks.
 * Edits change those tables and raise the modified flag; SaveSet and Apply write them out. The
 * settings files are read through one cache, so each LoadIniFile is followed by FreeIniFile.
 */
#include "tools/menu_editor.h"

#include <cstring>
#include <string>

#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/sjis.h"
#include "shell/folder_reading.h"
#include "tools/key_names.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "＜メニュー編集＞"_sj;
constexpr const char* kOpenFailed = "オープン出来ません。"_sj;
constexpr const char* kErrors[] = {
    "修復不可能なエラーが発生しました。"_sj, "指定グループを読み込めませんでした。"_sj, "項目追加ができませんでした。"_sj,
    "グループ追加ができませんでした。"_sj, "データ保存ができませんでした。"_sj,
};
// The value is the index into kErrors, so both must keep the same order: kItemAdd is 2 and picks
// the third text.
enum ErrorKind { kFatal, kSetLoad, kItemAdd, kSetAdd, kSaveFailed };
// Room for 128 bytes of text and the closing zero. FieldText reads into an array of the same size
// as the buffers handed to the fields.
constexpr uint16_t kEditBufferSize = 129;
constexpr uint8_t kEditFields[3] = {kItemNameField, kSetNameField, kCommandField};
// In the order of kEditFields, because BuildControls walks both with one index. Each maximum is
// one below the size of its text, which leaves the byte for the closing zero.
constexpr uint16_t kEditMaxima[3] = {kItemNameSize - 1, kSetNameSize - 1, kItemCommandSize - 1};

using Data = LockedBlock<MenuEditorData>;

void MenuEditorError(int kind) { MessageBox(kCaption, kErrors[kind], nullptr, 0, MB_OK); }

// The handle is worked out from the parent, the number and the class, not looked up. A number that
// matches no test counts as a list box, so a new control of another class needs its own line here.
WindowHandle Control(WindowHandle self, uint8_t n) {
  int16_t cls = CLS_LIST_BOX;
  if (n == kMenuNameLabel || n == kShortcutLabel) cls = CLS_LABEL;
  if (n == kItemNameField || n == kSetNameField || n == kCommandField) cls = CLS_EDIT_FIELD;
  if (n >= kUpdateButton && n <= kMenuCancelButton) cls = CLS_BUTTON;
  if (n == kShiftBox || n == kCtrlBox) cls = CLS_CHECK_BOX;
  return MakeControlHandle(self, n, cls);
}

std::string FieldText(WindowHandle self, uint8_t n) {
  char text[kEditBufferSize] = "";
  GetControlText(Control(self, n), text, sizeof text);
  return text;
}

// Rows are 16 pixels high: row 3 is marked by a rectangle that starts at y 48.
void SelectRow(WindowHandle list, int row) { SetSelectionRect(list, 0, static_cast<int16_t>(row * 16), 0, 16); }

void FillList(WindowHandle list, const std::vector<std::string>& rows) {
  ClearControl(list);
  for (const std::string& row : rows) AddControlString(list, row.c_str());
  InvalidateWindow(list, 0, 0, 0, 0);
}

// The menu table and the set list locked together while this lives.
class Model {
 public:
  // Either lock may fail. The object then tests false and the destructor releases only the lock
  // that was taken. sets() and entry() dereference without a check, so callers test the object
  // first.
  explicit Model(const MenuEditorData& d) : menus_(d.menus), sets_(d.sets) {
    table_ = LockHandleAs<TopMenu>(menus_);
    set_list_ = LockHandleAs<TopMenu>(sets_);
  }
  ~Model() {
    if (table_) UnlockHandle(menus_);
    if (set_list_) UnlockHandle(sets_);
  }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  explicit operator bool() const { return table_ && set_list_; }
  TopMenu* table() const { return table_; }
  TopMenu& sets() const { return *set_list_; }
  // This row of the menu table is no menu: its single item carries the name of the chosen set,
  // which BuildControls reads back to mark the row in the set list.
  TopMenu& entry() const { return table_[kSetEntryRow]; }

 private:
  MemHandle menus_, sets_;
  TopMenu* table_ = nullptr;
  TopMenu* set_list_ = nullptr;
};

std::vector<std::string> MenuNames(const TopMenu* table) {
  std::vector<std::string> names;
  for (int i = 0; i < kUserMenuCount; ++i) names.emplace_back(table[i].name);
  return names;
}

// The row of the set name in the set list, or -1.
int SetRow(const TopMenu& sets, std::string_view name) {
  // The result is a position in ListedItemNames, the same sequence that fills the set list box, so
  // it serves as a row of the control too.
  const std::vector<std::string> names = ListedItemNames(sets);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// The row "なし", or 0 when the list has none.
int NoSetRow(const TopMenu& sets) { return std::max(SetRow(sets, NoSetName()), 0); }

// The shortcut is kept twice, in the label for display and in the block, where ChangeItem takes it
// from. Clearing the array and copying one byte less than its size keeps it zero-terminated;
// longer text is cut.
void SetShortcut(WindowHandle self, const std::string& text) {
  if (Data d(self); d) {
    std::memset(d->shortcut, 0, sizeof d->shortcut);
    std::strncpy(d->shortcut, text.c_str(), sizeof d->shortcut - 1);
  }
  SetControlText(Control(self, kShortcutLabel), text.c_str());
}

// Rows and check boxes are both set from the mode, so they agree whether the change came from a
// click or from selecting an item. Mode 3 ticks both boxes.
void ShowKeyRows(WindowHandle self, uint8_t mode) {
  FillList(Control(self, kKeyList), MenuKeyRows(mode));
  const int16_t shift = mode & kKeyShift ? 1 : 0, ctrl = mode & kKeyCtrl ? 1 : 0;
  SendMessage(Control(self, kShiftBox), CTL_SET_SELECTION, 0, PtrToLParam(&shift));
  SendMessage(Control(self, kCtrlBox), CTL_SET_SELECTION, 0, PtrToLParam(&ctrl));
}

void ClearItemView(WindowHandle self) {
  for (const uint8_t n : {kItemNameField, kCommandField}) SetControlText(Control(self, n), "");
  SetShortcut(self, "");
}

// The menu table is read again from NAVORA.INI: 0, or -1.
int32_t ReloadWinMenu(WindowHandle self) {
  int sections = 0;
  int32_t answer = -1;
  if (LoadIniFile(kIniFileName, &sections) == 0) {
    Data d(self);
    Model m(*d);
    answer = d && m ? LoadMenuSection(kMenuSectionName, m.table(), true, &d->modified) : -1;
  }
  FreeIniFile();
  return answer;
}

// Everything pending is delivered before the editor goes on; its window or block may be gone.
bool LoadModel(WindowHandle self, bool* box) {
  // Two files are read in turn: the menus from the main settings file, then the set names from the
  // sets file. The first must be out of the cache before the second is loaded.
  int sections = 0;
  *box = false;
  if (LoadIniFile(kIniFileName, &sections) != 0) {
    FreeIniFile();
    return false;
  }
  *box = true;
  // Past this point no box has been shown for a failure, so box is true and Build shows one
  // itself. The answer stays -1 when the block or a table cannot be locked.
  int32_t answer = -1;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (d && m) answer = LoadMenuSection(kMenuSectionName, m.table(), true, &d->modified);
  }
  FreeIniFile();
  if (answer != 0) return false;
  // menuedit.ini is made with the empty set when it is missing.
  const bool loaded = LoadIniFile(kSetsFileName, &sections) == 0;
  Data d(self);
  Model m(d ? *d : MenuEditorData{});
  if (!d || !m) answer = -1;
  else if (loaded) answer = LoadMenuSetNames(m.sets());
  else {
    answer = SetSingleItem(m.sets(), NoSetName(), "NULL");
    std::memcpy(m.sets().name, SetEntryName(), std::strlen(SetEntryName()) + 1);
    WriteIniSection(NoSetName(), nullptr, 0, kIniReplace);
  }
  FreeIniFile();
  return answer == 0;
}

// Positions are offsets from the window's corner in the message frame. kBroken asks Build to
// destroy the window, kGone says that it no longer exists.
ToolBuilt BuildControls(const MessageFrame& f, WindowHandle self) {
  const int16_t x = f.a, y = f.b, c = f.e;
  struct Row {
    int16_t cls;
    uint8_t number;
    int16_t dx, dy, w, h, colour;
    const char* caption;
  };
  const Row rows[] = {
      {CLS_LABEL, kMenuNameLabel, 24, 32, 152, 16, 0x39, nullptr},
      {CLS_LABEL, kShortcutLabel, 24, 224, 208, 16, 0x39, nullptr},
      {CLS_EDIT_FIELD, kItemNameField, 200, 32, 320, 16, 0x39, nullptr},
      {CLS_EDIT_FIELD, kSetNameField, 336, 224, 184, 16, 0x39, nullptr},
      {CLS_EDIT_FIELD, kCommandField, 24, 176, 448, 16, 0x3B, nullptr},
      {CLS_LIST_BOX, kMenuList, 24, 48, 152, 96, 0x3D, nullptr},
      {CLS_LIST_BOX, kItemList, 200, 48, 320, 96, 0x3D, nullptr},
      {CLS_LIST_BOX, kSetList, 336, 240, 184, 80, 0x3D, nullptr},
      {CLS_LIST_BOX, kKeyList, 24, 240, 208, 80, 0x3D, nullptr},
      {CLS_BUTTON, kUpdateButton, 544, 64, 56, 16, 0x3F, "更 新"_sj},
      {CLS_BUTTON, kAddButton, 544, 96, 56, 16, 0x3F, "追 加"_sj},
      {CLS_BUTTON, kDeleteButton, 544, 128, 56, 16, 0x3F, "削 除"_sj},
      {CLS_BUTTON, kSaveSetButton, 544, 256, 56, 16, 0x3F, "保 存"_sj},
      {CLS_BUTTON, kDeleteSetButton, 544, 288, 56, 16, 0x3F, "削 除"_sj},
      {CLS_BUTTON, kMenuApplyButton, 24, 352, 56, 16, 0x3F, "実 行"_sj},
      {CLS_CHECK_BOX, kShiftBox, 32, 320, 64, 16, c, "Shift"},
      {CLS_CHECK_BOX, kCtrlBox, 104, 320, 56, 16, c, "Ctrl"},
  };
  for (const Row& r : rows) {
    const WindowHandle control = CreateWindow(r.cls, WS_VISIBLE, static_cast<int16_t>(x + r.dx),
                                              static_cast<int16_t>(y + r.dy), r.w, r.h, r.colour, r.number, self);
    if (control == kFailed) return ToolBuilt::kBroken;
    if (r.caption && AddControlString(control, r.caption) == kFailed) return ToolBuilt::kBroken;
    if (r.number == kKeyList) FillList(control, MenuKeyRows(0));
    // Messages delivered here can destroy the window, so its class and its block are both tested
    // before the next control is made. On kGone nothing more may be done with the handle.
    if (r.cls == CLS_LIST_BOX && r.number != kKeyList &&
        (!DrainAndStillLives(self, CLS_TOOL_MENU_EDITOR) || !Data(self)))
      return ToolBuilt::kGone;
  }
  for (int i = 0; i < 3; ++i) {
    const MemHandle buffer = AllocHandle(kEditBufferSize, 0);
    const WindowHandle field = Control(self, kEditFields[i]);
    // Until the field accepts the buffer it belongs to this loop, which frees it on failure. Its
    // handle goes into the block only after that.
    if (buffer == kNoHandle || SendMessage(field, CTL_SET_BUFFER, 0, buffer) != kDone) {
      FreeHandle(buffer);
      return ToolBuilt::kBroken;
    }
    uint16_t maximum = kEditMaxima[i];
    SendMessage(field, CTL_SET_MAX_LENGTH, 0, PtrToLParam(&maximum));
    if (Data d(self); d) d->edit_buffers[i] = buffer;
  }
  std::vector<std::string> menu_names, set_names;
  std::string current;
  int set_row = 0;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m) return ToolBuilt::kBroken;
    menu_names = MenuNames(m.table());
    set_names = ListedItemNames(m.sets());
    TopMenu& entry = m.entry();
    // The entry is used only when it has exactly one item and that name is still in the set list.
    // Otherwise the choice falls back to "なし" and the entry is rewritten, so the table and the
    // marked row agree.
    set_row = entry.count == 1 ? SetRow(m.sets(), FirstItemName(entry)) : -1;
    if (set_row < 0) {
      set_row = NoSetRow(m.sets());
      if (SetSingleItem(entry, NoSetName(), "") != 0) return ToolBuilt::kBroken;
    }
    // Copied while the table is locked, because the controls are filled after the lock is
    // released.
    current = FirstItemName(entry);
    d->sel_set = static_cast<int16_t>(set_row);
  }
  FillList(Control(self, kMenuList), menu_names);
  FillList(Control(self, kSetList), set_names);
  SelectRow(Control(self, kSetList), set_row);
  SetControlText(Control(self, kSetNameField), current.c_str());
  const WindowHandle cancel =
      CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(x + 104), static_cast<int16_t>(y + 352), 56, 16, 0x3F,
                   kMenuCancelButton, self);
  if (cancel == kFailed || AddControlString(cancel, "取 消"_sj) == kFailed) return ToolBuilt::kBroken;
  return ToolBuilt::kBuilt;
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  bool box = false;
  if (!LoadModel(self, &box)) {
    // A settings file that did not load has shown its own box already.
    if (box)
      FailToolBuild(self, kCaption, kOpenFailed);
    else
      QueueMessage(self, MSG_DESTROY, 0, 0);
    return kFailed;
  }
  switch (BuildControls(f, self)) {
    case ToolBuilt::kBuilt:
      QueueMessage(self, TOOL_SHOW, 0, 0);
      return kDone;
    // The window was destroyed during the build, so no further message is queued for it.
    case ToolBuilt::kGone:
      return kDone;
    case ToolBuilt::kBroken:
      break;
  }
  // What was built so far is taken down by MSG_DESTROY, which also frees the tables.
  QueueMessage(self, MSG_DESTROY, 0, 0);
  return kFailed;
}

void SelectMenu(WindowHandle self, int row) {
  std::vector<std::string> items;
  std::string name;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    // The table has rows beyond the user menus, among them the set entry, and these must not be
    // selected as menus.
    if (!d || !m || row >= kUserMenuCount) return;
    d->sel_menu = static_cast<int16_t>(row);
    // The item and key rows belonged to the former menu. With -1, Update and Delete do nothing
    // until an item of the new menu is selected.
    d->sel_item = d->sel_key = -1;
    name = m.table()[row].name;
    items = ListedItemNames(m.table()[row]);
  }
  SetControlText(Control(self, kMenuNameLabel), name.c_str());
  FillList(Control(self, kItemList), items);
  ClearItemView(self);
}

// "Shift+Ctrl" is tested first because such a text also starts with "Shift". The result uses the
// bits kKeyShift and kKeyCtrl, so "Ctrl+A" gives 2; text with neither prefix, such as "Grph+A",
// gives 0.
uint8_t ModeOf(std::string_view shortcut) {
  if (shortcut.starts_with("Shift+Ctrl")) return 3;
  if (shortcut.starts_with("Shift")) return 1;
  if (shortcut.starts_with("Ctrl")) return 2;
  return 0;
}

// The item is copied out and unlocked before any control is touched, since SetShortcut locks the
// control block again for itself.
void SelectItem(WindowHandle self, int row) {
  MenuEditItem item{};
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m || d->sel_menu < 0) return;
    const MemHandle h = FindMenuEditItem(m.table()[d->sel_menu], row);
    const MenuEditItem* found = h == kNoHandle ? nullptr : LockHandleAs<MenuEditItem>(h);
    if (!found) return;
    item = *found;
    UnlockHandle(h);
    d->sel_item = static_cast<int16_t>(row);
    d->mode = ModeOf(item.shortcut);
  }
  SetControlText(Control(self, kItemNameField), item.name);
  SetControlText(Control(self, kCommandField), item.command);
  SetShortcut(self, item.shortcut);
  ShowKeyRows(self, ModeOf(item.shortcut));
  const std::vector<std::string> keys = MenuKeyRows(ModeOf(item.shortcut));
  // Stays -1 when no row of the mode has exactly this text, as with an empty shortcut. The key
  // list then gets no marked row.
  int16_t key = -1;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == item.shortcut) key = static_cast<int16_t>(i);
  if (key >= 0) SelectRow(Control(self, kKeyList), key);
  if (Data d(self); d) d->sel_key = key;
}

// The choice goes into the entry first, then the set's section replaces the menus in the table.
// "なし" loads nothing and leaves the menus as they are, but still counts as a change.
void SelectSet(WindowHandle self, int row) {
  std::string name;
  bool load = false;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    const std::vector<std::string> names = m ? ListedItemNames(m.sets()) : std::vector<std::string>{};
    if (!d || !m || row < 0 || row >= static_cast<int>(names.size())) return;
    d->sel_set = static_cast<int16_t>(row);
    name = names[static_cast<size_t>(row)];
    SetSingleItem(m.entry(), name, "");
    load = name != NoSetName();
  }
  SetControlText(Control(self, kSetNameField), name.c_str());
  if (load) {
    int sections = 0;
    int32_t answer = LoadIniFile(kSetsFileName, &sections);
    if (answer == 0) {
      Data d(self);
      Model m(d ? *d : MenuEditorData{});
      if (d && m) {
        // The old items are released before the section is read into the same rows.
        for (int i = 0; i < kUserMenuCount; ++i) FreeMenuItems(m.table()[i]);
        answer = LoadMenuSection(name, m.table(), false, &d->modified);
      }
    }
    FreeIniFile();
    if (answer != 0) {
      crt::Printf("Error Load MenuEdit.ini\n");
      MenuEditorError(kSetLoad);
      // The old items are already freed, so a failed load cannot simply be undone: the menus are
      // read again from the main settings file. If that fails too, there is nothing left to edit
      // and the window closes.
      if (ReloadWinMenu(self) != 0) {
        crt::Printf("%s\n", "Error 回復不可能"_sj);
        MenuEditorError(kFatal);
        QueueMessage(self, MSG_DESTROY, 0, 0);
        return;
      }
    }
  }
  std::vector<std::string> menu_names;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m) return;
    // The rows selected before may not exist in the new menus, so all three selections are
    // dropped.
    d->sel_menu = d->sel_item = d->sel_key = -1;
    d->modified = 1;
    menu_names = MenuNames(m.table());
  }
  // The menus shown are those of the set now in the table.
  FillList(Control(self, kMenuList), menu_names);
  SetControlText(Control(self, kMenuNameLabel), "");
  ClearItemView(self);
  FillList(Control(self, kItemList), {});
}

void SelectKey(WindowHandle self, int row) {
  uint8_t mode = 0;
  if (Data d(self); d) {
    d->sel_key = static_cast<int16_t>(row);
    mode = d->mode;
  }
  // Built by the same function and mode as the rows in the list, so the row number finds the same
  // text: mode 1 and row 0 give "Shift+F1".
  const std::vector<std::string> keys = MenuKeyRows(mode);
  if (row >= 0 && row < static_cast<int>(keys.size())) SetShortcut(self, keys[static_cast<size_t>(row)]);
}

int32_t MenuEditorSelect(WindowHandle self, uint8_t list) {
  int16_t row = -1;
  GetSelectedRow(Control(self, list), &row);
  int16_t stored = -2;
  if (Data d(self); d) {
    // The number of the list decides which stored selection is compared; any other number falls
    // through to the key row.
    stored = list == kMenuList ? d->sel_menu : list == kItemList ? d->sel_item : list == kSetList ? d->sel_set : d->sel_key;
  } else {
    return kDone;
  }
  // A click on the row already selected changes nothing. For the item list this keeps text typed
  // into the fields, which SelectItem would overwrite.
  if (row < 0 || row == stored) return kDone;
  if (list == kMenuList) SelectMenu(self, row);
  if (list == kItemList) SelectItem(self, row);
  if (list == kSetList) SelectSet(self, row);
  if (list == kKeyList) SelectKey(self, row);
  return kDone;
}

// The fields are read before the block is locked. The table is changed first and the list box
// follows only on success, so their rows stay in step.
void ChangeItem(WindowHandle self, uint8_t button) {
  const std::string name = FieldText(self, kItemNameField), command = FieldText(self, kCommandField);
  WindowHandle list = Control(self, kItemList);
  int shown = -1;
  bool refused = false;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m) return;
    const std::string shortcut = d->shortcut;
    const ItemFields fields{name, command, shortcut};
    const int sel = d->sel_item;
    TopMenu* menu = d->sel_menu >= 0 ? &m.table()[d->sel_menu] : nullptr;
    if (button == kUpdateButton && menu && sel >= 0) {
      refused = UpdateMenuEditItem(*menu, sel, fields) != 0;
      shown = refused ? -1 : sel;
    } else if (button == kAddButton && !name.empty()) {
      const bool listed = menu && !ListedItemNames(*menu).empty();
      // A new item goes below the selected one: with row 2 selected it becomes row 3. An empty
      // menu takes it as row 0 without a selection; a menu with items refuses it when none is
      // selected. The test for a null menu comes first because the last call dereferences it.
      refused = !menu || (listed && sel < 0) || AddMenuEditItem(*menu, listed ? sel : -1, fields) != 0;
      shown = refused ? -1 : (listed ? sel + 1 : 0);
    } else if (button == kDeleteButton && menu && sel >= 0) {
      if (DeleteMenuEditItem(*menu, sel) == 0) {
        d->sel_item = -1;
        d->modified = 1;
        SendMessage(list, CTL_DELETE_STRING, static_cast<uint16_t>(sel), 0);
        // A rectangle at y -16 lies just above the first row, so no row looks selected after the
        // delete.
        SetSelectionRect(list, 0, -16, 0, 16);
        SetControlText(Control(self, kItemNameField), "");
      }
      return;
    } else {
      return;
    }
    if (shown >= 0) {
      d->sel_item = static_cast<int16_t>(shown);
      d->modified = 1;
    }
  }
  if (refused) {
    MenuEditorError(kItemAdd);
    return;
  }
  // The row's text is replaced by deleting and inserting at the same position; an added item needs
  // the insert alone.
  if (button == kUpdateButton) SendMessage(list, CTL_DELETE_STRING, static_cast<uint16_t>(shown), 0);
  SendMessage(list, CTL_INSERT_STRING, static_cast<uint16_t>(shown), PtrToLParam(name.c_str()));
  SelectRow(list, shown);
  InvalidateWindow(list, 0, 0, 0, 0);
}

// An empty name and "なし" are left without a box, as neither names a set that can be stored. A name
// that fails ValidMenuSetName is refused before any file is written.
void SaveSet(WindowHandle self) {
  const std::string name = FieldText(self, kSetNameField);
  if (name.empty() || name == NoSetName()) return;
  if (!ValidMenuSetName(name)) {
    MenuEditorError(kSetAdd);
    return;
  }
  int kind = -1, added = -1;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m) return;
    const int row = SetRow(m.sets(), name);
    // The file is written when the name is new or the menus have changed. Saving an unchanged set
    // under its listed name only makes it the chosen one.
    if (row < 0 || d->modified) {
      if (SaveMenuSection(true, name, m.table()) != 0) {
        kind = kSaveFailed;
      } else if (row < 0) {
        if (AppendNameItem(m.sets(), name, "NULL") != 0) {
          kind = kSetAdd;
        } else {
          // The name was appended, so it is the last row: with four names listed it is row 3.
          // AddControlString below likewise adds it to the list box.
          added = static_cast<int>(ListedItemNames(m.sets()).size()) - 1;
          d->sel_set = static_cast<int16_t>(added);
        }
      }
    }
    // After a failed write the entry keeps its former name, so it does not point at a set that was
    // not stored.
    if (kind != kSaveFailed) SetSingleItem(m.entry(), name, "");
  }
  if (kind >= 0) MenuEditorError(kind);
  if (added >= 0) {
    AddControlString(Control(self, kSetList), name.c_str());
    SelectRow(Control(self, kSetList), added);
    InvalidateWindow(Control(self, kSetList), 0, 0, 0, 0);
  }
}

// The set is found by the text of the name field, not by the marked row. A name that is not
// listed, or "なし", ends here before the file is opened.
void DeleteSet(WindowHandle self) {
  const std::string name = FieldText(self, kSetNameField);
  int row = -1;
  if (Data d(self); d) {
    Model m(*d);
    row = m && name != NoSetName() ? SetRow(m.sets(), name) : -1;
  }
  if (row < 0) return;
  int sections = 0;
  if (LoadIniFile(kSetsFileName, &sections) == 0) DeleteIniSection(name);
  FreeIniFile();
  int none = 0;
  {
    Data d(self);
    Model m(d ? *d : MenuEditorData{});
    if (!d || !m) return;
    // The set list is a TopMenu as well, so the item functions work on it. The menus in the table
    // stay; only their link to the set is dropped, and the entry goes back to "なし".
    DeleteMenuEditItem(m.sets(), row);
    SetSingleItem(m.entry(), NoSetName(), "");
    // Looked up after the delete, because removing a row above "なし" moves it up by one.
    none = NoSetRow(m.sets());
    d->sel_set = static_cast<int16_t>(none);
    d->modified = 1;
  }
  SendMessage(Control(self, kSetList), CTL_DELETE_STRING, static_cast<uint16_t>(row), 0);
  SelectRow(Control(self, kSetList), none);
  InvalidateWindow(Control(self, kSetList), 0, 0, 0, 0);
  SetControlText(Control(self, kSetNameField), NoSetName());
}

void Apply(WindowHandle self) {
  bool modified = false;
  if (Data d(self); d) modified = d->modified != 0;
  if (modified) {
    // Runs SaveSet through the window's own procedure, as a click on its button would, so the
    // named set is stored before the main section. The block is not locked here, since SaveSet
    // locks it itself.
    SendMessage(self, CTL_CLICKED, 0, Control(self, kSaveSetButton));
    // The nested click may have shown boxes: the block is looked up again.
    int32_t answer = -1;
    if (Data d(self); d) {
      Model m(*d);
      if (m) answer = SaveMenuSection(false, "", m.table());
    }
    if (answer != 0) {
      MenuEditorError(kSaveFailed);
      // The window stays open after a failed write, so the edits in memory are not lost.
      return;
    }
  }
  // The cache is free again: the menu bar reads the file through it.
  SendToClass(SVC_WINDOW, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 1, 0);
  QueueMessage(self, MSG_DESTROY, 0, 0);
}

// One bit is flipped, so Shift and Ctrl combine freely: mode 1 with Ctrl becomes 3. The rows
// change with the mode, so the selection returns to row 0 and its text becomes the shortcut, for
// example "Shift+Ctrl+F1".
void FlipMode(WindowHandle self, uint8_t bit) {
  uint8_t mode = 0;
  if (Data d(self); d) {
    d->mode ^= bit;
    d->sel_key = 0;
    mode = d->mode;
  } else {
    return;
  }
  ShowKeyRows(self, mode);
  SelectRow(Control(self, kKeyList), 0);
  SetShortcut(self, MenuKeyRows(mode)[0]);
}

int32_t MenuEditorCommand(WindowHandle self, uint8_t number) {
  switch (number) {
    case kUpdateButton:
    case kAddButton:
    case kDeleteButton:
      ChangeItem(self, number);
      break;
    case kSaveSetButton:
      SaveSet(self);
      break;
    case kDeleteSetButton:
      DeleteSet(self);
      break;
    case kMenuApplyButton:
      Apply(self);
      break;
    case kMenuCancelButton:
      QueueMessage(self, MSG_DESTROY, 0, 0);
      break;
    case kShiftBox:
      FlipMode(self, kKeyShift);
      break;
    case kCtrlBox:
      FlipMode(self, kKeyCtrl);
      break;
    default:
      break;
  }
  return kDone;
}

// A program dropped from a folder becomes the command, judged by its name part alone.
void DropProgram(WindowHandle self, WindowHandle folder) {
  char path[kItemTextSize] = "", name[kItemTextSize] = "";
  if (GetNextSelectedItem(folder, 0, path, sizeof path) < 0 || GetFileNamePart(name, sizeof name, path) != kDone) return;
  bool program = false;
  for (const char* pattern : {"*.BAT", "*.EXE", "*.COM"}) program = program || MatchWildcard(name, pattern) == 0;
  if (!program) return;
  // A path that does not fit with its closing zero is refused whole, since a cut path would name
  // another program. An accepted one only fills the field; the item changes with Update or Add.
  if (std::strlen(path) >= kItemCommandSize) {
    MenuEditorError(kItemAdd);
    return;
  }
  SetControlText(Control(self, kCommandField), path);
}

// Only the data is made here; the controls follow when the queued TOOL_BUILD arrives. Until
// AllocControlBlock succeeds the two tables belong to this function, which frees them on failure.
int32_t Create(const MessageFrame& f, WindowHandle self) {
  MenuEditorData data{};
  data.window = self;
  data.sel_menu = data.sel_item = data.sel_key = data.sel_set = -2;
  data.menus = AllocHandle(sizeof(TopMenu) * kMenuTableRows, 0);
  data.sets = AllocHandle(sizeof(TopMenu), 0);
  for (MemHandle& h : data.edit_buffers) h = kNoHandle;
  {
    Model m(data);
    if (m) {
      // The rows are set empty at once, so freeing their items is valid even if the window is
      // destroyed before anything is loaded.
      for (int i = 0; i < kMenuTableRows; ++i) m.table()[i] = EmptyTopMenu();
      m.sets() = EmptyTopMenu();
    }
  }
  const bool made = data.menus != kNoHandle && data.sets != kNoHandle;
  if (!made || AllocControlBlock(self, data) != kDone) {
    FreeHandle(data.menus);
    FreeHandle(data.sets);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
  return kDone;
}

// The items go before the tables, because their handles are reached through the table rows. The
// inner scope ends the locks before the tables themselves are freed.
void FreeMenuEditItems(WindowHandle self) {
  Data d(self);
  if (!d) return;
  {
    Model m(*d);
    if (m) {
      for (int i = 0; i < kMenuTableRows; ++i) FreeMenuItems(m.table()[i]);
      FreeMenuItems(m.sets());
    }
  }
  FreeHandle(d->menus);
  FreeHandle(d->sets);
}

void Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  PaintBevelFrame(self, f.message, f.a, f.b, f.c, f.d, static_cast<ColourCode>(f.e), f.wparam, list);
  const struct {
    int dx, dy;
    const char* text;
  } texts[] = {{400, 352, "＜メニュ－編集＞　VELMOR"_sj}, {24, 16, "メニュ－"_sj},        {200, 16, "メニュ－項目"_sj},
               {336, 208, "グル－プ"_sj},                  {24, 160, "実行コマンド"_sj}, {24, 208, "ショ－トカットキ－"_sj}};
  for (const auto& t : texts)
    PaintText(self, static_cast<int16_t>(f.a + t.dx), static_cast<int16_t>(f.b + t.dy), t.text, 252,
              static_cast<ColourCode>(f.e), f.wparam, list);
}

// The check boxes draw on the window's own ground, so they take over its colours when these
// change.
void HandColoursToBoxes(WindowHandle self) {
  int16_t text = -1, background = -1;
  GetWindowColours(self, &text, &background);
  for (const uint8_t n : {kShiftBox, kCtrlBox}) SetWindowColours(Control(self, n), text, background);
}

}  // namespace

// Ctrl adds the character keys to the 24 special ones. "^" is left out, which gives 71 rows and
// moves later keys up: "\" is key 62 but row 61. A row is therefore not a key number, and callers
// use its text.
std::vector<std::string> MenuKeyRows(uint8_t mode) {
  std::vector<std::string> rows;
  const int count = mode & kKeyCtrl ? kKeyNameCount : kSpecialKeyCount;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(KeyNameTable[static_cast<size_t>(i)], "^") != 0) rows.push_back(MakeShortcutText(mode, i));
  return rows;
}

int32_t MenuEditorProc(MessageFrame f) {
  // Instance 0 stands for no window with a block, so only creation is answered and the rest is
  // passed on.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return Create(f, self);
    case MSG_SET_COLOURS:
      HandColoursToBoxes(self);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      Paint(f, self);
      return kDone;
    case MSG_MOVE:
    case MSG_MOUSE:
    case MSG_FOCUS:
    case 20:
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp("menuedit.hlp") : kDone;
    case MSG_DESTROY:
      // The order matters: the table handles are in the control block, so the tables are freed
      // before the block, and the window goes last.
      FreeMenuEditItems(self);
      FreeControlBlock(self, kNoHandle);
      DestroyWindow(self);
      return kDone;
    case MSG_DROP_ITEMS:
      if (f.wparam == 1) DropProgram(self, static_cast<WindowHandle>(f.lparam));
      return kDone;
    case CTL_SELECTION_CHANGED:
      return MenuEditorSelect(self, ControlNumberOf(f.lparam));
    case CTL_CLICKED:
      return MenuEditorCommand(self, ControlNumberOf(f.lparam));
    case TOOL_BUILD:
      return Build(f, self);
    case TOOL_SHOW:
      ShowWindow(self);
      return kPassOn;
    default:
      return kPassOn;
  }
}
