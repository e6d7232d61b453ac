/*
 * Runs two windows that work in sequence. The first loads its free text into an instance block on
 * creation and makes its controls later, on a queued TOOL_BUILD; a new drive refills both file
 * choosers, and RESET and SAVE check the chosen names, copy the boot files and then store the
 * text. RESET goes on to open the second window, whose handle is kept in the block so that the
 * first one passes its clicks on while the second lives. The second window builds its radio
 * buttons from BootDeviceTable and restarts the machine with the selected row's code.
 */
#include "tools/startup_env.h"

#include <cstring>
#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/system_probes.h"
#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/combo_box.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

// The order counts: row i becomes the radio button with control number i + 1, and the disabled
// array in BuildReset is indexed by the same rows. The seven rows take the numbers 1 to 7, right
// below kRunButton.
const std::array<BootDevice, 7> BootDeviceTable = {{
    {"標準"_sj, 0x00},
    {"1MBFD", 0x04},
    {"640KBFD", 0x02},
    {"SASI固定ディスク#1"_sj, 0x0A},
    {"SASI固定ディスク#2"_sj, 0x0B},
    {"SCSI固定ディスク"_sj, 0x0C},
    {"光ディスク"_sj, 0x06},
}};

namespace {

constexpr const char* kCaption = "起動時環境設定"_sj;
constexpr const char* kResetCaption = "リセット"_sj;
constexpr const char* kOpenFailed = "オープンできませんでした。"_sj;
constexpr ColourCode kLabelColour = 252;
constexpr int16_t kButtonColour = 63;

using Record = LockedBlock<StartupEnvRecord>;

WindowHandle Chooser(WindowHandle self, uint8_t number) { return MakeControlHandle(self, number, CLS_COMBO_BOX); }

// The buffer starts as an empty string, which is the answer when GetControlText writes nothing.
std::string ControlText(WindowHandle control) {
  char text[kItemTextSize] = "";
  GetControlText(control, text, sizeof text);
  return text;
}

// Without a loaded cache out keeps what the caller put there, the empty string in Create; a value
// that cannot be read empties it. FreeIniFile runs on both paths.
void ReadLoadSetting(char (&out)[kLoadTextSize]) {
  int sections = 0;
  if (LoadIniFile(kIniFileName, &sections) == kDone && GetIniValue("EXEC", "LOAD", out, sizeof out) != kDone)
    out[0] = '\0';
  FreeIniFile();
}

// Written only from a cache that loaded: one that did not has shown its box already.
void WriteLoadSetting(WindowHandle self) {
  int sections = 0;
  // The text comes from the edit field and not from the block, whose load member is no more than
  // the field's first content.
  if (LoadIniFile(kIniFileName, &sections) == kDone)
    SetIniValue("EXEC", "LOAD", ControlText(MakeControlHandle(self, kLoadField, CLS_EDIT_FIELD)));
  FreeIniFile();
}

// No control is made here. A block that cannot be had refuses the creation before the build is
// queued, so BuildControls starts with a block that was allocated.
int32_t Create(const MessageFrame& f, WindowHandle self) {
  StartupEnvRecord record{self, "", -1};
  ReadLoadSetting(record.load);
  if (AllocControlBlock(self, record) != kDone) {
    ShowToolFailure(kCaption, kOpenFailed);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
  return kDone;
}

// The names of the files that pattern finds, in their order; a full list takes no more.
void FillChooser(WindowHandle chooser, const std::string& drive, const char* pattern) {
  char found[kFoundPathSize];
  // next is 0 for the first search and 1 to continue it; the first answer other than kDone ends
  // the list. Drive "A:" with "*.cnf" searches A:\*.cnf.
  for (uint16_t next = 0; FsFindPath(drive + "\\" + pattern, next, found, sizeof found) == kDone; next = 1) {
    char name[kPathSize];
    if (GetFileNamePart(name, sizeof name, found) != kDone || AddControlString(chooser, name) == kFailed) return;
  }
}

// Lists the drives from A: on, at most kDriveRows of them: a count of 3 gives A:, B: and C:. The
// preset text and row 0 both stand for A:, the drive BuildControls fills the file choosers from.
int32_t FillDrives(WindowHandle chooser) {
  const int32_t drives = GetDaUaDriveCount();
  for (int32_t i = 0; i < drives && i < kDriveRows; ++i) {
    const char drive[3] = {static_cast<char>('A' + i), ':', '\0'};
    if (AddControlString(chooser, drive) == kFailed) return kFailed;
  }
  SetControlText(chooser, "A:");
  SetSelectionRect(chooser, 0, 0, 0, 16);
  return kDone;
}

// Everything pending is delivered, so that a combo's parts stand before its list is filled.
// Anything may have run meanwhile, this window's end included: the window and its block must
// still stand before anything more is made.
ToolBuilt BuildControls(const MessageFrame& f, WindowHandle self) {
  // a and b are the origin the controls are placed from, c and d the width and height, e the
  // colour handed on to the choosers and the field.
  const int16_t x = f.a, y = f.b, w = f.c, h = f.d, c = f.e;
  const auto at = [](int v) { return static_cast<int16_t>(v); };
  struct ChooserRow {
    uint8_t number;
    int16_t x, y, w, h;
    uint32_t style;
    const char* pattern;  // null: the drives
  };
  const ChooserRow choosers[] = {
      {kDriveChooser, at(x + 264), at(y + 32), 56, 64, WS_VISIBLE, nullptr},
      {kConfigChooser, at(x + 120), at(y + 32), 128, 48, WS_VISIBLE | kComboAlwaysShown, "*.cnf"},
      {kAutoexecChooser, at(x + 120), at(y + 80), 128, 48, WS_VISIBLE | kComboAlwaysShown, "*.aut"},
  };
  for (const ChooserRow& row : choosers) {
    const WindowHandle chooser = CreateWindow(CLS_COMBO_BOX, row.style, row.x, row.y, row.w, row.h, c, row.number, self);
    if (chooser == kFailed) return ToolBuilt::kBroken;
    // kGone is kept apart from kBroken, which reports a control that could not be made while the
    // window still stood.
    if (!DrainAndStillLives(self, CLS_TOOL_STARTUP_ENV) || !Record(self)) return ToolBuilt::kGone;
    if (!row.pattern) {
      if (FillDrives(chooser) == kFailed) return ToolBuilt::kBroken;
    } else {
      FillChooser(chooser, "A:", row.pattern);
    }
  }
  char load[kLoadTextSize] = "";
  // The text is copied out first, so that the block is not held locked while the field is created
  // and filled.
  if (Record record(self); record) std::memcpy(load, record->load, sizeof load);
  const WindowHandle field = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, at(x + 16), at(y + 144), 280, 16, c, kLoadField, self);
  if (field == kFailed) return ToolBuilt::kBroken;
  SetControlText(field, load);
  const struct {
    uint8_t number;
    int dx;
    const char* caption;
  } buttons[] = {{kResetButton, 240, " RESET"}, {kSaveButton, 168, " SAVE"}, {kCancelButton, 96, "CANCEL"}};
  // dx counts from the right edge to the button's left edge. At a width of 336 the buttons start
  // at 96, 168 and 240, each 64 wide with a gap of 8.
  for (const auto& b : buttons) {
    const WindowHandle button =
        CreateWindow(CLS_BUTTON, WS_VISIBLE, at(x + w - b.dx), at(y + h - 40), 64, 24, kButtonColour, b.number, self);
    if (button == kFailed || AddControlString(button, b.caption) == kFailed) return ToolBuilt::kBroken;
  }
  return ToolBuilt::kBuilt;
}

// The first two labels share the heights 32 and 80 with the choosers they name; the third, at 120,
// stands above the edit field at 144.
void Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const struct {
    int dy;
    const char* text;
  } labels[] = {{32, "CONFIG.SYS"}, {80, "AUTOEXEC.BAT"}, {120, "シェル起動条件"_sj}};
  for (const auto& l : labels)
    PaintText(self, static_cast<int16_t>(f.a + 16), static_cast<int16_t>(f.b + l.dy), l.text, kLabelColour,
              static_cast<ColourCode>(f.e), f.wparam, list);
}

