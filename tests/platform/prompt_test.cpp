// The interpreter's prompt with keys typed through the host input queue: DOS's line editing,
// the console as a device, CTRL+C and STOP, the critical error of a drive without a medium.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_input.h"
#include "platform/sjis.h"
#include "tests/platform/command_fixture.h"

namespace {

using Rows = std::vector<std::string>;

constexpr uint8_t kReturn = 0x1C, kBs = 0x0E, kEsc = 0x00, kRight = 0x3C, kF3 = 0x64, kStop = 0x60, kCtrl = 0x74;
constexpr uint8_t kKeyA = 0x1D, kKeyC = 0x2B, kKeyF = 0x20, kKeyN = 0x2E, kKeyX = 0x2A, kKeyY = 0x15, kKeyZ = 0x29;

class Prompt : public commandtest::CommandTest {
 protected:
  static void Push(uint8_t kind, uint8_t code) { ASSERT_TRUE(hostinput::Push(hostinput::Event{0, kind, code, 0, 0})); }
  static void Key(uint8_t scan) {
    Push(hostinput::kKeyDown, scan);
    Push(hostinput::kKeyUp, scan);
  }
  static void Ctrl(uint8_t scan) {
    Push(hostinput::kKeyDown, kCtrl);
    Key(scan);
    Push(hostinput::kKeyUp, kCtrl);
  }
  // Text as the input method gives it: bytes, a double-byte character as its pair.
  static void Type(const std::string& sjis) {
    for (char c : sjis) Push(hostinput::kTextByte, static_cast<uint8_t>(c));
  }
  static void Line(const std::string& sjis) {
    Type(sjis);
    Key(kReturn);
  }
};

TEST_F(Prompt, LineEditingBackspaceOverKanjiRecallAndCancel) {
  Type("ECHO " + std::string("漢"_sj));
  Key(kBs);
  Line("x");
  Type("E");
  Key(kRight);
  Key(kRight);
  Key(kF3);  // the rest of "ECHO x" from where the line stands
  Key(kReturn);
  Type("ECHO no");
  Key(kEsc);
  Line("ECHO yes");
  Key(kReturn);  // an empty line: a prompt without a blank line before it
  Line("EXIT");
  ClearScreen();
  command::Interact(false);
  EXPECT_EQ(Printed(), (Rows{"", "A>ECHO x", "x", "", "A>ECHO x", "x", "", "A>ECHO no\\", "ECHO yes", "yes", "", "A>",
                             "A>EXIT"}));
}

TEST_F(Prompt, LongLinesStopAt127BytesWithoutSplittingADoubleByteCharacter) {
  std::string kanji;
  for (int i = 0; i < 60; ++i) kanji += "漢"_sj;
  // 12 bytes and 57 pairs leave one byte: the 58th pair is refused whole, a single byte fits.
  Line(">O.TXT ECHO " + kanji + "z");
  Line("EXIT");
  command::Interact(false);
  EXPECT_EQ(DosRead("A:\\O.TXT"), kanji.substr(0, 114) + "z\r\n");
}

TEST_F(Prompt, CtrlCCancelsTheLineAndPromptSettingsShow) {
  Type("ECHO never");
  Ctrl(kKeyC);
  Line("PROMPT $P$G");
  Line("EXIT");
  ClearScreen();
  command::Interact(false);
  EXPECT_EQ(Printed(), (Rows{"", "A>ECHO never^C", "A>PROMPT $P$G", "", "A:\\>EXIT"}));
}

TEST_F(Prompt, CopyConReadsLinesUntilCtrlZ) {
  Line("COPY CON NEW.TXT");
  Line("line one");
  Ctrl(kKeyZ);
  Key(kReturn);
  Line("EXIT");
  ClearScreen();
  command::Interact(false);
  EXPECT_EQ(DosRead("A:\\NEW.TXT"), "line one\r\n\x1A");
  EXPECT_EQ(Printed(), (Rows{"", "A>COPY CON NEW.TXT", "line one", "^Z", "        1 file(s) copied", "", "A>EXIT"}));
}

TEST_F(Prompt, SecondaryInterpreterEndsAtExitAndItsCallerGoesOn) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\nCOMMAND.COM\r\necho after\r\n"), dos::kOk);
  Line("ECHO inside");
  Line("EXIT");
  ClearScreen();
  command::RunBatch("T.BAT", "");
  EXPECT_EQ(Printed(), (Rows{"", "A>ECHO inside", "inside", "", "A>EXIT", "after"}));
}

TEST_F(Prompt, StopOrCtrlCBetweenBatchLinesAsksToTerminate) {
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\necho one\r\necho two\r\n"), dos::kOk);
  Key(kStop);
  Key(kKeyN);
  Ctrl(kKeyC);
  Key(kKeyY);
  ClearScreen();
  command::RunBatch("T.BAT", "");
  EXPECT_EQ(Printed(), (Rows{"^C", "Terminate batch job (Y/N)? n", "^C", "Terminate batch job (Y/N)? y"}));
}

TEST_F(Prompt, DriveWithoutAMediumAsksAbortRetryFail) {
  std::string error;
  ASSERT_TRUE(machine_dir::InsertMedium('B', "", &error)) << error;
  ASSERT_EQ(DosWriteFile("A:\\T.BAT", "@echo off\r\nB:\r\necho after\r\n"), dos::kOk);
  ClearScreen();
  Key(kKeyA);
  command::RunLine("B:");
  EXPECT_EQ(dos::GetCurrentDrive(), 0);  // abort: the drive stays
  Key(kKeyA);
  command::RunBatch("T.BAT", "");  // abort ends the batch file too
  Key(kKeyX);
  Key(kKeyF);
  command::RunLine("B:");
  EXPECT_EQ(dos::GetCurrentDrive(), 1);  // fail: the drive is changed, unreadable
  EXPECT_EQ(Printed(), (Rows{"Not ready reading drive B", "Abort, Retry, Fail?a", "Not ready reading drive B",
                             "Abort, Retry, Fail?a", "Not ready reading drive B", "Abort, Retry, Fail?x",
                             "Abort, Retry, Fail?f"}));
}

}  // namespace
