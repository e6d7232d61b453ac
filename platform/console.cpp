/*
 * Turns a byte stream into cells of the text screen. Write sends each byte to the unfinished
 * sequence in g_pending, to a cursor movement or to PutWords, which stores cells and wraps;
 * wrapping and line feeds meet in LineFeed, which scrolls at the bottom. The cursor is not kept
 * here but read from the shared machine state before each step and set again after it. The
 * function-key flag in the DOS state takes the bottom row away from scrolling and clearing, so
 * LastRow is asked anew each time.
 */
#include "platform/console.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/crt_bios.h"
#include "platform/jis.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace console {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kAttribute = 0xE1;         // white, shown
constexpr uint8_t kLabelAttribute = 0xE5;    // white, shown, reversed

// What a write left unfinished for the next one: an escape sequence or a lead byte.
char g_pending[16];
// The first pending byte tells the kind: ESC opens a sequence, anything else is a lead byte and
// stands alone.
size_t g_pending_len = 0;

machine::State& S() { return machine::Get(); }
int LastRow() { return S().dos.function_key_line ? kFunctionKeyRow - 1 : kRows - 1; }
// The cursor offset lies in the shared state; one off the screen counts as its top left corner.
int CursorCell() {
  const int cell = S().display.cursor_offset / 2;
  return cell < kRows * kColumns ? cell : 0;
}
void SetCursorCell(int cell) { bios::SetCursor(static_cast<uint16_t>(cell * 2)); }

void PutCell(int cell, uint16_t word, uint8_t attribute) {
  const uint16_t off = static_cast<uint16_t>(cell * 2);
  mem::Write16(mem::kTextSeg, off, word);
  mem::Write8(mem::kAttrSeg, off, attribute);
}

void ClearRows(int first, int last) {
  for (int cell = first * kColumns; cell < (last + 1) * kColumns; ++cell) PutCell(cell, 0x20, kAttribute);
}

void ScrollUp() {
  const int last = LastRow();
  // Runs from the top down, so each cell is read before the row below it is copied over it. The
  // cursor stays where it is; callers move it.
  for (int cell = 0; cell < last * kColumns; ++cell) {
    const uint16_t from = static_cast<uint16_t>((cell + kColumns) * 2);
    PutCell(cell, mem::Read16(mem::kTextSeg, from), mem::Read8(mem::kAttrSeg, from));
  }
  ClearRows(last, last);
}

void LineFeed() {
  const int cell = CursorCell();
  // The column is kept, as returning to column 0 is the carriage return's work. The test is not
  // for equality because the cursor can stand on the function-key row, below the last scrolling
  // row.
  if (cell / kColumns >= LastRow()) {
    ScrollUp();
    SetCursorCell(LastRow() * kColumns + cell % kColumns);
  } else {
    SetCursorCell(cell + kColumns);
  }
}

// The text-screen words of a double-byte Shift-JIS character: one word per cell.
int KanjiCells(uint8_t s1, uint8_t s2, uint16_t (&words)[2]) {
  const uint16_t code = jis::FromSjis(s1, s2);
  const int j1 = code >> 8, j2 = code & 0xFF;
  // The second JIS byte goes in the high half and the first, less 20h, in the low half: 3021h
  // becomes 2110h. Bit 7 marks the right half of the character, 2190h.
  const uint16_t word = static_cast<uint16_t>(j2 << 8 | (j1 - 0x20));
  words[0] = word;
  words[1] = static_cast<uint16_t>(word | 0x80);
  return (j1 >= 0x29 && j1 <= 0x2B) ? 1 : 2;  // rows 29h-2Bh are half-width
}

void PutWords(const uint16_t* words, int count) {
  int cell = CursorCell();
  // A character never straddles two rows: a two-cell one at column 79 would need 81 columns, so it
  // moves whole to the next row.
  if (cell % kColumns + count > kColumns) {
    SetCursorCell(cell - cell % kColumns);
    LineFeed();
    cell = CursorCell();
  }
  for (int i = 0; i < count; ++i) PutCell(cell + i, words[i], kAttribute);
  cell += count;
  if (cell % kColumns == 0) {
    // The cell number has already run into the next row, so it is taken back to column 0 of the
    // filled one and LineFeed moves on. From cell 79: 80, back to 0, then 80. Going through
    // LineFeed makes a full bottom row scroll.
    SetCursorCell(cell - kColumns);
    LineFeed();
  } else {
    SetCursorCell(cell);
  }
}

