// The graphics service SVC_GRAPHICS: the one door to the screen primitives and the icon
// loader. A client fills a GfxRequest, sends a GFX_ message with a pointer to it as lparam,
// and reads any result back from it. Pixels become cells by division by 8 truncated toward
// zero, and cell rows become text rows by halving, truncated again.
#pragma once
#include <cstdint>

#include "core/drawing.h"
#include "core/icon_image.h"
#include "core/message_bus.h"
#include "core/owner_map.h"
#include "core/text_screen.h"

inline constexpr int16_t SVC_GRAPHICS = 6;

inline constexpr uint16_t GFX_DISPLAY_ON = 0x6110;
inline constexpr uint16_t GFX_DISPLAY_OFF = 0x6111;
inline constexpr uint16_t GFX_SET_MODE = 0x6112;
inline constexpr uint16_t GFX_XOR_FRAME = 0x6115;
inline constexpr uint16_t GFX_DRAW_FRAME = 0x6116;
inline constexpr uint16_t GFX_ANALOG_COLOUR = 0x6117;
inline constexpr uint16_t GFX_PUT_PATTERN = 0x6118;
inline constexpr uint16_t GFX_PUT_TILE = 0x6119;
inline constexpr uint16_t GFX_CLEAR = 0x611A;
inline constexpr uint16_t GFX_SCROLL_UP = 0x611B;
inline constexpr uint16_t GFX_SCROLL_DOWN = 0x611C;
inline constexpr uint16_t GFX_SET_CLIP = 0x611D;
inline constexpr uint16_t GFX_DRAW_TEXT = 0x611E;
inline constexpr uint16_t GFX_DRAW_CHAR = 0x611F;
inline constexpr uint16_t GFX_SCROLL_TEXT_UP = 0x6120;
inline constexpr uint16_t GFX_SCROLL_TEXT_DOWN = 0x6121;
inline constexpr uint16_t GFX_DRAW_ICON = 0x6122;
inline constexpr uint16_t GFX_LOAD_ICON = 0x6123;
inline constexpr uint16_t GFX_FILL_HALFTONE = 0x6124;
inline constexpr uint16_t GFX_SET_OWNER = 0x6125;
inline constexpr uint16_t GFX_FIND_FREE_RECT = 0x6126;
inline constexpr uint16_t GFX_RELEASE_FOREIGN = 0x6127;
inline constexpr uint16_t GFX_RELEASE_OWN = 0x6128;
inline constexpr uint16_t GFX_OWNER_AT = 0x6129;
inline constexpr uint16_t GFX_FILL_HALFTONE_GRCG = 0x612A;
inline constexpr uint16_t GFX_CLEAR_TEXT = 0x612B;
inline constexpr uint16_t GFX_GET_GLYPH = 0x612C;
inline constexpr uint16_t GFX_MOVE_BLOCK = 0x6132;
inline constexpr uint16_t GFX_SAVE_OWNER_MAP = 0x6133;

// The record of every GFX_ message, owned by the sender; coordinates in pixels.
struct GfxRequest {
  WindowHandle window;  // its high word is the owner of the owner test
  int16_t x1;           // also the source x of a block move
  int16_t y1;           // source y
  int16_t x2;           // destination x
  int16_t y2;           // destination y
  int16_t width;        // of a block move
  int16_t n;            // scroll distance, glyph height (14 or 16), or height of a block move
  int16_t colour;       // ColourCode, palette colour 0-15, or TextColour
  int16_t op;           // raster operation
  uint16_t code;        // glyph code; 100h and above Shift-JIS double-byte, lead byte high
  const char* text;     // Shift-JIS text or file name
  uint16_t character;   // of GFX_DRAW_CHAR
  const void* pattern;  // CellPattern or IconImage
  OwnerWord owner_out;  // of GFX_OWNER_AT
  int16_t rect_out[4];  // x1, y1, x2, y2 of GFX_FIND_FREE_RECT, inclusive pixels
  void* destination;    // IconImage to load or KanjiGlyph to fill
  int16_t result;       // of GFX_LOAD_ICON and GFX_FIND_FREE_RECT
};

// MSG_CREATE and every GFX_ message answer 0; anything else answers 1. A message that needs
// a record and comes without one does nothing.
int32_t GraphicsServiceProc(MessageFrame frame);

// The client calls: each answers what the bus answers unless it names a result.
int32_t GfxDisplayOn();
int32_t GfxDisplayOff();
int32_t GfxSetMode();
int32_t GfxEnableAnalogColour();
int32_t GfxClearPlanes();
int32_t GfxXorFrame(OwnerWord owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t op);
int32_t GfxDrawFrame(OwnerWord owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t op);
int32_t GfxPutCellPattern(WindowHandle window, int16_t x, int16_t y, const CellPattern* pattern, int16_t op);
int32_t GfxPutTile(WindowHandle window, int16_t x, int16_t y, const CellPattern* pattern, int16_t op);
// The planes by n pixels, then the text by one row, over the same rectangle.
int32_t GfxScrollAreaUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n);
int32_t GfxScrollAreaDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n);
int32_t GfxScrollTextUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n);
int32_t GfxScrollTextDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n);
// x1 and y1 are pulled up to 0, x2 down to 639 and y2 down to 399 first.
int32_t GfxSetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t GfxDrawText(WindowHandle window, int16_t x, int16_t y, const char* text, TextColour colour);
int32_t GfxDrawChar(WindowHandle window, int16_t x, int16_t y, uint16_t character, TextColour colour);
int32_t GfxDrawIcon(WindowHandle window, int16_t x, int16_t y, const IconImage* icon);
// 0 loaded, -1 failed.
int16_t GfxLoadIcon(const char* name, IconImage* dest);
int32_t GfxFillHalftone(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourCode colour);
int32_t GfxFillHalftoneGrcg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourCode colour);
int32_t GfxSetOwner(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t GfxReleaseForeignCells(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t GfxReleaseOwnCells(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// 1 found, 0 none; the rectangle words are copied out either way.
int16_t GfxFindFreeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t* fx1, int16_t* fy1, int16_t* fx2,
                        int16_t* fy2);
OwnerWord GfxOwnerAt(int16_t x, int16_t y);
int32_t GfxClearText(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// height 16 or 14 (condensed for double-byte codes).
int32_t GfxGetGlyph(uint16_t code, KanjiGlyph* dest, int16_t height);
int32_t GfxMoveBlock(int16_t sx, int16_t sy, int16_t dx, int16_t dy, int16_t w, int16_t h);
int32_t GfxSaveOwnerMap();
