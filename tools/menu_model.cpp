/*
 * Turns the text lines of a menu section into chains of item blocks, edits those chains by listed
 * row, and turns them back into lines for saving. LoadMenuSection and LoadMenuSetNames read the
 * settings cache as the caller left it, while SaveMenuSection loads, writes and frees the cache
 * itself. Items refer to each other by MemHandle, so a pointer from Lock is used just until its
 * UnlockHandle. The functions follow a menu's first handle until they meet kNoHandle, so a TopMenu
 * has to come from EmptyTopMenu before they get it. Lines the editor cannot list stay in the same
 * chain as raw text and so keep their place.
 */
#include "tools/menu_model.h"

#include <algorithm>
#include <cstring>

#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/sjis.h"

namespace {

constexpr const char* kSetEntry = "グル－プ"_sj;
constexpr const char* kNoSet = "なし"_sj;
// The fifth field that makes an item listed. ParseTopMenu keeps a menu line with another fifth
// field as raw text.
constexpr const char* kNull = "NULL";
constexpr const char* kDefaultNames[kUserMenuCount] = {"システム"_sj, "ツール"_sj, "その他"_sj, "ユーザー"_sj};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The offset of the first c that is a character of its own (never a second byte), or the end.
size_t FindChar(std::string_view text, std::string_view stops, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (stops.find(text[i]) != std::string_view::npos) return i;
    // A lead byte takes its second byte with it, since that byte can equal a stop: Shift-JIS
    // second bytes start at 0x40 and include 0x5E, the "^". When a lead byte ends the text, i
    // passes the end and the answer is still text.size().
    if (IsSjisLeadByte(static_cast<uint8_t>(text[i]))) ++i;
  }
  return text.size();
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Copies text and its zero, or leaves out untouched and answers false. A 30-byte field takes 29
// bytes of text, not 30.
template <size_t N>
bool CopyField(char (&out)[N], std::string_view text) {
  if (text.size() >= N) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

// The longest head of text that fits size - 1 bytes and ends on a character's end.
std::string_view CharacterHead(std::string_view text, size_t size) {
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = IsSjisLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
    // With size 20 and 18 single bytes before a double-byte character, i + n is 20 and exceeds 19,
    // so the head stays at 18 bytes instead of ending in half a character.
    if (i + n > size - 1) break;
    i += n;
    end = std::min(i, text.size());
  }
  return text.substr(0, end);
}

MenuEditItem* Lock(MemHandle h) { return LockHandleAs<MenuEditItem>(h); }

// A new unchained block: its handle, or -1.
MemHandle NewItem(const MenuEditItem& fields) {
  const MemHandle h = AllocHandle(sizeof(MenuEditItem), 0);
  MenuEditItem* item = h == kNoHandle ? nullptr : Lock(h);
  if (!item) {
    FreeHandle(h);
    return kNoHandle;
  }
  *item = fields;
  item->prev = item->next = kNoHandle;
  UnlockHandle(h);
  return h;
}

// The three handles need -1 because a zero would pass for a handle: FormatItem and FreeMenuItems
// compare raw with kNoHandle alone.
MenuEditItem BlankItem() {
  MenuEditItem item{};
  item.prev = item.next = item.raw = kNoHandle;
  return item;
}

MemHandle RawLine(std::string_view line) {
  // One byte more for the zero, which FormatItem relies on when it reads the block back as a C
  // string.
  const MemHandle h = AllocHandle(static_cast<uint16_t>(line.size() + 1), 0);
  auto* text = h == kNoHandle ? nullptr : reinterpret_cast<char*>(LockHandle(h));
  if (!text) {
    FreeHandle(h);
    return kNoHandle;
  }
  std::memcpy(text, line.data(), line.size());
  text[line.size()] = '\0';
  UnlockHandle(h);
  return h;
}

// Chains h after `after` (-1: at the head).
void Link(TopMenu& menu, MemHandle after, MemHandle h) {
  // The old successor is read before the link to it is overwritten. Linking 7 after 5 in the chain
  // 5, 9 gives next = 9, then 5 points to 7, 7 gets prev 5 and next 9, and 9 gets prev 7.
  MemHandle next = menu.first;
  if (after != kNoHandle) {
    MenuEditItem* a = Lock(after);
    next = a->next;
    a->next = h;
    UnlockHandle(after);
  } else {
    menu.first = h;
  }
  MenuEditItem* item = Lock(h);
  item->prev = after;
  item->next = next;
  UnlockHandle(h);
  if (next != kNoHandle) {
    MenuEditItem* n = Lock(next);
    n->prev = h;
    UnlockHandle(next);
  }
  ++menu.count;
}

// Walks the whole chain and answers -1 for an empty menu, which Link takes as the head.
// ParseTopMenu remembers its last handle itself and avoids this walk for each line.
MemHandle LastItem(const TopMenu& menu) {
  MemHandle last = kNoHandle;
  for (MemHandle h = menu.first; h != kNoHandle;) {
    last = h;
    const MenuEditItem* item = Lock(h);
    h = item->next;
    UnlockHandle(last);
  }
  return last;
}

// The item fields of an item line after its leading blanks; false when one does not fit.
bool ParseItemFields(std::string_view text, bool set_entry, MenuEditItem& item) {
  // "Edit=ed.exe^F2^NULL^NULL" gives the name "Edit", the command "ed.exe", the shortcut "F2" and
  // "NULL" twice. Without "=" the whole text is the name and the other fields stay empty.
  const size_t equals = FindChar(text, "=");
  if (!CopyField(item.name, text.substr(0, equals))) return false;
  if (set_entry) return true;
  size_t at = SkipBlanks(text, std::min(equals + 1, text.size()));
  size_t end = FindChar(text, "^", at);
  if (!CopyField(item.command, text.substr(at, end - at))) return false;
  char* fields[] = {item.shortcut, item.fourth};
  const size_t sizes[] = {sizeof item.shortcut, sizeof item.fourth};
  for (int i = 0; i < 2; ++i) {
    // A line that ends early is accepted with its remaining fields empty. The empty fifth field
    // then makes ParseTopMenu keep the line raw.
    if (end >= text.size()) return true;
    at = SkipBlanks(text, end + 1);
    end = FindChar(text, "^", at);
    if (end - at >= sizes[i]) return false;
    std::memcpy(fields[i], text.data() + at, end - at);
    fields[i][end - at] = '\0';
  }
  if (end >= text.size()) return true;
  at = SkipBlanks(text, end + 1);
  return CopyField(item.fifth, text.substr(at, FindChar(text, " ", at) - at));
}

std::string FormatItem(const MenuEditItem& item, bool set_entry) {
  if (item.raw != kNoHandle) {
    const char* raw = reinterpret_cast<const char*>(LockHandle(item.raw));
    std::string line = raw ? raw : "";
    UnlockHandle(item.raw);
    return line;
  }
  // The leading TABs mark the line as an item, since ParseTopMenu ends a menu at the first line
  // that does not start with a blank or TAB.
  std::string line = "\t\t";
  line += item.name;
  if (set_entry) return line;
  for (const char* part : {"=", item.command, "^", item.shortcut, "^", item.fourth, "^", item.fifth}) line += part;
  return line;
}

// The handle of the listed row, and the handle before it (-1 for the head).
MemHandle ListedItem(const TopMenu& menu, int row) {
  // Raw lines and other unlisted items do not advance the row: in the chain A, raw, B, row 1 is B.
  // A row past the last listed item gives kNoHandle.
  int listed = 0;
  for (MemHandle h = menu.first; h != kNoHandle;) {
    const MenuEditItem* item = Lock(h);
    const bool shown = IsListedItem(*item);
    const MemHandle next = item->next;
    UnlockHandle(h);
    if (shown && listed++ == row) return h;
    h = next;
  }
  return kNoHandle;
}

// Sizes and separators are checked before the first copy, so refused texts leave item as it was.
bool FillFields(MenuEditItem& item, const ItemFields& f) {
  return ValidItemFields(f) && CopyField(item.name, f.name) && CopyField(item.command, f.command) &&
         CopyField(item.shortcut, f.shortcut);
}

void SetName(TopMenu& menu, std::string_view name) {
  // A header longer than 19 bytes is shortened here, not refused as an item field would be.
  const std::string_view head = CharacterHead(name, sizeof menu.name);
  std::memcpy(menu.name, head.data(), head.size());
  menu.name[head.size()] = '\0';
}

void DefaultMenus(TopMenu* table) {
  for (int i = 0; i < kUserMenuCount; ++i) {
    FreeMenuItems(table[i]);
    SetName(table[i], kDefaultNames[i]);
  }
}

int32_t LoadError() {
  crt::Printf("load env err\n");
  return -1;
}

}  // namespace

