// The shell's start-up and shutdown run in this process: what every way out puts back, the
// failures and their texts, the screens, and the choice between restoring and a fresh start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "shell/startup.h"
#include "window/window_ids.h"
#include "tests/shell/startup_fixture.h"

namespace {

// What the shell changes while it runs and must put back.
struct MachineFacts {
  FunctionKeyTable keys;
  uint8_t key_line, cursor_on, mask, drive;
  ivt::FarPtr timer_callback, critical_error, service;
  std::string dir;
};

MachineFacts Facts() {
  MachineFacts f{};
  GetFunctionKeys(kAllKeysSelector, f.keys.data());
  const machine::State& s = machine::Get();
  f.key_line = s.dos.function_key_line;
  f.cursor_on = s.display.cursor_on;
  f.mask = io::In(keyboard::kMaskPort) & keyboard::kKeyboardLine;
  f.drive = dos::GetCurrentDrive();
  f.timer_callback = dos::GetVector(0x07);
  f.critical_error = dos::GetVector(0x24);
  f.service = dos::GetVector(kServiceVector);
  char dir[64];
  dos::GetCurrentDir(0, dir);
  f.dir = dir;
  return f;
}

void ExpectSameMachine(const MachineFacts& was, const MachineFacts& now) {
  EXPECT_EQ(now.keys, was.keys);
  EXPECT_EQ(now.key_line, was.key_line);
  EXPECT_EQ(now.cursor_on, was.cursor_on);
  EXPECT_EQ(now.mask, was.mask);
  EXPECT_EQ(now.drive, was.drive);
  EXPECT_EQ(now.dir, was.dir);
  EXPECT_EQ(now.timer_callback, was.timer_callback);
  EXPECT_EQ(now.critical_error, was.critical_error);
  EXPECT_EQ(now.service, was.service);
}

// The default palette by its rule: entries 1-7 at level 8 and 9-15 at level 15 in the colours
// of their bits (1 blue, 2 red, 4 green), 0 black, 8 at level 7 in all three.
void ExpectDefaultPalette() {
  const machine::DisplayState& d = machine::Get().display;
  for (int i = 0; i < 16; ++i) {
    const uint8_t level = i == 8 ? 7 : i < 8 ? 8 : 15;
    const int bits = i == 8 ? 7 : i & 7;
    EXPECT_EQ(d.palette[i][0], bits & 1 ? level : 0) << "blue " << i;
    EXPECT_EQ(d.palette[i][1], bits & 2 ? level : 0) << "red " << i;
    EXPECT_EQ(d.palette[i][2], bits & 4 ? level : 0) << "green " << i;
  }
}

bool GraphicsBlank() {
  for (uint16_t seg : {0xA800, 0xB000, 0xB800, 0xE000})
    for (uint32_t off = 0; off < 0x8000; ++off)
      if (mem::Read8(seg, static_cast<uint16_t>(off)) != 0) return false;
  return true;
}

// What the test's own row and fresh desktop saw during a run.
struct Seen {
  int fresh_desktops = 0;
  int restores = 0;
  bool screens_kept = false;
  std::string block;  // the saved block's bytes where the desktop is built or restored
  std::function<void()> at_fresh_desktop;
};
Seen g_seen;
int32_t g_fresh_answer = 0;

constexpr int16_t kProbeClass = 600;
constexpr MemHandle kSavedHandle = 2 << 16 | 3;

void ReadSavedBlock() {
  if (const uint8_t* p = LockHandle(kSavedHandle)) g_seen.block.assign(reinterpret_cast<const char*>(p), 4);
}

int32_t ProbeProc(MessageFrame frame) {
  if (frame.message == MSG_RESTORE_STATE) {
    ++g_seen.restores;
    ReadSavedBlock();
  }
  return kPassOn;
}

int32_t FailingCreateProc(MessageFrame frame) { return frame.message == MSG_CREATE ? kFailed : kPassOn; }

int32_t FreshDesktop() {
  ++g_seen.fresh_desktops;
  g_seen.screens_kept = StartupTest::GraphicsMarked() && StartupTest::TextMarked();
  ReadSavedBlock();
  if (g_seen.at_fresh_desktop) g_seen.at_fresh_desktop();
  return g_fresh_answer;
}

class Startup : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    g_seen = Seen{};
    g_fresh_answer = 0;
    // Its own desktop has no menu bar, which a restart would otherwise make, clock timer and all.
    rows_.clear();
    for (const StartupRow& row : NavoraStartupTable())
      if (row.class_id != CLS_MENU_BAR) rows_.push_back(row);
    rows_.push_back({kProbeClass, {ProbeProc}, RowInit::kNone, nullptr, loopend::QueuePlannedEnd});
  }

  int32_t Run(std::string arg) {
    std::vector<char*> argv = {const_cast<char*>("NAVORA.EXE")};
    if (!arg.empty()) argv.push_back(arg.data());
    return RunShell(static_cast<int>(argv.size()), argv.data(), {rows_, FreshDesktop, variant_});
  }

  // Another program on another machine, for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }

  std::vector<StartupRow> rows_;
  ShellVariant variant_;
};

