#include "tools/sound_control.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/beeper_melody.h"
#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/sjis.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

// The failure box has always carried the key control's caption.
constexpr const char* kCaption = "キーコントロール"_sj;
constexpr const char* kOpenFailure = "オープンできませんでした。"_sj;
constexpr uint8_t kList = 1, kTest = 2, kOk = 3, kCancel = 4;
constexpr int16_t kControlColour = 63;
constexpr int16_t kRowHeight = 16;
// The edit fields' reason of WND_SETTINGS_CHANGED: load the warning melody again.
constexpr uint16_t kMelodyChanged = 3;

using Data = LockedBlock<SoundControlData>;

WindowHandle List(WindowHandle self) { return MakeControlHandle(self, kList, CLS_LIST_BOX); }

std::string ChosenName(WindowHandle self) {
  Data d(self);
  return d ? std::string(d->name, strnlen(d->name, sizeof d->name)) : std::string();
}

int32_t OnCreate(WindowHandle self) {
  SoundControlData d{self, ""};
  // A value that does not fit the name reads as none, and so matches no file.
  LoadIniFile(kIniFileName, nullptr);
  GetIniValue("KEY", "SOUND", d.name, sizeof d.name);
  FreeIniFile();
  if (AllocControlBlock(self, d) != kDone) {
    ShowToolFailure(kCaption, kOpenFailure);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, 0, 0);
  return kDone;
}

// The melody files of the shell directory in the order the search gives them: the row of the
// first one named name, or -1.
int FillMelodyList(WindowHandle list, const std::string& name) {
  char dir[kPathSize] = "";
  if (GetShellPath(dir, sizeof dir) != kDone) return -1;
  const std::string pattern = std::string(dir) + "*.snd";
  int row = -1, rows = 0;
  char found[kFoundPathSize];
  for (uint16_t next = 0; FsFindPath(pattern, next, found, sizeof found) == kDone; next = 1) {
    char base[kSoundNameSize];
    if (CopyBaseName(base, sizeof base, found) != kDone) continue;
    if (AddControlString(list, base) != kDone) break;
    if (row < 0 && name == base) row = rows;
    ++rows;
  }
  return row;
}

bool BuildControls(const MessageFrame& f, WindowHandle self) {
  const auto at = [](int v) { return static_cast<int16_t>(v); };
  const WindowHandle list =
      CreateWindow(CLS_LIST_BOX, WS_VISIBLE, at(f.a + 24), at(f.b + 48), 96, 80, kControlColour, kList, self);
  if (list == kFailed) return false;
  const int row = FillMelodyList(list, ChosenName(self));
  // Filling the list sent messages: the block is looked up again.
  if (row >= 0) {
    SetSelectionRect(list, 0, at(row * kRowHeight), 0, kRowHeight);
  } else if (Data d(self); d) {
    d->name[0] = '\0';
  }
  const struct {
    uint8_t number;
    int16_t x, y, w;
    const char* caption;
  } buttons[] = {
      {kTest, at(f.a + 24), at(f.b + 136), 96, "TEST"},
      {kOk, at(f.a + f.c - 80), at(f.b + 48), 64, "  OK "},
      {kCancel, at(f.a + f.c - 80), at(f.b + 80), 64, "CANCEL"},
  };
  for (const auto& b : buttons) {
    const WindowHandle button = CreateWindow(CLS_BUTTON, WS_VISIBLE, b.x, b.y, b.w, 24, kControlColour, b.number, self);
    if (button == kFailed || AddControlString(button, b.caption) != kDone) return false;
  }
  return true;
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  PaintText(self, static_cast<int16_t>(f.a + 48), static_cast<int16_t>(f.b + 24), "警告音"_sj, 252, 51, f.wparam,
            LParamToPtr<const PixelRect>(f.lparam));
  return kDone;
}

// The row under the list's selection becomes the chosen name.
int32_t OnSelection(const MessageFrame& f, WindowHandle self) {
  if (ControlNumberOf(f.lparam) != kList) return kDone;
  int16_t row = -1;
  char text[kSoundNameSize] = "";
  if (GetSelectedRow(List(self), &row) != kDone || row < 0 || GetListItemText(List(self), row, text, sizeof text) != kDone)
    return kFailed;
  Data d(self);
  if (!d) return kFailed;
  return CopyPath(d->name, sizeof d->name, text) == kDone ? kDone : kFailed;
}

void Test(WindowHandle self) {
  const std::string name = ChosenName(self);
  char dir[kPathSize] = "";
  if (name.empty() || GetShellPath(dir, sizeof dir) != kDone) return;
  PlaySoundFile(std::string(dir) + name);
}

// Written only from a cache that loaded: one that did not has shown its box already.
void Ok(WindowHandle self) {
  const std::string name = ChosenName(self);
  if (LoadIniFile(kIniFileName, nullptr) == kDone) SetIniValue("KEY", "SOUND", name);
  FreeIniFile();
  SendToClass(CLS_EDIT_FIELD, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, kMelodyChanged, 0);
  // The cache's box polls events: the window may be gone.
  if (WindowLives(self, CLS_TOOL_SOUND)) QueueMessage(self, MSG_DESTROY, 0, 0);
}

int32_t OnClicked(const MessageFrame& f, WindowHandle self) {
  const uint8_t number = ControlNumberOf(f.lparam);
  if (number == kTest) Test(self);
  if (number == kOk) Ok(self);
  return kDone;
}

}  // namespace

int32_t SoundControlProc(MessageFrame f) {
  if (const std::optional<int32_t> common = CommonToolAnswer(f, "sound.hlp", kCancel)) return *common;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_DESTROY:
      return DestroyToolWindow(self);
    case CTL_SELECTION_CHANGED:
      return OnSelection(f, self);
    case CTL_CLICKED:
      return OnClicked(f, self);
    case TOOL_BUILD:
      return FinishToolBuild(self, BuildControls(f, self), kCaption, kOpenFailure);
    default:
      return kPassOn;
  }
}
