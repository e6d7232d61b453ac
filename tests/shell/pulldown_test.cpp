/*
 * Exercises the pulldown class with real windows, text cells and pixels, while MenuBarStandIn
 * plays the menu bar. Open sends it MENU_OPEN; it creates the pulldown and hands it the table, and
 * the pulldown then sizes and places itself. Keys and mouse events go straight to the pulldown,
 * and what it tells the bar, the scroll bar and the graphics service is collected in g_log.
 * Results are read from ThePulldownTable, which holds at most two open pulldowns. Focus changes
 * and hand-overs to titles are posted, so they need Drain.
 */
#include "shell/pulldown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/text_screen.h"
#include "platform/sjis.h"
#include "shell/menu_bar.h"
#include "tests/core/screen_fixture.h"
#include "tests/window/control_fixture.h"
#include "window/scroll_bar.h"
#include "window/window_records.h"

namespace {

constexpr uint16_t kUp = 0x3A00, kLeft = 0x3B00, kRight = 0x3C00, kDown = 0x3D00, kReturn = 0x0D, kEscape = 0x1B;
constexpr int16_t kColour = 0x3F;  // palette 7 on every pixel
constexpr ColourCode kTextColour = 0x00;

// What the stand-in menu bar was told.
struct BarLog {
  // Addresses of the rows carried out, so a test can check that the very row of its table arrived.
  std::vector<const MenuItem*> commands;
  std::vector<int16_t> command_colours;
  int next = 0, prev = 0, refocus = 0;
  int scroll_ups = 0, scroll_downs = 0;
  std::vector<ScrollRange> ranges;
  std::vector<int16_t> positions;
};
BarLog g_log;

struct Rect {
  int16_t x, y, w, h;
  bool operator==(const Rect&) const = default;
};

// A handle with a control number is looked up among the controls, any other among the windows. An
// unknown handle gives -1 in all four fields, which matches no expected rectangle.
Rect RectOf(WindowHandle h) {
  if (HandleNumber(h) != 0) {
    const ControlRecord* c = FindControl(h);
    return c ? Rect{c->x(), c->y(), c->w(), c->h()} : Rect{-1, -1, -1, -1};
  }
  const WindowRecord* r = WindowRecordOf(h);
  return r ? Rect{r->x, r->y, r->w, r->h} : Rect{-1, -1, -1, -1};
}

// The menu bar's part in opening a pulldown, and a record of what reaches it.
int32_t MenuBarStandIn(MessageFrame f) {
  switch (f.message) {
    case MENU_OPEN: {
      const auto* request = LParamToPtr<const OpenMenuRequest>(f.lparam);
      if (!request || !request->table) return kDone;
      // The 64 by 64 size is provisional, since MENU_SET_ITEMS works out the real place and size
      // from the table. The colour comes from the request's e field.
      const WindowHandle p = CreateWindow(CLS_PULLDOWN, WS_OWN_FRAME, request->x, request->y, 64, 64, f.e, 0, 0);
      if (p == kFailed) return kDone;
      SendMessage(p, MENU_SET_ITEMS, 0, PtrToLParam(request->table));
      ShowWindow(p);
      // The cells a repaint would give it.
      const Rect r = RectOf(p);
      // The rectangle is read after the items are set, because that moves and sizes the window.
      // The owner's right and bottom edges are inclusive, hence the - 1.
      GfxSetOwner(p, r.x, r.y, static_cast<int16_t>(r.x + r.w - 1), static_cast<int16_t>(r.y + r.h - 1));
      return kDone;
    }
    case MENU_COMMAND:
      g_log.commands.push_back(LParamToPtr<const MenuItem>(f.lparam));
      g_log.command_colours.push_back(f.e);
      return kDone;
    case MENU_NEXT:
      ++g_log.next;
      return kDone;
    case MENU_PREV:
      ++g_log.prev;
      return kDone;
    case MENU_REFOCUS:
      ++g_log.refocus;
      return kDone;
    default:
      return kDone;
  }
}

// Counts the scrolls and passes them on, so the real graphics service still moves the screen.
int32_t GraphicsProbe(MessageFrame f) {
  if (f.message == GFX_SCROLL_UP) ++g_log.scroll_ups;
  if (f.message == GFX_SCROLL_DOWN) ++g_log.scroll_downs;
  return kPassOn;
}

int32_t ScrollBarProbe(MessageFrame f) {
  // The range is copied out of the message, so the log does not depend on the sender's structure
  // staying alive.
  if (f.message == CTL_SET_SCROLL_RANGE) g_log.ranges.push_back(*LParamToPtr<const ScrollRange>(f.lparam));
  if (f.message == CTL_SET_SCROLL_POS) g_log.positions.push_back(static_cast<int16_t>(f.wparam));
  return kPassOn;
}

// A table of rows of the given types and texts, ended by the end row.
struct Table {
  // Owns the strings that the rows point into. Moving a Table keeps those pointers good, because a
  // vector's elements stay where they are; a copy's rows would still point at the strings of the
  // original.
  std::vector<std::string> texts;
  std::vector<MenuItem> rows;
  Table(std::initializer_list<std::pair<int16_t, std::string>> entries, MenuItem* submenu = nullptr) {
    texts.reserve(entries.size());
    for (const auto& [type, text] : entries) {
      texts.push_back(text);
      rows.push_back(MenuItem{type, nullptr, type == kItemCascade ? submenu : nullptr, 0, 0, 0, 0, 0, {}, {}});
    }
    // The text pointers are set in a second pass, when all strings are in place. Adding to a
    // vector can move its strings, and a short string's characters move with it.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].text = texts[i].c_str();
    rows.push_back(MenuItem{kItemEnd, nullptr, nullptr, 0, 0, 0, 0, 0, {}, {}});
  }
  // n command rows of len bytes, the cascade row at cascade_at.
  static Table Commands(int n, size_t len, int cascade_at = -1, MenuItem* submenu = nullptr) {
    Table t({}, submenu);
    // Drops the end row that the constructor added, so that it can go behind the command rows.
    t.rows.clear();
    for (int i = 0; i < n; ++i) {
      // Each row repeats one letter, A for row 0 and Q for row 16, so the text on the screen tells
      // which table row is shown.
      std::string text(len, static_cast<char>('A' + i % 26));
      t.texts.push_back(text);
    }
    for (int i = 0; i < n; ++i)
      t.rows.push_back(MenuItem{static_cast<int16_t>(i == cascade_at ? kItemCascade : kItemCommand),
                                t.texts[i].c_str(), i == cascade_at ? submenu : nullptr, 0, 0, 0, 0, 0, {}, {}});
    t.rows.push_back(MenuItem{kItemEnd, nullptr, nullptr, 0, 0, 0, 0, 0, {}, {}});
    return t;
  }
  MenuItem* data() { return rows.data(); }
};

class PulldownTest : public ctltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_log = {};
    MenuBar() = MenuBarState{};
    MenuBar().text_colour = kTextColour;
    // A margin of 16 together with painter 2 is the text screen setting; tests of the graphic rows
    // change both.
    MenuBar().row_margin = 16;
    MenuBar().painter = 2;
    RegisterClassProc(CLS_VSCROLL_BAR, -1, VScrollBarProc);
    SendToClass(CLS_VSCROLL_BAR, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    // The probes are registered after the real procedures and pass every message on, so they see
    // the traffic without replacing the behaviour. The real scroll bar class is initialised before
    // its probe is added.
    RegisterClassProc(CLS_VSCROLL_BAR, -1, ScrollBarProbe);
    RegisterClassProc(SVC_GRAPHICS, -1, GraphicsProbe);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(CLS_MENU_BAR, -1, MenuBarStandIn);
    RegisterClassProc(CLS_PULLDOWN, -1, PulldownProc);
    SendToClass(CLS_PULLDOWN, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
    Probe(CLS_MENU_TITLE);
    // Comes last so that messages sent during the set-up are not counted.
    Clear();
  }

  // As a title opens its menu: MENU_OPEN and MENU_DONE to the menu bar.
  static WindowHandle Open(MenuItem* table, int16_t x = 16, int16_t y = 16, int16_t colour = kColour) {
    // A local is enough for the request, because SendToClass returns only after the message has
    // been handled.
    const OpenMenuRequest request{x, y, table};
    SendToClass(CLS_MENU_BAR, 0, MENU_OPEN, 0, 0, 0, 0, colour, 0, PtrToLParam(&request));
    SendToClass(CLS_MENU_BAR, 0, MENU_DONE, 0, 0, 0, 0, colour, 0, PtrToLParam(&request));
    const PulldownTable& t = ThePulldownTable();
    // The newest pulldown is the last entry of the table; -1 tells that none is open.
    return t.count ? t.window[t.count - 1] : -1;
  }
  // Delivers what was posted, as later polls would.
  static void Drain() {
    // Runs until the queue is empty, which includes messages posted by the ones being delivered.
    WindowHandle target;
    uint16_t message, wparam;
    LParam lparam;
    while (PopQueuedMessage(&target, &message, &wparam, &lparam) == 0) SendMessage(target, message, wparam, lparam);
  }
  // The row's index in the table: the first visible row plus the cursor's place among the visible
  // ones, so top 1 and cursor 15 give row 16.
  static int Row(int slot = 0) { return ThePulldownTable().top[slot] + ThePulldownTable().cursor[slot]; }
  static int Count() { return ThePulldownTable().count; }
  static void Key(WindowHandle p, uint16_t key) { SendMessage(p, MSG_KEY, key, 0); }
  static void Mouse(WindowHandle p, uint16_t kind, int16_t x, int16_t y) {
    SendMessage(p, MSG_MOUSE, ctltest::MouseWord(kind), MakeLParam(static_cast<uint16_t>(y), static_cast<uint16_t>(x)));
  }
  static void Paint(WindowHandle p) {
    const Rect r = RectOf(p);
    const PixelRect all{r.x, r.y, static_cast<int16_t>(r.x + r.w - 1), static_cast<int16_t>(r.y + r.h - 1)};
    SendMessage(p, MSG_PAINT, 1, PtrToLParam(&all));
  }
  // The text screen's characters of visible row i of pulldown p.
  static std::string TextOfRow(WindowHandle p, int i, int columns) {
    const Rect r = RectOf(p);
    std::string out;
    for (int c = 0; c < columns; ++c)
      out += static_cast<char>(TextCell((r.x + 8) / 8 + c, (r.y + MenuBar().row_margin + 16 * i) / 16) & 0xFF);
    return out;
  }
  static uint8_t AttrOfRow(WindowHandle p, int i) {
    const Rect r = RectOf(p);
    return TextAttr((r.x + 8) / 8, (r.y + MenuBar().row_margin + 16 * i) / 16);
  }
};

TEST_F(PulldownTest, ATableSizesAndPlacesItsPulldown) {
  struct Case {
    const char* name;
    Table table;
    int16_t x, y, margin;
    Rect expect;
  };
  // Width is the longest text in bytes * 8 plus 16 for the frame, and height is 16 per row plus
  // two margins: 34 bytes and nine rows give 288 by 176. A cascade row counts three more columns,
  // so ABCD makes 7 * 8 + 16 = 72. A table that scrolls gets two more columns for the bar.
  Case cases[] = {
      {"System from GRPH", Table::Commands(9, 34), 16, 16, 16, {16, 16, 288, 176}},
      {"Tool", Table({{1, "計算機"_sj}, {1, "カレンダー"_sj}}), 208, 16, 16, {208, 16, 96, 64}},
      {"Other",
       Table({{1, "ごみ袋内容削除"_sj}, {1, "ごみ袋戻し"_sj}, {1, "起動時環境設定"_sj}, {1, "バージョン情報"_sj}}),
       368, 16, 16, {368, 16, 128, 96}},
      {"at the right edge", Table::Commands(2, 10), 600, 16, 16, {536, 16, 96, 64}},
      {"at the bottom edge", Table::Commands(2, 10), 16, 350, 16, {16, 320, 96, 64}},
      {"graphic-font margin", Table::Commands(3, 10), 16, 16, 8, {16, 16, 96, 64}},
      {"a cascade row counts its mark", Table({{1, "ABCD"}, {2, "ABCD"}}), 16, 16, 16, {16, 16, 72, 64}},
      {"a long text is cut at 78 columns", Table::Commands(1, 120), 0, 16, 16, {0, 16, 624, 48}},
      {"17 rows show 16, two columns wider", Table::Commands(17, 10), 16, 32, 16, {16, 32, 112, 288}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before Open, because the height is worked out from it.
    MenuBar().row_margin = c.margin;
    g_log = {};
    const WindowHandle p = Open(c.table.data(), c.x, c.y);
    ASSERT_NE(p, -1);
    EXPECT_EQ(RectOf(p), c.expect);
    const WindowHandle bar = ThePulldownTable().scroll_bar[0];
    // The end row is not counted, so the bar appears from 17 real rows on.
    if (c.table.rows.size() - 1 > 16) {
      EXPECT_EQ(bar, MakeControlHandle(p, kPulldownScrollBarNumber, CLS_VSCROLL_BAR));
      EXPECT_EQ(RectOf(bar), (Rect{static_cast<int16_t>(c.expect.x + c.expect.w - 24),
                                   static_cast<int16_t>(c.expect.y + 16), 16, 264}));
      ASSERT_EQ(g_log.ranges.size(), 1u);
      EXPECT_EQ(g_log.ranges[0].step, 1);
      EXPECT_EQ(g_log.ranges[0].total, 17);
      EXPECT_EQ(g_log.ranges[0].page, 16);
    } else {
      EXPECT_EQ(bar, 0);
    }
    // Each case starts with no pulldown open, as the table has room for only two.
    SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Count(), 0);
  }
}

TEST_F(PulldownTest, ATableWithoutItsEndRowIsReadNoFurtherThan64Rows) {
  Table t = Table::Commands(70, 4);
  t.rows.back().type = kItemCommand;  // no end row at all
  t.rows.back().text = "ZZZZ";
  const WindowHandle p = Open(t.data());
  ASSERT_NE(p, -1);
  ASSERT_EQ(g_log.ranges.size(), 1u);
  // The table holds 71 command rows, yet the range given to the scroll bar ends at 64, and 80
  // steps down stop on row 63.
  EXPECT_EQ(g_log.ranges[0].total, 64);
  for (int i = 0; i < 80; ++i) Key(p, kDown);
  EXPECT_EQ(Row(), 63);
}

class PulldownKeysTest : public PulldownTest {
 protected:
  // Row types 4, 0, 1, 2, 4, 1; the cascade holds a command and a cascade of its own.
  Table inner_{{{1, "INNER"}}};
  // The members are built in the order of their declaration, so each table exists before the next
  // one takes its address.
  Table cascade_{{{1, "SUB ONE"}, {2, "SUB CASCADE"}}, inner_.data()};
  Table menu_{{{4, "OFF"}, {0, "HEAD"}, {1, "ONE"}, {2, "MORE"}, {4, "OFF2"}, {1, "LAST"}}, cascade_.data()};
};

TEST_F(PulldownKeysTest, ArrowsSkipRowsThatCannotBeChosenAndNeverWrap) {
  const WindowHandle p = Open(menu_.data());
  // Rows 0 and 1 are disabled and a heading, so the cursor starts on row 2. From there Down goes
  // to 3 and then over the disabled row 4 to 5.
  EXPECT_EQ(Row(), 2);
  Key(p, kUp);
  EXPECT_EQ(Row(), 2);
  Key(p, kDown);
  EXPECT_EQ(Row(), 3);
  Key(p, kDown);
  EXPECT_EQ(Row(), 5);
  Key(p, kDown);
  EXPECT_EQ(Row(), 5);
  Key(p, kUp);
  EXPECT_EQ(Row(), 3);
  // A type outside the known ones is shown like a heading and never chosen.
  Table odd({{7, "ODD"}, {1, "ONE"}});
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  const WindowHandle q = Open(odd.data());
  EXPECT_EQ(Row(), 1);
  Key(q, kUp);
  EXPECT_EQ(Row(), 1);
}

TEST_F(PulldownKeysTest, RightOpensTheCascadeLeftClosesItAloneEscapeClosesBoth) {
  const WindowHandle p = Open(menu_.data());
  Key(p, kDown);  // the cascade row, row 3
  Key(p, kRight);
  ASSERT_EQ(Count(), 2);
  const Rect parent = RectOf(p);
  const WindowHandle c = ThePulldownTable().window[1];
  // The left edge is near the parent's middle, rounded down to a multiple of 8: with the parent at
  // 16 and 72 wide, 51 becomes 48. The top is one margin above the chosen row, so the cascade's
  // first row is level with it.
  EXPECT_EQ(RectOf(c).x, (parent.x + parent.w / 2 - 1) / 8 * 8);
  EXPECT_EQ(RectOf(c).y, parent.y + 16 * 3);
  EXPECT_EQ(GetActiveWindow(), c);
  // No third pulldown: the cascade's own cascade row opens nothing.
  Key(c, kDown);
  Key(c, kRight);
  EXPECT_EQ(Count(), 2);
  // A direct attempt to create a third pulldown is refused too.
  EXPECT_EQ(CreateWindow(CLS_PULLDOWN, WS_OWN_FRAME, 0, 0, 64, 64, kColour, 0, 0), -1);
  Key(c, kLeft);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(ThePulldownTable().window[0], p);
  // The focus messages posted when the cascade closed must not close its parent as well.
  Drain();
  EXPECT_EQ(Count(), 1);
  Key(p, kReturn);  // RETURN on a cascade row opens it too
  ASSERT_EQ(Count(), 2);
  Key(ThePulldownTable().window[1], kEscape);
  EXPECT_EQ(Count(), 0);
  // The focus goes back through the menu bar, and only once although two pulldowns closed.
  Drain();
  EXPECT_EQ(g_log.refocus, 1);
  EXPECT_TRUE(g_log.commands.empty());
}

TEST_F(PulldownKeysTest, ReturnCarriesOutOnlyACommandRow) {
  Table none({{4, "OFF"}, {0, "HEAD"}});
  WindowHandle p = Open(none.data());
  // With no row to choose, neither RETURN nor MENU_DONE carries anything out, and the pulldown
  // stays open.
  Key(p, kReturn);
  SendMessage(p, MENU_DONE, 0, 0);
  EXPECT_TRUE(g_log.commands.empty());
  EXPECT_EQ(Count(), 1);
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  p = Open(menu_.data(), 40, 48, 0x33);
  Key(p, kReturn);
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0], &menu_.rows[2]);
  EXPECT_EQ(g_log.command_colours[0], 0x33);
  // The zoom point is taken from the pulldown's corner, 24 to the right and 8 up, so (40, 48)
  // gives (64, 40).
  EXPECT_EQ(MenuBar().zoom_x, 40 + 24);
  EXPECT_EQ(MenuBar().zoom_y, 48 - 8);
  EXPECT_EQ(Count(), 0);
}

