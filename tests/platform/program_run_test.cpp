// Program runs as host processes on the shared machine state: the test process is the
// interpreter, the stand-in shell ("navora" as NAVORA.EXE) and a host program are its runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"
#include "tests/platform/command_fixture.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

class ProgramRun : public commandtest::CommandTest {
 protected:
  void SetUp() override {
    dir_ = dostest::MakeTempDir();
    std::string error;
    ASSERT_NE(machine_dir::Open(dir_, &config_, &error), machine::OpenStatus::kFailed) << error;
    clock::UseVirtualTime(dostest::MachineUs(2001, 2, 3, 4, 5, 6));
    config_.programs.push_back({"NOTE", std::string(NAVORA_HELPERS_DIR) + "/note"});
    // The executables of the build that the interpreter starts: the stand-in shell and the interpreter.
    const std::string bin = dir_ + "/bin";
    fs::create_directories(bin);
    fs::create_symlink(std::string(NAVORA_HELPERS_DIR) + "/navora", bin + "/navora");
    fs::create_symlink(std::string(NAVORA_PROGRAMS_DIR) + "/command", bin + "/command");
    setenv(machine_dir::kMachineVariable, dir_.c_str(), 1);
    setenv(command::kBinVariable, bin.c_str(), 1);
    dos::StartProgram();
    command::Begin(config_);
    // The installed shell: the distribution's start batch files.
    ASSERT_EQ(dos::MakeDir("A:\\NAVORA"), dos::kOk);
    for (const char* name : {"NAVORA.BAT", "NAVORA.EXE"})
      fs::copy_file(std::string(NAVORA_SOURCE_DIR) + "/dist/NAVORA/" + name, A("NAVORA/") + name);
    ASSERT_EQ(dos::ChangeDir("A:\\NAVORA"), dos::kOk);
    bios::WriteMemorySwitch(8, 0);
    ClearScreen();
  }

  void Plan(const std::string& steps) { ASSERT_EQ(DosWriteFile("A:\\PLAN.TXT", steps), dos::kOk); }
  static std::string Runs() { return DosRead("A:\\RUNS.TXT"); }
};

TEST_F(ProgramRun, StartBatchAfterExitCodes) {
  const struct {
    const char* name;
    const char* plan;
    const char* runs;   // the stand-in's arguments, run by run
    const char* notes;  // what the launch batch file's program noted
  } cases[] = {
      {"1 ends", "exit 1\r\n", "args= sw8=0 starts=1\r\n", "<missing>"},
      {"255 starts again with r, then 1 ends", "exit 255\r\nexit 1\r\n", "args= sw8=0 starts=1\r\nargs=r sw8=1 starts=1\r\n",
       "<missing>"},
      {"0 runs the launch batch file, which restarts with R", "launch\r\nexit 0\r\n",
       "args= sw8=0 starts=1\r\nargs=R sw8=1 starts=1\r\n", "note launched in NAVORA\n"},
      {"a failed restart after a launch ends instead of replaying it", "launch\r\nexit 1\r\n",
       "args= sw8=0 starts=1\r\nargs=R sw8=1 starts=1\r\n", "note launched in NAVORA\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos::Delete("A:\\RUNS.TXT");
    dos::Delete("A:\\NOTE.TXT");
    dos::Delete("A:\\NAVORA\\NVR.BAT");
    bios::WriteMemorySwitch(8, 0);
    Plan(c.plan);
    const command::RunResult r = command::RunLine("NAVORA.BAT");
    EXPECT_FALSE(r.reset);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(DosRead("A:\\NOTE.TXT"), c.notes);
    EXPECT_EQ(DosRead("A:\\PLAN.TXT"), "");
  }
}

TEST_F(ProgramRun, LaunchRoundTripOnTheConsole) {
  Plan("launch\r\nexit 0\r\n");
  command::RunLine("NAVORA.BAT");
  // The host program's output reached the console; the restart emptied NVR.BAT, so the
  // start batch file ran nothing more.
  EXPECT_EQ(Printed(), (Rows{"note launched in NAVORA"}));
  EXPECT_EQ(DosRead("A:\\NAVORA\\NVR.BAT"), "");
  EXPECT_EQ(bios::ReadMemorySwitch(8), 2);  // the test sees what the runs left
}

// The shape of the shell's launch batch file: drive and cd lines around the program line,
// pause, and the restart. A "%" of a file name reaches the program once, as the launch doubled it.
TEST_F(ProgramRun, LaunchBatchFileOfTheShell) {
  ASSERT_EQ(dos::MakeDir("A:\\TOOLS"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\NAVORA\\NVR.BAT",
                         "echo off\r\nA:\r\nCOMMAND.COM /c cd A:\\TOOLS>NUL\r\nCOMMAND.COM /c NOTE 100%%.TXT README.TXT\r\n"
                         "A:\r\nCOMMAND.COM /c cd A:\\NAVORA>NUL\r\npause\r\nnavora.bat R\r\n"),
            dos::kOk);
  ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kKeyDown, 0x34, 0, 0}));
  ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kKeyUp, 0x34, 0, 0}));
  Plan("exit 1\r\n");
  command::RunLine("NVR.BAT");
  EXPECT_EQ(Printed(), (Rows{"A>echo off", "note README.TXT in TOOLS", "Press any key to continue . . ."}));
  EXPECT_EQ(HostRead(A("TOOLS/100%.TXT")), "note README.TXT in TOOLS\n");
  EXPECT_EQ(Runs(), "args=R sw8=0 starts=1\r\n");
  char cwd[64];
  ASSERT_EQ(dos::GetCurrentDir(0, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "NAVORA");
}

