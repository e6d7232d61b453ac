// The edit field CLS_EDIT_FIELD: one line of Shift-JIS text with a caret, a horizontal view
// and a selection, edited by keys and the mouse; its block can hold a small item list instead.
// Class-wide are the warning melody ([KEY] SOUND) and the recall template of F1 and F3, which
// survives a program launch in the work file "oldstr.dat".
//
// Message records: MSG_SET_TEXT and CTL_ADD_STRING / CTL_SELECT_STRING take a const char*;
// MSG_GET_TEXT and CTL_GET_STRING a TextBuffer*; MSG_GET_TEXT_LENGTH, CTL_SET/GET_MAX_LENGTH
// and CTL_SET/GET_ITEM_COUNT a uint16_t*; CTL_SET/GET_SELECTION an int16_t[4] {x, y, w, h};
// CTL_SET_BUFFER the MemHandle itself; CTL_GET_BUFFER an int32_t*.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/memory_manager.h"
#include "core/message_bus.h"

// Creation style bits, kept in EditFieldData::flags.
inline constexpr uint16_t kEditReadOnly = 0x1000;
inline constexpr uint16_t kEditNoBorder = 0x2000;
inline constexpr uint16_t kEditBevelFrame = 0x4000;

inline constexpr uint16_t kEditInsert = 1;
inline constexpr uint16_t kEditOverwrite = 2;
inline constexpr uint8_t kEditDragging = 0x08;  // drag state
inline constexpr uint8_t kEditModified = 0x01;  // state
inline constexpr uint8_t kEditFocused = 0x10;   // state

inline constexpr uint16_t kEditDefaultMaximum = 128;
inline constexpr uint16_t kEditDefaultItemLimit = 25;
// CTL_SET_MAX_LENGTH refuses more: the block holds the maximum and the zero.
inline constexpr uint16_t kEditLargestMaximum = 32766;
inline constexpr int kRecallTemplateBytes = 40;
inline constexpr char kRecallFileName[] = "oldstr.dat";

// The instance block; its MemHandle is the control's user value. Indexes are bytes of the
// text (an item's index in an item list); caret and first always name a character's first
// byte. The selection rectangle is in pixels of the text: x = first selected index * 8, y 0,
// w = count * 8, h 16.
struct EditFieldData {
  MemHandle text;  // -1 none; zero-terminated
  WindowHandle self;
  uint16_t flags;
  uint16_t mode;
  uint8_t drag_state;
  uint8_t state;
  uint8_t held_lead;  // a lead byte typed alone, waiting for its pair; 0 none
  uint8_t reserved;
  uint16_t maximum;
  uint16_t item_limit;
  int32_t selection_count;  // 0 none, 1 the caret cell, 2 or more a run of whole characters
  int32_t first;
  int32_t last;  // length - 1
  int32_t caret;
  int32_t previous_column;  // -1 after the view jumped
  uint16_t size;            // of the text block; 0 while there is none
  int32_t selection_x, selection_y, selection_w, selection_h;
};
static_assert(std::is_trivially_copyable_v<EditFieldData>);

int32_t EditFieldProc(MessageFrame frame);

// The recall template as it stands (at most 40 bytes of whole characters).
const char* RecallTemplate();
