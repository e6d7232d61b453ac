// The window manager service SVC_WINDOW: every request about window and control records,
// the launch request of the memory compaction, and "~WNDMAN.SWP" across a program launch.
// The same procedure is an event source on SVC_INPUT that turns a pending repaint or launch
// into an event.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

int32_t WindowManagerProc(MessageFrame frame);

// Marks the screen for the next repaint pass.
void RequestRepaint();
// Frees the cells of (x1, y1)-(x2, y2), in pixels, for the next repaint pass.
void FreeCells(int x1, int y1, int x2, int y2);

// Whether the work directory's "~WNDMAN.SWP" is an image this program can restore: the
// layout's check, and a registered procedure for the class of every window and control.
bool SavedWindowImageValid();
