// The window system's fixture program, a host program that a scenario names in machine.cfg:
// it starts like the shell, paints the scene of window_fixture.h through the tile painters
// in place of the desktop, makes the mover window, and runs the main loop until a key ends it
// (exit code 1, so the screen stays for the scenario to read). A procedure newer on
// SVC_WINDOW answers for the painted scene, which has no records (every style of it is
// visible), and takes the keys of the scene's loop while no box is open. With the argument
// FIELD it builds instead, through the window manager, a window holding a focused edit field,
// and ESC from the field ends the loop; with CONTROLS, a window of the two-state controls,
// labels and a panel (see window_fixture.h), which RETURN ends; with LIST, a window holding a
// list box and an always-shown combo box.
#include "tests/helpers/window_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "platform/crt.h"
#include "shell/startup.h"
#include "tests/helpers/shell_program.h"
#include "window/client_calls.h"
#include "window/combo_box.h"
#include "window/dialogs.h"
#include "window/frame_proc.h"
#include "window/edit_field.h"
#include "window/label.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"
#include "window/window_records.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

namespace {

using namespace fixture;

constexpr WindowHandle Handle(uint16_t owner) { return static_cast<WindowHandle>(uint32_t{owner} << 16 | 0x0400); }
constexpr uint16_t Control(int number) { return static_cast<uint16_t>(kWindowOwner + number); }

constexpr int16_t kMoverClass = 300;
WindowHandle g_mover = -1;
bool g_in_box = false;

void WriteResult(const std::string& text) {
  const crt::Stream s = crt::Open(kResultFile, "w");
  if (s == crt::Stream::kNone) return;
  crt::Puts(text.c_str(), s);
  crt::Close(s);
}

int32_t Box(const char* text, char* input, size_t input_size, uint16_t flags) {
  g_in_box = true;
  const int32_t result = MessageBox("Fixture", text, input, input_size, flags);
  g_in_box = false;
  return result;
}

int32_t OnSceneKey(uint16_t key) {
  switch (key) {
    case 'y':
      WriteResult(std::to_string(Box(kBoxText, nullptr, 0, MB_YES | MB_NO)));
      return kDone;
    case 'i': {
      char name[kPathSize] = "";
      Box("Name", name, sizeof name, MB_INPUT | MB_OK);
      WriteResult(name);
      return kDone;
    }
    case 'w': {
      int16_t r[4] = {};
      GetWindowRect(g_mover, r);
      WriteResult(std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2] - r[0] + 1) + " " +
                  std::to_string(r[3] - r[1] + 1));
      return kDone;
    }
    default:
      return SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 1, 0);
  }
}

int32_t StandInWindowProc(MessageFrame f) {
  switch (f.message) {
    case WND_GET_STYLE: {
      auto* r = LParamToPtr<ValueRequest>(f.lparam);
      if (!r || SlotRecord(r->handle)) return kPassOn;
      r->value = static_cast<int32_t>(WS_VISIBLE);
      r->result = 0;
      return kDone;
    }
    case MSG_KEY:
      return g_in_box ? kPassOn : OnSceneKey(f.wparam);
    default:
      return kPassOn;
  }
}

int32_t MoverProc(MessageFrame f) { return f.message == MSG_CREATE ? kDone : kPassOn; }

PixelRect Rect(int x, int y, int w, int h) {
  return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w - 1),
          static_cast<int16_t>(y + h - 1)};
}

// Gives the cells of (x, y, w, h) to owner and answers them as a one-rectangle list.
PixelRect Take(uint16_t owner, int x, int y, int w, int h) {
  const PixelRect r = Rect(x, y, w, h);
  GfxSetOwner(Handle(owner), r.x1, r.y1, r.x2, r.y2);
  return r;
}

// The caption as the repaint makes it: the title centred in w / 8 blanks.
std::string CaptionBuffer(const char* title, int w) {
  const size_t n = static_cast<size_t>(w / 8), len = std::strlen(title);
  std::string buffer(n, ' ');
  if (len + 2 > n)
    buffer = std::string(title, n);
  else
    buffer.replace((n - len) / 2 - 1, len, title);
  return buffer;
}

