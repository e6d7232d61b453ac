/*
 * Runs a one-line text input control on Shift-JIS text, whose block can hold a list of marked
 * strings instead. EditFieldProc sends class messages to the melody and recall template that the
 * fields share, and the rest to handlers that lock the window's instance block and, where needed,
 * its text block. Key, mouse, text and scroll handlers change the locked data and return an
 * Outcome; Finish paints, warns and notifies after the locks are gone. For a text, last is the
 * index of its last byte and columns equal bytes; for a list, last is the index of the last item.
 */
#include "window/edit_field.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/beeper_melody.h"
#include "core/file_service.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "core/text_screen.h"
#include "platform/crt.h"
#include "window/client_calls.h"
#include "window/delivery.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

// Keys as MSG_KEY brings them.
constexpr uint16_t kKeyBs = 8, kKeyTab = 9, kKeyRtn = 13, kKeyEsc = 27;
constexpr uint16_t kKeyIns = 0x3800, kKeyDel = 0x3900, kKeyUp = 0x3A00, kKeyLeft = 0x3B00, kKeyRight = 0x3C00,
                   kKeyDown = 0x3D00, kKeyHomeClr = 0x3E00, kKeyF1 = 0x6200, kKeyF3 = 0x6400;
// Compared with the key word as it comes, so these match the upper-case codes only.
constexpr uint16_t kLetterU = 85, kLetterW = 87;
constexpr uint16_t kShiftGrph = 0x08, kShiftCtrl = 0x10;
// Posted template bytes from 80h on carry this high byte, so they never read as special keys.
constexpr uint16_t kPostedHighByte = 0xFF00;

// The caret is text drawn a second time in one of the last two colours; the colour alone shows
// which mode typing is in.
constexpr TextColour kPlainText = 0, kInsertCaret = 8, kOverwriteCaret = 10;
constexpr int kSoundNameSize = 20;  // a value of at most 19 characters
constexpr int kCellWidth = 8;
// Bounds the row buffer in OnPaint: Cols clamps to it, so a wider window cannot overrun the array.
constexpr int kMaxCells = kTextColumns;

// Owned here and shared by the fields of the class; kNoHandle means that warnings are silent.
MemHandle g_melody = kNoHandle;
// One template for the class, zero-terminated and made of whole characters. RTN and focus messages
// overwrite it, whichever field they come to.
char g_template[kRecallTemplateBytes + 1];

// ---- Class state ----

void FreeMelody() {
  if (g_melody != kNoHandle) FreeHandle(g_melody);
  // LoadMelody can return right after the free, so the handle has to be cleared or PlayWarning
  // would play a freed block.
  g_melody = kNoHandle;
}

// The old melody goes first, so a missing setting or path leaves the warning silent rather than
// stale.
void LoadMelody() {
  FreeMelody();
  char name[kSoundNameSize];
  char dir[kPathSize];
  if (ReadIniValue("KEY", "SOUND", name, sizeof name) != 0 || GetShellPath(dir, sizeof dir) != 0) return;
  g_melody = LoadFileToHandle(std::string(dir) + name);
}

void PlayWarning() {
  if (g_melody != kNoHandle) PlayBeepSequence(g_melody);
}

// The template becomes the longest run of whole characters of text within 40 bytes; a lead
// byte left last on its own goes too.
void SetTemplate(const char* text) {
  int n = 0;
  // With 39 bytes taken, a double-byte character would make 41 and stays out, so the template ends
  // at 39.
  for (int step; (step = TextCharBytes(text + n)) != 0 && n + step <= kRecallTemplateBytes; n += step)
    if (step == 1 && IsTextLeadByte(static_cast<uint8_t>(text[n]))) break;
  std::memcpy(g_template, text, n);
  g_template[n] = 0;
}

// The template is emptied before anything can fail, so a first run without the file starts with
// nothing to recall.
void LoadTemplate() {
  g_template[0] = 0;
  char path[kPathSize];
  if (MakeWorkFilePath(path, sizeof path, kRecallFileName) != 0) return;
  const crt::Stream s = crt::Open(path, "r");
  if (s == crt::Stream::kNone) return;
  char line[kRecallTemplateBytes + 1] = "";
  // A failed read, such as from an empty file, must not leave half-defined bytes in line.
  if (!crt::Gets(line, sizeof line, s)) line[0] = 0;
  crt::Close(s);
  const size_t n = std::strlen(line);
  // Gets keeps the line end when it fits; left in, F3 would post it as a key.
  if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
  SetTemplate(line);
}

// A truncating create: a longer template of an earlier run leaves no tail behind.
void SaveTemplate() {
  char path[kPathSize];
  if (MakeWorkFilePath(path, sizeof path, kRecallFileName) != 0) return;
  const crt::Stream s = crt::Open(path, "w");
  if (s == crt::Stream::kNone) return;
  // Neither the zero nor a line end is written; LoadTemplate takes a line with or without one.
  crt::Write(g_template, 1, std::strlen(g_template), s);
  crt::Close(s);
}

// These messages come with instance 0, so there is no window data to lock here. Creation loads
// both shared items, and saving gives the melody up as well as writing the template.
int32_t ClassMessage(const MessageFrame& f) {
  switch (f.message) {
    case MSG_CREATE:
      LoadMelody();
      LoadTemplate();
      return kDone;
    case MSG_SAVE_STATE:
      FreeMelody();
      SaveTemplate();
      return kDone;
    case WND_SETTINGS_CHANGED:
      // Only the settings change numbered 3 reloads the melody; other values pass on untouched.
      if (f.wparam != 3) return kPassOn;
      LoadMelody();
      return kDone;
  }
  return kPassOn;
}

// ---- Characters of the text ----

// The first byte of the character that holds byte i; the end of the text for i at or past it.
int CharStart(const char* t, int i) {
  // A Shift-JIS trail byte cannot be told from a lead or single byte on its own, so the walk has
  // to begin at the start of the text. For a single byte followed by a double-byte character, i =
  // 2 gives 1.
  int s = 0;
  for (int n; (n = TextCharBytes(t + s)) != 0 && s + n <= i; s += n) {
  }
  return s;
}
// The first character start at or after i.
int NextCharStart(const char* t, int i) {
  // In a text of one single-byte and one double-byte character, i = 2 lies inside the second, so
  // the answer is 3. For i past the end the answer is the end, which is less than i.
  const int s = CharStart(t, i);
  return s >= i ? s : s + TextCharBytes(t + s);
}
// The start of the character before the one that starts at i (i > 0).
int PrevCharStart(const char* t, int i) { return CharStart(t, i - 1); }

// The bytes of whole characters of text within limit.
int WholeCharsWithin(const char* text, int limit) {
  // Two double-byte characters with a limit of 3 give 2: a character is taken whole or not at all.
  int n = 0;
  for (int step; (step = TextCharBytes(text + n)) != 0 && n + step <= limit; n += step) {
  }
  return n;
}

