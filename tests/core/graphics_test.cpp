/*
 * Tests the graphics service at two entrances, its messages sent over the bus with a GfxRequest
 * and the Gfx client calls, against the screen primitives that do the drawing. The path tests run
 * every listed entry twice from the same prepared screen, once through the service and once as a
 * direct primitive call with cell numbers worked out by hand, and compare snapshots. The other
 * tests pin down rules such a comparison can't show well: rounding of pixels to cells, clamping,
 * output values, unknown messages and glyph heights. Every test begins on a new machine, since the
 * screen state is global.
 */
#include "core/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/glyph_rom.h"
#include "platform/sjis.h"
#include "tests/core/fresh_program.h"
#include "tests/core/screen_fixture.h"

namespace {

// A window handle whose high word is owner.
constexpr WindowHandle Handle(OwnerWord owner) { return static_cast<WindowHandle>(uint32_t{owner} << 16 | 0x0400); }

// The service is registered anew for each test because FreshProgram's SetUp resets the message
// bus; a registration made earlier would be lost. GraphicsPathTest calls this SetUp again in the
// middle of a test to get back to a clean machine.
class GraphicsTest : public FreshProgram {
 protected:
  void SetUp() override {
    FreshProgram::SetUp();
    clock::UseVirtualTime(0);
    ResetScreenLayer();
    ASSERT_EQ(RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc), SVC_GRAPHICS);
  }

  // Passes the record's address as lparam, with window and wparam zero, so the target window
  // travels in r->window. r may be null, which the test of unknown messages uses.
  static int32_t Send(uint16_t message, GfxRequest* r) {
    return SendToClass(SVC_GRAPHICS, 0, message, 0, 0, 0, 0, 0, 0, PtrToLParam(r));
  }
};

// What the messages can change: the display memory (text screen to the intensity plane), the
// display registers, the owner map and the clip.
struct ScreenState {
  // display holds the raw bytes of the machine's display state, so two runs match only if all of
  // it agrees, not just the registers a given primitive is expected to change.
  std::vector<uint8_t> memory, display;
  std::vector<OwnerWord> owners;
  std::vector<int> clip;
  bool operator==(const ScreenState&) const = default;
};

ScreenState Snapshot() {
  const machine::State& m = machine::Get();
  ScreenState s;
  s.memory.assign(m.memory + 0xA0000, m.memory + 0xE8000);
  const auto* d = reinterpret_cast<const uint8_t*>(&m.display);
  s.display.assign(d, d + sizeof m.display);
  // The map is read row by row, so cell (x, y) lands at index y * 80 + x of the 4,000 entries.
  for (int y = 0; y < kCellRows; ++y)
    for (int x = 0; x < kCellColumns; ++x) s.owners.push_back(GetCellOwner(x, y));
  const ClipRect& c = GetClipRect();
  s.clip = {c.x1, c.y1, c.x2, c.y2};
  return s;
}

// These are globals because the direct functions are plain function pointers: only a lambda
// without captures converts to one, so whatever it needs must be reachable without capturing.
CellPattern g_pattern;
IconImage g_icon;
// One string covers single-byte letters, a double-byte character and a tab, which take different
// ways through text drawing.
const char* const kText = "AB漢\tC"_sj;

