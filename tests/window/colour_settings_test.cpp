/*
 * Checks how the window manager turns the colour scheme and shadow settings of NAVORA.INI into
 * palette registers, its own palette copy, colour roles and the shadow flag, and how windows learn
 * of a change. The reading tests write the file, preset the state with other values and send
 * WND_SETTINGS_CHANGED with wparam 0. With wparam 1 the message goes on to the windows and the
 * roles stay as they are. SetColourRoles takes new roles directly, and a window that passes the
 * change on gets them written into its record.
 */
#include "window/colour_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/main_loop.h"
#include "platform/machine.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;
using wintest::MessagesTo;

constexpr int16_t kWin = 300;
// Sixteen palette entries followed by nine roles, 25 hexadecimal values in all. The uneven spaces
// belong to the test: the reader has to skip them.
constexpr char kStandard[] =
    "0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, F3, 3F, 3F, 0";

class ColourSettingsTest : public wintest::WindowTest {
 protected:
  // The order matters on SVC_INPUT: the window manager is registered last, so it sees a message
  // before the event queue does.
  void SetUp() override {
    WindowTest::SetUp();
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(SVC_INPUT, -1, WindowManagerProc);
    Probe(kWin);
    EnableAnalogColour();  // as start-up leaves it before the settings are read
  }

  // Appends the sections to the fixture's basic settings, so a case spells out just the part it
  // varies.
  void Ini(const std::string& sections) { HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + sections); }
  static int32_t Changed(uint16_t wparam) {
    return SendToClass(SVC_WINDOW, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, wparam, 0);
  }
  // The palette hardware's entry as blue, red, green.
  static PaletteLevels Register(int i) {
    const auto& p = machine::Get().display.palette[i];
    return {p[0], p[1], p[2]};
  }
};

// The built-in palette with entries from..from+n-1 as {v, 0, 0} for v = 1, 2, ...
Palette BlueRun(Palette p, int from, int n, int16_t first = 1) {
  // A single hexadecimal digit in the file sets blue alone, so the values 1 to F for entries 1 to
  // 15 become {1, 0, 0} to {15, 0, 0}.
  for (int i = 0; i < n; ++i) p[from + i] = {static_cast<int16_t>(first + i), 0, 0};
  return p;
}
// Takes the palette by value, so the built-in one passed in stays unchanged.
Palette With(Palette p, std::initializer_list<std::pair<int, PaletteLevels>> entries) {
  for (const auto& [i, levels] : entries) p[i] = levels;
  return p;
}

TEST_F(ColourSettingsTest, TheSchemeLineGivesPaletteRegistersAndRoles) {
  const std::string head = "[DESK_TOP]\r\nCOLOR_SCHEME_NAME=";
  const struct {
    const char* what;
    std::string ini;
    // Levels stand here as blue, red, green, while the digits in the file are red, green, blue:
    // 123 becomes {3, 1, 2} and F00 becomes {0, 15, 0}.
    Palette palette;
    ColourRoles roles;
  } cases[] = {
      {"the distribution's line", head + "STANDARD\r\n[COLOR_SCHEMES]\r\nSTANDARD=" + kStandard + "\r\n",
       kBuiltinPalette, kInitialRoles},
      {"all 25 values", head + "R\r\n[COLOR_SCHEMES]\r\nR=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,2,3,4,5,6,7,8,9\r\n",
       Palette{}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"BlueSky before Blue: the exact name",
       head + "Blue\r\n[COLOR_SCHEMES]\r\nBlueSky=111, 222\r\nBlue=F00, 123\r\n",
       With(kBuiltinPalette, {{0, {0, 15, 0}}, {1, {3, 1, 2}}}), kInitialRoles},
      {"an empty name: the first line, after its '='",
       head + "\r\n[COLOR_SCHEMES]\r\nFirst=456, 5\r\nSecond=789\r\n",
       With(kBuiltinPalette, {{0, {6, 4, 5}}, {1, {5, 0, 0}}}), kInitialRoles},
      {"one value: the rest built in", head + "One\r\n[COLOR_SCHEMES]\r\nOne=FFF\r\n",
       With(kBuiltinPalette, {{0, {15, 15, 15}}}), kInitialRoles},
      {"a token without a digit takes the built-in entry or initial role; a role keeps its low 8 bits",
       head + "X\r\n[COLOR_SCHEMES]\r\nX=zz, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, D, E, F,  1FF, x, 2\r\n",
       BlueRun(kBuiltinPalette, 1, 15), {0xFF, 0xFF, 0x02, 0x3F, 0x3F, 0xF3, 0x3F, 0x3F, 0x00}},
      // "12345678": seven characters read (1234567h, low 12 bits 567h) and the eighth skipped,
      // so the ',' after it ends an empty token and entry 1 stays built in.
      {"an over-long token", head + "L\r\n[COLOR_SCHEMES]\r\nL=12345678, A00, 321\r\n",
       With(kBuiltinPalette, {{0, {7, 5, 6}}, {2, {0, 10, 0}}, {3, {1, 3, 2}}}), kInitialRoles},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWindowManagerState();
    // No case expects nine sevens, so roles found at their initial values afterwards were written
    // by the read and not simply left over.
    WmState().roles = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    Ini(c.ini);
    EXPECT_EQ(Changed(0), 0);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(Register(i), c.palette[i]) << "entry " << i;
      // The register and the manager's copy are checked separately, as a change that reached just
      // one of them would leave the two out of step.
      EXPECT_EQ(WmState().palette[i], c.palette[i]) << "the copy of entry " << i;
    }
    EXPECT_EQ(WmState().roles, c.roles);
  }
}

