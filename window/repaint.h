// The deferred repaint: invalidations free cells of the owner map and ask for a pass; the
// pass walks the ZOrderList from the top, lets every visible window and control claim the
// free cells inside it and sends each its paint message with them, paints the standard frame
// and caption, and draws the shadows.
#pragma once
#include <cstdint>

#include "core/message_bus.h"
#include "window/window_records.h"

// One pass over every window, from the active one down, ending with the active window's
// shadow and the clip on the whole screen. The pending flag is cleared first, so a repaint
// asked for during the pass gets a pass of its own.
void RunRepaintPass();

// WND_INVALIDATE for a window or control handle (0 and -1 are the screen's): all four values
// -1 paint at once with a count of 0; all 0 free the whole window with its shadow, or the
// control's rectangle; anything else that rectangle; only cells of the handle's window and
// its controls are freed. Nothing for a window that is not visible. Answers 0.
int32_t InvalidateOwnArea(const WindowRectRequest& request);

// The standard frame's caption for a window w pixels wide: w / 8 (at most 128) blanks with
// the caption centred in them, or its first bytes when it does not fit, never half a
// double-byte character. Null (an empty text slot) gives an empty caption. out holds 129.
inline constexpr int kCaptionBufferSize = 129;
void MakeCaptionBuffer(const char* caption, int w, char* out);