// Runs one action through the service and the matching primitive on equal screens. Equality alone
// isn't enough, so the action must also change the screen.
class GraphicsPathTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // Rows within a plane step by 11h and each plane starts one step later: plane 0 runs 00h to
    // 77h, plane 3 33h to AAh. Swapped planes or rows therefore give a different picture.
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 8; ++r) g_pattern.plane[k][r] = static_cast<uint8_t>(0x11 * (r + k));
    // Byte i is set in plane i % 4 only, the other planes staying zero, and its mask byte is i
    // itself. A mix-up of planes or of mask bytes shows in the result.
    for (int i = 0; i < 128; ++i) {
      g_icon.plane[i % 4][i] = 0xFF;
      g_icon.mask[i] = static_cast<uint8_t>(i);
    }
  }

  // A fresh program on a screen with something everywhere: plane bytes, text, owners of two
  // windows and free cells.
  void PrepareBusyScreen() {
    // Names GraphicsTest's SetUp, so the machine, bus and screen layer are renewed while the
    // pattern and icon stay as they were built.
    GraphicsTest::SetUp();
    // 32,000 bytes are 400 lines of 80. Neighbouring bytes differ by 7 and the same byte in the
    // next plane by 13, so a copy one column or one plane off is visible.
    for (int k = 0; k < 4; ++k)
      for (uint16_t i = 0; i < 32000; ++i) display::Plane(k)[i] = static_cast<uint8_t>(i * 7 + k * 13);
    // The letters repeat every 26 cells but a row has 80, so each row starts two letters later:
    // row 0 with A, row 1 with C. That makes a scroll by one row visible.
    for (uint16_t off = 0; off < 4000; off += 2) {
      mem::Write16(mem::kTextSeg, off, static_cast<uint16_t>('A' + off / 2 % 26));
      mem::Write8(mem::kAttrSeg, off, 0xE1);
    }
    // The release cases need all three kinds of cell. Their area of columns 37-79 takes in
    // kWindowA's columns 37-39, free cells, and kWindowB's strip in row 49.
    SetCellOwner(kWindowA, 0, 0, 39, 49);
    SetCellOwner(kOwnerFree, 40, 0, 79, 48);
    SetCellOwner(kWindowB, 40, 49, 79, 49);
  }

  // via (answering 0) changes the busy screen exactly as direct does from the same start.
  void ExpectLikeDirect(const std::string& what, const std::function<int32_t()>& via, void (*direct)(),
                        void (*start)()) {
    PrepareBusyScreen();
    if (start) start();
    // Taken after start, so that what start changes isn't credited to the call. For
    // GFX_DISPLAY_ON, start switches the display off, and only switching it on again counts as a
    // change.
    const ScreenState before = Snapshot();
    EXPECT_EQ(via(), 0) << what;
    const ScreenState after = Snapshot();
    EXPECT_FALSE(after == before) << what << " changed nothing";
    // The direct call needs its own fresh screen. Run on top of the first result, a scroll would
    // move the picture twice and an XOR frame would erase itself.
    PrepareBusyScreen();
    if (start) start();
    direct();
    EXPECT_TRUE(Snapshot() == after) << what;
  }
};

// Requests carry this whole handle while the primitives get kWindowA, so a match shows that the
// owner is taken from the high word.
constexpr WindowHandle kHandleA = Handle(kWindowA);

