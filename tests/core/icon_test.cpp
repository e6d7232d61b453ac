#include "core/icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/drawing.h"
#include "core/graphics.h"
#include "platform/compose.h"
#include "tests/core/fresh_program.h"
#include "tests/core/icon_file.h"
#include "tests/core/screen_fixture.h"
#include "tests/platform/dos_fixture.h"

namespace {

// The palette index that a file's colour index shows: 7 and 8 exchanged, then bit 0 (red)
// is palette bit 1, bit 1 (green) palette bit 2, bit 2 (blue) palette bit 0, bit 3 stays.
int PaletteOf(int file_index) {
  const int i = file_index == 7 ? 8 : file_index == 8 ? 7 : file_index;
  return (i & 1) << 1 | (i & 2) << 1 | (i & 4) >> 2 | (i & 8);
}

IconPicture Solid(int index, bool transparent = false) {
  IconPicture p{};
  std::memset(p.index, index, sizeof p.index);
  std::memset(p.transparent, transparent, sizeof p.transparent);
  return p;
}

bool SameImage(const IconImage& a, const IconImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class IconTest : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ResetScreenLayer();
    ResetIconCache();
  }

  void Write(const std::string& name, const IconPicture& p) {
    ASSERT_EQ(DosWriteFile("A:\\" + name, MakeIconFile(p)), dos::kOk) << name;
  }

  static IconImage Load(const std::string& name) {
    IconImage icon{};
    EXPECT_EQ(LoadIcon(("A:\\" + name).c_str(), &icon), 0) << name;
    return icon;
  }
};

TEST_F(IconTest, PaletteOfFileIndices) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {2, 4}, {4, 1}, {7, 8}, {8, 7}, {12, 9}, {15, 15}};
  for (const auto& [file, palette] : cases) EXPECT_EQ(PaletteOf(file), palette) << file;
}

TEST_F(IconTest, LoadedIconDrawsThePictureUpright) {
  // Colour (x + 2y) mod 16, so every row differs from the rows beside it; transparent at the
  // right four columns and at the top row's first four pixels.
  IconPicture p{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      p.index[y][x] = static_cast<uint8_t>((x + 2 * y) % 16);
      p.transparent[y][x] = x >= 28 || (y == 0 && x < 4);
    }
  Write("PIC.ICO", p);
  const IconImage icon = Load("PIC.ICO");
  // The top row's mask comes from the last stored mask row, unchanged.
  EXPECT_EQ(icon.mask[0], 0xF0);
  EXPECT_EQ(icon.mask[3], 0x0F);
  EXPECT_EQ(icon.mask[4], 0x00);

  // Background of palette index 3 (blue and red planes) under columns 2-5, rows 10-41.
  for (int y = 10; y < 42; ++y)
    for (int c = 2; c < 6; ++c)
      for (int k : {0, 1}) mem::Write8(mem::kPlaneSeg[k], static_cast<uint16_t>(y * 80 + c), 0xFF);
  DrawIcon32(kOwnerNoTest, 2, 10, icon);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int expect = p.transparent[y][x] ? 3 : PaletteOf(p.index[y][x]);
      ASSERT_EQ(display::PlaneIndexAt(machine::Get(), 16 + x, 10 + y), expect) << x << "," << y;
    }
  // Spot checks: (7, 0) has file colour 7 and shows 8; (8, 0) 8 shows 7; (12, 0) shows 9.
  EXPECT_EQ(display::PlaneIndexAt(machine::Get(), 16 + 7, 10), 8);
  EXPECT_EQ(display::PlaneIndexAt(machine::Get(), 16 + 8, 10), 7);
  EXPECT_EQ(display::PlaneIndexAt(machine::Get(), 16 + 12, 10), 9);
}

TEST_F(IconTest, NamesMatchWhateverTheirCase) {
  Write("ICON1.ICO", Solid(1));
  const IconImage first = Load("icon1.ico");
  // A hit never reads the file again, even when it has changed.
  Write("ICON1.ICO", Solid(2));
  EXPECT_TRUE(SameImage(Load("ICON1.ICO"), first));
  EXPECT_TRUE(SameImage(Load("Icon1.Ico"), first));
}