// Both file choosers follow the drive chooser; a text that names no BIOS drive leaves them empty.
void DriveChanged(WindowHandle self) {
  const std::string drive = ControlText(Chooser(self, kDriveChooser));
  // The old lists go before the drive is checked, so a refused drive cannot leave another drive's
  // files on offer.
  for (const uint8_t n : {kConfigChooser, kAutoexecChooser}) ClearControl(Chooser(self, n));
  if (ValidStartupDrive(drive)) {
    FillChooser(Chooser(self, kConfigChooser), drive, "*.cnf");
    FillChooser(Chooser(self, kAutoexecChooser), drive, "*.aut");
  }
  // A set name belongs to the drive it was listed from, so the text is emptied after a refill too.
  // InstallStartupSet takes an empty text as no set and leaves that boot file alone.
  for (const uint8_t n : {kConfigChooser, kAutoexecChooser}) SetControlText(Chooser(self, n), "");
}

// The boot file is backed up first and replaced only once its backup stands, or when there
// was none to back up: a failed backup must not cost the user's only copy.
void ReplaceBootFile(const std::string& drive, const char* boot, const char* backup, const std::string& set) {
  const std::string boot_path = drive + "\\" + boot;
  const bool existed = FsGetAttributes(boot_path) != 0xFF;
  // CopyFileKeepTime takes the destination first. With set GAME.CNF on A:, CONFIG.SYS goes to
  // CONFIG.ORG and then GAME.CNF to CONFIG.SYS. Where no boot file existed the first copy fails,
  // and existed lets the second one run all the same.
  const bool backed_up = CopyFileKeepTime(drive + "\\" + backup, boot_path) == kDone;
  if (backed_up || !existed) CopyFileKeepTime(boot_path, drive + "\\" + set);
}

