// The browser class: its procedure, the table of browsers, opening a file and closing it,
// the check at each activation, and BRZ.SWP, which carries the table across a launch.
#include "tools/browser.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "platform/dos.h"
#include "shell/folder_class.h"
#include "tools/browser_record.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/window_ids.h"
#include "window/window_records.h"

namespace {

constexpr const char* kOpenFailed = "オープンできません"_sj;
constexpr const char* kFileChanged = "ファイルが変更されています"_sj;
constexpr const char* kFileGone = "ファイルがありません。クローズします。"_sj;
constexpr const char* kCannotReopen = "ファイルがオープン出来ません。クローズします。"_sj;
constexpr const char* kCaptionFormat = "ブラウザ %d [ %s ]"_sj;
constexpr uint8_t kCloseBoxControl = 1;
constexpr int kDefaultTabWidth = 4;
constexpr std::array<uint16_t, 4> kDefaultColours = {5, 7, 6, 0};

BrowserClass g_class;

// Runs at the class's own MSG_CREATE. After a restart RestoreBrowserState may replace these
// defaults with the saved ones.
void InitBrowserClass() {
  g_class.table.fill(0);
  std::memset(g_class.search, 0, sizeof g_class.search);
  g_class.colours = kDefaultColours;
}

// Whether path opens, and its time stamp as the file-status call gives it.
bool FileTime(const char* path, uint32_t* time) {
  // Opening the file is itself the test of whether it can be read. The time is written on success
  // alone, so callers must look at the result first.
  const crt::Stream s = crt::Open(path, "rb");
  if (s == crt::Stream::kNone) return false;
  crt::FileStatus status{};
  const bool known = crt::GetFileStatus(s, &status) == 0;
  crt::Close(s);
  if (known) *time = static_cast<uint32_t>(status.mtime);
  return known;
}

// The view of a file just opened: its first line at the top, the index made, block 0 read.
void StartView(BrowserRecord& r, int rows) {
  r.topLine = r.hOffset = 0;
  r.currentBlock = 0;
  r.markRow = r.markColumn = 0;
  r.index = BrowserIndex{};
  {
    // ShownFile opens r.path while r.file is set, so callers fill in both before StartView. The
    // inner scope closes the stream again before GoToTopLine runs.
    const ShownFile file(r);
    IndexBrowserFile(file.stream(), &r.index);
    if (char* block = reinterpret_cast<char*>(LockHandle(r.blockBuffer))) {
      r.blockLast = LoadBrowserBlock(file.stream(), r.index, 0, block) - 1;
      UnlockHandle(r.blockBuffer);
    }
  }
  GoToTopLine(r, rows);
}

// The first selected item of the nearest folder or desktop window below the active one.
void TakeSelectedItem(char (&path)[kCaptionTextSize]) {
  // The first folder or desktop met decides, even when nothing is selected in it; windows further
  // down are not asked. If there is none, path keeps the empty string the caller put there.
  for (WindowHandle w = GetActiveWindow(); w != 0 && w != kFailed; w = GetNextWindow(w)) {
    if (HandleClass(w) != CLS_FOLDER && HandleClass(w) != CLS_DESKTOP) continue;
    if (GetNextSelectedItem(w, 0, path, sizeof path) < 0) path[0] = '\0';
    return;
  }
}

// 0, or -1 with nothing left behind (the window's user value -1).
int32_t OpenBrowserFile(WindowHandle self, const MessageFrame& f) {
  SetWindowData(self, kNoHandle);
  int slot = 0;
  while (slot < kBrowserSlots && g_class.table[slot] != 0) ++slot;
  // A full table is refused before any memory is taken, so there is nothing to give back yet.
  if (slot == kBrowserSlots) return kFailed;
  char path[kCaptionTextSize] = "";
  if (GetWindowText(self, 2, path, sizeof path) != kDone || path[0] == '\0') TakeSelectedItem(path);
  if (path[0] == '\0' || std::strlen(path) >= kBrowserPathSize - 1) return kFailed;
  uint32_t time = 0;
  if (!FileTime(path, &time)) return kFailed;
  const MemHandle handle = AllocHandle(sizeof(BrowserRecord), 0);
  const MemHandle buffer = AllocHandle(kBrowserBlockSize, 0);
  auto* r = handle == kNoHandle ? nullptr : LockHandleAs<BrowserRecord>(handle);
  // Either allocation or the lock may have failed, so both handles are given back together.
  if (!r || buffer == kNoHandle) {
    FreeHandle(buffer);
    FreeHandle(handle);
    return kFailed;
  }
  const TextArea area = TextAreaOf(f.a, f.b, f.c, f.d);
  *r = BrowserRecord{};
  r->window = self;
  std::strcpy(r->path, path);
  r->fileTime = time;
  r->file = 1;
  r->blockBuffer = buffer;
  r->flags = kFullRedraw;
  r->tabWidth = kDefaultTabWidth;
  // The slot and the user value are set before the view is built and the close box made; the
  // failure branch below must therefore undo both.
  g_class.table[slot] = self;
  SetWindowData(self, handle);
  StartView(*r, area.rows);
  UnlockHandle(handle);
  // The record is already unlocked here, so the failure branch can free it. The close box sits in
  // the 16 pixels above the text area.
  if (CreateWindow(CLS_CLOSE_BOX, WS_VISIBLE, area.x, static_cast<int16_t>(area.y - 16), 16, 16, f.e,
                   kCloseBoxControl, self) == kFailed) {
    g_class.table[slot] = 0;
    FreeHandle(buffer);
    FreeHandle(handle);
    SetWindowData(self, kNoHandle);
    return kFailed;
  }
  SetBrowserCaption(self, slot, path);
  ShowWindow(self);
  return kDone;
}

// Both handles are noted under the lock, whose scope ends before anything is freed; otherwise its
// destructor would unlock a freed block. A window whose record cannot be locked still loses its
// slot and is destroyed, which RestoreBrowserState relies on for browsers it rejects.
void CloseBrowser(WindowHandle self) {
  const int slot = BrowserSlot(self);
  MemHandle record = kNoHandle, buffer = kNoHandle;
  if (BrowserLock r(self); r) {
    record = r.handle();
    // A record that came back damaged may name a block that is not its own.
    if (GetHandleSize(r->blockBuffer) == kBrowserBlockSize) buffer = r->blockBuffer;
  }
  if (slot >= 0) g_class.table[slot] = 0;
  FreeHandle(buffer);
  FreeHandle(record);
  DestroyWindow(self);
}

// Each activation: a file whose time changed is shown again from its first line; one that
// is gone closes the browser.
void RecheckBrowserFile(WindowHandle self) {
  char path[kBrowserPathSize];
  {
    BrowserLock r(self);
    // Between a save and a restore there is nothing to check.
    if (!r || !r->file) return;
    uint32_t time = 0;
    if (FileTime(r->path, &time) && time == r->fileTime) return;
    // Cleared until ReopenBrowserFile sets it again. If reopening fails it stays 0, and further
    // rechecks return at once while the box is up and the queued MSG_DESTROY waits.
    r->file = 0;
    std::memcpy(path, r->path, sizeof path);
  }
  char caption[kCaptionTextSize];
  ReadCaption(self, caption);
  bool shown = false;
  // A fresh lock, since the first one ended with its scope; path is a copy for the same reason.
  if (BrowserLock r(self); r) shown = ReopenBrowserFile(*r, path, TextAreaOf(self).rows) == kDone;
  if (shown) {
    MessageBox(caption, kFileChanged, nullptr, 0, MB_OK);
    PaintBrowserNow(self);
  } else {
    MessageBox(caption, kFileGone, nullptr, 0, MB_OK);
    QueueMessage(self, MSG_DESTROY, 0, 0);
  }
}

// After the restart: the file opened again; a changed one is shown from its first line.
void RestoreBrowserWindow(WindowHandle self) {
  char path[kBrowserPathSize];
  bool opens = false;
  {
    BrowserLock r(self);
    if (!r || BrowserSlot(self) < 0) return;
    uint32_t time = 0;
    opens = FileTime(r->path, &time);
    // Undoes the 0 that SaveBrowserState stored. With an unchanged time the function ends here,
    // and the view keeps the line, mark and index it was saved with.
    r->file = opens;
    if (opens && time == r->fileTime) return;
    std::memcpy(path, r->path, sizeof path);
  }
  char caption[kCaptionTextSize];
  ReadCaption(self, caption);
  if (!opens) {
    MessageBox(caption, kCannotReopen, nullptr, 0, MB_OK);
    QueueMessage(self, MSG_DESTROY, 0, 0);
    return;
  }
  MessageBox(caption, kFileChanged, nullptr, 0, MB_OK);
  // The box ran its own loop: the browser may have gone meanwhile.
  bool shown = false;
  // The record is looked up anew by window handle; if the browser has gone, the lock is empty and
  // shown stays false.
  if (BrowserLock r(self); r) shown = ReopenBrowserFile(*r, path, TextAreaOf(self).rows) == kDone;
  if (!shown) return;
  ActivateWindow(self);
  PaintBrowserNow(self);
}

// Marks each browser's file as not open, then writes the image: 16 handles of 4 bytes fill 0 to
// 63, the search string 64 to 192, the colours 193 to 200. The third colour, for example, lies at
// 193 + 2 * 2 = 197. A work file that cannot be created still answers kDone.
int32_t SaveBrowserState() {
  for (int slot = 0; slot < kBrowserSlots; ++slot) {
    if (g_class.table[slot] == 0) continue;
    if (BrowserLock r(g_class.table[slot]); r) r->file = 0;
  }
  uint8_t image[kBrowserSwapSize];
  for (int slot = 0; slot < kBrowserSlots; ++slot) Put32(image + 4 * slot, static_cast<uint32_t>(g_class.table[slot]));
  std::memcpy(image + kBrowserSwapSearchAt, g_class.search, sizeof g_class.search);
  for (size_t i = 0; i < g_class.colours.size(); ++i) Put16(image + kBrowserSwapColoursAt + 2 * i, g_class.colours[i]);
  const int fd = CreateWorkFile(kBrowserSwapName);
  if (fd < 0) return kDone;
  uint16_t written = 0;
  dos::Write(static_cast<uint16_t>(fd), image, sizeof image, &written);
  dos::Close(static_cast<uint16_t>(fd));
  return kDone;
}

// A record that came back from memory.swp and can be used as it stands.
bool RecordIsSound(const BrowserRecord& r) {
  // These values index the block table and the display rows or size the layout, so each is held to
  // its range before use. With blockCount 3, for instance, currentBlock may be 0 to 2. The path
  // must end within its array because it is handled as a C string.
  const BrowserIndex& ix = r.index;
  return std::memchr(r.path, 0, sizeof r.path) && ix.blockCount >= 1 && ix.blockCount <= kBrowserBlocks &&
         r.currentBlock >= 0 && r.currentBlock < ix.blockCount && r.tabWidth >= 1 && r.tabWidth <= 16 &&
         r.hOffset >= 0 && r.hOffset <= kBrowserColumns && r.markRow >= 0 && r.markRow < kBrowserRows &&
         r.topLine >= 0 && GetHandleSize(r.blockBuffer) == kBrowserBlockSize;
}

// BrowserLock has already checked the record's size and owner by the time RecordIsSound reads its
// fields.
bool IsRestoredBrowser(WindowHandle w) {
  if (!WindowLives(w, CLS_TOOL_BROWSER)) return false;
  const BrowserLock r(w);
  return r && RecordIsSound(*r);
}

// The table read back: a slot that names no live browser is empty, and a browser window
// that the table does not name (BRZ.SWP missing or short) is closed.
int32_t RestoreBrowserState() {
  g_class.table.fill(0);
  uint8_t image[kBrowserSwapSize] = {};
  uint16_t got = 0;
  const int fd = OpenWorkFileRead(kBrowserSwapName);
  if (fd >= 0) {
    if (dos::Read(static_cast<uint16_t>(fd), image, sizeof image, &got) != dos::kOk) got = 0;
    dos::Close(static_cast<uint16_t>(fd));
  }
  // All or nothing: with 200 bytes read, the table stays empty and the search string and colours
  // keep their present values.
  if (got == kBrowserSwapSize) {
    for (int slot = 0; slot < kBrowserSlots; ++slot) {
      const auto w = static_cast<WindowHandle>(Get32(image + 4 * slot));
      // Zero is tested first because BrowserSlot(0) would find an empty slot. The slot test then
      // drops a handle listed twice: the first place keeps it.
      if (w != 0 && BrowserSlot(w) < 0 && IsRestoredBrowser(w)) g_class.table[slot] = w;
    }
    std::memcpy(g_class.search, image + kBrowserSwapSearchAt, sizeof g_class.search);
    // The bytes come from a file, so the end of the string is set here rather than assumed.
    g_class.search[sizeof g_class.search - 1] = '\0';
    for (size_t i = 0; i < g_class.colours.size(); ++i) g_class.colours[i] = Get16(image + kBrowserSwapColoursAt + 2 * i);
  }
  // Runs after the table is filled, since a missing entry is what marks a window for closing. That
  // includes windows whose records were rejected above.
  for (int s = 0; s < kWindowSlots; ++s) {
    const WindowHandle w = MakeWindowHandle(CLS_TOOL_BROWSER, s, 0);
    if (WindowLives(w, CLS_TOOL_BROWSER) && BrowserSlot(w) < 0) CloseBrowser(w);
  }
  // Queued, not sent: RestoreBrowserWindow may put up a message box, which should wait until the
  // whole table stands.
  for (const WindowHandle w : g_class.table)
    if (w != 0) QueueMessage(w, MSG_RESTORE_STATE, 0, 0);
  return kDone;
}

// Messages to the class itself, instance 0. MSG_RESTORE_STATE has two stages: here it rebuilds the
// table, and each listed window then gets its own to recheck its file.
int32_t ClassMessage(const MessageFrame& f) {
  switch (f.message) {
    case MSG_CREATE:
      InitBrowserClass();
      return kDone;
    case MSG_SAVE_STATE:
      return SaveBrowserState();
    case MSG_RESTORE_STATE:
      return RestoreBrowserState();
    default:
      return kPassOn;
  }
}

// The text area comes from the rectangle in the message, and the record stays locked until
// painting is done.
int32_t Paint(const MessageFrame& f) {
  const WindowHandle self = SelfOf(f);
  BrowserLock r(self);
  if (!r) return kFailed;
  PaintBrowser(self, *r, TextAreaOf(f.a, f.b, f.c, f.d), f.wparam);
  return kDone;
}

}  // namespace

