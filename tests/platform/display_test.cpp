/*
 * Checks the emulated screen from the writing side to the finished picture. Tests change it
 * through memory writes, port writes and BIOS calls, then read back plane bytes, a single pixel's
 * plane index or a whole composed frame of 640 by 400 pixels in 0RGB form. Expected values come
 * from hand-worked tables, from the glyph ROM, or from a slower route to the same result, such as
 * single-byte writes or a full composition. The charger mode, the tile registers and the memory
 * switch gate persist between writes, so tests put them into a known state before relying on them.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <vector>

#include "platform/compose.h"
#include "platform/crt_bios.h"
#include "platform/display.h"
#include "platform/glyph_rom.h"
#include "platform/io.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    bios::CursorOff();  // the boot cursor sits on the first cell
  }
  void TearDown() override { machine::Close(); }

  // Composes into a new buffer, so two calls can be compared without one overwriting the other.
  // vector_unit keeps its default value here.
  static std::vector<display::Pixel> Compose() {
    std::vector<display::Pixel> out(display::kScreenWidth * display::kScreenHeight);
    display::ComposeScreen(machine::Get(), out.data());
    return out;
  }
  static display::Pixel At(const std::vector<display::Pixel>& f, int x, int y) { return f[y * 640 + x]; }

  // Plane k supplies bit k of a pixel's colour index, in the order blue, red, green, intensity.
  // The bytes go through mem::Write8, so the graphic charger must be off or it would change what
  // is stored.
  static void SetPlaneBytes(uint16_t off, const uint8_t (&b)[4]) {
    for (int k = 0; k < 4; ++k) mem::Write8(mem::kPlaneSeg[k], off, b[k]);
  }
  // Character and attribute share one offset in their two segments, two bytes to a cell: column 10
  // of row 2 is (2 * 80 + 10) * 2 = 340.
  static void PutText(int col, int row, uint16_t word, uint8_t attr) {
    const uint16_t off = static_cast<uint16_t>((row * 80 + col) * 2);
    mem::Write16(mem::kTextSeg, off, word);
    mem::Write8(mem::kAttrSeg, off, attr);
  }
};

// The charger's modes, worked out from the hardware rules: tile write stores the tiles whatever
// the data; read-modify-write takes the tile's bits where the data has 1s; a disabled plane
// (mode bits 0-3) is left alone; off writes only the addressed plane.
TEST_F(Display, GraphicChargerModes) {
  // As a worked case, mode F0h with tile AAh, data 3Ch and old byte FFh keeps the old bits where
  // the data is 0 (C3h) and takes the tile where it is 1 (28h), which makes EBh. In mode 85h bits
  // 0 and 2 are set, so planes 0 and 2 keep EEh.
  struct Case {
    uint8_t mode;
    uint8_t tiles[4];
    int plane;  // the plane whose address the CPU writes
    uint8_t data;
    uint8_t old[4];
    uint8_t expect[4];
  } cases[] = {
      {0x80, {0xFF, 0x00, 0xAA, 0x55}, 0, 0x12, {0x0F, 0x0F, 0x0F, 0x0F}, {0xFF, 0x00, 0xAA, 0x55}},
      {0x80, {0xFF, 0x00, 0xAA, 0x55}, 3, 0x00, {0x0F, 0x0F, 0x0F, 0x0F}, {0xFF, 0x00, 0xAA, 0x55}},
      {0xC0, {0xFF, 0x00, 0xFF, 0x00}, 1, 0xF0, {0x33, 0x33, 0x33, 0x33}, {0xF3, 0x03, 0xF3, 0x03}},
      {0xF0, {0xAA, 0xAA, 0x55, 0x55}, 0, 0x3C, {0x00, 0xFF, 0x00, 0xFF}, {0x28, 0xEB, 0x14, 0xD7}},
      {0xF0, {0x00, 0x00, 0x00, 0x00}, 2, 0x00, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}},
      {0x85, {0x11, 0x22, 0x33, 0x44}, 0, 0x00, {0xEE, 0xEE, 0xEE, 0xEE}, {0xEE, 0x22, 0xEE, 0x44}},
      {0x00, {0x11, 0x22, 0x33, 0x44}, 2, 0x5A, {0xEE, 0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0x5A, 0xEE}},
  };
  for (const Case& c : cases) {
    // The old bytes have to be stored with the charger off, since the case before leaves its tiles
    // loaded.
    io::Out(0x7C, 0x00);
    SetPlaneBytes(100, c.old);
    // The mode goes out before the tiles because a mode write restarts the tile sequence.
    io::Out(0x7C, c.mode);
    for (uint8_t t : c.tiles) io::Out(0x7E, t);
    mem::Write8(mem::kPlaneSeg[c.plane], 100, c.data);
    io::Out(0x7C, 0x00);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(mem::Read8(mem::kPlaneSeg[k], 100), c.expect[k]) << "mode " << int(c.mode) << " plane " << k;
  }
}

TEST_F(Display, ModeWriteRestartsTileLoading) {
  io::Out(0x7C, 0x80);
  io::Out(0x7E, 0x11);
  io::Out(0x7E, 0x22);
  io::Out(0x7C, 0x80);  // the next tile write is blue again
  // Two tiles were already loaded, so without the restart A1h would become the third tile and not
  // the blue one.
  for (uint8_t t : {0xA1, 0xB2, 0xC3, 0xD4}) io::Out(0x7E, t);
  mem::Write8(0xA800, 0, 0);
  io::Out(0x7C, 0);
  EXPECT_EQ(mem::Read8(0xA800, 0), 0xA1);
  EXPECT_EQ(mem::Read8(0xE000, 0), 0xD4);
}

TEST_F(Display, PaletteWritesReachTheComposedColours) {
  io::Out(0x6A, 1);
  // Pixel 0 of row 0 gets index 5 (blue and green planes), pixel 1 index 10 (red, intensity).
  SetPlaneBytes(0, {0x80, 0x40, 0x80, 0x40});
  // Port A8h selects the entry that the following writes to AEh, ACh and AAh change, so it has to
  // come first.
  io::Out(0xA8, 5);
  io::Out(0xAE, 0x3);  // blue
  io::Out(0xAC, 0x9);  // red
  io::Out(0xAA, 0xC);  // green
  io::Out(0xA8, 10);
  io::Out(0xAE, 0x1);
  io::Out(0xAC, 0xF);
  io::Out(0xAA, 0x0);
  auto f = Compose();
  EXPECT_EQ(At(f, 0, 0), 0x9C3);  // 0RGB
  EXPECT_EQ(At(f, 1, 0), 0xF01);
  EXPECT_EQ(display::PlaneIndexAt(machine::Get(), 0, 0), 5);
  EXPECT_EQ(display::PlaneIndexAt(machine::Get(), 1, 0), 10);
  // Entry 10 was selected last, so entry 5 is selected again before its red level is read back.
  io::Out(0xA8, 5);
  EXPECT_EQ(io::In(0xAC), 0x9);
}

TEST_F(Display, BothCompositionPathsShowEveryPixelThroughThePalette) {
  io::Out(0x6A, 1);
  uint32_t seed = 12345;
  // 32000 bytes are the 80 * 400 shown in a plane.
  for (uint16_t off = 0; off < 32000; ++off)
    for (int k = 0; k < 4; ++k) {
      // The byte is taken from bit 16 upwards because the low bits of such a generator repeat
      // after short cycles.
      seed = seed * 1103515245 + 12345;
      mem::Write8(mem::kPlaneSeg[k], off, static_cast<uint8_t>(seed >> 16));
    }
  // Blue, red and green each run through all 16 levels, as 7 is odd and i * 7 modulo 16 never
  // repeats. A wrong index therefore shows in every channel. Index 3 gives blue 3, red 12 and
  // green 21 & 15 = 5, or C53h.
  for (int i = 0; i < 16; ++i) {
    io::Out(0xA8, static_cast<uint8_t>(i));
    io::Out(0xAE, static_cast<uint8_t>(i));
    io::Out(0xAC, static_cast<uint8_t>(15 - i));
    io::Out(0xAA, static_cast<uint8_t>((i * 7) & 15));
  }
  const auto& s = machine::Get();
  std::vector<display::Pixel> expect(640 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const int i = display::PlaneIndexAt(s, x, y);
      expect[y * 640 + x] = static_cast<display::Pixel>((15 - i) << 8 | ((i * 7) & 15) << 4 | i);
    }
  const bool avx2 = __builtin_cpu_supports("avx2");
  std::vector<display::Pixel> got(640 * 400);
  // The expected picture is built from the planes alone, so text has to be off for this
  // comparison.
  bios::TextOff();
  for (bool vector_unit : {false, true}) {
    if (vector_unit && !avx2) continue;
    display::ComposeScreen(s, got.data(), vector_unit);
    EXPECT_EQ(got, expect) << (vector_unit ? "AVX2" : "portable");
  }
  // Text of every attribute over them, single-byte and both halves of kanji, and the cursor.
  bios::TextOn();
  for (uint16_t cell = 0; cell < 80 * 25; ++cell) {
    seed = seed * 1103515245 + 12345;
    // About two words in three are single-byte codes. The rest are halves of one kanji, 2421h in
    // even cells and 24A1h in odd ones, and since each cell is drawn separately, halves without
    // their partner occur too.
    const uint16_t word = (seed >> 16) % 3 ? static_cast<uint16_t>(seed >> 24) : static_cast<uint16_t>(0x2421 | (cell & 1) << 7);
    PutText(cell % 80, cell / 80, word, static_cast<uint8_t>(seed >> 8));
  }
  // The cursor position is a byte offset into text memory, so row 7, column 33 is 2 * 593 = 1186.
  bios::SetCursor(2 * (7 * 80 + 33));
  bios::CursorOn();
  display::ComposeScreen(s, got.data(), false);
  if (avx2) {
    EXPECT_EQ(Compose(), got) << "AVX2 and portable text";
  }
  // Both paths would also agree if neither drew any text, so the picture must differ from the
  // planes alone.
  EXPECT_NE(got, expect);
}

TEST_F(Display, DigitalModeShowsEightColoursFromThreePlanes) {
  io::Out(0x6A, 0);
  SetPlaneBytes(0, {0x80, 0x80, 0x00, 0x80});  // pixel 0: blue + red (+ intensity, not shown)
  auto f = Compose();
  EXPECT_EQ(At(f, 0, 0), 0xF0F);  // magenta at full level
  io::Out(0xAE, 0x74);            // entry 0 now shows white (7) in the high nibble
  f = Compose();
  // Pixel 5 is clear in all four planes and so has index 0, the entry just changed.
  EXPECT_EQ(At(f, 5, 0), 0xFFF);
}

TEST_F(Display, GraphicsOffShowsBlackBehindTheText) {
  SetPlaneBytes(0, {0xFF, 0xFF, 0xFF, 0xFF});
  bios::GraphicsOff();
  EXPECT_EQ(At(Compose(), 3, 0), 0x000);
  bios::GraphicsOn();
  EXPECT_NE(At(Compose(), 3, 0), 0x000);
}

// Attributes: bit 0 shown, bit 2 reverse, bit 3 underline, bits 5-7 blue, red, green.
TEST_F(Display, TextAttributesInTheComposedImage) {
  const uint8_t* a = glyphrom::Ank('A');
  struct Case {
    uint8_t attr;
    bool reverse, underline, shown;
    display::Pixel colour;
  } cases[] = {
      {0xE1, false, false, true, 0xFFF},  // white
      {0x21, false, false, true, 0x00F},  // blue
      {0x45, true, false, true, 0xF00},   // red, reverse
      {0x89, false, true, true, 0x0F0},   // green, underline
      {0xC0, false, false, false, 0xFF0}, // yellow, secret
      {0xA4, true, false, false, 0x0FF},  // cyan, secret and reverse: a solid block
  };
  // Every case gets a cell of its own on row 2, with a blank one between. The row's pixels start
  // at y = 2 * 16 = 32.
  int col = 0;
  for (const Case& c : cases) {
    PutText(col, 2, 'A', c.attr);
    const auto f = Compose();
    for (int row = 0; row < 16; ++row) {
      // The order matters: secret blanks the glyph, the underline fills the last row, and reverse
      // then flips the result. Attribute A4h thus turns an empty cell into a full block.
      uint8_t bits = c.shown ? a[row] : 0;
      if (c.underline && row == 15) bits = 0xFF;
      if (c.reverse) bits = static_cast<uint8_t>(~bits);
      for (int i = 0; i < 8; ++i) {
        const bool on = bits & (0x80 >> i);
        EXPECT_EQ(At(f, col * 8 + i, 32 + row), on ? c.colour : 0x000)
            << "attr " << int(c.attr) << " row " << row << " pixel " << i;
      }
    }
    col += 2;
  }
}

TEST_F(Display, DoubleByteTextShowsBothHalves) {
  // 漢 is JIS 3441h: left cell 14h/41h, right cell 94h/41h.
  PutText(10, 0, 0x4114, 0xE1);
  PutText(11, 0, 0x4194, 0xE1);
  // The glyph has two bytes to a row, left half first, so row r is at g[r * 2] and g[r * 2 + 1].
  // Column 10 starts at pixel 80.
  const uint8_t* g = glyphrom::Kanji(0x34, 0x41);
  ASSERT_NE(g, nullptr);
  const auto f = Compose();
  for (int row = 0; row < 16; ++row)
    for (int half = 0; half < 2; ++half)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(At(f, 80 + half * 8 + i, row), (g[row * 2 + half] & (0x80 >> i)) ? 0xFFF : 0x000);
}

TEST_F(Display, TextCursorInvertsItsCell) {
  bios::SetCursor((3 * 80 + 4) * 2);
  bios::CursorOn();
  const auto f = Compose();
  // Row 3, column 4 has its top left pixel at x = 4 * 8 = 32, y = 3 * 16 = 48.
  EXPECT_EQ(At(f, 32, 48), 0xFFF);  // a blank cell under the cursor becomes a white block
  bios::CursorOff();
  EXPECT_EQ(At(Compose(), 32, 48), 0x000);
}

TEST_F(Display, KanjiGeneratorReadsGlyphsThroughThePorts) {
  // A1h takes the second JIS byte and A3h the first less 20h. The window then shows 32 bytes, left
  // and right halves alternating. The final write returns to code access, which the last check of
  // the test relies on.
  auto read_pattern = [](uint8_t a1, uint8_t a3, uint8_t out[32]) {
    io::Out(0x68, 0x0B);  // dot access
    io::Out(0xA1, a1);
    io::Out(0xA3, a3);
    for (int i = 0; i < 32; ++i) out[i] = mem::Read8(mem::kCgWindowSeg, static_cast<uint16_t>(i));
    io::Out(0x68, 0x0A);
  };
  uint8_t got[32];
  read_pattern(0x41, 0x34 - 0x20, got);
  const uint8_t* rom = glyphrom::Kanji(0x34, 0x41);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(got[i], rom[i]) << i;
  // A3h = 0 gives the 8x16 single-byte glyph in the left half.
  read_pattern('Z', 0, got);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(got[r * 2], glyphrom::Ank('Z')[r]);
    EXPECT_EQ(got[r * 2 + 1], 0);
  }
  // In code access the window shows no pattern.
  EXPECT_EQ(mem::Read8(mem::kCgWindowSeg, 0), 0xFF);
}

TEST_F(Display, MemorySwitchesAreWrittenOnlyThroughTheGate) {
  const uint16_t sw5 = 0x3FE2 + 4 * 4;
  const uint8_t before = mem::Read8(mem::kTextSeg, sw5);
  mem::Write8(mem::kTextSeg, sw5, 0x85);
  EXPECT_EQ(mem::Read8(mem::kTextSeg, sw5), before);
  // 0Dh on port 68h opens the switches for writing and 0Ch closes them. The value must still be
  // there after the gate has closed.
  io::Out(0x68, 0x0D);
  mem::Write8(mem::kTextSeg, sw5, 0x85);
  io::Out(0x68, 0x0C);
  EXPECT_EQ(mem::Read8(mem::kTextSeg, sw5), 0x85);
}

// The loop of the clock measurement reads port 60h once a turn while the retrace bit is clear.
TEST_F(Display, RetraceFollowsStatusReadsAtTheProfileClock) {
  auto retrace = [] { return (io::In(0x60) & 0x20) != 0; };
  // Waiting for a retrace to begin and then to end puts the count at the start of a display
  // period, whatever point the screen was at.
  while (!retrace()) {
  }
  while (retrace()) {
  }
  uint32_t loops = 1;  // the read that ended the retrace is the first display read
  while (!retrace()) ++loops;
  // A 10 MHz clock would need about 24,440 turns. The tolerance of 0.001 MHz is worth some 2.4
  // turns, so a count that is off by three fails.
  const double mhz = loops * 4.0916531e-4;
  EXPECT_NEAR(mhz, machine::Get().profile.cpu.clock_khz / 1000.0, 0.001);
}

TEST_F(Display, UnknownPortsAndHolesAreHarmless) {
  io::Out(0x1234, 0x56);
  io::Out(0xFFFF, 0x00);
  EXPECT_EQ(io::In(0x1234), 0xFF);
  for (uint32_t a : {0xA5000u, 0xC0000u, 0xD1234u, 0xE8000u, 0xFFFF0u}) {
    // The byte written is 00h, so a hole that stored it would not read back as FFh.
    mem::WriteLinear8(a, 0x00);
    EXPECT_EQ(mem::ReadLinear8(a), 0xFF) << std::hex << a;
  }
  mem::Write8(0xFFFF, 0x0010, 0x77);  // wraps to 0000:0000 as on an 8086
  EXPECT_EQ(mem::Read8(0x0000, 0x0000), 0x77);
}

// INT 18h 47h: fill the drawing block as the zoom frames do.
std::vector<uint8_t> DrawBlock(int x1, int y1, int x2, int y2, uint8_t type, uint8_t mode, uint16_t pattern) {
  std::vector<uint8_t> b(bios::kDrawBlockSize, 0);
  // Words are stored low byte first, and a value beyond 16 bits loses its upper part.
  auto word = [&](int off, int v) {
    b[off] = static_cast<uint8_t>(v & 0xFF);
    b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  b[0] = 0x07;
  b[bios::kDrawDotMode] = mode;
  word(bios::kDrawX1, x1);
  word(bios::kDrawY1, y1);
  word(bios::kDrawX2, x2);
  word(bios::kDrawY2, y2);
  word(bios::kDrawPattern, pattern);
  b[bios::kDrawType] = type;
  return b;
}

TEST_F(Display, ComplementRectangleDrawnTwiceLeavesThePlane) {
  for (uint16_t off = 0; off < 32000; off += 7) mem::Write8(0xB000, off, static_cast<uint8_t>(off * 13));
  std::vector<uint8_t> before(display::Plane(1), display::Plane(1) + 32000);
  // The corners are given from bottom right to top left. Both passes must lay the pattern on the
  // same dots, or the second complement would not undo the first.
  auto b = DrawBlock(600, 300, 3, 5, 2, 1, 0xCCCC);
  bios::DrawLine(0x90, b.data());
  // Without this check a DrawLine that did nothing would pass.
  EXPECT_NE(std::vector<uint8_t>(display::Plane(1), display::Plane(1) + 32000), before);
  bios::DrawLine(0x90, b.data());
  EXPECT_EQ(std::vector<uint8_t>(display::Plane(1), display::Plane(1) + 32000), before);
}

TEST_F(Display, SolidRectangleAndVerticalLine) {
  auto rect = DrawBlock(10, 20, 13, 22, 2, 3, 0xFFFF);  // set mode, solid pattern
  bios::DrawLine(0x80, rect.data());
  const auto& s = machine::Get();
  for (int y = 18; y <= 24; ++y)
    for (int x = 8; x <= 15; ++x) {
      // Rows 20 and 22 are set from x = 10 to 13, but row 21 only at its two ends, so the
      // rectangle is an outline with both corners included.
      const bool edge = (y == 20 || y == 22) ? (x >= 10 && x <= 13) : (y == 21 && (x == 10 || x == 13));
      EXPECT_EQ(display::PlaneIndexAt(s, x, y), edge ? 1 : 0) << x << "," << y;
    }
  auto line = DrawBlock(100, 50, 100, 60, 1, 3, 0xFFFF);
  bios::DrawLine(0xA0, line.data());  // green plane
  for (int y = 49; y <= 61; ++y) EXPECT_EQ(display::PlaneIndexAt(s, 100, y), (y >= 50 && y <= 60) ? 4 : 0);
  EXPECT_EQ(display::PlaneIndexAt(s, 101, 55), 0);
}

TEST_F(Display, ScreenWritesMoveTheGeneration) {
  auto& s = machine::Get();
  uint32_t g = s.generation.load();
  mem::Write8(0xB800, 10, 1);
  EXPECT_NE(s.generation.load(), g);
  g = s.generation.load();
  mem::Write8(mem::kTextSeg, 0, 'x');
  EXPECT_NE(s.generation.load(), g);
  g = s.generation.load();
  // Selecting a palette entry counts as a change too, even before a level is written.
  io::Out(0xA8, 3);
  EXPECT_NE(s.generation.load(), g);
  g = s.generation.load();
  mem::Write8(0x2000, 0, 1);  // plain RAM is not shown
  EXPECT_EQ(s.generation.load(), g);
}

// The sequence runs on through the tests of one process, so a test run alone sees other random
// values than it does after its neighbours.
uint32_t g_seed = 2024;
uint8_t RandomByte() {
  g_seed = g_seed * 1103515245 + 12345;
  return static_cast<uint8_t>(g_seed >> 16);
}

// The bands whose marks moved since marks was taken.
std::bitset<machine::kBands> MovedBands(const uint32_t (&marks)[machine::kBands]) {
  std::bitset<machine::kBands> moved;
  for (int b = 0; b < machine::kBands; ++b) moved[b] = machine::Get().band_generation[b].load() != marks[b];
  return moved;
}

// String stores and moves against the same bytes written one by one, in every charger mode,
// across the edges of regions, planes, the segment and the memory switches.
TEST_F(Display, StringStoresAndMovesMatchSingleWrites) {
  // The offsets are chosen for the edges they meet. A800h:7FF0h with 20h bytes ends 16 bytes into
  // the next plane, A800h:FFF0h wraps to offset 0 of its segment, and 9FFFh:0000h starts with 16
  // bytes of RAM before the text screen.
  struct Case {
    const char* what;
    uint8_t charger;  // port 7Ch
    bool switches_open;
    bool copy;
    uint16_t seg, dst, src;
    uint32_t count;
  } cases[] = {
      {"plane row, charger off", 0x00, false, false, 0xB000, 1200, 0, 80},
      {"plane row, tile write", 0x80, false, false, 0xA800, 5000, 0, 80},
      {"plane row, tile write, planes off", 0x8A, false, false, 0xE000, 3, 0, 300},
      {"plane row, read-modify-write", 0xC0, false, false, 0xB800, 31990, 0, 700},
      {"whole plane", 0x00, false, false, 0xE000, 0, 0, 0x8000},
      {"across two planes", 0x00, false, false, 0xA800, 0x7FF0, 0, 0x20},
      {"around the segment", 0x80, false, false, 0xA800, 0xFFF0, 0, 0x20},
      {"RAM into the text screen", 0x00, false, false, 0x9FFF, 0, 0, 0x40},
      {"characters", 0x00, false, false, 0xA000, 158, 0, 400},
      {"attributes into the closed switches", 0x00, false, false, 0xA200, 0x1FD0, 0, 0x30},
      {"attributes into the open switches", 0x00, true, false, 0xA200, 0x1FD0, 0, 0x30},
      {"nothing", 0x00, false, false, 0xA800, 100, 0, 0},
      {"plane rows down, overlapping", 0x00, false, true, 0xA800, 1610, 1600, 80},
      {"plane rows up, overlapping", 0x00, false, true, 0xB000, 1600, 1605, 80},
      {"plane block up a band", 0x00, false, true, 0xB800, 0, 1280 * 3, 1280 * 2},
      {"plane row, charger on", 0xC0, false, true, 0xA800, 880, 800, 80},
      {"text row down, overlapping", 0x00, false, true, 0xA000, 322, 320, 160},
      {"text row into the closed switches", 0x00, false, true, 0xA200, 0x1FD0, 0x1F00, 0x30},
      {"RAM", 0x00, false, true, 0x1000, 50, 0, 200},
      {"from RAM to a plane", 0x00, false, true, 0xA000, 0x8000, 0x0000, 0x100},
  };
  auto& s = machine::Get();
  std::vector<uint8_t> start(machine::kMemorySize);
  for (const Case& c : cases) {
    for (auto& b : start) b = RandomByte();
    const uint8_t value = RandomByte();
    io::Out(0x68, c.switches_open ? 0x0D : 0x0C);
    io::Out(0x7C, c.charger);
    for (int k = 0; k < 4; ++k) io::Out(0x7E, RandomByte());
    auto run = [&](bool at_once, std::bitset<machine::kBands>* moved) {
      // Memory is restored directly, past the emulated writes, so it moves no band marks. The
      // marks are then taken before the operation under test.
      std::memcpy(s.memory, start.data(), start.size());
      uint32_t marks[machine::kBands];
      for (int b = 0; b < machine::kBands; ++b) marks[b] = s.band_generation[b].load();
      if (at_once && c.copy) {
        mem::Copy(c.seg, c.dst, c.src, c.count);
      } else if (at_once) {
        mem::Fill(c.seg, c.dst, c.count, value);
      } else if (c.copy) {
        // Copying down onto itself has to start at the end. From 1600 to 1610, a forward loop
        // would overwrite byte 1610 before reading it as a source.
        const bool backwards = c.dst > c.src;
        for (uint32_t n = 0; n < c.count; ++n) {
          const auto i = static_cast<uint16_t>(backwards ? c.count - 1 - n : n);
          mem::Write8(c.seg, static_cast<uint16_t>(c.dst + i), mem::Read8(c.seg, static_cast<uint16_t>(c.src + i)));
        }
      } else {
        for (uint32_t i = 0; i < c.count; ++i) mem::Write8(c.seg, static_cast<uint16_t>(c.dst + i), value);
      }
      *moved = MovedBands(marks);
      // The whole memory is returned, so a stray store outside the destination is caught as well.
      return std::vector<uint8_t>(s.memory, s.memory + machine::kMemorySize);
    };
    std::bitset<machine::kBands> fast_bands, plain_bands;
    const auto fast = run(true, &fast_bands);
    const auto plain = run(false, &plain_bands);
    EXPECT_TRUE(fast == plain) << c.what;
    EXPECT_EQ(fast_bands, plain_bands) << c.what;
    io::Out(0x7C, 0x00);
    io::Out(0x68, 0x0C);
  }
}

// Composing only the bands that moved gives what composing the whole screen gives, after
// random writes to the planes, the text and the cursor, palette changes, and on another machine.
TEST_F(Display, ComposingTheBandsThatMovedMatchesTheWholeScreen) {
  io::Out(0x6A, 1);
  std::vector<display::Pixel> kept(640 * 400);
  display::Composed composed;
  // Nothing has been composed yet, so every band is due. The second call finds no change and does
  // none.
  EXPECT_EQ(display::ComposeChanged(machine::Get(), kept.data(), &composed), machine::kBands);
  EXPECT_EQ(display::ComposeChanged(machine::Get(), kept.data(), &composed), 0);
  for (int step = 0; step < 300; ++step) {
    // Values 0 to 2 write to that plane, 3 to 6 copy, place text, move the cursor or change the
    // palette, and 7 replaces the machine one time in eight. That is about 1 step in 64, or four
    // or five times in 300.
    const uint8_t what = RandomByte() % 8;
    const auto off = static_cast<uint16_t>(RandomByte() | RandomByte() << 8);
    if (what < 3) {
      mem::Write8(mem::kPlaneSeg[what], off % 32768, RandomByte());
    } else if (what == 3) {
      mem::Copy(mem::kPlaneSeg[RandomByte() % 4], off % 30000, RandomByte() * 8, RandomByte() * 4);
    } else if (what == 4) {
      // Setting bit 0 keeps the character shown, whatever the other attribute bits are.
      PutText(off % 80, RandomByte() % 25, static_cast<uint16_t>(0x21 + RandomByte() % 94), RandomByte() | 1);
    } else if (what == 5) {
      // The remainder is taken first and then made even, so the offset names one of the 2000
      // cells: 4007 gives 7 and then 6.
      bios::SetCursor(static_cast<uint16_t>(off % 4000 & ~1));
      (RandomByte() & 1) ? bios::CursorOn() : bios::CursorOff();
    } else if (what == 6) {
      io::Out(0xA8, RandomByte() & 15);
      io::Out(0xAC, RandomByte() & 15);
    } else if (RandomByte() % 8 == 0) {
      const auto shown = Compose();
      // The pointer is the same as before, so composed cannot tell the machines apart by address
      // and must still redraw what differs.
      machine::CreateAnonymous(machine::DefaultProfile());  // the same address, another machine
      io::Out(0x6A, 1);
      EXPECT_NE(Compose(), shown);
    }
    if (RandomByte() % 3 == 0) continue;  // changes pile up between frames
    const int count = display::ComposeChanged(machine::Get(), kept.data(), &composed);
    EXPECT_LE(count, machine::kBands);
    // This stops at the first difference, because a stale band stays in kept and would spoil the
    // steps after it.
    ASSERT_EQ(kept, Compose()) << "step " << step;
  }
}

}  // namespace
