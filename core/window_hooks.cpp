#include "core/window_hooks.h"

#include <initializer_list>

#include "core/text_screen.h"
#include "platform/mem.h"

namespace winsys {
namespace {

Calls g_calls{};

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint16_t kRowBytes = kColumns * 2;
constexpr uint8_t kShownWhite = 0xE1;

void PutCell(int column, uint8_t lo, uint8_t hi) {
  const auto off = static_cast<uint16_t>((kRows - 1) * kRowBytes + column * 2);
  mem::Write8(mem::kTextSeg, off, lo);
  mem::Write8(mem::kTextSeg, static_cast<uint16_t>(off + 1), hi);
  mem::Write8(mem::kAttrSeg, off, kShownWhite);
}

// The bottom line moves up as a console line would, so earlier boxes stay readable.
void ScrollUp() {
  for (const uint16_t seg : {mem::kTextSeg, mem::kAttrSeg}) mem::Copy(seg, 0, kRowBytes, (kRows - 1) * kRowBytes);
  for (int column = 0; column < kColumns; ++column) PutCell(column, ' ', 0);
}

// Writes Shift-JIS text on the bottom line from column; answers the column after it. A
// double-byte character that does not fit whole is left out, and so is a lead byte without
// its partner, as DrawTextString leaves them.
int PutText(int column, const char* text) {
  for (const auto* s = reinterpret_cast<const uint8_t*>(text); *s && column < kColumns; ++s) {
    if (!IsTextLeadByte(s[0])) {
      PutCell(column++, s[0], 0);
      continue;
    }
    if (!s[1] || column + 1 >= kColumns) break;
    const uint16_t jis = SjisToJis(static_cast<uint16_t>(s[0] << 8 | s[1]));
    const int j1 = jis >> 8, j2 = jis & 0xFF;
    const auto cell = static_cast<uint8_t>(j1 - 0x20);
    PutCell(column++, cell, static_cast<uint8_t>(j2));
    PutCell(column++, static_cast<uint8_t>(cell | 0x80), static_cast<uint8_t>(j2));
    ++s;
  }
  return column;
}

}  // namespace

void Install(const Calls& calls) { g_calls = calls; }

int32_t MessageBox(const char* caption, const char* text, char* input, size_t input_size,
                   uint16_t flags) {
  if (g_calls.message_box) return g_calls.message_box(caption, text, input, input_size, flags);
  ScrollUp();
  PutText(PutText(0, caption) + 1, text);
  return ID_CANCEL;
}

int32_t SendMessage(WindowHandle handle, uint16_t message, uint16_t wparam, LParam lparam) {
  return g_calls.send_message ? g_calls.send_message(handle, message, wparam, lparam) : kPassOn;
}

int32_t InvalidateWindow(WindowHandle handle, int16_t x, int16_t y, int16_t w, int16_t h) {
  return g_calls.invalidate_window ? g_calls.invalidate_window(handle, x, y, w, h) : kPassOn;
}

void UpdateMouseCursor() {
  if (g_calls.update_mouse_cursor) g_calls.update_mouse_cursor();
}

void EraseMouseCursor() {
  if (g_calls.erase_mouse_cursor) g_calls.erase_mouse_cursor();
}

WindowHandle GetActiveWindow() { return g_calls.get_active_window ? g_calls.get_active_window() : -1; }

WindowHandle GetNextWindow(WindowHandle handle) {
  return g_calls.get_next_window ? g_calls.get_next_window(handle) : -1;
}

int32_t ActivateWindow(WindowHandle handle) {
  return g_calls.activate_window ? g_calls.activate_window(handle) : kPassOn;
}

}  // namespace winsys
