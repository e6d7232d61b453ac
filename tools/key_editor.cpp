/*
 * Edits the key bindings of the WIN_KEY section in a window with a key list and an operation list.
 * BuildControls loads the section into a BindingTable, the handlers change that table in memory,
 * and Save writes it back; cancelling just destroys the window. Lines that do not parse, and lines
 * past the table's limit, are kept as text so that saving returns them. The selected key is a row
 * number and also an index into the key names, and together with the modifier flags it finds a
 * binding. Locks on the data and the table are dropped before the controls are called.
 */
#include "tools/key_editor.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/main_loop.h"
#include "core/settings_file.h"
#include "platform/sjis.h"
#include "shell/user_menus.h"
#include "tools/key_names.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "キー編集"_sj;
constexpr const char* kOpenFailed = "オープンできませんでした。"_sj;
constexpr const char* kUnbound = "（未登録）"_sj;
constexpr std::string_view kKeySection = "WIN_KEY";
// Marks an entry that carries a line as text. It differs from -1, the mark of no operation, and
// from the valid operations 0 to 7.
constexpr int16_t kRawLine = -2;

using Data = LockedBlock<KeyEditorData>;

// A handle includes the control's class, so this mapping must agree with the rows in
// BuildControls; a new control that is not a label needs a line here.
WindowHandle Control(WindowHandle self, uint8_t n) {
  int16_t cls = CLS_LABEL;
  if (n == kBindingKeyList || n == kOperationList) cls = CLS_LIST_BOX;
  if (n == kKeyShiftBox || n == kKeyCtrlBox) cls = CLS_CHECK_BOX;
  if (n == kUnbindButton || n == kKeySaveButton || n == kKeyCancelButton) cls = CLS_BUTTON;
  if (n == 12 || n == 13) cls = CLS_PANEL;
  return MakeControlHandle(self, n, cls);
}

