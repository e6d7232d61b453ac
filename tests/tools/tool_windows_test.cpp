// The openers, the HELP path, the shared tool routines, the exit question and the version
// box, in a window program with the dialogs' classes and a scripted event source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_service.h"
#include "platform/compose.h"
#include "platform/machine.h"
#include "shell/exit_and_version.h"
#include "shell/late_calls.h"
#include "tests/tools/stand_in_tool.h"
#include "tests/window/modal_fixture.h"
#include "tools/openers.h"
#include "tools/tool_classes.h"

namespace {

using modaltest::g_script;
using modaltest::ModalDepth;
using modaltest::NewestModal;

constexpr uint16_t kEsc = 27, kEnter = 13;

// Tool windows that accept their creation, each remembered.
std::vector<WindowHandle> g_created;
// Registration also sends each class a MSG_CREATE with instance 0. The instance test keeps those
// out of g_created, so the list holds windows alone, in creation order. The kDone answer lets both
// the registration and each creation go through.
int32_t AcceptingToolProc(MessageFrame f) {
  if (f.message == MSG_CREATE && f.instance != 0) g_created.push_back(SelfOf(f));
  return kDone;
}

int32_t g_bios_drives = 0;
// Sits on top of the file service and answers this one question. kPassOn hands everything else
// down to the procedure registered before it, so the MSG_CREATE that SetShellPath sends still
// reaches the real service.
int32_t DriveCountProc(MessageFrame f) {
  if (f.message != FILE_DRIVE_COUNTS) return kPassOn;
  LParamToPtr<FileRequest>(f.lparam)->bios_drives = static_cast<uint8_t>(g_bios_drives);
  return kDone;
}

// Hidden windows count too, so a tool that was created hidden and then abandoned still shows up
// here.
int WindowsInUse() {
  int n = 0;
  for (const WindowRecord& r : WmState().records) n += r.state != kWindowFree;
  return n;
}

std::string Text(WindowHandle w, int16_t slot) {
  char buf[kPathSize] = "";
  return GetWindowText(w, slot, buf, sizeof buf) == kDone ? buf : "<none>";
}

// Keeps the file-level state from leaking between tests. A test sets g_bios_drives first and calls
// RegisterTools afterwards, because the drive count is taken during registration.
class ToolWindows : public modaltest::ModalTest {
 protected:
  void SetUp() override {
    ModalTest::SetUp();
    RegisterClassProc(SVC_FILE, -1, DriveCountProc);
    g_created.clear();
    standintool::g_fail_build = false;
  }

  // Every tool class on procedure proc, registered as start-up does.
  static void RegisterTools(ClassProc proc) {
    // Works on a copy, so the program's own class table keeps its procedures. The ASSERT below
    // leaves just this helper when it fails, and the calling test runs on.
    std::vector<ToolClassRow> rows(ToolClassTable().begin(), ToolClassTable().end());
    for (ToolClassRow& row : rows) row.proc = proc;
    ASSERT_EQ(RegisterToolClassRows(rows), kDone);
  }

