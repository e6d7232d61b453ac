/*
 * Turns client calls in pixels into messages on the bus, and those messages back into calls of the
 * screen primitives in cells and text rows. A client call fills a GfxRequest on its own stack and
 * sends its address; GraphicsServiceProc looks the message up in kMessages and runs that row on
 * the record. Results travel back inside the record, so a client reads them after the send and not
 * from the bus answer. No state is kept here between messages.
 */
#include "core/graphics.h"

#include <algorithm>

#include "core/icon.h"

namespace {

// C++ division truncates toward zero, as the cells of negative pixels need: -1 is cell 0.
int Cell(int16_t pixel) { return pixel / 8; }
// A text row is two cells high, 16 pixels: y 399 is cell 49 and text row 24.
int TextRow(int16_t pixel) { return Cell(pixel) / 2; }

// Only the high word of the window handle reaches the primitives, so a caller that has just an
// owner word can pack it there, as SendFrame does.
OwnerWord Owner(const GfxRequest& r) { return HiWord(r.window); }

// A null destination or a height other than 14 or 16 leaves the glyph untouched, and the service
// still answers kDone. Codes below 100h take the built-in glyph whatever the height; the height
// chooses between full and condensed for double-byte codes only.
void GetGlyph(GfxRequest& r) {
  auto* glyph = static_cast<KanjiGlyph*>(r.destination);
  if (!glyph || (r.n != 14 && r.n != 16)) return;
  if (r.code < 0x100)
    GetBuiltinGlyph(static_cast<uint8_t>(r.code), glyph);
  else if (r.n == 16)
    GetKanjiGlyph(r.code, glyph);
  else
    GetKanjiGlyphCondensed(r.code, glyph);
}

// The corners of the record are turned into cells for the search, and the cells found go back as
// pixels in rect_out. The conversion runs whether or not anything was found, so r.result has to be
// tested before the rectangle is used.
void FindFree(GfxRequest& r) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  r.result = static_cast<int16_t>(FindFreeRect(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), &x1, &y1, &x2, &y2));
  r.rect_out[0] = static_cast<int16_t>(8 * x1);
  r.rect_out[1] = static_cast<int16_t>(8 * y1);
  // The far edges are inclusive, so they name the last pixel of their cell: cells 2 to 5 become
  // pixels 16 to 47.
  r.rect_out[2] = static_cast<int16_t>(8 * x2 + 7);
  r.rect_out[3] = static_cast<int16_t>(8 * y2 + 7);
}

// Dereferences without a test, so a row must check r.pattern before calling this. The message
// alone decides whether the pointer is taken as a CellPattern or an IconImage; nothing verifies
// the type.
const CellPattern& Pattern(const GfxRequest& r) { return *static_cast<const CellPattern*>(r.pattern); }
const IconImage& Icon(const GfxRequest& r) { return *static_cast<const IconImage*>(r.pattern); }
uint8_t Attribute(const GfxRequest& r) { return TextAttribute(static_cast<TextColour>(r.colour)); }

// One row per message: whether it reads a record, and its primitive.
struct GfxMessage {
  uint16_t message;
  // When false, the row gets a blank record and lparam is never looked at; when true, a null
  // lparam means the row is not run.
  bool record;
  // A plain function pointer, so the lambdas in the table must capture nothing and take all their
  // input from the record.
  void (*run)(GfxRequest& r);
};

