// The browser's commands: its keys and mouse drags, the tab, jump and search dialogs, the
// search over the display rows, the editor on the shown file, resizing and a dropped file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/text_screen.h"
#include "shell/folder_class.h"
#include "shell/link_table.h"
#include "tools/browser_record.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/window_ids.h"

namespace {

constexpr uint16_t kKeyTab = 0x09, kKeyReturn = 0x0D;
constexpr uint16_t kKeyRollUp = 0x3600, kKeyRollDown = 0x3700, kKeyUp = 0x3A00, kKeyLeft = 0x3B00,
                   kKeyRight = 0x3C00, kKeyDown = 0x3D00;
constexpr uint16_t kShift = 0x01;
constexpr uint16_t kAskFlags = MB_OK | MB_CANCEL | MB_INPUT;
constexpr size_t kInputSize = 129;
constexpr uint8_t kDirectoryBit = 0x10, kSearchEntryBits = 0x90;
constexpr char kLineMarker[] = "&NO";

struct Placement {
  uint16_t key;
  int16_t x, y, w, h;
};
// The numeric keypad's arrangement below the menu bar.
constexpr Placement kPlacements[] = {
    {'7', 0, 16, 320, 184},  {'8', 0, 16, 640, 184},  {'9', 320, 16, 320, 184},
    {'4', 0, 16, 320, 376},  {'5', 0, 16, 640, 376},  {'6', 320, 16, 320, 376},
    {'1', 0, 208, 320, 184}, {'2', 0, 208, 640, 184}, {'3', 320, 208, 320, 184},
};

// A decimal number as typed, blanks around it allowed: its value (at most INT32_MAX), or -1.
int32_t ParseNumber(const char* text) {
  std::string_view s(text);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return -1;
  int64_t value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

// change on the locked record and the text area; the window is painted at once when it
// answers true. -1 when the record cannot be had.
template <typename Change>
int32_t ChangeView(WindowHandle self, Change change) {
  bool changed = false;
  {
    BrowserLock r(self);
    if (!r) return kFailed;
    changed = change(*r, TextAreaOf(self));
  }
  if (changed) PaintBrowserNow(self);
  return kDone;
}

// The view laid out again from line top, its mark and horizontal offset back at the start.
bool ShowFrom(BrowserRecord& r, int rows, int32_t top) {
  r.markRow = r.markColumn = r.hOffset = 0;
  r.topLine = std::max(top, 0);
  r.flags |= kFullRedraw;
  GoToTopLine(r, rows);
  return true;
}

bool SearchRowsForward(BrowserRecord& r, int rows) {
  const int limit = RowsWithLines(r, rows);
  int column = r.markColumn + 1;
  for (int row = std::max<int>(r.markRow, 0); row < limit; ++row, column = 0) {
    const std::string_view text(r.displayRows[row], strnlen(r.displayRows[row], kBrowserRowSize));
    if (column > static_cast<int>(text.size())) continue;
    const WildcardMatch hit = FindWildcard(text, Browsers().search, kWildcardUnanchored, column);
    if (hit.column < 0) continue;
    r.markRow = static_cast<int16_t>(row);
    r.markColumn = static_cast<int16_t>(hit.column);
    return true;
  }
  return false;
}

// Every start column from right to left, every row upwards, matched anchored.
bool SearchRowsBackward(BrowserRecord& r, int rows) {
  const int limit = RowsWithLines(r, rows);
  int row = r.markRow, column = r.markColumn - 1;
  if (row >= limit) {
    row = limit - 1;
    column = kBrowserColumns;
  }
  if (column < 0) {
    --row;
    column = kBrowserColumns;
  }
  for (; row >= 0; --row, column = kBrowserColumns) {
    const char* text = r.displayRows[row];
    int starts[kBrowserRowSize], count = 0;
    for (int p = 0; text[p] && p <= column; p += TextCharBytes(text + p)) starts[count++] = p;
    while (count > 0) {
      const int start = starts[--count];
      if (FindWildcard(text, Browsers().search, kWildcardAnchored, start).column < 0) continue;
      r.markRow = static_cast<int16_t>(row);
      r.markColumn = static_cast<int16_t>(start);
      return true;
    }
  }
  return false;
}

// The search from the mark, a page at a time; without a hit the view, the mark and the paint
// range are put back.
bool SearchView(BrowserRecord& r, const TextArea& a, bool forward) {
  const int32_t top = r.topLine, paint_first = r.paintFirst, paint_last = r.paintLast;
  const int16_t mark_column = r.markColumn, mark_row = r.markRow;
  const uint16_t flags = r.flags;
  const int rows = a.rows;
  for (bool turned = false;; turned = true) {
    if (forward ? SearchRowsForward(r, rows) : SearchRowsBackward(r, rows)) {
      // Every row again, so that the old mark goes.
      ResetPaintRange(r, rows);
      if (turned) r.flags |= kFullRedraw;
      if (r.markColumn < r.hOffset || r.markColumn - r.hOffset > a.cols - 1) {
        r.hOffset = static_cast<int16_t>(std::max(r.markColumn - r.tabWidth, 0));
        r.flags |= kFullRedraw;
      }
      return true;
    }
    // The next page goes on from its first row not searched yet (the previous: its last).
    r.markRow = static_cast<int16_t>(forward ? 0 : rows - 1);
    r.markColumn = static_cast<int16_t>(forward ? -1 : kBrowserColumns);
    if (!PageBrowser(r, rows, forward)) break;
  }
  if (r.topLine != top) {
    r.topLine = top;
    GoToTopLine(r, rows);
  }
  r.flags = flags;
  r.paintFirst = paint_first;
  r.paintLast = paint_last;
  r.markColumn = mark_column;
  r.markRow = mark_row;
  return false;
}

int32_t Search(WindowHandle self, bool forward) {
  if (Browsers().search[0] == '\0') return kDone;
  bool found = false;
  {
    BrowserLock r(self);
    if (!r) return kFailed;
    found = SearchView(*r, TextAreaOf(self), forward);
  }
  if (!found) MessageBox("ブラウザ【検索】"_sj, "検索文字列は見つかりませんでした"_sj, nullptr, 0, MB_OK);
  PaintBrowserNow(self);
  return kDone;
}

int32_t AskSearch(WindowHandle self, bool forward) {
  char input[kInputSize];
  std::memcpy(input, Browsers().search, sizeof input);
  input[kInputSize - 1] = '\0';
  const char* caption = forward ? "ブラウザ【前方検索】"_sj : "ブラウザ【後方検索】"_sj;
  if (MessageBox(caption, "検索文字列"_sj, input, sizeof input, kAskFlags) != ID_OK) return kDone;
  // The rest of the 129 bytes stays as it was.
  std::memcpy(Browsers().search, input, strnlen(input, kInputSize - 1) + 1);
  return Search(self, forward);
}

int32_t AskTabWidth(WindowHandle self) {
  char input[kInputSize];
  {
    BrowserLock r(self);
    if (!r) return kFailed;
    std::snprintf(input, sizeof input, "%d", r->tabWidth);
  }
  if (MessageBox("ブラウザ【タブ設定】"_sj, "１～１６を指定"_sj, input, sizeof input, kAskFlags) != ID_OK) return kDone;
  const int32_t width = ParseNumber(input);
  if (width < 1 || width > 16) return kDone;
  // The box ran its own loop: the record is found again.
  return ChangeView(self, [&](BrowserRecord& r, const TextArea& a) {
    r.tabWidth = static_cast<int16_t>(width);
    r.flags |= kFullRedraw;
    GoToTopLine(r, a.rows);
    return true;
  });
}

int32_t AskLine(WindowHandle self) {
  char input[kInputSize] = "";
  if (MessageBox("ブラウザ【ジャンプ】"_sj, "移動先の行番号を指定してください"_sj, input, sizeof input, kAskFlags) != ID_OK)
    return kDone;
  const int32_t line = ParseNumber(input);
  if (line <= 0) return kDone;
  return ChangeView(self, [&](BrowserRecord& r, const TextArea& a) {
    return line != r.topLine + 1 && ShowFrom(r, a.rows, line - 1);
  });
}

// RETURN: the next browser of the table after this one (SHIFT: the one before), wrapping.
int32_t ActivateNeighbour(WindowHandle self, bool backwards) {
  const int slot = BrowserSlot(self);
  if (slot < 0) return kDone;
  for (int step = 1; step < kBrowserSlots; ++step) {
    const int other = (slot + (backwards ? kBrowserSlots - step : step)) % kBrowserSlots;
    const WindowHandle w = Browsers().table[other];
    if (w == 0) continue;
    ActivateWindow(w);
    return kDone;
  }
  return kDone;
}

int32_t Place(WindowHandle self, uint16_t key) {
  for (const Placement& p : kPlacements)
    if (p.key == key) MoveWindow(self, p.x, p.y, p.w, p.h);
  return kDone;
}

std::string ExpandLineMarker(const char* params, int32_t line) {
  std::string out(params);
  const std::string number = std::to_string(line);
  for (size_t at = out.find(kLineMarker); at != std::string::npos; at = out.find(kLineMarker, at + number.size()))
    out.replace(at, std::strlen(kLineMarker), number);
  return out;
}

// "E": the shell saves its state, runs [DEFINE] EDITER with the shown line in [BROWSE]
// EDITER_PRM's "&NO" on the file, and starts again.
int32_t StartEditor(WindowHandle self) {
  char path[kBrowserPathSize];
  int32_t line = 0;
  {
    BrowserLock r(self);
    if (!r) return kFailed;
    std::memcpy(path, r->path, sizeof path);
    line = r->topLine + 1;
  }
  char editor[kIniMaxLine + 1] = "", params[kIniMaxLine + 1] = "";
  if (ReadIniValue("DEFINE", "EDITER", editor, sizeof editor) != 0) editor[0] = '\0';
  if (ReadIniValue("BROWSE", "EDITER_PRM", params, sizeof params) != 0) params[0] = '\0';
  UpperCaseSjis(params);
  const std::string command = std::string(editor) + " " + ExpandLineMarker(params, line);
  if (command.size() >= kLaunchFieldSize) {
    // A cut command line could run something else.
    char caption[kCaptionTextSize];
    ReadCaption(self, caption);
    MessageBox(caption, "エディタを起動できません"_sj, nullptr, 0, MB_OK);
    return kDone;
  }
  char dir[kPathSize] = "", name[kPathSize] = "";
  GetSpecDirectory(dir, sizeof dir, path);
  GetFileNamePart(name, sizeof name, path);
  const TextArea a = TextAreaOf(self);
  const auto x = static_cast<int16_t>(a.x + (a.w - 1) / 2), y = static_cast<int16_t>(a.y + (a.h - 1) / 2);
  SendToClass(CLS_FOLDER, 0, FOLDER_SET_ZOOM_POINT, 0, 0, 0, 0, 0, 0,
              MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  // On success every state has been saved and the blocks are gone: nothing more is touched.
  RequestLaunch(dir, command.c_str(), name, x, y);
  return kDone;
}

}  // namespace

int32_t BrowserKeyCommand(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  const bool shift = LoWord(f.lparam) & kShift;
  switch (f.wparam) {
    case kKeyTab:
      return AskTabWidth(self);
    case kKeyReturn:
      return ActivateNeighbour(self, shift);
    case 'N':
    case 'n':
      return ChangeView(self, [](BrowserRecord& r, const TextArea&) {
        r.flags ^= kLineNumbers;
        r.flags |= kFullRedraw;
        return true;
      });
    case 'T':
    case 't':
      return ChangeView(self, [](BrowserRecord& r, const TextArea& a) { return ShowFrom(r, a.rows, 0); });
    case 'B':
    case 'b':
      return ChangeView(self, [](BrowserRecord& r, const TextArea& a) {
        return ShowFrom(r, a.rows, TotalLines(r.index) - a.rows);
      });
    case 'J':
    case 'j':
      return AskLine(self);
    case 'E':
    case 'e':
      return StartEditor(self);
    case 'F':
    case 'f':
      return AskSearch(self, !shift);
    case 'Q':
    case 'q':
      QueueMessage(self, MSG_DESTROY, 0, 0);
      return kDone;
    case kKeyDown:
      if (shift) return Search(self, true);
      return ChangeView(self, [](BrowserRecord& r, const TextArea& a) { return LineDown(r, a.rows); });
    case kKeyUp:
      if (shift) return Search(self, false);
      return ChangeView(self, [](BrowserRecord& r, const TextArea& a) { return LineUp(r, a.rows); });
    case kKeyLeft:
    case kKeyRight:
      return ChangeView(self, [right = f.wparam == kKeyRight](BrowserRecord& r, const TextArea&) {
        if (right ? r.hOffset >= kBrowserColumns : r.hOffset <= 0) return false;
        r.hOffset = static_cast<int16_t>(r.hOffset + (right ? 1 : -1));
        r.flags |= kFullRedraw;
        return true;
      });
    case kKeyRollUp:
    case kKeyRollDown:
      return ChangeView(self, [forward = f.wparam == kKeyRollUp](BrowserRecord& r, const TextArea& a) {
        return PageBrowser(r, a.rows, forward);
      });
    case kHelpKey:
      return OpenToolHelp("BRZ.HLP");
    default:
      if (f.wparam >= '1' && f.wparam <= '9') return Place(self, f.wparam);
      return kPassOn;
  }
}

int32_t BrowserMouse(const MessageFrame& f) {
  const uint16_t event = f.wparam >> 8, button = f.wparam & 0xFF;
  if (event != MOUSE_DRAG || (button != MOUSE_PRIMARY && button != MOUSE_SECONDARY)) return kDone;
  // A held button repeats its drag, so holding it scrolls.
  ChangeView(SelfOf(f), [down = button == MOUSE_PRIMARY](BrowserRecord& r, const TextArea& a) {
    return down ? LineDown(r, a.rows) : LineUp(r, a.rows);
  });
  return kDone;
}

int32_t ResizeBrowser(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  const TextArea a = TextAreaOf(f.a, f.b, f.c, f.d);
  if (a.w < 80 || a.h < 48) {
    // The MSG_SIZE of this move does the rest.
    MoveWindow(self, f.a, f.b, static_cast<int16_t>(std::max<int>(a.w, 80) + 16),
               static_cast<int16_t>(std::max<int>(a.h, 48) + 24));
    return kDone;
  }
  {
    BrowserLock r(self);
    if (!r) return kDone;
    // The marked line stays in view at the bottom.
    if (r->markRow > a.rows - 1) {
      r->topLine += r->markRow - (a.rows - 1);
      r->markRow = static_cast<int16_t>(a.rows - 1);
    }
    r->flags |= kFullRedraw;
    GoToTopLine(*r, a.rows);
  }
  MoveWindow(MakeControlHandle(self, 1, CLS_CLOSE_BOX), a.x, static_cast<int16_t>(a.y - 16), 16, 16);
  PaintBrowserNow(self);
  return kDone;
}

int32_t DropOnBrowser(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  const auto sender = static_cast<WindowHandle>(f.lparam);
  int16_t n = 0;
  for (;; ++n) {
    ItemState state{0, 0};
    if (n == INT16_MAX || GetListItemState(sender, n, &state) != kDone) return kFailed;
    const bool directory = state.attribute & kDirectoryBit;
    const bool search_entry = (state.attribute & kSearchEntryBits) == kSearchEntryBits;
    if (state.selected == 1 && (!directory || search_entry)) break;
  }
  char path[kCaptionTextSize];
  if (GetListItemText(sender, n, path, sizeof path) != kDone || std::strlen(path) >= kBrowserPathSize - 1)
    return kFailed;
  char caption[kCaptionTextSize];
  ReadCaption(self, caption);
  bool same = false;
  {
    BrowserLock r(self);
    if (!r) return kFailed;
    same = std::strcmp(r->path, path) == 0;
  }
  if (same) {
    MessageBox(caption, "すでに表示されています"_sj, nullptr, 0, 0);
    return kFailed;
  }
  if (MessageBox(caption, "表示ファイルを変更しますか"_sj, nullptr, 0, MB_OK | MB_CANCEL) != ID_OK) return kFailed;
  bool shown = false;
  if (BrowserLock r(self); r) shown = ReopenBrowserFile(*r, path, TextAreaOf(self).rows) == kDone;
  if (shown) {
    SetBrowserCaption(self, BrowserSlot(self), path);
    PaintBrowserNow(self);
    ActivateWindow(self);
  }
  return kDone;
}
