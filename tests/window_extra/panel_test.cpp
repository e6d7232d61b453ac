/*
 * Sends mouse, activation, colour, paint and destroy messages to a panel control and checks what
 * its owner receives and what lands on the screen. The fixture registers the class before each
 * test, since Make needs it. Look is checked by comparison: the panel's pixels are read back, the
 * layer is reset, and the expected painter draws the same rectangle.
 */
#include "window_extra/panel.h"

#include <gtest/gtest.h>

#include "tests/window/control_fixture.h"
#include "window/tile_painters.h"

namespace {

using ctltest::g_invalidations;
using ctltest::Invalidation;
using ctltest::MouseWord;
using ctltest::Notice;

class Panel : public ctltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    RegisterClassProc(CLS_PANEL, -1, PanelProc);
  }
};

TEST_F(Panel, DoubleClicksAndMovesReachTheOwnerRawAndBothButtonsClick) {
  const WindowHandle panel = Make(CLS_PANEL, 0, 96, 64, 32, 32, 17);
  for (const uint16_t button : {MOUSE_PRIMARY, MOUSE_SECONDARY}) {
    SCOPED_TRACE(button);
    Clear();
    for (const uint16_t kind : {MOUSE_DOWN, MOUSE_DRAG, MOUSE_UP, MOUSE_DOUBLE_CLICK, MOUSE_MOVE})
      Mouse(panel, MouseWord(kind, button));
    // Press, drag and release arrive as control notices carrying the panel's handle; the other two
    // keep the mouse word they were sent with.
    EXPECT_EQ(Notices(), (std::vector<Notice>{{CTL_PRESSED, 0, panel},
                                              {CTL_DRAGGED, 0, panel},
                                              {CTL_CLICKED, 0, panel},
                                              {MSG_MOUSE, MouseWord(MOUSE_DOUBLE_CLICK, button), 0},
                                              {MSG_MOUSE, MouseWord(MOUSE_MOVE, button), 0}}));
  }
  // Kind 4 in the high byte, the default button 1 in the low byte.
  EXPECT_EQ(MouseWord(MOUSE_DOUBLE_CLICK), 0x401);
  EXPECT_EQ(SendToClass(CLS_PANEL, static_cast<int16_t>(HiWord(panel)), MSG_QUERY_ACTIVATE, 0, 0, 0, 0, 0, 0, 0),
            kRefused);
  EXPECT_EQ(SendMessage(panel, MSG_SET_COLOURS, 0, 0), kDone);
  EXPECT_EQ(g_invalidations, (std::vector<Invalidation>{{panel, 96, 64, 32, 32}}));
}

TEST_F(Panel, ItsLookIsTheBevelTheOutlineOrNothing) {
  const int16_t x = 96, y = 64;
  // The corners are inclusive: 96 + 31 = 127 and 64 + 31 = 95 bound 32 by 32 pixels.
  const PixelRect r{x, y, x + 31, y + 31};
  using Painter = int32_t (*)(WindowHandle, uint16_t, int16_t, int16_t, int16_t, int16_t, ColourCode, int,
                              const PixelRect*);
  const struct {
    uint32_t style;
    Painter painter;
  } cases[] = {{kPanelBevel, PaintBevelFrame}, {0, PaintOutlineFrame}, {kPanelNoFrame, nullptr}};
  for (const auto& c : cases) {
    for (const uint16_t message : {MSG_PAINT, MSG_PAINT_ACTIVE}) {
      SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(message));
      const WindowHandle panel = Make(CLS_PANEL, c.style, x, y, 32, 32, 17);
      ResetScreenLayer();
      ASSERT_EQ(Paint(panel, message), kDone);
      const std::vector<int> painted = Pixels(x, y, 32, 32);
      ResetScreenLayer();
      // With no painter the expected picture is the freshly reset layer, so a frameless panel must
      // leave it untouched.
      if (c.painter) c.painter(panel, message, x, y, 32, 32, 0x3F, 1, &r);
      EXPECT_EQ(painted, Pixels(x, y, 32, 32));
      const uint32_t before = FreeMemory();
      EXPECT_EQ(SendMessage(panel, MSG_DESTROY, 0, 0), kDone);
      EXPECT_GT(FreeMemory(), before);
      EXPECT_EQ(FindControl(panel), nullptr);
    }
  }
}

}  // namespace
