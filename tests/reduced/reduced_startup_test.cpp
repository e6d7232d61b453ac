// navora's and navorad's start-up side by side in one program: the registry each leaves, the
// launch batch file each empties, and navorad's launch batch file with its restart line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphics.h"
#include "core/main_loop.h"
#include "reduced/reduced_variant.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "tests/shell/startup_fixture.h"
#include "tools/tool_classes.h"
#include "window/window_ids.h"
#include "window_extra/check_box.h"
#include "window_extra/panel.h"

namespace {

// The defaulted comparison lets whole registries be compared as vectors, so a difference in the
// order of the rows counts as well as one in their contents.
struct Row {
  int16_t class_id;
  ClassProc proc;
  bool operator==(const Row&) const = default;
};
std::vector<Row> g_registry;

// In place of the fresh desktop: what start-up left, and the loop's end.
int32_t NoteRegistryAndEnd() {
  // A test may start two shells, so the rows of the run before are dropped first. The copy is made
  // while the shell is still running and is read after RunShell has returned.
  g_registry.clear();
  for (const ClassProcEntry& e : RegisteredRows()) g_registry.push_back({e.class_id, e.proc});
  loopend::Plan(0);
  return kDone;
}

class ReducedStartup : public StartupTest {
 protected:
  void TearDown() override {
    UseShellVariant(ShellVariant{});
    StartupTest::TearDown();
  }
  // Another program on another machine.
  void Fresh() {
    // TearDown also puts the default variant back, so each Run has to name its own. The extra pair
    // keeps the framework's calls balanced: its final TearDown belongs to this SetUp.
    TearDown();
    SetUp();
  }
  static int32_t Run(std::span<const StartupRow> rows, const ShellVariant& variant) {
    char* argv[] = {const_cast<char*>("NAVORA.EXE")};
    return RunShell(1, argv, {rows, NoteRegistryAndEnd, variant});
  }
};

TEST_F(ReducedStartup, NavoradRegistersNavorasRowsLessTheControlsAndToolsItLeavesOut) {
  ASSERT_EQ(Run(NavoraStartupTable(), {PanelProc, RadioButtonProc, CheckBoxProc, RegisterToolClasses}), 0);
  const std::vector<Row> navora = g_registry;
  Fresh();
  ASSERT_EQ(Run(ReducedStartupTable(), ReducedShellVariant()), 0);
  const std::vector<Row> navorad = g_registry;

  EXPECT_EQ(navora.size(), 75u);
  EXPECT_EQ(navorad.size(), 44u);
  // Rows o, p and q and the fourteen tool classes with their frame procedures.
  std::vector<Row> kept;
  // Fourteen classes with two rows each give 28; with the three control rows 31 go, and 75 - 31 =
  // 44. The kept rows stay in navora's order, which navorad's registry must match.
  int tool_rows = 0;
  for (const Row& row : navora) {
    const bool tool = row.class_id >= CLS_TOOL_DRIVE_INFO && row.class_id <= CLS_TOOL_BROWSER;
    tool_rows += tool;
    if (!tool && row.class_id != CLS_PANEL && row.class_id != CLS_RADIO_BUTTON && row.class_id != CLS_CHECK_BOX)
      kept.push_back(row);
  }
  EXPECT_EQ(tool_rows, 28);
  EXPECT_EQ(navorad, kept);
}

TEST_F(ReducedStartup, EachProgramEmptiesItsOwnLaunchBatchFileAndNoOther) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    if (reduced) Fresh();
    // Both files get different contents before each start, so the checks see both that the
    // program's own file was emptied and that the other kept its bytes.
    HostWrite(A("NAVORA/NVR.BAT"), "navora.bat R\r\n");
    HostWrite(A("NAVORA/NVRD.BAT"), "navorad.bat R\r\n");
    const ShellVariant variant = reduced ? ReducedShellVariant() : ShellVariant{};
    ASSERT_EQ(Run(reduced ? ReducedStartupTable() : NavoraStartupTable(), variant), 0);
    EXPECT_EQ(HostRead(A("NAVORA/NVR.BAT")), reduced ? "navora.bat R\r\n" : "");
    EXPECT_EQ(HostRead(A("NAVORA/NVRD.BAT")), reduced ? "" : "navorad.bat R\r\n");
  }
  // A start of navorad makes its file where there was none.
  Fresh();
  ASSERT_EQ(Run(ReducedStartupTable(), ReducedShellVariant()), 0);
  EXPECT_TRUE(HostExists(A("NAVORA/NVRD.BAT")));
  EXPECT_EQ(HostRead(A("NAVORA/NVRD.BAT")), "");
  EXPECT_FALSE(HostExists(A("NAVORA/NVR.BAT")));
}

int g_saves = 0;
// Only counts: kPassOn leaves the message to whoever else handles it.
int32_t CountSaves(MessageFrame f) {
  if (f.message == MSG_SAVE_STATE) ++g_saves;
  return kPassOn;
}

TEST_F(ReducedStartup, NavoradsLaunchWritesNvrdBatEndingWithItsRestartLine) {
  UseShellVariant(ReducedShellVariant());
  // No shell is started here, so the dispatcher and the two services are registered by hand before
  // the launch.
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MAIN_LOOP, -1, MainLoopProc);
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  RegisterClassProc(600, -1, CountSaves);
  g_saves = 0;
  // PAUSE=ON is what puts the pause line in front of the restart line in the expected batch file.
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[FOLDER]\r\nPAUSE=ON\r\n");
  HostWrite(A("NAVORA/NVR.BAT"), "navora.bat R\r\n");
  EXPECT_EQ(LaunchProgram("A:\\BIN\\", "EDIT.EXE", "A.TXT", 0, 0), 0);
  EXPECT_EQ(g_saves, 1);
  EXPECT_EQ(HostRead(A("NAVORA/NVRD.BAT")),
            "echo off\r\nA:\r\nA:\\COMMAND.COM /c cd A:\\BIN>NUL\r\nA:\\COMMAND.COM /c EDIT.EXE A.TXT\r\nA:\r\n"
            "A:\\COMMAND.COM /c cd A:\\NAVORA>NUL\r\npause\r\nnavorad.bat R\r\n");
  EXPECT_EQ(HostRead(A("NAVORA/NVR.BAT")), "navora.bat R\r\n");
}

}  // namespace