TEST_F(PulldownKeysTest, RightAndLeftBeyondTheRowsGoToTheTitles) {
  WindowHandle p = Open(menu_.data());
  Key(p, kRight);  // row 2 is a command
  Key(p, kLeft);
  EXPECT_EQ(g_log.next, 1);
  EXPECT_EQ(g_log.prev, 1);
  SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  Drain();
  // A popup hands over to the menu bar's first and last titles through the queue.
  const WindowHandle bar = CreateWindow(CLS_MENU_BAR, WS_VISIBLE, 0, 0, 640, 16, 0x3D, 0, 0);
  ASSERT_NE(bar, -1);
  const WindowHandle system = CreateWindow(CLS_MENU_TITLE, WS_VISIBLE, 8, 0, 80, 16, 0x3D, 1, bar);
  const WindowHandle other = CreateWindow(CLS_MENU_TITLE, WS_VISIBLE, 360, 0, 64, 16, 0x3D, 5, bar);
  for (const auto& [key, title] : {std::pair{kRight, system}, std::pair{kLeft, other}}) {
    p = Open(menu_.data());
    // The style is added after opening, since MenuBarStandIn creates an ordinary pulldown. The
    // queue is then emptied and the record cleared, so only messages caused by the key remain.
    SetWindowStyle(p, GetWindowStyle(p) | kPopupMenuStyle);
    Drain();
    wintest::g_received.clear();
    Key(p, key);
    EXPECT_EQ(Count(), 0);
    Drain();
    // The pulldown closes at once, but the title is activated and opened only when the queue is
    // delivered. Right leads to title 1 and Left to title 5, and MENU_NEXT and MENU_PREV are not
    // used.
    EXPECT_EQ(wintest::MessagesTo(title), (std::vector<uint16_t>{MSG_QUERY_ACTIVATE, MSG_FOCUS, MENU_OPEN, MENU_DONE}));
  }
  EXPECT_EQ(g_log.next, 1);
  EXPECT_EQ(g_log.prev, 1);
}

