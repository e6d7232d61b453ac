// Feeds arbitrary bytes as the body of [WIN_MENU] (and whatever sections they go on to) in
// NAVORA.INI: the reading fits the blocks, the text pools and the shortcut table, every row it
// writes names texts inside the pools, and a second reading over the built-in menus gives the
// same tables.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/shell_fuzz_program.h"
#include "shell/menu_bar.h"
#include "shell/menu_data.h"
#include "shell/user_menus.h"

namespace {

std::string g_ini;

bool SetUp() {
  g_ini = StartShellFuzzProgram() + "/NAVORA.INI";
  return true;
}

template <size_t N>
void CheckInPool(const char* text, const std::array<char, N>& pool, size_t used) {
  if (!text || text < pool.data() || text >= pool.data() + used) std::abort();
  if (!std::memchr(text, '\0', static_cast<size_t>(pool.data() + used - text))) std::abort();
}

void CheckTables() {
  const MainMenu& m = TheMainMenu();
  const MenuTextPools& pools = UserMenuTexts();
  if (pools.shown_used > kShownTextPoolSize || pools.commands_used > kCommandPoolSize) std::abort();
  for (const MenuBlock& b : m.blocks) {
    int end = 0;
    while (end < kMenuBlockRows && b[end].type != kItemEnd) ++end;
    if (end == kMenuBlockRows) std::abort();
    for (int r = 0; r < end; ++r) {
      if (b[r].message != MENU_RUN) continue;
      CheckInPool(b[r].text, pools.shown, pools.shown_used);
      CheckInPool(LParamToPtr<const char>(b[r].lparam), pools.commands, pools.commands_used);
    }
  }
  if (m.shortcut_count < kBuiltinShortcuts || m.shortcut_count > kShortcutRows) std::abort();
  for (int i = kBuiltinShortcuts; i < m.shortcut_count; ++i) {
    const MenuShortcut& s = m.shortcuts[i];
    if (s.item ? s.item->message != MENU_RUN || s.index < 1 || s.index > kTitleCount : s.index > kNoWindowOperation)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  const std::string ini = "[WIN_MENU]\r\n" + std::string(reinterpret_cast<const char*>(data), size);
  WriteHostBytes(g_ini, reinterpret_cast<const uint8_t*>(ini.data()), ini.size());
  ResetMenuBlocks();
  ResetShortcuts();
  if (ReadWinMenuKeys() != 0) std::abort();
  CheckTables();
  const MainMenu first = TheMainMenu();
  ResetMenuBlocks();
  ResetShortcuts();
  if (ReadWinMenuKeys() != 0) std::abort();
  const MainMenu& again = TheMainMenu();
  if (again.shortcut_count != first.shortcut_count) std::abort();
  for (int b = 0; b < kMenuBlocks; ++b)
    for (int r = 0; r < kMenuBlockRows; ++r)
      if (again.blocks[b][r].text != first.blocks[b][r].text || again.blocks[b][r].type != first.blocks[b][r].type)
        std::abort();
  return 0;
}
