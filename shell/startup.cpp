#include "shell/startup.h"

#include <algorithm>
#include <string>

#include "core/device_layer.h"
#include "core/drawing.h"
#include "core/file_service.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/ivt.h"
#include "shell/associations.h"
#include "shell/desktop_icon.h"
#include "shell/folder_class.h"
#include "shell/group_files.h"
#include "shell/launch.h"
#include "shell/memory_viewer.h"
#include "shell/menu_bar.h"
#include "shell/screen_saver.h"
#include "shell/wait_cursor.h"
#include "window/client_calls.h"
#include "window/combo_box.h"
#include "window/dialogs.h"
#include "window/edit_field.h"
#include "window/frame_proc.h"
#include "window/label.h"
#include "window/list_box.h"
#include "window/mouse_cursor.h"
#include "window/push_button.h"
#include "window/scroll_bar.h"
#include "window/window_ids.h"
#include "window/window_manager.h"

const std::array<PaletteEntry, 16> DefaultPalette = {{
    {0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}, {0, 0, 8}, {8, 0, 8}, {0, 8, 8}, {8, 8, 8},
    {7, 7, 7}, {15, 0, 0}, {0, 15, 0}, {15, 15, 0}, {0, 0, 15}, {15, 0, 15}, {0, 15, 15}, {15, 15, 15},
}};