TEST_F(GraphicsPathTest, EveryMessageReachesItsPrimitiveInCells) {
  struct Case {
    uint16_t message;
    GfxRequest request;
    void (*direct)();  // the primitive with the cells worked out by hand
    void (*start)() = nullptr;  // a start state that the message changes
  };
  // Fields: window, x1, y1, x2, y2, width, n, colour, op, code, text, character, pattern.
  const Case cases[] = {
      {GFX_DISPLAY_ON, {}, [] { DisplayOn(); }, [] { DisplayOff(); }},
      {GFX_DISPLAY_OFF, {}, [] { DisplayOff(); }, [] { DisplayOn(); }},
      {GFX_SET_MODE, {}, [] { SetGraphicsMode(); }},
      {GFX_ANALOG_COLOUR, {}, [] { EnableAnalogColour(); }},
      {GFX_CLEAR, {}, [] { ClearGraphics(); }},
      {GFX_XOR_FRAME, {0, 17, 20, 100, 90, 0, 0, 5, 3}, [] { DrawXorFrame(2, 20, 12, 90); }},
      {GFX_DRAW_FRAME, {kHandleA, 9, 3, 150, 77, 0, 0, 5}, [] { DrawSolidFrame(kWindowA, 1, 3, 18, 77, 5); }},
      {GFX_PUT_PATTERN, {kHandleA, 23, 31, 0, 0, 0, 0, 0, 3, 0, nullptr, 0, &g_pattern},
       [] { PutCellPattern(kWindowA, 2, 3, g_pattern, 3); }},
      {GFX_PUT_TILE, {kHandleA, 23, 31, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, &g_pattern},
       [] { PutTile8(kWindowA, 2, 31, g_pattern); }},
      {GFX_SCROLL_UP, {0, 0, 8, 100, 200, 0, 24}, [] { ScrollPlanesUp(0, 1, 12, 25, 3); }},
      {GFX_SCROLL_DOWN, {0, 0, 8, 100, 200, 0, 24}, [] { ScrollPlanesDown(0, 1, 12, 25, 3); }},
      {GFX_SET_CLIP, {0, 8, -9, 300, 207}, [] { SetClipRect(1, -1, 37, 25); }},
      {GFX_DRAW_TEXT, {kHandleA, 17, 40, 0, 0, 0, 0, 11, 0, 0, kText},
       [] { DrawTextString(kWindowA, 2, 2, kText, 0x65); }},
      {GFX_DRAW_CHAR, {kHandleA, 17, 40, 0, 0, 0, 0, 11, 0, 0, nullptr, 0x8ABF},
       [] { DrawTextChar(kWindowA, 2, 2, 0x8ABF, 0x65); }},
      {GFX_SCROLL_TEXT_UP, {0, 0, 8, 100, 200}, [] { ScrollTextUp(0, 0, 12, 12); }},
      {GFX_SCROLL_TEXT_DOWN, {0, 0, 8, 100, 200}, [] { ScrollTextDown(0, 0, 12, 12); }},
      {GFX_DRAW_ICON, {kHandleA, 23, 5, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, &g_icon},
       [] { DrawIcon32(kWindowA, 2, 5, g_icon); }},
      {GFX_FILL_HALFTONE, {0, 8, 8, 80, 80, 0, 0, 0x5A}, [] { FillHalftone(1, 1, 10, 10, 0x5A); }},
      {GFX_FILL_HALFTONE_GRCG, {0, 8, 8, 80, 80, 0, 0, 0x5A}, [] { FillHalftoneGrcg(1, 1, 10, 10, 0x5A); }},
      {GFX_SET_OWNER, {Handle(kWindowB), -9, 0, 100, 60}, [] { SetCellOwner(kWindowB, -1, 0, 12, 7); }},
      {GFX_RELEASE_FOREIGN, {kHandleA, 300, 0, 639, 399}, [] { ReleaseForeignCells(kWindowA, 37, 0, 79, 49); }},
      {GFX_RELEASE_OWN, {kHandleA, 0, 0, 639, 399}, [] { ReleaseOwnCells(kWindowA, 0, 0, 79, 49); }},
      {GFX_CLEAR_TEXT, {0, 16, 32, 100, 100}, [] { ClearTextRect(2, 4, 12, 12); }},
      {GFX_MOVE_BLOCK, {0, 8, 16, 80, 96, 160, 64}, [] { MoveCellBlock(1, 2, 10, 12, 20, 8); }},
  };
  for (const Case& c : cases) {
    std::ostringstream what;
    what << std::hex << c.message;
    ExpectLikeDirect(
        what.str(),
        [&] {
          // The handler gets a writable copy, as the table is const and Send takes a plain
          // pointer.
          GfxRequest r = c.request;
          return Send(c.message, &r);
        },
        c.direct, c.start);
  }
}

