/*
 * Shows five buttons that open or raise four tool windows, and takes those windows down with the
 * panel. Creation runs in stages: MSG_CREATE allocates the instance block and queues TOOL_BUILD,
 * which makes the buttons and queues TOOL_SHOW. A click goes through OpenByButton to an opener and
 * on to OpenTool, and the handle that comes back is kept in the block for the next click. The
 * block is unlocked while an opener runs, so it is locked and checked again afterwards.
 */
#include "tools/control_panel.h"

#include "core/main_loop.h"
#include "platform/sjis.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "コントロールパネル"_sj;
constexpr const char* kOpenFailure = "オープンできませんでした。"_sj;
constexpr uint8_t kEndButton = 5;
constexpr int16_t kToolColour = 51;

struct PanelTool {
  int16_t class_id;
  int16_t x, y, w, h;
  const char* caption;
};
// By button number - 1.
constexpr PanelTool kTools[] = {
    {CLS_TOOL_SOUND, 208, 112, 224, 176, "サウンドコントロール"_sj},
    {CLS_TOOL_MOUSE, 184, 80, 272, 240, "マウスコントロール"_sj},
    {CLS_TOOL_COLOR, 112, 16, 408, 328, "カラー"_sj},
    {CLS_TOOL_TIME, 192, 128, 256, 128, "時間設定"_sj},
};
// Must match the rows of kTools and the tools array of ControlPanelData, both indexed by button
// number - 1.
constexpr int kToolCount = 4;

constexpr const char* kButtonCaptions[] = {"SOUND", "MOUSE", "COLOR", " TIME", " END "};

// The class is checked with the handle, so a reused slot holding another kind of window leads to a
// new tool, not to a stranger being activated.
WindowHandle OpenTool(const PanelTool& tool, WindowHandle remembered) {
  if (WindowLives(remembered, tool.class_id)) return ActivateWindow(remembered);
  const WindowHandle window = CreateWindow(tool.class_id, 0, tool.x, tool.y, tool.w, tool.h, kToolColour, 0, 0);
  if (window == kFailed) return kFailed;
  SetWindowColours(window, 255, kToolColour);
  SetWindowText(window, 0, tool.caption);
  SetWindowText(window, 1, "TEXT");
  return window;
}

using Opener = WindowHandle (*)(WindowHandle);
constexpr Opener kOpeners[kToolCount] = {OpenSoundControl, OpenMouseControl, OpenColorEditor, OpenTimeSetting};

// Another panel than self, in use, hidden or not.
bool AnotherPanelLives(WindowHandle self) {
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    const WindowHandle panel = MakeWindowHandle(CLS_TOOL_CONTROL_PANEL, slot, 0);
    if (panel != self && WindowLives(panel, CLS_TOOL_CONTROL_PANEL)) return true;
  }
  return false;
}

int32_t OnCreate(WindowHandle self) {
  // The test comes first, so a second panel is refused before a block is allocated for it.
  if (AnotherPanelLives(self) || AllocControlBlock(self, ControlPanelData{self, 0, {-1, -1, -1, -1}}) != kDone) {
    ShowToolFailure(kCaption, kOpenFailure);
    return kFailed;
  }
  QueueMessage(self, TOOL_BUILD, 0, 0);
  return kDone;
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  for (uint8_t n = 1; n <= kEndButton; ++n) {
    // Buttons are 64 wide at a pitch of 72: button 1 starts 16 from the panel's left edge, button
    // 5 at 16 + 72 * 4 = 304. They end 8 above the bottom edge.
    const WindowHandle button =
        CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + 16 + 72 * (n - 1)),
                     static_cast<int16_t>(f.b + f.d - 32), 64, 24, f.e, n, self);
    if (button == kFailed) {
      FailToolBuild(self, kCaption, kOpenFailure);
      return kFailed;
    }
    AddControlString(button, kButtonCaptions[n - 1]);
  }
  QueueMessage(self, TOOL_SHOW, 0, 0);
  return kDone;
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto colour = static_cast<ColourCode>(f.e);
  PaintBevelFrame(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  const auto y = static_cast<int16_t>(f.b + f.d - 24);
  PaintText(self, static_cast<int16_t>(f.a + f.c - 248), y, "＜コントロールパネル＞"_sj, 252, colour, f.wparam, list);
  PaintText(self, static_cast<int16_t>(f.a + f.c - 64), y, "VELMOR", 240, colour, f.wparam, list);
  return kDone;
}

