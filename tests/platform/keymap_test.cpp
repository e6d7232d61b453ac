/*
 * Table-driven checks of the three keymap lookups: key name to code, SDL scancode to code, and
 * ASCII character to a code with a shift state. Each test walks a local table and prints the
 * offending input on a mismatch. The lookups keep no state that a test has to set up, so the order
 * of rows and tests is free.
 */
#include "platform/frontend/keymap.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

namespace {

TEST(Keymap, NamesGiveThePc98ScanCodes) {
  // Code 0x00 is a real key, ESC, so an unknown name has to give -1 rather than zero. Names match
  // whole and in upper case: "A" gives 0x1D but "a" gives -1.
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"ESC", 0x00}, {"1", 0x01}, {"0", 0x0A}, {"^", 0x0C}, {"YEN", 0x0D}, {"BS", 0x0E},
      {"TAB", 0x0F}, {"Q", 0x10}, {"@", 0x1A}, {"RETURN", 0x1C}, {"A", 0x1D}, {"L", 0x25},
      {"]", 0x28}, {"Z", 0x29}, {"/", 0x32}, {"_", 0x33}, {"SPACE", 0x34}, {"XFER", 0x35},
      {"ROLLUP", 0x36}, {"ROLLDOWN", 0x37}, {"DEL", 0x39}, {"DOWN", 0x3D}, {"HELP", 0x3F},
      {"KP-", 0x40}, {"KP7", 0x42}, {"KP=", 0x4D}, {"KP.", 0x50}, {"NFER", 0x51},
      {"VF1", 0x52}, {"VF5", 0x56}, {"STOP", 0x60}, {"COPY", 0x61}, {"F1", 0x62},
      {"F10", 0x6B}, {"SHIFT", 0x70}, {"CAPS", 0x71}, {"KANA", 0x72}, {"GRPH", 0x73},
      {"CTRL", 0x74},
      // Not keys of the PC-98, or not as scripts write them.
      {"", -1}, {"a", -1}, {"esc", -1}, {"F11", -1}, {"ENTER", -1}, {"KP", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(keymap::CodeOf(c.name), c.code) << c.name;
}

TEST(Keymap, HostKeysMapByJisPosition) {
  const struct {
    // Held as a plain int so that the table can also pass -1 and SDL_NUM_SCANCODES, the values
    // just outside the scancode range.
    int sdl;
    int code;
  } cases[] = {
      {SDL_SCANCODE_A, 0x1D}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x1C},
      {SDL_SCANCODE_EQUALS, 0x0C},        // JIS ^
      {SDL_SCANCODE_INTERNATIONAL3, 0x0D},  // JIS yen
      {SDL_SCANCODE_LEFTBRACKET, 0x1A},   // JIS @
      {SDL_SCANCODE_APOSTROPHE, 0x27},    // JIS :
      {SDL_SCANCODE_PAGEDOWN, 0x36},      // ROLL UP pages forward
      {SDL_SCANCODE_PAGEUP, 0x37}, {SDL_SCANCODE_HOME, 0x3E}, {SDL_SCANCODE_END, 0x3F},
      {SDL_SCANCODE_LALT, 0x73}, {SDL_SCANCODE_RCTRL, 0x74}, {SDL_SCANCODE_RSHIFT, 0x70},
      {SDL_SCANCODE_F11, 0x51}, {SDL_SCANCODE_PAUSE, 0x60},
      {SDL_SCANCODE_F12, -1}, {SDL_SCANCODE_NUMLOCKCLEAR, -1}, {-1, -1}, {SDL_NUM_SCANCODES, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(keymap::FromSdl(c.sdl), c.code) << c.sdl;
}

// The shift state follows the Japanese layout, not the US one: '=' is shift with the '-' key,
// 0x0B, while '_' has its own key, 0x33, and needs no shift.
TEST(Keymap, AsciiTypesThroughThePc98Layout) {
  const struct {
    char c;
    int code;
    bool shift;
  } cases[] = {
      {'a', 0x1D, false}, {'A', 0x1D, true}, {'1', 0x01, false}, {'!', 0x01, true},
      {'0', 0x0A, false}, {'-', 0x0B, false}, {'=', 0x0B, true}, {'^', 0x0C, false},
      {'~', 0x0C, true}, {'\\', 0x0D, false}, {'|', 0x0D, true}, {'@', 0x1A, false},
      {'`', 0x1A, true}, {'[', 0x1B, false}, {'{', 0x1B, true}, {';', 0x26, false},
      {'+', 0x26, true}, {':', 0x27, false}, {'*', 0x27, true}, {'}', 0x28, true},
      {'m', 0x2F, false}, {'<', 0x30, true}, {'.', 0x31, false}, {'?', 0x32, true},
      {'_', 0x33, false}, {' ', 0x34, false},
  };
  for (const auto& c : cases) {
    keymap::Stroke k{};
    // Fatal on failure, so the fields of k are not compared when the lookup filled nothing in.
    ASSERT_TRUE(keymap::StrokeFor(c.c, &k)) << c.c;
    EXPECT_EQ(k.code, c.code) << c.c;
    EXPECT_EQ(k.shift, c.shift) << c.c;
  }
  keymap::Stroke k{};
  // Control characters have no stroke. They are printed as numbers because they would be
  // unreadable in the message.
  for (char c : {'\t', '\r', '\x7F', '\0'}) EXPECT_FALSE(keymap::StrokeFor(c, &k)) << int(c);
}

}  // namespace