TopMenu EmptyTopMenu() {
  TopMenu menu{};
  menu.name[0] = static_cast<char>(0xFF);
  // Zero from the initialiser would look like a handle, and FreeMenuItems would try to follow it.
  menu.first = kNoHandle;
  return menu;
}

bool IsListedItem(const MenuEditItem& item) { return item.raw == kNoHandle && std::strcmp(item.fifth, kNull) == 0; }
const char* SetEntryName() { return kSetEntry; }
const char* NoSetName() { return kNoSet; }

int ParseTopMenu(std::span<const std::string> lines, TopMenu& menu, int first) {
  FreeMenuItems(menu);
  const std::string_view header = lines[static_cast<size_t>(first)];
  // The header's name ends at its first space; the rest of that line is not kept.
  SetName(menu, header.substr(0, FindChar(header, " ")));
  const bool set_entry = std::strcmp(menu.name, kSetEntry) == 0;
  int i = first + 1;
  MemHandle last = kNoHandle;
  for (; i < static_cast<int>(lines.size()); ++i) {
    const std::string_view line = lines[static_cast<size_t>(i)];
    if (line.empty() || !IsBlank(line[0])) break;
    MenuEditItem item = BlankItem();
    const bool fits = ParseItemFields(line.substr(SkipBlanks(line, 0)), set_entry, item);
    // In an ordinary menu a line that does not fit, or whose fifth field is not "NULL", drops its
    // parsed fields and survives as raw text.
    if (!set_entry && (!fits || std::strcmp(item.fifth, kNull) != 0)) {
      item = BlankItem();
      item.raw = RawLine(line);
      if (item.raw == kNoHandle) return -1;
    } else if (!fits) {
      // A set name that is too long becomes an empty one. The item still counts, so
      // LoadMenuSection does not see the entry as missing.
      item = BlankItem();
    }
    const MemHandle h = NewItem(item);
    if (h == kNoHandle) {
      FreeHandle(item.raw);
      return -1;
    }
    Link(menu, last, h);
    last = h;
  }
  // This is the index of the next header, or lines.size() at the end, so LoadMenuSection can pass
  // it straight back as first.
  return i;
}