// A missing or zero-sized buffer is left alone. Otherwise the copy is cut on a character boundary
// with one byte kept for the zero, so a capacity of 4 takes one double-byte character and not half
// of the next.
void CopyOut(const char* text, TextBuffer* out) {
  if (!out || !out->data || out->capacity == 0) return;
  const int n = WholeCharsWithin(text, out->capacity - 1);
  std::memcpy(out->data, text, n);
  out->data[n] = 0;
}

// ---- The instance ----

int Cols(const MessageFrame& f) { return std::clamp(f.c / kCellWidth, 0, kMaxCells); }
// The view's arithmetic needs one column at least.
int ViewCols(const MessageFrame& f) { return std::max(Cols(f), 1); }

// Both tests are needed: deleting the last item of a list leaves a handle with size 0, which is
// still owned but holds no text.
bool HasText(const EditFieldData& d) { return d.size != 0 && d.text != kNoHandle; }

// The instance block of a field, locked while this lives.
class Instance {
 public:
  // If the window has no data or the block cannot be locked, data_ stays null; callers test the
  // object before using it.
  explicit Instance(WindowHandle self) {
    int32_t value = kNoHandle;
    if (GetWindowData(self, &value) != kDone) return;
    handle_ = value;
    data_ = LockHandleAs<EditFieldData>(handle_);
  }
  ~Instance() {
    if (data_) UnlockHandle(handle_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  EditFieldData& operator*() const { return *data_; }
  MemHandle handle() const { return handle_; }
  // Gives the block up unlocked (the field is going).
  void Release() {
    // Clearing data_ keeps the destructor from unlocking a block that OnDestroy has freed in
    // between.
    if (data_) UnlockHandle(handle_);
    data_ = nullptr;
  }

 private:
  MemHandle handle_ = kNoHandle;
  EditFieldData* data_ = nullptr;
};

// The text block, locked while this lives; null without one.
class TextLock {
 public:
  // The handle is remembered here, so the destructor unlocks the block it locked even if d.text
  // changes. A block must still not be freed while a TextLock on it lives; handlers that replace
  // the text end the lock first.
  explicit TextLock(const EditFieldData& d) : handle_(HasText(d) ? d.text : kNoHandle) {
    if (handle_ != kNoHandle) text_ = reinterpret_cast<char*>(LockHandle(handle_));
  }
  ~TextLock() {
    if (text_) UnlockHandle(handle_);
  }
  TextLock(const TextLock&) = delete;
  TextLock& operator=(const TextLock&) = delete;
  char* get() const { return text_; }

 private:
  MemHandle handle_;
  char* text_ = nullptr;
};

// Forgets d.text without freeing it, so a caller that resets a used instance has to free the block
// before.
void Reset(EditFieldData& d, WindowHandle self, uint16_t flags) {
  d = EditFieldData{};
  d.text = kNoHandle;
  d.self = self;
  d.flags = flags;
  d.mode = kEditInsert;
  d.maximum = kEditDefaultMaximum;
  d.item_limit = kEditDefaultItemLimit;
  // The length is last + 1 throughout, so -1 is the empty text.
  d.last = -1;
  d.previous_column = -1;
}

// count cells selected from index start.
void Select(EditFieldData& d, int start, int count) {
  // The selection is kept as a pixel rectangle plus a count; RunStart divides the x back. Start 3
  // with count 2 gives x 24 and width 16. Count 1 stands for the caret's cell, even on a
  // double-byte character, and 2 or more for a run.
  d.selection_count = count;
  d.selection_x = start * kCellWidth;
  d.selection_y = 0;
  d.selection_w = count * kCellWidth;
  d.selection_h = 16;
}
void SetCell(EditFieldData& d, int index) { Select(d, index, 1); }
void SetCaretCell(EditFieldData& d) { SetCell(d, d.caret); }

// The run s..e of bytes, clamped to the text and widened to whole characters.
void SetRun(EditFieldData& d, const char* t, int s, int e) {
  s = std::max(s, 0);
  e = std::min(e, d.last);
  // Happens for an empty text, where last is -1, and for a run wholly past the end: nothing is
  // selected.
  if (s > e) {
    Select(d, s, 0);
    return;
  }
  // With a double-byte character at bytes 2 and 3, the run 3..3 becomes 2..3. Its count is then 2,
  // so one such character is already treated as a run.
  s = CharStart(t, s);
  const int end_start = CharStart(t, e);
  e = end_start + std::max(TextCharBytes(t + end_start), 1) - 1;
  Select(d, s, e - s + 1);
}

int RunStart(const EditFieldData& d) { return d.selection_x / kCellWidth; }
// Inclusive; for a count of 0 it lies one before RunStart, which the callers see as an empty run.
int RunEnd(const EditFieldData& d) { return RunStart(d) + d.selection_count - 1; }

// The caret's column when it lies in the view, else -1.
int ViewColumn(const EditFieldData& d, int cols) {
  const int c = d.caret - d.first;
  return c >= 0 && c < cols ? c : -1;
}

// ---- Caret and view ----

void FixView(EditFieldData& d, const char* t, int cols) {
  // The order matters: first the view start, then the caret, are brought back into the text, and
  // only then is the view scrolled to the caret. The caret may stand one past the last byte, on
  // the zero.
  if (d.last < d.first) d.first = CharStart(t, std::max(d.last, 0));
  if (d.caret > d.last + 1) d.caret = std::max(d.last + 1, 0);
  if (d.caret < d.first) {
    d.first = d.caret;
    d.previous_column = -1;
  }
  // With 10 columns, first 10 and caret 25, the view moves to 16. Rounding goes up to the next
  // character start, because rounding down would leave the caret one cell outside.
  if (d.caret > d.first + cols - 1) {
    // The caret stays at the right edge.
    d.first = NextCharStart(t, d.caret - cols + 1);
    d.previous_column = -1;
  }
  SetCaretCell(d);
}

// The caret stays where it is in the text and may leave the view; a later move brings it back
// through FixView. The answer kPassOn means that nothing moved.
int32_t ScrollLeft(EditFieldData& d, const char* t, int cols, int n) {
  if (d.first == 0) return kPassOn;
  d.previous_column = ViewColumn(d, cols);
  d.first = CharStart(t, std::max(d.first - n, 0));
  return kDone;
}

int32_t ScrollRight(EditFieldData& d, const char* t, int cols, int n) {
  // The view may go as far as the terminating zero, where it shows nothing.
  const int limit = d.last + 1;
  if (d.first >= limit) return kPassOn;
  d.previous_column = ViewColumn(d, cols);
  const int old = d.first;
  d.first = CharStart(t, std::min(d.first + n, limit));
  // One cell into a double-byte character moves past it rather than nowhere.
  if (d.first <= old) d.first = NextCharStart(t, old + 1);
  return kDone;
}

// Left, onto target (the character start before the caret in the text as it is now).
void CaretLeftTo(EditFieldData& d, const char* t, int cols, int target) {
  // At the left edge the view goes back one character together with the caret. A caret scrolled
  // out of sight is first moved and then brought into view; otherwise only the caret moves.
  if (d.caret == d.first && d.first > 0) {
    d.previous_column = 0;
    d.first = PrevCharStart(t, d.first);
    d.caret = target;
  } else if (d.caret < d.first || d.caret > d.first + cols - 1) {
    d.caret = target;
    FixView(d, t, cols);
  } else {
    d.previous_column = d.caret - d.first;
    d.caret = target;
  }
  SetCaretCell(d);
}

int32_t MoveLeft(EditFieldData& d, const char* t, int cols) {
  if (d.caret <= 0) return kPassOn;
  CaretLeftTo(d, t, cols, PrevCharStart(t, d.caret));
  return kDone;
}

int32_t MoveRight(EditFieldData& d, const char* t, int cols) {
  const int n = TextCharBytes(t + d.caret);
  // The caret must stay below the maximum, so in a full field it cannot step onto the zero. With
  // maximum 10 and ten characters it stops at index 9, on the last one.
  if (d.caret >= d.last + 1 || d.caret + n > d.maximum - 1) return kPassOn;
  // The caret is in the last column, so the view has to follow it.
  if (cols - (d.caret - d.first) == 1) {
    d.previous_column = d.caret - d.first;
    d.caret += n;
    d.first = NextCharStart(t, d.caret - cols + 1);
  } else if (d.caret < d.first || d.caret > d.first + cols - 1) {
    d.caret += n;
    FixView(d, t, cols);
  } else {
    d.previous_column = d.caret - d.first;
    d.caret += n;
  }
  SetCaretCell(d);
  return kDone;
}

// ---- Changing the text ----

// Replaces remove bytes at `at` by n bytes; refused (1) when the text would pass the maximum
// or leave no room for its zero in the block.
int32_t Splice(EditFieldData& d, char* t, int at, int remove, const char* bytes, int n) {
  const int length = d.last + 1;
  const int grown = length - remove + n;
  // Only growth can be refused; deleting or replacing by as many bytes goes through in a full
  // field. With maximum 10 and length 10, one more byte would make 11 and is turned down before
  // anything changes.
  if (n > remove && (grown > d.maximum || grown >= d.size)) return kPassOn;
  // The tail moves together with its zero, hence the + 1, and before the new bytes are written
  // over its old place.
  std::memmove(t + at + n, t + at + remove, length - at - remove + 1);
  if (n > 0) std::memcpy(t + at, bytes, n);
  // Zeroes what the shorter text left behind: from length 5 to 3, bytes 4 and 5 are cleared, byte
  // 3 being the moved zero.
  if (grown < length) std::memset(t + grown + 1, 0, length - grown);
  d.last = grown - 1;
  return kDone;
}

int32_t DeleteRun(EditFieldData& d, char* t, int cols) {
  const int s = std::clamp(RunStart(d), 0, d.last + 1);
  const int e = std::min(RunEnd(d), d.last);
  if (e < s) return kPassOn;
  const int from = CharStart(t, s);
  const int end_start = CharStart(t, e);
  const int to = end_start + std::max(TextCharBytes(t + end_start), 1);
  // Removing bytes cannot be refused, so the answer needs no test.
  Splice(d, t, from, to - from, nullptr, 0);
  d.caret = from;
  FixView(d, t, cols);
  return kDone;
}

int32_t Backspace(EditFieldData& d, char* t, int cols) {
  if (d.caret == 0) return kPassOn;
  // The bytes before the caret's character are not touched by the removal, so this start is still
  // right after it.
  const int target = PrevCharStart(t, d.caret);
  const int column = d.caret - d.first;
  Splice(d, t, target, d.caret - target, nullptr, 0);
  // At the left edge the view moves back first so that something before the caret stays visible.
  // With single bytes, first 10 and caret 10 become 8 and 9; first 10 and caret 11 become 9 and
  // 10. At the start of the text the scroll does nothing.
  if (column == 0)
    ScrollLeft(d, t, cols, 2);
  else if (column == 1)
    ScrollLeft(d, t, cols, 1);
  CaretLeftTo(d, t, cols, target);
  return kDone;
}

int32_t DeleteAtCaret(EditFieldData& d, char* t, int cols) {
  if (d.caret >= d.last + 1) return kPassOn;
  const int n = TextCharBytes(t + d.caret);
  // The only character in view was the last one.
  const bool emptied_view = d.first > 0 && d.caret == d.first && d.caret + n == d.last + 1;
  Splice(d, t, d.caret, n, nullptr, 0);
  // The view would now show only the end of the text, so caret and view step back onto the
  // character before.
  if (emptied_view)
    CaretLeftTo(d, t, cols, PrevCharStart(t, d.caret));
  else if (d.caret < d.first || d.caret > d.first + cols - 1)
    FixView(d, t, cols);
  else
    SetCaretCell(d);
  return kDone;
}

// The count picks the case: 0 has nothing to delete and is refused, 1 is the plain caret, and 2 or
// more is a run, which BS and DEL erase alike.
int32_t Delete(EditFieldData& d, char* t, int cols, bool backspace) {
  if (d.selection_count <= 0) return kPassOn;
  if (d.selection_count >= 2) return DeleteRun(d, t, cols);
  return backspace ? Backspace(d, t, cols) : DeleteAtCaret(d, t, cols);
}

// A typed character of n bytes: it replaces a run, writes over the caret's character in
// overwrite mode, or goes in at the caret.
int32_t PutCharacter(EditFieldData& d, char* t, int cols, const char* bytes, int n) {
  if (d.selection_count >= 2) {
    // A run is at least two bytes and a typed character at most two, so erasing first makes room
    // for it in a full field.
    DeleteRun(d, t, cols);
    if (Splice(d, t, d.caret, 0, bytes, n) != kDone) return kPassOn;
  } else {
    // On the zero there is nothing to write over, so overwrite mode inserts there. Writing a
    // double-byte character over a single byte still grows the text by one and can be refused.
    const bool over = d.mode == kEditOverwrite && d.caret < d.last + 1;
    if (Splice(d, t, d.caret, over ? TextCharBytes(t + d.caret) : 0, bytes, n) != kDone) return kPassOn;
  }
  // When the text has reached the maximum, MoveRight may refuse; the caret then stays on the
  // character just put in.
  if (MoveRight(d, t, cols) != kDone) SetCaretCell(d);
  return kDone;
}


// After the text was cut or replaced: caret, view and selection back within it.
void PullIn(EditFieldData& d, const char* t) {
  // The column count is not known here, so positions are only clamped and rounded to character
  // starts; the view is not scrolled to the caret.
  d.caret = CharStart(t, std::clamp(d.caret, 0, d.last + 1));
  d.first = CharStart(t, std::clamp(d.first, 0, d.last + 1));
  if (d.selection_count >= 2)
    SetRun(d, t, RunStart(d), RunEnd(d));
  else if (d.selection_count == 1)
    SetCaretCell(d);
}

// ---- Answers and what follows them ----

// What a handler leaves to do once the instance is given up. The nested sends come last, so
// a field that a paint or a notification reaches again finds its blocks whole, and nothing
// here touches the instance after them.
struct Outcome {
  // Used only while notify is 0; with a notification Finish answers kPassToOwner instead.
  int32_t answer;
  bool paint = false;     // paint at once
  uint16_t notify = 0;    // handed on with answer 3
  bool warning = false;   // the warning melody
  bool clear = false;     // MSG_SET_TEXT "" to itself
};

// The outcome is complete before this runs, so the handler's locks are already released. Clearing
// comes first, so a paint or notification that follows sees the new text.
int32_t Finish(WindowHandle self, const Outcome& o) {
  if (o.clear) SendMessage(self, MSG_SET_TEXT, 0, PtrToLParam(""));
  if (o.paint) InvalidateWindow(self, -1, -1, -1, -1);
  if (o.warning) PlayWarning();
  if (!o.notify) return o.answer;
  RetargetMessage(self, o.notify, 0, self);
  return kPassToOwner;
}

const Outcome kRefusedWithWarning{kPassOn, false, 0, true};
const Outcome kTextChanged{kPassToOwner, true, CTL_TEXT_CHANGED};

// ---- Keys ----

bool IsWordByte(const char* t, int i) {
  // The index must be a character start: a trail byte can have the value of a letter. Setting bit
  // 20h folds upper to lower case, so 41h is tested as 61h.
  const auto c = static_cast<unsigned char>(t[i]);
  return TextCharBytes(t + i) == 1 && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
}

// The bytes are queued and come back through OnKey one by one. A double-byte character takes two
// messages and is joined again by the held lead byte.
void PostKey(WindowHandle self, uint8_t byte, uint16_t shift) {
  const uint16_t key = byte < 0x80 ? byte : static_cast<uint16_t>(kPostedHighByte | byte);
  QueueMessage(self, MSG_KEY, key, shift);
}

// CTRL+U selects the whole text and CTRL+W the word of letters and digits at the caret, and
// a posted DEL erases it; every other key with CTRL or GRPH goes on.
Outcome ModifiedKey(EditFieldData& d, WindowHandle self, uint16_t key, uint16_t shift) {
  if (!(shift & kShiftCtrl) || (key != kLetterU && key != kLetterW)) return {kPassToOwner};
  TextLock lock(d);
  const char* t = lock.get();
  const int length = t ? d.last + 1 : 0;
  if (key == kLetterU) {
    // The caret goes to the last character. If that is the only one and a single byte, the count
    // is 1 and the DEL posted below erases it at the caret.
    d.caret = length > 0 ? CharStart(t, length - 1) : 0;
    Select(d, 0, length);
  } else if (d.caret >= length) {
    // Behind the last character CTRL+W only steps left and erases nothing.
    QueueMessage(self, MSG_KEY, kKeyLeft, 0);
    return {kDone};
  } else if (IsWordByte(t, d.caret)) {
    // In "ab cd" with the caret on c, the search left stops at the blank and the search right at
    // the end, giving the run 3..4. Both go through character starts, as IsWordByte requires.
    int s = d.caret;
    while (s > 0 && IsWordByte(t, PrevCharStart(t, s))) s = PrevCharStart(t, s);
    int e = d.caret;
    while (e + 1 <= d.last && IsWordByte(t, e + 1)) ++e;
    SetRun(d, t, s, e);
    d.caret = e;
  }
  // Erasing through a queued DEL lets the ordinary key path apply its read-only test, warning and
  // change notification. When the caret is on no word character, the DEL acts on the selection as
  // it stands.
  QueueMessage(self, MSG_KEY, kKeyDel, 0);
  return {kDone};
}

// F1 posts the template's character at the caret's index, F3 everything from there on.
Outcome Recall(const EditFieldData& d, WindowHandle self, uint16_t key, uint16_t shift) {
  const int length = static_cast<int>(std::strlen(g_template));
  // The caret counts bytes of the field's text and may fall inside a character of the template, so
  // it is rounded up. With template "ABC" and caret 1, F1 posts B and F3 posts B and C; behind the
  // template neither posts a key.
  const int from = d.caret < length ? NextCharStart(g_template, d.caret) : length;
  const int to = key == kKeyF1 ? from + TextCharBytes(g_template + from) : length;
  for (int i = from; i < to; ++i) PostKey(self, static_cast<uint8_t>(g_template[i]), shift);
  return key == kKeyF1 ? Outcome{kDone} : kRefusedWithWarning;
}

Outcome SpecialKey(EditFieldData& d, char* t, WindowHandle self, uint16_t key, uint16_t shift, int cols) {
  switch (key) {
    case kKeyBs:
    case kKeyDel:
      if (Delete(d, t, cols, key == kKeyBs) != kDone) return kRefusedWithWarning;
      d.state |= kEditModified;
      return kTextChanged;
    case kKeyRtn:
      // Done before the owner sees the key, since the owner may change or close the field on RTN.
      SetTemplate(t);
      return {kPassToOwner};
    case kKeyTab:
    case kKeyEsc:
    case kKeyUp:
    case kKeyDown:
      return {kPassToOwner};
    case kKeyIns:
      d.mode = d.mode == kEditInsert ? kEditOverwrite : kEditInsert;
      // The repaint is needed because the mode shows only in the caret's colour.
      return {kDone, true};
    case kKeyLeft:
    case kKeyRight:
      if ((key == kKeyLeft ? MoveLeft(d, t, cols) : MoveRight(d, t, cols)) != kDone) return kRefusedWithWarning;
      return {kDone, true};
    case kKeyHomeClr:
      // The text is not cleared here: the message to itself locks the same blocks, so Finish sends
      // it after they are released.
      return {kDone, false, 0, false, true};
    case kKeyF1:
    case kKeyF3:
      return Recall(d, self, key, shift);
  }
  return {kPassToOwner, false, 0, true};
}

// A character byte: a lead byte waits for the next byte, and the pair goes in as one.
Outcome CharacterKey(EditFieldData& d, char* t, uint8_t held, uint8_t byte, int cols) {
  if (!held && IsTextLeadByte(byte)) {
    // Half a character is not text yet, so there is no paint, no notification and no modified
    // mark.
    d.held_lead = byte;
    return {kDone};
  }
  // For a single byte both elements are the same and only the first is used. With 83h held and 41h
  // arriving, the two go in as one character.
  const char bytes[2] = {static_cast<char>(held ? held : byte), static_cast<char>(byte)};
  if (PutCharacter(d, t, cols, bytes, held ? 2 : 1) != kDone) return kRefusedWithWarning;
  d.state |= kEditModified;
  return kTextChanged;
}

Outcome OnKey(const MessageFrame& f, WindowHandle self) {
  Instance inst(self);
  if (!inst) return {kFailed};
  EditFieldData& d = *inst;
  const uint16_t key = f.wparam;
  const uint16_t shift = LoWord(f.lparam);
  const uint8_t byte = static_cast<uint8_t>(key & 0xFF);
  // Any key but the next character byte drops a held lead byte.
  const uint8_t held = d.held_lead;
  d.held_lead = 0;
  // Comes before the tests for text and read-only, so CTRL+U and CTRL+W are taken in a field
  // without text too; their posted keys meet those tests later.
  if (shift & (kShiftCtrl | kShiftGrph)) return ModifiedKey(d, self, key, shift);
  if (!HasText(d)) return {kPassOn};
  if (d.flags & kEditReadOnly) return {kPassToOwner};
  TextLock lock(d);
  char* t = lock.get();
  if (!t) return {kFailed, false, 0, true};
  const int cols = ViewCols(f);
  // Special keys have a low byte of 0 or are control codes below 32. DEL, 3900h, therefore goes to
  // SpecialKey, while a posted FF83h counts as the character byte 83h.
  return byte >= 32 ? CharacterKey(d, t, held, byte, cols) : SpecialKey(d, t, self, key, shift, cols);
}

// ---- Mouse ----

// The run follows the caret from the end it was at.
void ExtendSelection(EditFieldData& d, const char* t) {
  const int s = RunStart(d), e = RunEnd(d), p = d.caret;
  // first plus previous_column is where the caret was before this move, so the caller must set
  // previous_column and call this before it scrolls. Pressed at 3 and dragged to 5, the run is
  // 3..5 with the caret at its right end; going back to 4 gives 3..4.
  const bool at_right_end = d.first + d.previous_column == CharStart(t, std::max(e, 0));
  if (p > e)
    SetRun(d, t, at_right_end ? s : e, p);
  else if (p < s)
    SetRun(d, t, p, s == d.last + 1 ? p : e);
  else if (at_right_end)
    SetRun(d, t, s, p);
  else
    SetRun(d, t, p, e);
}

int32_t Click(EditFieldData& d, const char* t, int cols, int column) {
  // Tested before the view's range, so a click to the right of the text puts the caret behind the
  // last character. With five characters from column 0, column 6 gives caret 5.
  if (column > d.last - d.first + 1) {
    d.caret = d.last + 1;
  } else if (column < 0 || column > cols - 1) {
    return kPassOn;
  } else {
    d.previous_column = d.caret - d.first;
    d.caret = CharStart(t, d.first + column);
  }
  SetCaretCell(d);
  return kDone;
}

int32_t Drag(EditFieldData& d, const char* t, int cols, int column) {
  if (column == d.caret - d.first) return kPassOn;
  // However far outside the pointer is, it counts as one cell beyond the edge, so a drag message
  // there moves the caret by one character.
  column = std::clamp(column, -1, cols);
  if (d.first + column > d.last) return kPassOn;
  if (column >= 0 && column < cols) {
    const int p = CharStart(t, d.first + column);
    if (p == d.caret) return kPassOn;
    d.previous_column = d.caret - d.first;
    d.caret = p;
    ExtendSelection(d, t);
  } else if (column < 0) {
    if (d.first == 0 || d.caret == 0) return kPassOn;
    d.previous_column = d.caret - d.first;
    d.caret = PrevCharStart(t, d.caret);
    // The run is extended while first still matches previous_column; the view scrolls afterwards.
    ExtendSelection(d, t);
    d.first = PrevCharStart(t, d.first);
  } else {
    const int n = TextCharBytes(t + d.caret);
    if (d.caret + n > d.last) return kPassOn;
    d.previous_column = d.caret - d.first;
    d.caret += n;
    ExtendSelection(d, t);
    d.first = NextCharStart(t, d.first + 1);
    if (d.caret > d.first + cols - 1) d.first = NextCharStart(t, d.caret - cols + 1);
  }
  return kDone;
}

Outcome OnMouse(const MessageFrame& f, WindowHandle self) {
  Instance inst(self);
  if (!inst) return {kFailed};
  EditFieldData& d = *inst;
  if (!HasText(d)) return {kPassOn};
  const uint16_t kind = f.wparam >> 8, button = f.wparam & 0xFF;
  // The pointer and the field's left edge are turned into columns separately: x 43 in a field at
  // 16 gives 5 - 2 = 3. The signed cast keeps a pointer left of the screen negative.
  const int column = static_cast<int16_t>(HiWord(f.lparam)) / kCellWidth - f.a / kCellWidth;
  if (button != MOUSE_PRIMARY) return {kPassOn};
  // The release changes nothing in the field; it only becomes the owner's click notification.
  if (kind == MOUSE_UP) return {kPassToOwner, false, CTL_CLICKED};
  if (kind != MOUSE_DOWN && kind != MOUSE_DRAG) return {kPassOn};
  TextLock lock(d);
  const char* t = lock.get();
  if (!t) return {kFailed};
  int32_t r;
  if (kind == MOUSE_DOWN) {
    d.held_lead = 0;
    r = Click(d, t, ViewCols(f), column);
  } else {
    d.drag_state |= kEditDragging;
    r = Drag(d, t, ViewCols(f), column);
    d.drag_state &= ~kEditDragging;
  }
  return {r, r == kDone};
}

// ---- Painting and focus ----

// Whole characters of t from `from` (and starting before end) into out, at most cells cells; a
// double-byte character that does not fit the last cell leaves a blank there.
void VisiblePart(const char* t, int from, int end, int cells, char* out) {
  // A byte fills one cell, so n counts both. Two double-byte characters in 3 cells give the first
  // one and a blank. The output needs room for cells + 1 bytes.
  int n = 0;
  for (int i = from, step; n < cells && i < end && (step = TextCharBytes(t + i)) != 0; i += step) {
    if (n + step > cells) {
      out[n++] = ' ';
      break;
    }
    std::memcpy(out + n, t + i, step);
    n += step;
  }
  out[n] = 0;
}

int32_t PaintFailed(const MessageFrame& f, WindowHandle self) {
  QueueMessage(GetOwnerWindow(self), MSG_PAINT_FAILED, f.message, self);
  return kFailed;
}

int32_t OnPaint(const MessageFrame& f, WindowHandle self) {
  Instance inst(self);
  if (!inst) return PaintFailed(f, self);
  const EditFieldData& d = *inst;
  const int cols = Cols(f);
  char row[kMaxCells + 1];
  // The whole row is blanked first, because a text shorter than the view would leave old
  // characters behind it.
  std::memset(row, ' ', cols);
  row[cols] = 0;
  GfxDrawText(self, f.a, f.b, row, kPlainText);
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const auto colour = static_cast<ColourCode>(f.e);
  // The bevel is drawn 8 pixels wider on both sides, and it wins when kEditNoBorder is set too.
  if (d.flags & kEditBevelFrame)
    PaintBevelFrame(self, MSG_PAINT, static_cast<int16_t>(f.a - 8), f.b, static_cast<int16_t>(f.c + 16), f.d, colour,
                    f.wparam, list);
  else if (!(d.flags & kEditNoBorder))
    PaintOutlineFrame(self, f.message, f.a, f.b, f.c, f.d, colour, f.wparam, list);
  if (!HasText(d)) return kPassOn;
  TextLock lock(d);
  const char* t = lock.get();
  if (!t) return PaintFailed(f, self);
  if (d.first < 0 || d.first >= d.size) return kDone;
  VisiblePart(t, d.first, d.size, cols, row);
  GfxDrawText(self, f.a, f.b, row, kPlainText);
  if (!(d.state & kEditFocused) || (d.flags & kEditReadOnly)) return kDone;
  const bool caret_cell = d.selection_count < 2;
  // A run that begins left of the view is drawn from the view's start: with first 10 and run
  // 6..12, three cells from column 0 are marked.
  const int from = caret_cell ? d.caret : std::max(RunStart(d), d.first);
  const int column = from - d.first;
  if (from < 0 || from >= d.size || column < 0 || column >= cols) return kDone;
  // The end only limits where a character may start, so from + 1 still draws a double-byte
  // character under the caret whole.
  VisiblePart(t, from, caret_cell ? from + 1 : RunEnd(d) + 1, cols - column, row);
  if (caret_cell && !row[0]) std::strcpy(row, " ");  // the caret on the terminating zero
  GfxDrawText(self, static_cast<int16_t>(f.a + column * kCellWidth), f.b, row,
              d.mode == kEditOverwrite ? kOverwriteCaret : kInsertCaret);
  return kDone;
}

int32_t OnFocus(const MessageFrame& f, WindowHandle self) {
  uint16_t note = 0;
  {
    // The inner block ends both locks before the repaint and the notification below, which can
    // reach this field again.
    Instance inst(self);
    if (!inst) return kFailed;
    EditFieldData& d = *inst;
    d.held_lead = 0;
    TextLock lock(d);
    // The text at a focus change becomes the template, so after entering a field F1 and F3 can
    // bring back what it held then.
    if (lock.get()) SetTemplate(lock.get());
    if (f.wparam == 1) {
      d.state |= kEditFocused;
      note = CTL_FOCUS_GAINED;
    } else if (f.wparam == 0) {
      d.state &= ~kEditFocused;
      note = CTL_FOCUS_LOST;
    }
  }
  // The caret is drawn only with kEditFocused set, so this paint removes it.
  if (note == CTL_FOCUS_LOST) InvalidateWindow(self, -1, -1, -1, -1);
  // The window manager sends lparam 0; a field that passes the focus on itself says so.
  if (note && f.lparam == 0) SendMessage(self, note, 0, self);
  return kDone;
}

// ---- Text, selection and limits ----

Outcome OnSetText(const MessageFrame& f, WindowHandle self) {
  Instance inst(self);
  if (!inst) return {kFailed};
  EditFieldData& d = *inst;
  d.held_lead = 0;
  if (!HasText(d)) {
    const MemHandle h = AllocHandle(static_cast<uint16_t>(d.maximum + 1), 0);
    if (h == kNoHandle) return {kFailed};
    // The new block is tried before the old one is given up, so a failure leaves the instance as
    // it was.
    if (!LockHandle(h)) {
      FreeHandle(h);
      return {kFailed};
    }
    UnlockHandle(h);
    if (d.text != kNoHandle) FreeHandle(d.text);  // an emptied item list's block
    d.text = h;
    d.size = static_cast<uint16_t>(d.maximum + 1);
  }
  TextLock lock(d);
  char* t = lock.get();
  if (!t) return {kFailed};
  const char* s = f.lparam ? LParamToPtr<const char>(f.lparam) : "";
  // The new text must not lie in this field's own block, which is wiped before it is copied from.
  std::memset(t, 0, d.size);
  // Both limits count: a block handed over by CTL_SET_BUFFER can be smaller than the maximum
  // allows.
  const int n = WholeCharsWithin(s, std::min<int>(d.maximum, d.size - 1));
  std::memcpy(t, s, n);
  d.first = 0;
  d.previous_column = -1;
  d.caret = n;
  d.last = n - 1;
  // In a full field the caret sits on the last character, in line with MoveRight: maximum 5 and
  // "HELLO" give caret 4.
  if (n > 0 && n >= d.maximum) d.caret = CharStart(t, d.last);
  FixView(d, t, ViewCols(f));
  // Has to follow FixView, which sets the selection back to the caret's cell.
  if (f.wparam) Select(d, 0, n);
  return {kDone, true};
}

int32_t OnGetText(const MessageFrame& f, WindowHandle self) {
  auto* out = LParamToPtr<TextBuffer>(f.lparam);
  // Emptied before anything can fail, so the caller has a terminated string on every answer.
  if (out && out->data && out->capacity) out->data[0] = 0;
  Instance inst(self);
  if (!inst) return kFailed;
  if (!HasText(*inst)) return kPassOn;
  TextLock lock(*inst);
  if (!lock.get()) return kFailed;
  CopyOut(lock.get(), out);
  return kDone;
}

// A view that could not move still answers kDone; moved tells the caller whether a paint is due.
int32_t OnScroll(const MessageFrame& f, WindowHandle self, bool* moved) {
  Instance inst(self);
  if (!inst) return kFailed;
  EditFieldData& d = *inst;
  if (!HasText(d)) return kPassOn;
  TextLock lock(d);
  const char* t = lock.get();
  if (!t) return kFailed;
  const int cols = ViewCols(f);
  const int kind = f.wparam >> 8, low = f.wparam & 0xFF;
  int32_t r = kPassOn;
  // Kind 1 moves by one cell and kind 2 by a view's width; an odd low byte means left, an even one
  // right.
  if (kind == 1 || kind == 2) {
    const int n = kind == 1 ? 1 : cols;
    r = low & 1 ? ScrollLeft(d, t, cols, n) : ScrollRight(d, t, cols, n);
  } else if (kind == 4) {
    // The thumb's percentage, its product in 32 bits, rounded on the first decimal.
    const int32_t product = (d.last + 1 - cols) * low;
    // With 30 characters, 10 columns and 33 percent, the product is 660 and x is 6.6. The whole
    // part is 6 and the first decimal 6, so the target is 7.
    const double x = product * 0.01;
    int target = static_cast<int>(static_cast<float>(x));
    if (static_cast<int>(10 * x) - 10 * target > 4) ++target;
    // A text shorter than the view gives a negative target and goes to the start.
    if (target < 0 || target > d.last) target = 0;
    if (target > d.first) r = ScrollRight(d, t, cols, target - d.first);
    if (target < d.first) r = ScrollLeft(d, t, cols, d.first - target);
  }
  *moved = r == kDone;
  return kDone;
}

int32_t OnSetSelection(const MessageFrame& f, EditFieldData& d) {
  const auto* r = LParamToPtr<const int16_t>(f.lparam);
  if (!HasText(d)) return kPassOn;
  if (!r) return kDone;
  const int count = r[2] / kCellWidth;
  // A caret cell or an empty selection is stored as given, without a check against the text, and
  // the caret itself does not move. Wider rectangles go through SetRun: x 8 and width 24 select
  // the cells 1 to 3.
  if (count < 2) {
    d.selection_x = r[0];
    d.selection_y = r[1];
    d.selection_w = r[2];
    d.selection_h = r[3];
    d.selection_count = std::max(count, 0);
    return kDone;
  }
  TextLock lock(d);
  if (!lock.get()) return kFailed;
  SetRun(d, lock.get(), r[0] / kCellWidth, r[0] / kCellWidth + count - 1);
  return kDone;
}

int32_t OnGetSelection(const MessageFrame& f, const EditFieldData& d) {
  auto* r = LParamToPtr<int16_t>(f.lparam);
  if (!HasText(d)) return kPassOn;
  if (r) {
    r[0] = static_cast<int16_t>(d.selection_x);
    r[1] = static_cast<int16_t>(d.selection_y);
    r[2] = static_cast<int16_t>(d.selection_w);
    r[3] = static_cast<int16_t>(d.selection_h);
  }
  return kDone;
}

// A new block of n + 1 bytes takes the text, cut on a character boundary to n.
int32_t OnSetMaxLength(const MessageFrame& f, EditFieldData& d) {
  const auto* word = LParamToPtr<const uint16_t>(f.lparam);
  if (!word || *word > kEditLargestMaximum) return kFailed;
  const int n = *word;
  // The new block is filled before the old one is freed, so a failure up to that point keeps the
  // old text and maximum.
  const MemHandle h = AllocHandle(static_cast<uint16_t>(n + 1), 0);
  if (h == kNoHandle) return kFailed;
  char* t = reinterpret_cast<char*>(LockHandle(h));
  int length = 0;
  if (t && HasText(d)) {
    TextLock old(d);
    if (old.get()) {
      length = WholeCharsWithin(old.get(), n);
      std::memcpy(t, old.get(), length);
    } else {
      t = nullptr;
    }
  }
  if (!t) {
    FreeHandle(h);
    return kFailed;
  }
  if (d.text != kNoHandle) FreeHandle(d.text);
  d.text = h;
  d.size = static_cast<uint16_t>(n + 1);
  d.maximum = static_cast<uint16_t>(n);
  d.last = length - 1;
  PullIn(d, t);
  UnlockHandle(h);
  return kDone;
}

// The block becomes the text block; its text ends at its first zero, or at its last byte,
// which becomes one.
int32_t OnSetBuffer(const MessageFrame& f, EditFieldData& d) {
  const auto h = static_cast<MemHandle>(f.lparam);
  const int32_t size = GetHandleSize(h);
  // The size is kept in 16 bits, so a larger block cannot be described.
  if (size <= 0 || size > UINT16_MAX) return kFailed;
  char* t = reinterpret_cast<char*>(LockHandle(h));
  if (!t) return kFailed;
  size_t length = strnlen(t, size);
  // An 8-byte block without a zero loses its last byte and becomes a text of 7.
  if (length == static_cast<size_t>(size)) t[--length] = 0;
  // Handing in the block the field already has must not free it. From here on the field owns h and
  // frees it when it is destroyed.
  if (d.text != kNoHandle && d.text != h) FreeHandle(d.text);
  d.held_lead = 0;
  d.text = h;
  d.size = static_cast<uint16_t>(size);
  d.last = static_cast<int32_t>(length) - 1;
  PullIn(d, t);
  UnlockHandle(h);
  return kDone;
}

// ---- The item list ----

// The whole length (mark, text, zero) of the item at offset at, or 0 when the block ends first.
int ItemBytes(const char* t, int size, int at) {
  // An item needs at least its mark and its zero. The search begins behind the mark, because an
  // unmarked item starts with a 0 byte; a marked "AB" takes 4 bytes.
  if (at < 0 || at + 1 >= size) return 0;
  const void* zero = std::memchr(t + at + 1, 0, size - at - 1);
  return zero ? static_cast<int>(static_cast<const char*>(zero) - (t + at)) + 1 : 0;
}

// The offset of item index, or -1.
int FindItem(const char* t, int size, int index) {
  int at = 0;
  for (int i = 0; i < index; ++i) {
    const int n = ItemBytes(t, size, at);
    if (!n) return -1;
    at += n;
  }
  // An index just past the last item ends at the block's end, where no item starts, and so gives
  // -1.
  return ItemBytes(t, size, at) ? at : -1;
}

int32_t OnAddString(const MessageFrame& f, EditFieldData& d) {
  const char* s = f.lparam ? LParamToPtr<const char>(f.lparam) : "";
  if (d.last + 1 >= d.item_limit) return kPassOn;
  const size_t length = std::strlen(s);
  // In a list the size is exactly the bytes in use, so the new item starts there. "ABC" in an
  // empty list makes a block of 5: mark, three letters and zero.
  const size_t at = d.text == kNoHandle ? 0 : d.size;
  const size_t grown = at + length + 2;
  if (grown > UINT16_MAX) return kFailed;
  if (d.text == kNoHandle) {
    const MemHandle h = AllocHandle(static_cast<uint16_t>(grown), 0);
    if (h == kNoHandle) return kFailed;
    d.text = h;
  } else if (ReallocHandle(static_cast<uint16_t>(grown), d.text) != kDone) {
    return kFailed;
  }
  d.size = static_cast<uint16_t>(grown);
  char* t = reinterpret_cast<char*>(LockHandle(d.text));
  if (!t) return kFailed;
  t[at] = 0;
  std::memcpy(t + at + 1, s, length);
  t[at + 1 + length] = 0;
  ++d.last;
  UnlockHandle(d.text);
  return kDone;
}

int32_t OnDeleteString(const MessageFrame& f, EditFieldData& d) {
  const int index = f.wparam;
  if (!HasText(d) || d.last < 0 || index > d.last) return kPassOn;
  MemHandle h = kNoHandle;
  bool marked = false;
  {
    TextLock lock(d);
    const char* t = lock.get();
    if (!t) return kFailed;
    const int at = FindItem(t, d.size, index);
    if (at < 0) return kPassOn;
    const int n = ItemBytes(t, d.size, at);
    marked = t[at] == '*';
    // The list is copied without the item instead of being shifted in place. For items of 4, 5 and
    // 3 bytes, deleting index 1 copies the first 4 and then the 3 from offset 9.
    const int size = d.size - n;
    h = AllocHandle(static_cast<uint16_t>(size), 0);
    if (h == kNoHandle) return kFailed;
    char* out = reinterpret_cast<char*>(LockHandle(h));
    if (!out) {
      FreeHandle(h);
      return kFailed;
    }
    std::memcpy(out, t, at);
    std::memcpy(out + at, t + at + n, size - at);
    UnlockHandle(h);
    d.size = static_cast<uint16_t>(size);
  }
  // Waits for the inner block's end, since the old list was locked and being read there.
  FreeHandle(d.text);
  d.text = h;
  --d.last;
  // Here selection_count is the number of marked items, so deleting an unmarked one leaves it.
  if (marked && d.selection_count > 0) --d.selection_count;
  return kDone;
}

int32_t OnSelectString(const MessageFrame& f, EditFieldData& d) {
  if (!HasText(d)) return kPassOn;
  TextLock lock(d);
  const char* t = lock.get();
  if (!t) return kFailed;
  const char* s = f.lparam ? LParamToPtr<const char>(f.lparam) : "";
  int found = -1;
  // The search starts at item wparam and does not wrap around. The comparison skips the mark and
  // takes whole strings with their case.
  for (int i = f.wparam, at = FindItem(t, d.size, i); i <= d.last && at >= 0; ++i) {
    if (std::strcmp(t + at + 1, s) == 0) {
      found = i;
      break;
    }
    const int n = ItemBytes(t, d.size, at);
    at = ItemBytes(t, d.size, at + n) ? at + n : -1;
  }
  if (found < 0) {
    // Not finding the string is still answered with kDone; the selected cell of -1 tells the
    // difference.
    SetCell(d, -1);
    return kDone;
  }
  d.previous_column = d.caret - d.first;
  d.first = found;
  const int rows = f.d / 16;
  // Near the end the view is pulled back so that its rows stay filled: with 10 items, 4 rows and
  // item 8 found, it starts at 6.
  if (d.last < d.first + rows - 1) d.first = std::max(d.last + 1 - rows, 0);
  d.caret = found;
  SetCell(d, found);
  return kDone;
}

int32_t OnGetString(const MessageFrame& f, const EditFieldData& d) {
  auto* out = LParamToPtr<TextBuffer>(f.lparam);
  if (out && out->data && out->capacity) out->data[0] = 0;
  if (!HasText(d) || f.wparam > d.last) return kPassOn;
  TextLock lock(d);
  const char* t = lock.get();
  if (!t) return kFailed;
  const int at = FindItem(t, d.size, f.wparam);
  if (at < 0) return kPassOn;
  CopyOut(t + at + 1, out);
  return kDone;
}

// ---- The rest of the instance's messages ----

int32_t OnCreate(const MessageFrame& f, WindowHandle self) {
  // Only the instance block is made here. A text block comes with the first message that brings
  // text, an item, a buffer or a maximum.
  const MemHandle h = AllocHandle(sizeof(EditFieldData), 0);
  if (h == kNoHandle) return kFailed;
  auto* d = LockHandleAs<EditFieldData>(h);
  if (!d) {
    FreeHandle(h);
    return kFailed;
  }
  Reset(*d, self, LoWord(f.lparam) & (kEditReadOnly | kEditNoBorder | kEditBevelFrame));
  UnlockHandle(h);
  if (SetWindowData(self, h) != kDone) {
    FreeHandle(h);
    return kFailed;
  }
  return kDone;
}

int32_t OnDestroy(WindowHandle self) {
  {
    Instance inst(self);
    if (inst) {
      if ((*inst).text != kNoHandle) FreeHandle((*inst).text);
      // The text goes first because its handle is stored in the instance, and the instance's own
      // handle is taken out before the lock is released and the block freed.
      const MemHandle h = inst.handle();
      inst.Release();
      FreeHandle(h);
    }
  }
  DestroyWindow(self);
  return kDone;
}

void PutWord(const MessageFrame& f, int value) {
  if (auto* word = LParamToPtr<uint16_t>(f.lparam)) *word = static_cast<uint16_t>(value);
}

// The messages that only read or set the instance, and 1 for those the field does not take.
int32_t InstanceMessage(const MessageFrame& f, EditFieldData& d) {
  // Runs with the instance locked by EditFieldProc, so nothing in here sends a message or paints.
  switch (f.message) {
    case MSG_GET_TEXT_LENGTH:
      if (!HasText(d)) return kPassOn;
      PutWord(f, d.last + 1);
      return kDone;
    case CTL_SET_SELECTION:
      return OnSetSelection(f, d);
    case CTL_GET_SELECTION:
      return OnGetSelection(f, d);
    case CTL_SET_MODIFIED:
      d.state = static_cast<uint8_t>(f.wparam ? d.state | kEditModified : d.state & ~kEditModified);
      return kDone;
    case CTL_GET_MODIFIED:
      PutWord(f, d.state & kEditModified ? 1 : 0);
      return kDone;
    case CTL_SET_MAX_LENGTH:
      return OnSetMaxLength(f, d);
    case CTL_GET_MAX_LENGTH:
      PutWord(f, d.maximum);
      return kDone;
    case CTL_SET_ITEM_COUNT:
      if (const auto* word = LParamToPtr<const uint16_t>(f.lparam)) d.item_limit = *word;
      return kDone;
    case CTL_GET_ITEM_COUNT:
      PutWord(f, d.item_limit);
      return kDone;
    case CTL_SET_BUFFER:
      return OnSetBuffer(f, d);
    case CTL_GET_BUFFER:
      // Hands out the handle itself, not a copy; the field keeps ownership of the block.
      if (auto* out = LParamToPtr<int32_t>(f.lparam)) *out = d.text;
      return kDone;
    case CTL_ADD_STRING:
      return OnAddString(f, d);
    case CTL_DELETE_STRING:
      return OnDeleteString(f, d);
    case CTL_GET_STRING:
      return OnGetString(f, d);
    case CTL_CLEAR:
      if (d.text != kNoHandle) FreeHandle(d.text);
      // Flags go back to 0, so read-only and border settings are lost along with the text, focus
      // and modified state; only the window handle is kept.
      Reset(d, d.self, 0);
      return kDone;
  }
  return kPassOn;
}

}  // namespace

int32_t EditFieldProc(MessageFrame f) {
  if (f.instance == 0) return ClassMessage(f);
  const auto self = static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(f, self);
    case MSG_DESTROY:
      return OnDestroy(self);
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return OnPaint(f, self);
    case MSG_MOUSE:
      // OnMouse returns, and so unlocks, before Finish begins; the same holds for the other
      // handlers passed this way.
      return Finish(self, OnMouse(f, self));
    case MSG_KEY:
      return Finish(self, OnKey(f, self));
    case MSG_FOCUS:
      return OnFocus(f, self);
    case MSG_SET_TEXT:
      return Finish(self, OnSetText(f, self));
    case MSG_GET_TEXT:
      return OnGetText(f, self);
    case MSG_SCROLL: {
      bool moved = false;
      const int32_t r = OnScroll(f, self, &moved);
      return Finish(self, {r, moved});
    }
    case CTL_SELECT_STRING: {
      int32_t r;
      {
        // The inner block releases the instance before the repaint below can ask for it again.
        Instance inst(self);
        r = inst ? OnSelectString(f, *inst) : kFailed;
      }
      if (r == kDone) InvalidateWindow(self, 0, 0, 0, 0);
      return r;
    }
    case MSG_QUERY_ACTIVATE:
      // Asks the window's style and not the instance flags, so CTL_CLEAR does not change this
      // answer.
      return GetWindowStyle(self) & kEditReadOnly ? kRefused : kDone;
    // OnFocus sends its notes to the field itself; from here they go on to the owner.
    case CTL_SELECTION_CHANGED:
    case CTL_FOCUS_GAINED:
    case CTL_FOCUS_LOST:
      return kPassToOwner;
  }
  // The rest reads or sets the instance; anything else answers 1 from there.
  Instance inst(self);
  return inst ? InstanceMessage(f, *inst) : kFailed;
}

// Points at the live buffer, so the text changes with the next RTN or focus message; a caller that
// needs it longer has to copy it.
const char* RecallTemplate() { return g_template; }