// The client calls are not all one message each. GfxScrollAreaUp and GfxScrollAreaDown move planes
// and text, and GfxSetClip turns y = -9 into row 0, where the bare GFX_SET_CLIP message passes on
// -1.
TEST_F(GraphicsPathTest, ClientCallsReachTheirPrimitives) {
  struct Case {
    std::string call;
    std::function<int32_t()> via;
    void (*direct)();
    void (*start)() = nullptr;
  };
  const Case cases[] = {
      {"GfxDisplayOn", [] { return GfxDisplayOn(); }, [] { DisplayOn(); }, [] { DisplayOff(); }},
      {"GfxDisplayOff", [] { return GfxDisplayOff(); }, [] { DisplayOff(); }, [] { DisplayOn(); }},
      {"GfxSetMode", [] { return GfxSetMode(); }, [] { SetGraphicsMode(); }},
      {"GfxEnableAnalogColour", [] { return GfxEnableAnalogColour(); }, [] { EnableAnalogColour(); }},
      {"GfxClearPlanes", [] { return GfxClearPlanes(); }, [] { ClearGraphics(); }},
      {"GfxXorFrame", [] { return GfxXorFrame(kWindowA, 17, 20, 100, 90, 5, 3); }, [] { DrawXorFrame(2, 20, 12, 90); }},
      {"GfxDrawFrame", [] { return GfxDrawFrame(kWindowA, 9, 3, 150, 77, 5, 0); },
       [] { DrawSolidFrame(kWindowA, 1, 3, 18, 77, 5); }},
      {"GfxPutCellPattern", [] { return GfxPutCellPattern(kHandleA, 23, 31, &g_pattern, 1); },
       [] { PutCellPattern(kWindowA, 2, 3, g_pattern, 1); }},
      {"GfxPutTile", [] { return GfxPutTile(kHandleA, 23, 31, &g_pattern, 0); },
       [] { PutTile8(kWindowA, 2, 31, g_pattern); }},
      {"GfxScrollAreaUp", [] { return GfxScrollAreaUp(0, 8, 100, 200, 16); },
       [] {
         // 16 pixels are two cell rows in the planes but a single text row, so both halves of the
         // picture move the same distance.
         ScrollPlanesUp(0, 1, 12, 25, 2);
         ScrollTextUp(0, 0, 12, 12);
       }},
      {"GfxScrollAreaDown", [] { return GfxScrollAreaDown(0, 8, 100, 200, 16); },
       [] {
         ScrollPlanesDown(0, 1, 12, 25, 2);
         ScrollTextDown(0, 0, 12, 12);
       }},
      {"GfxScrollTextUp", [] { return GfxScrollTextUp(0, 8, 100, 200, 16); }, [] { ScrollTextUp(0, 0, 12, 12); }},
      {"GfxScrollTextDown", [] { return GfxScrollTextDown(0, 8, 100, 200, 16); },
       [] { ScrollTextDown(0, 0, 12, 12); }},
      {"GfxSetClip", [] { return GfxSetClip(8, -9, 300, 207); }, [] { SetClipRect(1, 0, 37, 25); }},
      {"GfxDrawText", [] { return GfxDrawText(kHandleA, 17, 40, kText, 11); },
       [] { DrawTextString(kWindowA, 2, 2, kText, 0x65); }},
      {"GfxDrawChar", [] { return GfxDrawChar(kHandleA, 17, 40, 'Q', 1); },
       [] { DrawTextChar(kWindowA, 2, 2, 'Q', 0x21); }},
      {"GfxDrawIcon", [] { return GfxDrawIcon(kHandleA, 23, 5, &g_icon); }, [] { DrawIcon32(kWindowA, 2, 5, g_icon); }},
      {"GfxFillHalftone", [] { return GfxFillHalftone(8, 8, 80, 80, 0x5A); }, [] { FillHalftone(1, 1, 10, 10, 0x5A); }},
      {"GfxFillHalftoneGrcg", [] { return GfxFillHalftoneGrcg(8, 8, 80, 80, 0x5A); },
       [] { FillHalftoneGrcg(1, 1, 10, 10, 0x5A); }},
      {"GfxSetOwner", [] { return GfxSetOwner(Handle(kWindowB), 8, 0, 100, 60); },
       [] { SetCellOwner(kWindowB, 1, 0, 12, 7); }},
      {"GfxReleaseForeignCells", [] { return GfxReleaseForeignCells(kHandleA, 300, 0, 639, 399); },
       [] { ReleaseForeignCells(kWindowA, 37, 0, 79, 49); }},
      {"GfxReleaseOwnCells", [] { return GfxReleaseOwnCells(kHandleA, 0, 0, 639, 399); },
       [] { ReleaseOwnCells(kWindowA, 0, 0, 79, 49); }},
      {"GfxClearText", [] { return GfxClearText(16, 32, 100, 100); }, [] { ClearTextRect(2, 4, 12, 12); }},
      {"GfxMoveBlock", [] { return GfxMoveBlock(8, 16, 80, 96, 160, 64); }, [] { MoveCellBlock(1, 2, 10, 12, 20, 8); }},
  };
  for (const Case& c : cases) ExpectLikeDirect(c.call, c.via, c.direct, c.start);
}