MemHandle TextBlock(std::string_view text) {
  const MemHandle h = AllocHandle(static_cast<uint16_t>(text.size() + 1), 0);
  auto* out = h == kNoHandle ? nullptr : reinterpret_cast<char*>(LockHandle(h));
  if (!out) {
    FreeHandle(h);
    return kNoHandle;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  UnlockHandle(h);
  return h;
}

// The block's bytes up to its size, zeros included.
std::string BlockText(MemHandle h) {
  const auto* text = reinterpret_cast<const char*>(LockHandle(h));
  const int32_t size = GetHandleSize(h);
  std::string out = text && size > 0 ? std::string(text, static_cast<size_t>(size)) : std::string();
  UnlockHandle(h);
  return out;
}

// The entry bound to (key, flags), or -1.
int FindBinding(const BindingTable& t, int key, uint8_t flags) {
  // Entries kept as text are skipped, and the flags must match exactly: a key with Shift and the
  // same key without are separate bindings.
  for (int i = 0; i < t.count; ++i)
    if (t.entries[i].raw == kNoHandle && t.entries[i].key == key && t.entries[i].flags == flags) return i;
  return -1;
}

// Row i names key i, which lets a row number be stored as sel_key. With Ctrl or Grph the whole
// name table is offered, otherwise just its first kSpecialKeyCount keys; Grph shuts out the other
// modifiers in the text.
std::vector<std::string> KeyRows(uint8_t flags) {
  std::vector<std::string> rows;
  const int n = flags & (kKeyCtrl | kKeyGrph) ? kKeyNameCount : kSpecialKeyCount;
  for (int i = 0; i < n; ++i) rows.push_back(MakeShortcutText(flags & kKeyGrph ? kKeyGrph : flags, i));
  return rows;
}

void FillList(WindowHandle list, const std::vector<std::string>& rows) {
  ClearControl(list);
  for (const std::string& row : rows) AddControlString(list, row.c_str());
  InvalidateWindow(list, 0, 0, 0, 0);
}

void ShowCount(WindowHandle self, int count) {
  char text[24] = "";
  std::snprintf(text, sizeof text, " 登録数   %3d "_sj, count);
  SetControlText(Control(self, kCountLabel), count > 0 ? text : " 登録なし"_sj);
}

// A binding table locked with the data.
struct Locked {
  explicit Locked(WindowHandle self) : d(self) {
    if (d) table = LockHandleAs<BindingTable>(d->bindings);
  }
  // The body runs before member d is destroyed, so the data is still locked when its bindings
  // handle is read.
  ~Locked() {
    if (table) UnlockHandle(d->bindings);
  }
  Data d;
  BindingTable* table = nullptr;
  explicit operator bool() const { return d && table; }
};

// Label 2 and the operation list follow the binding of the selected key.
void ShowBindingOf(WindowHandle self) {
  int operation = -1;
  if (Locked l(self); l) {
    const int at = l.d->sel_key < 0 ? -1 : FindBinding(*l.table, l.d->sel_key, l.d->flags);
    operation = at < 0 ? -1 : l.table->entries[at].operation;
    // Stored before the list is touched, so a selection message for this same row is ignored in
    // KeyEditorProc.
    l.d->sel_operation = static_cast<int16_t>(operation);
  }
  const WindowHandle list = Control(self, kOperationList);
  // Rows are 16 high: operation 3 selects at 48, and no operation puts the bar at -16, above the
  // first row.
  SetSelectionRect(list, 0, static_cast<int16_t>(operation < 0 ? -16 : operation * 16), 0, 16);
  InvalidateWindow(list, 0, 0, 0, 0);
  SetControlText(Control(self, kOperationLabel), operation < 0 ? kUnbound : WindowOperationName(operation));
}

void SelectKey(WindowHandle self, int row) {
  uint8_t flags = 0;
  if (Data d(self); d) {
    d->sel_key = static_cast<int16_t>(row);
    flags = d->flags;
  } else {
    return;
  }
  const std::vector<std::string> rows = KeyRows(flags);
  if (row >= 0 && row < static_cast<int>(rows.size()))
    SetControlText(Control(self, kKeyLabel), rows[static_cast<size_t>(row)].c_str());
  ShowBindingOf(self);
}

void ChooseOperation(WindowHandle self, int operation) {
  int count = -1;
  {
    Locked l(self);
    // An operation chosen before any key means nothing.
    if (!l || l.d->sel_key < 0 || operation < 0 || operation > 7) return;
    l.d->sel_operation = static_cast<int16_t>(operation);
    BindingTable& t = *l.table;
    const int at = FindBinding(t, l.d->sel_key, l.d->flags);
    if (at >= 0) {
      t.entries[at].operation = static_cast<int16_t>(operation);
    } else if (t.count < kMostBindings) {
      // The new entry takes the place of the end mark and a fresh one follows, so entries needs
      // room for kMostBindings + 1.
      t.entries[t.count++] = KeyBinding{l.d->flags, l.d->sel_key, static_cast<int16_t>(operation), kNoHandle};
      t.entries[t.count] = KeyBinding{0, -1, -1, kNoHandle};
      count = CountBindings(t);
    }
  }
  SetControlText(Control(self, kOperationLabel), WindowOperationName(operation));
  if (count >= 0) ShowCount(self, count);
}

void Unbind(WindowHandle self) {
  int count = -1;
  {
    Locked l(self);
    if (!l) return;
    BindingTable& t = *l.table;
    const int at = l.d->sel_key < 0 ? -1 : FindBinding(t, l.d->sel_key, l.d->flags);
    if (at < 0) return;
    // Moves the entries behind it and the end mark too: with count 5 and at 2, entries 3, 4 and 5
    // go to 2, 3 and 4. FindBinding returns no text entry, so no text block is lost.
    std::memmove(&t.entries[at], &t.entries[at + 1], sizeof(KeyBinding) * static_cast<size_t>(t.count - at));
    --t.count;
    count = CountBindings(t);
  }
  ShowBindingOf(self);
  ShowCount(self, count);
}

void FlipFlag(WindowHandle self, uint8_t flag) {
  uint8_t flags = 0;
  if (Data d(self); d) {
    d->flags ^= flag;
    flags = d->flags;
    // -2 equals no row, so a selection message for any row, 0 included, counts as a change until
    // SelectKey stores a new one.
    d->sel_key = -2;
  } else {
    return;
  }
  const int16_t on = flags & flag ? 1 : 0;
  // The message carries the address of a local, so it has to be sent and not queued.
  SendMessage(Control(self, flag == kKeyShift ? kKeyShiftBox : kKeyCtrlBox), CTL_SET_SELECTION, 0, PtrToLParam(&on));
  FillList(Control(self, kBindingKeyList), KeyRows(flags));
  SetSelectionRect(Control(self, kBindingKeyList), 0, 0, 0, 16);
  SelectKey(self, 0);
}

void Save(WindowHandle self) {
  int sections = 0;
  // The file is loaded anew, so the other sections are as they stand now and not as they were when
  // the editor opened.
  if (LoadIniFile(kIniFileName, &sections) == 0) {
    if (Locked l(self); l) SaveKeyTable(*l.table);
  }
  // The cache is free before the menu bar reads the file through it.
  FreeIniFile();
  SendToClass(SVC_WINDOW, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 1, 0);
  QueueMessage(self, MSG_DESTROY, 0, 0);
}

int32_t Create(const MessageFrame& f, WindowHandle self) {
  const MemHandle bindings = AllocHandle(sizeof(BindingTable), 0);
  auto* table = bindings == kNoHandle ? nullptr : LockHandleAs<BindingTable>(bindings);
  if (table) {
    // The table must be a valid empty one before anything else uses it: LoadKeyTable begins by
    // freeing what count and tail say is there.
    table->count = 0;
    table->entries[0] = KeyBinding{0, -1, -1, kNoHandle};
    table->tail = kNoHandle;
    UnlockHandle(bindings);
  }
  if (!table || AllocControlBlock(self, KeyEditorData{self, 0, -2, -2, bindings}) != kDone) {
    FreeHandle(bindings);
    ShowToolFailure(kCaption, kOpenFailed);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
  return kDone;
}

// Places the controls relative to the window, fills the two lists and then loads the bindings. The
// result separates a failed step (kBroken) from a window that vanished during the build (kGone).
ToolBuilt BuildControls(const MessageFrame& f, WindowHandle self) {
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d;
  struct Row {
    int16_t cls;
    uint8_t number;
    int dx, dy, w, h;
    int16_t colour;
    const char* caption;
  };
  const Row rows[] = {
      {CLS_LABEL, kKeyLabel, 24, 48, 224, 16, 0x31, nullptr},
      {CLS_LABEL, kOperationLabel, 264, 48, 192, 16, 0x31, nullptr},
      {CLS_LIST_BOX, kBindingKeyList, 24, 64, 224, 160, 0x3E, nullptr},
      {CLS_LIST_BOX, kOperationList, 264, 64, 192, 160, 0x3E, nullptr},
      {CLS_CHECK_BOX, kKeyShiftBox, 32, 256, 80, 16, 0x3E, "Shift"},
      {CLS_CHECK_BOX, kKeyCtrlBox, 120, 256, 80, 16, 0x3E, "Ctrl"},
      {CLS_BUTTON, kUnbindButton, 264, 240, 192, 16, 0x3E, "登録解除"_sj},
      {CLS_LABEL, kCountLabel, 264, 256, 192, 16, 0x31, nullptr},
      {CLS_BUTTON, kKeySaveButton, 32, 304, 80, 24, 0x3F, "  保存"_sj},
      {CLS_BUTTON, kKeyCancelButton, 128, 304, 80, 24, 0x3F, "  取消"_sj},
      {CLS_PANEL, 12, 24, 248, 224, 32, 0x3E, nullptr},
      {CLS_PANEL, 13, 16, 16, w - 32, h - 64, 0x3E, nullptr},
  };
  for (const Row& r : rows) {
    const WindowHandle control =
        CreateWindow(r.cls, WS_VISIBLE, static_cast<int16_t>(x + r.dx), static_cast<int16_t>(y + r.dy),
                     static_cast<int16_t>(r.w), static_cast<int16_t>(r.h), r.colour, r.number, self);
    if (control == kFailed) return ToolBuilt::kBroken;
    if (r.caption && AddControlString(control, r.caption) == kFailed) return ToolBuilt::kBroken;
    if (r.cls != CLS_LIST_BOX) continue;
    std::vector<std::string> items;
    if (r.number == kBindingKeyList) items = KeyRows(0);
    for (int i = 0; r.number == kOperationList && i < 8; ++i) items.emplace_back(WindowOperationName(i));
    FillList(control, items);
    // Waiting messages are handled here, and one of them may close the window; going on would then
    // use handles that are dead.
    if (!DrainAndStillLives(self, CLS_TOOL_KEY_EDITOR) || !Data(self)) return ToolBuilt::kGone;
  }
  int sections = 0, count = 0;
  const bool loaded = LoadIniFile(kIniFileName, &sections) == 0;
  if (Locked l(self); l) {
    if (loaded) LoadKeyTable(*l.table);
    count = CountBindings(*l.table);
  }
  // The table no longer depends on the cache: bindings are parsed and other lines copied.
  FreeIniFile();
  ShowCount(self, count);
  SetControlText(Control(self, kOperationLabel), kUnbound);
  return ToolBuilt::kBuilt;
}

void Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  PaintBevelFrame(self, f.message, f.a, f.b, f.c, f.d, static_cast<ColourCode>(f.e), f.wparam, list);
  const auto ty = static_cast<int16_t>(f.b + f.d - 32);
  PaintText(self, static_cast<int16_t>(f.a + f.c / 2 + 16), ty, "＜キー編集＞"_sj, 207, static_cast<ColourCode>(f.e),
            f.wparam, list);
  PaintText(self, static_cast<int16_t>(f.a + f.c / 2 + 176), ty, "VELMOR", 240, static_cast<ColourCode>(f.e), f.wparam,
            list);
}

void Destroy(WindowHandle self) {
  // Inside out: the text blocks are found through the table, the table through the data, and the
  // data through the window, so the reverse order would lose the handles.
  if (Locked l(self); l) FreeKeyTable(*l.table);
  if (Data d(self); d) FreeHandle(d->bindings);
  FreeControlBlock(self, kNoHandle);
  DestroyWindow(self);
}

}  // namespace