// The chosen sets become the drive's boot files; false, with nothing copied, when a text the
// user may have typed names no BIOS drive or no set in the drive's root.
bool InstallStartupSet(WindowHandle self) {
  const std::string drive = ControlText(Chooser(self, kDriveChooser));
  const std::string config = ControlText(Chooser(self, kConfigChooser));
  const std::string autoexec = ControlText(Chooser(self, kAutoexecChooser));
  // The three texts are checked together before the first copy, so a bad AUTOEXEC name also keeps
  // CONFIG.SYS as it was. Two empty names pass: nothing is copied, and the caller still stores the
  // LOAD text.
  if (!ValidStartupDrive(drive) || !ValidSetName(config, "CNF") || !ValidSetName(autoexec, "AUT")) {
    MessageBox(kCaption, "ファイル名が正しくありません。"_sj, nullptr, 0, MB_OK);
    return false;
  }
  AllocCopyBuffer();
  if (!config.empty()) ReplaceBootFile(drive, "CONFIG.SYS", "CONFIG.ORG", config);
  if (!autoexec.empty()) ReplaceBootFile(drive, "AUTOEXEC.BAT", "AUTOEXEC.ORG", autoexec);
  FreeCopyBuffer();
  return true;
}

// Does nothing once the block is gone, as when the startup window ended while the reset window was
// being created.
void RememberResetWindow(WindowHandle self, WindowHandle reset) {
  if (Record record(self); record) record->reset_window = reset;
}

void OpenResetWindow(WindowHandle self) {
  int16_t rect[4];
  if (GetWindowRect(self, rect) != kDone) return;
  // The reset window is 200 by 216: 440 puts its right edge at 640, and 168 its bottom at 384. A
  // window at 152, 80 gives x = 216, and y = 168 because 80 + 96 + 216 = 392 is past 384.
  const auto x = static_cast<int16_t>(rect[0] + 64 >= 448 ? 440 : rect[0] + 64);
  const auto y = static_cast<int16_t>(rect[1] + 96 + 216 > 384 ? 168 : rect[1] + 96);
  const WindowHandle reset = CreateWindow(CLS_TOOL_RESET, 0, x, y, 200, 216, kButtonColour, 0, 0);
  if (reset == kFailed) return;
  SetWindowColours(reset, 255, kButtonColour);
  SetWindowText(reset, 0, kResetCaption);
  SetWindowText(reset, 1, "TEXT");
  // The reset window's creation ran its build: the record is looked up again.
  RememberResetWindow(self, reset);
}

