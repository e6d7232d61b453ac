// The host entry end to end: pc98 sets a new machine up, runs the interpreter as its own
// process and plays a headless script against it.
#include <gtest/gtest.h>
#include <fcntl.h>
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

// Runs pc98 with args (its standard error into errors, when given); answers its exit status.
int Pc98(std::vector<std::string> args, const std::string& errors = "") {
  args.insert(args.begin(), std::string(NAVORA_PROGRAMS_DIR) + "/pc98");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errors.empty()) posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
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

TEST(HeadlessRun, FirstUseSetsTheMachineUpThroughTheInstallerAndBootsAsACopiedMachineDoes) {
  const std::string dir = TempDir();
  const std::string programs = NAVORA_PROGRAMS_DIR;
  Put(dir + "/script", "wait 50\nscreenshot " + dir + "/SHOT.png\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  const std::string installed = Slurp(dir + "/SHOT.png");
  const fs::path a = dir + "/m/drive-a";
  EXPECT_EQ(Slurp(a / "AUTOEXEC.BAT"), Slurp(programs + "/dist/AUTOEXEC.BAT"));
  EXPECT_EQ(Slurp(a / "NAVORA/NAVORA.INI"), Slurp(programs + "/install/NAVORA.INI"));
  EXPECT_EQ(Slurp(a / "NAVORA/README.TXT"), Slurp(programs + "/install/README.TXT"));
  EXPECT_TRUE(fs::exists(a / "NAVORA/NVR.BAT"));
  EXPECT_EQ(fs::file_size(a / "NAVORA/NVR.BAT"), 0u);
  EXPECT_FALSE(fs::exists(a / "NAVORA/NAVORA.LZH"));
  EXPECT_FALSE(fs::exists(a / "NAVORA/navora.lzh"));
  for (const char* d : {"desktop", "dust", "work", "icons", "cursors", "scrsave"}) EXPECT_TRUE(fs::is_directory(a / "NAVORA" / d)) << d;
  EXPECT_EQ(Slurp(a / "NAVORA/navora.bat"), Slurp(programs + "/dist/NAVORA/NAVORA.BAT"));

  // A machine whose drive A: got the same tree by copying shows the same screen.
  const fs::path b = dir + "/copied/drive-a";
  fs::create_directories(b);
  const auto keep = fs::copy_options::recursive;
  fs::copy(programs + "/dist/AUTOEXEC.BAT", b / "AUTOEXEC.BAT");
  fs::copy(programs + "/dist/NAVORA", b / "NAVORA", keep);
  fs::copy(programs + "/install/README.TXT", b / "NAVORA/README.TXT");
  for (const auto& e : fs::recursive_directory_iterator(programs + "/dist/NAVORA"))
    fs::last_write_time(b / "NAVORA" / fs::relative(e.path(), programs + "/dist/NAVORA"), fs::last_write_time(e.path()));
  ASSERT_EQ(Pc98({"--machine", dir + "/copied", "--headless", dir + "/script"}), 0);
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(Slurp(dir + "/SHOT.png"), installed);

  // A machine already set up is left as it is.
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo mine\r\n");
  ASSERT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_EQ(Slurp(dir + "/m/drive-a/AUTOEXEC.BAT"), "@echo mine\r\n");
  EXPECT_EQ(ScreenRows(dir + "/m", 1)[0], "mine");
  fs::remove_all(dir);
}

TEST(HeadlessRun, AFailedInstallerStopsPc98WithItsOutputAndCodeAndLeavesDriveAEmpty) {
  const std::string dir = TempDir();
  Put(dir + "/script", "wait 50\n");
  Put(dir + "/m/machine.cfg", "drive A: drive-a\nprogram LHA /bin/false\n");
  EXPECT_EQ(Pc98({"--machine", dir + "/m", "--headless", dir + "/script"}, dir + "/errors"), 1);
  const std::string errors = Slurp(dir + "/errors");
  EXPECT_NE(errors.find("＜Readmeファイルをコピーします。＞\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("アーカイブを展開できません: A:\\NAVORA\\NAVORA.LZH\n"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_empty(dir + "/m/drive-a"));
  fs::remove_all(dir);
}

}  // namespace
