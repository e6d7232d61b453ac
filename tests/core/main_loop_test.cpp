#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "fresh_program.h"

namespace {

constexpr int16_t kWindowService = 8;  // where the sources below address their events
constexpr uint16_t kPaintActive = 2;
constexpr uint16_t kKey = 7;
constexpr WindowHandle kWindow = 0x02000115;  // window slot 1 of class 115h
constexpr uint16_t kPrivate = 0x7000;

// Everything that reaches a window, a class or the cursor, in order.
std::vector<std::string> g_log;

void Log(const std::string& s) { g_log.push_back(s); }

// The stand-ins for the sources that the window manager and the input service add.
bool g_repaint_pending;
std::deque<EventRecord> g_keys;

// Follows the contract of the sources here: answer 0 after writing a record through lparam, or 1
// to let the next source be asked.
int32_t KeyboardSource(MessageFrame f) {
  if (f.message != EVT_GET || g_keys.empty()) return 1;
  *LParamToPtr<EventRecord>(f.lparam) = g_keys.front();
  g_keys.pop_front();
  return 0;
}

int32_t RepaintSource(MessageFrame f) {
  if (f.message != EVT_GET || !g_repaint_pending) return 1;
  // Cleared as the event is handed out, so one request gives one repaint and a later request
  // counts as new.
  g_repaint_pending = false;
  *LParamToPtr<EventRecord>(f.lparam) = {kDeliverToClass, kWindowService, kPaintActive, 0, 0};
  return 0;
}

EventRecord Key(char c, LParam lparam = 0) {
  return {kDeliverToClass, kWindowService, kKey, static_cast<uint16_t>(c), lparam};
}

// The window service stand-in: logs each message; some keys act.
int32_t WindowServiceProc(MessageFrame f) {
  // Lowercase letters are logged as characters and other values as numbers, so a repaint reads
  // "class 8 message 2 0".
  const bool letter = f.wparam >= 'a' && f.wparam <= 'z';
  Log("class " + std::to_string(f.class_id) + " message " + std::to_string(f.message) + " " +
      (letter ? std::string(1, static_cast<char>(f.wparam)) : std::to_string(f.wparam)));
  if (f.message != kKey) return 0;
  switch (f.wparam) {
    case 'p':  // posts to a window and asks for a repaint
      // Nothing is delivered here. Both requests wait for later polls, where the repaint overtakes
      // the message although it was asked for second.
      QueueMessage(kWindow, kPrivate, 5, 6);
      g_repaint_pending = true;
      break;
    case 'd':  // ends the main loop with the exit code in lparam
      // The exit code travels in wparam, so only the low 16 bits of lparam survive.
      SendToClass(SVC_MAIN_LOOP, 0, MSG_DESTROY, 0, 0, 0, 0, 0, static_cast<uint16_t>(f.lparam), 0);
      break;
    case 's':  // the save broadcast reaching the main loop
      SendToClass(SVC_MAIN_LOOP, 0, MSG_SAVE_STATE, 0, 0, 0, 0, 0, 0, 0);
      break;
    case 'n':  // a nested poll, as a modal loop runs one: deliver until none
      // Ends only when no source has an event, so it also takes the keys still waiting behind this
      // one.
      while (DispatchNextEvent() == 1) {
      }
      Log("drained");
      break;
  }
  return 0;
}

int32_t LoggingSendMessage(WindowHandle h, uint16_t message, uint16_t wparam, LParam lparam) {
  char s[64];
  std::snprintf(s, sizeof s, "window %08X message %X %u %ld", static_cast<unsigned>(h), message, wparam,
                static_cast<long>(lparam));
  Log(s);
  return 0;
}

class MainLoopTest : public FreshProgram {
 protected:
  void SetUp() override {
    FreshProgram::SetUp();
    // These globals outlive a test, so leftovers from the previous one must go before anything is
    // logged.
    g_log.clear();
    g_keys.clear();
    g_repaint_pending = false;
    winsys::Install({.send_message = LoggingSendMessage,
                     .update_mouse_cursor = [] { Log("draw cursor"); },
                     .erase_mouse_cursor = [] { Log("erase cursor"); }});
    SetLoopDeviceCalls({[] { Log("install mouse handler"); }, [] { Log("hide driver cursor"); },
                        [] { Log("remove mouse handler"); }, [] { Log("stop timers"); }});
    RegisterClassProc(kWindowService, -1, WindowServiceProc);
  }