  // The shell path of NAVORA.INI as the file service reads it at its start.
  void SetShellPath(const std::string& path) {
    HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=" + path + "\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    ASSERT_EQ(SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
  }

  // Steps that note the open box's caption and text and then close it with Esc.
  static void CloseBoxNoting(std::string* caption, std::string* text) {
    // The step runs later, inside the box's own event loop, so both strings must outlive the call
    // that opens the box. The lambda reads the texts first and then returns the box as the target
    // of the Esc key. Capturing by value copies the pointers, not the strings.
    g_script.push_back({1,
                        [=] {
                          *caption = Text(NewestModal(), 0);
                          *text = Text(NewestModal(), 8);
                          return NewestModal();
                        },
                        MSG_KEY, kEsc, 0});
  }
};

TEST_F(ToolWindows, EachOpenerCreatesItsToolHiddenWithItsRectangleAndTexts) {
  // Must come before the registration: the expected height of the drive information is 16 * 3 +
  // 104 = 152 rows.
  g_bios_drives = 3;
  RegisterTools(AcceptingToolProc);
  const struct {
    LateCall id;
    int16_t class_id;
    uint32_t style;
    std::array<int16_t, 4> rect;  // x, y, w, h
    const char* caption;
    const char* font;
  } cases[] = {
      {LateCall::kOpenSystemInfo, 0x501, 0, {24, 32, 592, 344}, "システム情報"_sj, "TEXT"},
      {LateCall::kOpenDriveInfo, 0x500, 0, {24, 32, 600, 16 * 3 + 104}, "ドライブ情報"_sj, "TEXT"},
      {LateCall::kOpenMenuEditor, 0x502, 2, {8, 16, 624, 376}, "メニュー編集"_sj, nullptr},
      {LateCall::kOpenKeyEditor, 0x50A, 2, {80, 32, 480, 336}, "キー編集"_sj, nullptr},
      {LateCall::kOpenControlPanel, 0x50D, 2, {0, 368, 640, 40}, "コントロールパネル"_sj, nullptr},
      {LateCall::kOpenCalculator, 0x50C, 0, {352, 224, 288, 168}, "CALCULATOR", "GRPH"},
      {LateCall::kOpenCalendar, 0x50B, 2, {408, 0, 232, 176}, "カレンダー"_sj, nullptr},
      {LateCall::kOpenStartupEnv, 0x512, 0, {152, 80, 336, 224}, "起動条件設定"_sj, "TEXT"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.class_id);
    g_created.clear();
    // Goes through the late-call id rather than the opener itself, so a wrong entry behind an id
    // fails here as well.
    EXPECT_EQ(CallLate(k.id), kDone);
    ASSERT_EQ(g_created.size(), 1u);
    const WindowHandle w = g_created[0];
    EXPECT_EQ(HandleClass(w), k.class_id);
    EXPECT_EQ(GetWindowStyle(w), k.style);
    EXPECT_EQ(WmState().records[HandleSlot(w)].state, kWindowHidden);
    int16_t rect[4];
    ASSERT_EQ(GetWindowRect(w, rect), kDone);
    // GetWindowRect gives inclusive corners, hence the + 1. The calculator's 352 to 639 is 288
    // columns, and its 224 to 391 is 168 rows.
    EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], static_cast<int16_t>(rect[2] - rect[0] + 1),
                                      static_cast<int16_t>(rect[3] - rect[1] + 1)}),
              k.rect);
    EXPECT_EQ(Text(w, 0), k.caption);
    EXPECT_EQ(Text(w, 1), k.font ? k.font : "<none>");
    // The window colour role: no colour of the opener's own.
    EXPECT_EQ(WmState().records[HandleSlot(w)].background, WmState().roles[1]);
  }
}

TEST_F(ToolWindows, DriveInformationsHeightFollowsTheCountReadAtRegistration) {
  // The expected heights are 120, 152 and 520. The last is taller than the 400-row screen, so the
  // opener must not cut it down.
  for (const int n : {1, 3, 26}) {
    SCOPED_TRACE(n);
    // The count is kept from registration on, so each new count needs a fresh fixture and a fresh
    // registration. SetUp also empties g_created for the size check below.
    if (n != 1) {
      TearDown();
      SetUp();
    }
    g_bios_drives = n;
    RegisterTools(AcceptingToolProc);
    // An opener that asked again at this point would get 2 and make a window of 136 rows, which
    // none of the three cases expects.
    g_bios_drives = 2;  // the table changes after start-up
    OpenDriveInfo();
    ASSERT_EQ(g_created.size(), 1u);
    int16_t rect[4];
    GetWindowRect(g_created[0], rect);
    EXPECT_EQ(rect[3] - rect[1] + 1, 16 * n + 104);
  }
}