TEST_F(ProgramRun, AnExeGoesBeforeABatchFileOfTheSameName) {
  Plan("exit 0\r\n");
  command::RunLine("NAVORA x");  // A:\NAVORA holds NAVORA.BAT and NAVORA.EXE
  EXPECT_EQ(Runs(), "args=x sw8=0 starts=1\r\n");
  EXPECT_TRUE(Printed().empty());
}

TEST_F(ProgramRun, ErrorlevelFromAProgram) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT",
                         "@echo off\r\nNAVORA.EXE\r\nif errorlevel 8 echo 8\r\nif errorlevel 7 echo 7\r\n"
                         "if not errorlevel 7 echo not 7\r\nNOSUCH\r\nif errorlevel 7 echo still 7\r\n"),
            dos::kOk);
  Plan("exit 7\r\n");
  ASSERT_EQ(dos::ChangeDir("A:\\"), dos::kOk);
  command::RunLine("PATH A:\\NAVORA");
  ClearScreen();
  const command::RunResult r = command::RunLine("T.BAT");
  EXPECT_EQ(Printed(), (Rows{"7", "Bad command or file name", "still 7"}));
  EXPECT_EQ(r.code, 7);
}

TEST_F(ProgramRun, ExecAndItsReturnCode) {
  ASSERT_EQ(DosWriteFile("A:\\OTHER.EXE", "MZ"), dos::kOk);
  Plan("exit 42\r\n");
  EXPECT_EQ(dos::Exec("A:\\NAVORA\\NAVORA.EXE", "a b"), dos::kOk);
  EXPECT_EQ(dos::ReturnCode(), 42);
  EXPECT_EQ(Runs(), "args=a b sw8=0 starts=1\r\n");
  EXPECT_EQ(dos::Exec("A:\\OTHER.EXE", ""), dos::kInvalidFormat);
  EXPECT_EQ(dos::Exec("A:\\NONE.EXE", ""), dos::kFileNotFound);
  // A program runs EXEC itself: the stand-in runs the stand-in, which ends with 9.
  Plan("exec A:\\NAVORA\\NAVORA.EXE\r\nexit 9\r\n");
  EXPECT_EQ(dos::Exec("A:\\NAVORA\\NAVORA.EXE", ""), dos::kOk);
  EXPECT_EQ(dos::ReturnCode(), 9);
}