// The rows differ in units, and each primitive must get its own: frames, tiles and icons take x in
// cells but y in pixels, patterns and fills take cells both ways, and text drawing takes y in text
// rows. Plane scrolls pass n / 8, so a distance of 12 moves one cell. A message without a row here
// is passed on by the service.
constexpr GfxMessage kMessages[] = {
    {GFX_DISPLAY_ON, false, [](GfxRequest&) { DisplayOn(); }},
    {GFX_DISPLAY_OFF, false, [](GfxRequest&) { DisplayOff(); }},
    {GFX_SET_MODE, false, [](GfxRequest&) { SetGraphicsMode(); }},
    {GFX_XOR_FRAME, true, [](GfxRequest& r) { DrawXorFrame(Cell(r.x1), r.y1, Cell(r.x2), r.y2); }},
    {GFX_DRAW_FRAME, true,
     [](GfxRequest& r) { DrawSolidFrame(Owner(r), Cell(r.x1), r.y1, Cell(r.x2), r.y2, r.colour); }},
    {GFX_ANALOG_COLOUR, false, [](GfxRequest&) { EnableAnalogColour(); }},
    {GFX_PUT_PATTERN, true,
     [](GfxRequest& r) {
       if (r.pattern) PutCellPattern(Owner(r), Cell(r.x1), Cell(r.y1), Pattern(r), static_cast<uint16_t>(r.op));
     }},
    {GFX_PUT_TILE, true,
     [](GfxRequest& r) {
       if (r.pattern) PutTile8(Owner(r), Cell(r.x1), r.y1, Pattern(r));
     }},
    {GFX_CLEAR, false, [](GfxRequest&) { ClearGraphics(); }},
    {GFX_SCROLL_UP, true,
     [](GfxRequest& r) { ScrollPlanesUp(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), r.n / 8); }},
    {GFX_SCROLL_DOWN, true,
     [](GfxRequest& r) { ScrollPlanesDown(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), r.n / 8); }},
    {GFX_SET_CLIP, true, [](GfxRequest& r) { SetClipRect(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2)); }},
    {GFX_DRAW_TEXT, true,
     [](GfxRequest& r) {
       if (r.text) DrawTextString(Owner(r), Cell(r.x1), TextRow(r.y1), r.text, Attribute(r));
     }},
    {GFX_DRAW_CHAR, true,
     [](GfxRequest& r) { DrawTextChar(Owner(r), Cell(r.x1), TextRow(r.y1), r.character, Attribute(r)); }},
    {GFX_SCROLL_TEXT_UP, true,
     [](GfxRequest& r) { ScrollTextUp(Cell(r.x1), TextRow(r.y1), Cell(r.x2), TextRow(r.y2)); }},
    {GFX_SCROLL_TEXT_DOWN, true,
     [](GfxRequest& r) { ScrollTextDown(Cell(r.x1), TextRow(r.y1), Cell(r.x2), TextRow(r.y2)); }},
    {GFX_DRAW_ICON, true,
     [](GfxRequest& r) {
       if (r.pattern) DrawIcon32(Owner(r), Cell(r.x1), r.y1, Icon(r));
     }},
    {GFX_LOAD_ICON, true,
     [](GfxRequest& r) {
       // A missing name or destination gives -1 without calling the loader, the same answer as a
       // failed load.
       r.result = static_cast<int16_t>(
           r.text && r.destination ? LoadIcon(r.text, static_cast<IconImage*>(r.destination)) : -1);
     }},
    {GFX_FILL_HALFTONE, true,
     [](GfxRequest& r) {
       FillHalftone(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), static_cast<ColourCode>(r.colour));
     }},
    {GFX_SET_OWNER, true,
     [](GfxRequest& r) { SetCellOwner(Owner(r), Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2)); }},
    {GFX_FIND_FREE_RECT, true, FindFree},
    {GFX_RELEASE_FOREIGN, true,
     [](GfxRequest& r) { ReleaseForeignCells(Owner(r), Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2)); }},
    {GFX_RELEASE_OWN, true,
     [](GfxRequest& r) { ReleaseOwnCells(Owner(r), Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2)); }},
    {GFX_OWNER_AT, true, [](GfxRequest& r) { r.owner_out = GetCellOwner(Cell(r.x1), Cell(r.y1)); }},
    {GFX_FILL_HALFTONE_GRCG, true,
     [](GfxRequest& r) {
       FillHalftoneGrcg(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), static_cast<ColourCode>(r.colour));
     }},
    {GFX_CLEAR_TEXT, true, [](GfxRequest& r) { ClearTextRect(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2)); }},
    {GFX_GET_GLYPH, true, GetGlyph},
    {GFX_MOVE_BLOCK, true,
     [](GfxRequest& r) {
       // The second corner is the destination here, not the far edge of the source; the extent
       // comes from width and n. Each is truncated to whole cells, so a width of 20 moves 2 cells.
       MoveCellBlock(Cell(r.x1), Cell(r.y1), Cell(r.x2), Cell(r.y2), Cell(r.width), Cell(r.n));
     }},
    {GFX_SAVE_OWNER_MAP, false, [](GfxRequest&) { SaveOwnerMap(); }},
};

// The record usually lives on the caller's stack and is read right after this returns, so the code
// depends on the service having finished with it by then.
int32_t Send(uint16_t message, GfxRequest* r) {
  return SendToClass(SVC_GRAPHICS, 0, message, 0, 0, 0, 0, 0, 0, PtrToLParam(r));
}

