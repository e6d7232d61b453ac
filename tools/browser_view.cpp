// The browser's view: which lines the display rows hold, how they move by a line or a page,
// and how they reach the text screen.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/graphics.h"
#include "core/text_screen.h"
#include "tools/browser_record.h"
#include "window/client_calls.h"

namespace {

constexpr int kLastTextRow = 24;
constexpr uint16_t kEndOfLineMark = 0x1F;
constexpr TextColour kHighlight = 8;

int32_t LinesBefore(const BrowserRecord& r, int b) { return b > 0 ? r.index.blockLines[b - 1] : 0; }

void ClearRows(BrowserRecord& r, int from) {
  for (int i = std::max(from, 0); i < kBrowserRows; ++i) r.displayRows[i][0] = '\0';
}

// Lines first to last of the current block into the rows from row on: the rows filled.
int FormatLines(BrowserRecord& r, int32_t first, int32_t last, int row) {
  const char* block = reinterpret_cast<const char*>(LockHandle(r.blockBuffer));
  if (!block) return 0;
  size_t at = 0;
  for (int32_t n = 0; n < first; ++n) NextBlockLine(block, &at);
  int filled = 0;
  for (int32_t n = first; n <= last && row + filled < kBrowserRows; ++n, ++filled)
    FormatBrowserLine(NextBlockLine(block, &at), r.tabWidth, r.displayRows[row + filled]);
  UnlockHandle(r.blockBuffer);
  return filled;
}

int32_t LoadCurrentBlock(BrowserRecord& r) {
  char* block = reinterpret_cast<char*>(LockHandle(r.blockBuffer));
  if (!block) return -1;
  const int32_t lines = LoadBrowserBlock(ShownFile(r).stream(), r.index, r.currentBlock, block);
  UnlockHandle(r.blockBuffer);
  if (lines < 0) return -1;
  r.blockLast = lines - 1;
  return 0;
}

// The rows of the window move by one: up (-1) frees the last row, down (+1) the first.
void ShiftRows(BrowserRecord& r, int rows, int by) {
  if (rows < 2) return;
  const size_t moved = static_cast<size_t>(rows - 1) * kBrowserRowSize;
  if (by < 0) {
    std::memmove(r.displayRows[0], r.displayRows[1], moved);
    r.displayRows[rows - 1][0] = '\0';
  } else {
    std::memmove(r.displayRows[1], r.displayRows[0], moved);
    r.displayRows[0][0] = '\0';
  }
}

struct Painter {
  WindowHandle self;
  const BrowserRecord& r;
  const TextArea& a;
  int numbers;  // columns of the line numbers

  int16_t RowY(int j) const { return static_cast<int16_t>(a.y + 16 * j); }
  bool OnScreen(int j) const { return RowY(j) >= 0 && RowY(j) / 16 <= kLastTextRow; }
  // The cells the row's text may take.
  int Room() const { return a.cols - numbers; }
  int16_t TextX(int column) const { return static_cast<int16_t>(a.x + 8 * (numbers + column)); }
  TextColour Colour(int which) const { return static_cast<TextColour>(Browsers().colours[which]); }
  TextColour Highlight(int which) const { return static_cast<TextColour>(Colour(which) + kHighlight); }

  // Blanks over the row's cells, under the owner test: a window above keeps its text.
  void Blank(int j) const {
    char blanks[kTextColumns + 1];
    const int n = std::clamp(a.cols, 0, kTextColumns);
    std::memset(blanks, ' ', static_cast<size_t>(n));
    blanks[n] = '\0';
    GfxDrawText(self, a.x, RowY(j), blanks, Colour(2));
  }

  void Row(int j) const {
    if (!OnScreen(j)) return;
    Blank(j);
    if (numbers) {
      char number[16];
      std::snprintf(number, sizeof number, "%05ld", static_cast<long>(r.topLine) + j + 1);
      number[std::clamp(a.cols, 0, numbers)] = '\0';
      GfxDrawText(self, a.x, RowY(j), number, Colour(0));
    }
    if (Room() <= 0) return;
    char visible[kBrowserRowSize + 1];
    const int n = CopyVisibleText(visible, r.displayRows[j], r.hOffset, Room());
    if (n > 0) GfxDrawText(self, TextX(0), RowY(j), visible, Colour(1));
    if (n >= 0 && n < Room()) GfxDrawChar(self, TextX(n), RowY(j), kEndOfLineMark, Colour(2));
  }