int FormatTopMenu(std::vector<std::string>& lines, const TopMenu& menu, int first) {
  const bool set_entry = std::strcmp(menu.name, kSetEntry) == 0;
  lines.resize(std::max(lines.size(), static_cast<size_t>(first) + menu.count + 1));
  lines[static_cast<size_t>(first++)] = menu.name;
  for (MemHandle h = menu.first; h != kNoHandle;) {
    const MenuEditItem* item = Lock(h);
    // The resize above trusts count; this one covers a chain longer than that.
    if (static_cast<size_t>(first) >= lines.size()) lines.resize(static_cast<size_t>(first) + 1);
    lines[static_cast<size_t>(first++)] = FormatItem(*item, set_entry);
    const MemHandle next = item->next;
    UnlockHandle(h);
    h = next;
  }
  return first;
}

int32_t LoadMenuSection(std::string_view section, TopMenu* table, bool win_menu, int16_t* modified) {
  int first = 0, count = 0;
  // A missing section is no error: the four menus get their default names and no items, and
  // modified tells the caller that the table differs from the file.
  if (FindIniSection(section, &first, &count) != 0) {
    DefaultMenus(table);
    if (win_menu) {
      SetName(table[kSetEntryRow], kSetEntry);
      // The fifth field is left empty, so the made-up entry is not listed, yet FirstItemName still
      // finds its name.
      if (SetSingleItem(table[kSetEntryRow], kNoSet, "") != 0) return -1;
    }
    *modified = 1;
    return 0;
  }
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.emplace_back(GetIniStoredLine(first + i));
  int at = 0;
  for (int m = 0; m < kUserMenuCount; ++m) {
    if (at >= count) return LoadError();
    at = ParseTopMenu(lines, table[m], at);
    if (at < 0) return -1;
    // With three menus followed by the set entry, the fourth pass reads the entry's name and the
    // load fails here, before the entry could stand in for a user menu.
    if (std::strcmp(table[m].name, kSetEntry) == 0) return LoadError();
  }
  if (!win_menu) return 0;
  TopMenu& entry = table[kSetEntryRow];
  if (at < count) {
    if (ParseTopMenu(lines, entry, at) < 0) return -1;
  } else {
    FreeMenuItems(entry);
  }
  if (std::strcmp(entry.name, kSetEntry) != 0) {
    SetName(entry, kSetEntry);
    *modified = 1;
  }
  // The entry names exactly one set. With none or several items it falls back to the "no set"
  // name.
  if (entry.count != 1) {
    if (SetSingleItem(entry, kNoSet, "") != 0) return -1;
    *modified = 1;
  }
  return 0;
}

