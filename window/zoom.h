// The zoom animations: a dotted double rectangle that grows from a point into a window's
// rectangle (opening) or shrinks from it into a point (closing), with a short trail behind.
// The frames are complement drawings, so each rectangle is drawn exactly twice and the
// screen is left as it was. The display controller's drawing time paces them; nothing waits
// besides it.
#pragma once

// The AFTERIMAGE setting; off until someone sets it, and while off neither animation draws.
void SetZoomAfterimage(bool on);
bool ZoomAfterimage();

// From the point (sx, sy) to the rectangle (x, y, w, h); returns with every frame erased.
void AnimateZoomOpen(int sx, int sy, int x, int y, int w, int h);
// From the rectangle (x, y, w, h) to the point (px, py).
void AnimateZoomClose(int x, int y, int px, int py, int w, int h);

// The frame of offset t, drawn (or, drawn again, erased); d1 and d2 are the distances from
// the point to the rectangle's top-left and bottom-right corners.
void ZoomOpenStep(int sx, int sy, int t, int x, int y, int w, int h, double d1, double d2);
void ZoomCloseStep(int px, int py, int t, int x, int y, int w, int h, double d1, double d2);
