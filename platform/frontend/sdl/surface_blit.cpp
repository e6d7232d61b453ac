/*
 * Draws rows of the composed screen into an SDL surface, each pixel enlarged to a scale by scale
 * square. MapColours must first fill the table for that surface's pixel format, because BlitRows
 * copies its values as raw bytes. Pixels are written directly, so a surface that needs locking
 * must be locked by the caller.
 */
#include "platform/frontend/sdl/surface_blit.h"

#include <algorithm>
#include <cstring>

namespace sdlwindow {
namespace {

// One row with N bytes per pixel; N is fixed so that each pixel is one store.
template <int N>
void ScaleRow(const display::Pixel* from, int width, int scale, const Colours& colours, Uint8* to) {
  for (int x = 0; x < width; ++x) {
    const Uint32 c = colours[from[x]];
    for (int k = 0; k < scale; ++k, to += N) std::memcpy(to, &c, N);
  }
}

}  // namespace

void MapColours(const SDL_PixelFormat* format, Colours* colours) {
  for (Uint32 p = 0; p < colours->size(); ++p)
    (*colours)[p] = SDL_MapRGB(format, (p >> 8 & 15) * 17, (p >> 4 & 15) * 17, (p & 15) * 17);
}

void BlitRows(const display::Pixel* screen, int first, int last, int scale, const Colours& colours,
              SDL_Surface* surface) {
  const int width = std::min(display::kScreenWidth, surface->w / scale);
  const int bytes = surface->format->BytesPerPixel, row_bytes = width * scale * bytes;
  auto* base = static_cast<Uint8*>(surface->pixels);
  for (int y = first; y <= last && y * scale < surface->h; ++y) {
    Uint8* to = base + static_cast<size_t>(y) * scale * surface->pitch;
    const display::Pixel* from = screen + y * display::kScreenWidth;
    switch (bytes) {
      case 1: ScaleRow<1>(from, width, scale, colours, to); break;
      case 2: ScaleRow<2>(from, width, scale, colours, to); break;
      case 3: ScaleRow<3>(from, width, scale, colours, to); break;
      default: ScaleRow<4>(from, width, scale, colours, to); break;
    }
    for (int k = 1; k < scale && y * scale + k < surface->h; ++k) std::memcpy(to + k * surface->pitch, to, row_bytes);
  }
}

}  // namespace sdlwindow
