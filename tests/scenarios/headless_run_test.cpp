// The host entry end to end: pc98 sets a new machine up, runs the interpreter as its own
// process and plays a headless script against it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/scenarios/pc98_process.h"

namespace {

namespace fs = std::filesystem;

// mkdtemp overwrites the six X's in the string's own buffer, so every call returns a new
// directory. Each test removes its directory as its last step, which an ASSERT that fails earlier
// skips, leaving the files to look at.
std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string dir = base ? base : "/tmp";
  fs::create_directories(dir);
  std::string pattern = dir + "/scenario-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// A file that cannot be opened reads as an empty string, just like an empty file, so a test that
// depends on the file being there has to check that separately. Binary mode keeps CR LF as it is.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Makes the directories on the way and replaces an existing file. The stream is a temporary, so it
// is closed at the end of the statement and the bytes are in the file before pc98 is started.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The rows of the text screen kept in a machine directory, without trailing blanks.
std::vector<std::string> ScreenRows(const std::string& machine_dir, int rows) {
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_NE(machine::Open(machine_dir + "/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  std::vector<std::string> out;
  for (int row = 0; row < rows; ++row) {
    std::string s;
    // A cell takes two bytes and a row 80 cells, and the character's low byte is at the even
    // offset: row 1, column 2 is at (80 + 2) * 2 = 164. Only single-byte text can be read back
    // this way.
    for (int col = 0; col < 80; ++col) s += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>((row * 80 + col) * 2)));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes an
    // empty string.
    out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  machine::Close();
  return out;
}

// Each run gets a machine directory of its own, so both start from nothing, with the same batch
// file and script. The first screenshot is taken while pause waits for the key, the second after
// RETURN has let the rest of the batch file run.
TEST(HeadlessRun, PauseTakesTheScriptsKeyAndTwoRunsWithAProgramRunGiveTheSameScreens) {
  const std::string dir = TempDir();
  Put(dir + "/b/T.BAT", "@echo off\r\necho one\r\npause\r\nNOTE B:\\NOTE.TXT two\r\nNOSUCH\r\n");
  Put(dir + "/script", "wait 50\nscreenshot " + dir + "/SHOT1.png\nkey RETURN\nwait 50\nscreenshot " + dir + "/SHOT2.png\n");
  std::string shots[2][2];
  for (int run = 0; run < 2; ++run) {
    const std::string machine = dir + "/m" + std::to_string(run);
    Put(machine + "/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
    // Removed so that the text checked below was written by this run and not by the one before.
    fs::remove(dir + "/b/NOTE.TXT");
    ASSERT_EQ(RunPc98({"--machine", machine, "--drive", "B:=" + dir + "/b", "--headless", dir + "/script", "--", "B:\\T.BAT"}), 0);
    shots[run][0] = Slurp(dir + "/SHOT1.png");
    shots[run][1] = Slurp(dir + "/SHOT2.png");
    EXPECT_EQ(ScreenRows(machine, 5),
              (std::vector<std::string>{"one", "Press any key to continue . . .", "note two in drive-a", "Bad command or file name", ""}));
    EXPECT_EQ(Slurp(dir + "/b/NOTE.TXT"), "note two in drive-a\n");
  }
  // Guards the comparisons below: two screenshots that were never written would both read as empty
  // and count as equal.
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
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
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
  // fs::copy does not promise to carry modification times over, so they are set from the
  // distribution's files for the copied tree to agree in that too.
  for (const auto& e : fs::recursive_directory_iterator(programs + "/dist/NAVORA"))
    fs::last_write_time(b / "NAVORA" / fs::relative(e.path(), programs + "/dist/NAVORA"), fs::last_write_time(e.path()));
  ASSERT_EQ(RunPc98({"--machine", dir + "/copied", "--headless", dir + "/script"}), 0);
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(Slurp(dir + "/SHOT.png"), installed);

  // A machine already set up is left as it is.
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo mine\r\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_EQ(Slurp(dir + "/m/drive-a/AUTOEXEC.BAT"), "@echo mine\r\n");
  EXPECT_EQ(ScreenRows(dir + "/m", 1)[0], "mine");
  fs::remove_all(dir);
}

// /bin/false takes the place of LHA and ends with status 1, so unpacking the archive fails after
// the readme step has been announced. pc98 must hand the code on, and nothing of the begun
// installation may stay on drive A:.
TEST(HeadlessRun, AFailedInstallerStopsPc98WithItsOutputAndCodeAndLeavesDriveAEmpty) {
  const std::string dir = TempDir();
  Put(dir + "/script", "wait 50\n");
  Put(dir + "/m/machine.cfg", "drive A: drive-a\nprogram LHA /bin/false\n");
  std::string errors;
  EXPECT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}, &errors), 1);
  EXPECT_NE(errors.find("＜Readmeファイルをコピーします。＞\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("アーカイブを展開できません: A:\\NAVORA\\NAVORA.LZH\n"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_empty(dir + "/m/drive-a"));
  fs::remove_all(dir);
}

// A status of 2 stands for a mistake in the command line itself, and a hint at --help follows the
// message. A status of 1 stands for a well-formed command that cannot be carried out, and the
// message stands alone.
struct RefusalCase {
  std::vector<std::string> args;
  std::string message;  // the first line on standard error
  int status;
};

TEST(HeadlessRun, RefusalsNameWhatIsWrongInOneLineAndCreateNothing) {
  const std::string dir = TempDir();
  const std::string m = dir + "/m";
  Put(dir + "/script", "wait 10\n");
  // The clock cases with a script each miss by one thing: 1995 is no leap year, 1979-12-31T23:59
  // is one minute before the range, hour 24 is one past the last, the seconds need two digits, and
  // a sign is not a digit.
  const RefusalCase cases[] = {
      {{"--scale", "9"}, "pc98: --scale: a whole number from 1 to 8", 2},
      {{"--scale", "2x"}, "pc98: --scale: a whole number from 1 to 8", 2},
      {{"--scale"}, "pc98: --scale: a whole number from 1 to 8", 2},
      {{"--drive", "D"}, "pc98: --drive D: expects X:=DIR", 2},
      {{"--drive", "D:="}, "pc98: --drive D:=: expects X:=DIR", 2},
      {{"--floppy", "1:=x"}, "pc98: --floppy 1:=x: expects X:=DIR or X:=", 2},
      {{"--machine"}, "pc98: --machine: expects DIR", 2},
      {{"--headless"}, "pc98: --headless: expects SCRIPT", 2},
      {{"--frobnicate"}, "pc98: --frobnicate: unknown option", 2},
      {{"--headless", dir + "/script", "--clock", "1995-02-29T00:00"},
       "pc98: --clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099", 2},
      {{"--headless", dir + "/script", "--clock", "1979-12-31T23:59"},
       "pc98: --clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099", 2},
      {{"--headless", dir + "/script", "--clock", "2001-01-01T24:00"},
       "pc98: --clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099", 2},
      {{"--headless", dir + "/script", "--clock", "2001-01-01T10:00:5"},
       "pc98: --clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099", 2},
      {{"--headless", dir + "/script", "--clock", "2001-01-01T10:00:+5"},
       "pc98: --clock: a date and time YYYY-MM-DDTHH:MM[:SS] from 1980 to 2099", 2},
      {{"--clock", "2001-01-01T10:00"}, "pc98: --clock: only a headless run has a clock of its own", 2},
      {{"--headless", dir + "/nosuch"}, "pc98: " + dir + "/nosuch: cannot read the script: No such file or directory", 1},
      {{"--headless", dir}, "pc98: " + dir + ": cannot read the script: Is a directory", 1},
      {{"--headless", dir + "/script", "--drive", "B:=" + dir + "/no/b"},
       "pc98: --drive B:=" + dir + "/no/b: " + dir + "/no does not exist (only the last directory is created)", 1},
      {{"--headless", dir + "/script", "--drive", "B:=" + dir + "/script"},
       "pc98: --drive B:=" + dir + "/script: " + dir + "/script is not a directory", 1},
      {{"--headless", dir + "/script", "--floppy", "A:=" + dir}, "pc98: --floppy A:=" + dir + ": A: is not a floppy drive", 1},
      {{"--headless", dir + "/script", "--floppy", "B:=" + dir + "/none"},
       "pc98: --floppy B:=" + dir + "/none: " + dir + "/none is not a directory", 1},
  };
  for (const RefusalCase& c : cases) {
    // The machine directory comes first, so the bare --machine case gives the option twice, the
    // second time without its value.
    std::vector<std::string> args{"--machine", m};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    std::string err;
    EXPECT_EQ(RunPc98(args, &err), c.status);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.message);
    // Without a newline npos + 1 wraps to 0 and rest is the whole text, so a message that lacks
    // its line end fails here.
    const std::string rest = err.substr(err.find('\n') + 1);
    EXPECT_EQ(rest, c.status == 2 ? "see pc98 --help\n" : "");
    // One directory serves all cases, so it must still be missing after each; a refused command
    // may not even begin to set a machine up.
    EXPECT_FALSE(fs::exists(m));
    EXPECT_FALSE(fs::exists(dir + "/no"));
  }
  fs::remove_all(dir);
}

// All of standard error is compared, so no help hint may follow, and the machine directory must
// not be left behind by a run that found no display.
TEST(HeadlessRun, TheWindowRefusesToRunWithoutADisplay) {
  const std::string dir = TempDir();
  std::string err;
  EXPECT_EQ(RunPc98({"--machine", dir + "/m"}, &err, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}), 1);
  EXPECT_EQ(err, "pc98: cannot open a window (no display); use --headless SCRIPT\n");
  EXPECT_FALSE(fs::exists(dir + "/m"));
  fs::remove_all(dir);
}

