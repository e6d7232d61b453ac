// The wait cursor: two shapes that take turns as the mouse cursor while a long read, search
// or sort runs, so that the user sees it working.
#pragma once
#include <cstdint>

#include "core/icon_image.h"

// The software mouse cursor's calls that the wait cursor makes. The window system installs
// them when its cursor stands; until then an empty entry does nothing and a cursor file loads
// nothing (-1).
struct MouseCursorCalls {
  // 0, or -1 with the first 160 bytes of the shape cleared.
  int32_t (*load_file)(const char* name, IconImage* shape);
  void (*set_shape)(const IconImage* shape);
  void (*restore_default)();
  void (*erase)();
  void (*draw)();
};
void InstallMouseCursorCalls(const MouseCursorCalls& calls);

// The ticks between two changes of shape, less one: the low bits of the tick count that must
// be 0 for a change.
inline constexpr uint16_t kWaitMaskRead = 127;
inline constexpr uint16_t kWaitMaskSearch = 255;
inline constexpr uint16_t kWaitMaskSort = 8191;

inline constexpr char kWaitCursorFile1[] = "WAIT01.ICO";
inline constexpr char kWaitCursorFile2[] = "WAIT02.ICO";

// Loads both shapes from the icon directory and shows the first.
void BeginWaitCursor(uint16_t mask);
// Once per unit of work: the shape changes on the first tick and then every mask + 1 ticks.
void TickWaitCursor();
// Back to the default shape, which the next turn of the main loop draws.
void EndWaitCursor();
