#include "window/repaint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "platform/compose.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/window/window_fixture.h"
#include "window/shadows.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kWin = 300, kCtl = 301;

// A paint message as its receiver saw it, with the list copied while it stood.
struct Paint {
  WindowHandle target;
  uint16_t message;
  std::vector<PixelRect> rects;
};
std::vector<Paint> g_paints;
std::function<void(WindowHandle)> g_on_paint;

int32_t PaintProbe(MessageFrame f) {
  if (f.message != MSG_PAINT && f.message != MSG_PAINT_ACTIVE) return kDone;
  const WindowHandle target = wintest::TargetOf(f);
  const auto* list = LParamToPtr<PixelRect>(f.lparam);
  g_paints.push_back({target, f.message, std::vector<PixelRect>(list, list + f.wparam)});
  if (g_on_paint) g_on_paint(target);
  return kDone;
}

class RepaintTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
    for (int16_t c : {kWin, kCtl}) RegisterClassProc(c, -1, PaintProbe);
    g_paints.clear();
    g_on_paint = nullptr;
  }
  void TearDown() override {
    g_on_paint = nullptr;
    WindowTest::TearDown();
  }

  // A window made by the window manager; windows come in below the ones before them.
  static WindowHandle Window(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t style = WS_VISIBLE) {
    return CreateWindow(kWin, style, x, y, w, h, -1, 0, 0);
  }
  // The ZOrderList from the top down, whatever activation made of it.
  static void Stack(std::initializer_list<WindowHandle> top_down) {
    int i = 0;
    for (const WindowHandle h : top_down) WmState().z_order[i++] = h;
  }
  // One pass over everything and every pending event delivered; the paints forgotten.
  static void Settle() {
    RepaintScreen();
    while (DispatchNextEvent() != 0) {
    }
    g_paints.clear();
  }
  static std::vector<Paint> PaintsTo(WindowHandle h) {
    std::vector<Paint> out;
    for (const Paint& p : g_paints)
      if (p.target == h) out.push_back(p);
    return out;
  }
  static int Cells(const std::vector<Paint>& paints) {
    int n = 0;
    for (const Paint& p : paints)
      for (const PixelRect& r : p.rects) n += (r.x2 - r.x1 + 1) / 8 * ((r.y2 - r.y1 + 1) / 8);
    return n;
  }
};

TEST_F(RepaintTest, InvalidationsBeforeAPollGiveOnePassOverTheirUnion) {
  const WindowHandle a = Window(64, 48, 160, 96), b = Window(320, 48, 160, 96);
  Stack({a, b});
  Settle();
  InvalidateWindow(a, 0, 0, 0, 0);
  InvalidateWindow(b, 0, 0, 0, 0);
  EXPECT_EQ(GetCellOwner(8, 6), kOwnerFree);
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(DispatchNextEvent(), 0) << "one pass took both";
  ASSERT_EQ(PaintsTo(a).size(), 1u);
  ASSERT_EQ(PaintsTo(b).size(), 1u);
  EXPECT_EQ(PaintsTo(a)[0].message, MSG_PAINT_ACTIVE);
  EXPECT_EQ(PaintsTo(b)[0].message, MSG_PAINT);
  // The client of each: 18 x 9 cells inside the standard frame.
  EXPECT_EQ(Cells(PaintsTo(a)), 18 * 9);
  EXPECT_EQ(Cells(PaintsTo(b)), 18 * 9);
}

TEST_F(RepaintTest, ACoveredWindowGetsNothingWhenOnlyItsCoveredPartIsFreed) {
  const WindowHandle top = Window(64, 48, 320, 200), under = Window(128, 96, 160, 96);
  Stack({top, under});
  Settle();
  InvalidateWindow(0, 128, 96, 160, 96);
  RepaintScreen();
  EXPECT_TRUE(PaintsTo(under).empty());
  ASSERT_EQ(PaintsTo(top).size(), 1u);
  EXPECT_EQ(Cells(PaintsTo(top)), 20 * 12);
  EXPECT_EQ(WmState().repaint_pending, 0);
}