  // The marked row drawn again in the highlight from markColumn to its end.
  void Mark(int used) const {
    const int j = r.markRow;
    if (j < 0 || j >= used || !OnScreen(j) || Room() <= 0) return;
    char visible[kBrowserRowSize + 1];
    const int n = CopyVisibleText(visible, r.displayRows[j], r.hOffset, Room());
    if (n < 0) {
      GfxDrawChar(self, TextX(0), RowY(j), ' ', Highlight(2));
      return;
    }
    // Left of the window: all that shows; right of it: the last cell.
    const int wanted = std::clamp(r.markColumn - r.hOffset, 0, Room() - 1);
    if (wanted < n) {
      int start = 0;
      while (start + TextCharBytes(visible + start) <= wanted) start += TextCharBytes(visible + start);
      GfxDrawText(self, TextX(start), RowY(j), visible + start, Highlight(1));
    }
    if (n < Room()) GfxDrawChar(self, TextX(n), RowY(j), kEndOfLineMark, Highlight(2));
  }
};

}  // namespace

TextArea TextAreaOf(int16_t x, int16_t y, int16_t w, int16_t h) {
  return {static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 16), static_cast<int16_t>(w - 16),
          static_cast<int16_t>(h - 24), std::clamp((h - 24) / 16, 0, kBrowserRows), std::max((w - 16) / 8, 0)};
}

TextArea TextAreaOf(WindowHandle window) {
  int16_t rect[4];
  if (GetWindowRect(window, rect) != kDone) return {};
  return TextAreaOf(rect[0], rect[1], static_cast<int16_t>(rect[2] - rect[0] + 1),
                    static_cast<int16_t>(rect[3] - rect[1] + 1));
}

int RowsWithLines(const BrowserRecord& r, int rows) {
  return static_cast<int>(std::clamp<int32_t>(TotalLines(r.index) - r.topLine, 0, rows));
}

void ResetPaintRange(BrowserRecord& r, int rows) {
  r.paintFirst = r.winTop;
  r.paintLast = r.winTop + rows - 1;
  r.scrollRows = 0;
  r.paintRow = 0;
}

int32_t GoToTopLine(BrowserRecord& r, int rows) {
  const int32_t total = TotalLines(r.index);
  if (int64_t{r.topLine} + rows > total) r.topLine = std::max(total - rows, 0);
  ClearRows(r, 0);
  int i = 0;
  while (i < r.index.blockCount && r.index.blockLines[i] <= r.topLine) ++i;
  if (i == r.index.blockCount) {
    r.winTop = 0;
    r.winBottom = -1;
    ResetPaintRange(r, rows);
    return -1;
  }
  if (i != r.currentBlock) {
    r.currentBlock = static_cast<int16_t>(i);
    if (LoadCurrentBlock(r) != 0) return 1;
  }
  r.winTop = r.topLine - LinesBefore(r, i);
  r.winBottom = std::min(r.winTop + rows - 1, r.blockLast);
  int used = FormatLines(r, r.winTop, r.winBottom, 0);
  // Short blocks (long lines): the rest of the rows from the blocks after.
  while (used < rows && r.currentBlock + 1 < r.index.blockCount) {
    ++r.currentBlock;
    if (LoadCurrentBlock(r) != 0) return 1;
    r.winTop = 0;
    r.winBottom = std::min<int32_t>(rows - used - 1, r.blockLast);
    used += FormatLines(r, 0, r.winBottom, used);
  }
  ResetPaintRange(r, rows);
  return 0;
}