TEST_F(ToolWindows, HelpOpensTheBrowserOnPathsOfUpTo128CharactersAndRefusesLongerOnes) {
  RegisterTools(AcceptingToolProc);
  // "calendar.hlp" has 12 characters, so the two shell paths give full paths of 128 and 129
  // characters, one on each side of the limit.
  for (const size_t length : {116u, 117u}) {
    SCOPED_TRACE(length);
    g_created.clear();
    // The drive, colon and backslash take three characters and the closing backslash one, which
    // leaves length - 4 for the directory name.
    const std::string shell_path = "A:\\" + std::string(length - 4, 'D') + "\\";
    ASSERT_EQ(shell_path.size(), length);
    SetShellPath(shell_path);
    std::string caption, text;
    // A step is queued just for the refused path. With the accepted one no box opens, the step
    // would stay unused and the check for an empty script would fail.
    if (length == 117) CloseBoxNoting(&caption, &text);
    // The answer is kDone in both cases. A refusal shows in the box and in the absence of a
    // browser window, not in the return value.
    EXPECT_EQ(OpenToolHelp("calendar.hlp"), kDone);
    EXPECT_TRUE(g_script.empty());
    if (length == 116) {
      ASSERT_EQ(g_created.size(), 1u);
      const WindowHandle w = g_created[0];
      EXPECT_EQ(HandleClass(w), CLS_TOOL_BROWSER);
      EXPECT_EQ(Text(w, 2), shell_path + "calendar.hlp");
      EXPECT_EQ(Text(w, 1), "TEXT");
      EXPECT_EQ(Text(w, 0), "<none>");
      int16_t text_colour = 0, background = 0;
      GetWindowColours(w, &text_colour, &background);
      EXPECT_EQ(text_colour, 255);
      EXPECT_EQ(background, 63);
      int16_t rect[4];
      GetWindowRect(w, rect);
      EXPECT_EQ((std::array<int16_t, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int16_t, 4>{0, 32, 639, 391}));
      // Without this the browser would still stand at the check below, which holds for both
      // lengths.
      DestroyWindow(w);
    } else {
      EXPECT_TRUE(g_created.empty());
      EXPECT_EQ(caption, "ブラウザ"_sj);
      EXPECT_EQ(text, "オープンできません"_sj);
    }
    EXPECT_FALSE(ClassHasWindow(CLS_TOOL_BROWSER));
  }
}

// The memory manager refusing the stand-in's block while set.
bool g_refuse_alloc = false;
// Picks out the tool's block by its size, so allocations of other sizes, such as those the message
// box may need, go on to the real memory manager. The handle is cleared along with the failing
// answer, so a caller that looks at either one sees the refusal.
int32_t RefusingMemory(MessageFrame f) {
  if (f.message == MEM_ALLOC && g_refuse_alloc && f.wparam == sizeof(standintool::Block)) {
    LParamToPtr<MemRequest>(f.lparam)->handle = kNoHandle;
    return kFailed;
  }
  return kPassOn;
}

TEST_F(ToolWindows, AToolThatCannotBeMadeShowsItsBoxAndLeavesNoWindow) {
  RegisterTools(standintool::StandInToolProc);
  RegisterClassProc(SVC_MEMORY, -1, RefusingMemory);
  const struct {
    const char* name;
    bool refuse_alloc, fail_build;
    const char* text;
  } cases[] = {
      {"no block at MSG_CREATE", true, false, standintool::kCreateText},
      {"a control that cannot be made", false, true, standintool::kBuildText},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    g_refuse_alloc = k.refuse_alloc;
    standintool::g_fail_build = k.fail_build;
    std::string caption, text;
    // Has to be queued before the tool is opened, because the box may come up inside OpenCalendar
    // itself or while the events are delivered below.
    CloseBoxNoting(&caption, &text);
    OpenCalendar();
    while (DispatchNextEvent()) {
    }
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(caption, standintool::kCaption);
    EXPECT_EQ(text, k.text);
    EXPECT_EQ(WindowsInUse(), 0);
  }
  // SetUp resets g_fail_build but not this flag, so the test clears it itself.
  g_refuse_alloc = false;
}