TEST_F(PulldownTest, ALongMenuScrollsByOneRowAtATime) {
  Table sub({{1, "S"}});
  Table t = Table::Commands(17, 10, 9, sub.data());
  const WindowHandle p = Open(t.data());
  // Scrolling moves what is already on the screen, so all rows have to be painted first.
  Paint(p);
  for (int i = 0; i < 15; ++i) Key(p, kDown);
  EXPECT_EQ(ThePulldownTable().cursor[0], 15);
  EXPECT_EQ(g_log.scroll_ups, 0);
  g_log.positions.clear();
  Key(p, kDown);
  // The cursor is already on the last visible row, so the table moves up under it: top becomes 1
  // and the cursor stays at 15.
  EXPECT_EQ(ThePulldownTable().top[0], 1);
  EXPECT_EQ(ThePulldownTable().cursor[0], 15);
  EXPECT_EQ(g_log.scroll_ups, 1);
  EXPECT_EQ(g_log.positions, (std::vector<int16_t>{1}));
  // Rows 14 and 15 are painted again: the old cursor row plain, the new one highlighted.
  const uint8_t plain = TextAttribute(ColourToTextPlanes(kTextColour));
  // The highlighted attribute is the plain text colour plus 8.
  const uint8_t lit = TextAttribute(static_cast<TextColour>(ColourToTextPlanes(kTextColour) + 8));
  EXPECT_EQ(TextOfRow(p, 15, 10), std::string(10, 'A' + 16));
  EXPECT_EQ(AttrOfRow(p, 15), lit);
  EXPECT_EQ(TextOfRow(p, 14, 10), std::string(10, 'A' + 15));
  EXPECT_EQ(AttrOfRow(p, 14), plain);
  // The cascade mark stands on the cascade row where it is shown now, before the bar.
  EXPECT_EQ(TextOfRow(p, 8, 13), std::string(10, 'A' + 9) + " >>");
  // Down at the end, and the bar's steps, stay within the table.
  Key(p, kDown);
  EXPECT_EQ(g_log.scroll_ups, 1);
  // The bar's number is in the high byte of wparam and the direction in the low byte.
  SendMessage(p, MSG_SCROLL_NOTIFY, kPulldownScrollBarNumber << 8 | kScrollForward, 1);
  EXPECT_EQ(Row(), 16);
  EXPECT_EQ(ThePulldownTable().top[0], 1);
  // Twenty steps are more than the 16 rows above. Fifteen bring the cursor to the top visible row,
  // the sixteenth scrolls down once, and the rest change nothing.
  for (int i = 0; i < 20; ++i) SendMessage(p, MSG_SCROLL_NOTIFY, kPulldownScrollBarNumber << 8 | kScrollBack, 1);
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(ThePulldownTable().top[0], 0);
  EXPECT_EQ(g_log.scroll_downs, 1);
  EXPECT_EQ(TextOfRow(p, 0, 10), std::string(10, 'A'));
  EXPECT_EQ(AttrOfRow(p, 0), lit);
}

