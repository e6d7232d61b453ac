// The halftone shadows: every other pixel of a cell turned to colour 0, under the active
// window's left and bottom edge moved 8 pixels, and where a window higher up casts its
// shadow over freshly painted cells. Both draw nothing while the shadow flag is off.
#pragma once

#include "core/drawing.h"
#include "core/message_bus.h"
#include "core/owner_map.h"

// Rows of 55h and AAh alternating in every plane, ANDed: each pixel with x + y even goes.
inline constexpr CellPattern kShadowPattern = {{
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
}};

// The left column and bottom row of the head of the ZOrderList when it is visible.
void DrawActiveShadow();

// Over count rectangles of list just painted for window (or its control): the cells along
// their top rows and right columns whose up-right neighbour belongs to a window higher in
// the ZOrderList. The tile painters reach it as DrawShadowOverlap once it is installed.
void ShadeOverlaps(WindowHandle window, int count, const PixelRect* list);
