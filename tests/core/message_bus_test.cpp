/*
 * Sends messages to class ids through the message bus and checks which procedures run, in what
 * order and with what answer. The test procedures append to global logs and mostly answer from
 * values a test fills in beforehand, so a test registers, sends, then compares log and result. The
 * fixture clears the call log before each test, and tables that alter the registry call
 * ResetMessageBus between cases. Later tests cover class id allocation, the row limit, removal,
 * and the save and restore broadcasts.
 */
#include "core/message_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fresh_program.h"
#include "platform/cpu.h"

namespace {

constexpr int16_t kClass = 300;
constexpr int16_t kOther = 301;

// What the procedures saw, in call order.
struct Call {
  int proc;
  MessageFrame frame;
};
std::vector<Call> g_calls;
// Indexed by the template argument of AnsweringProc, which must therefore be 0, 1 or 2. SetUp here
// does not reset it, so a test sets the entries its procedures read.
int32_t g_answer[3];

template <int N>
int32_t AnsweringProc(MessageFrame f) {
  g_calls.push_back({N, f});
  return g_answer[N];
}

std::vector<int> CalledProcs() {
  std::vector<int> procs;
  for (const Call& c : g_calls) procs.push_back(c.proc);
  return procs;
}

class MessageBusTest : public FreshProgram {
 protected:
  void SetUp() override {
    FreshProgram::SetUp();
    g_calls.clear();
  }
};

int32_t Send(int16_t class_id, uint16_t message = 0) {
  return SendToClass(class_id, 0, message, 0, 0, 0, 0, 0, 0, 0);
}

// The walk compares the whole 32-bit answer with 1, while the sender receives the low word, sign
// extended. Thus 65537 (10001h) ends the walk because it is not 1, yet arrives as 1, and 18000h
// arrives as 8000h, which is -32768.
TEST_F(MessageBusTest, ChainIsWalkedNewestFirstUntilAnAnswerOtherThanOne) {
  struct Case {
    const char* name;
    int32_t oldest, middle, newest;
    int32_t expected;
    std::vector<int> called;  // 2 newest, 1 middle, 0 oldest
  };
  const Case cases[] = {
      {"middle ends the walk", 7, 0, 1, 0, {2, 1}},
      {"everyone passes on", 1, 1, 1, 1, {2, 1, 0}},
      {"65537 stops the walk, arrives as 1", 7, 7, 65537, 1, {2}},
      {"low word FFFFh arrives as -1", 7, 7, 0xFFFF, -1, {2}},
      {"low word 8000h arrives negative", 7, 7, 0x18000, -32768, {2}},
      {"oldest answers a defined value", 0x12345, 1, 1, 0x2345, {2, 1, 0}},
      {"refusal", 7, 7, 2, 2, {2}},
      {"failure", 7, 7, -1, -1, {2}},
  };
  // Registered oldest first, so procedure 2 heads the walk. The rows stay for the whole table;
  // just the answers change.
  ASSERT_EQ(RegisterClassProc(kClass, -1, AnsweringProc<0>), kClass);
  ASSERT_EQ(RegisterClassProc(kClass, -1, AnsweringProc<1>), kClass);
  ASSERT_EQ(RegisterClassProc(kClass, -1, AnsweringProc<2>), kClass);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    g_answer[0] = c.oldest;
    g_answer[1] = c.middle;
    g_answer[2] = c.newest;
    EXPECT_EQ(Send(kClass), c.expected);
    EXPECT_EQ(CalledProcs(), c.called);
  }
}

TEST_F(MessageBusTest, UnregisteredClassAnswersOne) {
  g_answer[0] = 0;
  RegisterClassProc(kClass, -1, AnsweringProc<0>);
  EXPECT_EQ(Send(kOther), 1);
  EXPECT_TRUE(g_calls.empty());
}

