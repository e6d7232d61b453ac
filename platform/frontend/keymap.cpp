/*
 * Brings three kinds of key description to one PC-98 scan code: a script's key name, a host key's
 * SDL scancode and a printable ASCII character. Each has its own lookup and tables, and the tables
 * must agree on the codes, since nothing checks them against each other. They are constants, so
 * the lookups share no changing state and need no set-up. Failure is -1 or false, as code 0 is a
 * real key, ESC.
 */
#include "platform/frontend/keymap.h"

#include <SDL_scancode.h>

#include <array>
#include <cerrno>

namespace keymap {
namespace {

struct Named {
  std::string_view name;
  uint8_t code;
};

// Names match exactly, including case, and stand for keys, not characters: A is key 1Dh, which
// alone types a small a, and the name a is not found. KP1 (4Ah) and 1 (01h) are different keys.
constexpr Named kKeys[] = {
    {"ESC", 0x00}, {"1", 0x01}, {"2", 0x02}, {"3", 0x03}, {"4", 0x04}, {"5", 0x05},
    {"6", 0x06}, {"7", 0x07}, {"8", 0x08}, {"9", 0x09}, {"0", 0x0A}, {"-", 0x0B},
    {"^", 0x0C}, {"YEN", 0x0D}, {"BS", 0x0E}, {"TAB", 0x0F},
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"@", 0x1A}, {"[", 0x1B},
    {"RETURN", 0x1C}, {"A", 0x1D}, {"S", 0x1E}, {"D", 0x1F},
    {"F", 0x20}, {"G", 0x21}, {"H", 0x22}, {"J", 0x23}, {"K", 0x24}, {"L", 0x25},
    {";", 0x26}, {":", 0x27}, {"]", 0x28}, {"Z", 0x29}, {"X", 0x2A}, {"C", 0x2B},
    {"V", 0x2C}, {"B", 0x2D}, {"N", 0x2E}, {"M", 0x2F},
    {",", 0x30}, {".", 0x31}, {"/", 0x32}, {"_", 0x33}, {"SPACE", 0x34}, {"XFER", 0x35},
    {"ROLLUP", 0x36}, {"ROLLDOWN", 0x37}, {"INS", 0x38}, {"DEL", 0x39}, {"UP", 0x3A},
    {"LEFT", 0x3B}, {"RIGHT", 0x3C}, {"DOWN", 0x3D}, {"HOMECLR", 0x3E}, {"HELP", 0x3F},
    {"KP-", 0x40}, {"KP/", 0x41}, {"KP7", 0x42}, {"KP8", 0x43}, {"KP9", 0x44}, {"KP*", 0x45},
    {"KP4", 0x46}, {"KP5", 0x47}, {"KP6", 0x48}, {"KP+", 0x49}, {"KP1", 0x4A}, {"KP2", 0x4B},
    {"KP3", 0x4C}, {"KP=", 0x4D}, {"KP0", 0x4E}, {"KP,", 0x4F}, {"KP.", 0x50},
    {"NFER", 0x51}, {"VF1", 0x52}, {"VF2", 0x53}, {"VF3", 0x54}, {"VF4", 0x55}, {"VF5", 0x56},
    {"STOP", 0x60}, {"COPY", 0x61},
    {"F1", 0x62}, {"F2", 0x63}, {"F3", 0x64}, {"F4", 0x65}, {"F5", 0x66}, {"F6", 0x67},
    {"F7", 0x68}, {"F8", 0x69}, {"F9", 0x6A}, {"F10", 0x6B},
    {"SHIFT", kShift}, {"CAPS", kCaps}, {"KANA", kKana}, {"GRPH", kGrph}, {"CTRL", kCtrl},
};

// Host keys by position on a JIS keyboard, whose layout is the PC-98's; keys that the PC
// lacks (STOP, COPY, XFER, NFER, VF1-VF5) sit on keys that the PC-98 lacks.
struct SdlKey {
  SDL_Scancode sdl;
  uint8_t code;
};

// Several host keys may share one code, as both SHIFT keys do. A host key must be listed only
// once, because in kFromSdl a later entry would replace an earlier one. Position decides, not the
// label, so SDL's EQUALS gives 0Ch, the ^ key.
constexpr SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x00}, {SDL_SCANCODE_1, 0x01}, {SDL_SCANCODE_2, 0x02},
    {SDL_SCANCODE_3, 0x03}, {SDL_SCANCODE_4, 0x04}, {SDL_SCANCODE_5, 0x05},
    {SDL_SCANCODE_6, 0x06}, {SDL_SCANCODE_7, 0x07}, {SDL_SCANCODE_8, 0x08},
    {SDL_SCANCODE_9, 0x09}, {SDL_SCANCODE_0, 0x0A}, {SDL_SCANCODE_MINUS, 0x0B},
    {SDL_SCANCODE_EQUALS, 0x0C}, {SDL_SCANCODE_INTERNATIONAL3, 0x0D}, {SDL_SCANCODE_GRAVE, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_A, 0x1D}, {SDL_SCANCODE_S, 0x1E}, {SDL_SCANCODE_D, 0x1F}, {SDL_SCANCODE_F, 0x20},
    {SDL_SCANCODE_G, 0x21}, {SDL_SCANCODE_H, 0x22}, {SDL_SCANCODE_J, 0x23}, {SDL_SCANCODE_K, 0x24},
    {SDL_SCANCODE_L, 0x25}, {SDL_SCANCODE_SEMICOLON, 0x26}, {SDL_SCANCODE_APOSTROPHE, 0x27},
    {SDL_SCANCODE_BACKSLASH, 0x28}, {SDL_SCANCODE_NONUSHASH, 0x28},
    {SDL_SCANCODE_Z, 0x29}, {SDL_SCANCODE_X, 0x2A}, {SDL_SCANCODE_C, 0x2B}, {SDL_SCANCODE_V, 0x2C},
    {SDL_SCANCODE_B, 0x2D}, {SDL_SCANCODE_N, 0x2E}, {SDL_SCANCODE_M, 0x2F},
    {SDL_SCANCODE_COMMA, 0x30}, {SDL_SCANCODE_PERIOD, 0x31}, {SDL_SCANCODE_SLASH, 0x32},
    {SDL_SCANCODE_INTERNATIONAL1, 0x33}, {SDL_SCANCODE_NONUSBACKSLASH, 0x33},
    {SDL_SCANCODE_SPACE, 0x34}, {SDL_SCANCODE_INTERNATIONAL4, 0x35}, {SDL_SCANCODE_APPLICATION, 0x35},
    {SDL_SCANCODE_PAGEDOWN, 0x36}, {SDL_SCANCODE_PAGEUP, 0x37},
    {SDL_SCANCODE_INSERT, 0x38}, {SDL_SCANCODE_DELETE, 0x39}, {SDL_SCANCODE_UP, 0x3A},
    {SDL_SCANCODE_LEFT, 0x3B}, {SDL_SCANCODE_RIGHT, 0x3C}, {SDL_SCANCODE_DOWN, 0x3D},
    {SDL_SCANCODE_HOME, 0x3E}, {SDL_SCANCODE_END, 0x3F},
    {SDL_SCANCODE_KP_MINUS, 0x40}, {SDL_SCANCODE_KP_DIVIDE, 0x41}, {SDL_SCANCODE_KP_7, 0x42},
    {SDL_SCANCODE_KP_8, 0x43}, {SDL_SCANCODE_KP_9, 0x44}, {SDL_SCANCODE_KP_MULTIPLY, 0x45},
    {SDL_SCANCODE_KP_4, 0x46}, {SDL_SCANCODE_KP_5, 0x47}, {SDL_SCANCODE_KP_6, 0x48},
    {SDL_SCANCODE_KP_PLUS, 0x49}, {SDL_SCANCODE_KP_1, 0x4A}, {SDL_SCANCODE_KP_2, 0x4B},
    {SDL_SCANCODE_KP_3, 0x4C}, {SDL_SCANCODE_KP_EQUALS, 0x4D}, {SDL_SCANCODE_KP_0, 0x4E},
    {SDL_SCANCODE_KP_COMMA, 0x4F}, {SDL_SCANCODE_KP_PERIOD, 0x50},
    {SDL_SCANCODE_INTERNATIONAL5, 0x51}, {SDL_SCANCODE_F11, 0x51},
    {SDL_SCANCODE_F13, 0x52}, {SDL_SCANCODE_F14, 0x53}, {SDL_SCANCODE_F15, 0x54},
    {SDL_SCANCODE_F16, 0x55}, {SDL_SCANCODE_F17, 0x56},
    {SDL_SCANCODE_PAUSE, 0x60}, {SDL_SCANCODE_PRINTSCREEN, 0x61},
    {SDL_SCANCODE_F1, 0x62}, {SDL_SCANCODE_F2, 0x63}, {SDL_SCANCODE_F3, 0x64}, {SDL_SCANCODE_F4, 0x65},
    {SDL_SCANCODE_F5, 0x66}, {SDL_SCANCODE_F6, 0x67}, {SDL_SCANCODE_F7, 0x68}, {SDL_SCANCODE_F8, 0x69},
    {SDL_SCANCODE_F9, 0x6A}, {SDL_SCANCODE_F10, 0x6B},
    {SDL_SCANCODE_LSHIFT, kShift}, {SDL_SCANCODE_RSHIFT, kShift}, {SDL_SCANCODE_CAPSLOCK, kCaps},
    {SDL_SCANCODE_INTERNATIONAL2, kKana}, {SDL_SCANCODE_SCROLLLOCK, kKana},
    {SDL_SCANCODE_LALT, kGrph}, {SDL_SCANCODE_RALT, kGrph},
    {SDL_SCANCODE_LCTRL, kCtrl}, {SDL_SCANCODE_RCTRL, kCtrl},
};

