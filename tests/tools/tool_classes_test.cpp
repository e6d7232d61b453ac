// The tool classes' registration: its order, the initialisations it sends and how their
// answers count, the drive count it keeps, and a failure as start-up shows it.
#include "tools/tool_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "shell/startup.h"
#include "tests/shell/startup_fixture.h"

namespace {

struct Init {
  int16_t class_id;
  int16_t instance;
};
std::vector<Init> g_inits;
std::map<int16_t, int32_t> g_init_answer;  // no entry: 0
std::vector<int16_t> g_other_messages;

int32_t RecordingToolProc(MessageFrame f) {
  if (f.message == MSG_CREATE) {
    g_inits.push_back({f.class_id, f.instance});
    return g_init_answer.contains(f.class_id) ? g_init_answer[f.class_id] : kDone;
  }
  g_other_messages.push_back(f.class_id);
  return kDone;
}

std::vector<ToolClassRow> RecordingRows() {
  std::vector<ToolClassRow> rows(ToolClassTable().begin(), ToolClassTable().end());
  for (ToolClassRow& row : rows) row.proc = RecordingToolProc;
  return rows;
}

const std::vector<int16_t> kOrder = {0x500, 0x501, 0x502, 0x50A, 0x50B, 0x50C, 0x50D,
                                     0x50E, 0x50F, 0x510, 0x511, 0x512, 0x513, 0x514};

// Rows the registry can still take, found by filling it and emptying it again.
int FreeRegistryRows() {
  int n = 0;
  while (RegisterClassProc(700, -1, RecordingToolProc) != kFailed) ++n;
  for (int i = 0; i < n; ++i) UnregisterClassProc(700);
  return n;
}

class ToolClasses : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    InstallServiceVector(CoreDispatch);
    g_inits.clear();
    g_init_answer.clear();
    g_other_messages.clear();
  }
};

TEST_F(ToolClasses, FourteenClassesEachWithItsProcedureUnderFrameProcAndTheirInitialisations) {
  const std::vector<ToolClassRow> rows = RecordingRows();
  ASSERT_EQ(rows.size(), kOrder.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].class_id, kOrder[i]) << i;
  const int free_before = FreeRegistryRows();
  EXPECT_EQ(RegisterToolClassRows(rows), kDone);
  EXPECT_EQ(FreeRegistryRows(), free_before - 28);
  std::vector<int16_t> initialised;
  for (const Init& init : g_inits) {
    EXPECT_EQ(init.instance, 0);
    initialised.push_back(init.class_id);
  }
  std::vector<int16_t> expected = kOrder;
  std::erase(expected, CLS_TOOL_SYSTEM_INFO);
  std::erase(expected, CLS_TOOL_RESET);
  EXPECT_EQ(initialised, expected);
  // The newest procedure of each class is FrameProc: without it the tool's own is left, and
  // it is the last.
  for (const int16_t c : kOrder) {
    SCOPED_TRACE(c);
    g_other_messages.clear();
    EXPECT_EQ(UnregisterClassProc(c), 0);
    SendToClass(c, 0, MSG_DESTROY, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(g_other_messages, std::vector<int16_t>{c});
    EXPECT_EQ(UnregisterClassProc(c), 0);
    EXPECT_EQ(ClassHasProc(c), 0);
  }
}

TEST_F(ToolClasses, EachFailingInitialisationPrintsItsNumberAndStopsThere) {
  const struct {
    int16_t class_id;
    int32_t answer;
    const char* printed;  // null: registration goes on
  } cases[] = {
      {CLS_TOOL_DRIVE_INFO, 1, nullptr},       {CLS_TOOL_DRIVE_INFO, 2, nullptr},
      {CLS_TOOL_DRIVE_INFO, -1, "1"},          {CLS_TOOL_MENU_EDITOR, 1, "2"},
      {CLS_TOOL_KEY_EDITOR, -1, "3"},          {CLS_TOOL_CALENDAR, 2, "4"},
      {CLS_TOOL_CALCULATOR, 1, "5"},           {CLS_TOOL_CONTROL_PANEL, 1, "6"},
      {CLS_TOOL_SOUND, 1, "7"},                {CLS_TOOL_MOUSE, 1, "8"},
      {CLS_TOOL_COLOR, 1, "9"},                {CLS_TOOL_TIME, 1, "10"},
      {CLS_TOOL_STARTUP_ENV, 1, "10"},         {CLS_TOOL_BROWSER, 1, "11"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.class_id) + " answering " + std::to_string(k.answer));
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    g_init_answer[k.class_id] = k.answer;
    EXPECT_EQ(RegisterToolClassRows(RecordingRows()), k.printed ? kFailed : kDone);
    EXPECT_EQ(textcells::TextRow(0), textcells::TextCells(k.printed ? k.printed : ""));
    // The classes before the failing one stay registered; none after it is.
    const auto at = std::find(kOrder.begin(), kOrder.end(), k.class_id);
    for (auto c = kOrder.begin(); c != kOrder.end(); ++c)
      EXPECT_EQ(ClassHasProc(*c), !k.printed || c <= at) << *c;
  }
}

// The file service as it answers FILE_DRIVE_COUNTS, with a BIOS drive count of a test's.
int32_t g_bios_drives = 0;
int32_t DriveCountProc(MessageFrame f) {
  if (f.message != FILE_DRIVE_COUNTS) return kPassOn;
  LParamToPtr<FileRequest>(f.lparam)->bios_drives = static_cast<uint8_t>(g_bios_drives);
  return kDone;
}

TEST_F(ToolClasses, TheDriveCountIsReadOnceRightAfterTheDriveInformationsInitialisation) {
  RegisterClassProc(SVC_FILE, -1, DriveCountProc);
  g_bios_drives = 3;
  std::vector<ToolClassRow> rows = RecordingRows();
  // Changing the count in the drive information's own initialisation shows when it is read.
  rows[0].proc = [](MessageFrame f) -> int32_t {
    if (f.message == MSG_CREATE) g_bios_drives = 5;
    return kDone;
  };
  ASSERT_EQ(RegisterToolClassRows(rows), kDone);
  EXPECT_EQ(KeptDaUaDriveCount(), 5);
  g_bios_drives = 7;
  EXPECT_EQ(KeptDaUaDriveCount(), 5);
}

// The stage as navora's start-up runs it: the number alone on the text screen, no second
// clearing, exit code 1.
int32_t FailingCalendarStage() {
  std::vector<ToolClassRow> rows = RecordingRows();
  g_init_answer[CLS_TOOL_CALENDAR] = 1;
  return RegisterToolClassRows(rows);
}

TEST_F(ToolClasses, AFailureEndsStartUpWithCodeOneAndOnlyTheNumberPrinted) {
  const std::vector<StartupRow> rows(NavoraStartupTable().begin(), NavoraStartupTable().end());
  ShellVariant variant;
  variant.register_tool_classes = FailingCalendarStage;
  const auto fresh = []() -> int32_t {
    ADD_FAILURE() << "no desktop after a failed start-up";
    return kDone;
  };
  char* argv[] = {const_cast<char*>("NAVORA.EXE"), const_cast<char*>("r")};
  EXPECT_EQ(RunShell(2, argv, {rows, fresh, variant}), kStartupFailedCode);
  // "r" keeps the screens at the start, and the failure clears nothing.
  EXPECT_TRUE(GraphicsMarked());
  EXPECT_TRUE(TextMarked());
  EXPECT_EQ(textcells::TextRow(0), textcells::TextCells("4"));
  EXPECT_TRUE(textcells::TextRow(1).empty());
}

}  // namespace
