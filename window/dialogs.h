// Modal interaction: a window on a class whose chain is its own procedure, DialogFrameProc and
// FrameProc, and a loop that pumps events with that window modal and the menu bar disabled
// until the window's MSG_DESTROY clears its running word. RunDialog does it for a caller's
// procedure on CLS_DIALOG, MessageBox on a fresh class id; both answer the one result word of
// the program. The close box is the control in their caption that closes its window.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/drawing.h"
#include "core/message_bus.h"

// Not re-entrant: a RunDialog while another runs answers ID_CANCEL at once.
int16_t RunDialog(const char* caption, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                  ColourCode colour, ClassProc proc);
// Pumps events while *running keeps the value it has now, and while window exists; answers
// the running word's final low word.
int16_t RunModalLoop(const int32_t* running, WindowHandle window);
// Shift-JIS caption and text shown as one line; input (capacity input_size) is the box's
// input line with MB_INPUT, copied back when the box closes. Answers the result word.
int32_t MessageBox(const char* caption, const char* text, char* input, size_t input_size, uint16_t flags);

int32_t DialogFrameProc(MessageFrame frame);
int32_t MessageBoxProc(MessageFrame frame);
int32_t CloseBoxProc(MessageFrame frame);

// Where a message box and its parts go for a text of text_length bytes and the flags.
struct MessageBoxLayout {
  int16_t x, y, w, h;
  int button_count;
  std::array<int16_t, 4> button_x;
  int16_t button_y;
  std::array<uint8_t, 4> button_id;
  std::array<const char*, 4> button_caption;
  const char* icon;  // null: none
};
MessageBoxLayout LayOutMessageBox(size_t text_length, uint16_t flags);