constexpr std::array<int16_t, SDL_NUM_SCANCODES> kFromSdl = [] {
  std::array<int16_t, SDL_NUM_SCANCODES> t{};
  // The fill must come before the entries: slots left at zero would read as code 00h, and unmapped
  // host keys would act as ESC.
  t.fill(-1);
  for (const SdlKey& k : kSdlKeys) t[k.sdl] = k.code;
  return t;
}();

// What the keys 00h-34h type, plain and with SHIFT, as the keyboard BIOS's tables give it;
// NUL where a key types no printable character.
constexpr char kPlainChars[] =
    "\0" "1234567890-^\\" "\0\0" "qwertyuiop@[" "\0" "asdfghjkl;:]" "zxcvbnm,./_" " ";
// As in kPlainChars, the position in the table is the scan code, so A stands at 1Dh. The NULs are
// literals of their own so that a digit after one, as in kPlainChars, is not read as part of an
// octal escape.
constexpr char kShiftChars[] =
    "\0" "!\"#$%&'()" "\0" "=~|" "\0\0" "QWERTYUIOP`{" "\0" "ASDFGHJKL+*}" "ZXCVBNM<>?" "\0" "\0";
// sizeof also counts the NUL that ends each table, hence the - 1. A dropped or added character
// would shift all codes after it, and this stops the build instead.
static_assert(sizeof kPlainChars - 1 == 0x35 && sizeof kShiftChars - 1 == 0x35);

}  // namespace

int CodeOf(std::string_view name) {
  for (const Named& k : kKeys)
    if (k.name == name) return k.code;
  return -1;
}

int FromSdl(int sdl_scancode) {
  // The argument is a plain int, so it is checked before it indexes the array.
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return -1;
  return kFromSdl[sdl_scancode];
}

bool StrokeFor(char c, Stroke* out) {
  // Without this test a NUL would match the filler at 00h and come out as ESC. Bytes above 7Eh are
  // refused whether char is signed or not.
  if (c < 0x20 || c > 0x7E) return false;
  for (int shift = 0; shift < 2; ++shift) {
    // The length is given because the tables contain NULs, at which a view built from the pointer
    // alone would end.
    const std::string_view chars(shift ? kShiftChars : kPlainChars, 0x35);
    // The index found is the scan code: ! is missing from the plain table and stands at 1 in the
    // SHIFT table, which gives code 01h with shift set.
    const size_t at = chars.find(c);
    if (at != std::string_view::npos) {
      *out = {static_cast<uint8_t>(at), shift == 1};
      return true;
    }
  }
  return false;
}

}  // namespace keymap