void PaintMenuBar() {
  const WindowHandle bar = Handle(kMenuBarOwner);
  const PixelRect strip = Take(kMenuBarOwner, 0, 0, 640, kMenuBarH);
  PaintBar(bar, 0, 0, 640, kMenuBarH, kFaceColour, 1, &strip);
  const int title_w = 8 * (static_cast<int>(std::strlen(kTitle)) + 2);
  const PixelRect title = Rect(kTitleX, 0, title_w, kMenuBarH);
  PaintTextBar(bar, kTitleX, 0, static_cast<int16_t>(title_w), kMenuBarH, 0x00, kFaceColour, kTitle, 1, &title);
  const int pressed_w = 8 * (static_cast<int>(std::strlen(kPressedTitle)) + 2);
  const PixelRect pressed = Rect(kPressedTitleX, 0, pressed_w, kMenuBarH);
  PaintTextBarPressed(bar, kPressedTitleX, 0, static_cast<int16_t>(pressed_w), kMenuBarH, 0x00, kFaceColour,
                      kPressedTitle, 1, &pressed);
}

void PaintWindow() {
  const PixelRect all = Rect(kWindowX, kWindowY, kWindowW, kWindowH);
  GfxSetOwner(static_cast<WindowHandle>(0xFFFF'0000), all.x1, all.y1, all.x2, all.y2);  // free
  const std::string caption = CaptionBuffer(kCaption, kWindowW);
  PixelRect client[kRectListSize];
  while (PaintWindowFrame(Handle(kWindowOwner), MSG_PAINT_ACTIVE, kWindowX, kWindowY, kWindowW, kWindowH,
                          kClientColour, client, kFaceColour, caption.c_str(), 0x00, kTitleBarColour) == kRectListSize) {
  }

  const PixelRect close = Take(Control(1), kCloseBoxX, kCloseBoxY, 16, 16);
  PaintIcon16(Handle(Control(1)), kCloseBoxX, kCloseBoxY, 16, 16, kFaceColour, 1, &close, &kCloseBoxNormal);
  const PixelRect pressed_close = Take(Control(2), kPressedCloseBoxX, kPressedCloseBoxY, 16, 16);
  PaintIcon16(Handle(Control(2)), kPressedCloseBoxX, kPressedCloseBoxY, 16, 16, kFaceColour, 1, &pressed_close,
              &kCloseBoxPressed);

  const PixelRect button = Rect(kButtonX, kButtonY, kButtonW, kButtonH);
  PaintTextButton(Handle(Control(3)), MSG_PAINT, kButtonX, kButtonY, kButtonW, kButtonH, kFaceColour, 1, &button,
                  kButtonText, 0xFF);
  const PixelRect pressed_button = Rect(kPressedButtonX, kButtonY, kButtonW, kButtonH);
  PaintTextButtonPressed(Handle(Control(4)), MSG_PAINT, kPressedButtonX, kButtonY, kButtonW, kButtonH, kFaceColour, 1,
                         &pressed_button, kButtonText, 0xFF);

  using Arrow = int32_t (*)(WindowHandle, int16_t, int16_t, int16_t, int16_t, ColourCode);
  const Arrow arrows[] = {PaintArrowUp,        PaintArrowDown,        PaintArrowLeft,        PaintArrowRight,
                          PaintArrowUpPressed, PaintArrowDownPressed, PaintArrowLeftPressed, PaintArrowRightPressed};
  for (int i = 0; i < 8; ++i) {
    const int x = kArrowX + i * kArrowStep;
    Take(Control(5), x, kArrowY, 16, 16);
    arrows[i](Handle(Control(5)), static_cast<int16_t>(x), kArrowY, 16, 16, kFaceColour);
  }

  const PixelRect check = Rect(kCheckX, kCheckY, 16, 16), checked = Rect(kCheckedX, kCheckY, 16, 16);
  PaintCheckBoxUnchecked(Handle(Control(6)), MSG_PAINT, kCheckX, kCheckY, 16, 16, kFaceColour, 1, &check);
  PaintCheckBoxChecked(Handle(Control(7)), MSG_PAINT, kCheckedX, kCheckY, 16, 16, kFaceColour, 1, &checked);

  for (int i = 0; i < 3; ++i) {
    const PixelRect swatch = Rect(kSwatchX + i * kSwatchStep, kSwatchY, 16, 16);
    FillRects(Handle(Control(8)), 1, &swatch, kSwatches[i]);
  }

  const PixelRect bar = Rect(kBarX, kBarY, kBarW, kBarH);
  PaintOutlineFrame(Handle(Control(9)), MSG_PAINT, kBarX, kBarY, kBarW, kBarH, kFaceColour, 1, &bar);
  PaintThumbHighlighted(Handle(Control(9)), kBarX, kThumbY, kFaceColour);
}

int32_t PaintScene() {
  RegisterClassProc(SVC_WINDOW, -1, StandInWindowProc);
  RestoreDefaultPalette();
  GfxSetClip(0, 0, 639, 399);  // the repaint sets it when the window manager stands
  const PixelRect screen = Rect(0, 0, 640, 400);
  FillRects(Handle(kDesktopOwner), 1, &screen, kDesktopColour);
  PaintMenuBar();
  PaintWindow();
  RegisterClassProc(kMoverClass, -1, MoverProc);
  RegisterClassProc(kMoverClass, -1, FrameProc);
  g_mover = CreateWindow(kMoverClass, WS_VISIBLE, kMoverX, kMoverY, kMoverW, kMoverH, -1, 0, 0);
  // Made the head at once, it asks for no repaint of its own.
  RepaintScreen();
  return 0;
}

constexpr int16_t kFieldOwnerClass = 300;
constexpr uint16_t kEsc = 27;

int32_t FieldOwnerProc(MessageFrame f) {
  if (f.message == MSG_KEY && f.wparam == kEsc) return SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 1, 0);
  return kDone;
}

int32_t BuildFieldWindow() {
  RegisterClassProc(kFieldOwnerClass, -1, FieldOwnerProc);
  const WindowHandle window = CreateWindow(kFieldOwnerClass, WS_VISIBLE, kFieldWindowX, kFieldWindowY, kFieldWindowW,
                                           kFieldWindowH, -1, 0, 0);
  const WindowHandle field = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, kFieldX, kFieldY, kFieldW, kFieldH, -1, 1, window);
  if (SetControlText(field, "") != kDone) return kFailed;
  // The first window is the head and the first control the focus at once, so neither
  // activation repaints or tells the field: the fixture does both.
  SendMessage(field, MSG_FOCUS, 1, 0);
  InvalidateWindow(-1, 0, 0, 0, 0);
  return kDone;
}