TEST_F(RepaintTest, TheActiveWindowsFirstControlPaintsActive) {
  const WindowHandle a = Window(64, 48, 320, 200), b = Window(400, 48, 160, 96);
  // Each new control takes the focus: the one made last is at index 0.
  const WindowHandle second = CreateWindow(kCtl, WS_VISIBLE, 96, 136, 64, 24, 0x3F, 2, a);
  const WindowHandle first = CreateWindow(kCtl, WS_VISIBLE, 96, 96, 64, 24, 0x3F, 1, a);
  ASSERT_EQ(WindowRecordOf(a)->controls[0].handle(), first);
  Stack({a, b});
  Settle();
  InvalidateWindow(a, 0, 0, 0, 0);
  RepaintScreen();
  ASSERT_EQ(PaintsTo(first).size(), 1u);
  EXPECT_EQ(PaintsTo(first)[0].message, MSG_PAINT_ACTIVE);
  EXPECT_EQ(PaintsTo(first)[0].rects.size(), 1u);
  EXPECT_EQ(PaintsTo(first)[0].rects[0].x1, 96);
  EXPECT_EQ(PaintsTo(first)[0].rects[0].y2, 119);
  ASSERT_EQ(PaintsTo(second).size(), 1u);
  EXPECT_EQ(PaintsTo(second)[0].message, MSG_PAINT);
  // The window gets its client without the controls' cells.
  EXPECT_EQ(Cells(PaintsTo(a)), 38 * 22 - 2 * 8 * 3);

  // Once b is on top, a is inactive and so is its focus control.
  Stack({b, a});
  g_paints.clear();
  InvalidateWindow(a, 0, 0, 0, 0);
  RepaintScreen();
  ASSERT_EQ(PaintsTo(first).size(), 1u);
  EXPECT_EQ(PaintsTo(first)[0].message, MSG_PAINT);
  EXPECT_EQ(PaintsTo(a)[0].message, MSG_PAINT);
  EXPECT_TRUE(PaintsTo(b).empty());
}

TEST_F(RepaintTest, ARepaintAskedForDuringAPassGetsAPassOfItsOwn) {
  const WindowHandle a = Window(64, 48, 160, 96);
  Settle();
  int asked = 0;
  g_on_paint = [&](WindowHandle h) {
    if (h == a && asked++ == 0) InvalidateWindow(a, 0, 0, 0, 0);
  };
  InvalidateWindow(a, 0, 0, 0, 0);
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(WmState().repaint_pending, 1) << "the request made inside the paint stands";
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(DispatchNextEvent(), 0);
  EXPECT_EQ(PaintsTo(a).size(), 2u);
}

TEST_F(RepaintTest, PaintNowSendsCountZeroAtOnceAndFreesNothing) {
  const WindowHandle a = Window(64, 48, 160, 96), b = Window(320, 48, 160, 96);
  const WindowHandle ca = CreateWindow(kCtl, WS_VISIBLE, 80, 72, 32, 16, 0x3F, 1, a);
  const WindowHandle cb = CreateWindow(kCtl, WS_VISIBLE, 336, 72, 32, 16, 0x3F, 1, b);
  Stack({a, b});
  Settle();
  for (const WindowHandle h : {a, b, ca, cb}) InvalidateWindow(h, -1, -1, -1, -1);
  EXPECT_EQ(WmState().repaint_pending, 0);
  EXPECT_NE(GetCellOwner(10, 9), kOwnerFree);
  ASSERT_EQ(g_paints.size(), 4u);
  const uint16_t expected[] = {MSG_PAINT_ACTIVE, MSG_PAINT, MSG_PAINT_ACTIVE, MSG_PAINT};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_paints[i].message, expected[i]) << i;
    EXPECT_TRUE(g_paints[i].rects.empty()) << i;
  }
}