  // The chain as start-up builds it, without the mouse and the screen saver.
  void RegisterSources() {
    // Later registrations are asked earlier, so this order gives repaints the highest priority,
    // then posted messages, then keys. Swapping lines would change the order the tests expect.
    RegisterClassProc(SVC_INPUT, -1, KeyboardSource);
    RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
    RegisterClassProc(SVC_INPUT, -1, RepaintSource);
  }
};

// The ring has 64 slots but takes only 63 messages. Popping one makes room for exactly one more:
// 100 is accepted and 101 is refused.
TEST_F(MainLoopTest, QueueHolds63AndRefusesThe64th) {
  RegisterSources();
  for (int i = 0; i < 63; ++i)
    ASSERT_EQ(QueueMessage(kWindow, kPrivate, static_cast<uint16_t>(i), i), 0) << i;
  EXPECT_EQ(QueueMessage(kWindow, kPrivate, 63, 63), 1);

  WindowHandle target = 0;
  uint16_t message = 0, wparam = 0;
  LParam lparam = 0;
  ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  EXPECT_EQ(target, kWindow);
  EXPECT_EQ(message, kPrivate);
  EXPECT_EQ(wparam, 0);
  EXPECT_EQ(lparam, 0);
  EXPECT_EQ(QueueMessage(kWindow, kPrivate, 100, 100), 0);
  EXPECT_EQ(QueueMessage(kWindow, kPrivate, 101, 101), 1);

  // The refused posts must not have overwritten the oldest entries, so the next ones out are still
  // 1, 2 and 3.
  for (int expected : {1, 2, 3}) {
    ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
    EXPECT_EQ(wparam, expected);
  }
}

TEST_F(MainLoopTest, PopOnAnEmptyQueueLeavesTheOutputs) {
  RegisterSources();
  // Four different values, so that a write to any output, or a mix-up between them, would show.
  WindowHandle target = 11;
  uint16_t message = 12, wparam = 13;
  LParam lparam = 14;
  EXPECT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 1);
  EXPECT_EQ(target, 11);
  EXPECT_EQ(message, 12);
  EXPECT_EQ(wparam, 13);
  EXPECT_EQ(lparam, 14);
}

TEST_F(MainLoopTest, PostedMessagesKeepTheirOrderAcrossTheWrap) {
  RegisterSources();
  // Move both indices to slot 60, so the next ten posts fill slots 60-63 and 0-5.
  WindowHandle target;
  uint16_t message, wparam;
  LParam lparam;
  // Popping after each post keeps the queue empty while both indices advance together, one slot a
  // round.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(QueueMessage(kWindow, kPrivate, 0, 0), 0);
    ASSERT_EQ(PopQueuedMessage(&target, &message, &wparam, &lparam), 0);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    // Window, wparam and lparam all change with i, so a swapped or damaged entry shows up in the
    // log. The negative lparam also checks that its sign survives.
    ASSERT_EQ(QueueMessage(kWindow + i, kPrivate, static_cast<uint16_t>(i), -i), 0);
    char s[64];
    std::snprintf(s, sizeof s, "window %08X message 7000 %d %d", static_cast<unsigned>(kWindow + i), i, -i);
    expected.push_back("erase cursor");
    expected.push_back(s);
  }
  while (DispatchNextEvent() == 1) {
  }
  EXPECT_EQ(g_log, expected);
}

TEST_F(MainLoopTest, RepaintGoesBeforePostedMessagesAndThoseBeforeKeys) {
  RegisterSources();
  g_keys = {Key('a')};
  g_repaint_pending = true;
  QueueMessage(kWindow, kPrivate, 1, 2);
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(DispatchNextEvent(), 1);
  // A poll that finds nothing returns 0 and leaves the cursor alone, so the log has three erasures
  // for four calls.
  EXPECT_EQ(DispatchNextEvent(), 0);
  const std::vector<std::string> expected = {
      "erase cursor", "class 8 message 2 0",  // the repaint first
      "erase cursor", "window 02000115 message 7000 1 2",
      "erase cursor", "class 8 message 7 a",
  };
  EXPECT_EQ(g_log, expected);
}