BrowserClass& Browsers() { return g_class; }

// Passing 0 finds the first free slot, not a browser, so a handle that may be 0 has to be tested
// beforehand.
int BrowserSlot(WindowHandle window) {
  for (int slot = 0; slot < kBrowserSlots; ++slot)
    if (g_class.table[slot] == window) return slot;
  return -1;
}

// With r.file at 0, between a save and a restore or after the file has gone, nothing is opened.
ShownFile::ShownFile(const BrowserRecord& r) {
  if (r.file) stream_ = crt::Open(r.path, "rb");
}

ShownFile::~ShownFile() {
  if (stream_ != crt::Stream::kNone) crt::Close(stream_);
}

// Converts to true only if the window's user value names a block of exactly the record's size
// whose window field points back to this window. The size is compared before the block is read as
// a record. A foreign record is unlocked right here, because the destructor unlocks only what
// record_ holds.
BrowserLock::BrowserLock(WindowHandle window) {
  int32_t value = kNoHandle;
  if (GetWindowData(window, &value) != kDone || value == kNoHandle) return;
  if (GetHandleSize(value) != static_cast<int32_t>(sizeof(BrowserRecord))) return;
  auto* r = LockHandleAs<BrowserRecord>(value);
  if (!r) return;
  if (r->window != window) {
    UnlockHandle(value);
    return;
  }
  handle_ = value;
  record_ = r;
}

