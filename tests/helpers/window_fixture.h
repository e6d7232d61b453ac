// The scenes of the window system's fixture program, shared with the scenarios that check its
// screen. Owners are (slot + 1) * 256 + control number.
#pragma once
#include <cstdint>
#include <string>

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

// With the argument CONTROLS: a window of the window manager holding two check boxes, three
// radio buttons, a centred two-line label, a label with a line too long for it, a bevel panel
// and two plain labels. The window copies each character key it receives into label 9, and
// notes each mouse word that reaches it from the panel, other than a move, in label 10 as
// "MOUSE" and four hex digits; RETURN ends the loop. Rectangles are (x, y, w, h). The check
// boxes have the window's colour, the radio buttons a dark one for their light captions, the
// labels and the panel the face colour.
inline constexpr char kControlsArgument[] = "CONTROLS";
inline constexpr int kControlsWindowX = 40, kControlsWindowY = 32, kControlsWindowW = 400, kControlsWindowH = 320;
struct ControlPlace {
  uint8_t number;
  int x, y, w, h;
};
inline constexpr ControlPlace kCheckBoxes[] = {{1, 64, 64, 128, 16}, {2, 64, 96, 128, 16}};
inline const char* const kCheckBoxCaptions[] = {"音を鳴らす"_sj, "影をつける"_sj};
inline constexpr ControlPlace kRadios[] = {{3, 64, 128, 64, 24}, {4, 136, 128, 64, 24}, {5, 208, 128, 64, 24}};
inline constexpr ColourCode kRadioColour = 0xD0;
inline const char* const kRadioCaptions[] = {"小"_sj, "中"_sj, "大"_sj};
inline constexpr ControlPlace kTwoLineLabel = {6, 64, 176, 160, 48};  // centred
inline const char* const kTwoLines[] = {"表示設定"_sj, "二行目"_sj};
inline constexpr ControlPlace kLongLineLabel = {7, 240, 176, 128, 16};
inline const char* const kLongLine = "この行はラベルに収まりません"_sj;
inline constexpr ControlPlace kPanel = {8, 288, 64, 112, 48};  // bevel
inline constexpr ControlPlace kKeysLabel = {9, 64, 240, 160, 16};
inline constexpr ControlPlace kMouseLabel = {10, 240, 240, 128, 16};

// With the argument LIST: a window of the window manager holding a list box of 40 items in 10
// rows (its bar in the right 16 pixels) and an always-shown combo box of four items whose list
// has 2 rows; ESC from any of them ends the loop.
inline constexpr char kListArgument[] = "LIST";
inline constexpr int kListWindowX = 56, kListWindowY = 40, kListWindowW = 400, kListWindowH = 224;
inline constexpr int kListX = 64, kListY = 64, kListW = 160, kListH = 160;
inline constexpr int kListItems = 40;
inline constexpr int kComboX = 256, kComboY = 64, kComboW = 160, kComboH = 48;
inline const char* const kComboItems[] = {"ONE", "TWO", "漢字"_sj, "SIX"};

// The list's item i: "ITEM 00" on.
inline std::string ListItem(int i) { return "ITEM " + std::to_string(i / 10) + std::to_string(i % 10); }

}  // namespace fixture