// Sources that log being asked; the one named in g_holder has an event.
int g_holder;
// Each N makes a separate function, so three distinguishable procedures can be registered on the
// same class.
template <int N>
int32_t AskedSource(MessageFrame f) {
  if (f.message != EVT_GET) return 1;
  // Logged before the answer is decided, so that sources with no event appear too.
  Log("ask " + std::to_string(N));
  if (g_holder != N) return 1;
  *LParamToPtr<EventRecord>(f.lparam) = Key('k');
  return 0;
}

TEST_F(MainLoopTest, SourcesAreAskedNewestFirstUntilOneHasAnEvent) {
  struct Case {
    int holder;
    int32_t delivered;
    std::vector<std::string> expected;
  };
  // Holder 0 matches no source, so all three are asked and nothing is erased. With holder 2,
  // source 1 is not asked at all.
  const Case cases[] = {
      {0, 0, {"ask 3", "ask 2", "ask 1"}},
      {2, 1, {"ask 3", "ask 2", "erase cursor", "class 8 message 7 k"}},
      {3, 1, {"ask 3", "erase cursor", "class 8 message 7 k"}},
  };
  RegisterClassProc(SVC_INPUT, -1, AskedSource<1>);
  RegisterClassProc(SVC_INPUT, -1, AskedSource<2>);
  RegisterClassProc(SVC_INPUT, -1, AskedSource<3>);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    g_log.clear();
    g_holder = c.holder;
    EXPECT_EQ(DispatchNextEvent(), c.delivered);
    EXPECT_EQ(g_log, c.expected);
  }
}

// The delivery of 'p' leaves a repaint, a posted message and the key 'b' waiting. Each poll starts
// again at the newest source, so they come out in that order.
TEST_F(MainLoopTest, MessagePostedDuringADeliveryComesAfterTheRepaintBeforeTheNextKey) {
  RegisterSources();
  g_keys = {Key('p'), Key('b')};
  while (DispatchNextEvent() == 1) {
  }
  const std::vector<std::string> expected = {
      "erase cursor", "class 8 message 7 p",
      "erase cursor", "class 8 message 2 0",
      "erase cursor", "window 02000115 message 7000 5 6",
      "erase cursor", "class 8 message 7 b",
  };
  EXPECT_EQ(g_log, expected);
}

// A source handing out one record of any kind.
EventRecord g_record;
bool g_record_pending;
int32_t OneRecordSource(MessageFrame f) {
  if (f.message != EVT_GET || !g_record_pending) return 1;
  g_record_pending = false;
  *LParamToPtr<EventRecord>(f.lparam) = g_record;
  return 0;
}

int32_t LoggingClassProc(MessageFrame f) {
  char s[96];
  // The instance is cut to 16 bits before printing, so a negative one would not be widened to
  // eight hex digits.
  std::snprintf(s, sizeof s, "class %d instance %X message %X words %d %d %d %d %d %u %ld", f.class_id,
                static_cast<unsigned>(static_cast<uint16_t>(f.instance)), f.message, f.a, f.b, f.c, f.d,
                f.e, f.wparam, static_cast<long>(f.lparam));
  Log(s);
  return 0;
}

TEST_F(MainLoopTest, EventIsDeliveredByItsKind) {
  struct Case {
    const char* name;
    EventRecord record;
    std::vector<std::string> expected;
  };
  // For kind 0 the target packs two words: MakeLParam(400, 0x0201) means class 400, instance 201h.
  // The five words between message and wparam arrive as zero.
  const Case cases[] = {
      {"kind 0 to a class id and instance",
       {kDeliverToClass, static_cast<int32_t>(MakeLParam(400, 0x0201)), 0x1234, 77, -9},
       {"erase cursor", "class 400 instance 201 message 1234 words 0 0 0 0 0 77 -9"}},
      {"kind 1 to a window",
       {kDeliverToWindow, kWindow, kPrivate, 3, 4},
       {"erase cursor", "window 02000115 message 7000 3 4"}},
      {"any other kind is consumed", {7, 400, 0x1234, 0, 0}, {"erase cursor"}},
  };
  RegisterClassProc(400, -1, LoggingClassProc);
  RegisterClassProc(SVC_INPUT, -1, OneRecordSource);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    g_record = c.record;
    g_record_pending = true;
    EXPECT_EQ(DispatchNextEvent(), 1);
    // The second poll finds nothing, which shows that even a record of unknown kind was used up
    // and not offered again.
    EXPECT_EQ(DispatchNextEvent(), 0);
    EXPECT_EQ(g_log, c.expected);
  }
}