BrowserLock::~BrowserLock() {
  if (record_) UnlockHandle(handle_);
}

// An empty path changes nothing and counts as done. A path that is too long or does not open fails
// before the record is touched, so the old view survives. On success the tab width and the
// line-number flag carry over to the new file.
int32_t ReopenBrowserFile(BrowserRecord& r, const char* path, int rows) {
  if (!path || path[0] == '\0') return kDone;
  uint32_t time = 0;
  if (std::strlen(path) >= sizeof r.path || !FileTime(path, &time)) return kFailed;
  // memmove, as path may be r.path itself.
  std::memmove(r.path, path, std::strlen(path) + 1);
  r.fileTime = time;
  r.file = 1;
  StartView(r, rows);
  r.flags |= kFullRedraw;
  return kDone;
}

// Always leaves a terminated string, empty when the text cannot be had, so callers can pass it
// straight to MessageBox.
void ReadCaption(WindowHandle window, char (&out)[kCaptionTextSize]) {
  if (GetWindowText(window, 0, out, sizeof out) != kDone) out[0] = '\0';
}

// Slots count from 0 but are shown from 1: slot 0 is titled 1. snprintf cuts a caption that
// outgrows the buffer.
void SetBrowserCaption(WindowHandle window, int slot, const char* path) {
  char caption[kCaptionTextSize + 32];
  std::snprintf(caption, sizeof caption, kCaptionFormat, slot + 1, path);
  SetWindowText(window, 0, caption);
}

int32_t BrowserProc(MessageFrame f) {
  if (f.instance == 0) return ClassMessage(f);
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      // Creation answers at once and the file is opened later, from the queue, with the same
      // parameters. A failure there goes through FailToolBuild, not through this return value.
      QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
      return kDone;
    case TOOL_BUILD:
      if (OpenBrowserFile(self, f) == kDone) return kDone;
      FailToolBuild(self, kBrowserCaption, kOpenFailed);
      return kFailed;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f);
    case MSG_SIZE:
      return ResizeBrowser(f);
    case MSG_MOUSE:
      return BrowserMouse(f);
    case MSG_KEY:
      return BrowserKeyCommand(f);
    case MSG_DESTROY:
      CloseBrowser(self);
      return kDone;
    case MSG_RESTORE_STATE:
      RestoreBrowserWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      // Activation is answered without delay; the file check is posted because it may run a
      // message box.
      QueueMessage(self, BROWSER_RECHECK, f.wparam, f.lparam);
      return kDone;
    case MSG_DROP_ITEMS:
      return DropOnBrowser(f);
    case BROWSER_RECHECK:
      RecheckBrowserFile(self);
      return kDone;
    default:
      return kPassOn;
  }
}
