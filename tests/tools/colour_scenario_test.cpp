// The control panel and the colour-scheme editor in a real run of the shipped shell: a new
// scheme saved through the editor's OK, and the panel kept single and closable across the
// shell's restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/shell/plan_run.h"
#include "window/window_records.h"

namespace {

using Image = std::vector<pngtest::Rgb>;

constexpr char kStandard[] =
    "0, A, A00, A0A, A0, AA, AA0, AAA, 888, F, F00, F0F, F0, FF, FF0, FFF,  33, FF, 0, 3F, 3F, F3, 3F, 3F, 0";

class ColourScenario : public PlanRun {
 protected:
  ColourScenario() : PlanRun("colour-scenario") {}
  // The shell as it ships, in the test build's place.
  void SetUp() override {
    PlanRun::SetUp();
    const std::filesystem::path navora = dir_ + "/bin/navora";
    std::filesystem::remove(navora);
    std::filesystem::create_symlink(std::string(NAVORA_PROGRAMS_DIR) + "/navora", navora);
  }
};

const pngtest::Rgb& At(const Image& px, int x, int y) { return px[y * pngtest::kW + x]; }

// The pointer rests here between the steps.
constexpr int kRestX = 600, kRestY = 300;

struct Area {
  int x0, y0, x1, y1;  // inclusive
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
constexpr Area kClock{472, 0, 639, 15};
constexpr Area kEditor{104, 16, 519, 351};  // with its shadow 8 pixels to the left and below
constexpr Area kPanel{0, 368, 639, 399};

// The pixels that differ outside the clock and the areas given.
int Changed(const Image& a, const Image& b, std::initializer_list<Area> except = {}) {
  int n = 0;
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x) {
      if (kClock.Holds(x, y) || std::any_of(except.begin(), except.end(), [&](const Area& r) { return r.Holds(x, y); }))
        continue;
      n += !Same(At(a, x, y), At(b, x, y));
    }
  return n;
}

std::string Ctrl(char key) {
  return std::string("down CTRL\nwait 100\nkey ") + key + "\nwait 100\nup CTRL\nwait 1500\n";
}

TEST_F(ColourScenario, OkSavesANewSchemeAndThePanelStaysSingleAcrossARestart) {
  const std::string rest = "move " + std::to_string(kRestX) + " " + std::to_string(kRestY) + "\nwait 300\n";
  std::string script = "wait 2000\n" + rest + Shot("boot.png");
  // The panel, its focus moved from END to COLOR by the keyboard, then COLOR pressed.
  script += Ctrl('C') + "down SHIFT\nkey TAB\nkey TAB\nup SHIFT\nwait 300\n" + rest + Shot("panel.png");
  script += "key RETURN\nwait 2000\n" + rest + Shot("editor.png");
  // TEST typed over the name in the combo box's line, then OK.
  script += "move 250 72\nclick left\nwait 300\n";
  for (int i = 0; i < 8; ++i) script += "key BS\n";
  script += "text \"TEST\"\nwait 300\nmove 400 316\nclick left\nwait 2000\n" + rest + Shot("saved.png");
  // Memory compaction ends the shell, and the start batch file starts it again with "r".
  script += Ctrl('P') + "wait 6000\n" + rest + Shot("back.png");
  script += Ctrl('C') + Shot("refused.png") + "key ESC\nwait 1000\n" + rest + Shot("box-closed.png");
  script += "move 336 388\nclick left\nwait 1500\n" + rest + Shot("ended.png");
  ASSERT_EQ(Run({}, script), 0);

  const Image boot = Pixels("boot.png"), panel = Pixels("panel.png"), editor = Pixels("editor.png");
  const Image saved = Pixels("saved.png"), back = Pixels("back.png"), refused = Pixels("refused.png");
  const Image box_closed = Pixels("box-closed.png"), ended = Pixels("ended.png");

  // The editor stood at (112, 16), 408 x 328, and only there did the screen change but for
  // the panel, which it made inactive. After OK the screen is the one before it.
  EXPECT_GT(Changed(panel, editor), 10000);
  EXPECT_EQ(Changed(panel, editor, {kEditor, kPanel}), 0);
  EXPECT_EQ(Changed(panel, saved, {kEditor}), 0);
  EXPECT_EQ(Changed(panel, saved), 0);
  // The panel along the bottom, back after the restart; refused a second time; gone after END.
  EXPECT_GT(Changed(boot, panel), 1000);
  EXPECT_EQ(Changed(boot, panel, {kPanel}), 0);
  EXPECT_EQ(Changed(panel, back, {kPanel}), 0);
  EXPECT_GT(Changed(boot, back), 1000);
  EXPECT_GT(Changed(back, refused), 1000);
  EXPECT_EQ(Changed(back, box_closed), 0);
  EXPECT_EQ(Changed(boot, ended), 0);

  const std::string ini = [&] {
    std::ifstream in(dir_ + "/m/drive-a/NAVORA/NAVORA.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(ini.find("[DESK_TOP]\r\nCOLOR_SCHEME_NAME=TEST\r\n"), std::string::npos);
  EXPECT_NE(ini.find(std::string("[COLOR_SCHEMES]\r\nSTANDARD=") + kStandard + "\r\nTEST=" + kStandard + "\r\n"),
            std::string::npos);
  // The palette registers hold the built-in palette of the two equal schemes.
  std::string error;
  ASSERT_NE(machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(machine::Get().display.palette[i][k], kBuiltinPalette[i][k]) << i << " " << k;
  machine::Close();
}

}  // namespace