// pause holds the batch file until the script's RETURN, so NOTE.TXT can exist only if the key was
// delivered. The second half reuses the machine: with no command after --, the new AUTOEXEC.BAT is
// what runs.
TEST(HeadlessRun, TheScriptsLastKeysCountWithoutAFinalScreenshot) {
  const std::string dir = TempDir();
  Put(dir + "/b/T.BAT", "@echo off\r\npause\r\nNOTE B:\\NOTE.TXT after the key\r\n");
  Put(dir + "/m/machine.cfg", "drive A: drive-a\nprogram NOTE " NAVORA_HELPERS_DIR "/note\n");
  Put(dir + "/script", "wait 50\nkey RETURN\nwait 50\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--drive", "B:=" + dir + "/b", "--headless", dir + "/script", "--", "B:\\T.BAT"}), 0);
  EXPECT_EQ(Slurp(dir + "/b/NOTE.TXT"), "note after the key in drive-a\n");
  // A script of one wait lets the boot run to its end.
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo off\r\necho booted\r\n");
  Put(dir + "/script", "wait 1000\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_EQ(ScreenRows(dir + "/m", 1)[0], "booted");
  fs::remove_all(dir);
}

TEST(HeadlessRun, EveryRunStartsOnTheBootDrivesRoot) {
  const std::string dir = TempDir();
  fs::create_directories(dir + "/c/SUB");
  Put(dir + "/script", "wait 50\n");
  // The first two runs leave traces on purpose: C:'s current directory is moved to SUB, then C: is
  // made the current drive. The third run's cd must still answer with the root of A:, and the
  // fourth's cd C: with the root of C: and not SUB.
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--drive", "C:=" + dir + "/c", "--headless", dir + "/script", "--", "cd", "C:\\SUB"}), 0);
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--drive", "C:=" + dir + "/c", "--headless", dir + "/script", "--", "C:"}), 0);
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script", "--", "cd"}), 0);
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--drive", "C:=" + dir + "/c", "--headless", dir + "/script", "--", "cd", "C:"}), 0);
  // Each run's output follows the prompt the run before it left on the screen: the third
  // run's "A:\\", then the fourth's "C:\\".
  std::string shown;
  for (const std::string& row : ScreenRows(dir + "/m", 25)) shown += row + "\n";
  EXPECT_NE(shown.find(">A:\\\n"), std::string::npos) << shown;
  EXPECT_GT(shown.find(">C:\\\n"), shown.find(">A:\\\n")) << shown;
  fs::remove_all(dir);
}

