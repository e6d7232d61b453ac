// Scroll bars: one implementation for the vertical classes (268 stand-alone, 281 a list
// box's child) and the horizontal ones (269, 282), the axis a parameter. A bar keeps no
// instance block: every bar of the four classes has a slot in one shared table of 32, found
// by its handle, which "~SCROLL.SWP" carries across a program launch. A bar never moves its
// own thumb: it tells its owner with MSG_SCROLL_NOTIFY, and the owner answers SetScrollPos.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/message_bus.h"

int32_t VScrollBarProc(MessageFrame frame);
int32_t HScrollBarProc(MessageFrame frame);

inline constexpr int kScrollSlots = 32;
inline constexpr char kScrollImageName[] = "~SCROLL.SWP";
inline constexpr size_t kScrollImageSize = 448;

// The codes of MSG_SCROLL_NOTIFY (wparam low byte; the high byte is the control number).
inline constexpr uint8_t kScrollBack = 1;     // value: the step
inline constexpr uint8_t kScrollForward = 2;  // value: the step
inline constexpr uint8_t kScrollDrag = 3;     // value: the position under the thumb
inline constexpr uint8_t kScrollGoTo = 4;     // value: the new position

// The thumb's offset in the track for a position: 0 unless page < total and the travel
// (length - 48) is above 0, the product in 64 bits, kept within 0..travel.
int ScrollThumbOffset(int step, int position, int total, int page, int travel);
// The position under a thumb offset; none for step 0, a travel not above 0, or nothing to
// scroll (page >= total).
std::optional<int> ScrollPositionAt(int step, int total, int page, int travel, int offset);
