// The relief pictures of the tile painters: the 9-tile frame sets, the bar sets, the window
// frame's four-plane pairs, and the 16x16 pictures (arrows, check-box diamonds, close box,
// frame buttons).
// The bevel plain set and the close box are the system's fixed bytes; the others are drawn
// here as text pictures and turned into the same bytes at compile time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/drawing.h"

// 8 highlight rows, then 8 mask rows; leftmost pixel in bit 7, a 0 in the mask is a shadow
// pixel. Every set's centre tile is plain, so a caption can stack it under its glyphs.
struct ReliefTile {
  uint8_t highlight[8];
  uint8_t mask[8];
};
static_assert(sizeof(ReliefTile) == 16);

// A 16x16 picture as four relief tiles; the tile order belongs to the painter that draws it.
struct Picture16 {
  ReliefTile tile[4];
};
static_assert(sizeof(Picture16) == 64);

// A window-frame tile: a four-plane highlight picture and a four-plane shadow mask.
struct FrameTile {
  CellPattern highlight;
  CellPattern mask;
};

// Positions in a 9-tile set and in the six-tile bar sets.
enum TileSlot { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };
enum BarSlot { kLeftUpper, kLeftLower, kMiddleUpper, kMiddleLower, kRightUpper, kRightLower };
enum FrameSlot { kFrameSide, kFrameBottom, kFrameBottomLeft, kFrameBottomRight, kFrameTopUpper, kFrameTopLower };

using TileSet9 = std::array<ReliefTile, 9>;
using BarSet = std::array<ReliefTile, 6>;

namespace tile_art {

// A text picture of 8 rows of 8 pixels: '.' the colour, 'H' highlight, 's' shadow, 'X' both.
consteval ReliefTile Relief(const char (&art)[65]) {
  ReliefTile t{};
  for (int r = 0; r < 8; ++r) {
    uint8_t h = 0, m = 0xFF;
    for (int c = 0; c < 8; ++c) {
      const char p = art[r * 8 + c];
      const auto bit = static_cast<uint8_t>(0x80 >> c);
      if (p == 'H' || p == 'X') h |= bit;
      if (p == 's' || p == 'X') m = static_cast<uint8_t>(m & ~bit);
    }
    t.highlight[r] = h;
    t.mask[r] = m;
  }
  return t;
}

// The tile at (column, row) of a picture `width` tiles wide, in Relief's letters.
template <size_t N>
consteval ReliefTile TileOf(const char (&art)[N], int width, int column, int row) {
  char tile[65] = {};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) tile[r * 8 + c] = art[(row * 8 + r) * width * 8 + column * 8 + c];
  return Relief(tile);
}

// A 9-tile set drawn as the 24x24 picture of a small frame.
consteval std::array<ReliefTile, 9> Frame9(const char (&art)[24 * 24 + 1]) {
  std::array<ReliefTile, 9> set{};
  for (int i = 0; i < 9; ++i) set[i] = TileOf(art, 3, i % 3, i / 3);
  return set;
}

// A six-tile bar set drawn as a 24x16 picture: the left end, a middle column, the right end.
consteval std::array<ReliefTile, 6> Bar6(const char (&art)[24 * 16 + 1]) {
  std::array<ReliefTile, 6> set{};
  for (int i = 0; i < 6; ++i) set[i] = TileOf(art, 3, i / 2, i % 2);
  return set;
}

// A window-frame tile at (column, row) of a picture 3 tiles wide: '.' the colour, 'H'
// highlight in every plane, 'k' shadow in every plane (black on a dark frame), 's' shadow in
// the intensity plane alone (seen on a light frame only).
consteval FrameTile FrameTileOf(const char (&art)[24 * 32 + 1], int column, int row) {
  FrameTile t{};
  for (int r = 0; r < 8; ++r) {
    uint8_t h = 0, colour_mask = 0xFF, intensity_mask = 0xFF;
    for (int c = 0; c < 8; ++c) {
      const char p = art[(row * 8 + r) * 24 + column * 8 + c];
      const auto bit = static_cast<uint8_t>(0x80 >> c);
      if (p == 'H') h |= bit;
      if (p == 'k') colour_mask = static_cast<uint8_t>(colour_mask & ~bit);
      if (p == 'k' || p == 's') intensity_mask = static_cast<uint8_t>(intensity_mask & ~bit);
    }
    for (int k = 0; k < 4; ++k) {
      t.highlight.plane[k][r] = h;
      t.mask.plane[k][r] = k == 3 ? intensity_mask : colour_mask;
    }
  }
  return t;
}

