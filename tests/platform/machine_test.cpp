/*
 * Tests the machine state itself: interrupt vectors holding tokens for native handlers, the state
 * file shared between processes, the refusal or re-creation of files that do not fit, and the
 * virtual clock. Tests that need no file use an anonymous machine, and the others open a state
 * file in a fresh directory. Where a second program matters, the test forks and the child reports
 * through its exit status. One machine is open per process at a time, so each test closes its own.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/host_input.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace {

std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string tmpl = std::string(base ? base : "/tmp");
  // The result is ignored because the directory usually exists already. Only the last level of the
  // path is created.
  mkdir(tmpl.c_str(), 0755);
  tmpl += "/machineXXXXXX";
  // mkdtemp fills in the six X characters inside tmpl, and the returned pointer is copied into the
  // result before tmpl goes away.
  return mkdtemp(tmpl.data());
}

int g_calls = 0;
// Counts its calls and leaves a value in ax, so a test can see both that it ran and that the
// caller's registers were changed.
void Counter(cpu::Regs& r) {
  ++g_calls;
  r.ax = 0x1234;
}
void Other(cpu::Regs&) {}

TEST(Machine, ThunkTokensSetReadBackAndCalled) {
  machine::CreateAnonymous(machine::DefaultProfile());
  // The vector from boot is kept so that it can be put back at the end, which has to make the
  // vector uncallable again.
  const ivt::FarPtr boot = ivt::GetVector(0x40);
  EXPECT_FALSE(ivt::IsThunk(boot));
  cpu::Regs r;
  EXPECT_FALSE(ivt::CallVector(0x40, r));  // the boot stub holds nothing of ours

  const ivt::FarPtr t = ivt::MakeThunk(Counter);
  // One handler has one token however often it is asked for, and two handlers never share one
  // here. Code can therefore compare vectors to see whose handler is installed.
  EXPECT_EQ(ivt::MakeThunk(Counter), t);
  EXPECT_NE(ivt::MakeThunk(Other), t);
  ivt::SetVector(0x40, t);
  EXPECT_EQ(ivt::GetVector(0x40), t);
  // The token is plain seg:off in the vector table.
  EXPECT_EQ(mem::Read16(0, 0x40 * 4), t.off);
  EXPECT_EQ(mem::Read16(0, 0x40 * 4 + 2), t.seg);
  g_calls = 0;
  ASSERT_TRUE(ivt::CallVector(0x40, r));
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(r.ax, 0x1234);

  ivt::SetVector(0x40, boot);
  EXPECT_FALSE(ivt::CallVector(0x40, r));
  machine::Close();
}

TEST(Machine, ATokenOfAnotherRunDoesNothing) {
  const std::string path = TempDir() + "/machine.state";
  std::string error;
  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated) << error;
  // Each opening process has its own run number, and a token carries the number of the run that
  // made it. A handler address means nothing in another process, so a foreign token must not be
  // called.
  const uint32_t run = machine::RunId();
  ivt::SetVector(0x07, ivt::MakeThunk(Counter));
  EXPECT_EQ(ivt::ThunkRun(ivt::GetVector(0x07)), run);
  // The next program attaches to the same machine and finds the token in the vector.
  pid_t pid = fork();
  if (pid == 0) {
    std::string e;
    if (machine::Open(path, machine::DefaultProfile(), &e) != machine::OpenStatus::kOpened) _exit(2);
    cpu::Regs r;
    // The fork copies the parent's counter, so it is cleared before it can prove anything about
    // this call.
    g_calls = 0;
    const bool called = ivt::CallVector(0x07, r) || g_calls != 0;
    // _exit leaves the child without running the parent's test framework cleanup. Status 2 means
    // the open failed, and 1 means the run number or the call was wrong.
    _exit(machine::RunId() != run && !called ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The interpreter puts the stubs back for a run that died.
  ivt::DropThunksOf(run);
  // The stub for vector 7 is at offset 7 * 4 = 0x1C in the stub segment.
  EXPECT_EQ(ivt::GetVector(0x07), (ivt::FarPtr{0x07 * 4, ivt::kBiosStubSeg}));
  machine::Close();
}

// The parent keeps the machine open throughout. It must see the child's write without opening the
// file again, which shows that the mapping is shared and not a private copy.
TEST(Machine, StateFileIsSharedWithASecondProcess) {
  const std::string path = TempDir() + "/machine.state";
  std::string error;
  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated) << error;
  mem::Write8(0xA800, 5, 0x5A);
  pid_t pid = fork();
  if (pid == 0) {
    std::string e;
    if (machine::Open(path, machine::DefaultProfile(), &e) != machine::OpenStatus::kOpened) _exit(2);
    const bool saw = mem::Read8(0xA800, 5) == 0x5A;
    mem::Write8(0x1000, 0, 0x77);
    _exit(saw ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(mem::Read8(0x1000, 0), 0x77);
  machine::Close();
}

TEST(Machine, OlderStateIsRecreatedKeepingSwitchesAndClock) {
  const std::string path = TempDir() + "/machine.state";
  std::string error;
  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated);
  machine::State& s = machine::Get();
  s.header.clock_offset_us = 123456789;
  s.memory[0xA3FE2 + 4 * 4] = 0x85;  // switch 5
  s.memory[0x2000] = 0x99;           // something that a re-creation does not keep
  // One version back is enough to make the next Open rebuild the image instead of mapping it as it
  // is.
  s.header.version = machine::kStateVersion - 1;
  machine::Close();

  ASSERT_EQ(machine::Open(path, machine::DefaultProfile(), &error), machine::OpenStatus::kRecreated) << error;
  // Taken afresh, because s refers to the machine that was closed.
  machine::State& t = machine::Get();
  EXPECT_EQ(t.header.version, machine::kStateVersion);
  EXPECT_EQ(t.header.clock_offset_us, 123456789);
  EXPECT_EQ(t.memory[0xA3FE2 + 4 * 4], 0x85);
  EXPECT_EQ(t.memory[0x2000], 0x00);
  machine::Close();
}

TEST(Machine, ForeignOrMisSizedFilesAreRefused) {
  const std::string dir = TempDir();
  const std::string other = dir + "/notes.txt";
  FILE* f = std::fopen(other.c_str(), "w");
  std::fputs("not a machine at all, but long enough to hold a header of the state file\n", f);
  std::fclose(f);
  std::string error;
  EXPECT_EQ(machine::Open(other, machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_NE(error.find("not a machine state"), std::string::npos) << error;

  const std::string cut = dir + "/cut.state";
  ASSERT_EQ(machine::Open(cut, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated);
  machine::Close();
  // The start of the file stays intact, so it is the length and not the content that gets this
  // file refused.
  ASSERT_EQ(truncate(cut.c_str(), 4096), 0);
  EXPECT_EQ(machine::Open(cut, machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_NE(error.find("wrong size"), std::string::npos) << error;
  // A failed Open leaves no machine behind, so there is nothing to close here.
  EXPECT_FALSE(machine::IsOpen());

  // A newer version is refused, never re-created: its owner may still want it.
  const std::string newer = dir + "/newer.state";
  ASSERT_EQ(machine::Open(newer, machine::DefaultProfile(), &error), machine::OpenStatus::kCreated);
  machine::Get().header.version = machine::kStateVersion + 1;
  machine::Get().memory[0x2000] = 0x99;
  machine::Close();
  EXPECT_EQ(machine::Open(newer, machine::DefaultProfile(), &error), machine::OpenStatus::kFailed);
  EXPECT_EQ(error, newer + ": made by a newer version of pc98; move it away");
  // Open refuses this file, so its bytes are read directly. The header gives the position of the
  // memory image, and the marker at image address 0x2000 shows that the refusal left the contents
  // alone.
  FILE* kept = std::fopen(newer.c_str(), "rb");
  ASSERT_NE(kept, nullptr);
  machine::Header h{};
  ASSERT_EQ(std::fread(&h, sizeof h, 1, kept), 1u);
  ASSERT_EQ(std::fseek(kept, h.image_offset + 0x2000, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(kept), 0x99);
  std::fclose(kept);
}

// No space for a new state file: a clear refusal and no file, where a sparse mapping would
// die of SIGBUS at its first write. The file size limit stands in for a full disk.
TEST(Machine, NoSpaceForANewStateLeavesNoFile) {
  const std::string dir = TempDir();
  const std::string path = dir + "/machine.state";
  // The limit and the signal setting apply to a whole process, so they are confined to a child.
  const pid_t pid = fork();
  if (pid == 0) {
    // Going over the file size limit normally kills the process. With the signal ignored the write
    // fails with an error that Open can report.
    signal(SIGXFSZ, SIG_IGN);
    // 64 KB is far below the memory image, which reaches past 0xA3FF2, about 656 KB.
    const rlimit small{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool refused = machine::Open(path, machine::DefaultProfile(), &error) == machine::OpenStatus::kFailed;
    std::fprintf(stderr, "%s\n", error.c_str());
    _exit(refused && error == "no space for the machine state in " + dir ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  // A nonzero result means that the path does not exist, so the failed Open took its partial file
  // away.
  EXPECT_NE(stat(path.c_str(), &st), 0);
  rmdir(dir.c_str());
}

TEST(Machine, ProfileReachesTheImage) {
  machine::MachineProfile p = machine::DefaultProfile();
  p.bios.b054c = 0x42;
  p.bios.memory_switch[2] = 0x04;
  machine::CreateAnonymous(p);
  EXPECT_EQ(mem::Read8(0x0000, 0x054C), 0x42);
  // The array counts from 0, so entry 2 is switch 3, at offset 0x3FE2 + 8 = 0x3FEA.
  EXPECT_EQ(mem::Read8(0xA000, 0x3FE2 + 4 * 2), 0x04);
  EXPECT_EQ(mem::Read8(0x0060, 0x0031), p.bios.dos0031);
  machine::Close();
}

TEST(Machine, VirtualClockMovesOnlyByWaits) {
  machine::CreateAnonymous(machine::DefaultProfile());
  clock::UseVirtualTime(1'000'000);
  hostinput::MoveHorizon(10'000'000);  // a script lets the clock run that far
  EXPECT_EQ(clock::NowUs(), 1'000'000);
  // Read twice on purpose: looking at the clock must not move it.
  EXPECT_EQ(clock::NowUs(), 1'000'000);
  clock::Wait(2500);
  // Times are in microseconds, so a wait of 2500 takes the clock from 1,000,000 to 1,002,500.
  // SetNow below is an absolute jump instead.
  EXPECT_EQ(clock::NowUs(), 1'002'500);
  clock::SetNow(5'000'000);
  EXPECT_EQ(clock::NowUs(), 5'000'000);
  machine::Close();
}

}  // namespace