TEST_F(GraphicsTest, SaveOwnerMapFeedsTheBlockMove) {
  // The owners a block move writes are those saved last: here the map of kWindowA.
  SetCellOwner(kWindowA, 0, 0, kCellColumns - 1, kCellRows - 1);
  EXPECT_EQ(GfxSaveOwnerMap(), 0);
  // The live map now says kWindowB everywhere while the saved one still says kWindowA, so the
  // cells show which of the two the move reads.
  SetCellOwner(kWindowB, 0, 0, kCellColumns - 1, kCellRows - 1);
  EXPECT_EQ(GfxMoveBlock(0, 0, 8, 0, 80, 80), 0);  // 10 x 10 cells one cell right
  EXPECT_EQ(GetCellOwner(1, 0), kWindowA);
  EXPECT_EQ(GetCellOwner(10, 9), kWindowA);
  // The move writes columns 1-10 and rows 0-9 only. The source cell left behind at (0, 0) and
  // column 11 just past the target keep their live owner.
  EXPECT_EQ(GetCellOwner(0, 0), kWindowB);
  EXPECT_EQ(GetCellOwner(11, 0), kWindowB);
}

TEST_F(GraphicsTest, PixelsBecomeCellsByTruncationTowardZero) {
  SetCellOwner(kWindowA, 0, 0, kCellColumns - 1, kCellRows - 1);
  struct Case {
    int16_t x, y;
    int column, row;  // where "AB" begins; column -1 shows only B at 0
  };
  // -1 is cell 0 and -9 cell -1; y = 40 is cell row 5, text row 2; y = -15 is cell row -1,
  // text row 0.
  const std::vector<Case> cases = {{-1, 0, 0, 0}, {-9, 16, -1, 1}, {8, 40, 1, 2}, {15, 47, 1, 2}, {16, -15, 2, 0}};
  for (const Case& c : cases) {
    // Wiped for each case, or letters from the previous one would be taken for this one's.
    for (uint16_t off = 0; off < 4000; off += 2) mem::Write16(mem::kTextSeg, off, 0);
    EXPECT_EQ(GfxDrawText(Handle(kWindowA), c.x, c.y, "AB", 7), 0);
    for (int col = 0; col < 4; ++col) {
      const uint16_t expect = col == c.column ? 'A' : col == c.column + 1 ? 'B' : 0;
      EXPECT_EQ(TextCell(col, c.row), expect) << c.x << "," << c.y << " column " << col;
    }
    // Looks at B's cell because B is visible in every case, even when A falls off the left edge at
    // column -1.
    EXPECT_EQ(TextAttr(c.column + 1, c.row), 0xE1) << c.x;
  }

  // The owner at (-1, -1) is cell (0, 0)'s; at (-9, 0) it is off the screen.
  SetCellOwner(kWindowB, 0, 0, 0, 0);
  EXPECT_EQ(GfxOwnerAt(-1, -1), kWindowB);
  EXPECT_EQ(GfxOwnerAt(-9, 0), 0);
  EXPECT_EQ(GfxOwnerAt(639, 399), kWindowA);
}