int32_t LoadMenuSetNames(TopMenu& sets) {
  FreeMenuItems(sets);
  SetName(sets, kSetEntry);
  const char* headers[256];
  const int32_t n = ListIniSections(headers, 256);
  if (n < 0) return -1;
  for (int i = 0; i < n; ++i) {
    const std::string_view header = headers[i];
    // Offset 1 is past the opening bracket. "[ Work ]" gives at = 2, and the space at 6 ends the
    // name, leaving "Work".
    const size_t at = SkipBlanks(header, 1);
    const std::string_view name = header.substr(at, FindChar(header, "] \t", at) - at);
    // A name the editor could not have saved cannot be selected either.
    if (name.empty() || name.size() >= kSetNameSize) continue;
    // "NULL" as the fifth field makes the names listed items, so the row functions work on sets as
    // they do on menus.
    if (AppendNameItem(sets, name, kNull) != 0) return -1;
  }
  return 0;
}

int32_t SaveMenuSection(bool to_set, std::string_view set_name, const TopMenu* table) {
  int sections = 0;
  // NAVORA.INI is written only from a cache that loaded; menuedit.ini may be made anew.
  if (LoadIniFile(to_set ? kSetsFileName : kIniFileName, &sections) != 0 && !to_set) {
    FreeIniFile();
    return -1;
  }
  std::vector<std::string> lines;
  int at = 0;
  for (int m = 0; m < (to_set ? kUserMenuCount : kMenuTableRows); ++m) at = FormatTopMenu(lines, table[m], at);
  std::vector<const char*> pointers;
  // The pointers are taken once lines is complete, because growing the vector may move its
  // strings. Both have to live until WriteIniSection returns.
  for (const std::string& line : lines) pointers.push_back(line.c_str());
  const int32_t answer = WriteIniSection(to_set ? set_name : kMenuSectionName, pointers.data(),
                                         static_cast<int>(pointers.size()), kIniReplace);
  FreeIniFile();
  return answer == 0 ? 0 : -1;
}

void FreeMenuItems(TopMenu& menu) {
  for (MemHandle h = menu.first; h != kNoHandle;) {
    const MenuEditItem* item = Lock(h);
    // next is read while the block is still locked, since freeing it ends access to the chain. A
    // raw line has its own block and goes first.
    const MemHandle next = item ? item->next : kNoHandle;
    if (item && item->raw != kNoHandle) FreeHandle(item->raw);
    UnlockHandle(h);
    FreeHandle(h);
    h = next;
  }
  menu.first = kNoHandle;
  menu.count = 0;
}

int32_t AppendNameItem(TopMenu& menu, std::string_view name, std::string_view fifth) {
  MenuEditItem item = BlankItem();
  // A name or fifth field that does not fit fails before a block is made, so the menu is
  // unchanged.
  if (!CopyField(item.name, name) || !CopyField(item.fifth, fifth)) return -1;
  const MemHandle h = NewItem(item);
  if (h == kNoHandle) return -1;
  Link(menu, LastItem(menu), h);
  return 0;
}

int32_t SetSingleItem(TopMenu& menu, std::string_view name, std::string_view fifth) {
  // The old items are gone even when the append then fails, which leaves the menu empty.
  FreeMenuItems(menu);
  return AppendNameItem(menu, name, fifth);
}

