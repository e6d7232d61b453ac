// The composed screen onto an SDL surface of whatever pixel format the window has, each
// screen pixel as a square of scale x scale surface pixels.
#pragma once
#include <SDL.h>

#include <array>

#include "platform/compose.h"

namespace sdlwindow {

// Each display::Pixel as a pixel of one surface format.
using Colours = std::array<Uint32, 4096>;
void MapColours(const SDL_PixelFormat* format, Colours* colours);

// Screen rows first to last into the surface (locked by the caller where it must be), from
// its top left corner, as far as the surface reaches.
void BlitRows(const display::Pixel* screen, int first, int last, int scale, const Colours& colours,
              SDL_Surface* surface);

}  // namespace sdlwindow
