// The scenes of the window system's fixture program, shared with the scenarios that check its
// screen. Owners are (slot + 1) * 256 + control number.
#pragma once
#include <cstdint>

#include "core/drawing.h"
#include "platform/sjis.h"

namespace fixture {

// The painted scene takes the last slots' owners; real windows start at the first slot.
inline constexpr uint16_t kDesktopOwner = 0x2000;
inline constexpr uint16_t kWindowOwner = 0x1F00;  // its controls: 0x1F01 on
inline constexpr uint16_t kMenuBarOwner = 0x1E00;

inline constexpr ColourCode kDesktopColour = 0x33;
inline constexpr ColourCode kFaceColour = 0x3F;  // frames, buttons, bar, arrows, close box
inline constexpr ColourCode kClientColour = 0xFF;
inline constexpr ColourCode kTitleBarColour = 0xF3;

// The menu bar and its two titles, raised and pressed.
inline constexpr int kMenuBarH = 16;
inline constexpr int kTitleX = 16, kPressedTitleX = 104;
inline const char* const kTitle = "ファイル"_sj;
inline const char* const kPressedTitle = "表示"_sj;

// The window with the standard frame and its caption.
inline constexpr int kWindowX = 64, kWindowY = 48, kWindowW = 320, kWindowH = 200;
inline const char* const kCaption = "タイル"_sj;

// Inside its client: the close box of a dialog's caption at (x + 8, y), a button in both
// looks, the pressed close box, eight arrows (up, down, left, right, then pressed), two check
// boxes, three colour swatches and a scroll bar's thumb on an outline frame.
inline constexpr int kCloseBoxX = kWindowX + 8, kCloseBoxY = kWindowY;
inline constexpr int kButtonX = 96, kPressedButtonX = 176, kButtonY = 96, kButtonW = 64, kButtonH = 24;
inline const char* const kButtonText = " O  K ";
inline constexpr int kPressedCloseBoxX = 256, kPressedCloseBoxY = 96;
inline constexpr int kArrowX = 96, kArrowY = 136, kArrowStep = 24;
inline constexpr int kCheckX = 96, kCheckedX = 136, kCheckY = 168;
inline constexpr int kSwatchX = 256, kSwatchY = 168, kSwatchStep = 24;
inline constexpr ColourCode kSwatches[] = {0x0F, 0x05, 0xC0};
inline constexpr int kBarX = 344, kBarY = 72, kBarW = 16, kBarH = 160, kThumbY = 120;

// Keys of the scene's loop: y a Yes/No box, i a box with an input line, w the mover's
// rectangle into the file; any other key ends the program.
inline constexpr char kResultFile[] = "A:\\RESULT.TXT";
inline constexpr char kBoxText[] = "ABCDEFGHIJ";
// A window of the manager's with the frame procedure, for a caption drag.
inline constexpr int kMoverX = 16, kMoverY = 272, kMoverW = 160, kMoverH = 96;
// With the argument FIELD, in place of the tiles: a window of the window manager holding a
// focused edit field, which ESC from the field ends.
inline constexpr char kFieldArgument[] = "FIELD";
inline constexpr int kFieldWindowX = 56, kFieldWindowY = 40, kFieldWindowW = 256, kFieldWindowH = 96;
inline constexpr int kFieldX = 64, kFieldY = 64, kFieldW = 128, kFieldH = 16;

}  // namespace fixture