int FindTopMenu(const TopMenu* table, int rows, std::string_view name) {
  for (int i = 0; i < rows; ++i)
    if (name == table[i].name) return i;
  return -1;
}

MemHandle FindMenuEditItem(const TopMenu& menu, int row) { return row < 0 ? kNoHandle : ListedItem(menu, row); }

std::string FirstItemName(const TopMenu& menu) {
  const MenuEditItem* item = menu.first == kNoHandle ? nullptr : Lock(menu.first);
  std::string name = item ? item->name : "";
  UnlockHandle(menu.first);
  return name;
}

std::vector<std::string> ListedItemNames(const TopMenu& menu) {
  std::vector<std::string> names;
  for (MemHandle h = menu.first; h != kNoHandle;) {
    const MenuEditItem* item = Lock(h);
    if (IsListedItem(*item)) names.emplace_back(item->name);
    const MemHandle next = item->next;
    UnlockHandle(h);
    h = next;
  }
  return names;
}

int32_t AddMenuEditItem(TopMenu& menu, int after, const ItemFields& fields) {
  // after counts listed rows, but the link goes directly behind that item, ahead of raw lines that
  // follow it. With -1 the new item also precedes raw lines at the head.
  const MemHandle before = after < 0 ? kNoHandle : ListedItem(menu, after);
  if (after >= 0 && before == kNoHandle) return -1;
  MenuEditItem item = BlankItem();
  if (!FillFields(item, fields)) return -1;
  // Both fields get the text a listed item carries in the file; without "NULL" in the fifth the
  // new item would not be listed.
  std::strcpy(item.fourth, kNull);
  std::strcpy(item.fifth, kNull);
  const MemHandle h = NewItem(item);
  if (h == kNoHandle) return -1;
  Link(menu, before, h);
  return 0;
}

int32_t UpdateMenuEditItem(TopMenu& menu, int row, const ItemFields& fields) {
  const MemHandle h = FindMenuEditItem(menu, row);
  MenuEditItem* item = h == kNoHandle ? nullptr : Lock(h);
  if (!item) return -1;
  // The change is made on a copy, so refused texts leave the item whole. Links, fourth and fifth
  // field come through unchanged.
  MenuEditItem changed = *item;
  const bool ok = FillFields(changed, fields);
  if (ok) *item = changed;
  UnlockHandle(h);
  return ok ? 0 : -1;
}

int32_t DeleteMenuEditItem(TopMenu& menu, int row) {
  const MemHandle h = FindMenuEditItem(menu, row);
  const MenuEditItem* item = h == kNoHandle ? nullptr : Lock(h);
  if (!item) return -1;
  // Both neighbours are read before the unlock, then joined to each other. A missing one is
  // replaced by menu.first at the head and by nothing at the tail.
  const MemHandle prev = item->prev, next = item->next;
  UnlockHandle(h);
  if (prev != kNoHandle) {
    Lock(prev)->next = next;
    UnlockHandle(prev);
  } else {
    menu.first = next;
  }
  if (next != kNoHandle) {
    Lock(next)->prev = prev;
    UnlockHandle(next);
  }
  // A listed item has no raw block, so its own block is all there is to free.
  FreeHandle(h);
  --menu.count;
  return 0;
}

bool ValidItemFields(const ItemFields& f) {
  // A "^" inside a text would shift the later fields when the line is read back, and "=" in a name
  // would end the name early.
  return f.name.size() < kItemNameSize && f.command.size() < kItemCommandSize && f.shortcut.size() < kItemShortcutSize &&
         FindChar(f.name, "=^") == f.name.size() && FindChar(f.command, "^") == f.command.size() &&
         FindChar(f.shortcut, "^") == f.shortcut.size();
}

bool ValidMenuSetName(std::string_view name) {
  if (name.empty() || name.size() >= kSetNameSize) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // The byte is unsigned so that half-width katakana, 0xA1 to 0xDF, do not compare as below the
    // space.
    const auto b = static_cast<uint8_t>(name[i]);
    if (IsSjisLeadByte(b)) {
      // A second byte may equal "[" (0x5B) or "]" (0x5D) without being a bracket, so it is not
      // tested.
      ++i;
      continue;
    }
    if (b <= ' ' || b == '[' || b == ']' || b == 0x7F) return false;
  }
  return true;
}