TEST(HeadlessRun, TheClockStartsWhereTheOptionSays) {
  const std::string dir = TempDir();
  Put(dir + "/script", "wait 2000\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--clock", "2001-02-03T04:05:06", "--headless", dir + "/script", "--", "rem"}), 0);
  std::string error;
  ASSERT_NE(machine::Open(dir + "/m/machine.state", machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  // The clock counts microseconds since 1970, hence the factor of 1000000; the LL keeps the
  // product out of 32-bit int. The script waits 2000 ms, so the clock may stand at most 2000000
  // past the start.
  const int64_t start = 981173106LL * 1000000;  // 2001-02-03 04:05:06
  EXPECT_GE(clock::NowUs(), start);
  EXPECT_LE(clock::NowUs(), start + 2000000);
  machine::Close();
  fs::remove_all(dir);
}

// One run owns its machine: a second one on the same directory is refused, naming the owner.
TEST(HeadlessRun, ASecondRunOnTheSameMachineIsRefused) {
  const std::string dir = TempDir();
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo off\r\n");
  Put(dir + "/script", "wait 10\n");
  // The test plays the first run by holding the lock on the machine directory itself, which is why
  // the expected message carries getpid(), the test's own process.
  const int owner = open((dir + "/m").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(owner, 0);
  ASSERT_EQ(flock(owner, LOCK_EX), 0);
  std::string err;
  EXPECT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}, &err), 1);
  EXPECT_EQ(err, "pc98: machine directory " + dir + "/m is in use (pid " + std::to_string(getpid()) + ")\n");
  EXPECT_FALSE(fs::exists(dir + "/m/machine.state"));
  close(owner);
  EXPECT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  fs::remove_all(dir);
}

