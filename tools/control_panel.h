// The control panel CLS_TOOL_CONTROL_PANEL: a strip along the bottom of the screen whose
// buttons open, or bring forward, the sound, mouse, colour-scheme and time windows, and close
// the panel together with every one of them it opened. One panel at a time.
#pragma once
#include <array>
#include <cstdint>
#include <type_traits>

#include "core/message_bus.h"

// The instance block; its MemHandle is the window's user value.
struct ControlPanelData {
  WindowHandle self;
  int16_t last_tool;                  // the button (1 to 4) that last opened a tool
  std::array<WindowHandle, 4> tools;  // sound, mouse, colour, time: -1 none
};
static_assert(std::is_trivially_copyable_v<ControlPanelData>);

// The panel's openers: the remembered window brought forward while it still lives, else a new
// one made. The window's handle, or -1.
WindowHandle OpenSoundControl(WindowHandle remembered);
WindowHandle OpenMouseControl(WindowHandle remembered);
WindowHandle OpenColorEditor(WindowHandle remembered);
WindowHandle OpenTimeSetting(WindowHandle remembered);

int32_t ControlPanelProc(MessageFrame frame);
