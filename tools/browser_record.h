// What the browser's parts share: the record of one browser window, the class's table of
// browsers with their open files, and the view routines that the keys, the search and the
// file handling drive.
#pragma once
#include <array>
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/crt.h"
#include "platform/sjis.h"
#include "tools/browser.h"
#include "tools/browser_text.h"

inline constexpr const char* kBrowserCaption = "ブラウザ"_sj;
inline constexpr size_t kBrowserPathSize = 130;
// Caption texts read back for the boxes; a caption holds a path of up to 128 bytes.
inline constexpr uint16_t kCaptionTextSize = 160;

// flags
inline constexpr uint16_t kLineNumbers = 0x01;
inline constexpr uint16_t kFullRedraw = 0x10;
inline constexpr int kNumberColumns = 5;

// The record of one browser window, in a block whose handle is the window's user value. It
// travels through memory.swp, so no stream is kept in it: file is 1 while the browser holds
// its file (from an open that succeeded until a save or a failed check), and each read opens
// the file for itself (ShownFile).
struct BrowserRecord {
  WindowHandle window;
  char path[kBrowserPathSize];
  uint32_t fileTime;
  uint16_t file;
  MemHandle blockBuffer;
  int16_t currentBlock;
  BrowserIndex index;
  int32_t topLine;
  int32_t blockLast;
  int32_t winTop;
  int32_t winBottom;
  int32_t paintFirst;
  int32_t paintLast;
  int16_t paintRow;
  int16_t scrollRows;
  int16_t hOffset;
  int16_t markColumn;
  int16_t markRow;
  uint16_t flags;
  int16_t tabWidth;
  char displayRows[kBrowserRows][kBrowserRowSize];
};

// What the class keeps for all browsers: the table by slot (0 free), the shared search string
// and the text colours (line numbers, text, blanks and the end-of-line mark, unused); the
// marked row adds 8 to each.
struct BrowserClass {
  std::array<WindowHandle, kBrowserSlots> table;
  char search[129];
  std::array<uint16_t, 4> colours;
};
BrowserClass& Browsers();
// The slot of window in the table, or -1.
int BrowserSlot(WindowHandle window);
// The shown file open for one read: the program has twenty DOS handles, so sixteen browsers
// cannot each keep one. kNone while the browser holds no file or it does not open.
class ShownFile {
 public:
  explicit ShownFile(const BrowserRecord& r);
  ~ShownFile();
  ShownFile(const ShownFile&) = delete;
  ShownFile& operator=(const ShownFile&) = delete;
  crt::Stream stream() const { return stream_; }

 private:
  crt::Stream stream_ = crt::Stream::kNone;
};

// The record of window locked while this lives: null when the user value is -1, or names a
// block that is not a browser record of this very window.
class BrowserLock {
 public:
  explicit BrowserLock(WindowHandle window);
  ~BrowserLock();
  BrowserLock(const BrowserLock&) = delete;
  BrowserLock& operator=(const BrowserLock&) = delete;
  explicit operator bool() const { return record_ != nullptr; }
  BrowserRecord* operator->() const { return record_; }
  BrowserRecord& operator*() const { return *record_; }
  MemHandle handle() const { return handle_; }

 private:
  MemHandle handle_ = kNoHandle;
  BrowserRecord* record_ = nullptr;
};

// The text area: the window less its frame, with its rows (at most the 25 display rows) and
// columns.
struct TextArea {
  int16_t x, y, w, h;
  int rows, cols;
};
TextArea TextAreaOf(int16_t x, int16_t y, int16_t w, int16_t h);
// From the window's record; all zero when it is gone.
TextArea TextAreaOf(WindowHandle window);

// The view: the lines from topLine on laid out over as many blocks as the rows need, every
// display row formatted again. -1 for a file without lines, 1 when a block cannot be loaded.
int32_t GoToTopLine(BrowserRecord& r, int rows);
// One line forward or back, scrolling the rows by one within the block and laying the view
// out again across a block's edge; false when the view is at the file's end (start).
bool LineDown(BrowserRecord& r, int rows);
bool LineUp(BrowserRecord& r, int rows);
// One page forward (ROLL UP) or back; false when there is none.
bool PageBrowser(BrowserRecord& r, int rows, bool forward);
// The rows that show a line of the file.
int RowsWithLines(const BrowserRecord& r, int rows);
// The next paint draws every row from the first.
void ResetPaintRange(BrowserRecord& r, int rows);
// The rows drawn on the text screen: with list_count > 0 (a repaint of freed cells) all of
// them, otherwise what the last change asked for; then the range is reset.
void PaintBrowser(WindowHandle self, BrowserRecord& r, const TextArea& area, int list_count);
// Paints the window at once.
void PaintBrowserNow(WindowHandle self);

// The file at path shown from its first line in place of the current one: 0, or -1 when it
// cannot be opened (nothing changes then); an empty path changes nothing.
int32_t ReopenBrowserFile(BrowserRecord& r, const char* path, int rows);
// The caption (text slot 0) into out, empty when it has none.
void ReadCaption(WindowHandle window, char (&out)[kCaptionTextSize]);
// "ブラウザ n [ path ]" for the browser's slot.
void SetBrowserCaption(WindowHandle window, int slot, const char* path);

// MSG_KEY, MSG_MOUSE, MSG_SIZE and MSG_DROP_ITEMS.
int32_t BrowserKeyCommand(const MessageFrame& f);
int32_t BrowserMouse(const MessageFrame& f);
int32_t ResizeBrowser(const MessageFrame& f);
int32_t DropOnBrowser(const MessageFrame& f);