// Logs first, then overwrites its own frame and answers 1, so the older procedure runs next and
// would reveal any damage carried over to it.
int32_t ScribblingProc(MessageFrame f) {
  g_calls.push_back({1, f});
  f.wparam = 999;
  f.a = -5;
  f.lparam = 0;
  return 1;
}

TEST_F(MessageBusTest, EveryProcedureGetsTheElevenWordsAsSent) {
  g_answer[0] = 0;
  RegisterClassProc(kClass, -1, AnsweringProc<0>);
  RegisterClassProc(kClass, -1, ScribblingProc);
  int record = 0;
  const LParam lparam = PtrToLParam(&record);
  EXPECT_EQ(SendToClass(kClass, 0x0201, 0x4321, 1, -2, 3, -4, 5, 0xBEEF, lparam), 0);
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Call& c : g_calls) {
    SCOPED_TRACE(c.proc);
    const MessageFrame& f = c.frame;
    EXPECT_EQ(f.class_id, kClass);
    EXPECT_EQ(f.instance, 0x0201);
    EXPECT_EQ(f.message, 0x4321);
    EXPECT_EQ(f.a, 1);
    EXPECT_EQ(f.b, -2);
    EXPECT_EQ(f.c, 3);
    EXPECT_EQ(f.d, -4);
    EXPECT_EQ(f.e, 5);
    EXPECT_EQ(f.wparam, 0xBEEF);
    EXPECT_EQ(LParamToPtr<int>(f.lparam), &record);
  }
}

TEST(LParam, WordsAndPointers) {
  const LParam l = MakeLParam(0x0190, 0x0280);  // y low, x high, as mouse events pack them
  EXPECT_EQ(l, 0x02800190);
  EXPECT_EQ(LoWord(l), 0x0190);
  EXPECT_EQ(HiWord(l), 0x0280);
  // All bits set reads as -1 because LParam is signed, yet both halves must come back as unsigned
  // 0xFFFF rather than -1.
  const LParam minus_one = MakeLParam(0xFFFF, 0xFFFF);
  EXPECT_EQ(minus_one, -1);
  EXPECT_EQ(LoWord(minus_one), 0xFFFF);
  EXPECT_EQ(HiWord(minus_one), 0xFFFF);
  int x = 0;
  EXPECT_EQ(LParamToPtr<int>(PtrToLParam(&x)), &x);
}

bool g_interrupts_in_call;
int32_t InterruptSensingProc(MessageFrame) {
  g_interrupts_in_call = cpu::InterruptsEnabled();
  return 0;
}

TEST_F(MessageBusTest, SendEnablesInterruptsForTheCallAndRestoresTheFlag) {
  RegisterClassProc(kClass, -1, InterruptSensingProc);
  cpu::Cli();
  g_interrupts_in_call = false;
  Send(kClass);
  // Read before Sti, which would overwrite the flag that Send left behind. Interrupts are back on
  // before the expectations run.
  const bool after = cpu::InterruptsEnabled();
  cpu::Sti();
  EXPECT_TRUE(g_interrupts_in_call);
  EXPECT_FALSE(after);
}

// Takes the place of the bus entry in the vector and answers through the registers: AX 1234h with
// DX 0 reaches the sender as 1234h. It logs nothing, so an empty g_calls shows the registry was
// bypassed.
void ForeignEntry(cpu::Regs& r) {
  r.ax = 0x1234;
  r.dx = 0;
}

TEST_F(MessageBusTest, SendReadsVector40hAfreshOnEveryCall) {
  g_answer[0] = 0;
  RegisterClassProc(kClass, -1, AnsweringProc<0>);
  const ivt::FarPtr entry = ivt::GetVector(kServiceVector);
  EXPECT_EQ(ivt::ResolveThunk(entry), &CoreDispatch);

  RestoreServiceVector();
  EXPECT_EQ(ivt::GetVector(kServiceVector), (ivt::FarPtr{0x0100, ivt::kBiosStubSeg}));
  EXPECT_EQ(Send(kClass), 1);  // nothing of this process in the vector
  EXPECT_TRUE(g_calls.empty());

  ivt::SetVector(kServiceVector, ivt::MakeThunk(ForeignEntry));
  EXPECT_EQ(Send(kClass), 0x1234);
  EXPECT_TRUE(g_calls.empty());

  // The class is not registered again: its row outlived the changes of vector, so the procedure
  // answers as soon as the entry is back.
  ivt::SetVector(kServiceVector, entry);
  EXPECT_EQ(Send(kClass), 0);
  EXPECT_EQ(CalledProcs(), std::vector<int>{0});
}