// Prefixes are looked for once and in the order Shift, Ctrl, Grph, so "Ctrl+Shift+" leaves
// "Shift+" in the key name. On false, b may be half filled and is not to be used.
bool ParseKeyLine(std::string_view line, KeyBinding* b) {
  *b = KeyBinding{0, -1, -1, kNoHandle};
  const struct {
    std::string_view prefix;
    uint8_t flag;
  } prefixes[] = {{"Shift+", kKeyShift}, {"Ctrl+", kKeyCtrl}, {"Grph+", kKeyGrph}};
  for (const auto& p : prefixes) {
    if (!line.starts_with(p.prefix)) continue;
    b->flags |= p.flag;
    line.remove_prefix(p.prefix.size());
  }
  // The key name is a table name, so an "=" after the first byte is never a second byte.
  const size_t equals = line.find('=', 1);
  b->key = static_cast<int16_t>(KeyNameIndex(line.substr(0, equals)));
  if (equals == std::string_view::npos) return false;
  const uint8_t op = WindowOperationIndex(line.substr(equals + 1));
  b->operation = op == kNoWindowOperation ? int16_t{-1} : op;
  return b->key >= 0 && b->operation >= 0;
}

// Writes the prefixes in the order ParseKeyLine reads them. The key must be a valid index into
// KeyNameTable, so entries kept as text do not belong here.
std::string FormatKeyLine(const KeyBinding& b) {
  std::string line;
  if (b.flags & kKeyShift) line += "Shift+";
  if (b.flags & kKeyCtrl) line += "Ctrl+";
  if (b.flags & kKeyGrph) line += "Grph+";
  return line + KeyNameTable[static_cast<size_t>(b.key)] + "=" + WindowOperationName(b.operation);
}

