// The host entry end to end: pc98 sets a new machine up, runs the interpreter as its own
// process and plays a headless script against it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/mem.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string dir = base ? base : "/tmp";
  fs::create_directories(dir);
  std::string pattern = dir + "/scenario-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs pc98 with args; answers its exit status.
int Pc98(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(NAVORA_PROGRAMS_DIR) + "/pc98");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rows of the text screen kept in a machine directory, without trailing blanks.
std::vector<std::string> ScreenRows(const std::string& machine_dir, int rows) {
  std::string error;
  EXPECT_NE(machine::Open(machine_dir + "/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  std::vector<std::string> out;
  for (int row = 0; row < rows; ++row) {
    std::string s;
    for (int col = 0; col < 80; ++col) s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((row * 80 + col) * 2)));
    out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  machine::Close();
  return out;
}

TEST(HeadlessRun, PauseTakesTheScriptsKeyAndTwoRunsWithAProgramRunGiveTheSameScreens) {
  const std::string dir = TempDir();
  Put(dir + "/b/T.BAT", "@echo off\r\necho one\r\npause\r\nNOTE B:\\NOTE.TXT two\r\nNOSUCH\r\n");
  Put(dir + "/script", "wait 50\nscreenshot " + dir + "/SHOT1.png\nkey RETURN\nwait 50\nscreenshot " + dir + "/SHOT2.png\n");
  std::string shots[2][2];
  for (int run = 0; run < 2; ++run) {
    const std::string machine = dir + "/m" + std::to_string(run);
    Put(machine + "/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
    fs::remove(dir + "/b/NOTE.TXT");
    ASSERT_EQ(Pc98({"--machine", machine, "--drive", "B:=" + dir + "/b", "--headless", dir + "/script", "--", "B:\\T.BAT"}), 0);
    shots[run][0] = Slurp(dir + "/SHOT1.png");
    shots[run][1] = Slurp(dir + "/SHOT2.png");
    EXPECT_EQ(ScreenRows(machine, 5),
              (std::vector<std::string>{"one", "Press any key to continue . . .", "note two in drive-a", "Bad command or file name", ""}));
    EXPECT_EQ(Slurp(dir + "/b/NOTE.TXT"), "note two in drive-a\n");
  }
  ASSERT_FALSE(shots[0][0].empty());
  EXPECT_EQ(shots[0][0], shots[1][0]);
  EXPECT_EQ(shots[0][1], shots[1][1]);
  EXPECT_NE(shots[0][0], shots[0][1]);
  fs::remove_all(dir);
}

TEST(HeadlessRun, FirstUseSetsTheMachineUpFromTheDistributionAndBoots) {
  const std::string dir = TempDir();
  Put(dir + "/script", "wait 50\nscreenshot " + dir + "/SHOT.png\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  for (const char* f : {"AUTOEXEC.BAT", "NAVORA/NAVORA.INI", "NAVORA/NAVORA.BAT", "NAVORA/NAVORAD.BAT", "NAVORA/WORK"})
    EXPECT_TRUE(fs::exists(dir + "/m/drive-a/" + f)) << f;
  EXPECT_FALSE(Slurp(dir + "/SHOT.png").empty());
  // A machine already set up is left as it is.
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo mine\r\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_EQ(Slurp(dir + "/m/drive-a/AUTOEXEC.BAT"), "@echo mine\r\n");
  EXPECT_EQ(ScreenRows(dir + "/m", 1)[0], "mine");
  fs::remove_all(dir);
}

TEST(HeadlessRun, AnEmptyAutoexecLeavesThePromptWhereDirListsTheBootDrive) {
  const std::string dir = TempDir();
  Put(dir + "/m/machine.cfg", "drive A: drive-a\n");
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "");
  Put(dir + "/m/drive-a/README.TXT", "text");
  Put(dir + "/script", "wait 50\ntext \"DIR\"\nkey RETURN\nwait 50\nscreenshot " + dir + "/SHOT.png\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_FALSE(Slurp(dir + "/SHOT.png").empty());
  const std::vector<std::string> rows = ScreenRows(dir + "/m", 13);
  const std::vector<std::string> head(rows.begin(), rows.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"", "A>DIR", "", " Volume in drive A has no label", " Directory of A:\\", ""}));
  EXPECT_EQ(rows[6].substr(0, 22), "AUTOEXEC BAT         0");
  EXPECT_EQ(rows[7].substr(0, 22), "README   TXT         4");
  EXPECT_EQ(rows[8], "        2 file(s)          4 bytes");
  EXPECT_EQ(rows[10], "");
  EXPECT_EQ(rows[11], "A>");
  fs::remove_all(dir);
}

TEST(HeadlessRun, AnInterpreterKilledByASignalGivesWayToAFreshPrompt) {
  const std::string dir = TempDir();
  Put(dir + "/m/machine.cfg", "drive A: drive-a\nprogram KILLER " NAVORA_HELPERS_DIR "/kill_parent\n");
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "");
  Put(dir + "/script", "wait 50\ntext \"ECHO back\"\nkey RETURN\nwait 50\nscreenshot " + dir + "/SHOT.png\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script", "--", "KILLER"}), 0);
  const std::vector<std::string> rows = ScreenRows(dir + "/m", 5);
  EXPECT_EQ(rows, (std::vector<std::string>{"", "A>ECHO back", "back", "", "A>"}));
  // The machine was put in order as after a program's death.
  std::string error;
  ASSERT_NE(machine::Open(dir + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_EQ(machine::Get().display.grcg_mode, 0);
  machine::Close();
  fs::remove_all(dir);
}

}  // namespace