// Nested sends: each walks the registry afresh.
int32_t NestingProc(MessageFrame f) {
  g_calls.push_back({2, f});
  // The inner message is 2, so this check stops the recursion after one level and passes the
  // nested walk on to the older procedure.
  if (f.message != 1) return 1;
  // The nested send yields 7 from ByMessageProc, so this returns 17. That is not 1 and ends the
  // outer walk before the older procedure sees message 1.
  return Send(kClass, 2) + 10;
}

template <int N>
int32_t ByMessageProc(MessageFrame f) {
  g_calls.push_back({N, f});
  return f.message == 2 ? 7 : 3;
}

TEST_F(MessageBusTest, NestedSendWalksTheChainAfresh) {
  RegisterClassProc(kClass, -1, ByMessageProc<0>);
  RegisterClassProc(kClass, -1, NestingProc);
  EXPECT_EQ(Send(kClass, 1), 17);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].proc, 2);
  EXPECT_EQ(g_calls[0].frame.message, 1);
  EXPECT_EQ(g_calls[1].proc, 2);
  EXPECT_EQ(g_calls[1].frame.message, 2);
  EXPECT_EQ(g_calls[2].proc, 0);
  EXPECT_EQ(g_calls[2].frame.message, 2);
}

// Registry changes made by a procedure while its walk is under way.
int g_change;
int32_t ChangingProc(MessageFrame f) {
  g_calls.push_back({2, f});
  // A value outside 0 to 3, such as the -1 set for the second send, leaves the registry alone.
  switch (g_change) {
    case 0:  // registers a newer procedure of its own class
      RegisterClassProc(kClass, -1, AnsweringProc<1>);
      break;
    case 1:  // removes itself
      UnregisterClassProc(kClass);
      break;
    case 2:  // removes a row of another class below it, so rows shift under the walk
      UnregisterClassProc(kOther);
      break;
    case 3:  // removes its whole class, itself and the older row not yet walked
      // Each call takes away the newest row of the class: first the row of this running procedure,
      // then the older one.
      UnregisterClassProc(kClass);
      UnregisterClassProc(kClass);
      break;
  }
  return 1;
}

// Every case starts from kClass procedure 0, kOther procedure 1, then ChangingProc (2) as the
// newest row. In the third case removing kOther shifts the row of ChangingProc while it runs; the
// walk must neither call it twice nor miss procedure 0. In the last case the older row is gone
// before the walk gets there, so it must not be called.
TEST_F(MessageBusTest, ChangesDuringAWalkNeverRepeatOrRevive) {
  struct Case {
    const char* name;
    int change;
    std::vector<int> this_walk, next_walk;
  };
  const Case cases[] = {
      {"registration counts from the next walk", 0, {2, 0}, {1, 2, 0}},
      {"self-removal", 1, {2, 0}, {0}},
      {"removal of an older row of another class", 2, {2, 0}, {2, 0}},
      {"removal of an older row of its class", 3, {2}, {}},
  };
  g_answer[0] = 1;
  g_answer[1] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMessageBus();
    RegisterClassProc(kClass, -1, AnsweringProc<0>);
    RegisterClassProc(kOther, -1, AnsweringProc<1>);
    RegisterClassProc(kClass, -1, ChangingProc);
    g_change = c.change;
    g_calls.clear();
    EXPECT_EQ(Send(kClass), 1);
    EXPECT_EQ(CalledProcs(), c.this_walk);
    g_change = -1;
    g_calls.clear();
    Send(kClass);
    EXPECT_EQ(CalledProcs(), c.next_walk);
  }
}