// The classes that only the full build has, and what their stand-in procedures were sent.
std::vector<int16_t> g_variant_creates;
int32_t VariantProc(MessageFrame frame) {
  if (frame.message == MSG_CREATE) g_variant_creates.push_back(frame.class_id);
  return kDone;
}

TEST(StartupTable, TheReducedTableIsNavorasWithoutThePanelRadioButtonCheckBoxAndToolClassesInOrder) {
  std::vector<const StartupRow*> kept;
  std::vector<int16_t> left_out;
  for (const StartupRow& row : NavoraStartupTable()) {
    if (row.full_build_only)
      left_out.push_back(row.class_id);
    else
      kept.push_back(&row);
  }
  // The tool classes' row, the last, registers no class of its own.
  EXPECT_EQ(left_out, (std::vector<int16_t>{CLS_PANEL, CLS_RADIO_BUTTON, CLS_CHECK_BOX, 0}));
  EXPECT_EQ(NavoraStartupTable().back().variant_stage, &ShellVariant::register_tool_classes);
  const std::span<const StartupRow> reduced = ReducedStartupTable();
  ASSERT_EQ(reduced.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reduced[i].class_id, kept[i]->class_id);
    EXPECT_EQ(reduced[i].procs, kept[i]->procs);
    EXPECT_EQ(reduced[i].init, kept[i]->init);
    EXPECT_EQ(reduced[i].call, kept[i]->call);
    EXPECT_EQ(reduced[i].variant_proc, nullptr);
    EXPECT_EQ(reduced[i].variant_stage, nullptr);
  }
}

TEST_F(Startup, TheFullBuildsControlsComeFromTheVariantAndAreLeftOutWithoutIt) {
  const std::vector<int16_t> full_only = {CLS_PANEL, CLS_RADIO_BUTTON, CLS_CHECK_BOX};
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full);
    if (!full) Fresh();
    g_variant_creates.clear();
    variant_ = full ? ShellVariant{VariantProc, VariantProc, VariantProc} : ShellVariant{};
    std::vector<int32_t> registered;
    g_seen.at_fresh_desktop = [&] {
      for (const int16_t c : {CLS_LABEL, CLS_PANEL, CLS_RADIO_BUTTON, CLS_CHECK_BOX})
        registered.push_back(ClassHasProc(c));
    };
    PlanLoopEnd(0);
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(registered, (std::vector<int32_t>{1, full, full, full}));
    EXPECT_EQ(g_variant_creates, full ? full_only : std::vector<int16_t>{});
  }
}

TEST_F(Startup, RunningShellHoldsTheMachineAndPutsItBack) {
  ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NVR.BAT", "navora.bat R\r\n"), dos::kOk);
  const MachineFacts before = Facts();
  g_seen.at_fresh_desktop = [&] {
    const MachineFacts now = Facts();
    EXPECT_EQ(now.keys, ShellFunctionKeys());
    EXPECT_EQ(now.key_line, 0);
    EXPECT_EQ(now.cursor_on, 0);
    EXPECT_EQ(now.mask, keyboard::kKeyboardLine);
    EXPECT_EQ(ivt::ResolveThunk(now.service), CoreDispatch);
    // A drive without a medium: ignore makes the call fail instead of ending the program.
    uint16_t h = 0;
    EXPECT_EQ(dos::Open("B:\\X.TXT", dos::kOpenRead, &h), dos::kFailOnCriticalError);
    EXPECT_EQ(DosRead("A:\\NAVORA\\NVR.BAT"), "");
    // What the components change while the shell runs.
    dos::SetVector(0x07, ivt::FarPtr{0x10, 0x2000});
    dos::SelectDrive(1);
    dos::ChangeDir("A:\\WORK");
  };
  PlanLoopEnd(0);
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(g_seen.fresh_desktops, 1);
  ExpectSameMachine(before, Facts());
  ExpectDefaultPalette();
}