class PulldownMouseTest : public PulldownKeysTest {
 protected:
  // A point 4 pixels into visible row i, for the 16 pixel margin the fixture sets: row 3 of a
  // pulldown at y 16 gives 84.
  static int16_t RowY(WindowHandle p, int i) { return static_cast<int16_t>(RectOf(p).y + 16 + 16 * i + 4); }
  static int16_t MidX(WindowHandle p) { return static_cast<int16_t>(RectOf(p).x + 24); }
};

TEST_F(PulldownMouseTest, AReleaseCarriesOutOnlyACommandRowAndLeavesACascadeOpen) {
  const WindowHandle p = Open(menu_.data());
  // Pressing on a disabled row neither moves the cursor nor carries the row out on release.
  Mouse(p, MOUSE_DOWN, MidX(p), RowY(p, 0));  // disabled
  Mouse(p, MOUSE_UP, MidX(p), RowY(p, 0));
  EXPECT_TRUE(g_log.commands.empty());
  EXPECT_EQ(Row(), 2);
  Mouse(p, MOUSE_DOWN, MidX(p), RowY(p, 3));  // the cascade row
  ASSERT_EQ(Count(), 2);
  Mouse(p, MOUSE_UP, MidX(p), RowY(p, 3));
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(g_log.commands.empty());
  // Dragging above the rows keeps the cursor on its selectable row.
  Mouse(p, MOUSE_DRAG, MidX(p), static_cast<int16_t>(RectOf(p).y + 2));
  EXPECT_EQ(Row(), 3);
  // The x of 40 is left of the cascade's edge at 48, so the pointer is still over the parent
  // although the cascade covers this height.
  Mouse(p, MOUSE_DRAG, MidX(p), RowY(p, 5));
  EXPECT_EQ(Count(), 1);  // the cascade of the row left behind closes
  Mouse(p, MOUSE_UP, MidX(p), RowY(p, 5));
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0], &menu_.rows[5]);
  EXPECT_EQ(Count(), 0);
}