void ShowFunctionKeyLine(bool shown) {
  machine::DosState& ds = S().dos;
  if (ds.function_key_line == shown) return;
  ds.function_key_line = shown;
  if (shown) {
    if (CursorCell() / kColumns == kFunctionKeyRow) {
      // With the flag down, LastRow covers the bottom row too, so the text on the cursor's row
      // scrolls up instead of being overwritten by the labels. The cursor then follows its text up
      // one row.
      ds.function_key_line = 0;
      ScrollUp();
      ds.function_key_line = 1;
      SetCursorCell(CursorCell() - kColumns);
    }
    RedrawFunctionKeyLine();
  } else {
    ClearRows(kFunctionKeyRow, kFunctionKeyRow);
  }
}

void Escape(const char* seq, size_t n) {
  const std::string_view s(seq, n);
  if (s == "[>1h") ShowFunctionKeyLine(false);
  else if (s == "[>1l") ShowFunctionKeyLine(true);
  else if (s == "[>5h") bios::CursorOff();
  else if (s == "[>5l") bios::CursorOn();
  else if (s == "[2J") {
    // Stops at LastRow, so a function-key line that is shown survives the clearing.
    ClearRows(0, LastRow());
    SetCursorCell(0);
  }
}

}  // namespace

void RedrawFunctionKeyLine() {
  const machine::DosState& ds = S().dos;
  if (!ds.function_key_line) return;
  ClearRows(kFunctionKeyRow, kFunctionKeyRow);
  for (int i = 0; i < 10; ++i) {
    // Labels are six cells wide at a step of seven, with four more columns before the sixth: they
    // start at 2, 9, 16, 23, 30, then 41 up to 69.
    const int col = 2 + i * 7 + (i >= 5 ? 4 : 0);
    for (int k = 0; k < 6; ++k)
      PutCell(kFunctionKeyRow * kColumns + col + k, static_cast<uint8_t>(ds.function_key_labels[i][k]), kLabelAttribute);
  }
}

void Write(const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(data[i]);
    if (g_pending_len > 0 && static_cast<uint8_t>(g_pending[0]) == kEsc) {
      if (g_pending_len == 1 && b != '[') {
        g_pending_len = 0;  // an escape this console does not know: both bytes go
        continue;
      }
      // Once the buffer is full further bytes are dropped, but the final byte is still recognised
      // below, so an overlong sequence ends normally.
      if (g_pending_len < sizeof g_pending) g_pending[g_pending_len++] = static_cast<char>(b);
      // A byte from 40h to 7Eh ends the sequence. The '[' lies in that range and is excepted, or
      // it would end every sequence at its start.
      if (g_pending_len > 1 && b >= 0x40 && b <= 0x7E && b != '[') {
        Escape(g_pending + 1, g_pending_len - 1);
        g_pending_len = 0;
      }
      continue;
    }
    if (g_pending_len == 1) {  // the lead byte of a double-byte character
      const uint8_t lead = static_cast<uint8_t>(g_pending[0]);
      // Cleared before the second byte is judged, so that a rejected one is handled below as a
      // fresh byte.
      g_pending_len = 0;
      if (b >= 0x40 && b <= 0xFC && b != 0x7F) {
        uint16_t words[2];
        PutWords(words, KanjiCells(lead, b, words));
        continue;
      }
      // A lead byte without its second byte shows nothing; this byte goes on alone.
    }
    const int cell = CursorCell();
    switch (b) {
      case kEsc: g_pending[0] = static_cast<char>(b); g_pending_len = 1; break;
      case '\r': SetCursorCell(cell - cell % kColumns); break;
      case '\n': LineFeed(); break;
      case '\b': if (cell % kColumns) SetCursorCell(cell - 1); break;
      case '\t': {
        const uint16_t blank = 0x20;
        // Writes at least one blank, then stops at a multiple of 8: from column 5 it writes three.
        // Cell numbers serve as columns because a row's 80 cells divide by 8.
        do PutWords(&blank, 1); while (CursorCell() % 8);
        break;
      }
      default:
        if (b < 0x20) break;  // other control codes show nothing
        // Bytes A1h-DFh between the two lead ranges are single-byte characters and take one cell.
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
          g_pending[0] = static_cast<char>(b);
          g_pending_len = 1;
          break;
        }
        const uint16_t word = b;
        PutWords(&word, 1);
    }
  }
  machine::WakeFrontEnd();
}

}  // namespace console
