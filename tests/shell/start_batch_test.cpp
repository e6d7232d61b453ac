// The distribution's start batch file with the shell as the interpreter starts it: the test
// process is the top-level interpreter, NAVORA.EXE is the build's navora or the shell with its
// loop's end planned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "shell/startup.h"
#include "tests/platform/command_fixture.h"
#include "tests/shell/text_cells.h"

namespace {

namespace fs = std::filesystem;

constexpr char kIni[] =
    "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[WORK]\r\nWORKPATH=A:\\NAVORA\\WORK\\\r\n"
    "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\NAVORA\\DESKTOP\\\r\nDUST_DIRECTRY=A:\\NAVORA\\DUST\\\r\n";
// A launch batch file left from an earlier run: it would note that it ran and start the shell again.
constexpr char kStaleLaunch[] = "COMMAND.COM /c NOTE A:\\NOTE.TXT replayed\r\nnavora.bat R\r\n";

class StartBatch : public commandtest::CommandTest {
 protected:
  void SetUp() override {
    dir_ = dostest::MakeTempDir();
    std::string error;
    ASSERT_NE(machine_dir::Open(dir_, &config_, &error), machine::OpenStatus::kFailed) << error;
    clock::UseVirtualTime(dostest::MachineUs(2001, 2, 3, 4, 5, 6));
    config_.programs.push_back({"NOTE", std::string(NAVORA_HELPERS_DIR) + "/note"});
    setenv(machine_dir::kMachineVariable, dir_.c_str(), 1);
    dos::StartProgram();
    command::Begin(config_);
    ASSERT_EQ(dos::MakeDir("A:\\NAVORA"), dos::kOk);
    for (const char* dir : {"A:\\NAVORA\\WORK", "A:\\NAVORA\\DESKTOP", "A:\\NAVORA\\DUST"})
      ASSERT_EQ(dos::MakeDir(dir), dos::kOk);
    for (const char* name : {"NAVORA.BAT", "NAVORA.EXE"})
      fs::copy_file(std::string(NAVORA_SOURCE_DIR) + "/dist/NAVORA/" + name, A("NAVORA/") + name);
    ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NVR.BAT", kStaleLaunch), dos::kOk);
    ASSERT_EQ(dos::ChangeDir("A:\\NAVORA"), dos::kOk);
    ClearScreen();
  }

  // The executables that the interpreter starts: navora from shell_dir, and the interpreter.
  void UseShell(const std::string& shell_dir) {
    const std::string bin = dir_ + "/bin";
    fs::create_directories(bin);
    fs::create_symlink(shell_dir + "/navora", bin + "/navora");
    fs::create_symlink(std::string(NAVORA_PROGRAMS_DIR) + "/command", bin + "/command");
    setenv(command::kBinVariable, bin.c_str(), 1);
  }
};

TEST_F(StartBatch, TheBuildsShellFailsWithoutNavoraIniAndTheBatchFileEnds) {
  UseShell(NAVORA_PROGRAMS_DIR);
  const command::RunResult r = command::RunLine("NAVORA.BAT");
  EXPECT_FALSE(r.reset);
  EXPECT_EQ(r.code, kStartupFailedCode);
  EXPECT_EQ(textcells::TextRow(0), textcells::TextCells("<NAVORA.INI>ファイルが在りません。"_sj));
  EXPECT_TRUE(textcells::TextRow(1).empty());
  EXPECT_EQ(DosRead("A:\\NOTE.TXT"), "<missing>");  // the stale launch was not replayed
  // The machine as the shell found it.
  const machine::State& s = machine::Get();
  EXPECT_EQ(s.dos.function_key_line, 1);
  EXPECT_EQ(s.display.cursor_on, 1);
  EXPECT_EQ(io::In(keyboard::kMaskPort) & keyboard::kKeyboardLine, 0);
}

TEST_F(StartBatch, ExitZeroRunsTheEmptiedLaunchFileAnd255StartsAgainWithR) {
  UseShell(std::string(NAVORA_HELPERS_DIR) + "/planned");
  const struct {
    const char* name;
    const char* line;
    const char* plan;
    const char* runs;
    bool picture_kept;
  } cases[] = {
      {"255 then 0", "NAVORA.BAT", "255\r\n0\r\n", "args= code=255\r\nargs=r code=0\r\n", false},
      {"r keeps the picture through 255 and a failed end", "NAVORA.BAT r", "255\r\n1\r\n",
       "args=r code=255\r\nargs=r code=1\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NAVORA.INI", kIni), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NVR.BAT", kStaleLaunch), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\PLAN.TXT", c.plan), dos::kOk);
    dos::Delete("A:\\RUNS.TXT");
    mem::Write8(0xA800, 1000, 0x5A);
    const command::RunResult r = command::RunLine(c.line);
    EXPECT_FALSE(r.reset);
    EXPECT_EQ(DosRead("A:\\RUNS.TXT"), c.runs);
    EXPECT_EQ(DosRead("A:\\PLAN.TXT"), "");
    EXPECT_EQ(DosRead("A:\\NAVORA\\NVR.BAT"), "");
    EXPECT_EQ(DosRead("A:\\NOTE.TXT"), "<missing>");
    EXPECT_EQ(mem::Read8(0xA800, 1000) == 0x5A, c.picture_kept);
  }
}

}  // namespace