void PictureSidesDiffer();  // not constexpr: reaching it stops the build

// The six window-frame tiles from the 24x32 picture of a small window: the top corners in
// rows 0 and 1, the sides in row 2, the bottom in row 3.
consteval std::array<FrameTile, 6> WindowFrame(const char (&art)[24 * 32 + 1]) {
  for (int y = 0; y < 24; ++y)
    for (int c = 0; c < 8; ++c)
      if (art[y * 24 + c] != art[y * 24 + 16 + c]) PictureSidesDiffer();
  return {FrameTileOf(art, 0, 2), FrameTileOf(art, 1, 3), FrameTileOf(art, 0, 3),
          FrameTileOf(art, 2, 3), FrameTileOf(art, 0, 0), FrameTileOf(art, 0, 1)};
}

// What a pixel of a 16x16 picture is, as Relief's letters.
struct Pixel16 {
  bool highlight, shadow;
};

// A 16x16 picture from a rule for its pixels, cut into tiles in the given order of the
// quarters (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
template <typename Rule>
consteval Picture16 Picture(Rule rule, const std::array<int, 4>& quarters) {
  Picture16 p{};
  for (int i = 0; i < 4; ++i) {
    const int qx = (quarters[i] & 1) * 8, qy = (quarters[i] >> 1) * 8;
    for (int r = 0; r < 8; ++r) {
      uint8_t h = 0, m = 0xFF;
      for (int c = 0; c < 8; ++c) {
        const Pixel16 px = rule(qx + c, qy + r);
        const auto bit = static_cast<uint8_t>(0x80 >> c);
        if (px.highlight) h |= bit;
        if (px.shadow) m = static_cast<uint8_t>(m & ~bit);
      }
      p.tile[i].highlight[r] = h;
      p.tile[i].mask[r] = m;
    }
  }
  return p;
}

// The arrows' and the close box's tile order, and the diamonds'.
inline constexpr std::array<int, 4> kColumnOrder = {0, 2, 1, 3};
inline constexpr std::array<int, 4> kRowOrder = {0, 1, 2, 3};

enum class Direction { kUp, kDown, kLeft, kRight };

// The edge of a 16x16 square with the bevel's relief: highlight top and right, shadow left
// and bottom; the other way round when pressed.
constexpr Pixel16 BevelEdge(int x, int y, bool pressed) {
  const bool lit_edge = y == 0 || x == 15;
  const bool dark_edge = x == 0 || y == 15;
  const bool corner = (x == 0 && y == 0) || (x == 15 && y == 15);  // the vertical edge wins
  const bool highlight = lit_edge && !(corner && x == 0);
  const bool shadow = dark_edge && !(corner && x == 15);
  return pressed ? Pixel16{shadow, highlight} : Pixel16{highlight, shadow};
}

// The bevelled square and the outline of an arrowhead whose tip points in direction.
consteval Picture16 Arrow(Direction d, bool pressed) {
  const auto rule = [d, pressed](int x, int y) {
    const auto [highlight, shadow] = BevelEdge(x, y, pressed);
    // Along the arrow (a from the tip side, 5 to 10) and across it (b, 0 to 15).
    int a = y, b = x;
    if (d == Direction::kDown) a = 15 - y;
    if (d == Direction::kLeft) a = x, b = y;
    if (d == Direction::kRight) a = 15 - x, b = y;
    const int spread = a - 5;
    const bool head = a >= 5 && a <= 10 && (b == 7 - spread || b == 8 + spread || (a == 10 && b >= 2 && b <= 13));
    return Pixel16{highlight, shadow || head};
  };
  return Picture(rule, kColumnOrder);
}

// A diamond two pixels wide, lit above its middle and shaded below (the other way round
// when sunken).
consteval Picture16 Diamond(bool sunken) {
  const auto rule = [sunken](int x, int y) {
    const int dx = 2 * x - 15, dy = 2 * y - 15;
    const int d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    const bool edge = d == 12 || d == 14;
    const bool upper = y <= 7;
    return Pixel16{edge && upper != sunken, edge && upper == sunken};
  };
  return Picture(rule, kRowOrder);
}

enum class FrameButton { kFilter, kIconise, kInvert };