TEST_F(ProgramRun, SystemRunsALineWithDosWideDirectoryChanges) {
  MapDrive('D');
  ASSERT_EQ(dos::MakeDir("D:\\TARGET"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\SRC.TXT", "copied"), dos::kOk);
  EXPECT_EQ(crt::System("copy A:\\SRC.TXT D:\\TARGET\\DST.TXT>NUL"), 0);
  EXPECT_EQ(DosRead("D:\\TARGET\\DST.TXT"), "copied");
  EXPECT_EQ(crt::System("D:>NUL"), 0);
  EXPECT_EQ(crt::System("cd D:\\TARGET>NUL"), 0);
  EXPECT_EQ(dos::GetCurrentDrive(), 3);
  char cwd[64];
  ASSERT_EQ(dos::GetCurrentDir(4, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "TARGET");
  // The exit code of the line's program comes back.
  Plan("exit 3\r\n");
  EXPECT_EQ(crt::System("A:\\NAVORA\\NAVORA.EXE"), 3);
  EXPECT_TRUE(Printed().empty());
}

TEST_F(ProgramRun, HostProgramGetsHostPathsAndRunsInTheCurrentDirectory) {
  ASSERT_EQ(dos::MakeDir("A:\\WORK"), dos::kOk);
  ASSERT_EQ(dos::ChangeDir("A:\\WORK"), dos::kOk);
  command::RunLine("note A:\\OUT.TXT plain X:\\NOWHERE");
  command::RunLine("NOTE.EXE ..\\OUT.TXT second>NUL");
  command::RunLine("note A:\\OUT.TXT \x82\xA0>NUL");  // あ
  const std::string out = HostRead(A("OUT.TXT"));
  EXPECT_EQ(out, "note plain X:\\NOWHERE in WORK\nnote second in WORK\nnote \xE3\x81\x82 in WORK\n");
  EXPECT_EQ(Printed(), (Rows{"note plain X:\\NOWHERE in WORK"}));
}

// An archive of one stored file (method -lh0-, header level 0) as the LHA format lays it out.
std::string StoredArchive(const std::string& name, const std::string& data) {
  uint16_t crc = 0;  // CRC-16, polynomial A001h, over the data
  for (unsigned char b : data) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  auto le = [](uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  const std::string body = "-lh0-" + le(static_cast<uint32_t>(data.size()), 4) + le(static_cast<uint32_t>(data.size()), 4) +
                           le(0x2A214000, 4) + '\x20' + '\0' + static_cast<char>(name.size()) + name + le(crc, 2);
  unsigned sum = 0;
  for (unsigned char b : body) sum += b;
  return static_cast<char>(body.size()) + std::string(1, static_cast<char>(sum)) + body + data + '\0';
}

TEST_F(ProgramRun, LhaExtractsThroughLhasaIntoTheCurrentDirectory) {
  ASSERT_EQ(dos::MakeDir("A:\\TARGET"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\NAVORA.LZH", StoredArchive("HELLO.TXT", "from the archive\r\n")), dos::kOk);
  ASSERT_EQ(dos::ChangeDir("A:\\TARGET"), dos::kOk);
  command::RunLine("lha x A:\\NAVORA.LZH>NUL");
  EXPECT_EQ(DosRead("A:\\TARGET\\HELLO.TXT"), "from the archive\r\n");
  EXPECT_TRUE(Printed().empty());
}

TEST_F(ProgramRun, SignalIsReportedAndTheMachinePutBackInOrder) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\nNAVORA.EXE>NUL\r\necho goes on\r\n"), dos::kOk);
  ASSERT_EQ(dos::ChangeDir("A:\\"), dos::kOk);
  command::RunLine("PATH A:\\NAVORA");
  const ivt::FarPtr stub = ivt::GetVector(0x60);
  const uint32_t attached = machine::Get().host_input.attached.load();
  Plan("signal\r\n");
  ClearScreen();
  command::RunLine("T.BAT");
  EXPECT_EQ(Printed(), (Rows{"Program ended by signal 9 (Killed)", "goes on"}));
  EXPECT_EQ(io::In(0x02) & 0x02, 0);
  EXPECT_EQ(machine::Get().display.grcg_mode, 0);
  EXPECT_EQ(machine::Get().display.mode_ff & 0x20, 0);
  EXPECT_EQ(ivt::GetVector(0x60), stub);
  EXPECT_EQ(machine::Get().host_input.attached.load(), attached);
}

TEST_F(ProgramRun, ResetBootsAutoexecAgain) {
  ASSERT_EQ(DosWriteFile("A:\\AUTOEXEC.BAT", "@echo off\r\necho boot\r\nA:\\NAVORA\\NAVORA.EXE\r\necho after\r\n"), dos::kOk);
  bios::WriteMemorySwitch(5, 0x00);
  // The program's own reset, and the front end's reset button taken at the program's safe point.
  for (const char* step : {"reset", "button"}) {
    SCOPED_TRACE(step);
    dos::Delete("A:\\RUNS.TXT");
    bios::WriteMemorySwitch(8, 0);
    Plan(std::string(step) + "\r\nexit 0\r\n");
    ClearScreen();
    command::Boot();
    EXPECT_EQ(Printed(), (Rows{"Machine reset", "boot", "after"}));
    EXPECT_EQ(Runs(), "args= sw8=0 starts=1\r\nargs= sw8=1 starts=1\r\n");
    EXPECT_FALSE(machine::TakeResetRequest());
    EXPECT_FALSE(machine::TakeResetButton());
  }
}

TEST_F(ProgramRun, ResetInsideANestedRunReachesTheTop) {
  ASSERT_EQ(DosWriteFile("A:\\AUTOEXEC.BAT", "@echo off\r\nCOMMAND.COM /c A:\\NAVORA\\NAVORA.EXE\r\necho after\r\n"), dos::kOk);
  // The stand-in runs the interpreter, which runs the stand-in, which resets.
  Plan("system A:\\NAVORA\\NAVORA.EXE\r\nreset\r\nexit 0\r\n");
  command::Boot();
  EXPECT_EQ(Printed(), (Rows{"Machine reset", "after"}));
  EXPECT_EQ(DosRead("A:\\PLAN.TXT"), "");
}

TEST_F(ProgramRun, ExitDoesNothingAtTheTopLevelWhereAResetEndsThePrompt) {
  for (char c : std::string("EXIT\rNAVORA.EXE\r"))
    ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kTextByte, static_cast<uint8_t>(c), 0, 0}));
  Plan("reset\r\n");
  EXPECT_TRUE(command::Interact(true).reset);
  EXPECT_EQ(Printed(), (Rows{"", "A>EXIT", "", "A>NAVORA.EXE"}));
  EXPECT_TRUE(machine::TakeResetRequest());
}

}  // namespace