TEST_F(GraphicsTest, FindFreeRectAnswersInclusivePixels) {
  // A window of 424 x 232 at (8, 16): its last cell's origin is (424, 240).
  int16_t x1 = -5, y1 = -5, x2 = -5, y2 = -5;
  SetCellOwner(kWindowA, 1, 2, 53, 30);
  EXPECT_EQ(GfxFindFreeRect(8, 16, 424, 240, &x1, &y1, &x2, &y2), 0);
  // Nothing found: the outputs still get the record's words, never stack garbage.
  EXPECT_EQ(x1, 0);
  // A zero record word still goes through the conversion to inclusive pixels: a far edge becomes 0
  // * 8 + 7 = 7, a near edge stays 0.
  EXPECT_EQ(y2, 7);

  SetCellOwner(kOwnerFree, 1, 2, 53, 30);
  EXPECT_EQ(GfxFindFreeRect(8, 16, 424, 240, &x1, &y1, &x2, &y2), 1);
  // Cells 1-53 x 2-30 come back as pixels: 53 * 8 + 7 = 431 and 30 * 8 + 7 = 247, the last pixel
  // of the last cell and not its origin.
  EXPECT_EQ(std::vector<int16_t>({x1, y1, x2, y2}), std::vector<int16_t>({8, 16, 431, 247}));
}

TEST_F(GraphicsTest, SetClipClampsTheClientsRectangle) {
  struct Case {
    int16_t x1, y1, x2, y2;
    int cx1, cy1, cx2, cy2;
  };
  // In the first case -20 and -5 end at cell 0, and 700 and 500, which would be cells 87 and 62,
  // are held to the last ones, 79 and 49.
  const std::vector<Case> cases = {{-20, -5, 700, 500, 0, 0, 79, 49}, {8, 16, 100, 207, 1, 2, 12, 25}, {0, 0, 7, 7, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GfxSetClip(c.x1, c.y1, c.x2, c.y2), 0);
    const ClipRect& clip = GetClipRect();
    EXPECT_EQ(std::vector<int>({clip.x1, clip.y1, clip.x2, clip.y2}), std::vector<int>({c.cx1, c.cy1, c.cx2, c.cy2}))
        << c.x1 << "," << c.y1;
  }
}

TEST_F(GraphicsTest, MessagesOutsideTheTableAnswerOneAndChangeNothing) {
  SetCellOwner(kWindowA, 0, 0, 9, 9);
  std::vector<uint8_t> before(machine::Get().memory, machine::Get().memory + (1 << 20));
  GfxRequest r{};
  r.window = Handle(kWindowA);
  // The record describes a large area with an owner and a text, so that a message handled by
  // mistake would leave a trace.
  r.x2 = r.y2 = 639;
  r.text = "A";
  for (const uint16_t message : {0x6100, 0x610F, 0x6113, 0x6114, 0x612D, 0x6131, 0x6134, 0x7000}) {
    GfxRequest copy = r;
    EXPECT_EQ(Send(message, &copy), 1) << std::hex << message;
    // An unknown message must not write outputs into the caller's record either.
    EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0) << std::hex << message;
  }
  EXPECT_EQ(std::vector<uint8_t>(machine::Get().memory, machine::Get().memory + (1 << 20)), before);
  EXPECT_EQ(GetCellOwner(0, 0), kWindowA);
  EXPECT_EQ(GetClipRect().x2, 79);

  EXPECT_EQ(Send(MSG_CREATE, nullptr), 0);
  // A table message without its record does nothing and is still handled.
  EXPECT_EQ(Send(GFX_SET_CLIP, nullptr), 0);
  EXPECT_EQ(GetClipRect().x2, 79);
}