// The bevelled square with the button's sign in shadow: a funnel (filter), a small window
// (iconise), a square half dark and half light (invert).
consteval Picture16 FrameButtonPicture(FrameButton b, bool pressed) {
  const auto rule = [b, pressed](int x, int y) {
    const auto [highlight, shadow] = BevelEdge(x, y, pressed);
    bool sign_shadow = false, sign_highlight = false;
    if (b == FrameButton::kFilter) {
      const int spread = y - 4;
      sign_shadow = (y >= 4 && y <= 8 && x >= 3 + spread && x <= 12 - spread) ||
                    (y >= 9 && y <= 11 && x >= 7 && x <= 8);
    } else if (b == FrameButton::kIconise) {
      const bool inside = x >= 5 && x <= 10 && y >= 6 && y <= 10;
      sign_shadow = inside && (x == 5 || x == 10 || y == 6 || y == 7 || y == 10);
    } else {
      const bool inside = x >= 4 && x <= 11 && y >= 4 && y <= 11;
      const bool outline = x == 4 || x == 11 || y == 4 || y == 11;
      sign_shadow = inside && (outline || x <= 7);
      sign_highlight = inside && !outline && x >= 8;
    }
    return Pixel16{highlight || sign_highlight, shadow || sign_shadow};
  };
  return Picture(rule, kColumnOrder);
}

}  // namespace tile_art

