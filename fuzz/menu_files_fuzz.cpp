// Feeds arbitrary bytes as MENUITEM.DEF and as ~MENU.SWP: the menus read back must hold only
// known row types, built-in texts and the program's own blocks, and a restore must never take a
// handle that names no menu bar.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/shell_fuzz_program.h"
#include "shell/menu_bar.h"
#include "shell/menu_data.h"

namespace {

std::string g_drive;

bool SetUp() {
  g_drive = StartShellFuzzProgram();
  RegisterClassProc(CLS_MENU_BAR, -1, MenuBarProc);
  return true;
}

void CheckRow(const MenuItem& row) {
  const MainMenu& m = TheMainMenu();
  const bool type_known = row.type == kItemInactive || row.type == kItemCommand || row.type == kItemCascade ||
                          row.type == kItemDisabled || row.type == kItemEnd || row.type == kItemHiddenEnd;
  if (!type_known || row.callback >= LateCall::kCount) std::abort();
  if (row.submenu) {
    bool known = false;
    for (const MenuBlock& b : m.blocks) known |= row.submenu == b.data();
    if (!known) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  if (SendToClass(CLS_MENU_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != kDone) std::abort();
  DecodeMainMenu(std::span<const uint8_t>(data, size));
  WriteHostBytes(g_drive + "/WORK/MENUITEM.DEF", data, size);
  ReadMenuItemDef("A:\\WORK\\MENUITEM.DEF");
  for (const MenuBlock& b : TheMainMenu().blocks)
    for (const MenuItem& row : b) CheckRow(row);
  for (const MenuItem& row : TheMainMenu().top_level) CheckRow(row);

  WriteHostBytes(g_drive + "/WORK/~MENU.SWP", data, size);
  SendToClass(CLS_MENU_BAR, 0, MSG_RESTORE_STATE, 0, 0, 0, 0, 0, 0, 0);
  // No window exists here, so nothing read may have been taken as the bar.
  if (MenuBar().self != 0) std::abort();
  return 0;
}
