/*
 * Blits a repeatable random screen onto SDL surfaces and reads pixels back to compare. MapColours
 * fills the colour table from the surface's own format before BlitRows uses it, and the same table
 * gives the expected values. One test covers whole screens at scales 1 to 3, the other a row range
 * and a surface too small for the picture.
 */
#include "platform/frontend/sdl/surface_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using display::kScreenHeight;
using display::kScreenWidth;

// The fixed seed repeats the same picture on each run; the mask keeps values to 12 bits, four a
// channel, since the tests index the colour table with them.
std::vector<display::Pixel> RandomScreen() {
  std::mt19937 random(7);
  std::vector<display::Pixel> screen(kScreenWidth * kScreenHeight);
  for (auto& p : screen) p = static_cast<display::Pixel>(random() & 0xFFF);
  return screen;
}

// Copies just the format's two, three or four bytes into a zeroed value, and steps rows by pitch
// because SDL may pad them.
Uint32 PixelAt(const SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  const int n = s->format->BytesPerPixel;
  std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * n, n);
  return v;
}

struct Surface {
  explicit Surface(int w, int h, Uint32 format) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format)) {}
  ~Surface() { SDL_FreeSurface(s); }
  SDL_Surface* s;
};

TEST(SurfaceBlit, EachScreenPixelBecomesAWholeSquareInEveryPixelFormat) {
  const auto screen = RandomScreen();
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565,
                              SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24})
    for (const int scale : {1, 2, 3}) {
      SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " x" + std::to_string(scale));
      Surface out(kScreenWidth * scale, kScreenHeight * scale, format);
      ASSERT_NE(out.s, nullptr) << SDL_GetError();
      sdlwindow::Colours colours;
      sdlwindow::MapColours(out.s->format, &colours);
      sdlwindow::BlitRows(screen.data(), 0, kScreenHeight - 1, scale, colours, out.s);
      // Eight bits a channel hold the PC-98's four exactly; RGB565 is checked for the places only.
      const bool exact = out.s->format->BytesPerPixel > 2;
      int wrong = 0;
      for (int y = 0; y < out.s->h; ++y)
        for (int x = 0; x < out.s->w; ++x) {
          const display::Pixel p = screen[(y / scale) * kScreenWidth + x / scale];
          const Uint32 v = PixelAt(out.s, x, y);
          Uint8 r, g, b;
          SDL_GetRGB(v, out.s->format, &r, &g, &b);
          // Multiplying by 17 spreads four bits over eight: 15 becomes 255, 8 becomes 136.
          wrong += v != colours[p] || (exact && (r != (p >> 8 & 15) * 17 || g != (p >> 4 & 15) * 17 || b != (p & 15) * 17));
        }
      EXPECT_EQ(wrong, 0);
    }
}

TEST(SurfaceBlit, RowsOutsideTheRangeAndTheSurfaceStayUntouched) {
  const auto screen = RandomScreen();
  // Smaller than the scaled screen in both directions, as a window the host shrank.
  Surface out(301, 90, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(out.s, nullptr);
  SDL_FillRect(out.s, nullptr, 0x123456);
  sdlwindow::Colours colours;
  sdlwindow::MapColours(out.s->format, &colours);
  sdlwindow::BlitRows(screen.data(), 16, 31, 2, colours, out.s);  // surface rows 32 to 63
  for (int y = 0; y < out.s->h; ++y)
    for (int x = 0; x < out.s->w; ++x) {
      // At scale 2, 301 columns hold 150 whole pixels, so column 300 keeps the fill.
      const bool inside = y >= 32 && y < 64 && x < 300;  // whole screen pixels only
      const Uint32 want = inside ? colours[screen[(y / 2) * kScreenWidth + x / 2]] : 0x123456;
      ASSERT_EQ(PixelAt(out.s, x, y), want) << x << "," << y;
    }
  sdlwindow::BlitRows(screen.data(), 0, kScreenHeight - 1, 2, colours, out.s);  // stops at the surface's end
  // The last whole pixel: row 89 / 2 is 44, column 299 / 2 is 149.
  EXPECT_EQ(PixelAt(out.s, 299, 89), colours[screen[44 * kScreenWidth + 149]]);
}

}  // namespace