bool LineDown(BrowserRecord& r, int rows) {
  if (r.winBottom < r.blockLast) {
    if (r.winBottom - r.winTop >= rows - 1) ++r.winTop;
    ++r.winBottom;
    ++r.topLine;
    if (r.markRow > 0) --r.markRow;
    ShiftRows(r, rows, -1);
    FormatLines(r, r.winBottom, r.winBottom, rows - 1);
    r.paintFirst = r.paintLast = r.winBottom;
    r.paintRow = static_cast<int16_t>(rows - 1);
    r.scrollRows = -1;
    return true;
  }
  if (r.currentBlock >= r.index.blockCount - 1) return false;
  // The next line lies in the next block.
  ++r.topLine;
  if (r.markRow > 0) --r.markRow;
  r.flags |= kFullRedraw;
  GoToTopLine(r, rows);
  return true;
}

bool LineUp(BrowserRecord& r, int rows) {
  if (r.winTop > 0) {
    if (r.winBottom - r.winTop >= rows - 1) --r.winBottom;
    --r.winTop;
    --r.topLine;
    if (r.markRow < rows - 1) ++r.markRow;
    ShiftRows(r, rows, +1);
    FormatLines(r, r.winTop, r.winTop, 0);
    r.paintFirst = r.paintLast = r.winTop;
    r.paintRow = 0;
    r.scrollRows = +1;
    return true;
  }
  if (r.topLine == 0) return false;
  // The line before lies in an earlier block.
  --r.topLine;
  if (r.markRow < rows - 1) ++r.markRow;
  r.flags |= kFullRedraw;
  GoToTopLine(r, rows);
  return true;
}

bool PageBrowser(BrowserRecord& r, int rows, bool forward) {
  const int32_t total = TotalLines(r.index);
  if (forward) {
    if (r.topLine + rows >= total) return false;
    r.topLine += rows;
    if (r.topLine + rows > total) {
      // The first line not shown before.
      r.markRow = static_cast<int16_t>(rows + r.topLine - total);
      r.topLine = total - rows;
    }
  } else {
    if (r.topLine == 0) return false;
    const int32_t old = r.topLine;
    r.topLine -= rows;
    if (r.topLine < 0) {
      // The last line not shown before.
      r.markRow = static_cast<int16_t>(old - 1);
      r.topLine = 0;
    }
  }
  GoToTopLine(r, rows);
  r.flags |= kFullRedraw;
  return true;
}

void PaintBrowser(WindowHandle self, BrowserRecord& r, const TextArea& a, int list_count) {
  const int rows = a.rows;
  if (a.y / 16 > kLastTextRow || rows == 0) {
    ResetPaintRange(r, rows);
    return;
  }
  // A repaint of freed cells draws every row; so does a one-row scroll of a window whose
  // lower rows lie below the screen, since the row that would come in is not on it.
  const bool cut_off = (a.y + 16 * rows - 1) / 16 > kLastTextRow;
  if (list_count > 0 || (cut_off && r.scrollRows != 0)) ResetPaintRange(r, rows);
  const Painter paint{self, r, a, (r.flags & kLineNumbers) ? kNumberColumns : 0};
  if (r.flags & kFullRedraw) {
    for (int j = 0; j < rows; ++j)
      if (paint.OnScreen(j)) paint.Blank(j);
    r.flags &= static_cast<uint16_t>(~kFullRedraw);
  }
  const auto x2 = static_cast<int16_t>(a.x + a.w - 1), y2 = static_cast<int16_t>(a.y + 16 * rows - 1);
  if (r.scrollRows > 0) GfxScrollTextDown(a.x, a.y, x2, y2, 16);
  if (r.scrollRows < 0) GfxScrollTextUp(a.x, a.y, x2, y2, 16);
  const int used = RowsWithLines(r, rows);
  const int count = static_cast<int>(std::min<int32_t>(r.paintLast - r.paintFirst + 1, rows));
  for (int k = 0; k < count && r.paintRow + k < used; ++k) paint.Row(r.paintRow + k);
  paint.Mark(used);
  ResetPaintRange(r, rows);
}

void PaintBrowserNow(WindowHandle self) { InvalidateWindow(self, -1, -1, -1, -1); }