// The first call delivers 'n', whose handler polls 'x' and 'y' before it returns. The outer call
// therefore returns 1 only after "drained" is logged, and the next one finds nothing.
TEST_F(MainLoopTest, NestedPollDrainsWithoutWaiting) {
  RegisterSources();
  g_keys = {Key('n'), Key('x'), Key('y')};
  EXPECT_EQ(DispatchNextEvent(), 1);
  EXPECT_EQ(DispatchNextEvent(), 0);
  const std::vector<std::string> expected = {
      "erase cursor", "class 8 message 7 n", "erase cursor", "class 8 message 7 x",
      "erase cursor", "class 8 message 7 y", "drained",
  };
  EXPECT_EQ(g_log, expected);
}

// MSG_CREATE runs the whole loop and returns only once it has ended, with the exit code as its
// answer. A key that sends MSG_DESTROY must therefore be queued beforehand, or the loop would not
// end.
int32_t RunMainLoop() {
  RegisterClassProc(SVC_MAIN_LOOP, -1, MainLoopProc);
  return SendToClass(SVC_MAIN_LOOP, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
}

// Logged inside the delivery of MSG_DESTROY or MSG_SAVE_STATE, and again when the loop exits, so
// it appears more than once in a run.
const std::vector<std::string> kCleanUp = {"stop timers", "erase cursor", "remove mouse handler"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(MainLoopTest, DestroyEndsTheLoopWithItsExitCode) {
  struct Case {
    uint16_t wparam;
    int32_t expected;  // through the bus, widened from 16 bits
  };
  // The bus widens the 16-bit answer with its sign, so 0xFFFF comes back as -1 while 255 stays
  // 255.
  const Case cases[] = {{255, 255}, {0, 0}, {0xFFFF, -1}};
  RegisterSources();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wparam);
    g_log.clear();
    g_keys = {Key('a'), Key('d', c.wparam), Key('z')};
    EXPECT_EQ(RunMainLoop(), c.expected);
    // The delivery that ends the loop completes; the cursor is drawn once more, then the
    // clean-up runs; the key after it stays unread.
    const std::vector<std::string> expected =
        Join({{"install mouse handler", "hide driver cursor", "draw cursor", "erase cursor",
               "class 8 message 7 a", "draw cursor", "erase cursor", "class 8 message 7 d"},
              kCleanUp,
              {"draw cursor"},
              kCleanUp});
    EXPECT_EQ(g_log, expected);
    // The key left over is 'z'; the next case replaces the whole queue.
    EXPECT_EQ(g_keys.size(), 1u);
    // Each case registers MainLoopProc again, so this one is removed to keep a second copy off the
    // class.
    UnregisterClassProc(SVC_MAIN_LOOP);
  }
}

// The clean-up runs three times: for the save, for MSG_DESTROY and at the loop's exit. 'd' is
// still delivered after the first, so saving does not end the loop.
TEST_F(MainLoopTest, SaveStateStopsTimersAndHandlerButTheLoopRuns) {
  RegisterSources();
  g_keys = {Key('s'), Key('d', 0)};
  EXPECT_EQ(RunMainLoop(), 0);
  const std::vector<std::string> expected =
      Join({{"install mouse handler", "hide driver cursor", "draw cursor", "erase cursor",
             "class 8 message 7 s"},
            kCleanUp,
            {"draw cursor", "erase cursor", "class 8 message 7 d"},
            kCleanUp,
            {"draw cursor"},
            kCleanUp});
  EXPECT_EQ(g_log, expected);
}

// Calls the procedure directly to see its own answer. Answering 1 matters because it shares
// SVC_INPUT with the other sources, which must still get messages such as EVT_INIT.
TEST_F(MainLoopTest, EventQueueAnswersCreateAndPassesOnTheRest) {
  const struct {
    uint16_t message;
    int32_t expected;
  } cases[] = {{MSG_CREATE, 0}, {MSG_DESTROY, 1}, {MSG_SAVE_STATE, 1}, {EVT_INIT, 1}, {0x4204, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(EventQueueProc({SVC_INPUT, 0, c.message, 0, 0, 0, 0, 0, 0, 0}), c.expected) << c.message;
}

}  // namespace