// While the remembered reset window lives, a click is passed on, CANCEL included. A handle whose
// window has ended is set back to -1 and the click then takes its normal course. The handle is
// copied out of the block so that no lock is held during the work below.
int32_t Command(WindowHandle self, uint8_t number) {
  WindowHandle reset = -1;
  if (Record record(self); record)
    reset = record->reset_window;
  else
    return kFailed;
  if (reset != -1) {
    if (WindowLives(reset, CLS_TOOL_RESET)) return kPassOn;
    RememberResetWindow(self, -1);
  }
  switch (number) {
    case kResetButton:
      // A refused set leaves the window as it is, with nothing stored. The files and the setting
      // are written before the reset window opens, since running that one restarts the machine.
      if (!InstallStartupSet(self)) return kDone;
      WriteLoadSetting(self);
      OpenResetWindow(self);
      return kDone;
    case kSaveButton:
      if (InstallStartupSet(self)) WriteLoadSetting(self);
      return kDone;
    case kCancelButton:
      QueueMessage(self, MSG_DESTROY, 0, 0);
      return kDone;
    default:
      return kDone;
  }
}

// Has to give the same numbers that BuildReset creates the buttons with: row 0 is control 1.
WindowHandle Radio(WindowHandle self, size_t row) {
  return MakeControlHandle(self, static_cast<uint8_t>(row + 1), CLS_RADIO_BUTTON);
}

// The devices the machine cannot boot from are disabled, and a preselection stays off them,
// so that 実行 does nothing until a bootable row is chosen.
int32_t BuildReset(const MessageFrame& f, WindowHandle self) {
  for (size_t i = 0; i < BootDeviceTable.size(); ++i) {
    // The rows lie 24 apart from 16 on, so the seventh starts at 160 and ends at 184, where the
    // two buttons begin.
    const WindowHandle radio = CreateWindow(CLS_RADIO_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + 8),
                                            static_cast<int16_t>(f.b + 16 + 24 * i), 184, 24, f.e,
                                            static_cast<uint8_t>(i + 1), self);
    if (radio == kFailed || AddControlString(radio, BootDeviceTable[i].label) == kFailed) return kFailed;
  }
  const struct {
    uint8_t number;
    int dx;
    const char* caption;
  } buttons[] = {{kRunButton, 16, "  実行   "_sj}, {kQuitButton, 104, "  取消   "_sj}};
  for (const auto& b : buttons) {
    const WindowHandle button = CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + b.dx),
                                             static_cast<int16_t>(f.b + 184), 80, 24, f.e, b.number, self);
    if (button == kFailed || AddControlString(button, b.caption) == kFailed) return kFailed;
  }
  int32_t sasi = 0, scsi = 0;
  GetHardDiskCounts(&sasi, &scsi);
  // One entry per row of BootDeviceTable. With one SASI disk and no SCSI disk, SASI #1 stays open
  // while SASI #2 and SCSI are disabled; the last row is disabled on any machine.
  const bool disabled[] = {false, false, false, sasi < 1, sasi < 2, scsi < 1, true};
  // A switch value of B0h gives 0Bh, the code of the second SASI disk, and that row is selected if
  // two such disks were counted. A code outside the table selects nothing.
  const uint8_t code = static_cast<uint8_t>(ReadMemorySwitch(5) >> 4);
  for (size_t i = 0; i < BootDeviceTable.size(); ++i) {
    // The first number given to SetSelectionRect is the button's state: -1 disables it, 1 selects
    // it.
    if (disabled[i])
      SetSelectionRect(Radio(self, i), -1, 0, 0, 0);
    else if (BootDeviceTable[i].code == code)
      SetSelectionRect(Radio(self, i), 1, 0, 0, 0);
  }
  return kDone;
}