std::vector<std::string> g_boxes;
int32_t RecordingBox(const char* caption, const char* text, char* input, size_t, uint16_t flags) {
  g_boxes.push_back(std::string(caption) + "|" + text + "|" + (input ? "input" : "none") + "|" +
                    std::to_string(flags));
  return 1;
}

TEST_F(MessageBusTest, NullProcedureShowsTheCoreBoxAndEndsTheWalk) {
  g_boxes.clear();
  winsys::Install({.message_box = RecordingBox});
  g_answer[0] = 0;
  RegisterClassProc(kClass, -1, AnsweringProc<0>);
  // The null row is the newest, so it is met first. The older procedure would answer 0; the result
  // 1 with an empty log shows that the walk ended at the null row.
  RegisterClassProc(kClass, -1, nullptr);
  EXPECT_EQ(Send(kClass), 1);
  EXPECT_TRUE(g_calls.empty());
  // "ＣＯＲＥ" and "メッセージ送信異常 ！！" in Shift-JIS, no input line, no buttons.
  const std::vector<std::string> expected = {
      "\x82\x62\x82\x6E\x82\x71\x82\x64|"
      "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x91\x97\x90\x4D\x88\xD9\x8F\xED\x20\x81\x49\x81\x49|"
      "none|0"};
  EXPECT_EQ(g_boxes, expected);
}

// Registration and removal, step by step.
struct Step {
  bool reg;  // register (else unregister)
  int16_t class_id;
  // For a registration the class id obtained, or -1 if the registry is full; for a removal 0 when
  // a row went, else 1.
  int32_t expected;
};
void RunSteps(const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& s = steps[i];
    EXPECT_EQ(s.reg ? RegisterClassProc(s.class_id, -1, AnsweringProc<0>) : UnregisterClassProc(s.class_id),
              s.expected);
  }
}
constexpr bool R = true, U = false;

// A request with id -1 tries the counter's id and moves on while that id is in use. The counter
// stays on the id it hands out: 1024 removed at once is given again, but after 1024 and 1025 the
// search starts at 1025 and yields 1026 although 1024 is free.
TEST_F(MessageBusTest, FreshIdsComeFromTheCounter) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"two in a row", {{R, -1, 1024}, {R, -1, 1025}}},
      {"the close box holds 1025", {{R, 1025, 1025}, {R, -1, 1024}, {R, -1, 1026}}},
      {"an id free again is handed out again", {{R, -1, 1024}, {U, 1024, 0}, {R, -1, 1024}}},
      {"the search begins at the counter", {{R, -1, 1024}, {R, -1, 1025}, {U, 1024, 0}, {R, -1, 1026}}},
      {"a fixed id in the range is skipped", {{R, 1024, 1024}, {R, -1, 1025}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMessageBus();
    RunSteps(c.steps);
  }
}

TEST_F(MessageBusTest, FreshIdCounterWrapsWithin1024To1279) {
  // Climb the counter with one fresh class held at a time: each request finds the previous
  // id in use and moves on by one.
  int32_t held = RegisterClassProc(-1, -1, AnsweringProc<0>);
  ASSERT_EQ(held, 1024);
  for (int32_t id = 1025; id <= 1279; ++id) {
    // The new id is taken before the old one is released; releasing first would leave the
    // counter's id free and hand it out again.
    ASSERT_EQ(RegisterClassProc(-1, -1, AnsweringProc<0>), id);
    ASSERT_EQ(UnregisterClassProc(static_cast<int16_t>(held)), 0);
    held = id;
  }
  // The counter now stands on 1279, which is still held. The next fresh request wraps to 1024,
  // finds it taken by the fixed registration and gets 1025.
  RunSteps({{R, 1024, 1024}, {R, -1, 1025}, {R, -1, 1026}});
}