TEST_F(PulldownMouseTest, TheCaptureMovesBetweenTitlesAndPulldowns) {
  const WindowHandle bar = CreateWindow(CLS_MENU_BAR, WS_VISIBLE, 0, 0, 640, 16, 0x3D, 0, 0);
  const WindowHandle title = CreateWindow(CLS_MENU_TITLE, WS_VISIBLE, 8, 0, 80, 16, 0x3D, 1, bar);
  ASSERT_NE(title, -1);
  const WindowHandle p = Open(menu_.data(), 16, 16);
  // As the title hands a drag on: the pulldown takes the capture and follows.
  SetCapture(p);
  Mouse(p, MOUSE_DRAG, MidX(p), RowY(p, 5));
  EXPECT_EQ(Row(), 5);
  Mouse(p, MOUSE_UP, MidX(p), RowY(p, 5));
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0], &menu_.rows[5]);
  EXPECT_EQ(MenuBar().zoom_x, 16 + 24);
  EXPECT_EQ(MenuBar().zoom_y, 16 - 8);
  // Dragged onto a title, the capture goes to it; onto the cascade, to the cascade.
  const WindowHandle q = Open(menu_.data(), 16, 16);
  // The pulldown finds the window under the pointer by who owns the cells. The title was never
  // painted here, so it is given its cells by hand.
  GfxSetOwner(title, 8, 0, 87, 15);
  Mouse(q, MOUSE_DRAG, 20, 4);
  EXPECT_EQ(GetCapture(), title);
  // Slots are compared because the active handle may name a control of the bar, and that shares
  // the bar's slot.
  EXPECT_EQ(HandleSlot(GetActiveWindow()), HandleSlot(bar));
  Drain();
  const WindowHandle r = Open(menu_.data(), 16, 16);
  Key(r, kDown);
  Key(r, kRight);
  ASSERT_EQ(Count(), 2);
  const WindowHandle c = ThePulldownTable().window[1];
  Mouse(r, MOUSE_DRAG, static_cast<int16_t>(RectOf(c).x + 24), RowY(c, 0));
  EXPECT_EQ(GetCapture(), c);
}