TEST_F(ToolWindows, TheStandInLivesItsLifeAndHandsColoursToItsControlsInOrder) {
  RegisterTools(standintool::StandInToolProc);
  OpenCalculator();
  while (DispatchNextEvent()) {
  }
  ASSERT_TRUE(ClassHasWindow(CLS_TOOL_CALCULATOR));
  const WindowHandle w = GetActiveWindow();
  ASSERT_EQ(HandleClass(w), CLS_TOOL_CALCULATOR);
  EXPECT_TRUE(GetWindowStyle(w) & WS_VISIBLE);
  EXPECT_TRUE(WindowLives(w, CLS_TOOL_CALCULATOR));
  // The handle is alive, but the class must match too. This guards a caller that kept a handle for
  // one tool from taking another tool's window for it.
  EXPECT_FALSE(WindowLives(w, CLS_TOOL_CALENDAR));
  // Controls 1, 2 and 4: the hand-down stops at the missing 3.
  for (const uint8_t n : {2, 4}) CreateWindow(CLS_BUTTON, WS_VISIBLE, 360, 240, 16, 16, 0x11, n, w);
  SetWindowColours(w, 0xC0, 0x0C);
  for (const uint8_t n : {1, 2, 4}) {
    int16_t text = 0, background = 0;
    GetWindowColours(FindControlByNumber(w, n), &text, &background);
    EXPECT_EQ(n != 4, text == 0xC0 && background == 0x0C) << int{n};
  }
  // The tool's own button closes it, with its block.
  SendMessage(w, CTL_CLICKED, 0, MakeControlHandle(w, standintool::kButton, CLS_BUTTON));
  while (DispatchNextEvent()) {
  }
  EXPECT_FALSE(WindowLives(w, CLS_TOOL_CALCULATOR));
  EXPECT_FALSE(ClassHasWindow(CLS_TOOL_CALCULATOR));
  EXPECT_EQ(WindowsInUse(), 0);
}

TEST(ToolWindow, TheControlNumberIsTheLowByteOfTheHighWord) {
  // 0x0304 loses its upper byte 3 and leaves 4. The second value shows that 0xFF comes back as 255
  // and is not sign-extended to -1.
  EXPECT_EQ(ControlNumberOf(MakeLParam(CLS_BUTTON, 0x0304)), 4);
  EXPECT_EQ(ControlNumberOf(MakeLParam(CLS_BUTTON, 0x20FF)), 0xFF);
}

// SaveAllStates and the main loop's end as a probe sees them.
std::vector<std::string> g_seen;
// Answers kDone, so the end request stops at the probe and is recorded with its wparam instead of
// going further down.
int32_t LoopProbe(MessageFrame f) {
  if (f.message == MSG_DESTROY) g_seen.push_back("end " + std::to_string(f.wparam));
  return kDone;
}
int32_t SaveProbe(MessageFrame f) {
  if (f.message == MSG_SAVE_STATE) g_seen.push_back("save");
  return kPassOn;
}