void LoadKeyTable(BindingTable& t) {
  // Releases the text blocks of an earlier load, whose handles would be overwritten below.
  FreeKeyTable(t);
  int first = 0, count = 0;
  if (FindIniSection(kKeySection, &first, &count) == 0) {
    std::string tail;
    for (int i = 0; i < count; ++i) {
      const std::string_view line = GetIniStoredLine(first + i);
      if (t.count >= kMostBindings) {
        // Each surplus line ends with its own zero, which SaveKeyTable uses to split them again.
        tail.append(line).push_back('\0');
        continue;
      }
      KeyBinding b{};
      if (!ParseKeyLine(line, &b)) b = KeyBinding{0, -1, kRawLine, TextBlock(line)};
      // Without its text the entry would look like a binding with key -1, which FormatKeyLine
      // cannot index.
      if (b.operation == kRawLine && b.raw == kNoHandle) continue;
      t.entries[t.count++] = b;
    }
    // tail_size leaves out the zero TextBlock adds: "A=x" and "B=y" make 8 bytes in a block of 9.
    if (!tail.empty() && (t.tail = TextBlock(tail)) != kNoHandle) t.tail_size = static_cast<uint16_t>(tail.size());
  }
  t.entries[t.count] = KeyBinding{0, -1, -1, kNoHandle};
}

