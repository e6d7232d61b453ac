#include "shell/user_menus.h"

#include <algorithm>
#include <initializer_list>

#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/sjis.h"
#include "shell/menu_bar.h"
#include "shell/menu_data.h"

namespace {

struct KeyName {
  const char* name;
  uint16_t key;
};
// The names of the keys that are not one character. BS, ROOL_UP and ROOL_DOWN are what the
// key editor writes.
constexpr KeyName kKeyNames[] = {
    {"F1", 0x6200},        {"F2", 0x6300},       {"F3", 0x6400},        {"F4", 0x6500},       {"F5", 0x6600},
    {"F6", 0x6700},        {"F7", 0x6800},       {"F8", 0x6900},        {"F9", 0x6A00},       {"F10", 0x6B00},
    {"ESC", 0x1B},         {"RTN", 0x0D},        {"INS", 0x3800},       {"DEL", 0x3900},      {"ROLL_UP", 0x3600},
    {"ROLL_DOWN", 0x3700}, {"↑"_sj, 0x3A00},     {"←"_sj, 0x3B00},      {"→"_sj, 0x3C00},     {"↓"_sj, 0x3D00},
    {"HOME_CLR", 0x3E00},  {"HELP", 0x3F00},     {"TAB", 0x09},         {"BS", 0x08},         {"ROOL_UP", 0x3600},
    {"ROOL_DOWN", 0x3700},
};

// In the order of their WND_KEYBOARD_MOVE steps.
constexpr const char* kWindowOperations[kNoWindowOperation] = {
    "移動 － 左"_sj,
    "移動 － 右"_sj,
    "移動 － 上"_sj,
    "移動 － 下"_sj,
    "ｻｲｽﾞ変更 － 幅縮小"_sj,
    "ｻｲｽﾞ変更 － 幅拡張"_sj,
    "ｻｲｽﾞ変更 － 高さ縮小"_sj,
    "ｻｲｽﾞ変更 － 高さ拡張"_sj,
};

constexpr std::string_view kMenuSection = "WIN_MENU";
constexpr std::string_view kKeySection = "WIN_KEY";
constexpr int kBlockItemRows = kMenuBlockRows - 1;

MenuTextPools g_pools;

// The offset of the first c in text at or after from that is a character of its own, never
// the second byte of a double-byte one; npos when there is none.
size_t FindSingleByte(std::string_view text, char c, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == c) return i;
    if (IsSjisLeadByte(static_cast<uint8_t>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

uint16_t KeyNameCode(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<uint8_t>(name[0]);
    return c >= 'a' && c <= 'z' ? static_cast<uint16_t>(c - 'a' + 'A') : c;
  }
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.key;
  return 0;
}

// Copies text and its zero into the pool: where it now stands, or null (nothing copied) when
// the rest of the pool cannot hold it.
template <size_t N>
char* PutInPool(std::array<char, N>& pool, size_t& used, std::initializer_list<std::string_view> parts) {
  size_t size = 1;
  for (std::string_view part : parts) size += part.size();
  if (size > N - used) return nullptr;
  char* const start = pool.data() + used;
  char* out = start;
  for (std::string_view part : parts) out = std::copy(part.begin(), part.end(), out);
  *out = '\0';
  used += size;
  return start;
}

bool AddShortcut(const MenuItem* item, std::string_view key_text, uint8_t index) {
  MainMenu& menu = TheMainMenu();
  if (menu.shortcut_count >= kShortcutRows) return false;
  const ShortcutKey k = ParseShortcutKey(key_text);
  menu.shortcuts[menu.shortcut_count++] = MenuShortcut{item, k.key, k.modifiers, index, 0};
  return true;
}

// The block that header names, by the texts of the menu-bar titles.
struct Header {
  bool title = false;          // false: no title has the text
  MenuBlock* block = nullptr;  // null: the title has no block to take items
  uint8_t number = 0;          // the title's control number
};
Header FindTitle(std::string_view text) {
  MainMenu& menu = TheMainMenu();
  for (int i = 0; i < kTopLevelRows && menu.top_level[i].type != kItemEnd; ++i) {
    const MenuItem& row = menu.top_level[i];
    if (!row.text || text != row.text) continue;
    Header h{true, nullptr, static_cast<uint8_t>(i + 1)};
    for (MenuBlock& block : menu.blocks)
      if (row.submenu == block.data()) h.block = &block;
    return h;
  }
  return {};
}

// The rows before the block's end row; a block without one counts as full.
int HeldRows(const MenuBlock& block) {
  const auto end = std::ranges::find(block, kItemEnd, &MenuItem::type);
  return end == block.end() ? kMenuBlockRows : static_cast<int>(end - block.begin());
}

// "name=command^key text^...": a missing "^" ends that field and those after it.
void AddItem(const Header& h, std::string_view line) {
  MenuBlock& block = *h.block;
  const int row = HeldRows(block);
  if (row >= kBlockItemRows) return;
  const size_t skip = std::ranges::find_if(line, [](char c) { return static_cast<uint8_t>(c) > 0x20; }) - line.begin();
  const std::string_view text = line.substr(skip);
  const size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  const std::string_view rest = text.substr(equals + 1);
  const size_t caret = FindSingleByte(rest, '^');
  const std::string_view command = rest.substr(0, caret);
  std::string_view key_text;
  if (caret != std::string_view::npos) {
    const size_t next = FindSingleByte(rest, '^', caret + 1);
    key_text = rest.substr(caret + 1, next == std::string_view::npos ? std::string_view::npos : next - caret - 1);
  }
  // The item goes in whole or not at all: its shown text, its command and its row.
  const size_t shown_used = g_pools.shown_used;
  const char* shown = PutInPool(g_pools.shown, g_pools.shown_used, {name, "<", key_text, ">"});
  const char* stored = shown ? PutInPool(g_pools.commands, g_pools.commands_used, {command}) : nullptr;
  if (!stored) {
    g_pools.shown_used = shown_used;
    return;
  }
  MenuItem item{};
  item.type = kItemCommand;
  item.text = shown;
  item.target = static_cast<uint32_t>(MenuBar().self);
  item.message = MENU_RUN;
  item.lparam = PtrToLParam(stored);
  block[row] = item;
  block[row + 1] = MenuItem{};
  block[row + 1].type = kItemEnd;
  if (!key_text.empty()) AddShortcut(&block[row], key_text, h.number);
}

// The cache hands out each line after its leading blanks and TABs.
void ReadMenuLines(int first, int count) {
  Header selected;  // no block until a header names one
  for (int i = first; i < first + count; ++i) {
    const std::string_view text = GetIniLine(i);
    if (text.find('=') == std::string_view::npos) {
      selected = FindTitle(text);
      // A header that names no title ends the section.
      if (!selected.title) return;
    } else if (selected.block) {
      AddItem(selected, text);
    }
  }
}

void ReadKeyLines(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    const std::string_view text = GetIniLine(i);
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (!AddShortcut(nullptr, text.substr(0, equals), WindowOperationIndex(text.substr(equals + 1)))) return;
  }
}

}  // namespace

