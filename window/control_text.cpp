/*
 * Clips and copies text by whole characters, taking one 8-pixel column a byte. DrawTextWithin
 * builds the visible part in a line of its own and draws that; PutTextAt sizes a movable block
 * before locking it to write; CopyTextOut fills a plain buffer.
 */
#include "window/control_text.h"

#include <algorithm>
#include <cstring>

#include "core/graphics.h"
#include "core/owner_map.h"

namespace {

// The column after the character at text, drawn at column.
int NextColumn(const char* text, int column) {
  // A tab goes to the next multiple of 8: from column 8 or 10 to 16.
  return *text == '\t' ? (column / 8 + 1) * 8 : column + TextCharBytes(text);
}

}  // namespace

void DrawTextWithin(WindowHandle window, int16_t x, int16_t y, int left, int right, const char* text,
                    TextColour colour) {
  if (!text || y < 0 || y >= 400) return;
  const int first = std::max(left, 0) / 8, end = std::min(right / 8, kCellColumns);
  // Columns as the text screen counts them; a start left of the screen moves in by whole
  // characters like one left of left.
  int column = x >= 0 ? x / 8 : -((7 - x) / 8);
  const char* p = text;
  while (*p && *p != '\n' && column < first) {
    column = NextColumn(p, column);
    p += TextCharBytes(p);
  }
  // At most one byte a column of the screen.
  char line[kCellColumns + 1];
  // May lie right of first: a double-byte character at column -1 is skipped whole, so drawing
  // starts at column 1.
  const int start = column;
  size_t n = 0;
  while (p[n] && p[n] != '\n') {
    const int next = NextColumn(p + n, column);
    if (next > end) break;
    const int bytes = TextCharBytes(p + n);
    std::memcpy(line + n, p + n, static_cast<size_t>(bytes));
    n += static_cast<size_t>(bytes);
    column = next;
  }
  if (n == 0) return;
  line[n] = '\0';
  GfxDrawText(window, static_cast<int16_t>(start * 8), y, line, colour);
}

int32_t PutTextAt(MemHandle* block, size_t offset, const char* text) {
  if (!text) text = "";
  const size_t bytes = std::strlen(text) + 1;
  // bytes counts the zero, so at offset 0 a string of 65,534 bytes is the longest accepted.
  if (offset + bytes > UINT16_MAX) return kFailed;
  const auto size = static_cast<uint16_t>(offset + bytes);
  if (*block == kNoHandle) {
    const MemHandle made = AllocHandle(size, 0);
    if (made == kNoHandle) return kFailed;
    *block = made;
  } else if (ReallocHandle(size, *block) != kDone) {
    return kFailed;
  }
  uint8_t* data = LockHandle(*block);
  if (!data) return kFailed;
  std::memcpy(data + offset, text, bytes);
  UnlockHandle(*block);
  return size;
}

void CopyTextOut(const char* text, size_t length, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  const size_t room = std::min(length, capacity - 1);
  size_t n = 0;
  while (n < room) {
    // The last byte counts as one without a look at its partner, which would lie outside length.
    const size_t bytes = n + 1 < length ? static_cast<size_t>(TextCharBytes(text + n)) : 1;
    if (n + bytes > room) break;
    n += bytes;
  }
  std::memcpy(out, text, n);
  out[n] = '\0';
}