TEST_F(ColourSettingsTest, WithoutALineThePaletteIsBuiltInAndTheRolesStay) {
  const ColourRoles held = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Three ways to have no line: no scheme settings added, a name that matches no line, and an
  // empty name over a section without a line to fall back on.
  for (const std::string& ini : {std::string(""), std::string("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=None\r\n[COLOR_SCHEMES]\r\n"
                                                             "Other=FFF\r\n"),
                                std::string("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=\r\n[COLOR_SCHEMES]\r\n\r\n")}) {
    SCOPED_TRACE(ini);
    // Sets every entry to a level of 1 first, so the built-in palette seen afterwards must have
    // been loaded again. The roles are preset for the opposite reason: they must survive.
    for (int i = 0; i < 16; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 1, 1, 1);
    WmState().roles = held;
    Ini(ini);
    Changed(0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Register(i), kBuiltinPalette[i]) << i;
    EXPECT_EQ(WmState().roles, held);
  }
}

TEST_F(ColourSettingsTest, TheShadowFlagIsOnOnlyForExactlyOn) {
  // "ONE" starts with "ON", so a comparison of just the first two characters would wrongly switch
  // the shadow on.
  for (const auto& [value, flag] : std::initializer_list<std::pair<const char*, uint16_t>>{
           {"SHADOW=ON\r\n", 1}, {"SHADOW=ONE\r\n", 0}, {"SHADOW=OFF\r\n", 0}, {"", 0}}) {
    HostWrite(A("NAVORA.INI"), std::string("[SYSTEM]\r\n") + value + "SHELLPATH=A:\\\r\n");
    // 7 is neither expected value, so the flag must be written even when the line is missing.
    WmState().shadow = 7;
    Changed(0);
    EXPECT_EQ(WmState().shadow, flag) << value;
  }
}

TEST_F(ColourSettingsTest, WparamOneReachesEveryWindowHiddenOrNot) {
  const WindowHandle shown = PutWindow(kWin, 0, 0, 64, 64), hidden = PutWindow(kWin, 64, 0, 64, 64, kWindowHidden);
  const ColourRoles roles = WmState().roles;
  // Drops what the probe recorded while the windows were put up, so the indexes below count from
  // the change.
  g_received.clear();
  EXPECT_EQ(Changed(1), 0);
  EXPECT_EQ(MessagesTo(shown), std::vector<uint16_t>{WND_SETTINGS_CHANGED});
  EXPECT_EQ(MessagesTo(hidden), std::vector<uint16_t>{WND_SETTINGS_CHANGED});
  // The shown window is told first, so index 1 is the hidden window's message, and its x of 64
  // confirms that.
  EXPECT_EQ(g_received[1].wparam, 1);
  EXPECT_EQ(g_received[1].a, 64) << "a to e: the window's rectangle";
  EXPECT_EQ(WmState().roles, roles);
}

TEST_F(ColourSettingsTest, PendingEventsAreDeliveredFirst) {
  const WindowHandle w = PutWindow(kWin, 0, 0, 64, 64);
  // The timer message waits in the queue while the change is sent directly. Unless the queue is
  // emptied first, the window would get them the other way round.
  QueueMessage(w, MSG_TIMER, 0, 0);
  Changed(1);
  EXPECT_EQ(MessagesTo(w), (std::vector<uint16_t>{MSG_TIMER, WND_SETTINGS_CHANGED}));
}

TEST_F(ColourSettingsTest, WindowsThatLeaveTheChangeTakeTheRoles) {
  const WindowHandle takes = PutWindow(kWin, 0, 0, 64, 64), keeps = PutWindow(kWin + 1, 64, 0, 64, 64);
  Probe(kWin + 1);
  // Passing the change on is what makes the manager apply the roles to this window. The other
  // window keeps its colours, and its background is still 0x33 at the end.
  g_behaviour[takes] = [](const MessageFrame& f) { return f.message == WND_SETTINGS_CHANGED ? kPassOn : kDone; };
  // Gives the whole screen to an owner beforehand, so a free cell afterwards shows that the
  // repaint released it.
  GfxSetOwner(static_cast<WindowHandle>(MakeLParam(0, 0x0100)), 0, 0, 639, 399);
  const ColourRoles roles = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  g_received.clear();
  EXPECT_EQ(SetColourRoles(&roles), 0);
  EXPECT_EQ(WmState().roles, roles);
  const WindowRecord& t = *WindowRecordOf(takes);
  // The six colours come from roles 1 to 6, counted from 0, so the values 2 to 7 are expected.
  EXPECT_EQ((std::array<int16_t, 6>{t.background, t.text, t.active_frame, t.inactive_frame, t.active_title,
                                    t.inactive_title}),
            (std::array<int16_t, 6>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(MessagesTo(takes), (std::vector<uint16_t>{WND_SETTINGS_CHANGED, MSG_SET_COLOURS}));
  // Index 1 directly follows this window's own change message, so the colours are applied before
  // the next window is told.
  EXPECT_EQ(g_received[1].e, 2) << "MSG_SET_COLOURS carries the new background";
  EXPECT_EQ(MessagesTo(keeps), std::vector<uint16_t>{WND_SETTINGS_CHANGED});
  EXPECT_EQ(WindowRecordOf(keeps)->background, 0x33);
  EXPECT_EQ(GetCellOwner(40, 25), kOwnerFree) << "the whole screen is repainted";
  EXPECT_EQ(WmState().repaint_pending, 1);
}

}  // namespace