TEST_F(MessageBusTest, FullRegistryAnswersMinusOne) {
  // 128 rows, four of them static.
  for (int i = 0; i < 124; ++i) ASSERT_EQ(RegisterClassProc(kClass, -1, AnsweringProc<0>), kClass);
  // The 124 rows plus the static four fill the registry, so both a fixed and a fresh request fail.
  // One removal makes room for exactly one more; the fresh id is 1024, so the failed request used
  // up no id.
  RunSteps({{R, kOther, -1}, {R, -1, -1}, {U, kClass, 0}, {R, -1, 1024}, {R, kOther, -1}});
}

TEST_F(MessageBusTest, UnregisterRemovesTheNewerOfTwoRows) {
  g_answer[0] = 5;
  g_answer[1] = 6;
  RegisterClassProc(kClass, -1, AnsweringProc<0>);
  RegisterClassProc(kClass, -1, AnsweringProc<1>);
  EXPECT_EQ(Send(kClass), 6);
  EXPECT_EQ(UnregisterClassProc(kClass), 0);
  EXPECT_EQ(Send(kClass), 5);
  EXPECT_EQ(UnregisterClassProc(kClass), 0);
  EXPECT_EQ(UnregisterClassProc(kClass), 1);
  EXPECT_EQ(Send(kClass), 1);
}

TEST_F(MessageBusTest, StaticRowsAreNeverRemoved) {
  // Each refusal looks like an id with no row. The calls after the loop check that registering,
  // removal and both broadcasts still work.
  for (int16_t id : {SVC_REGISTER, SVC_UNREGISTER, SVC_SAVE_ALL, SVC_RESTORE_ALL})
    EXPECT_EQ(UnregisterClassProc(id), 1) << id;
  g_answer[0] = 0;
  EXPECT_EQ(RegisterClassProc(kClass, -1, AnsweringProc<0>), kClass);
  EXPECT_EQ(UnregisterClassProc(kClass), 0);
  EXPECT_EQ(SaveAllStates(), 0);
  EXPECT_EQ(RestoreAllStates(), 0);
}

// The broadcasts, over the registrations of a full start-up in their order.
std::vector<std::string> g_log;

std::string Hex(int v) {
  char s[8];
  std::snprintf(s, sizeof s, "%Xh", v);
  return s;
}

int32_t RecordingProc(MessageFrame f) {
  const char* what = f.message == MSG_SAVE_STATE      ? " save"
                     : f.message == MSG_RESTORE_STATE ? " restore"
                                                      : " other";
  g_log.push_back(Hex(f.class_id) + what);
  return 1;
}
int32_t PassingProc(MessageFrame) { return 1; }
int32_t RecordingInvalidate(WindowHandle h, int16_t x, int16_t y, int16_t w, int16_t hh) {
  g_log.push_back("invalidate " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y) +
                  " " + std::to_string(w) + " " + std::to_string(hh));
  return 0;
}

