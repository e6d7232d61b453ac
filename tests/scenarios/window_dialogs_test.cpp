// The dialogs end to end on the window system's fixture program: a key opens a box over the
// scene, the script answers it as a user would, and the fixture writes what the box answered
// (or the dragged window's rectangle) into A:\RESULT.TXT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text_screen.h"
#include "platform/compose.h"
#include "platform/machine.h"
#include "tests/helpers/window_fixture.h"
#include "tests/scenarios/pc98_process.h"
#include "tests/window/relief_rules.h"
#include "window/dialogs.h"
#include "window/window_ids.h"
#include "window/tile_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

class FixtureRun {
 public:
  explicit FixtureRun(const std::string& name, const std::string& script) {
    const char* base = std::getenv("NAVORA_TEST_TMP");
    dir_ = std::string(base ? base : "/tmp") + "/dialogs-" + name;
    fs::remove_all(dir_);
    Put("m/machine.cfg", "drive A: drive-a\nprogram TILES " NAVORA_HELPERS_DIR "/window_fixture\n");
    Put("b/RUN.BAT", "@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES\r\n");
    Put("script", "wait 500\n" + script);
    status_ = RunPc98({"--machine", dir_ + "/m", "--drive", "B:=" + dir_ + "/b", "--headless", dir_ + "/script", "--",
                       "B:\\RUN.BAT"});
  }
  ~FixtureRun() { fs::remove_all(dir_); }

  int status() const { return status_; }
  std::string Result() const {
    std::ifstream in(dir_ + "/m/drive-a/RESULT.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The screen the run left, open for reading until Close.
  bool OpenScreen() const {
    std::string error;
    return machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error) != machine::OpenStatus::kFailed;
  }

 private:
  void Put(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << bytes;
  }
  std::string dir_;
  int status_ = -1;
};

TEST(FixtureDialogs, EnterOnTheFocusedYesAnswersTwo) {
  const FixtureRun run("yes", "text \"y\"\nwait 300\nkey RETURN\nwait 300\n");
  ASSERT_EQ(run.status(), 0);
  EXPECT_EQ(run.Result(), "2");
}

}  // namespace