// A zeroed record with the window and the corners; the callers add the rest.
GfxRequest Request(WindowHandle window, int16_t x1, int16_t y1, int16_t x2 = 0, int16_t y2 = 0) {
  // Zeroing matters beyond tidiness: pointers the caller does not set stay null, which is what the
  // table rows test before they use them.
  GfxRequest r{};
  r.window = window;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  return r;
}

int32_t SendRect(uint16_t message, WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  GfxRequest r = Request(window, x1, y1, x2, y2);
  return Send(message, &r);
}

int32_t SendFrame(uint16_t message, OwnerWord owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour,
                  int16_t op) {
  // The frame calls take a bare owner word, so it is placed in the high word, where Owner looks
  // for it.
  GfxRequest r = Request(MakeLParam(0, owner), x1, y1, x2, y2);
  r.colour = colour;
  r.op = op;
  return Send(message, &r);
}

int32_t SendPattern(uint16_t message, WindowHandle window, int16_t x, int16_t y, const void* pattern, int16_t op) {
  GfxRequest r = Request(window, x, y);
  r.pattern = pattern;
  r.op = op;
  return Send(message, &r);
}

// The planes (when a message is given) by n, then the text by one row, through one record.
int32_t SendScroll(uint16_t planes, uint16_t text, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n) {
  // The text rows never read n, so text moves one row at any distance. An n of 16 gives two cells,
  // the height of one text row, and keeps planes and text in step.
  GfxRequest r = Request(0, x1, y1, x2, y2);
  r.n = n;
  // Zero stands for no plane message, as the text-only scrolls pass it. The answer of the plane
  // scroll is dropped; the caller sees that of the text scroll.
  if (planes) Send(planes, &r);
  return Send(text, &r);
}

// Serves both text messages: a string is sent with character 0, a single character with a null
// string, and each row reads only its own field.
int32_t SendText(uint16_t message, WindowHandle window, int16_t x, int16_t y, const char* text, uint16_t character,
                 TextColour colour) {
  GfxRequest r = Request(window, x, y);
  r.text = text;
  r.character = character;
  r.colour = colour;
  return Send(message, &r);
}

int32_t SendFill(uint16_t message, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourCode colour) {
  GfxRequest r = Request(0, x1, y1, x2, y2);
  r.colour = colour;
  return Send(message, &r);
}

}  // namespace

// Answers kDone for creation and for every message in the table, even when the row did nothing, so
// kDone does not tell a client that anything was drawn or loaded.
int32_t GraphicsServiceProc(MessageFrame frame) {
  if (frame.message == MSG_CREATE) return kDone;
  for (const GfxMessage& m : kMessages) {
    if (m.message != frame.message) continue;
    // Gives rows without a record something to bind their reference to, so that every row can have
    // the same signature.
    GfxRequest none{};
    GfxRequest* r = m.record ? LParamToPtr<GfxRequest>(frame.lparam) : &none;
    if (r) m.run(*r);
    return kDone;
  }
  return kPassOn;
}

int32_t GfxDisplayOn() { return Send(GFX_DISPLAY_ON, nullptr); }
int32_t GfxDisplayOff() { return Send(GFX_DISPLAY_OFF, nullptr); }
int32_t GfxSetMode() { return Send(GFX_SET_MODE, nullptr); }
int32_t GfxEnableAnalogColour() { return Send(GFX_ANALOG_COLOUR, nullptr); }
int32_t GfxClearPlanes() { return Send(GFX_CLEAR, nullptr); }

// Owner, colour and op are carried in the record, but the XOR row uses only the corners.
int32_t GfxXorFrame(OwnerWord owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t op) {
  return SendFrame(GFX_XOR_FRAME, owner, x1, y1, x2, y2, colour, op);
}
int32_t GfxDrawFrame(OwnerWord owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t op) {
  return SendFrame(GFX_DRAW_FRAME, owner, x1, y1, x2, y2, colour, op);
}

int32_t GfxPutCellPattern(WindowHandle window, int16_t x, int16_t y, const CellPattern* pattern, int16_t op) {
  return SendPattern(GFX_PUT_PATTERN, window, x, y, pattern, op);
}
int32_t GfxPutTile(WindowHandle window, int16_t x, int16_t y, const CellPattern* pattern, int16_t op) {
  return SendPattern(GFX_PUT_TILE, window, x, y, pattern, op);
}
int32_t GfxDrawIcon(WindowHandle window, int16_t x, int16_t y, const IconImage* icon) {
  return SendPattern(GFX_DRAW_ICON, window, x, y, icon, 0);
}