TEST_F(Startup, FailuresPrintTheirTextAndPutTheMachineBack) {
  const struct {
    const char* name;
    bool ini;
    bool failing_menu_bar;
    int32_t fresh_answer;
    const char* text;
    bool launch_file_emptied;
  } cases[] = {
      {"NAVORA.INI missing", false, false, 0, "<NAVORA.INI>ファイルが在りません。"_sj, false},
      {"the menu bar cannot initialise", true, true, 0, "NAVORA.INIの環境が存在しません ！！"_sj, false},
      {"the desktop cannot be created", true, false, -1, "NAVORA.INIの環境が存在しません ！！"_sj, true},
  };
  const std::vector<StartupRow> navora_rows = rows_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) Fresh();
    rows_ = navora_rows;
    if (c.failing_menu_bar)
      rows_.push_back({CLS_MENU_BAR, {FailingCreateProc}, RowInit::kCreate, kEnvironmentFailText, nullptr});
    g_fresh_answer = c.fresh_answer;
    if (!c.ini) {
      ASSERT_EQ(dos::Delete("A:\\NAVORA.INI"), dos::kOk);
    }
    ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NVR.BAT", "navora.bat R\r\n"), dos::kOk);
    const MachineFacts before = Facts();
    // "r" keeps the screens at the start, so what clears them is the failure.
    EXPECT_EQ(Run("r"), kStartupFailedCode);
    EXPECT_EQ(textcells::TextRow(0), textcells::TextCells(c.text));
    EXPECT_TRUE(textcells::TextRow(1).empty());
    EXPECT_TRUE(textcells::TextRow(10).empty());
    EXPECT_TRUE(GraphicsBlank());
    ExpectSameMachine(before, Facts());
    ExpectDefaultPalette();
    EXPECT_EQ(DosRead("A:\\NAVORA\\NVR.BAT"), c.launch_file_emptied ? "" : "navora.bat R\r\n");
    EXPECT_EQ(g_seen.restores, 0);
  }
}

TEST_F(Startup, OnlyLowerCaseRKeepsTheScreensAndOnlyExitZeroClearsThem) {
  const struct {
    const char* arg;
    uint16_t code;
    bool kept_at_start, kept_at_end;
  } cases[] = {
      {"", 255, false, false}, {"X", 255, false, false}, {"R", 255, false, false},
      {"r", 255, true, true},  {"r", 0, true, false},    {"rest", 65535, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arg) + " " + std::to_string(c.code));
    if (&c != &cases[0]) Fresh();
    PlanLoopEnd(c.code);
    EXPECT_EQ(Run(c.arg) & 0xFF, c.code & 0xFF);
    EXPECT_EQ(g_seen.screens_kept, c.kept_at_start);
    EXPECT_EQ(GraphicsMarked() && TextMarked(), c.kept_at_end);
    if (!c.kept_at_end) {
      EXPECT_TRUE(GraphicsBlank());
    }
  }
}

struct SwapEntry {
  uint16_t group, bit;
  std::string data;
};

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

// memory.swp by its layout: a 30-byte header, the entry count, then each entry's bit, group,
// size, kind, lock, two unused bytes, a 6-byte address and its data.
std::string SwapFile(const std::vector<SwapEntry>& entries) {
  std::string s(30, '\0');
  Put16(s, static_cast<uint16_t>(entries.size()));
  for (const SwapEntry& e : entries) {
    Put16(s, e.bit);
    Put16(s, e.group);
    Put16(s, static_cast<uint16_t>(e.data.size()));
    s += std::string(10, '\0') + e.data;
  }
  return s;
}

// A control's blocks in memory.swp: the control table of one record and its LevelTable.
constexpr uint16_t kControlBlockBit = 5, kLevelBlockBit = 6;

std::string Le32(uint32_t v) {
  std::string s;
  Put16(s, static_cast<uint16_t>(v));
  Put16(s, static_cast<uint16_t>(v >> 16));
  return s;
}

