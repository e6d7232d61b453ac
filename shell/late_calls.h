// Calls from the shell into parts that are not built yet, by id: an empty entry does nothing
// and answers its callee's failure value, and the part that builds the callee fills it.
#pragma once
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"

enum class LateCall : uint8_t {
  kNone,              // no call: a menu row without a callback
  kReadDisplayFiles,  // the folder class's [FOLDER] DISP_FILE entries; answers 0
  kMakeDustEntryName,  // DustEntryName*: a free name for a move's next dust entry; 0 or -1
  kCopyFileToDust,     // DustCopy*: a file into its dust entry; 0 or -1
  kCopyFileFromDust,   // DustCopy*: a dust entry back to its former path; 0 or -1
  // The built-in menus' callbacks, each given a pointer to an empty text (their answer is not
  // used); a menu row's callback token in MENUITEM.DEF is its id.
  kOpenSystemInfo,
  kOpenDriveInfo,
  kOpenMenuEditor,
  kOpenKeyEditor,
  kOpenControlPanel,
  kOpenMemoryViewer,
  kConfirmExit,
  kOpenCalculator,
  kOpenCalendar,
  kEmptyDustBag,
  kRestoreFromDustDialog,
  kOpenStartupEnv,
  kShowVersionBox,
  kOpenHelpBrowser,  // argument -> the path
  kShowFolderMenu,   // argument -> FolderMenuCall
  kReadWinMenuKeys,  // the user's menus and keys: 0, or -1 when the settings cannot be loaded
  // The folder menu's editors and its new folder, on the menu target (argument unused).
  kOpenAssocWindow,
  kOpenGroupWindow,
  kPromptNewFolder,  // answers the box's result
  kShowDisplayFileMenu,  // argument -> DisplayFileMenuCall
  // The folder menu's dialogs on the menu target (argument unused).
  kRenameDialog,
  kCopyByNameDialog,
  kCount,
};

// The folder menu of window popped up at (x, y) in colour.
struct FolderMenuCall {
  WindowHandle window;
  int16_t x, y;
  ColourCode colour;
};

// The display-file submenu of window popped up at (x, y), its rows marked for SHIFT (bit 0).
struct DisplayFileMenuCall {
  WindowHandle window;
  int16_t x, y;
  uint8_t shift;
};

using LateProc = int32_t (*)(LParam argument);

void SetLateCall(LateCall id, LateProc proc);
int32_t CallLate(LateCall id, LParam argument = 0);