TEST_F(GraphicsTest, GetGlyph) {
  KanjiGlyph g16, g14;
  ASSERT_EQ(GfxGetGlyph(0x41, &g16, 16), 0);
  ASSERT_EQ(GfxGetGlyph(0x41, &g14, 14), 0);
  const uint8_t* rom = glyphrom::Ank('A');
  for (int r = 0; r < 16; ++r) {
    // A single-byte character has the same 16 rows at both heights; the 14-row form differs only
    // for double-byte codes.
    EXPECT_EQ(g16.left[r], rom[r]) << r;
    EXPECT_EQ(g14.left[r], g16.left[r]) << r;
    EXPECT_EQ(g14.left_mask[r], g16.left_mask[r]) << r;
  }

  // A double-byte code at 16 rows is the generator's glyph; at 14 its row 0 is blank.
  ASSERT_EQ(GfxGetGlyph(0x8ABF, &g16, 16), 0);
  ASSERT_EQ(GfxGetGlyph(0x8ABF, &g14, 14), 0);
  const uint8_t* kanji = glyphrom::Kanji(0x34, 0x41);
  // The generator stores a row as left byte, then right byte, so the right half of row r is at 2 *
  // r + 1. Shift-JIS 8ABFh is JIS 3441h, hence the two arguments above.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(g16.right[r], kanji[2 * r + 1]) << r;
  EXPECT_EQ(g14.left[0] | g14.right[0], 0);
  EXPECT_EQ(g14.left_mask[0] & g14.right_mask[0], 0xFF);

  // Any other height leaves the destination untouched.
  for (const int16_t height : {0, 8, 15, 32}) {
    KanjiGlyph untouched;
    std::memset(&untouched, 0xA5, sizeof untouched);
    // The answer is 0 here too, so a caller can't tell from it that no glyph was delivered.
    EXPECT_EQ(GfxGetGlyph(0x8ABF, &untouched, height), 0);
    for (const uint8_t b : untouched.left) EXPECT_EQ(b, 0xA5) << height;
    for (const uint8_t b : untouched.right_mask) EXPECT_EQ(b, 0xA5) << height;
  }
}

TEST_F(GraphicsTest, OwnerCallsReachTheOwnerMap) {
  // Pixels 8-23 x 16-31 are cells 1-2 x 2-3; the window's high word owns them.
  GfxSetOwner(Handle(kWindowA), 8, 16, 23, 31);
  EXPECT_EQ(GetCellOwner(1, 2), kWindowA);
  EXPECT_EQ(GetCellOwner(2, 3), kWindowA);
  EXPECT_EQ(GetCellOwner(3, 3), 0);
  // Pixels 8-15 x 16-23 are the single cell (1, 2); its neighbour (2, 2) must stay with the
  // window.
  GfxReleaseOwnCells(Handle(kWindowA), 8, 16, 15, 23);
  EXPECT_EQ(GetCellOwner(1, 2), kOwnerFree);
  EXPECT_EQ(GetCellOwner(2, 2), kWindowA);
  // Window -1 frees.
  GfxSetOwner(-1, 0, 0, 639, 399);
  EXPECT_EQ(GetCellOwner(79, 49), kOwnerFree);
}