namespace {

constexpr uint8_t kTimerCallbackVector = 0x07;
constexpr uint8_t kCriticalErrorVector = 0x24;

// The work files that the components save their state in; a fresh start deletes them so that
// nothing of an earlier desktop is read back later. The histories (oldstr.dat, COM.LST) stay.
constexpr const char* kStateWorkFiles[] = {
    kMemSwapName,  kFileSwapName, "~WNDMAN.SWP",  "~SCROLL.SWP", "~FOL.SWP",  "~FOLDER.SWP", "DUST.SWP",
    "LINK.SWP",    "MKFOL.SWP",   "SCRSAVER.SWP", "~MENU.SWP",   "BRZ.SWP",   "MEMLOOK.SWP",
};

// What main keeps for the shutdown.
struct KeptState {
  std::string start_dir;  // "X:\..."
  ivt::FarPtr timer_callback;
  ivt::FarPtr critical_error;
};
KeptState g_kept;

void Console(const char* sequence) { crt::Printf("\x1B%s", sequence); }

void ClearScreens() {
  Console("[2J");
  ClearGraphics();
}

// DOS asks what to do with a critical error; AL 0 is ignore.
void IgnoreCriticalError(cpu::Regs& r) { r.ax &= 0xFF00; }

std::string CurrentDirectory() {
  const uint8_t drive = dos::GetCurrentDrive();
  char dir[64] = "";
  dos::GetCurrentDir(0, dir);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
}

void SwitchGraphicsOn() {
  GfxSetMode();
  GfxEnableAnalogColour();
  GfxDisplayOn();
}

// The order is a contract with the work files: fresh class ids handed out during these rows
// are kept in saved window handles, so a restart must register exactly as the run that saved.
// Each class joins at its place when it exists.
constexpr StartupRow kNavoraRows[] = {
    {SVC_MEMORY, {MemoryManagerProc}, RowInit::kCreateRestart, nullptr, nullptr},
    {SVC_MEMORY, {MemoryViewerProc, FrameProc}, RowInit::kNone, nullptr, nullptr},
    {SVC_FILE, {FileServiceProc}, RowInit::kCreate, kFileServiceFailText, nullptr},
    {SVC_WINDOW, {WindowManagerProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_DESKTOP, {FolderProc, FrameProc}, RowInit::kNone, nullptr, nullptr},
    {SVC_MAIN_LOOP, {MainLoopProc}, RowInit::kNone, nullptr, nullptr},
    {SVC_INPUT, {KeyboardInputProc, MouseInputProc, EventQueueProc, WindowManagerProc, ScreenSaverProc}, RowInit::kNone,
     nullptr, nullptr},
    {SVC_GRAPHICS, {GraphicsServiceProc}, RowInit::kNone, nullptr, nullptr},
    {0, {}, RowInit::kNone, nullptr, SwitchGraphicsOn},
    {SVC_WINDOW, {}, RowInit::kSettingsChanged, nullptr, nullptr},
    {SVC_INPUT, {}, RowInit::kInputInit, nullptr, nullptr},
    // The scroll bars share one table of slots, which the first class's creation empties.
    {CLS_VSCROLL_BAR, {VScrollBarProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_HSCROLL_BAR, {HScrollBarProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_CHILD_VSCROLL_BAR, {VScrollBarProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_CHILD_HSCROLL_BAR, {HScrollBarProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_BUTTON, {ButtonProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_LABEL, {LabelProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_PANEL, {}, RowInit::kCreate, nullptr, nullptr, true, &ShellVariant::panel},
    {CLS_RADIO_BUTTON, {}, RowInit::kCreate, nullptr, nullptr, true, &ShellVariant::radio_button},
    {CLS_CHECK_BOX, {}, RowInit::kCreate, nullptr, nullptr, true, &ShellVariant::check_box},
    {CLS_LIST_BOX, {ListBoxProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_EDIT_FIELD, {EditFieldProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_COMBO_BOX, {ComboBoxProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_CLOSE_BOX, {CloseBoxProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_FOLDER, {FolderProc, FrameProc}, RowInit::kCreate, nullptr, nullptr},
    {CLS_ASSOCIATION, {AssocProc, FrameProc}, RowInit::kNone, nullptr, InstallAssociationCalls},
    {CLS_GROUP_FILE, {GroupFileProc, FrameProc}, RowInit::kNone, nullptr, InstallGroupFileCalls},
    {CLS_MENU_BAR, {MenuBarProc}, RowInit::kCreate, kEnvironmentFailText, nullptr},
    // The frame procedure goes in front only once the menu bar's class stands.
    {CLS_MENU_BAR, {FrameProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_DESKTOP_ICON, {DesktopIconProc, FrameProc}, RowInit::kNone, nullptr, nullptr},
    {CLS_SCREEN_SAVER, {ScreenSaverProc}, RowInit::kNone, nullptr, nullptr},
    {0, {}, RowInit::kNone, nullptr, nullptr, true, nullptr, &ShellVariant::register_tool_classes},
};

constexpr size_t kReducedRowCount =
    std::ranges::count_if(kNavoraRows, [](const StartupRow& row) { return !row.full_build_only; });
constexpr std::array<StartupRow, kReducedRowCount> kReducedRows = [] {
  std::array<StartupRow, kReducedRowCount> rows{};
  size_t n = 0;
  for (const StartupRow& row : kNavoraRows)
    if (!row.full_build_only) rows[n++] = row;
  return rows;
}();

int32_t Initialise(const StartupRow& row, bool restart) {
  switch (row.init) {
    case RowInit::kNone:
      return kDone;
    case RowInit::kCreate:
      return SendToClass(row.class_id, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    case RowInit::kCreateRestart:
      return SendToClass(row.class_id, 0, MSG_CREATE, 0, 0, 0, 0, 0, restart ? MEM_CREATE_RESTART : 0, 0);
    case RowInit::kInputInit:
      return SendToClass(row.class_id, 0, EVT_INIT, 0, 0, 0, 0, 0, 0, 0);
    case RowInit::kSettingsChanged:
      return SendToClass(row.class_id, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 0, 0);
  }
  return kDone;
}

// What stopped the registration: a row's failure text, or a stage that printed its own.
struct Stop {
  bool stopped = false;
  const char* text = nullptr;  // null: nothing to print
};

// Registers and initialises every row up to the one that stops start-up.
// *saved_memory tells whether the restart's memory came back from memory.swp.
Stop RegisterAll(std::span<const StartupRow> rows, const ShellVariant& variant, bool restart, bool* saved_memory) {
  for (const StartupRow& row : rows) {
    if (row.call) row.call();
    if (row.variant_stage) {
      const auto stage = variant.*row.variant_stage;
      if (stage && stage() == kFailed) return {true, nullptr};
      continue;
    }
    if (row.variant_proc) {
      // A class this program leaves out is not there at all.
      const ClassProc proc = variant.*row.variant_proc;
      if (!proc) continue;
      RegisterClassProc(row.class_id, -1, proc);
    }
    for (ClassProc proc : row.procs) {
      if (!proc) break;
      RegisterClassProc(row.class_id, -1, proc);
    }
    const int32_t answer = Initialise(row, restart);
    if (row.init == RowInit::kCreateRestart) *saved_memory = restart && answer == kDone;
    if (answer != kDone && row.failure_text) return {true, row.failure_text};
  }
  return {};
}

void DeleteStateWorkFiles() {
  for (const char* name : kStateWorkFiles) {
    char path[kPathSize];
    if (MakeWorkFilePath(path, sizeof path, name) == 0) dos::Delete(path);
  }
}

int32_t RunMainLoop() { return SendToClass(SVC_MAIN_LOOP, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0); }

// Undoes every change of the start-up, in this order, and answers code.
int32_t Shutdown(int32_t code) {
  RestoreServiceVector();
  dos::SetVector(kTimerCallbackVector, g_kept.timer_callback);
  RestoreDefaultPalette();
  RestoreFunctionKeys();
  Console("[>1l");
  UnhookCriticalError();
  Console("[>5l");
  dos::SelectDrive(static_cast<uint8_t>(g_kept.start_dir[0] - 'A'));
  dos::ChangeDir(g_kept.start_dir);
  EnableKeyboardIrq();
  return code;
}

int32_t FailStartup(const char* text) {
  ClearScreens();
  crt::Printf("%s\n", text);
  return Shutdown(kStartupFailedCode);
}

}  // namespace

std::span<const StartupRow> NavoraStartupTable() { return kNavoraRows; }

std::span<const StartupRow> ReducedStartupTable() { return kReducedRows; }

void RestoreDefaultPalette() {
  for (uint8_t i = 0; i < DefaultPalette.size(); ++i)
    SetPaletteEntry(i, DefaultPalette[i][0], DefaultPalette[i][1], DefaultPalette[i][2]);
}

void HookCriticalError() {
  g_kept.critical_error = dos::GetVector(kCriticalErrorVector);
  dos::SetVector(kCriticalErrorVector, ivt::MakeThunk(IgnoreCriticalError));
}

void UnhookCriticalError() { dos::SetVector(kCriticalErrorVector, g_kept.critical_error); }

int32_t RunShell(int argc, char** argv, const ShellParts& parts) {
  UseShellVariant(parts.variant);
  const char first = argc > 1 && argv[1] ? argv[1][0] : '\0';
  const bool restart = first == 'R' || first == 'r';

  while (ReadKey() != 0) {
  }
  DisableKeyboardIrq();
  Console("[>1h");
  g_kept.timer_callback = dos::GetVector(kTimerCallbackVector);
  g_kept.start_dir = CurrentDirectory();
  InstallFunctionKeys();
  HookCriticalError();
  if (first != 'r') {
    ClearGraphics();
    Console("[2J");
  }
  InstallServiceVector(CoreDispatch);
  ConnectDeviceLayerToMainLoop();
  InstallMouseCursorCalls({
      [](const char* name, IconImage* shape) -> int32_t { return LoadMouseCursorFile(name, shape); },
      [](const IconImage* shape) { SetMouseCursorShape(*shape); },
      RestoreDefaultMouseCursor,
      EraseMouseCursor,
      UpdateMouseCursor,
  });

  bool saved_memory = false;
  const Stop stop = RegisterAll(parts.rows, parts.variant, restart, &saved_memory);
  if (stop.stopped) return stop.text ? FailStartup(stop.text) : Shutdown(kStartupFailedCode);
  EmptyLaunchBatchFile();
  Console("[>5h");

  // A restart restores only over the memory that came back, a window image that fits it and
  // this program's classes, and the folder slots of those windows.
  const bool folders = std::any_of(parts.rows.begin(), parts.rows.end(),
                                   [](const StartupRow& row) { return row.class_id == CLS_FOLDER; });
  if (saved_memory && SavedWindowImageValid() && (!folders || SavedFolderStateUsable())) {
    RestoreAllStates();
  } else {
    // No saved desktop to come back to: nothing of an earlier one may be read back later.
    DeleteStateWorkFiles();
    if (parts.build_fresh_desktop && parts.build_fresh_desktop() == kFailed)
      return FailStartup(kEnvironmentFailText);
  }
  const int32_t code = RunMainLoop();
  if (code == 0) ClearScreens();
  return Shutdown(code);
}

int32_t BuildNavoraDesktop() {
  ColourRoles roles{};
  GetColourRoles(&roles);
  if (CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, roles[0], 0, 0) == kFailed) return kFailed;
  CreateWindow(CLS_SCREEN_SAVER, 2, 0, 0, 640, 400, 0, 0, 0);
  const WindowHandle menu_bar = CreateWindow(CLS_MENU_BAR, 6, 0, 0, 640, 16, 0x3D, 0, 0);
  if (menu_bar != kFailed) ShowWindow(menu_bar);
  return kDone;
}

int32_t NavoraMain(int argc, char** argv, const ShellVariant& variant) {
  return RunShell(argc, argv, {NavoraStartupTable(), BuildNavoraDesktop, variant});
}
