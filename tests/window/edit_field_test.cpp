/*
 * Drives the edit field's window procedure through messages and compares its answers, text, caret,
 * view, tones and owner notifications with expected values. Set-up stacks a probe over the real
 * window manager, loads the field class and creates one field under an owner window whose traffic
 * is recorded. A test usually sets the text by message, puts caret and view straight into the
 * field's data block, sends keys or mouse events and reads the result back. Keys that the field
 * posts to itself take effect only once the queue is drained. The recorded messages, paint
 * requests and tones pile up across steps, so they must be cleared or marked just before the step
 * being counted.
 */
#include "window/edit_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "platform/beeper.h"
#include "platform/sjis.h"
#include "tests/window/window_fixture.h"
#include "window/window_manager.h"

namespace {

using wintest::g_behaviour;
using wintest::g_received;

constexpr int16_t kOwnerClass = 300;
// Multiples of the 8 by 16 text cell: the field starts at text column 8, row 4, which the painting
// tests rely on.
constexpr int16_t kFieldX = 64, kFieldY = 64;

// Keys without a character carry their code in the high byte and zero in the low byte; BS and RTN
// arrive as plain byte values.
constexpr uint16_t kBs = 8, kRtn = 13, kIns = 0x3800, kDel = 0x3900, kLeft = 0x3B00, kRight = 0x3C00,
                   kHomeClr = 0x3E00, kF1 = 0x6200, kF2 = 0x6300, kF3 = 0x6400;
constexpr uint16_t kCtrl = 0x10;

// The distribution's warning: on, 2793, 3728, off.
const std::string kWarningMelody("SND1\xE0\x2E\xE9\x0A\x50\x46\x90\x0E\0\0\0\0", 16);

// Requests that reached SVC_WINDOW, from a newer procedure that passes them on.
std::vector<WindowRectRequest> g_invalidations;
// Stores a copy of the request, so a test can still read it after the send that carried it has
// returned.
int32_t ManagerProbe(MessageFrame f) {
  if (f.message == WND_INVALIDATE) g_invalidations.push_back(*LParamToPtr<WindowRectRequest>(f.lparam));
  return kPassOn;
}

// Takes ints because byte values above 0x7F would be narrowing errors in a list of signed chars.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// One key message. A double-byte character is two of these, lead byte first, so {0x82}, {0xA0}
// types a single character.
struct Key {
  uint16_t code;
  uint16_t shift = 0;
};

// Fixture with one field, 16 cells wide and still without a text block; a test that needs text
// must send MSG_SET_TEXT first.
class EditFieldTest : public wintest::WindowTest {
 protected:
  // The settings and the sound file must exist before the class is initialised, since that is when
  // the warning melody is loaded. The probe is registered after the real manager has been created,
  // so it sees later requests first. Both logs are emptied at the end so that creation traffic
  // doesn't count.
  void SetUp() override {
    WindowTest::SetUp();
    WriteSettings("WARNING.SND");
    HostWrite(A("WARNING.SND"), kWarningMelody);
    RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
    SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    RegisterClassProc(SVC_WINDOW, -1, ManagerProbe);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_EDIT_FIELD, -1, EditFieldProc);
    ASSERT_EQ(InitClass(), 0);
    Probe(kOwnerClass);
    owner_ = CreateWindow(kOwnerClass, WS_VISIBLE, 0, 0, 320, 200, -1, 0, 0);
    // The owner passes what it gets back, so a send answers what the field answered.
    g_behaviour[owner_] = [](const MessageFrame&) { return kPassToOwner; };
    field_ = NewField(16);
    ASSERT_NE(field_, -1);
    g_received.clear();
    g_invalidations.clear();
  }

  // Rewrites the whole settings file. The class notices only at its next initialisation or on a
  // settings-changed message, so a test has to send one of them afterwards.
  void WriteSettings(const std::string& sound) {
    HostWrite(A("NAVORA.INI"), std::string(wintest::kIni) + "[KEY]\r\nSOUND=" + sound + "\r\n");
  }
  // Can be repeated within a test: it reads the warning sound and the recall template again, which
  // stands in for a fresh launch.
  static int32_t InitClass() { return SendToClass(CLS_EDIT_FIELD, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0); }
  static void SaveClass() { SendToClass(CLS_EDIT_FIELD, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0); }

  // The width is given in cells and becomes cols * 8 pixels. A field created beside field_ gets
  // another number than the default 3; tests that replace field_ destroy it first and reuse 3.
  WindowHandle NewField(int cols, uint32_t style = WS_VISIBLE, uint8_t number = 3) {
    return CreateWindow(CLS_EDIT_FIELD, style, kFieldX, kFieldY, static_cast<int16_t>(cols * 8), 16, 0x33, number,
                        owner_);
  }

  int32_t Send(uint16_t message, uint16_t wparam = 0, LParam lparam = 0) const {
    return SendMessage(field_, message, wparam, lparam);
  }
  // With select_all set to 1 the new text is selected as a whole, so the next typed character
  // replaces it.
  int32_t SetText(const std::string& text, uint16_t select_all = 0) const {
    return Send(MSG_SET_TEXT, select_all, PtrToLParam(text.c_str()));
  }
  int32_t SetMaximum(uint16_t n) const { return Send(CTL_SET_MAX_LENGTH, 0, PtrToLParam(&n)); }
  int32_t Press(Key k) const { return Send(MSG_KEY, k.code, k.shift); }
  std::vector<int32_t> PressAll(const std::vector<Key>& keys) const {
    std::vector<int32_t> answers;
    for (Key k : keys) answers.push_back(Press(k));
    return answers;
  }
  // The event kind goes in the high byte of wparam and the button in the low byte. x counts from
  // the same origin as kFieldX, so column n of the field is kFieldX + n * 8.
  int32_t Mouse(uint16_t kind, int16_t x) const {
    return Send(MSG_MOUSE, static_cast<uint16_t>(kind << 8 | MOUSE_PRIMARY), MakeLParam(kFieldY, x));
  }
  // What the main loop would deliver of the posted messages.
  static void DeliverPosted() {
    // Runs until the queue reports empty, so a message posted while another is being delivered is
    // handled in the same call.
    WindowHandle target;
    uint16_t message, wparam;
    LParam lparam;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }

  // The buffer holds the longest text used here, 1000 bytes, with its zero. It starts as "?" so
  // that a field which writes nothing can't pass for one that returns an empty string.
  std::string Text() const {
    char buffer[1100] = "?";
    TextBuffer out{buffer, sizeof buffer};
    Send(MSG_GET_TEXT, 0, PtrToLParam(&out));
    return buffer;
  }
  // A snapshot: later messages don't change it, so a test must call this again after each step it
  // checks.
  EditFieldData Data() const {
    EditFieldData copy{};
    Edit([&](EditFieldData& d) { copy = d; });
    return copy;
  }
  // Changes the field's data block directly, behind the window procedure's back: nothing is
  // painted, notified or clamped. A failed assertion leaves just this function, so Data would then
  // return zeros and the test would go on.
  void Edit(const std::function<void(EditFieldData&)>& change) const {
    int32_t block = -1;
    ASSERT_EQ(GetWindowData(field_, &block), 0);
    EditFieldData* d = LockHandleAs<EditFieldData>(block);
    ASSERT_NE(d, nullptr);
    change(*d);
    UnlockHandle(block);
  }
  // Caret, view and mode as a test needs them, with the caret cell selected.
  void Place(int caret, int first, uint16_t mode = kEditInsert) const {
    // The selection covers one byte even where the caret stands on a pair, so a DEL there also
    // shows that the procedure widens it to the whole character. Because this resets the
    // selection, a longer run must be set after it.
    Edit([&](EditFieldData& d) {
      d.caret = caret;
      d.first = first;
      d.mode = mode;
      d.selection_count = 1;
      d.selection_x = caret * 8;
      d.selection_w = 8;
    });
  }
  // Start and count are in bytes and become a rectangle in pixels: 1 and 2 give {8, 0, 16, 16}. It
  // goes through the message, so clamping and pair alignment apply, unlike in Place.
  void SelectRun(int start, int count) const {
    int16_t r[4] = {static_cast<int16_t>(start * 8), 0, static_cast<int16_t>(count * 8), 16};
    Send(CTL_SET_SELECTION, 0, PtrToLParam(r));
  }

  static int Count(WindowHandle target, uint16_t message) {
    int n = 0;
    for (const auto& r : g_received)
      if (r.target == target && r.message == message) ++n;
    return n;
  }
  // A request with -1 for both x and w is the one that counts here. A request for an ordinary
  // rectangle, such as the item list's with x 0, doesn't.
  bool PaintedAtOnce() const {
    for (const WindowRectRequest& r : g_invalidations)
      if (r.handle == field_ && r.x == -1 && r.w == -1) return true;
    return false;
  }
  // The tones since the mark, as (divisor, on).
  std::vector<std::pair<uint16_t, int>> Tones() const {
    std::vector<std::pair<uint16_t, int>> out;
    machine::Tone t{};
    for (uint32_t n = tone_mark_; n < beeper::LogCount() && beeper::LogEntry(n, &t); ++n)
      out.emplace_back(t.divisor, t.on);
    return out;
  }
  // Counts the tones that switch the speaker off. The melody ends in one such entry, so a warning
  // of four log entries counts as 1.
  int Warnings() const {
    int n = 0;
    for (const auto& [divisor, on] : Tones()) n += on == 0;
    return n;
  }
  void MarkTones() { tone_mark_ = beeper::LogCount(); }

  std::string WorkFile() { return HostRead(A("WORK/OLDSTR.DAT")); }

  WindowHandle owner_ = 0, field_ = 0;
  uint32_t tone_mark_ = 0;
};

// ---- Editing by keys ----

struct KeyCase {
  const char* name;
  std::string text;
  // Caret and first are byte offsets into the text, cols is the number of visible cells and
  // maximum the longest text in bytes.
  int caret, first, cols, maximum;
  uint16_t mode;
  // The pair 1, 0 is special: it asks for a field with no selection at all, not even the caret's
  // cell.
  int run_start, run_count;  // a run selected before the keys, count 0 none
  std::vector<Key> keys;
  std::string bytes;
  int caret_after, first_after;
  // One answer per key. In these cases 0 is a key the field dealt with itself, 1 a refused key and
  // 3 one that goes on to the owner, which includes keys that changed the text.
  std::vector<int32_t> answers;
  int warnings, notifications;
};