// Keys that one run left unread are not typed into the next boot.
TEST(HeadlessRun, ARunStartsWithAnEmptyInputQueue) {
  const std::string dir = TempDir();
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "@echo off\r\necho waiting\r\npause\r\necho passed\r\npause\r\necho second\r\n");
  // Three keys meet two pauses, so one is left over. The second run types nothing and must stop at
  // the first pause; a leftover RETURN would put "passed" in the third row.
  Put(dir + "/keys", "key RETURN\nkey RETURN\nkey RETURN\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/keys"}), 0);
  Put(dir + "/script", "wait 100\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_EQ(ScreenRows(dir + "/m", 3), (std::vector<std::string>{"waiting", "Press any key to continue . . .", ""}));
  fs::remove_all(dir);
}

// Processes of the machine that are still running: those whose environment names it.
int ProcessesOf(const std::string& machine) {
  // The entries of environ end in NUL, so the mark carries one at its end: a machine at /m does
  // not match one at /m2.
  const std::string mark = std::string("NAVORA_MACHINE=") + machine + '\0';
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream env(e.path() / "environ", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The line reads like "812 (sleep) Z ...". The name may itself hold spaces or parentheses, so
    // the last one is looked for, and the state letter is two characters behind it. A zombie has
    // ended and only waits to be reaped, so it is not counted.
    const size_t paren = line.rfind(')');
    const bool zombie = paren != std::string::npos && line.compare(paren + 2, 1, "Z") == 0;
    // A NUL is put in front of both strings, so the name must begin an entry and cannot match as
    // the tail of a longer name, even at the very start of the text.
    if (!zombie && (std::string(1, '\0') + text).find(std::string(1, '\0') + mark) != std::string::npos) ++n;
  }
  return n;
}

// The interpreter and the programs it runs end with pc98, however pc98 ends.
TEST(HeadlessRun, TheMachinesProcessesEndWhenPc98IsKilled) {
  const std::string dir = TempDir();
  const std::string machine = dir + "/m";
  Put(machine + "/machine.cfg", "drive A: drive-a\nprogram SLEEP /bin/sleep\n");
  Put(machine + "/drive-a/AUTOEXEC.BAT", "@echo off\r\nSLEEP 30\r\n");
  Put(dir + "/script", "wait 10\nscreenshot " + dir + "/shot.png\n");
  std::vector<std::string> args{std::string(NAVORA_PROGRAMS_DIR) + "/pc98", "--machine", machine, "--headless", dir + "/script"};
  std::vector<char*> argv;
  // argv points into the strings of args, which must therefore outlive the spawn unchanged; the
  // null pointer added after the loop ends the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  for (int i = 0; i < 200 && ProcessesOf(machine) < 2; ++i) usleep(10000);  // the interpreter and sleep
  ASSERT_GE(ProcessesOf(machine), 2);
  // SIGKILL cannot be caught, so pc98 gets no chance to end its children itself. SLEEP would run
  // for 30 seconds, far longer than the 2 seconds of polling below, so its disappearance is not a
  // normal end.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  for (int i = 0; i < 200 && ProcessesOf(machine) > 0; ++i) usleep(10000);
  EXPECT_EQ(ProcessesOf(machine), 0);
  fs::remove_all(dir);
}

TEST(HeadlessRun, AnEmptyAutoexecLeavesThePromptWhereDirListsTheBootDrive) {
  const std::string dir = TempDir();
  Put(dir + "/m/machine.cfg", "drive A: drive-a\n");
  Put(dir + "/m/drive-a/AUTOEXEC.BAT", "");
  Put(dir + "/m/drive-a/README.TXT", "text");
  Put(dir + "/script", "wait 50\ntext \"DIR\"\nkey RETURN\nwait 50\nscreenshot " + dir + "/SHOT.png\n");
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script"}), 0);
  EXPECT_FALSE(Slurp(dir + "/SHOT.png").empty());
  const std::vector<std::string> rows = ScreenRows(dir + "/m", 13);
  const std::vector<std::string> head(rows.begin(), rows.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"", "A>DIR", "", " Volume in drive A has no label", " Directory of A:\\", ""}));
  // 22 characters take in the name and the size and leave out what follows them on the line. The
  // sizes 0 and 4 add up to the 4 bytes of the total.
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
  // KILLER ends its parent, the interpreter, yet pc98 must still return 0 and let the script type
  // at a new prompt.
  ASSERT_EQ(RunPc98({"--machine", dir + "/m", "--headless", dir + "/script", "--", "KILLER"}), 0);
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
