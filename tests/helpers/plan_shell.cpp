// The shell, NAVORA.EXE, with one more procedure on the menu bar's class, for end-to-end runs
// of what nothing on screen starts yet: F10, which every window's frame procedure offers to
// the menu bar, carries out the first line of A:\PLAN.TXT and takes it out of the file.
//   open PATH                 a folder window of PATH
//   select NAME ...           those items of the active folder window, which becomes the
//                             menu target
//   launch DIR|PROGRAM|FILE   a launch request
//   dialog delete|copy TARGET|move TARGET|rename|copyname
//                             that file-operation dialog on the menu target
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "platform/keyboard.h"
#include "shell/file_lists.h"
#include "shell/file_op_dialogs.h"
#include "shell/folder_class.h"
#include "shell/startup.h"
#include "tests/helpers/plan_file.h"
#include "tests/helpers/shell_program.h"
#include "window/client_calls.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

namespace {

constexpr uint16_t kF10 = 0x6B00;

void SelectItems(std::istringstream& names) {
  const WindowHandle window = GetActiveWindow();
  const int slot = FindFolderSlot(window);
  if (slot < 0) return;
  const uint8_t list = GetFolderSlot(slot).list;
  const FileList* items = GetFileList(list);
  if (list == kNoFileList || !items) return;
  std::vector<std::string> wanted;
  for (std::string name; names >> name;) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    wanted.push_back(name);
  }
  for (int n = 0; n < items->count; ++n) {
    FileItemInfo info;
    if (GetFileItemShort(list, n, &info) != 0) continue;
    for (const std::string& name : wanted)
      if (name == info.name) SetItemSelected(list, n, 1);
  }
  FolderState().menu_target = window;
  int16_t rect[4];
  if (GetWindowRect(window, rect) == 0)
    InvalidateWindow(window, rect[0], rect[1], static_cast<int16_t>(rect[2] - rect[0] + 1),
                     static_cast<int16_t>(rect[3] - rect[1] + 1));
}

void CarryOut(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words >> std::ws, rest);
  if (verb == "open") {
    OpenFolderWindow(0, 0, rest.c_str(), -1);
  } else if (verb == "select") {
    std::istringstream names(rest);
    SelectItems(names);
  } else if (verb == "launch") {
    std::string fields[3];
    std::istringstream parts(rest);
    for (std::string& field : fields) std::getline(parts, field, '|');
    RequestLaunch(fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), 0, 0);
  } else if (verb == "dialog") {
    std::istringstream parts(rest);
    std::string which, target;
    parts >> which >> target;
    if (which == "delete") DeleteFilesDialog();
    if (which == "copy") CopyFilesDialog(target.c_str());
    if (which == "move") MoveFilesDialog(target.c_str());
    if (which == "rename") RenameDialog();
    if (which == "copyname") CopyByNameDialog();
  }
}

int32_t PlanProc(MessageFrame f) {
  constexpr uint8_t kModifiers = bios::kShiftShift | bios::kShiftGrph | bios::kShiftCtrl;
  if (f.instance != 0 || f.message != MENU_SHORTCUT || f.wparam != kF10 || (LoWord(f.lparam) & kModifiers))
    return kPassOn;
  CarryOut(planfile::TakeFirstLine());
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  rows.push_back({CLS_MENU_BAR, {PlanProc}, RowInit::kNone, nullptr, nullptr});
  return RunAsShell(argc, argv, {rows, BuildNavoraDesktop, {PanelProc, RadioButtonProc, CheckBoxProc}});
}