TEST_F(EditFieldTest, KeysEditWholeCharacters) {
  const std::string a = "あ"_sj, kan = "漢"_sj, ji = "字"_sj, ka = "ア"_sj;
  // With a maximum of 4, "AB" plus a pair is full; the caret would land on 4, which isn't below
  // the maximum, so it stays at 2 on the pair. A first pair byte is held and answers 0; the second
  // decides for both. BS in the first column moves the view back two bytes, 5 to 3 or 4 to 2.
  // Right in the three-cell field brings the caret to 5, so the view would start at 5 - 3 + 1 = 3,
  // inside the pair, and moves on to 4.
  const std::vector<KeyCase> cases = {
      {"a full field refuses a byte", "ABCD", 3, 0, 16, 4, kEditInsert, 0, 0, {{'E'}}, "ABCD", 3, 0, {1}, 1, 0},
      {"a pair goes in whole, then nothing fits", "AB", 2, 0, 16, 4, kEditInsert, 0, 0,
       {{0x82}, {0xA0}, {'x'}}, "AB" + a, 2, 0, {0, 3, 1}, 1, 1},
      {"Right steps over a pair, then stops before the maximum", "A" + a + "B", 1, 0, 16, 4, kEditInsert, 0, 0,
       {{kRight}, {kRight}}, "A" + a + "B", 3, 0, {0, 1}, 1, 0},
      {"BS after a pair", "A" + kan + "B", 3, 0, 16, 128, kEditInsert, 0, 0, {{kBs}}, "AB", 1, 0, {3}, 0, 1},
      {"DEL on a pair", "A" + ji + "B", 1, 0, 16, 128, kEditInsert, 0, 0, {{kDel}}, "AB", 1, 0, {3}, 0, 1},
      {"BS in the first column after a pair scrolls by two bytes", "ABC" + a + "DEF", 5, 5, 4, 128, kEditInsert, 0,
       0, {{kBs}}, "ABCDEF", 3, 3, {3}, 0, 1},
      {"BS in the first column of a scrolled field", "ABCDEFGH", 4, 4, 4, 128, kEditInsert, 0, 0, {{kBs}},
       "ABCEFGH", 3, 2, {3}, 0, 1},
      {"overwrite a byte with a pair", "A", 0, 0, 16, 128, kEditOverwrite, 0, 0, {{0x82}, {0xA0}}, a, 2, 0, {0, 3},
       0, 1},
      {"and the pair with a byte", a + "B", 0, 0, 16, 128, kEditOverwrite, 0, 0, {{'A'}}, "AB", 1, 0, {3}, 0, 1},
      {"a typed pair replaces a run", "ABCD", 0, 0, 16, 128, kEditInsert, 1, 2, {{0x82}, {0xA0}},
       "A" + a + "D", 3, 0, {0, 3}, 0, 1},
      {"a pair refused whole with one warning", "ABC", 3, 0, 16, 4, kEditInsert, 0, 0, {{0x82}, {0xA0}}, "ABC", 3,
       0, {0, 1}, 1, 0},
      {"HOME_CLR empties without a notification", "ABC", 3, 0, 16, 128, kEditInsert, 0, 0, {{kHomeClr}}, "", 0, 0,
       {0}, 0, 0},
      {"F2 goes on with the warning", "ABC", 3, 0, 16, 128, kEditInsert, 0, 0, {{kF2}}, "ABC", 3, 0, {3}, 1, 0},
      {"a held lead byte is dropped by Left", "AB", 2, 0, 16, 128, kEditInsert, 0, 0, {{0x82}, {kLeft}, {'x'}},
       "AxB", 2, 0, {0, 0, 3}, 0, 1},
      {"Left at the start is refused", "AB", 0, 0, 16, 128, kEditInsert, 0, 0, {{kLeft}}, "AB", 0, 0, {1}, 1, 0},
      {"Left in the first column scrolls", "ABCDEF", 2, 2, 4, 128, kEditInsert, 0, 0, {{kLeft}}, "ABCDEF", 1, 1,
       {0}, 0, 0},
      {"Right in the last column keeps the caret at the edge", "AB" + kan + "CDEF", 2, 0, 3, 128, kEditInsert, 0,
       0, {{kRight}, {kRight}}, "AB" + kan + "CDEF", 5, 4, {0, 0}, 0, 0},
      {"BS and DEL with nothing selected are refused", "AB", 1, 0, 16, 128, kEditInsert, 1, 0, {{kBs}, {kDel}},
       "AB", 1, 0, {1, 1}, 2, 0},
      {"INS, TAB, RTN and Up go on or toggle silently", "AB", 1, 0, 16, 128, kEditInsert, 0, 0,
       {{kIns}, {9}, {kRtn}, {0x3A00}}, "AB", 1, 0, {0, 3, 3, 3}, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new field for each case, since the width is fixed at creation and a held lead byte, mode
    // or modified flag must not leak into the next case.
    Send(MSG_DESTROY);
    field_ = NewField(c.cols);
    // The order matters: the maximum limits the text being set, setting the text moves the caret
    // that Place then overrides, and Place resets the selection that a run needs.
    SetMaximum(static_cast<uint16_t>(c.maximum));
    SetText(c.text);
    Place(c.caret, c.first, c.mode);
    if (c.run_count > 0) SelectRun(c.run_start, c.run_count);
    if (c.run_start == 1 && c.run_count == 0) Edit([](EditFieldData& d) { d.selection_count = 0; });
    g_received.clear();
    MarkTones();
    EXPECT_EQ(PressAll(c.keys), c.answers);
    const EditFieldData d = Data();
    EXPECT_EQ(Text(), c.bytes);
    EXPECT_EQ(d.caret, c.caret_after);
    EXPECT_EQ(d.first, c.first_after);
    // last is the index of the final byte, so an emptied field has -1.
    EXPECT_EQ(d.last, static_cast<int>(c.bytes.size()) - 1);
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_EQ(Count(owner_, CTL_TEXT_CHANGED), c.notifications);
    // The modified flag and the notification must agree: a refused key or a caret move causes
    // neither, and nor does HOME_CLR, though it empties the text.
    EXPECT_EQ((d.state & kEditModified) != 0, c.notifications > 0);
  }
}

TEST_F(EditFieldTest, ATypedCharacterPaintsAtOnceAndTellsTheOwner) {
  SetText("AB");
  g_received.clear();
  g_invalidations.clear();
  EXPECT_EQ(Press({'C'}), kPassToOwner);
  EXPECT_TRUE(PaintedAtOnce());
  ASSERT_FALSE(g_received.empty());
  // The notification has to be the last message the probe recorded; its lparam tells the owner
  // which field changed.
  const auto& note = g_received.back();
  EXPECT_EQ(note.target, owner_);
  EXPECT_EQ(note.message, CTL_TEXT_CHANGED);
  EXPECT_EQ(note.lparam, field_);
}

// The control key only prepares the erasure and posts a DEL, so the text is checked before and
// after delivery. In "hello world x" the caret at 8 lies in the word at bytes 6 to 10; that run
// goes and the caret ends at 6, leaving both spaces.
TEST_F(EditFieldTest, ControlKeysEraseThroughAPostedDel) {
  // The second byte of this pair is 0x41, the code of 'A'. A word search that looked at bytes
  // instead of characters would take it as a letter and split the pair.
  const std::string ka = "ア"_sj;
  struct {
    const char* name;
    std::string text;
    int caret;
    uint16_t letter;
    std::string bytes;
    int caret_after, notifications;
  } cases[] = {
      {"CTRL+U empties the field", "hello world", 3, 'U', "", 0, 1},
      {"CTRL+W deletes the word at the caret", "hello world x", 8, 'W', "hello  x", 6, 1},
      {"CTRL+W on a space deletes the space", "ab cd", 2, 'W', "abcd", 2, 1},
      {"CTRL+W takes single-byte characters only", ka + "BC", 2, 'W', ka, 2, 1},
      {"CTRL+W at the end moves the caret left", "ab", 2, 'W', "ab", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(c.text);
    Place(c.caret, 0);
    g_received.clear();
    EXPECT_EQ(Press({c.letter, kCtrl}), kDone);
    EXPECT_EQ(Text(), c.text);  // nothing until the posted key arrives
    DeliverPosted();
    EXPECT_EQ(Text(), c.bytes);
    EXPECT_EQ(Data().caret, c.caret_after);
    EXPECT_EQ(Count(owner_, CTL_TEXT_CHANGED), c.notifications);
  }
  // Other keys with CTRL or GRPH go on, even to a field without a text block.
  EXPECT_EQ(Press({'A', kCtrl}), kPassToOwner);
  EXPECT_EQ(Press({'A', 0x08}), kPassToOwner);
}

// A new field has no text block and passes keys and mouse events on without a warning. A read-only
// field has text but sends keys to its owner and refuses activation, while the ordinary field
// accepts activation even without text.
TEST_F(EditFieldTest, AFieldWithoutTextOrReadOnlyTakesNoKeys) {
  MarkTones();
  EXPECT_EQ(Press({'A'}), kPassOn);
  EXPECT_EQ(Press({kBs}), kPassOn);
  EXPECT_EQ(Mouse(MOUSE_DOWN, kFieldX), kPassOn);
  const WindowHandle read_only = NewField(16, WS_VISIBLE | kEditReadOnly, 4);
  SendMessage(read_only, MSG_SET_TEXT, 0, PtrToLParam("AB"));
  EXPECT_EQ(SendMessage(read_only, MSG_KEY, 'C', 0), kPassToOwner);
  EXPECT_EQ(SendMessage(read_only, MSG_QUERY_ACTIVATE, 0, 0), kRefused);
  EXPECT_EQ(Send(MSG_QUERY_ACTIVATE), kDone);
  char buffer[8];
  TextBuffer out{buffer, sizeof buffer};
  SendMessage(read_only, MSG_GET_TEXT, 0, PtrToLParam(&out));
  EXPECT_STREQ(buffer, "AB");
  EXPECT_EQ(Warnings(), 0);
}

// ---- Recall ----

TEST_F(EditFieldTest, F3TypesTheTemplateFromTheCaretAndWarnsOnce) {
  const std::string ji = "字"_sj;
  SetText(ji + "BC");
  // RTN stores the field's text as the recall template before the key goes on to the owner.
  EXPECT_EQ(Press({kRtn}), kPassToOwner);
  EXPECT_STREQ(RecallTemplate(), (ji + "BC").c_str());
  // An empty text still gives the field a text block; without one the recalled keys would be
  // passed on instead of typed.
  SetText("");
  MarkTones();
  EXPECT_EQ(Press({kF3}), kPassOn);
  DeliverPosted();
  EXPECT_EQ(Text(), Bytes({0x8E, 0x9A, 'B', 'C'}));
  // Four typed bytes lead to one melody, not four. The closing entry repeats the divisor 3728 with
  // the tone off.
  EXPECT_EQ(Tones(), (std::vector<std::pair<uint16_t, int>>{{0, 1}, {2793, 1}, {3728, 1}, {3728, 0}}));

  // F1 types one character at a time, silently.
  SetText("");
  MarkTones();
  EXPECT_EQ(Press({kF1}), kDone);
  DeliverPosted();
  EXPECT_EQ(Text(), ji);
  // The template is read from the caret's offset: after the pair the caret is at 2, where 'B'
  // stands.
  EXPECT_EQ(Press({kF1}), kDone);
  DeliverPosted();
  EXPECT_EQ(Text(), ji + "B");
  // From inside a template's pair the next character comes.
  SetText("A");
  Press({kF1});
  DeliverPosted();
  EXPECT_EQ(Text(), "AB");
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(EditFieldTest, TheTemplateFollowsTheFocus) {
  SetText("COPY A B");
  Press({kRtn});
  SetText("");
  // The owner emptied the command line: F3 there recalls the line.
  Press({kF3});
  DeliverPosted();
  EXPECT_EQ(Text(), "COPY A B");
  // Leaving a field takes its text along.
  SetText("DIR");
  // Losing the focus stores the text in the template just as RTN does, without any key.
  Send(MSG_FOCUS, 0, 0);
  EXPECT_STREQ(RecallTemplate(), "DIR");
  g_invalidations.clear();
  g_received.clear();
  Send(MSG_FOCUS, 1, 0);
  EXPECT_EQ(Count(owner_, CTL_FOCUS_GAINED), 1);
  EXPECT_TRUE(Data().state & kEditFocused);
  // Gaining the focus makes no full paint request, while losing it does.
  EXPECT_FALSE(PaintedAtOnce());
  Send(MSG_FOCUS, 0, 0);
  EXPECT_EQ(Count(owner_, CTL_FOCUS_LOST), 1);
  EXPECT_FALSE(Data().state & kEditFocused);
  EXPECT_TRUE(PaintedAtOnce());
  // A field that passes the focus on itself (lparam non-zero) sends no notification.
  Send(MSG_FOCUS, 1, 1);
  EXPECT_EQ(Count(owner_, CTL_FOCUS_GAINED), 1);
}

// Saving the class writes the template to the work file and initialising it reads the first line
// back, both limited to 40 bytes and to whole characters.
TEST_F(EditFieldTest, TheTemplateCrossesALaunchInOldstrDat) {
  // Cut to 40 bytes, a lead byte left last is dropped.
  SetText(std::string(39, 'A') + "漢"_sj);
  Press({kRtn});
  SaveClass();
  EXPECT_EQ(WorkFile(), std::string(39, 'A'));

  // A 40-byte file (its last pair with a second byte in the lead range) goes through whole.
  const std::string forty = std::string(38, 'A') + "亜"_sj;
  ASSERT_EQ(forty.size(), 40u);
  HostWrite(A("WORK/OLDSTR.DAT"), forty);
  InitClass();
  EXPECT_STREQ(RecallTemplate(), forty.c_str());
  SaveClass();
  EXPECT_EQ(WorkFile(), forty);

  HostWrite(A("WORK/OLDSTR.DAT"), "ABC\r\nDEF\r\n");
  InitClass();
  EXPECT_STREQ(RecallTemplate(), "ABC");

  // The file is created anew: a shorter template leaves no tail.
  HostWrite(A("WORK/OLDSTR.DAT"), "ABCDEFGH");
  SetText("XY");
  Press({kRtn});
  SaveClass();
  EXPECT_EQ(WorkFile(), "XY");

  // A longer line gives its first 40 bytes, without half a pair.
  HostWrite(A("WORK/OLDSTR.DAT"), std::string(39, 'B') + "漢"_sj + "C");
  InitClass();
  EXPECT_STREQ(RecallTemplate(), std::string(39, 'B').c_str());

  // Without the file the template must become empty rather than keep the one from before.
  std::filesystem::remove(A("WORK/OLDSTR.DAT"));
  InitClass();
  EXPECT_STREQ(RecallTemplate(), "");
}

// Both files exist, so the length of the name alone decides: the first has 19 characters and
// sounds, the second has 20 and stays silent, as does a missing file.
TEST_F(EditFieldTest, TheWarningComesFromSoundNamesThatFit) {
  std::filesystem::create_directories(A("SND/SUB"));
  std::filesystem::create_directories(A("SND/SUB2"));
  HostWrite(A("SND/SUB/WARNING.SND"), kWarningMelody);
  HostWrite(A("SND/SUB2/WARNING.SND"), kWarningMelody);
  struct {
    std::string name;
    int warnings;
  } cases[] = {{"SND\\SUB\\WARNING.SND", 1}, {"SND\\SUB2\\WARNING.SND", 0}, {"MISSING.SND", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.name);
    InitClass();
    SetText("A");
    MarkTones();
    // F2 is a handy trigger, as it sounds the warning without touching the text.
    Press({kF2});
    EXPECT_EQ(Warnings(), c.warnings);
  }
  // The sound control's settings change loads it again.
  WriteSettings("WARNING.SND");
  // The value 3 makes the class reload its sound and answer kDone; with 0 in its place the message
  // is passed on.
  EXPECT_EQ(SendToClass(CLS_EDIT_FIELD, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 3, 0), kDone);
  EXPECT_EQ(SendToClass(CLS_EDIT_FIELD, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 0, 0), kPassOn);
  MarkTones();
  Press({kF2});
  EXPECT_EQ(Warnings(), 1);
}

// ---- Mouse ----

TEST_F(EditFieldTest, ClicksAndDragsPlaceTheCaretAndExtendTheRun) {
  const std::string kan = "漢"_sj;
  Send(MSG_DESTROY);
  field_ = NewField(4);
  SetText("AB" + kan + "CDEFG");  // 9 bytes in 4 cells
  Place(4, 4);                     // "CDEF" in view
  // Column 7 with the view at 4 means offset 11, beyond the 9 bytes, so the caret goes to 9.
  EXPECT_EQ(Mouse(MOUSE_DOWN, kFieldX + 7 * 8), kDone);
  EXPECT_EQ(Data().caret, 9);  // right of the text's end: after the last byte
  g_invalidations.clear();
  Place(0, 0);
  EXPECT_EQ(Mouse(MOUSE_DOWN, kFieldX + 3 * 8), kDone);
  EXPECT_EQ(Data().caret, 2);  // the right half of the pair takes its character
  EXPECT_TRUE(PaintedAtOnce());
  EXPECT_EQ(Mouse(MOUSE_DOWN, kFieldX - 8), kPassOn);

  // Dragging right over the pair selects it whole, from the caret's end.
  Place(1, 0);
  // The anchor is B at offset 1 and the target the pair at 2 and 3, so the run has 3 bytes and
  // starts at pixel 8.
  EXPECT_EQ(Mouse(MOUSE_DRAG, kFieldX + 2 * 8), kDone);
  EXPECT_EQ(Data().selection_count, 3);  // B and the pair
  EXPECT_EQ(Data().selection_x, 8);
  EXPECT_EQ(Mouse(MOUSE_DRAG, kFieldX + 2 * 8), kPassOn);  // the same column
  // Left of the view with first 0 nothing happens.
  EXPECT_EQ(Mouse(MOUSE_DRAG, kFieldX - 8), kPassOn);
  EXPECT_EQ(Data().caret, 2);
  // With first > 0 the caret and the view move one character a drag event.
  Place(4, 4);
  // The character left of offset 4 is the pair, so caret and view both step back two bytes, to 2,
  // and the dragging flag is clear afterwards.
  EXPECT_EQ(Mouse(MOUSE_DRAG, kFieldX - 8), kDone);
  EXPECT_EQ(Data().caret, 2);
  EXPECT_EQ(Data().first, 2);
  EXPECT_EQ(Data().drag_state & kEditDragging, 0);
  // Right of the view: the caret and the view go on, the caret in view.
  Place(5, 2);
  // The caret steps from 5 to 6. In four cells the view would start at 6 - 4 + 1 = 3, the pair's
  // second half, so it moves on to 4.
  EXPECT_EQ(Mouse(MOUSE_DRAG, kFieldX + 4 * 8), kDone);
  EXPECT_EQ(Data().caret, 6);
  EXPECT_EQ(Data().first, 4);

  g_received.clear();
  // The release lies far left of the field and still reports a click to the owner.
  EXPECT_EQ(Mouse(MOUSE_UP, 0), kPassToOwner);
  EXPECT_EQ(Count(owner_, CTL_CLICKED), 1);
  EXPECT_EQ(Send(MSG_MOUSE, MOUSE_DOWN << 8 | MOUSE_SECONDARY, MakeLParam(kFieldY, kFieldX)), kPassOn);
}

// ---- Painting ----

class EditFieldPaint : public EditFieldTest {
 protected:
  static constexpr int kRow = kFieldY / 16, kColumn = kFieldX / 8;

  // The base set-up must run first, because the cells are assigned to the field it creates.
  void SetUp() override {
    EditFieldTest::SetUp();
    GfxSetOwner(field_, 0, 0, 639, 399);  // every cell, so stray text would show
  }
  void Paint() const { Send(MSG_PAINT, 0, 0); }
  // Reads the attributes of n cells from the field's left edge. n may exceed the text or the
  // field, to check the cells beyond.
  static std::vector<int> Attributes(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(TextAttr(kColumn + i, kRow));
    return out;
  }
  static bool Blank(int cell) { return TextCell(kColumn + cell, kRow) == ' '; }
};

TEST_F(EditFieldPaint, TheCaretAndTheRunKeepPairsWhole) {
  const std::string kan = "漢"_sj;
  Send(MSG_FOCUS, 1, 1);
  SetText("A" + kan + "B");
  Place(1, 0);
  Paint();
  // The caret stands on the pair and colours both of its cells; the fifth cell, past the text, has
  // the plain attribute.
  EXPECT_EQ(Attributes(5), (std::vector<int>{0x01, 0x05, 0x05, 0x01, 0x01}));
  EXPECT_EQ(TextCell(kColumn, kRow), 'A');
  EXPECT_FALSE(Blank(1));
  EXPECT_FALSE(Blank(2));

  // A run across a pair in overwrite mode.
  SetText("AB" + kan + "CD");
  Place(0, 0, kEditOverwrite);
  // Bytes 1 to 4 are B, the pair and C. In overwrite mode they show 0x45, where the caret's cell
  // in insert mode shows 0x05.
  SelectRun(1, 4);
  Paint();
  EXPECT_EQ(Attributes(7), (std::vector<int>{0x01, 0x45, 0x45, 0x45, 0x45, 0x01, 0x01}));

  // The caret at the end is a reversed blank; without the focus there is none.
  SetText("AB");
  Place(2, 0);
  Paint();
  EXPECT_EQ(Attributes(3), (std::vector<int>{0x01, 0x01, 0x05}));
  Send(MSG_FOCUS, 0, 1);
  Paint();
  EXPECT_EQ(Attributes(3), (std::vector<int>{0x01, 0x01, 0x01}));
}

TEST_F(EditFieldPaint, APairThatDoesNotFitTheLastCellLeavesItBlank) {
  Send(MSG_DESTROY);
  field_ = NewField(4);
  // Ownership of the cells and the focus belonged to the destroyed field, so the new one needs
  // both again.
  GfxSetOwner(field_, 0, 0, 639, 399);
  Send(MSG_FOCUS, 1, 1);
  SetText(std::string("ABC") + "漢"_sj + "DEF");
  Place(3, 0);
  // The pair at offset 3 needs cells 3 and 4, but the field ends after cell 3. Drawing half of it
  // or spilling into cell 4 would both be wrong.
  Paint();
  EXPECT_EQ(TextCell(kColumn + 2, kRow), 'C');
  EXPECT_TRUE(Blank(3));
  EXPECT_EQ(TextAttr(kColumn + 3, kRow), 0x05);  // the caret's cell, blank
  EXPECT_TRUE(Blank(4));                         // nothing past the field's cells
  // A cell far to the right serves as the reference for one the field never painted.
  EXPECT_EQ(TextAttr(kColumn + 4, kRow), TextAttr(kColumn + 40, kRow));

  // A longer text is cut at the field's width.
  Place(0, 5);
  Paint();
  // Offset 5 is just after the pair, so D, E and F fill three cells and the fourth stays blank.
  EXPECT_EQ(TextCell(kColumn, kRow), 'D');
  EXPECT_TRUE(Blank(3));
  EXPECT_TRUE(Blank(4));
}

TEST_F(EditFieldPaint, AFieldWithoutTextPaintsItsBlankRow) {
  // Text drawn beyond the 16 cells shows that the paint clears the field's own row and stops
  // there.
  GfxDrawText(field_, kFieldX, kFieldY, "XXXXXXXXXXXXXXXXXX", 0);
  EXPECT_EQ(Send(MSG_PAINT, 0, 0), kPassOn);
  EXPECT_TRUE(Blank(0));
  EXPECT_TRUE(Blank(15));
  EXPECT_FALSE(Blank(16));
}

// ---- Text, selection and limits ----

TEST_F(EditFieldTest, SettingTheTextCutsItAndPlacesTheCaret) {
  EXPECT_EQ(Send(MSG_GET_TEXT_LENGTH, 0, 0), kPassOn);
  // An arbitrary mark that must survive, since a field without text doesn't write a length.
  uint16_t length = 77;
  EXPECT_EQ(Send(MSG_GET_TEXT_LENGTH, 0, PtrToLParam(&length)), kPassOn);
  EXPECT_EQ(length, 77);
  EXPECT_EQ(Text(), "");

  SetMaximum(4);
  g_invalidations.clear();
  EXPECT_EQ(SetText("ABCDEFGHIJ"), kDone);
  EXPECT_TRUE(PaintedAtOnce());
  EXPECT_EQ(Text(), "ABCD");
  // The four bytes fill the maximum, so the caret stays on the last character instead of going
  // behind it.
  EXPECT_EQ(Data().caret, 3);
  EXPECT_EQ(Send(MSG_GET_TEXT_LENGTH, 0, PtrToLParam(&length)), kDone);
  EXPECT_EQ(length, 4);
  // Text set by message doesn't count as a modification; typing does.
  EXPECT_FALSE(Data().state & kEditModified);

  SetText("ABC" + std::string("漢"_sj));  // the pair would pass the maximum
  EXPECT_EQ(Text(), "ABC");

  SetMaximum(128);
  SetText("hello", 1);
  Press({'x'});
  EXPECT_EQ(Text(), "x");

  // A copy out is cut on a character boundary to its capacity.
  SetText("A" + std::string("漢"_sj));
  // The capacity includes the closing zero. "A" and the pair would need 4 bytes, so the pair is
  // left out whole.
  char small[3];
  TextBuffer out{small, sizeof small};
  EXPECT_EQ(Send(MSG_GET_TEXT, 0, PtrToLParam(&out)), kDone);
  EXPECT_STREQ(small, "A");
}

TEST_F(EditFieldTest, TheMaximumCutsOnACharacterBoundary) {
  const std::string kan = "漢"_sj, ji = "字"_sj;
  SetText(kan + "A" + ji);
  // The text has 5 bytes, and byte 4 would split the last pair, so 3 bytes remain and the caret
  // goes behind them.
  EXPECT_EQ(SetMaximum(4), kDone);
  EXPECT_EQ(Text(), kan + "A");
  const EditFieldData d = Data();
  EXPECT_EQ(d.maximum, 4);
  // The block holds one byte more than the maximum, for the closing zero.
  EXPECT_EQ(d.size, 5);
  EXPECT_EQ(d.caret, 3);
  uint16_t n = 0;
  Send(CTL_GET_MAX_LENGTH, 0, PtrToLParam(&n));
  EXPECT_EQ(n, 4);
  // 32766 is the largest maximum accepted; with the zero its block comes to 32767 bytes. Raising
  // the maximum leaves the text as it was.
  EXPECT_EQ(SetMaximum(32767), kFailed);
  EXPECT_EQ(SetMaximum(32766), kDone);
  EXPECT_EQ(Text(), kan + "A");
}

TEST_F(EditFieldTest, AnAdoptedBlockIsKeptWithinItsSize) {
  // Full of text without a zero: its last byte becomes the zero, and nothing fits.
  const MemHandle block = AllocHandle(4, 0);
  std::memcpy(LockHandle(block), "WXYZ", 4);
  UnlockHandle(block);
  SetText("ABCDEFGH");
  // Offset 8 doesn't exist in the adopted text, so adopting it has to pull the caret back to 3.
  Place(8, 0);
  EXPECT_EQ(Send(CTL_SET_BUFFER, 0, block), kDone);
  EXPECT_EQ(Text(), "WXY");
  EXPECT_EQ(Data().caret, 3);
  EXPECT_EQ(Data().size, 4);
  EXPECT_EQ(Press({'Q'}), kPassOn);
  // Three letters and the zero fill the 4-byte block. Removing one makes room for exactly one more
  // byte.
  Press({kBs});
  EXPECT_EQ(Press({'Q'}), kPassToOwner);
  EXPECT_EQ(Text(), "WXQ");
  int32_t held = 0;
  Send(CTL_GET_BUFFER, 0, PtrToLParam(&held));
  // The field returns the very handle it was given, so the text is edited in the caller's block
  // and not in a copy.
  EXPECT_EQ(held, block);
  EXPECT_EQ(Send(CTL_SET_BUFFER, 0, kNoHandle), kFailed);
  EXPECT_EQ(Send(CTL_SET_BUFFER, 0, AllocHandle(0, 0)), kFailed);
}

TEST_F(EditFieldTest, ASetSelectionIsClampedToTheText) {
  SetText("AB" + std::string("漢"_sj) + "C");
  // Starts left of the text and reaches beyond its end. The 5 bytes are 40 pixels wide, so the
  // rectangle is clamped to 0 and 40.
  int16_t r[4] = {-80, 0, 400, 16};
  EXPECT_EQ(Send(CTL_SET_SELECTION, 0, PtrToLParam(r)), kDone);
  int16_t got[4] = {};
  Send(CTL_GET_SELECTION, 0, PtrToLParam(got));
  EXPECT_EQ(std::vector<int16_t>(got, got + 4), (std::vector<int16_t>{0, 0, 40, 16}));
  // A run that starts in a pair's second byte takes the pair.
  SelectRun(3, 2);
  Send(CTL_GET_SELECTION, 0, PtrToLParam(got));
  EXPECT_EQ(std::vector<int16_t>(got, got + 4), (std::vector<int16_t>{16, 0, 24, 16}));
  Press({kDel});
  EXPECT_EQ(Text(), "AB");
  // Past the text's end nothing is selected, so DEL is refused.
  SelectRun(10, 5);
  EXPECT_EQ(Press({kDel}), kPassOn);
  EXPECT_EQ(Text(), "AB");
}

TEST_F(EditFieldTest, ScrollingPansTheViewByBytesAndPercentages) {
  Send(MSG_DESTROY);
  field_ = NewField(20);
  SetText(std::string(30, 'A'));
  // The caret is behind the last byte at 30, and keeping it in the last of 20 cells gives 30 - 20
  // + 1 = 11.
  EXPECT_EQ(Data().first, 11);
  g_invalidations.clear();
  // The high byte 4 asks for a percentage, given in the low byte, of the text length less the
  // field's width: 50 percent of 30 - 20 is 5.
  EXPECT_EQ(Send(MSG_SCROLL, 0x432), kDone);
  EXPECT_EQ(Data().first, 5);
  EXPECT_TRUE(PaintedAtOnce());
  // 255 percent of 10 is 25.5, taken as 26: the view may start beyond the last full one.
  Send(MSG_SCROLL, 0x4FF);
  EXPECT_EQ(Data().first, 26);
  EXPECT_EQ(Data().caret, 30);  // the caret does not move
  // The high byte 2 moves by the field's width of 20 cells and 1 by a single cell; the low byte 1
  // goes back and 2 forward.
  Send(MSG_SCROLL, 0x201);
  EXPECT_EQ(Data().first, 6);
  Send(MSG_SCROLL, 0x101);
  EXPECT_EQ(Data().first, 5);
  Send(MSG_SCROLL, 0x102);
  EXPECT_EQ(Data().first, 6);

  SetMaximum(1000);
  SetText(std::string(1000, 'A'));
  Send(MSG_SCROLL, 0x464);
  // 100 percent of 1000 - 20, which puts the last byte in the last cell.
  EXPECT_EQ(Data().first, 980);

  // One cell to the right over a pair goes past it.
  SetText("A" + std::string("漢"_sj) + "B");
  Place(0, 1);
  Send(MSG_SCROLL, 0x102);
  EXPECT_EQ(Data().first, 3);
  // Going back from 3 would land on 2, inside the pair, so the view goes on to its first byte.
  Send(MSG_SCROLL, 0x101);
  EXPECT_EQ(Data().first, 1);
  EXPECT_EQ(Send(CTL_CLEAR), kDone);
  EXPECT_EQ(Send(MSG_SCROLL, 0x101), kPassOn);
}

TEST_F(EditFieldTest, SmallMessagesAndClear) {
  Send(CTL_SET_MODIFIED, 1);
  uint16_t word = 0;
  Send(CTL_GET_MODIFIED, 0, PtrToLParam(&word));
  EXPECT_EQ(word, 1);
  uint16_t limit = 3;
  Send(CTL_SET_ITEM_COUNT, 0, PtrToLParam(&limit));
  Send(CTL_GET_ITEM_COUNT, 0, PtrToLParam(&word));
  EXPECT_EQ(word, 3);
  SetText("AB");
  Press({0x82});  // a held lead byte goes with the clear
  Send(MSG_FOCUS, 1, 1);
  // Clearing gives up the text block and resets limits and flags, the focus flag included, but
  // keeps the field's own handle. Until a new text is set, keys are passed on again.
  EXPECT_EQ(Send(CTL_CLEAR), kDone);
  const EditFieldData d = Data();
  EXPECT_EQ(d.text, kNoHandle);
  EXPECT_EQ(d.self, field_);
  EXPECT_EQ(d.state, 0);
  EXPECT_EQ(d.held_lead, 0);
  EXPECT_EQ(d.maximum, kEditDefaultMaximum);
  EXPECT_EQ(d.item_limit, kEditDefaultItemLimit);
  EXPECT_EQ(d.last, -1);
  EXPECT_EQ(d.previous_column, -1);
  EXPECT_EQ(Press({'A'}), kPassOn);
  EXPECT_EQ(Send(20), kPassOn);
  EXPECT_EQ(Send(CTL_SELECTION_CHANGED), kPassToOwner);
}

// ---- Item list ----

TEST_F(EditFieldTest, TheItemListAddsFindsAndRemovesItems) {
  uint16_t limit = 3;
  Send(CTL_SET_ITEM_COUNT, 0, PtrToLParam(&limit));
  for (const char* item : {"ONE", "TWO", "THREE"}) EXPECT_EQ(Send(CTL_ADD_STRING, 0, PtrToLParam(item)), kDone);
  EXPECT_EQ(Send(CTL_ADD_STRING, 0, PtrToLParam("FOUR")), kPassOn);
  // The items share the text block. Each takes a mark byte, its characters and a zero, so "ONE"
  // needs 5 bytes and "THREE" 7.
  EXPECT_EQ(Data().size, 5 + 5 + 7);
  // With items, last is the index of the final item, not of a byte.
  EXPECT_EQ(Data().last, 2);

  char buffer[kItemTextSize];
  TextBuffer out{buffer, sizeof buffer};
  EXPECT_EQ(Send(CTL_GET_STRING, 1, PtrToLParam(&out)), kDone);
  EXPECT_STREQ(buffer, "TWO");
  // An index past the last item also empties the buffer, so the earlier "TWO" can't be mistaken
  // for a result.
  EXPECT_EQ(Send(CTL_GET_STRING, 3, PtrToLParam(&out)), kPassOn);
  EXPECT_STREQ(buffer, "");
  TextBuffer tiny{buffer, 3};
  Send(CTL_GET_STRING, 2, PtrToLParam(&tiny));
  EXPECT_STREQ(buffer, "TH");

  g_invalidations.clear();
  EXPECT_EQ(Send(CTL_SELECT_STRING, 1, PtrToLParam("THREE")), kDone);
  // Caret and selection count items here: item 2 is found and the selection is put at 2 * 8 = 16.
  EXPECT_EQ(Data().caret, 2);
  EXPECT_EQ(Data().selection_x, 16);
  ASSERT_FALSE(g_invalidations.empty());
  EXPECT_EQ(g_invalidations.back().x, 0);
  // "ONE" is item 0 and the search begins further on without wrapping round. Not found is index
  // -1, hence -8, though the answer is still kDone.
  EXPECT_EQ(Send(CTL_SELECT_STRING, 1, PtrToLParam("ONE")), kDone);
  EXPECT_EQ(Data().selection_x, -8);

  // A marked item counts in the selection.
  Edit([](EditFieldData& d) {
    char* t = reinterpret_cast<char*>(LockHandle(d.text));
    // Item 0 takes bytes 0 to 4, so byte 5 is the mark of item 1. The count is raised along with
    // it, because deleting a marked item lowers it again.
    t[5] = '*';
    UnlockHandle(d.text);
    d.selection_count = 1;
  });
  EXPECT_EQ(Send(CTL_DELETE_STRING, 1), kDone);
  EXPECT_EQ(Data().selection_count, 0);
  EXPECT_EQ(Data().size, 5 + 7);
  Send(CTL_GET_STRING, 1, PtrToLParam(&out));
  EXPECT_STREQ(buffer, "THREE");
  // Two items are left, so index 2 no longer exists.
  EXPECT_EQ(Send(CTL_DELETE_STRING, 2), kPassOn);
  EXPECT_EQ(Send(CTL_DELETE_STRING, 0), kDone);
  EXPECT_EQ(Send(CTL_DELETE_STRING, 0), kDone);
  EXPECT_EQ(Data().size, 0);
  EXPECT_EQ(Send(CTL_DELETE_STRING, 0), kPassOn);
}

TEST_F(EditFieldTest, AnItemWalkStopsAtTheBlocksEnd) {
  // An adopted block whose last item has no zero.
  const MemHandle block = AllocHandle(6, 0);
  // Item 0 takes bytes 0 to 3. Item 1 starts at byte 4 and runs into the block's end without a
  // zero, where a walk must stop rather than read on.
  std::memcpy(LockHandle(block), "\0AB\0CD", 6);
  UnlockHandle(block);
  Send(CTL_SET_BUFFER, 0, block);
  // Set by hand so that both items count as present; the refusal below then comes from the missing
  // zero and not from the index.
  Edit([](EditFieldData& d) { d.last = 1; });
  char buffer[16];
  TextBuffer out{buffer, sizeof buffer};
  EXPECT_EQ(Send(CTL_GET_STRING, 0, PtrToLParam(&out)), kDone);
  EXPECT_STREQ(buffer, "AB");
  EXPECT_EQ(Send(CTL_GET_STRING, 1, PtrToLParam(&out)), kPassOn);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Send(CTL_SELECT_STRING, 0, PtrToLParam("CD")), kDone);
  EXPECT_EQ(Data().selection_x, -8);
}

TEST_F(EditFieldTest, DestroyingTheFieldFreesItsBlocks) {
  uint32_t before = 0, after = 0, k1 = 0, k2 = 0;
  // Measured before the second field exists, so equal figures afterwards mean that both its data
  // block and its text block were given back.
  GetMemoryStatus(&before, &k1, &k2);
  const WindowHandle other = NewField(8, WS_VISIBLE, 9);
  SendMessage(other, MSG_SET_TEXT, 0, PtrToLParam("ABC"));
  SendMessage(other, MSG_DESTROY, 0, 0);
  GetMemoryStatus(&after, &k1, &k2);
  EXPECT_EQ(after, before);
  EXPECT_EQ(FindControl(other), nullptr);
}

}  // namespace
