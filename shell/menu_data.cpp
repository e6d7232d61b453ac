/*
 * Builds the shell's main menu in one global object and converts it to and from the fixed
 * 2380-byte image kept in MENUITEM.DEF. Constant row tables are copied into the blocks, and the
 * titles and shortcuts then point at those blocks by address. Pointers would mean nothing in a
 * file, so encoding swaps text and submenu pointers for small tokens and decoding looks the tokens
 * up again. Reading falls back on the built-in rows, so a bad file still ends in a usable menu.
 * The shortcut table isn't part of the image.
 */
#include "shell/menu_data.h"

#include <algorithm>
#include <cstring>

#include "platform/crt.h"
#include "platform/sjis.h"
#include "shell/folder_class.h"
#include "shell/shell_variant.h"

namespace {

// Every built-in text, in the order of the file's text tokens (token = 1 + index).
constexpr const char* kBuiltinTexts[] = {
    // System
    "システムインフォメーション<Ctrl+S>"_sj,
    "ドライブインフォメーション<Ctrl+D>"_sj,
    "メニュー編集              <Ctrl+M>"_sj,
    "キー編集                  <Ctrl+K>"_sj,
    "コントロールパネル        <Ctrl+C>"_sj,
    "メモリー圧縮              <Ctrl+P>"_sj,
    "メモリーミエール                  "_sj,
    "ウインドウを閉じる        <Ctrl+W>"_sj,
    "終了                      <Ctrl+Q>"_sj,
    // Tool
    "計算機"_sj,
    "カレンダー"_sj,
    // Other
    "ごみ袋内容削除"_sj,
    "ごみ袋戻し"_sj,
    "起動時環境設定"_sj,
    "バージョン情報"_sj,
    // the titles
    "システム"_sj,
    "ウインドウ"_sj,
    "ツール"_sj,
    "ユーザー"_sj,
    "その他"_sj,
};
// Index of the first text of each later group in kBuiltinTexts. A text inserted above a group
// shifts these numbers, the literal indexes in kSystemRows and the meaning of tokens in files
// already written.
constexpr int kToolTexts = 9, kOtherTexts = 11, kTitleTexts = 15;

constexpr MenuItem Callback(const char* text, LateCall call) {
  return {kItemCommand, text, nullptr, 0, 0, 0, 0, 0, {}, call};
}
constexpr MenuItem Message(const char* text, uint32_t target, uint16_t message) {
  return {kItemCommand, text, nullptr, target, message, 0, 0, 0, {}, LateCall::kNone};
}
constexpr MenuItem kEndRow = {kItemEnd, nullptr, nullptr, 0, 0, 0, 0, 0, {}, LateCall::kNone};

constexpr MenuItem kSystemRows[] = {
    Callback(kBuiltinTexts[0], LateCall::kOpenSystemInfo),
    Callback(kBuiltinTexts[1], LateCall::kOpenDriveInfo),
    Callback(kBuiltinTexts[2], LateCall::kOpenMenuEditor),
    Callback(kBuiltinTexts[3], LateCall::kOpenKeyEditor),
    Callback(kBuiltinTexts[4], LateCall::kOpenControlPanel),
    Message(kBuiltinTexts[5], CLS_FOLDER, FOLDER_COMPACT_MEMORY),
    Callback(kBuiltinTexts[6], LateCall::kOpenMemoryViewer),
    Message(kBuiltinTexts[7], 0, MSG_DESTROY),
    Callback(kBuiltinTexts[8], LateCall::kConfirmExit),
    kEndRow,
};
constexpr MenuItem kToolRows[] = {
    Callback(kBuiltinTexts[kToolTexts], LateCall::kOpenCalculator),
    Callback(kBuiltinTexts[kToolTexts + 1], LateCall::kOpenCalendar),
    kEndRow,
};
constexpr MenuItem kOtherRows[] = {
    Callback(kBuiltinTexts[kOtherTexts], LateCall::kEmptyDustBag),
    Callback(kBuiltinTexts[kOtherTexts + 1], LateCall::kRestoreFromDustDialog),
    Callback(kBuiltinTexts[kOtherTexts + 2], LateCall::kOpenStartupEnv),
    Callback(kBuiltinTexts[kOtherTexts + 3], LateCall::kShowVersionBox),
    kEndRow,
};
constexpr MenuItem kUserRows[] = {kEndRow};
constexpr BuiltinMenuBlocks kNavoraBlocks = {kSystemRows, kToolRows, kOtherRows, kUserRows};

MainMenu g_menu;

// Tokens: 0 none, otherwise 1 + the index in the table of their kind.
uint32_t TextToken(const char* text) {
  // Addresses are compared, not characters, so a text gets a token only if its pointer came from
  // this table. A different pointer gives 0 and reads back as null.
  for (size_t i = 0; i < std::size(kBuiltinTexts); ++i)
    if (text == kBuiltinTexts[i]) return static_cast<uint32_t>(i + 1);
  return 0;
}
uint32_t SubmenuToken(const MenuItem* submenu) {
  for (int i = 0; i < kMenuBlocks; ++i)
    if (submenu == g_menu.blocks[i].data()) return static_cast<uint32_t>(i + 1);
  return 0;
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

// Fills exactly kMenuRowBytes, low byte first: the last field starts at 30 and takes 4 bytes,
// which makes 34. DecodeRow reads the same offsets, so the two must change together.
void EncodeRow(const MenuItem& row, uint8_t* p) {
  Put16(p + 0, static_cast<uint16_t>(row.type));
  Put32(p + 2, TextToken(row.text));
  Put32(p + 6, SubmenuToken(row.submenu));
  Put32(p + 10, row.target);
  Put16(p + 14, row.message);
  Put16(p + 16, row.wparam);
  Put32(p + 18, static_cast<uint32_t>(row.lparam));
  Put16(p + 22, static_cast<uint16_t>(row.hidden));
  std::memset(p + 24, 0, 6);
  Put32(p + 30, static_cast<uint32_t>(row.callback));
}

// Submenus resolve to the program's own blocks, where the decoded rows go.
bool DecodeRow(const uint8_t* p, MenuItem* row) {
  const auto type = static_cast<int16_t>(Get16(p));
  const uint32_t text = Get32(p + 2), submenu = Get32(p + 6), callback = Get32(p + 30);
  const bool type_known = type == kItemInactive || type == kItemCommand || type == kItemCascade ||
                          type == kItemDisabled || type == kItemEnd || type == kItemHiddenEnd;
  // A text token may equal the table's size because tokens start at 1: 20 is the last of the 20
  // texts and 21 is refused. The checks come before the lookups below, which index with token - 1.
  if (!type_known || text > std::size(kBuiltinTexts) || submenu > kMenuBlocks ||
      callback >= static_cast<uint32_t>(LateCall::kCount))
    return false;
  *row = MenuItem{type,
                  text ? kBuiltinTexts[text - 1] : nullptr,
                  submenu ? g_menu.blocks[submenu - 1].data() : nullptr,
                  Get32(p + 10),
                  Get16(p + 14),
                  Get16(p + 16),
                  static_cast<int32_t>(Get32(p + 18)),
                  static_cast<int16_t>(Get16(p + 22)),
                  {},
                  static_cast<LateCall>(callback)};
  return true;
}

}  // namespace

MainMenu& TheMainMenu() { return g_menu; }

const BuiltinMenuBlocks& NavoraMenuBlocks() { return kNavoraBlocks; }

void ResetMenuBlocks() {
  const BuiltinMenuBlocks& builtin = *CurrentShellVariant().menu_blocks;
  for (int b = 0; b < kMenuBlocks; ++b) {
    MenuBlock& block = g_menu.blocks[b];
    // Clearing first leaves the places behind a shorter run as free rows of type 0 instead of rows
    // from an earlier menu.
    block.fill(MenuItem{});
    std::copy_n(builtin[b].begin(), std::min<size_t>(builtin[b].size(), kMenuBlockRows), block.begin());
  }
  // A title is a command row with a submenu. Titles and blocks are ordered differently: the user
  // title is text 15 + 3 = 18 and opens block 3, while the title after it is text 19 and opens
  // block 2.
  auto title = [&](int text, int block) {
    MenuItem row = Callback(kBuiltinTexts[kTitleTexts + text], LateCall::kNone);
    row.submenu = g_menu.blocks[block].data();
    return row;
  };
  g_menu.top_level = {
      title(0, kSystemBlock),
      Message(kBuiltinTexts[kTitleTexts + 1], CLS_FOLDER, MENU_WINDOW_LIST),
      title(2, kToolBlock),
      title(3, kUserBlock),
      title(4, kOtherBlock),
      kEndRow,
  };
}

void ResetShortcuts() {
  // Ctrl+S, D, M, K, C, P on System rows 0-5, Ctrl+W on row 7, Ctrl+Q on row 8.
  constexpr std::pair<uint16_t, int> kBuiltin[kBuiltinShortcuts] = {
      {0x53, 0}, {0x44, 1}, {0x4D, 2}, {0x4B, 3}, {0x43, 4}, {0x50, 5}, {0x57, 7}, {0x51, 8},
  };
  // The entries set below point at rows of the System block, not at copies, so they follow
  // whatever ResetMenuBlocks or DecodeMainMenu later puts there.
  g_menu.shortcuts.fill(MenuShortcut{});
  for (int i = 0; i < kBuiltinShortcuts; ++i)
    g_menu.shortcuts[i] = {&g_menu.blocks[kSystemBlock][kBuiltin[i].second], kBuiltin[i].first, kShortcutCtrl, 1, 0};
  g_menu.shortcut_count = kBuiltinShortcuts;
}

// The blocks fill 4 * 16 * 34 = 2176 bytes and the 6 title rows another 204. Row 2 of block 1, for
// example, starts at 544 + 68 = 612.
void EncodeMainMenu(std::span<uint8_t, kMenuItemDefSize> out) {
  for (int b = 0; b < kMenuBlocks; ++b)
    for (int r = 0; r < kMenuBlockRows; ++r)
      EncodeRow(g_menu.blocks[b][r], out.data() + b * kMenuBlockBytes + r * kMenuRowBytes);
  for (int r = 0; r < kTopLevelRows; ++r) EncodeRow(g_menu.top_level[r], out.data() + kTopLevelAt + r * kMenuRowBytes);
}

bool DecodeMainMenu(std::span<const uint8_t> image) {
  if (image.size() < kMenuItemDefSize) return false;
  // Decoded aside first, so that a bad row leaves the menus as they were.
  std::array<MenuBlock, kMenuBlocks> blocks;
  std::array<MenuItem, kTopLevelRows> top_level;
  for (int b = 0; b < kMenuBlocks; ++b)
    for (int r = 0; r < kMenuBlockRows; ++r)
      if (!DecodeRow(image.data() + b * kMenuBlockBytes + r * kMenuRowBytes, &blocks[b][r])) return false;
  for (int r = 0; r < kTopLevelRows; ++r)
    if (!DecodeRow(image.data() + kTopLevelAt + r * kMenuRowBytes, &top_level[r])) return false;
  // The decoded submenu pointers already aim at g_menu, not at the local arrays, so plain copies
  // stay valid.
  g_menu.blocks = blocks;
  g_menu.top_level = top_level;
  return true;
}

int32_t WriteMenuItemDef(const char* path) {
  uint8_t image[kMenuItemDefSize];
  EncodeMainMenu(image);
  const crt::Stream s = crt::Open(path, "wb");
  if (s == crt::Stream::kNone) return kFailed;
  const bool written = crt::Write(image, 1, sizeof image, s) == sizeof image;
  // Close comes first in the condition so that it runs even after a short write. Its own result
  // counts too, since buffered bytes may reach the disk only then.
  return crt::Close(s) == 0 && written ? kDone : kFailed;
}

int32_t ReadMenuItemDef(const char* path) {
  uint8_t image[kMenuItemDefSize];
  size_t got = 0;
  if (const crt::Stream s = crt::Open(path, "rb"); s != crt::Stream::kNone) {
    got = crt::Read(image, 1, sizeof image, s);
    crt::Close(s);
  }
  // A file that didn't open leaves got at 0 and fails the same test as a short one.
  if (got == sizeof image && DecodeMainMenu(image)) return kDone;
  ResetMenuBlocks();
  return kFailed;
}
