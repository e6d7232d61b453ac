/*
 * Runs batch files and command lines through the interpreter inside the test process and compares
 * the rows on the text screen with the expected text; it also checks which drive the machine boots
 * from. The current directories, PATH, the files and the screen belong to the machine and outlive
 * a single RunBatch or RunLine, so tests with several cases set again what they depend on. Printed
 * reads from the top row to the cursor, so ClearScreen has to come before the lines under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_input.h"
#include "platform/memory_switch.h"
#include "tests/platform/command_fixture.h"

namespace {

using commandtest::CommandTest;
using Rows = std::vector<std::string>;

struct BatchCase {
  const char* name;
  const char* batch;   // T.BAT, run with the arguments "one two"
  Rows printed;
};

// A doubled percent sign gives one, a numbered one takes the argument and a lone one vanishes:
// 100%% %1%%2 50% becomes 100% one%2 50. An undefined variable gives nothing. Naming another batch
// file is a transfer and not a call, so "never" is not printed.
const BatchCase kBatchCases[] = {
    {"echo forms", "@echo off\r\necho hello\r\necho.\r\necho\r\necho on\r\necho\r\n", {"hello", "", "ECHO is off", "A>echo", "ECHO is on"}},
    {"echo on shows each line with the prompt", "echo hi\r\n@echo quiet\r\n", {"A>echo hi", "hi", "quiet"}},
    {"rem does nothing", "@echo off\r\nrem echo not this\r\necho after\r\n", {"after"}},
    {"set and variables", "@echo off\r\nset Greeting=hi there\r\necho [%GREETING%] [%greeting%] [%MISSING%]\r\n",
     {"[hi there] [hi there] []"}},
    {"set removes with an empty value", "@echo off\r\nset X=1\r\nset X=\r\necho [%X%]\r\n", {"[]"}},
    {"percent signs", "@echo off\r\necho 100%% %1%%2 50%\r\n", {"100% one%2 50"}},
    {"arguments", "@echo off\r\necho %0 [%1] [%2] [%3]\r\n", {"T.BAT [one] [two] []"}},
    {"goto skips to the label", "@echo off\r\ngoto Skip\r\necho no\r\n:skip\r\necho yes\r\n", {"yes"}},
    {"goto a missing label ends the batch", "@echo off\r\ngoto nowhere\r\necho no\r\n", {"Label not found"}},
    {"labels are not run", "@echo off\r\n:label echo no\r\necho yes\r\n", {"yes"}},
    {"if errorlevel after no program", "@echo off\r\nif errorlevel 1 echo no\r\nif not errorlevel 1 echo yes\r\nif errorlevel 0 echo zero\r\n",
     {"yes", "zero"}},
    {"malformed if", "@echo off\r\nif errorlevel\r\nif errorlevel x echo no\r\nif exist\r\necho next\r\n",
     {"Syntax error", "Syntax error", "Syntax error", "next"}},
    {"unknown program", "@echo off\r\nNOSUCH one\r\nREADME.TXT\r\necho next\r\n", {"Bad command or file name", "Bad command or file name", "next"}},
    {"a redirection without a file", "@echo off\r\necho x>\r\n@\r\n>\r\necho next\r\n",
     {"File creation error", "File creation error", "next"}},
    {"output to NUL", "@echo off\r\necho hidden>NUL\r\necho hidden >nul\r\necho shown\r\n", {"shown"}},
    {"path", "@echo off\r\npath\r\npath a:\\bin;A:\\X\r\npath\r\npath ;\r\npath\r\n", {"No Path", "PATH=A:\\BIN;A:\\X", "No Path"}},
    {"drives and directories", "@echo off\r\ncd SUB\r\ncd\r\ncd..\r\ncd\r\ncd\\SUB\r\ncd\r\ncd NOPE\r\nQ:\r\ncd Q:\r\n",
     {"A:\\SUB", "A:\\", "A:\\SUB", "Invalid directory", "Invalid drive specification",
      "Invalid drive specification"}},
    {"a batch file names another", "@echo off\r\necho first\r\nSECOND x\r\necho never\r\n", {"first", "second x"}},
    {"the interpreter runs a line", "@echo off\r\nCOMMAND.COM /c echo inner\r\ncommand /C echo again\r\necho done\r\n",
     {"inner", "again", "done"}},
};

class Batch : public CommandTest {};

TEST_F(Batch, Constructs) {
  // Rows of the table rely on these: SECOND.BAT for the transfer, README.TXT as a file that is no
  // program, SUB for cd.
  ASSERT_EQ(DosWriteFile("A:\\SECOND.BAT", "@echo second %1\r\n"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\README.TXT", "text"), dos::kOk);
  ASSERT_EQ(dos::MakeDir("A:\\SUB"), dos::kOk);
  for (const BatchCase& c : kBatchCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(dos::SetMasterVariable("PATH", ""), true);
    // The row on drives and directories ends in A:\SUB, where the bare name T.BAT of the next row
    // would not be found.
    ASSERT_EQ(dos::ChangeDir("A:\\"), dos::kOk);
    ASSERT_EQ(DosWriteFile("A:\\T.BAT", c.batch), dos::kOk);
    ClearScreen();
    command::RunBatch("T.BAT", "one two");
    EXPECT_EQ(Printed(), c.printed);
  }
}

TEST_F(Batch, ChainedBatchSeesItsOwnArgumentsAndPercentZero) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\nU.BAT a b\r\n"), dos::kOk);
  // U.BAT does not switch echo off itself, and %0 is the name as T.BAT wrote it; the x given to
  // T.BAT is not seen here.
  ASSERT_EQ(DosWriteFile("A:\\U.BAT", "echo [%0] [%1] [%2]\r\n"), dos::kOk);
  ClearScreen();
  command::RunBatch("T.BAT", "x");
  // Echo stays off across the transfer.
  EXPECT_EQ(Printed(), (Rows{"[U.BAT] [a] [b]"}));
}

TEST_F(Batch, LookupOrderCurrentDirectoryThenPath) {
  ASSERT_EQ(dos::MakeDir("A:\\BIN"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\BIN\\TOOL.BAT", "@echo tool in bin\r\n"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\BIN\\BOTH.BAT", "@echo both in bin\r\n"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\BOTH.BAT", "@echo both here\r\n"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\BIN\\PLAIN.TXT", "x"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\nTOOL\r\nBOTH\r\nBIN\\TOOL\r\nPLAIN\r\npath A:\\BIN\r\nTOOL\r\nBOTH\r\n"), dos::kOk);
  ClearScreen();
  command::RunLine("T.BAT");
  // The transfer ends T.BAT at the first batch file it names, so run each line on its own.
  const struct {
    const char* line;
    const char* path;
    Rows printed;
  } cases[] = {
      {"TOOL", "", {"Bad command or file name"}},
      {"BIN\\TOOL", "", {"tool in bin"}},
      {"BIN\\TOOL.BAT", "", {"tool in bin"}},
      {"PLAIN", "A:\\BIN", {"Bad command or file name"}},
      {"TOOL", "A:\\NONE;A:\\BIN", {"tool in bin"}},
      {"BOTH", "A:\\BIN", {"both here"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " PATH=" + c.path);
    dos::SetMasterVariable("PATH", c.path);
    ClearScreen();
    command::RunLine(c.line);
    EXPECT_EQ(Printed(), c.printed);
  }
}

TEST_F(Batch, LinesAreCutAt127Bytes) {
  const std::string xs(130, 'x');
  // 130 x exceed the room by 8; those are dropped and do not turn into a line of their own.
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\necho " + xs + "\r\necho next\r\n"), dos::kOk);
  ClearScreen();
  command::RunBatch("T.BAT", "");
  // "echo " and 122 x fill the 127 bytes; the screen wraps at 80 columns.
  EXPECT_EQ(Printed(), (Rows{std::string(80, 'x'), std::string(42, 'x'), "next"}));
}

TEST_F(Batch, CutKeepsADoubleByteCharacterWhole) {
  // ">OUT.TXT echo " is 14 bytes; 56 pairs end at 126, and the 57th would straddle the cut.
  std::string kana;
  for (int i = 0; i < 60; ++i) kana += "\x82\xA0";
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\n>OUT.TXT echo " + kana + "\r\n"), dos::kOk);
  command::RunBatch("T.BAT", "");
  // 56 * 2 = 112 bytes: the lead byte that would be the 127th goes too, since alone it would take
  // the following byte as its second half.
  EXPECT_EQ(DosRead("A:\\OUT.TXT"), kana.substr(0, 112) + "\r\n");
}

TEST_F(Batch, MissingBatchFile) {
  ClearScreen();
  // RunBatch is given a batch file by name, while RunLine looks for a command, so the same absent
  // file gives two different messages.
  command::RunBatch("NONE.BAT", "");
  command::RunLine("NONE.BAT");
  EXPECT_EQ(Printed(), (Rows{"Batch file missing", "Bad command or file name"}));
}

TEST_F(Batch, CopyAndRedirectionToAFile) {
  ASSERT_EQ(DosWriteFile("A:\\SRC.TXT", "payload"), dos::kOk);
  ASSERT_EQ(dos::MakeDir("A:\\DIR"), dos::kOk);
  ASSERT_EQ(DosWriteFile("A:\\T.BAT",
                         "@echo off\r\ncopy SRC.TXT DST.TXT\r\ncopy src.txt DIR\r\ncopy NONE.TXT X.TXT\r\n"
                         "copy SRC.TXT SRC.TXT\r\ncopy SRC.TXT A:\\DIR\\TWO.TXT>NUL\r\necho one>OUT.TXT\r\necho two>>OUT.TXT\r\n"),
            dos::kOk);
  ClearScreen();
  command::RunBatch("T.BAT", "");
  // The copy sent to NUL adds no row. A failed copy prints its reason and then the count of 0.
  EXPECT_EQ(Printed(), (Rows{"        1 file(s) copied", "        1 file(s) copied", "File not found", "        0 file(s) copied",
                             "File cannot be copied onto itself", "        0 file(s) copied"}));
  EXPECT_EQ(DosRead("A:\\DST.TXT"), "payload");
  EXPECT_EQ(DosRead("A:\\DIR\\SRC.TXT"), "payload");
  EXPECT_EQ(DosRead("A:\\DIR\\TWO.TXT"), "payload");
  // Copying a file onto itself has to be refused before the target is opened for writing, which
  // would empty it.
  EXPECT_EQ(DosRead("A:\\SRC.TXT"), "payload");
  EXPECT_EQ(DosRead("A:\\OUT.TXT"), "one\r\ntwo\r\n");
}

TEST_F(Batch, CdToAnotherDriveAndDriveChange) {
  MapDrive('D');
  ASSERT_EQ(dos::MakeDir("D:\\WORK"), dos::kOk);
  ClearScreen();
  // Changes the directory of D: and leaves A: current; the change outlives the inner interpreter,
  // and cd D: reads it back.
  command::RunLine("COMMAND.COM /c cd D:\\WORK>NUL");
  command::RunLine("cd D:");
  EXPECT_EQ(dos::GetCurrentDrive(), 0);
  command::RunLine("D:");
  EXPECT_EQ(dos::GetCurrentDrive(), 3);
  command::RunLine("cd");
  EXPECT_EQ(Printed(), (Rows{"D:\\WORK", "D:\\WORK"}));
}

TEST_F(Batch, PauseWaitsForAKey) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\npause\r\necho after\r\n"), dos::kOk);
  // The key is queued before the batch starts, because RunBatch does not return until pause has
  // had one.
  ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kKeyDown, 0x1C, 0, 0}));
  ASSERT_TRUE(hostinput::Push(hostinput::Event{0, hostinput::kKeyUp, 0x1C, 0, 0}));
  ClearScreen();
  command::RunBatch("T.BAT", "");
  EXPECT_EQ(Printed(), (Rows{"Press any key to continue . . .", "after"}));
}

TEST_F(Batch, ComspecNamesTheInterpreter) {
  // The test creates no such file: the interpreter knows its own name from COMSPEC, by full path
  // or by file name in either case of letters, and runs the line itself.
  dos::SetMasterVariable("COMSPEC", "A:\\DOS\\SHELL.COM");
  ClearScreen();
  command::RunLine("A:\\DOS\\SHELL.COM /c echo via comspec");
  command::RunLine("shell.com /c echo by name");
  EXPECT_EQ(Printed(), (Rows{"via comspec", "by name"}));
}

// kSystem is a disk holding \AUTOEXEC.BAT, kData one without it.
enum class Medium { kNone, kSystem, kData };

struct BootCase {
  const char* name;
  uint8_t switch5;
  Medium floppy;
  bool a_system;  // A: holds \AUTOEXEC.BAT
  int drive;
};

class Boot : public CommandTest {};

TEST_F(Boot, DriveChosenByMemorySwitch5AmongSystemDisks) {
  const std::string system = dir_ + "/system", data = dir_ + "/data";
  std::filesystem::create_directories(system);
  std::filesystem::create_directories(data);
  // Lower case on the host; DOS names ignore case, so it still serves as \AUTOEXEC.BAT.
  std::ofstream(system + "/autoexec.bat") << "@echo off\r\n";
  std::ofstream(data + "/README.TXT") << "data\r\n";
  // The upper four bits pick the device, so 0x4F acts as 0x40. A device without a system disk
  // leads on to the standard order, floppy and then hard disk: 0xB0 names an absent second disk
  // and ends at B:, drive 1, and 0xA0 with no system on A: ends there as well.
  const BootCase cases[] = {
      {"standard boots a system floppy", 0x00, Medium::kSystem, true, 1},
      {"standard without a medium boots the hard disk", 0x00, Medium::kNone, true, 0},
      {"standard passes a data floppy over", 0x00, Medium::kData, true, 0},
      {"1 MB floppy", 0x40, Medium::kSystem, true, 1},
      {"1 MB floppy holding data falls back to the hard disk", 0x40, Medium::kData, true, 0},
      {"640 KB floppy without a medium falls back to standard", 0x20, Medium::kNone, true, 0},
      {"first SASI disk over a floppy", 0xA0, Medium::kSystem, true, 0},
      {"first SASI disk without a system goes on to the floppy", 0xA0, Medium::kSystem, false, 1},
      {"second SASI disk missing falls back to standard", 0xB0, Medium::kSystem, true, 1},
      {"low bits do not matter", 0x4F, Medium::kSystem, true, 1},
      {"no system disk anywhere", 0x00, Medium::kData, false, -1},
  };
  for (const BootCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(machine_dir::InsertMedium('B', c.floppy == Medium::kNone ? "" : c.floppy == Medium::kSystem ? system : data,
                                          &error)) << error;
    if (c.a_system)
      ASSERT_EQ(DosWriteFile("A:\\AUTOEXEC.BAT", "@echo off\r\n"), dos::kOk);
    else
      dos::Delete("A:\\AUTOEXEC.BAT");
    bios::WriteMemorySwitch(5, c.switch5);
    EXPECT_EQ(command::BootDrive(), c.drive);
  }
}

TEST_F(Boot, WithoutASystemDiskTheScreenSaysSo) {
  bios::WriteMemorySwitch(5, 0x00);
  ClearScreen();
  // Nothing in this test writes an AUTOEXEC.BAT, so no drive qualifies.
  command::Boot();
  EXPECT_EQ(Printed(), (Rows{"No system disk"}));
}

TEST_F(Boot, RunsAutoexecOfTheBootDrive) {
  ASSERT_EQ(DosWriteFile("A:\\AUTOEXEC.BAT", "@echo off\r\necho booted %0\r\ncd\r\n"), dos::kOk);
  ASSERT_EQ(dos::MakeDir("A:\\SUB"), dos::kOk);
  // Starting in A:\SUB shows that Boot goes to the root first; %0 is the path Boot used, with no
  // drive letter.
  ASSERT_EQ(dos::ChangeDir("A:\\SUB"), dos::kOk);
  bios::WriteMemorySwitch(5, 0x00);
  ClearScreen();
  command::Boot();
  EXPECT_EQ(Printed(), (Rows{"booted \\AUTOEXEC.BAT", "A:\\"}));
}

}  // namespace
