// The shadows that windows higher up cast on freshly painted rectangles. The repaint owns
// them and installs the routine when it stands; until then the call draws nothing.
#pragma once

#include "core/message_bus.h"
#include "core/owner_map.h"

using ShadowOverlapProc = void (*)(WindowHandle window, int count, const PixelRect* list);

// Null takes the routine out again.
void InstallShadowOverlap(ShadowOverlapProc proc);

void DrawShadowOverlap(WindowHandle window, int count, const PixelRect* list);