TEST_F(ToolWindows, TheExitQuestionAsksOnceAndOnlyYesSavesAndEndsTheLoop) {
  RegisterClassProc(SVC_MAIN_LOOP, -1, LoopProbe);
  // Class 600 has a procedure but no window here, so the save has to reach it as a class.
  RegisterClassProc(600, -1, SaveProbe);
  const struct {
    const char* name;
    modaltest::Step answer;
    std::vector<std::string> seen;
  } cases[] = {
      {"No", {1, Control(ID_NO, CLS_BUTTON), MSG_KEY, kEnter, 0}, {}},
      {"Esc", Key(1, kEsc), {}},
      {"Yes", {1, Control(ID_YES, CLS_BUTTON), MSG_KEY, kEnter, 0}, {"save", "end 0"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    g_seen.clear();
    std::string caption, text;
    int depth_after_second = -1;
    // This step delivers a harmless timer message, so the question stays open and the next step
    // can answer it. Meanwhile the lambda calls ConfirmExit again, which must return at once with
    // a modal depth of still 1.
    g_script.push_back({1,
                        [&] {
                          caption = Text(NewestModal(), 0);
                          text = Text(NewestModal(), 8);
                          EXPECT_EQ(ConfirmExit(), kDone);  // asked again while open
                          depth_after_second = ModalDepth();
                          return NewestModal();
                        },
                        MSG_TIMER, 0, 0});
    g_script.push_back(k.answer);
    EXPECT_EQ(ConfirmExit(), kDone);
    EXPECT_TRUE(g_script.empty());
    EXPECT_EQ(depth_after_second, 1);
    EXPECT_EQ(caption, "システム"_sj);
    EXPECT_EQ(text, "Ｎａｖｏｒａを終了しますか"_sj);
    // The order counts for Yes: the states are saved before the loop is told to end. No and Esc
    // must leave the list empty.
    EXPECT_EQ(g_seen, k.seen);
    EXPECT_EQ(ModalDepth(), 0);
  }
}

// Whether any pixel of the columns [x, x + w) in rows [y, y + 16) differs from the paper.
bool Inked(int x, int w, int y, int paper) {
  for (int r = y; r < y + 16; ++r)
    for (int col = x; col < x + w; ++col)
      if (display::PlaneIndexAt(machine::Get(), col, r) != paper) return true;
  return false;
}

TEST_F(ToolWindows, TheVersionBoxShowsItsCentredLineAndOkEndsIt) {
  std::string caption;
  std::array<int16_t, 4> rect{};
  bool starts_at_64 = false, ends_at_248 = false;
  g_script.push_back({1,
                      [&] {
                        const WindowHandle box = NewestModal();
                        caption = Text(box, 0);
                        int16_t r[4];
                        GetWindowRect(box, r);
                        rect = {r[0], r[1], r[2], r[3]};
                        // The pixel checks read the display planes directly, so the box has to be
                        // drawn before they run.
                        RepaintScreen();
                        // Column 176 lies inside the box and left of the text, so it gives the
                        // background that Inked compares with.
                        const int paper = display::PlaneIndexAt(machine::Get(), 160 + 16, 152);
                        // The 23 bytes take the columns x + 64 to x + 247.
                        starts_at_64 = !Inked(160 + 56, 8, 152, paper) && Inked(160 + 64, 8, 152, paper);
                        // The line is 23 * 8 = 184 columns wide in a box of 320. Half of the
                        // remaining 136 is 68, and the text starts at the 8-column step below
                        // that, 64, and so ends before 248.
                        ends_at_248 = Inked(160 + 240, 8, 152, paper) && !Inked(160 + 248, 8, 152, paper);
                        return MakeControlHandle(box, 4, CLS_BUTTON);
                      },
                      MSG_KEY, kEnter, 0});
  ShowVersionBox();
  EXPECT_TRUE(g_script.empty());
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_EQ(caption, "バージョン情報"_sj);
  EXPECT_EQ(rect, (std::array<int16_t, 4>{160, 112, 479, 271}));
  EXPECT_TRUE(starts_at_64);
  EXPECT_TRUE(ends_at_248);
  char line[40];
  // Puts the line together from kShellVersion and compares it with a literal. A version text of
  // another length would also move the columns checked above.
  std::snprintf(line, sizeof line, "Velmor Shell Ver %d.%02d%sβ"_sj, kShellVersion.major, kShellVersion.minor,
                kShellVersion.suffix);
  EXPECT_EQ(std::string(line), "Velmor Shell Ver 2.00\x83\xC0");
}

}  // namespace
