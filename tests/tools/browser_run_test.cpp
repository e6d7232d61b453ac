// The browser in a real run of the shell: the menu bar's HELP opens it, "J" and "E" launch the
// editor at the shown line, and after the restart the browser reports its changed file and
// shows it from the first line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "platform/sjis.h"
#include "tests/scenarios/text_cells.h"
#include "tests/shell/plan_run.h"

namespace {

class BrowserRun : public PlanRun {
 protected:
  BrowserRun() : PlanRun("browser-run", NAVORA_PROGRAMS_DIR "/navora") {}
};

// The single-byte text of n cells from column c of a row of the screen the run left.
std::string Cells(int c, int row, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const uint16_t word = cells::Cell(c + i, row);
    out += word < 0x100 ? static_cast<char>(word) : '?';
  }
  return out;
}

TEST_F(BrowserRun, TheEditorRunsAtTheShownLineAndTheRestartShowsTheChangedFile) {
  Put("m/machine.cfg", "drive A: drive-a\nprogram EDIT " NAVORA_HELPERS_DIR "/fake_editor\n");
  // The menu bar's help file, which its HELP key opens, stands for any text file here.
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += "LINE " + std::to_string(1000 + i) + "\r\n";
  Put("m/drive-a/NAVORA/menu.hlp", lines);
  std::ofstream(dir_ + "/m/drive-a/NAVORA/NAVORA.INI", std::ios::binary | std::ios::app)
      << "\r\n[DEFINE]\r\nEDITER=EDIT\r\n\r\n[BROWSE]\r\nEDITER_PRM=/l&no\r\n";
  const std::string script = "wait 2000\nkey HELP\nwait 1000\n" + Shot("opened.png") +
                             "key J\nwait 500\ntext \"40\"\nkey RETURN\nwait 500\n" + Shot("line40.png") +
                             "key E\nwait 8000\n" + Shot("changed.png") + "key RETURN\nwait 1000\n" + Shot("after.png");
  ASSERT_EQ(Run({}, script), 0);

  // The editor ran on the file, from the shell's launch batch file, at line 40.
  const std::string log = Contents("m/editor.log");
  std::vector<std::string> logged;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    logged.push_back(line);
  }
  ASSERT_GE(logged.size(), 4u) << log;
  EXPECT_EQ((std::vector<std::string>{logged[0], logged[1], logged[2]}), (std::vector<std::string>{"/L40", "menu.hlp", "--"}));
  const std::string program_line = " /c EDIT /L40 menu.hlp";
  bool found = false;
  for (const std::string& line : logged)
    found = found || (line.size() > program_line.size() && line.compare(line.size() - program_line.size(),
                                                                          program_line.size(), program_line) == 0);
  EXPECT_TRUE(found) << log;
  EXPECT_EQ(logged.back(), "navora.bat R");
  EXPECT_EQ(Contents("m/drive-a/NAVORA/menu.hlp"), lines + "edited\r\n");

  // BRZ.SWP holds the browser in its first slot, and stays after the restart.
  const std::string swap = Contents("m/drive-a/NAVORA/WORK/BRZ.SWP");
  ASSERT_EQ(swap.size(), 201u);
  const auto handle = Get32(reinterpret_cast<const uint8_t*>(swap.data()));
  EXPECT_EQ(handle & 0xFFFF, 0x514u);
  EXPECT_EQ(handle >> 16 & 0xFF, 0u);
  EXPECT_GE(handle >> 24, 1u);
  EXPECT_EQ(swap.substr(4, 60), std::string(60, '\0'));

  // Line 40 was first before the launch; the box stood after the restart; then line 1.
  const std::vector<pngtest::Rgb> line40 = Pixels("line40.png"), changed = Pixels("changed.png"),
                                  after = Pixels("after.png");
  int box = 0;
  for (int y = 112; y < 272; ++y)
    for (int x = 160; x < 480; ++x) box += !Same(changed[y * pngtest::kW + x], after[y * pngtest::kW + x]);
  EXPECT_GT(box, 10000);
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed)
      << error;
  EXPECT_EQ(Cells(1, 3, 10), "LINE 1001\x1F");
  EXPECT_EQ(Cells(1, 23, 9), "LINE 1021");
  EXPECT_NE(cells::Attribute(1, 3) & 0x04, 0);  // the first row marked again
  machine::Close();
}

}  // namespace