const MenuTextPools& UserMenuTexts() { return g_pools; }

ShortcutKey ParseShortcutKey(std::string_view key_text) {
  // A "+" right after a prefix's own "+", or alone, is the "+" key.
  const bool plus_key = key_text.ends_with('+') && (key_text.size() == 1 || key_text[key_text.size() - 2] == '+');
  const size_t last_plus = key_text.rfind('+');
  const size_t name_at = plus_key ? key_text.size() - 1 : last_plus == std::string_view::npos ? 0 : last_plus + 1;
  const std::string_view prefix = key_text.substr(0, name_at);
  ShortcutKey k{KeyNameCode(key_text.substr(name_at)), 0};
  // The letters count only as characters of their own, never as second bytes.
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = prefix[i];
    if (c == 'S') k.modifiers |= kShortcutShift;
    if (c == 'C') k.modifiers |= kShortcutCtrl;
    if (c == 'G') k.modifiers |= kShortcutGrph;
    if (IsSjisLeadByte(static_cast<uint8_t>(c))) ++i;
  }
  return k;
}

uint8_t WindowOperationIndex(std::string_view name) {
  for (uint8_t i = 0; i < kNoWindowOperation; ++i)
    if (name == kWindowOperations[i]) return i;
  return kNoWindowOperation;
}

const char* WindowOperationName(int index) {
  return index >= 0 && index < kNoWindowOperation ? kWindowOperations[index] : nullptr;
}

int32_t ReadWinMenuKeys() {
  TheMainMenu().shortcut_count = kBuiltinShortcuts;
  if (LoadIniFile(kIniFileName, nullptr) != 0) {
    FreeIniFile();
    return kFailed;
  }
  g_pools.shown_used = 0;
  g_pools.commands_used = 0;
  int first = 0, count = 0;
  if (FindIniSection(kMenuSection, &first, &count) == 0) ReadMenuLines(first, count);
  if (FindIniSection(kKeySection, &first, &count) == 0) ReadKeyLines(first, count);
  FreeIniFile();
  return kDone;
}