TEST_F(IconTest, MissesReplaceTheLeastUsedHighestSlot) {
  // Seventeen icons fill slots 15 to 0, each used once; the seventeenth takes slot 15 from
  // the first. The next miss takes slot 14 from the second. After the fourth is used again,
  // the misses that read the first and second again take slots 13 (the third's) and 11.
  const auto name = [](int k) { return "ICON" + std::to_string(k) + ".ICO"; };
  for (int k = 0; k < 17; ++k) Write(name(k), Solid(k % 16));
  IconImage before[17];
  for (int k = 0; k < 17; ++k) before[k] = Load(name(k));
  for (int k = 0; k < 5; ++k) Write(name(k), Solid(15, true));
  Write("CHANGED.ICO", Solid(15, true));
  const IconImage changed = Load("CHANGED.ICO");

  EXPECT_TRUE(SameImage(Load(name(3)), before[3]));  // hits: the files are not read
  EXPECT_TRUE(SameImage(Load(name(16)), before[16]));
  EXPECT_TRUE(SameImage(Load(name(0)), changed));  // misses: read again
  EXPECT_TRUE(SameImage(Load(name(1)), changed));
  EXPECT_TRUE(SameImage(Load(name(3)), before[3]));
  EXPECT_TRUE(SameImage(Load(name(2)), changed));
  EXPECT_TRUE(SameImage(Load(name(4)), changed));
}

TEST_F(IconTest, MissingFileLeavesNoTrace) {
  IconImage icon;
  std::memset(&icon, 0x5A, sizeof icon);
  EXPECT_EQ(LoadIcon("A:\\LATER.ICO", &icon), -1);
  for (const uint8_t b : icon.mask) ASSERT_EQ(b, 0x5A);
  // Not cached: once the file exists it is read.
  Write("LATER.ICO", Solid(12));
  const IconImage later = Load("LATER.ICO");
  for (int i = 0; i < 128; ++i) {
    ASSERT_EQ(later.plane[0][i], 0xFF) << i;  // 12: blue and intensity
    ASSERT_EQ(later.plane[1][i] | later.plane[2][i], 0) << i;
    ASSERT_EQ(later.plane[3][i], 0xFF) << i;
  }
}

TEST_F(IconTest, ShortFileShowsNothingOfAnEarlierOne) {
  Write("FULL.ICO", Solid(15, true));
  Load("FULL.ICO");
  // 300 bytes hold the pixels of stored rows 0-9 and part of row 10: picture rows 0-20 and
  // the whole mask lie beyond the end.
  ASSERT_EQ(DosWriteFile("A:\\SHORT.ICO", MakeIconFile(Solid(9)).substr(0, 300)), dos::kOk);
  const IconImage icon = Load("SHORT.ICO");
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 21 * 4; ++i) ASSERT_EQ(icon.plane[k][i], 0) << k << " " << i;
  for (const uint8_t b : icon.mask) ASSERT_EQ(b, 0);
  EXPECT_EQ(icon.plane[1][31 * 4], 0xFF);  // 9 is red and intensity in the rows it holds
}

TEST_F(IconTest, NamesKeepDoubleByteCharactersWhole) {
  // ヂ (83h 61h) has a second byte 'a'; upper-cased byte by byte it would become ア (83h 41h).
  Write("\x83\x61X.ICO", Solid(1));
  Write("\x83\x41X.ICO", Solid(2));
  EXPECT_TRUE(SameImage(Load("\x83\x61x.ico"), Load("\x83\x61X.ICO")));
  EXPECT_FALSE(SameImage(Load("\x83\x61x.ico"), Load("\x83\x41X.ICO")));
}

TEST_F(IconTest, GraphicsServiceLoadsIcons) {
  StartFreshProgram();
  ASSERT_EQ(RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc), SVC_GRAPHICS);
  Write("BUS.ICO", Solid(4));
  IconImage icon{};
  EXPECT_EQ(GfxLoadIcon("a:\\bus.ico", &icon), 0);
  for (const uint8_t b : icon.plane[0]) ASSERT_EQ(b, 0xFF);  // 4: blue
  EXPECT_EQ(GfxLoadIcon("A:\\NOT.ICO", &icon), -1);
}

TEST_F(IconTest, OverlongNameIsRefused) {
  IconImage icon;
  std::memset(&icon, 0x5A, sizeof icon);
  const std::string name = "A:\\" + std::string(126, 'B');  // 129 characters
  EXPECT_EQ(LoadIcon(name.c_str(), &icon), -1);
  EXPECT_EQ(icon.plane[0][0], 0x5A);
}

}  // namespace