TEST_F(PulldownKeysTest, FocusInsideTheMenusKeepsThemAndFocusElsewhereClosesAll) {
  const WindowHandle p = Open(menu_.data());
  Key(p, kDown);
  Key(p, kRight);
  ASSERT_EQ(Count(), 2);
  const WindowHandle c = ThePulldownTable().window[1];
  ActivateWindow(p);
  ActivateWindow(c);
  // Focus moving between parent and cascade is judged when the posted messages arrive. Both stay
  // open, and anchor holds the one focused last.
  Drain();
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(ThePulldownTable().anchor, c);
  ActivateWindow(owner_);  // a click on the desktop
  Drain();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(g_log.refocus, 1);
  // A handle that is not in the table changes nothing.
  const WindowHandle stale = p;
  Key(stale, kDown);
  SendMessage(stale, MENU_SET_CURSOR, 1, 0);
  EXPECT_EQ(Count(), 0);
}

TEST_F(PulldownTest, PulldownsDestroyedOutOfTurnLeaveTheTableInOrder) {
  Table sub({{1, "S"}});
  Table t({{2, "MORE"}}, sub.data());
  const WindowHandle p = Open(t.data());
  Key(p, kRight);
  ASSERT_EQ(Count(), 2);
  const WindowHandle c = ThePulldownTable().window[1];
  // The flag is held at 1 while the parent is destroyed directly, with its cascade still open, and
  // cleared again afterwards.
  ThePulldownTable().closing = 1;
  SendMessage(p, MSG_DESTROY, 0, 0);
  ThePulldownTable().closing = 0;
  ASSERT_EQ(Count(), 1);
  // The cascade moves from slot 1 to slot 0 together with its items, and the slot it left is
  // cleared.
  EXPECT_EQ(ThePulldownTable().window[0], c);
  EXPECT_EQ(ThePulldownTable().items[0], sub.data());
  EXPECT_EQ(ThePulldownTable().items[1], nullptr);
}

