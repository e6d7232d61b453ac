#include "window/mouse_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/icon.h"
#include "platform/compose.h"
#include "platform/mouse.h"
#include "tests/core/icon_file.h"
#include "tests/window/window_fixture.h"

namespace {

constexpr int kPlaneBytes = 32768;

using Planes = std::vector<uint8_t>;

// A background that differs from byte to byte and from plane to plane, so that any tile put
// back at a wrong place or from a wrong save shows.
uint8_t BackgroundByte(int seed, int plane, int offset) {
  return static_cast<uint8_t>((offset * 37 + plane * 101 + seed * 59) ^ (offset >> 7));
}

class MouseCursorTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetIconCache();
    LoadDefaultMouseCursor();
  }

  static void FillBackground(int seed) {
    for (int k = 0; k < 4; ++k)
      for (int off = 0; off < kPlaneBytes; ++off)
        mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(off), BackgroundByte(seed, k, off));
  }

  static Planes Snapshot() {
    Planes p;
    for (int k = 0; k < 4; ++k)
      for (int off = 0; off < kPlaneBytes; ++off) p.push_back(mem::Read8(mem::kPlaneSeg[k], static_cast<uint16_t>(off)));
    return p;
  }

  static void MoveMouse(int16_t x, int16_t y) { mouse::ApplyHostEvent({0, hostinput::kMouseMove, 0, x, y}); }

  static void DrawAt(int16_t x, int16_t y) {
    MoveMouse(x, y);
    UpdateMouseCursor();
  }

  static int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

  // Whether every pixel of the rectangle has palette index i.
  static bool AllPixels(int x1, int y1, int x2, int y2, int i) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Pixel(x, y) != i) return false;
    return true;
  }

  // The plane bytes that differ between two snapshots, as plane * 32768 + offset.
  static std::vector<int> Changed(const Planes& a, const Planes& b) {
    std::vector<int> out;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) out.push_back(static_cast<int>(i));
    return out;
  }

  // The plane bytes of a cursor whose left byte column is column and top row is y, cut to
  // the screen.
  static std::vector<int> CursorBytes(int column, int y) {
    std::vector<int> out;
    for (int k = 0; k < 4; ++k)
      for (int r = y; r < y + 16 && r < 400; ++r)
        for (int c = column; c < column + 2 && c < 80; ++c) out.push_back(k * kPlaneBytes + r * 80 + c);
    return out;
  }

  void WriteIni(const std::string& mouse_lines, const std::string& cursor_path = "A:\\CURSORS\\") {
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "CURSORPATH=" + cursor_path + "\r\n[MOUSE]\r\n" +
                                   mouse_lines);
  }
};

TEST_F(MouseCursorTest, DefaultShapeIsAnOpaqueSquareOfColourZeroOnByteColumns) {
  FillBackground(1);
  const Planes before = Snapshot();
  DrawAt(100, 50);
  EXPECT_TRUE(AllPixels(96, 50, 111, 65, 0));
  for (int i : Changed(before, Snapshot())) {
    const int off = i % kPlaneBytes, row = off / 80, column = off % 80;
    EXPECT_TRUE(row >= 50 && row <= 65 && (column == 12 || column == 13)) << "byte " << i;
  }
  EraseMouseCursor();
  EXPECT_EQ(Snapshot(), before);
  EraseMouseCursor();  // the same tiles again
  EXPECT_EQ(Snapshot(), before);
}