TEST_F(RepaintTest, InvalidationsFreeOnlyTheHandlesOwnCells) {
  const WindowHandle top = Window(64, 48, 160, 96);
  const WindowHandle under = Window(128, 96, 320, 200);
  const WindowHandle ctl = CreateWindow(kCtl, WS_VISIBLE, 264, 128, 64, 32, 0x3F, 1, under);
  const WindowHandle hidden = Window(320, 16, 64, 64, 0);
  // A desktop at the bottom takes what is left.
  const WindowHandle desktop = Window(0, 0, 640, 400, WS_VISIBLE | WS_OWN_FRAME);
  Stack({top, under, hidden, desktop});
  Settle();
  const OwnerWord under_owner = HiWord(under);
  const struct {
    const char* what;
    WindowHandle h;
    int16_t x, y, w, h2;
    int freed_x1, freed_y1, freed_x2, freed_y2;  // cells; x1 > x2 frees none
    uint16_t pending;
  } cases[] = {
      {"all 0: the window with its shadow cells, not the window over it", under, 0, 0, 0, 0, 15, 12, 55, 37, 1},
      {"all 0 on a control: its rectangle", ctl, 0, 0, 0, 0, 33, 16, 40, 19, 1},
      {"a rectangle in pixels", under, 400, 200, 16, 16, 50, 25, 51, 26, 1},
      {"a hidden window: nothing", hidden, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"a rectangle whose end wraps in 16 bits: no cell", under, -30000, 0, -10000, 400, 1, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InvalidateWindow(-1, 0, 0, 0, 0);
    RepaintScreen();
    InvalidateWindow(c.h, c.x, c.y, c.w, c.h2);
    for (int y = 0; y < kCellRows; ++y)
      for (int x = 0; x < kCellColumns; ++x) {
        const OwnerWord owner = GetCellOwner(x, y);
        const bool in = x >= c.freed_x1 && x <= c.freed_x2 && y >= c.freed_y1 && y <= c.freed_y2;
        const bool own = owner == kOwnerFree || (owner & 0xFF00) == under_owner;
        if (in && own)
          ASSERT_EQ(owner, kOwnerFree) << x << "," << y;
        else
          ASSERT_NE(owner, kOwnerFree) << x << "," << y;
      }
    EXPECT_EQ(WmState().repaint_pending, c.pending);
    WmState().repaint_pending = 0;
  }
}

TEST(CaptionBuffer, CentresOrCutsWithoutSplittingACharacter) {
  const struct {
    const char* caption;
    int w;
    std::string buffer;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", 80, "ABCDEFGHIJ"},             // 20 bytes in 10: the first 10
      {"ABCD", 80, "  ABCD    "},                             // (10 - 4) / 2 - 1 = 2
      {"ABCDEFGH", 80, "ABCDEFGH  "},                         // 8 + 2 fits: at index 0
      {"ABCDEFGHI\x8A\xBF", 80, "ABCDEFGHI "},                // a kanji across the cut stays out
      {"ABCDEFGH\x8A\xBF", 80, "ABCDEFGH\x8A\xBF"},           // one that ends on it stays in
      {"", 80, "          "},                                 // an empty caption: blanks
      {"X", 4000, std::string(62, ' ') + "X" + std::string(65, ' ')},  // at most 128
  };
  for (const auto& c : cases) {
    char out[kCaptionBufferSize];
    MakeCaptionBuffer(c.caption, c.w, out);
    EXPECT_EQ(std::string(out), c.buffer) << c.caption;
  }
  char out[kCaptionBufferSize] = "junk";
  MakeCaptionBuffer(nullptr, 80, out);
  EXPECT_EQ(out[0], 0) << "an empty text slot gives an empty caption";
}

TEST_F(RepaintTest, TheCaptionReachesTheFramesTextCells) {
  const WindowHandle a = Window(64, 48, 80, 64);
  SetWindowText(a, 0, "ABCD");
  Settle();
  InvalidateWindow(a, 0, 0, 0, 0);
  RepaintScreen();
  // Caption text row 3 (pixel rows 48-63): "ABCD" from buffer index 2, column 8 + 2 = 10.
  std::string row;
  for (int column = 8; column < 18; ++column) row += static_cast<char>(TextCell(column, 3) & 0xFF);
  EXPECT_NE(row.find("ABCD"), std::string::npos) << row;
}

int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

std::vector<int> Screen() {
  std::vector<int> out;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) out.push_back(Pixel(x, y));
  return out;
}

// Cells (x, y) of the shadow rule: true where a cell is shaded.
using CellSet = std::vector<std::vector<bool>>;
CellSet NoCells() { return CellSet(kCellColumns, std::vector<bool>(kCellRows, false)); }