void ResetCommand(WindowHandle self, uint8_t number) {
  if (number == kQuitButton) {
    QueueMessage(self, MSG_DESTROY, 0, 0);
    return;
  }
  // Clicks on the radio buttons, numbers 1 to 7, end here: the choice is read from the buttons
  // themselves once the run button is clicked.
  if (number != kRunButton) return;
  for (size_t i = 0; i < BootDeviceTable.size(); ++i) {
    int16_t selected = 0, y = 0, w = 0, h = 0;
    if (GetSelectionRect(Radio(self, i), &selected, &y, &w, &h) == kDone && selected)
      SetBootDeviceAndReboot(BootDeviceTable[i].code);
  }
}

}  // namespace

// The length is tested before the characters are read. "c:" is folded to C, index 2, and so needs
// a drive count of at least 3.
bool ValidStartupDrive(std::string_view drive) {
  if (drive.size() != 2 || drive[1] != ':') return false;
  const char letter = static_cast<char>(drive[0] >= 'a' && drive[0] <= 'z' ? drive[0] - 0x20 : drive[0]);
  return letter >= 'A' && letter <= 'Z' && letter - 'A' < GetDaUaDriveCount();
}

// extension has to be given in upper case, since the name's side alone is folded. GAME.CNF has its
// dot at 4 and leaves 8 - 4 - 1 = 3 characters, as many as CNF; A.B.CNF leaves 5 after its first
// dot and is refused.
bool ValidSetName(std::string_view name, std::string_view extension) {
  if (name.empty()) return true;
  // A plain byte search is enough: the second byte of a Shift-JIS character is 40h or higher and
  // so cannot be a dot.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8 || name.size() - dot - 1 != extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    const char c = name[dot + 1 + i];
    if ((c >= 'a' && c <= 'z' ? c - 0x20 : c) != extension[i]) return false;
  }
  // A double-byte character is one, whatever its second byte.
  for (size_t i = 0; i < dot; ++i) {
    const auto b = static_cast<uint8_t>(name[i]);
    // A second byte can be 5Ch, the code of the backslash, and must not reach the test below. A
    // lead byte right before the dot has no partner and refuses the name.
    if (IsSjisLeadByte(b)) {
      if (++i >= dot) return false;
      continue;
    }
    // Separators and the colon could lead out of the root, and wildcards name no single file. b is
    // unsigned, so that half-width kana, from A1h up, do not count as below the blank.
    if (b <= ' ' || std::strchr("\\/:*?", b)) return false;
  }
  return true;
}

int32_t StartupEnvProc(MessageFrame f) {
  // Instance 0 is answered before a window handle or a block is looked for.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return Create(f, self);
    case MSG_SET_COLOURS:
      HandColoursToControls(self);
      return kPassOn;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      Paint(f, self);
      return kDone;
    case MSG_MOVE:
    case MSG_MOUSE:
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
    case CTL_CLEAR:
      return kDone;
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp("exeenv.hlp") : kDone;
    case MSG_DESTROY:
      // The block is freed first because FreeControlBlock takes the window's handle, which
      // DestroyWindow ends.
      FreeControlBlock(self, kNoHandle);
      DestroyWindow(self);
      return kDone;
    case CTL_SELECTION_CHANGED:
      // The file choosers need no answer to a new selection: their texts are read when RESET or
      // SAVE is clicked.
      if (ControlNumberOf(f.lparam) == kDriveChooser) DriveChanged(self);
      return kDone;
    case CTL_CLICKED:
      return Command(self, ControlNumberOf(f.lparam));
    case TOOL_BUILD:
      return FinishToolBuild(self, BuildControls(f, self), kCaption, kOpenFailed);
    case TOOL_SHOW:
      ShowWindow(self);
      return kPassOn;
    default:
      return kPassOn;
  }
}

// The controls are built within MSG_CREATE and not on a queued message, so they stand when
// CreateWindow returns to OpenResetWindow. A failed build refuses the creation, and the startup
// window's block then keeps -1. There is no instance block to free on MSG_DESTROY.
int32_t BootResetProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      if (BuildReset(f, self) != kDone) {
        ShowToolFailure(kResetCaption, kOpenFailed);
        return kFailed;
      }
      ShowWindow(self);
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case CTL_CLICKED:
      ResetCommand(self, ControlNumberOf(f.lparam));
      return kDone;
    default:
      return kDone;
  }
}