// The background is saved again only when the column (x / 8) or the pixel row changes: after
// a repaint under the erased cursor, a draw that saves nothing puts back what the first one
// saved.
TEST_F(MouseCursorTest, SavesTheBackgroundOnlyOnAnotherColumnOrRow) {
  struct Case {
    int16_t x, y;
    bool saves;
  };
  for (const Case& c : {Case{103, 50, false}, Case{96, 50, false}, Case{104, 50, true}, Case{100, 51, true},
                        Case{100, 49, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    LoadDefaultMouseCursor();
    FillBackground(1);
    const Planes first = Snapshot();
    DrawAt(100, 50);
    EraseMouseCursor();
    FillBackground(2);
    const Planes repainted = Snapshot();
    DrawAt(c.x, c.y);
    EXPECT_TRUE(AllPixels(c.x / 8 * 8, c.y, c.x / 8 * 8 + 15, c.y + 15, 0));
    EraseMouseCursor();
    const Planes after = Snapshot();
    if (c.saves) {
      EXPECT_EQ(after, repainted);
    } else {
      std::vector<int> expected = CursorBytes(12, 50);
      std::vector<int> changed = Changed(repainted, after);
      // Only bytes where the two backgrounds differ can show the old one.
      std::erase_if(expected, [&](int i) { return first[i] == repainted[i]; });
      EXPECT_EQ(changed, expected);
      for (int i : changed) EXPECT_EQ(after[i], first[i]);
    }
  }
}

TEST_F(MouseCursorTest, NothingHappensBeforeTheFirstDraw) {
  FillBackground(1);
  const Planes before = Snapshot();
  EraseMouseCursor();
  RefreshCursorBackground();
  EraseMouseCursor();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(MouseCursorTest, RefreshSavesWhatWasDrawnUnderTheErasedCursor) {
  FillBackground(1);
  DrawAt(100, 50);
  EraseMouseCursor();
  FillBackground(2);
  const Planes repainted = Snapshot();
  RefreshCursorBackground();
  DrawAt(100, 50);
  EraseMouseCursor();
  EXPECT_EQ(Snapshot(), repainted);
}

// At the edges only what lies on the screen is drawn and restored: column 80 would be the next
// row's first byte, and the planes' bytes from 32,000 on are not shown.
TEST_F(MouseCursorTest, AtTheEdgesNothingOffTheScreenIsTouched) {
  struct Case {
    int16_t x, y;
  };
  for (const Case& c : {Case{636, 200}, Case{200, 392}, Case{639, 399}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    LoadDefaultMouseCursor();
    FillBackground(1);
    const Planes before = Snapshot();
    DrawAt(c.x, c.y);
    const int left = c.x / 8 * 8;
    EXPECT_TRUE(AllPixels(left, c.y, std::min(left + 15, 639), std::min(c.y + 15, 399), 0));
    const std::vector<int> allowed = CursorBytes(c.x / 8, c.y);
    for (int i : Changed(before, Snapshot())) EXPECT_NE(std::find(allowed.begin(), allowed.end(), i), allowed.end()) << i;
    EraseMouseCursor();
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(MouseCursorTest, AClipLeftByAHandlerNeitherCutsTheCursorNorIsLost) {
  FillBackground(1);
  const Planes before = Snapshot();
  SetClipRect(5, 5, 5, 5);
  DrawAt(100, 50);
  EXPECT_TRUE(AllPixels(96, 50, 111, 65, 0));
  EraseMouseCursor();
  EXPECT_EQ(Snapshot(), before);
  const ClipRect& clip = GetClipRect();
  EXPECT_EQ((std::vector<int>{clip.x1, clip.y1, clip.x2, clip.y2}), (std::vector<int>{5, 5, 5, 5}));
}

TEST_F(MouseCursorTest, AFailedLoadLeavesTheWholeShapeZero) {
  IconImage shape;
  std::memset(&shape, 0xAB, sizeof shape);
  EXPECT_EQ(LoadMouseCursorFile("A:\\CURSORS\\NONE.ICO", &shape), -1);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&shape), reinterpret_cast<uint8_t*>(&shape + 1)),
            std::vector<uint8_t>(sizeof shape, 0));
}

// A pointer picture: white on the diagonal of its top-left quarter, the rest of that quarter
// transparent; the other three quarters white, which must never show.
IconPicture PointerPicture() {
  IconPicture p{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool quarter = x < 16 && y < 16;
      p.index[y][x] = 15;
      p.transparent[y][x] = quarter && x != y;
    }
  return p;
}

TEST_F(MouseCursorTest, TheDefaultShapeComesFromCursorPathAndCursor) {
  HostWrite(A("CURSORS/PTR.ICO"), MakeIconFile(PointerPicture()));
  WriteIni("CURSOR=PTR.ICO\r\n");
  WmState().cursor_shape_changed = 1;
  LoadDefaultMouseCursor();
  EXPECT_EQ(WmState().cursor_shape_changed, 0);

  FillBackground(1);
  const Planes before = Snapshot();
  DrawAt(0, 0);
  const Planes drawn = Snapshot();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int byte = y * 80 + x / 8, bit = 0x80 >> (x % 8);
      for (int k = 0; k < 4; ++k) {
        const int i = k * kPlaneBytes + byte;
        EXPECT_EQ(drawn[i] & bit, x == y ? bit : before[i] & bit) << x << ", " << y << " plane " << k;
      }
    }
  for (int i : Changed(before, drawn)) EXPECT_LT(i % kPlaneBytes % 80, 2);

  // A frame shape replaces it until the default is put back.
  IconImage loaded;
  GetMouseCursorShape(&loaded);
  SetMouseCursorShape(IconImage{});
  WmState().cursor_shape_changed = 1;
  RestoreDefaultMouseCursor();
  IconImage current;
  GetMouseCursorShape(&current);
  EXPECT_EQ(std::memcmp(&current, &loaded, sizeof current), 0);
  EXPECT_EQ(WmState().cursor_shape_changed, 0);
}

// A CURSOR key whose file does not load, or whose path is longer than the loader takes, still
// makes the (all-zero) default current; without the key nothing is loaded.
TEST_F(MouseCursorTest, AMissingOrOverlongCursorFileGivesTheOpaqueSquare) {
  HostWrite(A("CURSORS/PTR.ICO"), MakeIconFile(PointerPicture()));
  struct Case {
    std::string mouse_lines, cursor_path;
    uint16_t flag_after;
  };
  const std::string long_dir = "A:\\" + std::string(125, 'D') + "\\";  // 129 with the name below
  for (const Case& c : {Case{"CURSOR=NONE.ICO\r\n", "A:\\CURSORS\\", 0}, Case{"CURSOR=PTR.ICO\r\n", long_dir, 0},
                        Case{"MOVE=8\r\n", "A:\\CURSORS\\", 1}}) {
    SCOPED_TRACE(c.mouse_lines);
    WriteIni(c.mouse_lines, c.cursor_path);
    WmState().cursor_shape_changed = 1;
    LoadDefaultMouseCursor();
    EXPECT_EQ(WmState().cursor_shape_changed, c.flag_after);
    FillBackground(1);
    DrawAt(300, 300);
    EXPECT_TRUE(AllPixels(296, 300, 311, 315, 0));
    EraseMouseCursor();
  }
}

}  // namespace