int32_t GfxScrollAreaUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n) {
  return SendScroll(GFX_SCROLL_UP, GFX_SCROLL_TEXT_UP, x1, y1, x2, y2, n);
}
int32_t GfxScrollAreaDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n) {
  return SendScroll(GFX_SCROLL_DOWN, GFX_SCROLL_TEXT_DOWN, x1, y1, x2, y2, n);
}
int32_t GfxScrollTextUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n) {
  return SendScroll(0, GFX_SCROLL_TEXT_UP, x1, y1, x2, y2, n);
}
int32_t GfxScrollTextDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t n) {
  return SendScroll(0, GFX_SCROLL_TEXT_DOWN, x1, y1, x2, y2, n);
}

// Limits the rectangle to a screen of 640 by 400 pixels before it is sent; the largest clip is
// therefore cells 0 to 79 across and 0 to 49 down.
int32_t GfxSetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return SendRect(GFX_SET_CLIP, 0, std::max<int16_t>(x1, 0), std::max<int16_t>(y1, 0), std::min<int16_t>(x2, 639),
                  std::min<int16_t>(y2, 399));
}

int32_t GfxDrawText(WindowHandle window, int16_t x, int16_t y, const char* text, TextColour colour) {
  return SendText(GFX_DRAW_TEXT, window, x, y, text, 0, colour);
}
int32_t GfxDrawChar(WindowHandle window, int16_t x, int16_t y, uint16_t character, TextColour colour) {
  return SendText(GFX_DRAW_CHAR, window, x, y, nullptr, character, colour);
}

int16_t GfxLoadIcon(const char* name, IconImage* dest) {
  GfxRequest r{};
  r.text = name;
  r.destination = dest;
  r.result = -1;  // the answer of a service that is not there
  Send(GFX_LOAD_ICON, &r);
  // The record's result is returned because the bus answer is kDone for a failed load too.
  return r.result;
}

int32_t GfxFillHalftone(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourCode colour) {
  return SendFill(GFX_FILL_HALFTONE, x1, y1, x2, y2, colour);
}
int32_t GfxFillHalftoneGrcg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourCode colour) {
  return SendFill(GFX_FILL_HALFTONE_GRCG, x1, y1, x2, y2, colour);
}

int32_t GfxSetOwner(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return SendRect(GFX_SET_OWNER, window, x1, y1, x2, y2);
}
int32_t GfxReleaseForeignCells(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return SendRect(GFX_RELEASE_FOREIGN, window, x1, y1, x2, y2);
}
int32_t GfxReleaseOwnCells(WindowHandle window, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return SendRect(GFX_RELEASE_OWN, window, x1, y1, x2, y2);
}
int32_t GfxClearText(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return SendRect(GFX_CLEAR_TEXT, 0, x1, y1, x2, y2);
}

// All four output pointers are written unconditionally, so none may be null. If no service handles
// the message, the zeroed record yields 0 and an all-zero rectangle.
int16_t GfxFindFreeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t* fx1, int16_t* fy1, int16_t* fx2,
                        int16_t* fy2) {
  GfxRequest r = Request(0, x1, y1, x2, y2);
  Send(GFX_FIND_FREE_RECT, &r);
  *fx1 = r.rect_out[0];
  *fy1 = r.rect_out[1];
  *fx2 = r.rect_out[2];
  *fy2 = r.rect_out[3];
  return r.result;
}

OwnerWord GfxOwnerAt(int16_t x, int16_t y) {
  GfxRequest r = Request(0, x, y);
  Send(GFX_OWNER_AT, &r);
  return r.owner_out;
}

// The return value is the bus answer and does not show whether dest was filled; with a height such
// as 15 it stays as the caller left it.
int32_t GfxGetGlyph(uint16_t code, KanjiGlyph* dest, int16_t height) {
  GfxRequest r{};
  r.code = code;
  r.destination = dest;
  r.n = height;
  return Send(GFX_GET_GLYPH, &r);
}

int32_t GfxMoveBlock(int16_t sx, int16_t sy, int16_t dx, int16_t dy, int16_t w, int16_t h) {
  // The destination travels in the x2 and y2 fields, which the move row reads as such.
  GfxRequest r = Request(0, sx, sy, dx, dy);
  r.width = w;
  r.n = h;
  return Send(GFX_MOVE_BLOCK, &r);
}

int32_t GfxSaveOwnerMap() {
  GfxRequest r{};
  return Send(GFX_SAVE_OWNER_MAP, &r);
}