constexpr int16_t kControlsOwnerClass = 301;
constexpr uint16_t kReturn = 13;
WindowHandle g_controls_window = 0;
std::string g_typed;  // the character bytes received, a lead byte waiting for its pair

WindowHandle ControlOf(const ControlPlace& place) { return FindControlByNumber(g_controls_window, place.number); }

bool Within(const ControlPlace& place, LParam point) {
  const int x = static_cast<int16_t>(HiWord(point)), y = static_cast<int16_t>(LoWord(point));
  return x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
}

// Label 9 shows the typed text once it ends in a whole character.
void CopyKey(uint16_t key) {
  g_typed += static_cast<char>(key);
  size_t at = 0;
  while (at < g_typed.size()) at += TextCharBytes(g_typed.c_str() + at);
  if (at == g_typed.size()) SetControlText(ControlOf(kKeysLabel), g_typed.c_str());
}

int32_t ControlsOwnerProc(MessageFrame f) {
  if (f.message == MSG_KEY) {
    if (f.wparam == kReturn) return SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 1, 0);
    if (f.wparam >= 0x20 && f.wparam < 0x100) CopyKey(f.wparam);
  } else if (f.message == MSG_MOUSE && f.wparam >> 8 != MOUSE_MOVE && Within(kPanel, f.lparam)) {
    char note[16];
    std::snprintf(note, sizeof note, "MOUSE %04X", f.wparam);
    SetControlText(ControlOf(kMouseLabel), note);
  }
  return kDone;
}

