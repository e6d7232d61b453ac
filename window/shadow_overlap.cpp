/*
 * Keeps one installable routine and forwards draw requests to it, doing nothing while it is null.
 */
#include "window/shadow_overlap.h"

namespace {

ShadowOverlapProc g_shadow_overlap = nullptr;

}  // namespace

void InstallShadowOverlap(ShadowOverlapProc proc) { g_shadow_overlap = proc; }

void DrawShadowOverlap(WindowHandle window, int count, const PixelRect* list) {
  if (g_shadow_overlap) g_shadow_overlap(window, count, list);
}
