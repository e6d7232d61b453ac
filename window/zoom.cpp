#include "window/zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/drawing.h"

namespace {

bool g_afterimage = false;

// An empty trail slot.
constexpr int kEmpty = 9999;

// Whether pos has gone past target, seen from start: to the right when target lies right of
// (or at) start, else to the left.
bool Passed(int64_t pos, int64_t target, int64_t start) { return target >= start ? pos > target : pos < target; }

// t x rise / run with the quotient truncated toward zero, as 32-bit arithmetic gives it;
// 0 for a vertical run. The product is taken in 64 bits, so it cannot overflow.
int64_t Slope(int t, int64_t rise, int64_t run) {
  if (run == 0) return 0;
  const int64_t v = t * rise / run;
  return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// E x side / d truncated; 0 when there is no distance to scale by.
int64_t Scaled(double e, int side, double d) {
  if (!(d > 0)) return 0;
  return static_cast<int64_t>(std::clamp(e * side / d, -1e9, 1e9));
}

// The dotted frame two pixels thick, kept on the screen so the offset copy is too.
void DrawFrames(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const auto word = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -32768, 32767)); };
  const int l = word(std::max<int64_t>(left, 0)), t = word(std::max<int64_t>(top, 0));
  const int r = word(std::min<int64_t>(right, 638)), b = word(std::min<int64_t>(bottom, 398));
  DrawZoomFrame(l, t, r, b, 1);
  DrawZoomFrame(l + 1, t + 1, r + 1, b + 1, 1);
}

// The corner that travels: the top-left one when the point lies nearer the bottom-right.
struct Corner {
  bool top_left;
  int64_t x, y;
  double d;
};
Corner ChooseCorner(int x, int y, int w, int h, double d1, double d2) {
  if (d2 < d1) return {true, x, y, d1};
  return {false, int64_t{x} + w - 1, int64_t{y} + h - 1, d2};
}

double Distance(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return std::sqrt(static_cast<double>((ax - bx) * (ax - bx) + (ay - by) * (ay - by)));
}

// Steps t = 0, then +-1, +-3, +-6, ... from `from` toward `to` until it has passed, drawing
// each frame with step(t) and erasing it six frames later; the trail left at the end is
// erased too, so each frame is drawn exactly twice.
template <typename Step>
void Animate(int64_t from, int64_t to, Step step) {
  const bool rightward = to >= from;
  std::array<int, 6> trail;
  trail.fill(kEmpty);
  int t = 0;
  for (int stride = 1; !Passed(from + t, to, from); ++stride) {
    step(t);
    if (trail.back() != kEmpty) step(trail.back());
    std::copy_backward(trail.begin(), trail.end() - 1, trail.end());
    trail.front() = t;
    t += rightward ? stride : -stride;
  }
  for (const int old : trail)
    if (old != kEmpty) step(old);
}

}  // namespace

void SetZoomAfterimage(bool on) { g_afterimage = on; }
bool ZoomAfterimage() { return g_afterimage; }

void ZoomOpenStep(int sx, int sy, int t, int x, int y, int w, int h, double d1, double d2) {
  const Corner c = ChooseCorner(x, y, w, h, d1, d2);
  const int64_t v = Slope(t, c.y - sy, c.x - sx);
  const double e = std::sqrt(static_cast<double>(v * v) + static_cast<double>(t) * t);
  const int64_t fw = Scaled(e, w, c.d), fh = Scaled(e, h, c.d);
  const int64_t px = int64_t{sx} + t, py = sy + v;
  int64_t left = c.top_left ? px : px - fw;
  int64_t top = c.top_left ? py : py - fh;
  const int64_t right = c.top_left ? px + fw - 1 : px;
  const int64_t bottom = c.top_left ? py + fh - 1 : py;
  if (Passed(px, x, sx)) left = x;
  if (Passed(py, y, sy)) top = y;
  DrawFrames(left, top, right, bottom);
}

void ZoomCloseStep(int px, int py, int t, int x, int y, int w, int h, double d1, double d2) {
  const Corner c = ChooseCorner(x, y, w, h, d1, d2);
  const int64_t v = Slope(t, py - c.y, px - c.x);
  const double e = std::sqrt(static_cast<double>(v * v) + static_cast<double>(t) * t);
  const int64_t gw = Scaled(e, w, c.d), gh = Scaled(e, h, c.d);
  const int64_t left = int64_t{x} + t + (c.top_left ? 0 : gw);
  const int64_t top = y + v + (c.top_left ? 0 : gh);
  const int64_t right = c.top_left ? int64_t{x} + t + (w - gw) - 1 : int64_t{x} + w - 1 + t;
  const int64_t bottom = c.top_left ? y + v + (h - gh) - 1 : int64_t{y} + h - 1 + v;
  DrawFrames(left, top, right, bottom);
}

void AnimateZoomOpen(int sx, int sy, int x, int y, int w, int h) {
  if (!g_afterimage) return;
  const double d1 = Distance(sx, sy, x, y);
  const double d2 = Distance(sx, sy, int64_t{x} + w - 1, int64_t{y} + h - 1);
  const Corner c = ChooseCorner(x, y, w, h, d1, d2);
  Animate(sx, c.x, [&](int t) { ZoomOpenStep(sx, sy, t, x, y, w, h, d1, d2); });
}

void AnimateZoomClose(int x, int y, int px, int py, int w, int h) {
  if (!g_afterimage) return;
  const double d1 = Distance(px, py, x, y);
  const double d2 = Distance(px, py, int64_t{x} + w - 1, int64_t{y} + h - 1);
  const Corner c = ChooseCorner(x, y, w, h, d1, d2);
  Animate(c.x, px, [&](int t) { ZoomCloseStep(px, py, t, x, y, w, h, d1, d2); });
}