int32_t SaveKeyTable(const BindingTable& t) {
  std::vector<std::string> lines;
  for (int i = 0; i < t.count; ++i) {
    const KeyBinding& b = t.entries[i];
    lines.push_back(b.raw != kNoHandle ? BlockText(b.raw).c_str() : FormatKeyLine(b));
  }
  if (t.tail != kNoHandle) {
    const std::string tail = BlockText(t.tail).substr(0, t.tail_size);
    // With "A=x" and "B=y", each with its zero, at takes 0, 4 and then 8, the end. The closing
    // zero of the last line keeps find from failing, which would send at back to 0.
    for (size_t at = 0; at < tail.size(); at = tail.find('\0', at) + 1) lines.emplace_back(tail.c_str() + at);
  }
  std::vector<const char*> pointers;
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  return WriteIniSection(kKeySection, pointers.data(), static_cast<int>(pointers.size()), kIniReplace);
}

void FreeKeyTable(BindingTable& t) {
  for (int i = 0; i < t.count; ++i) FreeHandle(t.entries[i].raw);
  FreeHandle(t.tail);
  // Reset to an empty table, so that a second call finds no handle to free again.
  t.count = 0;
  t.tail = kNoHandle;
  t.tail_size = 0;
  t.entries[0] = KeyBinding{0, -1, -1, kNoHandle};
}

int CountBindings(const BindingTable& t) {
  int n = 0;
  // Lines kept as text are not counted, so the figure shown can be lower than t.count.
  for (int i = 0; i < t.count; ++i) n += t.entries[i].raw == kNoHandle;
  return n;
}

int32_t KeyEditorProc(MessageFrame f) {
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return Create(f, self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      Paint(f, self);
      return kDone;
    case MSG_MOVE:
    case MSG_MOUSE:
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp("keyedit.hlp") : kDone;
    case MSG_DESTROY:
      Destroy(self);
      return kDone;
    case CTL_SELECTION_CHANGED: {
      int16_t row = -1;
      const uint8_t list = ControlNumberOf(f.lparam);
      GetSelectedRow(Control(self, list), &row);
      int16_t stored = -2;
      if (Data d(self); d) stored = list == kBindingKeyList ? d->sel_key : d->sel_operation;
      if (row < 0 || row == stored) return kDone;
      if (list == kBindingKeyList) SelectKey(self, row);
      if (list == kOperationList) ChooseOperation(self, row);
      return kDone;
    }
    case CTL_CLICKED:
      switch (ControlNumberOf(f.lparam)) {
        case kKeyShiftBox:
          FlipFlag(self, kKeyShift);
          break;
        case kKeyCtrlBox:
          FlipFlag(self, kKeyCtrl);
          break;
        case kUnbindButton:
          Unbind(self);
          break;
        case kKeySaveButton:
          Save(self);
          break;
        case kKeyCancelButton:
          QueueMessage(self, MSG_DESTROY, 0, 0);
          break;
        default:
          break;
      }
      return kDone;
    case TOOL_BUILD:
      return FinishToolBuild(self, BuildControls(f, self), kCaption, kOpenFailed);
    case TOOL_SHOW:
      ShowWindow(self);
      return kPassOn;
    default:
      return kPassOn;
  }
}