// ~WNDMAN.SWP of size bytes with slot count slots: no window, or one window of kProbeClass
// with one control of control_class in the blocks above.
std::string WindowImage(size_t size = 3916, uint16_t slots = 32, int16_t control_class = 0) {
  std::string s(3916, '\0');
  s[3648] = static_cast<char>(slots);
  if (control_class != 0) {
    const std::string record = std::string("\x01\0", 2) + Le32(0x01000000 | kProbeClass);
    s.replace(0, record.size(), record);
    s[32] = 1;  // one control
    s.replace(42, 64, std::string(64, '\xFF'));
    s.replace(3520, 4, Le32(0x01000000 | kProbeClass));
    s.replace(3650, 8, Le32(kControlBlockBit) + Le32(kLevelBlockBit));
  }
  s.resize(size);
  return s;
}

std::string ControlBlocks(int16_t control_class) {
  const uint32_t control = 0x01010000 | static_cast<uint16_t>(control_class);
  return SwapFile({{2, 3, "ABCD"},
                   {0, kControlBlockBit, std::string("\x01\0", 2) + Le32(control) + std::string(22, '\0')},
                   {0, kLevelBlockBit, Le32(control)}});
}

TEST_F(Startup, RestartRestoresOnlyFromAValidMemorySwap) {
  const std::string valid = SwapFile({{2, 3, "ABCD"}});
  const struct {
    const char* name;
    const char* arg;
    bool swap;
    std::string bytes;
    std::string image;
    bool memory_back, restored;
    size_t folder_state_size = 2072;  // ~FOL.SWP of free slots
  } cases[] = {
      {"R with no work files", "R", false, "", "", false, false},
      {"memory.swp cut short", "R", true, valid.substr(0, valid.size() - 2), WindowImage(), false, false},
      {"an entry of group 99", "R", true, SwapFile({{99, 3, "ABCD"}}), WindowImage(), false, false},
      {"a valid memory.swp with R", "R", true, valid, WindowImage(), true, true},
      {"a valid memory.swp with r", "r", true, valid, WindowImage(), true, true},
      {"a valid memory.swp without R", "", true, valid, WindowImage(), false, false},
      {"a window with a control of a class the program has", "R", true, ControlBlocks(kProbeClass),
       WindowImage(3916, 32, kProbeClass), true, true},
      // The memory that came back stays; nothing names its blocks.
      {"~WNDMAN.SWP one byte short", "R", true, valid, WindowImage(3915), true, false},
      {"~WNDMAN.SWP with slot count 33", "R", true, valid, WindowImage(3916, 33), true, false},
      {"a control of a class the program does not have", "R", true, ControlBlocks(257),
       WindowImage(3916, 32, 257), true, false},
      // Windows without their folder slots would have nothing to paint by.
      {"~FOL.SWP one byte short", "R", true, valid, WindowImage(), true, false, 2071},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) Fresh();
    if (c.swap) {
      HostWrite(A("WORK/memory.swp"), c.bytes);
      HostWrite(A("WORK/~WNDMAN.SWP"), c.image);
      HostWrite(A("WORK/~FOL.SWP"), std::string(c.folder_state_size, '\0'));
      for (const char* name : {"file.swp", "COM.LST", "oldstr.dat"}) HostWrite(A("WORK/") + name, "x");
    }
    PlanLoopEnd(255);
    EXPECT_EQ(Run(c.arg), 255);
    EXPECT_EQ(g_seen.restores, c.restored ? 1 : 0);
    EXPECT_EQ(g_seen.fresh_desktops, c.restored ? 0 : 1);
    EXPECT_EQ(g_seen.block, c.memory_back ? "ABCD" : "");
    // A fresh start leaves no saved state behind, a restore has read its own; the histories stay.
    EXPECT_FALSE(HostExists(A("WORK/~WNDMAN.SWP")));
    EXPECT_EQ(HostExists(A("WORK/file.swp")), c.swap && c.restored);
    EXPECT_FALSE(HostExists(A("WORK/memory.swp")));
    EXPECT_EQ(HostExists(A("WORK/COM.LST")), c.swap);
    EXPECT_EQ(HostExists(A("WORK/oldstr.dat")), c.swap);
  }
}

}  // namespace