TEST_F(MessageBusTest, SaveAndRestoreReachEveryClassOnceInTheStartUpOrder) {
  // Service and class ids as start-up registers them, row by row; the folder class's
  // initialisation registers the dust bag and the frame buttons' fresh class, the menu bar's
  // its titles and pulldowns before the menu bar gets its frame procedure.
  const int16_t registrations[] = {
      4, 4, 4, 5, 8, 277, 277, 515, 512, 512, 512, 512, 512, 6, 268, 269, 281, 282, 263, 259, 271,
      258, 257, 262, 260, 261, 1025, 276, 276, 284, 284, -1, 285, 285, 286, 286, 278, 279, 280, 278,
      283, 283, 287, 0x500, 0x500, 0x501, 0x501, 0x502, 0x502, 0x50A, 0x50A, 0x50B, 0x50B, 0x50C,
      0x50C, 0x50D, 0x50D, 0x50E, 0x50E, 0x50F, 0x50F, 0x510, 0x510, 0x511, 0x511, 0x512, 0x512,
      0x513, 0x513, 0x514, 0x514};
  std::vector<int16_t> seen;
  for (int16_t id : registrations) {
    // Just the oldest row of a class records. Passing rows answer 1, so a send still reaches it,
    // and a class sent to twice would log twice.
    const bool first = id == -1 || std::find(seen.begin(), seen.end(), id) == seen.end();
    const int32_t got = RegisterClassProc(id, -1, first ? RecordingProc : PassingProc);
    ASSERT_EQ(got, id == -1 ? 1024 : id);
    seen.push_back(static_cast<int16_t>(got));
  }
  winsys::Install({.invalidate_window = RecordingInvalidate});

  auto names = [](std::vector<int> ids, const char* what) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(Hex(id) + what);
    return out;
  };
  // Tools from the browser down to drive information, screen saver, desktop icon, menu bar,
  // pulldown, menu title, group file, association, frame buttons, dust bag, folder, close box,
  // the controls, graphics, input, main loop, desktop, window manager, file, memory.
  const std::vector<std::string> save_order =
      names({0x514, 0x513, 0x512, 0x511, 0x510, 0x50F, 0x50E, 0x50D, 0x50C, 0x50B, 0x50A, 0x502,
             0x501, 0x500, 287, 283, 278, 280, 279, 286, 285, 1024, 284, 276, 1025, 261, 260, 262,
             257, 258, 271, 259, 263, 282, 281, 269, 268, 6, 512, 515, 277, 8, 5, 4},
            " save");
  // Restore goes by the oldest row of each class and save by the newest, so the lists are not
  // mirror images. Class 278 has rows on both sides of 279 and 280: it is restored before them and
  // also saved before them, since its later row is met first when going backwards.
  std::vector<std::string> restore_order =
      names({4, 5, 8, 277, 515, 512, 6, 268, 269, 281, 282, 263, 259, 271, 258, 257, 262, 260, 261,
             1025, 276, 284, 1024, 285, 286, 278, 279, 280, 283, 287, 0x500, 0x501, 0x502, 0x50A,
             0x50B, 0x50C, 0x50D, 0x50E, 0x50F, 0x510, 0x511, 0x512, 0x513, 0x514},
            " restore");
  // A single invalidation follows the whole restore broadcast; save expects none.
  restore_order.push_back("invalidate -1 0 0 0 0");

  g_log.clear();
  EXPECT_EQ(SaveAllStates(), 0);
  EXPECT_EQ(g_log, save_order);
  g_log.clear();
  EXPECT_EQ(RestoreAllStates(), 0);
  EXPECT_EQ(g_log, restore_order);
}

// A receiver that changes the registry while a broadcast is under way.
constexpr int16_t kLate = 303;
// Removes its own row and adds a class the broadcast did not know when it began, so a broadcast
// reading the live registry could skip a receiver or reach the late one.
int32_t SelfRemovingProc(MessageFrame f) {
  RecordingProc(f);
  UnregisterClassProc(f.class_id);
  RegisterClassProc(kLate, -1, RecordingProc);
  return 1;
}

TEST_F(MessageBusTest, BroadcastRunsOnItsCopyWhenAReceiverChangesTheRegistry) {
  struct Case {
    const char* name;
    int32_t (*broadcast)();
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"save", SaveAllStates, {"12Eh save", "12Dh save", "12Ch save"}},
      {"restore", RestoreAllStates, {"12Ch restore", "12Dh restore", "12Eh restore"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMessageBus();
    RegisterClassProc(kClass, -1, RecordingProc);
    RegisterClassProc(kOther, -1, SelfRemovingProc);
    RegisterClassProc(302, -1, RecordingProc);
    g_log.clear();
    EXPECT_EQ(c.broadcast(), 0);
    EXPECT_EQ(g_log, c.expected);
    g_log.clear();
    Send(kOther);
    Send(kLate);
    EXPECT_EQ(g_log, std::vector<std::string>{"12Fh other"});  // only the late class answers
  }
}

}  // namespace
