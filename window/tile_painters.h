// The tile painters: everything the shell draws besides text and icons, built from 8x8 tiles
// that take their colour from a ColourCode and their relief from a picture. Painters that
// take a message have a window procedure's arguments, so a control passes its paint message
// on unchanged; they paint only inside the cells of the RectList (count rectangles, 0 to 10;
// a larger count is read as 10) and answer 0, painting nothing for a count of 0, a null list
// or a null picture; a null text is an empty one. Coordinates are screen pixels; pixels become cells by division by 8
// truncated toward zero.
#pragma once
#include <array>
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"
#include "core/owner_map.h"
#include "window/tile_pictures.h"

// The most rectangles a RectList holds.
inline constexpr int kRectListSize = 10;

// A code is light when one of its intensity bits (6 and 7) is set.
constexpr bool IsLightColour(ColourCode colour) { return (colour & 0xC0) != 0; }

// The shared work tiles: each painter fills those it needs before drawing, and nothing else
// changes them while it runs.
std::array<CellPattern, 9>& WorkTiles();

// Colour codes and relief.
void MakeColourTile(ColourCode colour, CellPattern* tile);
void ReplicateTile(CellPattern* dest, const CellPattern& tile, int n);
// Highlight first, then the mask: on a light colour a white highlight and a shadow without
// intensity, on a dark one a highlight with intensity and a black shadow.
void ColourTileSet(CellPattern* dest, const ReliefTile* relief, int n, ColourCode colour);
// The first n work tiles in colour with the relief of set.
void MakeWorkTiles(ColourCode colour, const ReliefTile* set, int n);

// The first free rectangle of (x1, y1)-(x2, y2) within the clip, claimed for window.
bool FindAndClaim(WindowHandle window, int x1, int y1, int x2, int y2, PixelRect* found);

// Each rectangle filled in the colour, its text cleared and its cells given to window.
void FillRects(WindowHandle window, int count, const PixelRect* list, ColourCode colour);

// Frames and bars.
int32_t PaintTileFrame(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour, int count,
                       const PixelRect* list, const TileSet9& set);
// The bevel plain set for MSG_PAINT, the bevel focus set for any other message.
int32_t PaintBevelFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode colour, int count, const PixelRect* list);
int32_t PaintOutlineFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                          ColourCode colour, int count, const PixelRect* list);
int32_t PaintPopupFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode colour, int count, const PixelRect* list);

// The standard frame of a window (x, y, w and h multiples of 8, w and h at least 32) over
// the free cells of the current clip: a caption bar of two cell rows, a border of one cell on
// the other sides, and the client filled in client_colour. Claims what it paints, and puts
// up to 10 claimed client rectangles into result; answers their number, and the caller calls
// again while it is 10.
int PaintWindowFrame(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                     ColourCode client_colour, PixelRect* result, ColourCode frame_colour, const char* caption,
                     ColourCode caption_text_colour, ColourCode caption_bar_colour);
int32_t PaintCaptionBar(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode bar_colour, int count, const PixelRect* list, const char* caption,
                        ColourCode text_colour);
int32_t PaintBar(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour, int count,
                 const PixelRect* list);
// A menu title: w = 8 * (text length + 2), one text column per byte between the two ends.
int32_t PaintTextBar(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode text_colour,
                     ColourCode bar_colour, const char* text, int count, const PixelRect* list);
int32_t PaintTextBarPressed(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode text_colour,
                            ColourCode bar_colour, const char* text, int count, const PixelRect* list);

// Buttons: the face with its caption from the second column on, one text byte a column (the
// caller pads it to centre it); text beyond the inner columns is not shown.
int32_t PaintTextButton(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                        ColourCode face_colour, int count, const PixelRect* list, const char* text,
                        ColourCode text_colour);
int32_t PaintTextButtonPressed(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                               ColourCode face_colour, int count, const PixelRect* list, const char* text,
                               ColourCode text_colour);

// 16x16 arrows at (x, y), under the owner test alone; each painter is ArrowPainter of its
// picture, with a window procedure's shape (window, x, y, 16, 16, colour).
int32_t PaintArrow(WindowHandle window, int16_t x, int16_t y, const Picture16& arrow, ColourCode colour);
template <const Picture16& kArrow>
int32_t ArrowPainter(WindowHandle window, int16_t x, int16_t y, int16_t, int16_t, ColourCode colour) {
  return PaintArrow(window, x, y, kArrow, colour);
}
inline constexpr auto PaintArrowUp = ArrowPainter<kArrowUp>;
inline constexpr auto PaintArrowDown = ArrowPainter<kArrowDown>;
inline constexpr auto PaintArrowLeft = ArrowPainter<kArrowLeft>;
inline constexpr auto PaintArrowRight = ArrowPainter<kArrowRight>;
inline constexpr auto PaintArrowUpPressed = ArrowPainter<kArrowUpPressed>;
inline constexpr auto PaintArrowDownPressed = ArrowPainter<kArrowDownPressed>;
inline constexpr auto PaintArrowLeftPressed = ArrowPainter<kArrowLeftPressed>;
inline constexpr auto PaintArrowRightPressed = ArrowPainter<kArrowRightPressed>;

// The control filled in colour, then the diamond at (x, y).
int32_t PaintCheckBoxUnchecked(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                               ColourCode colour, int count, const PixelRect* list);
int32_t PaintCheckBoxChecked(WindowHandle window, uint16_t message, int16_t x, int16_t y, int16_t w, int16_t h,
                             ColourCode colour, int count, const PixelRect* list);

// A scroll bar's thumb in the 16x16 cell at (x, y), drawn only while the window's style has
// bit 0 set and bit 16 clear.
int32_t PaintThumb(WindowHandle window, int16_t x, int16_t y, ColourCode colour);
int32_t PaintThumbHighlighted(WindowHandle window, int16_t x, int16_t y, ColourCode colour);

// A 16x16 relief picture at (x, y), its tiles in the order top-left, bottom-left, top-right,
// bottom-right.
int32_t PaintIcon16(WindowHandle window, int16_t x, int16_t y, int16_t w, int16_t h, ColourCode colour, int count,
                    const PixelRect* list, const Picture16* picture);

// Text in tiles, one 8x16 column per byte: on a plain background, or on the given pair of
// tiles (upper, lower), which is copied before the text goes in.
int32_t PaintText(WindowHandle window, int16_t x, int16_t y, const char* text, ColourCode text_colour,
                  ColourCode background_colour, int count, const PixelRect* list);
int32_t PaintTextTiles(WindowHandle window, int16_t x, int16_t y, const CellPattern* pair, const char* text,
                       ColourCode text_colour, ColourCode background_colour, int count, const PixelRect* list);