void OpenByButton(WindowHandle self, int n) {
  WindowHandle remembered = kFailed;
  {
    LockedBlock<ControlPanelData> d(self);
    if (!d) return;
    // A closed tool, or a slot that now holds another window, is forgotten.
    for (int i = 0; i < kToolCount; ++i)
      if (!WindowLives(d->tools[i], kTools[i].class_id)) d->tools[i] = kFailed;
    // Read inside the block's scope, so that the lock is gone before the opener runs.
    remembered = d->tools[n - 1];
  }
  const WindowHandle window = kOpeners[n - 1](remembered);
  // The tool's creation may have shown boxes, which poll events: the panel is looked for again.
  LockedBlock<ControlPanelData> d(self);
  if (!d || !WindowLives(self, CLS_TOOL_CONTROL_PANEL)) return;
  // A failed opening stores -1, so the next click tries to make the window again.
  d->tools[n - 1] = window;
  d->last_tool = static_cast<int16_t>(n);
}

int32_t OnClicked(const MessageFrame& f, WindowHandle self) {
  const uint8_t n = ControlNumberOf(f.lparam);
  if (n >= 1 && n <= kToolCount) OpenByButton(self, n);
  // Queued, not sent, so this handler finishes before the window goes.
  if (n == kEndButton) QueueMessage(self, MSG_DESTROY, 0, 0);
  return kDone;
}

// The tools it opened go with the panel. Without its block it cannot tell which it opened,
// but only a panel opens these windows, and only one panel lives: all of them go.
int32_t Destroy(WindowHandle self) {
  std::array<WindowHandle, kToolCount> tools{};
  bool locked = false;
  if (LockedBlock<ControlPanelData> d(self); d) {
    // The handles are copied out and cleared first, so the destroy messages are sent with the
    // block unlocked.
    tools = d->tools;
    d->tools.fill(kFailed);
    locked = true;
  }
  for (int i = 0; i < kToolCount; ++i) {
    if (locked) {
      if (WindowLives(tools[i], kTools[i].class_id)) SendMessage(tools[i], MSG_DESTROY, 0, 0);
      continue;
    }
    for (int slot = 0; slot < kWindowSlots; ++slot) {
      const WindowHandle tool = MakeWindowHandle(kTools[i].class_id, slot, 0);
      if (WindowLives(tool, kTools[i].class_id)) SendMessage(tool, MSG_DESTROY, 0, 0);
    }
  }
  // The block goes first: its handle is the window's user value, out of reach once the window is
  // destroyed.
  FreeControlBlock(self, kNoHandle);
  DestroyWindow(self);
  return locked ? kDone : kFailed;
}

}  // namespace

WindowHandle OpenSoundControl(WindowHandle remembered) { return OpenTool(kTools[0], remembered); }
WindowHandle OpenMouseControl(WindowHandle remembered) { return OpenTool(kTools[1], remembered); }
WindowHandle OpenColorEditor(WindowHandle remembered) { return OpenTool(kTools[2], remembered); }
WindowHandle OpenTimeSetting(WindowHandle remembered) { return OpenTool(kTools[3], remembered); }

int32_t ControlPanelProc(MessageFrame f) {
  // A message for instance 0 is answered here, before any handler that needs a window or its
  // block.
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case MSG_SET_COLOURS:
      // The buttons take the new colour here; passing on leaves the panel's own to the default
      // handling.
      for (uint8_t n = 1; n <= kEndButton; ++n) SetWindowColours(FindControlByNumber(self, n), 255, f.e);
      return kPassOn;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_MOVE:
    case MSG_MOUSE:
    case MSG_KEY:  // the panel has no key of its own
    case MSG_FOCUS:
    case MSG_QUERY_ACTIVATE:
    case CTL_CLEAR:
      return kDone;
    case MSG_DESTROY:
      return Destroy(self);
    case CTL_CLICKED:
      return OnClicked(f, self);
    case TOOL_BUILD:
      return Build(f, self);
    case TOOL_SHOW:
      ShowWindow(self);
      // The end button is the one activated when the panel appears.
      ActivateWindow(MakeControlHandle(self, kEndButton, CLS_BUTTON));
      return kPassOn;
    default:
      return kPassOn;
  }
}
