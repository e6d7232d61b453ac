// The [COLOR_SCHEMES] line: how it is written, how the editor reads it back, and that the
// window manager's own reader takes every written line the same way.
#include "tools/colour_schemes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/settings_file.h"
#include "platform/sjis.h"
#include "window/colour_settings.h"

namespace {

// A scheme's levels as the window system holds a palette: blue, red, green.
Palette AsPalette(const SchemeLevels& levels) {
  // The levels go in as blue, red, green because the comparisons below match whole palettes
  // element by element. In another order a correct reading would fail wherever an entry's three
  // levels differ.
  Palette p{};
  for (int i = 0; i < kPaletteEntries; ++i) p[i] = {levels.blue[i], levels.red[i], levels.green[i]};
  return p;
}

// The record starts zeroed and the copy takes at most kSchemeNameSize - 1 bytes, so the name
// always ends in a null, even when it fills the field.
ColorScheme Named(const char* name, const SchemeLevels& levels, const ColourRoles& codes) {
  ColorScheme s{};
  std::strncpy(s.name, name, kSchemeNameSize - 1);
  s.levels = levels;
  s.codes = codes;
  return s;
}

std::string Written(const ColorScheme& s) {
  // Returning the buffer as a string copies up to the first null, so this relies on
  // FormatSchemeLine ending the line itself.
  char line[kSchemeLineSize];
  FormatSchemeLine(s, line);
  return line;
}

// The window manager's reading of a line's value over the built-in palette and first roles.
std::pair<Palette, ColourRoles> ReadByWindowManager(const std::string& line) {
  // Both start from the defaults, so whatever the value lacks shows up as built-in in the result,
  // which is what the cases with short lines expect.
  Palette palette = kBuiltinPalette;
  ColourRoles roles = kInitialRoles;
  // A line without "=" makes find return npos, and npos + 1 wraps to 0, so for "S" the reader gets
  // the whole line as its value. The case "no value at all" expects the defaults to survive that.
  ReadSchemeValue(std::string_view(line).substr(line.find('=') + 1), &palette, &roles);
  return {palette, roles};
}

TEST(ColourSchemeLine, TheBuiltInSchemeIsWrittenInItsExactForm) {
  EXPECT_EQ(Written(Named("NAME", BuiltinLevels(), kBuiltinElementCodes)),
            "NAME=0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  "
            "FF, FF, FF, FF, FF, FF, FF, FF, FF");
  // The initial roles' zeros are one digit, never padded.
  EXPECT_EQ(Written(Named("S", BuiltinLevels(), kInitialRoles)),
            "S=0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, F3, 3F, 3F, 0");
}

TEST(ColourSchemeLine, AnySeparatorReadsAndWhatALineLacksIsBuiltIn) {
  const std::string written =
      "S=0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, F3, 3F, 3F, 0";
  SchemeLevels white = BuiltinLevels();
  // Only entry 0 is white, since "fff" is a single value; entries 1 to 15 and all the roles stay
  // built-in.
  white.red[0] = white.green[0] = white.blue[0] = 15;
  SchemeLevels seventeen{};  // sixteen zeros
  ColourRoles seventeen_codes = kInitialRoles;
  // Sixteen values fill the palette, so the seventeenth, 12, lands in the first role as 0x12. The
  // other eight roles keep their initial values.
  seventeen_codes[0] = 0x12;
  ColourRoles ffff = kInitialRoles;
  ffff[0] = 0xFF;
  const struct {
    const char* what;
    std::string line;
    SchemeLevels levels;
    ColourRoles codes;
    bool window_manager_agrees;  // its tokens are comma-ended, of up to 7 characters
  } cases[] = {
      {"the written form", written, BuiltinLevels(), kInitialRoles, true},
      {"commas alone", "S=0,A,A00,A0A,A0,AA,AA0,AAA,888,F,F00,F0F,F0,FF,FF0,FFF,33,FF,0,3F,3F,F3,3F,3F,0",
       BuiltinLevels(), kInitialRoles, true},
      {"blanks alone", "S=0 A A00 A0A A0 AA AA0 AAA 888 F F00 F0F F0 FF FF0 FFF 33 FF 0 3F 3F F3 3F 3F 0",
       BuiltinLevels(), kInitialRoles, false},
      {"seventeen values", "S=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  12", seventeen, seventeen_codes, true},
      {"an element FFFF keeps its low byte", "S=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  FFFF", seventeen,
       ffff, true},
      {"one value, lower case", "S=fff", white, kInitialRoles, true},
      {"no value at all", "S", BuiltinLevels(), kInitialRoles, true},
      {"a run past 32 bits is held there", "S=123456789ABCDEF", white, kInitialRoles, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each case keeps one case's values from filling in what the next line
    // lacks.
    ColorScheme s{};
    ASSERT_TRUE(ParseSchemeLine(c.line, &s));
    EXPECT_STREQ(s.name, "S");
    EXPECT_EQ(AsPalette(s.levels), AsPalette(c.levels));
    EXPECT_EQ(s.codes, c.codes);
    // The blank-separated line and the 15-digit run are checked with the editor's reader alone.
    if (c.window_manager_agrees) {
      EXPECT_EQ(ReadByWindowManager(c.line), std::make_pair(AsPalette(c.levels), c.codes));
    }
  }
  ColorScheme s{};
  ASSERT_TRUE(ParseSchemeLine("S=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  FFFF", &s));
  // Reading and writing completes a short line: FFFF comes back as FF, and the eight roles that
  // were missing are written out with their initial values.
  EXPECT_EQ(Written(s), "S=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  FF, FF, 0, 3F, 3F, F3, 3F, 3F, 0");
}

TEST(ColourSchemeLine, NamesThatWouldBreakTheFileAreRefused) {
  // 31 characters is the longest name allowed; the same name with one more N is refused.
  const std::string longest(31, 'N');
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"STANDARD", true},      {longest, true},         {"ツール"_sj, true},  // trail bytes "c" and "["
      {"MY SCHEME", true},     {"", false},             {longest + "N", false},
      {"a=b", false},          {"[X", false},           {" X", false},
      {"\tX", false},          {"X\x1F", false},        {"X\x7F", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidSchemeName(c.name), c.valid) << c.name;
  // A line under such a name is not a scheme, and the record stays as it was.
  for (const std::string& line : {std::string(" X=0"), longest + "N=0", std::string("=0, A")}) {
    ColorScheme s{};
    // The K is a marker: the rest of the name is zero, so "K" reads back only if the refused line
    // wrote nothing into it.
    s.name[0] = 'K';
    EXPECT_FALSE(ParseSchemeLine(line, &s)) << line;
    EXPECT_STREQ(s.name, "K");
  }
}

TEST(ColourSchemeLine, EveryWrittenLineReadsBackTheSameInBothReaders) {
  // The fixed seed repeats the same schemes on each run of a build, so a failing round can be
  // reproduced.
  std::mt19937 random(4101);
  // These ranges are what the line can hold: one hex digit for a level, two for a role. A larger
  // role would lose its high byte, as FFFF does above, and fail to read back.
  std::uniform_int_distribution<int> level(0, 15), code(0, 255);
  for (int round = 0; round < 200; ++round) {
    ColorScheme s = Named(round % 2 ? "配色テスト"_sj : "X", {}, {});
    for (int i = 0; i < kPaletteEntries; ++i) {
      s.levels.red[i] = static_cast<int16_t>(level(random));
      s.levels.green[i] = static_cast<int16_t>(level(random));
      s.levels.blue[i] = static_cast<int16_t>(level(random));
    }
    for (int16_t& c : s.codes) c = static_cast<int16_t>(code(random));
    const std::string line = Written(s);
    ColorScheme back{};
    ASSERT_TRUE(ParseSchemeLine(line, &back)) << line;
    // The editor's reader is checked by writing its result again, and the window manager's by
    // comparing its palette and roles with the original values.
    EXPECT_EQ(Written(back), line);
    EXPECT_STREQ(back.name, s.name);
    EXPECT_EQ(ReadByWindowManager(line), std::make_pair(AsPalette(s.levels), s.codes)) << line;
  }
}

TEST(ColourSchemeLine, TheLongestLineFitsTheSettingsFilesWholeLines) {
  ColorScheme s = Named(std::string(31, 'N').c_str(), {}, {});
  // Levels of 15 and roles of 0xFF give the widest tokens, three and two digits. The 25 values
  // have 24 separators of two bytes, plus one extra blank before the first role, which makes the
  // 49.
  for (int i = 0; i < kPaletteEntries; ++i) s.levels.red[i] = s.levels.green[i] = s.levels.blue[i] = 15;
  s.codes.fill(0xFF);
  // 31 + 1 + 16 x 3 + 9 x 2 + 49 separator bytes: a line the cache keeps whole.
  EXPECT_EQ(Written(s).size(), 147u);
  EXPECT_LE(Written(s).size(), kIniMaxLine);
}

}  // namespace