WindowHandle MakeControl(int16_t class_id, uint32_t look, int16_t colour, const ControlPlace& p) {
  return CreateWindow(class_id, WS_VISIBLE | look, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y),
                      static_cast<int16_t>(p.w), static_cast<int16_t>(p.h), colour, p.number, g_controls_window);
}

int32_t BuildControlsWindow() {
  RegisterClassProc(kControlsOwnerClass, -1, ControlsOwnerProc);
  g_controls_window = CreateWindow(kControlsOwnerClass, WS_VISIBLE, kControlsWindowX, kControlsWindowY,
                                   kControlsWindowW, kControlsWindowH, -1, 0, 0);
  for (int i = 0; i < 2; ++i) {
    const WindowHandle box = MakeControl(CLS_CHECK_BOX, 0, -1, kCheckBoxes[i]);
    if (AddControlString(box, kCheckBoxCaptions[i]) != kDone) return kFailed;
  }
  for (int i = 0; i < 3; ++i) {
    const WindowHandle radio = MakeControl(CLS_RADIO_BUTTON, 0, kRadioColour, kRadios[i]);
    if (AddControlString(radio, kRadioCaptions[i]) != kDone) return kFailed;
  }
  const WindowHandle two_lines = MakeControl(CLS_LABEL, kLabelCentred, kFaceColour, kTwoLineLabel);
  if (SetControlText(two_lines, kTwoLines[0]) != kDone || AddControlString(two_lines, kTwoLines[1]) != kDone)
    return kFailed;
  if (SetControlText(MakeControl(CLS_LABEL, 0, kFaceColour, kLongLineLabel), kLongLine) != kDone) return kFailed;
  if (MakeControl(CLS_PANEL, kPanelBevel, kFaceColour, kPanel) == -1 ||
      MakeControl(CLS_LABEL, 0, kFaceColour, kKeysLabel) == -1 ||
      MakeControl(CLS_LABEL, 0, kFaceColour, kMouseLabel) == -1)
    return kFailed;
  InvalidateWindow(-1, 0, 0, 0, 0);
  return kDone;
}

int32_t BuildListWindow() {
  RegisterClassProc(kFieldOwnerClass, -1, FieldOwnerProc);
  const WindowHandle window = CreateWindow(kFieldOwnerClass, WS_VISIBLE, kListWindowX, kListWindowY, kListWindowW,
                                           kListWindowH, -1, 0, 0);
  const WindowHandle list = CreateWindow(CLS_LIST_BOX, WS_VISIBLE, kListX, kListY, kListW, kListH, -1, 1, window);
  const WindowHandle combo =
      CreateWindow(CLS_COMBO_BOX, WS_VISIBLE | kComboAlwaysShown, kComboX, kComboY, kComboW, kComboH, -1, 2, window);
  if (list == -1 || combo == -1) return kFailed;
  // The combo makes its parts when its posted build message arrives.
  while (DispatchNextEvent()) {
  }
  for (int i = 0; i < kListItems; ++i)
    if (AddControlString(list, ListItem(i).c_str()) != kDone) return kFailed;
  for (const char* item : kComboItems)
    if (AddControlString(combo, item) != kDone) return kFailed;
  InvalidateWindow(-1, 0, 0, 0, 0);
  return kDone;
}

// The scene the first argument names.
int32_t (*SceneBuilder(const std::string& mode))() {
  if (mode == kFieldArgument) return BuildFieldWindow;
  if (mode == kListArgument) return BuildListWindow;
  return PaintScene;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == kControlsArgument)
    return RunAsShell(argc, argv,
                      {NavoraStartupTable(), BuildControlsWindow, {PanelProc, RadioButtonProc, CheckBoxProc}});
  return RunAsShell(argc, argv, {NavoraStartupTable(), SceneBuilder(mode)});
}