// Frames of controls and tool windows painted with MSG_PAINT: highlight along the top and
// right, shadow along the left and bottom.
inline constexpr TileSet9 kBevelPlainSet = {{
    {{0x7F, 0, 0, 0, 0, 0, 0, 0}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    {{0xFF, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
    {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
}};

// The active window's or focus control's frame: a shadow ring at the edge, the bevel inside
// it, and a dotted shadow rectangle three pixels in as the focus mark.
inline constexpr TileSet9 kBevelFocusSet = tile_art::Frame9(
    "ssssssssssssssssssssssss"
    "ssHHHHHHHHHHHHHHHHHHHHHs"
    "ss....................Hs"
    "ss..s.s.s.s.s.s.s.s.s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s..................Hs"
    "ss..................s.Hs"
    "ss.s.s.s.s.s.s.s.s.s..Hs"
    "ss....................Hs"
    "ssssssssssssssssssssssHs"
    "ssssssssssssssssssssssss");

// Plain control frames, sunken: highlight along the left and bottom, shadow along the top and
// right.
inline constexpr TileSet9 kOutlineSet = tile_art::Frame9(
    "Hsssssssssssssssssssssss"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "HHHHHHHHHHHHHHHHHHHHHHHs");

// The pulldown menu's double line: shadow, highlight, shadow from the edge in.
inline constexpr TileSet9 kPopupSet = tile_art::Frame9(
    "ssssssssssssssssssssssss"
    "sHHHHHHHHHHHHHHHHHHHHHHs"
    "sHssssssssssssssssssssHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHs..................sHs"
    "sHssssssssssssssssssssHs"
    "sHHHHHHHHHHHHHHHHHHHHHHs"
    "ssssssssssssssssssssssss");

// A window's caption bar: two highlight rows along the top and two columns on the right, a
// shadow along the left and the bottom. The bar is two cells tall, so the side tiles and the
// centre are never drawn.
inline constexpr TileSet9 kCaptionSet = tile_art::Frame9(
    "sHHHHHHHHHHHHHHHHHHHHHHH"
    "sHHHHHHHHHHHHHHHHHHHHHHH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "s.....................HH"
    "ssssssssssssssssssssssHH");

// The menu bar strip, raised as the bevel.
inline constexpr BarSet kBarSet = {{
    kBevelPlainSet[kTopLeft],
    kBevelPlainSet[kBottomLeft],
    kBevelPlainSet[kTop],
    kBevelPlainSet[kBottom],
    kBevelPlainSet[kTopRight],
    kBevelPlainSet[kBottomRight],
}};

// A menu title on the strip: the strip's top and bottom lines go on, and the rows between
// are boxed raised (highlight top and right, shadow left and bottom).
inline constexpr BarSet kTextBarSet = tile_art::Bar6(
    "HHHHHHHHHHHHHHHHHHHHHHHH"
    "sHHHHHHHHHHHHHHHHHHHHHHH"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "s......................H"
    "sssssssssssssssssssssssH"
    "ssssssssssssssssssssssss");

// The open menu title: the same box sunken (shadow top and right, highlight left and bottom).
inline constexpr BarSet kTextBarPressedSet = tile_art::Bar6(
    "HHHHHHHHHHHHHHHHHHHHHHHH"
    "Hsssssssssssssssssssssss"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "H......................s"
    "HHHHHHHHHHHHHHHHHHHHHHHs"
    "ssssssssssssssssssssssss");

// The standard window frame, one cell wide, drawn as a small window (its caption bar and
// client left blank): an edge line on both sides of every border, lit where a border faces up
// or left and shaded where it faces down or right. The side tile and the top corners serve
// the left and the right border alike, so both sides of the picture must agree.
inline constexpr std::array<FrameTile, 6> kWindowFrameSet = tile_art::WindowFrame(
    "kkkkkkkk        kkkkkkkk"
    "kHHHHHHk        kHHHHHHk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kHsssssk        kHsssssk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....sk        kH....sk"
    "kH....skkkkkkkkkkH....sk"
    "kH....sHHHHHHHHHHH....sk"
    "kH....................sk"
    "kH....................sk"
    "kH....................sk"
    "kH....................sk"
    "kHsssssssssssssssssssssk"
    "kkkkkkkkkkkkkkkkkkkkkkkk");

// Scroll-bar arrows, in the order top-left, bottom-left, top-right, bottom-right.
inline constexpr Picture16 kArrowUp = tile_art::Arrow(tile_art::Direction::kUp, false);
inline constexpr Picture16 kArrowDown = tile_art::Arrow(tile_art::Direction::kDown, false);
inline constexpr Picture16 kArrowLeft = tile_art::Arrow(tile_art::Direction::kLeft, false);
inline constexpr Picture16 kArrowRight = tile_art::Arrow(tile_art::Direction::kRight, false);
inline constexpr Picture16 kArrowUpPressed = tile_art::Arrow(tile_art::Direction::kUp, true);
inline constexpr Picture16 kArrowDownPressed = tile_art::Arrow(tile_art::Direction::kDown, true);
inline constexpr Picture16 kArrowLeftPressed = tile_art::Arrow(tile_art::Direction::kLeft, true);
inline constexpr Picture16 kArrowRightPressed = tile_art::Arrow(tile_art::Direction::kRight, true);

// Check-box diamonds, in the order top-left, top-right, bottom-left, bottom-right.
inline constexpr Picture16 kDiamondUnticked = tile_art::Diamond(false);
inline constexpr Picture16 kDiamondTicked = tile_art::Diamond(true);

// The folder windows' frame buttons, in PaintIcon16's order.
inline constexpr Picture16 kFilterButton = tile_art::FrameButtonPicture(tile_art::FrameButton::kFilter, false);
inline constexpr Picture16 kFilterButtonPressed = tile_art::FrameButtonPicture(tile_art::FrameButton::kFilter, true);
inline constexpr Picture16 kIconiseButton = tile_art::FrameButtonPicture(tile_art::FrameButton::kIconise, false);
inline constexpr Picture16 kIconiseButtonPressed = tile_art::FrameButtonPicture(tile_art::FrameButton::kIconise, true);
inline constexpr Picture16 kInvertButton = tile_art::FrameButtonPicture(tile_art::FrameButton::kInvert, false);
inline constexpr Picture16 kInvertButtonPressed = tile_art::FrameButtonPicture(tile_art::FrameButton::kInvert, true);

// The close box, in PaintIcon16's order (top-left, bottom-left, top-right, bottom-right).
inline constexpr Picture16 kCloseBoxNormal = {{
    {{0xFF, 0x80, 0x80, 0x80, 0x80, 0xBF, 0xA0, 0xA0}, {0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x5F, 0x5F}},
    {{0xA0, 0xA0, 0xBF, 0x80, 0x80, 0x80, 0x80, 0xFF}, {0x5F, 0x5F, 0x40, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}},
    {{0xFF, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x04, 0x04}, {0xFF, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}},
    {{0x04, 0x04, 0xFC, 0x00, 0x00, 0x00, 0x00, 0xFF}, {0xFE, 0xFE, 0x02, 0xFE, 0xFE, 0xFE, 0xFE, 0x00}},
}};
inline constexpr Picture16 kCloseBoxPressed = {{
    {{0xFF, 0x80, 0x80, 0x80, 0x80, 0xBF, 0xA0, 0xA0}, {0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0x40, 0x7F, 0x7F}},
    {{0xA0, 0xA0, 0xBF, 0x80, 0x80, 0x80, 0x80, 0xFF}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}},
    {{0xFF, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x04, 0x04}, {0xFF, 0xFE, 0xFE, 0xFE, 0xFE, 0x02, 0xFA, 0xFA}},
    {{0x04, 0x04, 0xFC, 0x00, 0x00, 0x00, 0x00, 0xFF}, {0xFA, 0xFA, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x00}},
}};