TEST_F(PulldownTest, TextScreenRowsArePaddedAndTheCursorRowHighlighted) {
  Table t({{1, "ONE"}, {4, "OFF"}, {2, "MORE"}});
  const WindowHandle p = Open(t.data(), 80, 64);
  Paint(p);
  // The width without the two frame columns. MORE with its mark needs seven columns, so ONE is
  // padded with four blanks, and MORE gets one blank before the >> at the right end.
  const int columns = RectOf(p).w / 8 - 2;
  EXPECT_EQ(TextOfRow(p, 0, columns + 1), "ONE" + std::string(columns - 3, ' ') + ' ');
  EXPECT_EQ(TextOfRow(p, 2, columns), "MORE" + std::string(columns - 6, ' ') + ">>");
  EXPECT_EQ(AttrOfRow(p, 0), TextAttribute(static_cast<TextColour>(ColourToTextPlanes(kTextColour) + 8)));
  EXPECT_EQ(AttrOfRow(p, 2), TextAttribute(ColourToTextPlanes(kTextColour)));
  // The disabled row takes the pulldown's own colour.
  EXPECT_EQ(AttrOfRow(p, 1), TextAttribute(ColourToTextPlanes(kColour)));
}

TEST_F(PulldownTest, ALongTextIsCutOnACharacterBoundary) {
  // 'A' and then double-byte characters: the cut at 76 bytes falls inside one.
  std::string text = "A";
  while (text.size() < 120) text += "漢"_sj;
  Table t({{1, text}});
  const WindowHandle p = Open(t.data(), 0, 16);
  Paint(p);
  // 78 columns, of which 76 are for text. The single A and 37 double-byte characters fill 75
  // bytes; the next character would need bytes 76 and 77, so it is left out whole.
  EXPECT_EQ(RectOf(p).w, 624);
  // 75 bytes of whole characters, then the blank.
  EXPECT_EQ(TextCell(1 + 75, 2) & 0xFF, ' ');
  EXPECT_NE(TextCell(1 + 74, 2) & 0xFF, ' ');
}

TEST_F(PulldownTest, GraphicRowsTakeTheCursorColourBehindTheCursorRow) {
  MenuBar().painter = 1;
  MenuBar().row_margin = 8;
  // On background 12 a cursor row in colour 12 could not be told apart, so it takes 15 there. The
  // second number is the palette entry expected at the sampled pixel.
  for (const auto& [background, cursor_palette] : {std::pair{kColour, 2}, std::pair<int16_t, int>{12, 3}}) {
    SCOPED_TRACE(background);
    Table t({{1, "A   "}, {1, "B   "}});
    const WindowHandle p = Open(t.data(), 80, 64, background);
    Paint(p);
    const Rect r = RectOf(p);
    // A blank column of each row: the cursor row on colour 12 (15 on 12), the other on e.
    EXPECT_EQ(ScreenPixel(r.x + 8 + 16 + 3, r.y + 8 + 8), cursor_palette);
    EXPECT_EQ(ScreenPixel(r.x + 8 + 16 + 3, r.y + 8 + 16 + 8), background == kColour ? 7 : 2);
    SendToClass(CLS_PULLDOWN, 0, PULLDOWN_CLOSE_ALL, 0, 0, 0, 0, 0, 0, 0);
  }
}

}  // namespace
