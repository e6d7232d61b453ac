/*
 * Shows one or more lines of fixed text and reports mouse actions to the owner. The lines lie back
 * to back in one memory block, each with its closing zero; text_size is where the next one goes
 * and line_count how many there are. StoreLine fills the block, and Paint draws the frame and then
 * walks the lines. The label takes no focus and passes keys to its owner.
 */
#include "window/label.h"

#include <cstring>

#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/control_text.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

int32_t OnMouse(WindowHandle self, uint16_t word) {
  LockedBlock<LabelData> d(self);
  if (!d) return kPassOn;
  // Either button alike.
  switch (word >> 8) {
    case MOUSE_DRAG:
      return NotifyOwner(self, CTL_DRAGGED);
    case MOUSE_DOUBLE_CLICK:
      return NotifyOwner(self, CTL_DOUBLE_CLICKED);
    case MOUSE_DOWN:
      // The bit is still set from an earlier press, so a repeated press counts as a drag.
      if (d->pressed & 1) return NotifyOwner(self, CTL_DRAGGED);
      d->pressed |= 1;
      return NotifyOwner(self, CTL_PRESSED);
    case MOUSE_UP:
      // Toggled, not cleared: a release without a press leaves it set.
      d->pressed ^= 1;
      return NotifyOwner(self, CTL_CLICKED);
    default:
      return kPassOn;
  }
}

// The text block grown by the string as a further line, or replaced by it as the only one.
int32_t StoreLine(WindowHandle self, const char* text, bool append) {
  LockedBlock<LabelData> d(self);
  if (!d) return kFailed;
  // Appending "CDE" after "AB" writes at offset 3, behind the first zero. A negative answer leaves
  // the size and line count as they were.
  const int32_t size = PutTextAt(&d->text, append ? d->text_size : 0, text);
  if (size < 0) return kFailed;
  d->text_size = static_cast<uint16_t>(size);
  d->line_count = append ? static_cast<uint16_t>(d->line_count + 1) : 1;
  return kDone;
}

int32_t OnGetText(WindowHandle self, const TextBuffer* out) {
  if (!out) return kFailed;
  // Emptied before anything can fail, so a caller that ignores kFailed still finds a terminated
  // string.
  if (out->data && out->capacity > 0) out->data[0] = '\0';
  LockedBlock<LabelData> d(self);
  if (!d || d->text == kNoHandle || d->line_count == 0) return kFailed;
  const auto* text = reinterpret_cast<const char*>(LockHandle(d->text));
  if (!text) return kFailed;
  // strnlen stops at the first zero, so only the first line is handed out.
  CopyTextOut(text, strnlen(text, d->text_size), out->data, out->capacity);
  UnlockHandle(d->text);
  return kDone;
}

// The offsets of every line, from the first line's length in bytes and the label's size.
void LineOffsets(uint16_t look, int n, int w, int h, int* dx, int* dy) {
  const int cols = w / 8;
  *dy = 0;
  // With w 160 and 5 bytes, centred gives 80 - 16 = 64; the odd byte is dropped so that the offset
  // stays a multiple of 8. Right-aligned gives (20 - 5 - 1) * 8 = 112, one free cell at the edge.
  // Only the first line is centred vertically; the others follow below it.
  if (look & kLabelCentred) {
    *dx = (cols / 2) * 8 - (n & ~1) * 4;
    *dy = ((h / 16 - 1) / 2) * 16;
  } else if (look & kLabelRightAligned) {
    *dx = (cols - n - 1) * 8;
  } else {
    *dx = 8;
  }
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  LockedBlock<LabelData> d(self);
  if (!d) {
    QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, 0, 0);
    return kFailed;
  }
  const ColourCode colour = static_cast<ColourCode>(f.e);
  // The bevel wins over kLabelNoFrame. Its painter is told MSG_PAINT even for MSG_PAINT_ACTIVE,
  // while the outline painter gets the message that came.
  if (d->look & kLabelBevel)
    PaintBevelFrame(self, MSG_PAINT, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  else if (!(d->look & kLabelNoFrame))
    PaintOutlineFrame(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  if (d->text == kNoHandle || d->line_count == 0) return kDone;
  int16_t text_code = 0, background = 0;
  GetWindowColours(self, &text_code, &background);
  const TextColour text_colour = ColourToTextPlanes(static_cast<ColourCode>(text_code));
  const auto* text = reinterpret_cast<const char*>(LockHandle(d->text));
  if (!text) return kDone;
  int dx = 0, dy = 0;
  LineOffsets(d->look, static_cast<int>(strnlen(text, d->text_size)), f.c, f.d, &dx, &dy);
  // Lines stay in the label's own columns and text rows: none is wrapped, none drawn below.
  const int last_row = (f.b + f.d - 1) / 16;
  size_t at = 0;
  for (int line = 0; line < d->line_count && at < d->text_size; ++line) {
    const int y = f.b + dy + 16 * line;
    // For y 32 and height 48 the last row is 79 / 16 = 4, so a line at 64 is drawn and one at 80
    // ends the loop.
    if (y / 16 > last_row) break;
    DrawTextWithin(self, static_cast<int16_t>(f.a + dx), static_cast<int16_t>(y), f.a, f.a + f.c, text + at,
                   text_colour);
    // The 1 steps over the closing zero to the next line.
    at += strnlen(text + at, d->text_size - at) + 1;
  }
  UnlockHandle(d->text);
  return kDone;
}

void Destroy(WindowHandle self) {
  MemHandle text = kNoHandle;
  // The lock ends with this statement, before the block is freed. The text handle is copied out
  // because it is stored only in that block.
  if (LockedBlock<LabelData> d(self); d) text = d->text;
  FreeControlBlock(self, text);
  DestroyWindow(self);
}

}  // namespace

int32_t LabelProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  if (f.instance == 0) return f.message == MSG_CREATE || f.message == MSG_DESTROY ? kDone : kPassOn;
  switch (f.message) {
    case MSG_CREATE:
      // Only the look bits of the style are kept, and the label starts without a text block.
      return AllocControlBlock(self, LabelData{self, static_cast<uint16_t>(f.lparam & 0x0F00), 0, 0, 0, kNoHandle});
    case MSG_SET_COLOURS:
      InvalidateWindow(self, 0, 0, 0, 0);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_MOUSE:
      return OnMouse(self, f.wparam);
    case MSG_KEY:
      return kPassToOwner;
    case MSG_SET_TEXT: {
      const int32_t answer = StoreLine(self, LParamToPtr<const char>(f.lparam), false);
      if (answer == kDone) InvalidateWindow(self, 0, 0, 0, 0);
      return answer;
    }
    case MSG_GET_TEXT:
      return OnGetText(self, LParamToPtr<const TextBuffer>(f.lparam));
    case MSG_DESTROY:
      Destroy(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      // A click on a label can therefore raise its window, but the focus stays with the control
      // that had it.
      return kRefused;
    case CTL_ADD_STRING:
      // No repaint is asked for here, unlike MSG_SET_TEXT; the added line appears with the next
      // paint.
      return StoreLine(self, LParamToPtr<const char>(f.lparam), true);
    default:
      return kPassOn;
  }
}
