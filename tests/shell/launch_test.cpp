/*
 * Checks how a program launch becomes a batch file, first as bare lines and then as a whole launch
 * with its side effects. The LaunchBatch tests give BuildLaunchBatch an environment from Env and
 * compare the lines it returns, with Head cutting them down to the part a case varies. The
 * LaunchTest cases call LaunchProgram and judge it by NVR.BAT, the count of saves and the graphics
 * mark. The last one registers recorders for two classes and follows HandleMenuRun instead.
 */
#include "shell/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/graphics.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "tests/shell/startup_fixture.h"
#include "window/client_calls.h"

namespace {

using Lines = std::vector<std::string>;

LaunchEnvironment Env(std::string_view comspec, std::string_view pause = "ON") {
  // Static, so the lambda reaches it without a capture and it outlives the returned environment.
  static const std::map<std::string, std::string, std::less<>> kKeys = {{"EDITER", "VI.EXE"},
                                                                         {"TOOLS", "C:\\TOOLS"}};
  return {comspec, "A:\\NAVORA\\", pause, [](std::string_view key) -> std::optional<std::string> {
            const auto it = kKeys.find(key);
            if (it == kKeys.end()) return std::nullopt;
            return it->second;
          },
          "navora.bat R"};
}

// The program line and whatever comes before it after "echo off".
Lines Head(const std::optional<Lines>& lines) {
  if (!lines) return {"<refused>"};
  Lines head;
  for (size_t i = 1; i < lines->size(); ++i) {
    head.push_back((*lines)[i]);
    // A " /c " line that is no " /c cd " is the program line; stopping there drops the way back to
    // the shell's directory, which is the same for each case.
    if ((*lines)[i].find(" /c cd ") == std::string::npos && (*lines)[i].find(" /c ") != std::string::npos) break;
  }
  return head;
}

TEST(LaunchBatch, TheWholeFileWithAndWithoutComspec) {
  for (const char* comspec : {"", "A:\\COMMAND.COM"}) {
    const std::string c = *comspec ? comspec : "COMMAND.COM";
    SCOPED_TRACE(c);
    // The drive gets its own line because cd alone does not switch drives. Both directories lose
    // their trailing backslash, and "pause" is there because Env defaults to ON.
    EXPECT_EQ(BuildLaunchBatch("C:\\TOOLS\\", "EDIT.EXE", "README.TXT", Env(comspec)),
              (Lines{"echo off", "C:", c + " /c cd C:\\TOOLS>NUL", c + " /c EDIT.EXE README.TXT", "A:",
                     c + " /c cd A:\\NAVORA>NUL", "pause", "navora.bat R"}));
  }
}

// The first &FILE takes the file name and later ones vanish; without one, the file follows the
// program text. The blank after the program text stays either way, so "A &FILE B &FILE" with X
// ends in two blanks. A leading &KEY is looked up and stays as written when unknown. A root keeps
// its backslash, since "A:" alone would not name the root.
TEST(LaunchBatch, FieldRules) {
  const struct {
    const char *dir, *program, *file;
    Lines head;
  } cases[] = {
      {"A:\\", "X.EXE", "", {"A:", "COMMAND.COM /c cd A:\\>NUL", "COMMAND.COM /c X.EXE "}},
      {"", "VIEW &FILE /P", "X.DOC", {"COMMAND.COM /c VIEW X.DOC /P "}},
      {"", "A &FILE B &FILE", "X", {"COMMAND.COM /c A X B  "}},
      {"", "A &file", "X", {"COMMAND.COM /c A &file X"}},
      {"", "", "DIR /W", {"COMMAND.COM /c DIR /W"}},
      {"", "&EDITER -n", "F.TXT", {"COMMAND.COM /c VI.EXE -n F.TXT"}},
      {"", "&EDITER", "&EDITER x", {"COMMAND.COM /c VI.EXE VI.EXE x"}},
      {"", "&NOKEY x", "", {"COMMAND.COM /c &NOKEY x "}},
      {"&TOOLS", "X.EXE", "", {"C:", "COMMAND.COM /c cd C:\\TOOLS>NUL", "COMMAND.COM /c X.EXE "}},
      {"&NOKEY", "X.EXE", "", {"COMMAND.COM /c cd &NOKEY>NUL", "COMMAND.COM /c X.EXE "}},
      {"TOOLS\\", "X.EXE", "", {"COMMAND.COM /c cd TOOLS>NUL", "COMMAND.COM /c X.EXE "}},
      {"", "ECHO 50%", "100%.TXT", {"COMMAND.COM /c ECHO 50%% 100%%.TXT"}},
      {"C:\\100%\\", "X", "", {"C:", "COMMAND.COM /c cd C:\\100%%>NUL", "COMMAND.COM /c X "}},
      // A double-byte character whose trail byte is 5Ch stays whole at the end of a directory.
      {"C:\\\x95\\", "X", "", {"C:", "COMMAND.COM /c cd C:\\\x95\\>NUL", "COMMAND.COM /c X "}},
      {"", "X", "A\tB", {"<refused>"}},
      {"", "X", "A\r\nnavora.bat R", {"<refused>"}},
      {"C:\\A>B\\", "X", "", {"<refused>"}},
      {"C:\\A|B\\", "X", "", {"<refused>"}},
      {"C:\\A<B\\", "X", "", {"<refused>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " | " + c.program + " | " + c.file);
    EXPECT_EQ(Head(BuildLaunchBatch(c.dir, c.program, c.file, Env(""))), c.head);
  }
}

TEST(LaunchBatch, PauseOnlyForOnAndLinesUpTo127Bytes) {
  const std::optional<Lines> lower = BuildLaunchBatch("", "X", "", Env("", "on"));
  ASSERT_TRUE(lower);
  // Without "pause" the return to the shell's directory is second to last, just before "navora.bat
  // R".
  EXPECT_EQ(lower->at(lower->size() - 2), "COMMAND.COM /c cd A:\\NAVORA>NUL");
  // "COMMAND.COM /c " is 15 bytes; the program text and a blank follow.
  const std::string fits(kLaunchLineMax - 16, 'P');
  // With a limit of 127 this is 111 letters: 15 + 111 + 1 = 127, just allowed.
  EXPECT_TRUE(BuildLaunchBatch("", fits, "", Env("")));
  // One letter more makes 128, and the whole batch is refused rather than cut. Below, 110 letters
  // and a "%" are 111 characters too, but the doubled sign brings the line to 128.
  EXPECT_FALSE(BuildLaunchBatch("", fits + "P", "", Env("")));
  // Doubling can push a line over.
  EXPECT_FALSE(BuildLaunchBatch("", std::string(kLaunchLineMax - 17, 'P') + "%", "", Env("")));
}

// LaunchProgram in this process over the shell's settings, with a class that notes saves.
class LaunchTest : public StartupTest {
 protected:
  static constexpr int16_t kNoteClass = 300;
  static constexpr int kBottomRow = 24;  // where a box shows before the window system stands
  // Static because NoteProc has no object to count in; it therefore outlasts a test and SetUp must
  // clear it.
  static inline int saves = 0;
  static int32_t NoteProc(MessageFrame f) {
    if (f.message == MSG_SAVE_STATE) ++saves;
    return kPassOn;
  }
  void SetUp() override {
    StartupTest::SetUp();
    saves = 0;
    InstallServiceVector(CoreDispatch);
    RegisterClassProc(SVC_MAIN_LOOP, -1, MainLoopProc);
    RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
    // Checked because without this class saves would stay 0 and the tests that expect no save
    // would prove nothing.
    ASSERT_EQ(RegisterClassProc(kNoteClass, -1, NoteProc), kNoteClass);
  }
};

TEST_F(LaunchTest, ARefusalOrABatchFileThatCannotBeWrittenSavesNothing) {
  // The TAB is refused as a command line, as in FieldRules; the second case has a valid line but
  // no directory to write the file in.
  const struct {
    const char* name;
    const char* shell_path;
    const char* file;
    const char* text;
  } cases[] = {
      {"a TAB", "A:\\NAVORA\\", "A\tB", "Invalid Command Line"},
      {"a missing SHELLPATH directory", "A:\\NOSUCH\\", "X", "Cannot Write File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWrite(A("NAVORA.INI"), std::string("[SYSTEM]\r\nSHELLPATH=") + c.shell_path + "\r\n");
    // Starts empty, so anything a failed launch wrote would show.
    HostWrite(A("NAVORA/NVR.BAT"), "");
    EXPECT_EQ(LaunchProgram("", "NOTE", c.file, 0, 0), kFailed);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(HostRead(A("NAVORA/NVR.BAT")), "");
    EXPECT_EQ(textcells::TextRow(kBottomRow), textcells::TextCells((std::string("Error ") + c.text).c_str()));
    EXPECT_TRUE(GraphicsMarked());
  }
  EXPECT_TRUE(std::filesystem::is_empty(A("WORK")));
}

TEST_F(LaunchTest, AReadOnlyBatchFileIsNotReplacedAndTheShellGoesOn) {
  HostWrite(A("NAVORA/NVR.BAT"), "");
  // The directory exists here, so it is the attribute that stops the write.
  ASSERT_EQ(dos::SetAttributes("A:\\NAVORA\\NVR.BAT", dos::kReadOnly), dos::kOk);
  EXPECT_EQ(LaunchProgram("", "NOTE", "X", 0, 0), kFailed);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(HostRead(A("NAVORA/NVR.BAT")), "");
}

TEST_F(LaunchTest, ALaunchWritesTheFileSavesAndEndsTheLoop) {
  // Each section feeds one part of the batch: SHELLPATH the way back, PAUSE the "pause" line, and
  // EDITER the text that replaces &EDITER.
  HostWrite(A("NAVORA.INI"), "[SYSTEM]\r\nSHELLPATH=A:\\NAVORA\\\r\n[FOLDER]\r\nPAUSE=ON\r\n[DEFINE]\r\nEDITER=VI.EXE\r\n");
  EXPECT_EQ(LaunchProgram("A:\\", "&EDITER", "100%.TXT", 0, 0), 0);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(HostRead(A("NAVORA/NVR.BAT")),
            "echo off\r\nA:\r\nA:\\COMMAND.COM /c cd A:\\>NUL\r\nA:\\COMMAND.COM /c VI.EXE 100%%.TXT\r\nA:\r\n"
            "A:\\COMMAND.COM /c cd A:\\NAVORA>NUL\r\npause\r\nnavora.bat R\r\n");
  char cwd[64] = "";
  // Drive 1 is A:, and DOS gives the path without drive or leading backslash.
  ASSERT_EQ(dos::GetCurrentDir(1, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "NAVORA");
  EXPECT_FALSE(GraphicsMarked());
}

// MENU_RUN stores the return point with the folder class and launches the command alone.
TEST_F(LaunchTest, ARunOfAMenuCommandLaunchesItAlone) {
  // Static so that the lambdas need no capture and still convert to plain functions.
  static std::vector<std::string> seen;
  seen.clear();
  RegisterClassProc(276, -1, [](MessageFrame f) -> int32_t {
    seen.push_back("zoom " + std::to_string(HiWord(f.lparam)) + "," + std::to_string(LoWord(f.lparam)));
    return kDone;
  });
  RegisterClassProc(CLS_MENU_BAR, -1, [](MessageFrame f) -> int32_t {
    const auto* r = LParamToPtr<const LaunchRequest>(f.lparam);
    // Copies the strings at once, since lparam carries only a pointer to the request.
    seen.push_back(std::string("launch ") + r->directory + "|" + r->program + "|" + r->file);
    return kDone;
  });
  char command[] = "EDIT A.TXT";
  EXPECT_EQ(HandleMenuRun(MessageFrame{CLS_MENU_BAR, 0, 0x4109, 0, 0, 0, 0, 0, 0, PtrToLParam(command)}, 88, 8),
            kDone);
  // The order matters: the return point goes out before the launch. The whole command travels as
  // the file, with directory and program empty, like the "DIR /W" row of FieldRules.
  EXPECT_EQ(seen, (std::vector<std::string>{"zoom 88,8", "launch ||EDIT A.TXT"}));
}

}  // namespace