TEST_F(GraphicsTest, ScrollAreaMovesPlanesAndTextTogether) {
  // Cell rows 4-9 (pixels 32-79, text rows 2-4): plane row 8*r and text row r/2 marked by r.
  for (int r = 0; r < kCellRows; ++r) mem::Write8(mem::kPlaneSeg[0], static_cast<uint16_t>(r * 8 * 80 + 3), static_cast<uint8_t>(r));
  for (int t = 0; t < kTextRows; ++t) mem::Write16(mem::kTextSeg, static_cast<uint16_t>(t * 160 + 6), static_cast<uint16_t>('a' + t));
  // x from 24 to 24 is still a whole cell, column 3, which is where the marks above were put.
  EXPECT_EQ(GfxScrollAreaUp(24, 32, 24, 79, 16), 0);
  // Planes up by two cell rows: cell row 4 holds old 6, row 7 old 9.
  const auto plane = [](int r) { return mem::Read8(mem::kPlaneSeg[0], static_cast<uint16_t>(r * 8 * 80 + 3)); };
  EXPECT_EQ(plane(4), 6);
  EXPECT_EQ(plane(7), 9);
  EXPECT_EQ(plane(3), 3);
  // Text up by one row over text rows 2-4: row 2 holds old 3, row 4 keeps its own.
  EXPECT_EQ(TextCell(3, 2), 'a' + 3);
  EXPECT_EQ(TextCell(3, 3), 'a' + 4);
  EXPECT_EQ(TextCell(3, 4), 'a' + 4);
  EXPECT_EQ(TextCell(3, 1), 'a' + 1);
}

TEST_F(GraphicsTest, ClearTextTakesPixels) {
  for (uint16_t off = 0; off < 4000; off += 2) mem::Write16(mem::kTextSeg, off, 'x');
  // Pixels (16, 32)-(31, 63): cells 2-3 x 4-7, text rows 2-3.
  EXPECT_EQ(GfxClearText(16, 32, 31, 63), 0);
  // A cleared cell holds a space, 20h, not zero.
  EXPECT_EQ(TextCell(2, 2), 0x20);
  EXPECT_EQ(TextCell(3, 3), 0x20);
  EXPECT_EQ(TextCell(1, 2), 'x');
  EXPECT_EQ(TextCell(4, 3), 'x');
  EXPECT_EQ(TextCell(2, 4), 'x');
}

TEST_F(GraphicsTest, DrawCharAndIconReachTheScreen) {
  SetCellOwner(kWindowA, 0, 0, kCellColumns - 1, kCellRows - 1);
  EXPECT_EQ(GfxDrawChar(Handle(kWindowA), 80, 32, 0x8ABF, 11), 0);
  // The text cell holds JIS 3441h with 20h taken off the first byte, 34h - 20h = 14h, in the low
  // half and 41h in the high half. The character covers columns 10 and 11, and the second must
  // carry the attribute as well.
  EXPECT_EQ(TextCell(10, 2), 0x4114);
  EXPECT_EQ(TextAttr(11, 2), 0x65);

  // An opaque icon of palette index 9 at column 2 (x 16-23 names it), from pixel row 5.
  IconImage icon{};
  // Planes 0 and 3 give bits 1 + 8 = 9. The mask stays zero from the initialiser, which makes the
  // icon opaque.
  std::memset(icon.plane[0], 0xFF, 128);
  std::memset(icon.plane[3], 0xFF, 128);
  EXPECT_EQ(GfxDrawIcon(Handle(kWindowA), 23, 5, &icon), 0);
  const auto pixel = [](int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); };
  // The icon covers x 16-47 and y 5-36. Two opposite corners are checked, then the pixel just
  // right of it and the line just below.
  EXPECT_EQ(pixel(16, 5), 9);
  EXPECT_EQ(pixel(47, 36), 9);
  EXPECT_EQ(pixel(48, 36), 0);
  EXPECT_EQ(pixel(16, 37), 0);
}

TEST_F(GraphicsTest, LoadIconOfAMissingFileAnswersMinusOne) {
  IconImage icon;
  // The fill value shows whether a failed load has written to the caller's icon.
  std::memset(&icon, 0x5A, sizeof icon);
  EXPECT_EQ(GfxLoadIcon("A:\\NONE.ICO", &icon), -1);
  EXPECT_EQ(icon.mask[0], 0x5A);
}

}  // namespace