// The active window's shadow by its rule: its outline moved 8 left and 8 down, of
// which the left column and the bottom row show.
void AddActiveShadow(CellSet* cells, int x, int y, int w, int h) {
  const int x2 = x + w - 1, y2 = y + h - 1;
  if (x > 7 && x < 632)
    for (int row = y + 8; row < y2 + 8 && row <= 399; row += 8) (*cells)[x / 8 - 1][row / 8] = true;
  if (y2 > 7 && y2 < 392)
    for (int column = x - 8; column < x2 - 8 && column <= 639; column += 8)
      if (column >= 0) (*cells)[column / 8][(y2 + 8) / 8] = true;
}

// Against the screen as it was unshaded: every other pixel (x + y even) of each shaded cell
// is 0, and every other pixel is as it was.
void ExpectShaded(const std::vector<int>& before, const CellSet& cells) {
  int mismatches = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const int was = before[y * 640 + x];
      const int expected = cells[x / 8][y / 8] && (x + y) % 2 == 0 ? 0 : was;
      if (Pixel(x, y) != expected && mismatches++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(RepaintTest, TheActiveWindowsShadowIsItsLeftColumnAndBottomRow) {
  const struct {
    const char* what;
    int16_t x, y, w, h;
    uint16_t shadow, state;
  } cases[] = {
      {"a window in the middle", 64, 48, 320, 200, 1, kWindowVisible},
      {"at x = 0: no column", 0, 48, 200, 96, 1, kWindowVisible},
      {"down to y2 = 399: no row", 64, 0, 200, 400, 1, kWindowVisible},
      {"at the right edge: the row reaches the last column", 440, 48, 200, 96, 1, kWindowVisible},
      {"shadows off", 64, 48, 320, 200, 0, kWindowVisible},
      {"a hidden head", 64, 48, 320, 200, 1, kWindowHidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWindowManagerState();
    PutWindow(kWin, c.x, c.y, c.w, c.h, c.state);
    WmState().shadow = c.shadow;
    for (int k = 0; k < 4; ++k)
      for (uint16_t off = 0; off < 32000; ++off) mem::Write8(mem::kPlaneSeg[k], off, 0xFF);
    const std::vector<int> before = Screen();
    DrawActiveShadow();
    CellSet cells = NoCells();
    if (c.shadow == 1 && c.state == kWindowVisible) AddActiveShadow(&cells, c.x, c.y, c.w, c.h);
    ExpectShaded(before, cells);
  }
}

// C under B under the active A, on a desktop: B casts its shadow on C's repainted cells though
// it is not active. Every cell whose up-right neighbour belongs to a window higher up is
// shaded, and the active window's shadow is drawn whole.
TEST_F(RepaintTest, HigherWindowsShadeWhatIsRepaintedBelowThem) {
  const WindowHandle a = Window(240, 200, 160, 96);
  const WindowHandle b = Window(160, 80, 240, 160), c = Window(64, 48, 320, 240);
  const WindowHandle desktop = Window(0, 0, 640, 400, WS_VISIBLE | WS_OWN_FRAME);
  Stack({a, b, c, desktop});
  const std::vector<WindowHandle> order = {a, b, c, desktop};
  RepaintScreen();
  const std::vector<int> unshaded = Screen();

  WmState().shadow = 1;
  InvalidateWindow(-1, 0, 0, 0, 0);
  RepaintScreen();
  const auto index_of = [&](int x, int y) {
    if (x >= kCellColumns || y < 0) return -1;
    const OwnerWord owner = GetCellOwner(x, y);
    for (int i = 0; i < 4; ++i)
      if (HiWord(order[i]) == (owner & 0xFF00)) return i;
    return -1;
  };
  CellSet cells = NoCells();
  AddActiveShadow(&cells, 240, 200, 160, 96);
  for (int x = 0; x < kCellColumns; ++x)
    for (int y = 0; y < kCellRows; ++y) {
      const int q = index_of(x + 1, y - 1);
      if (q >= 0 && q < index_of(x, y)) cells[x][y] = true;
    }
  // B's shadow falls on C along B's left edge and under its bottom edge.
  EXPECT_TRUE(cells[152 / 8][88 / 8]);
  EXPECT_TRUE(cells[192 / 8][240 / 8]);
  EXPECT_FALSE(cells[152 / 8][80 / 8]);
  EXPECT_NE(unshaded[96 * 640 + 154], 0) << "C's frame shows there until it is shaded";
  ExpectShaded(unshaded, cells);
}

}  // namespace
