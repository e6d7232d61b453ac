/*
 * Tests a machine directory: its machine.cfg, the state made from it, and how a later program
 * finds that state again. The fixture gives each test its own temporary directory, into which the
 * test writes a configuration before calling Load or Open. Load only parses into a Config, while
 * Open also creates or maps the machine that the dos, mem and clock calls then work on. The
 * machine is global to the process, so it has to be closed before it is opened again or its
 * directory is removed.
 */
#include "platform/machine_dir.h"

#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"

namespace {

class MachineDir : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = dostest::MakeTempDir(); }
  // Closing comes first, so the state is no longer in use when its directory goes. The error_code
  // overload keeps a failed removal from throwing out of the teardown.
  void TearDown() override {
    machine::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Replaces the whole file on each call. The temporary stream is closed at the end of the
  // statement, so a Load right after it sees the full text.
  void Config(const std::string& text) { std::ofstream(dir_ + "/machine.cfg") << text; }
  std::string dir_;
};

// No machine.cfg is written here, so Open works from the defaults alone and has to make the
// drive-a directory itself.
TEST_F(MachineDir, TheDefaultMapsDriveAToDriveA) {
  machine_dir::Config c;
  std::string error;
  ASSERT_EQ(machine_dir::Open(dir_, &c, &error), machine::OpenStatus::kCreated) << error;
  dos::StartProgram();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/drive-a"));
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos::Create("A:\\HELLO.TXT", 0, &h), dos::kOk);
  dos::Write(h, "hi", 2, &done);
  dos::Close(h);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/drive-a/HELLO.TXT"));
  EXPECT_EQ(dos::Open("B:\\X", dos::kOpenRead, &h), dos::kFailOnCriticalError);  // an empty floppy drive
  // D: is not mapped at all, which is a different error from a drive that exists but holds no
  // disk.
  EXPECT_EQ(dos::Open("D:\\X", dos::kOpenRead, &h), dos::kInvalidDrive);
}

// Load alone is enough here, as only the parsed values are checked. Relative host paths are joined
// to the machine directory and absolute ones are kept as they are.
TEST_F(MachineDir, ConfigurationLines) {
  Config(
      "# a machine\n"
      "drive A: disk\n"
      "drive d: /tmp/elsewhere   # absolute\n"
      "floppy E:\n"
      "floppy F: media/one\n"
      "program lha /usr/bin/lha\n"
      "profile dos.lastdrive 16\n"
      "profile dos.major 5\n"
      "profile drive.A.total_kb 0x100\n"
      "profile ems.present 1\n");
  machine_dir::Config c;
  std::string error;
  ASSERT_TRUE(machine_dir::Load(dir_, &c, &error)) << error;
  // The drive arrays count from 0 for A:, so D: is entry 3 and F: is entry 5. The lower-case "d:"
  // in the file lands in the same entry as "D:" would.
  EXPECT_EQ(c.drives[0].host_dir, dir_ + "/disk");
  EXPECT_EQ(c.drives[3].host_dir, "/tmp/elsewhere");
  EXPECT_EQ(c.drives[4].kind, machine::kFloppyDrive);
  EXPECT_EQ(c.drives[4].host_dir, "");
  EXPECT_EQ(c.drives[5].host_dir, dir_ + "/media/one");
  // A floppy line makes the profile's drive a 1 MB floppy drive, numbered after B: and C:.
  EXPECT_EQ(c.profile.drives[4].da_ua, 0x92);
  EXPECT_EQ(c.profile.drives[5].da_ua, 0x93);
  EXPECT_EQ(c.profile.dos.lastdrive, 16);
  EXPECT_EQ(c.profile.dos.major, 5);
  // Numbers may be hexadecimal: 0x100 is 256 KB, which the profile stores as 262144 bytes.
  EXPECT_EQ(c.profile.drives[0].total_bytes, 256u * 1024);
  EXPECT_EQ(c.profile.ems.present, 1);
  // Program names ignore case but must match in full, so LHASA does not find LHA. The check is
  // fatal because the next line dereferences the result.
  ASSERT_NE(machine_dir::FindProgram(c, "Lha"), nullptr);
  EXPECT_EQ(machine_dir::FindProgram(c, "LHA")->host_path, "/usr/bin/lha");
  EXPECT_EQ(machine_dir::FindProgram(c, "LHASA"), nullptr);
}

// The bytes and drivers that the system probes read, and the memory image made from them.
TEST_F(MachineDir, ProbeProfileKeysAndDriverLines) {
  Config(
      "profile cpu.protected_mode 1\n"
      "profile bios.b0401 0x08\nprofile bios.b0481 0x40\nprofile bios.b0500 1\nprofile bios.b0501 0x08\n"
      "profile bios.b053b 25\nprofile bios.b054c 0x42\nprofile bios.b054d 0x54\n"
      "profile bios.dos0031 0x10\nprofile bios.dos0113 1\nprofile bios.int1f_ax_after 0x1234\n"
      "profile switch.1 0x11\nprofile switch.5 0xA5\nprofile switch.8 0x88\n"
      "driver MOUSE\ndriver $FONT$ab\n");
  machine_dir::Config c;
  std::string error;
  ASSERT_TRUE(machine_dir::Load(dir_, &c, &error)) << error;
  const machine::BiosProfile& b = c.profile.bios;
  EXPECT_EQ(c.profile.cpu.protected_mode, 1);
  EXPECT_EQ(b.int1f_ax_after, 0x1234);
  // The switches not named keep the default's values.
  EXPECT_EQ(std::vector<uint8_t>(b.memory_switch, b.memory_switch + 8),
            (std::vector<uint8_t>{0x11, 0x05, 0x04, 0x00, 0xA5, 0x00, 0x00, 0x88}));
  ASSERT_EQ(c.profile.driver_count, 2);
  // Driver names fill a field of 8 characters, padded with blanks. The length is given because a
  // full name such as $FONT$ab leaves no room for a terminator.
  EXPECT_EQ(std::string(c.profile.drivers[0].name, 8), "MOUSE   ");
  EXPECT_EQ(std::string(c.profile.drivers[1].name, 8), "$FONT$ab");
  EXPECT_EQ(c.profile.drivers[0].attribute, 0x8000);

  // The Load above made no state file, so this Open still reports a new machine. It reads the same
  // configuration again and builds the memory image from it.
  ASSERT_EQ(machine_dir::Open(dir_, &c, &error), machine::OpenStatus::kCreated) << error;
  // Switch n lies at A000:3FE2 + 4 * (n - 1), so switch 5 is read at offset 0x3FF2.
  const struct {
    uint16_t seg, off;
    uint8_t value;
  } bytes[] = {
      {0, 0x401, 0x08}, {0, 0x481, 0x40}, {0, 0x500, 1},       {0, 0x501, 0x08},       {0, 0x53B, 25},
      {0, 0x54C, 0x42}, {0, 0x54D, 0x54}, {0x60, 0x31, 0x10}, {0x60, 0x113, 1},       {0xA000, 0x3FF2, 0xA5},
  };
  for (const auto& k : bytes) EXPECT_EQ(mem::Read8(k.seg, k.off), k.value) << std::hex << k.seg << ":" << k.off;
}

TEST_F(MachineDir, LhaIsLhasaUnlessALineNamesIt) {
  machine_dir::Config c;
  std::string error;
  ASSERT_TRUE(machine_dir::Load(dir_, &c, &error)) << error;
  ASSERT_NE(machine_dir::FindProgram(c, "lha"), nullptr);
  EXPECT_EQ(machine_dir::FindProgram(c, "lha")->host_path, "/usr/bin/lhasa");
  Config("program LHA bin/mine\nprogram NOTE /bin/note\n");
  ASSERT_TRUE(machine_dir::Load(dir_, &c, &error)) << error;
  // The same Config is loaded a second time. A count of 2 shows that the LHA line replaces the
  // built-in entry, and that nothing from the first Load is left behind.
  EXPECT_EQ(c.programs.size(), 2u);
  EXPECT_EQ(machine_dir::FindProgram(c, "LHA")->host_path, dir_ + "/bin/mine");
}

// A program run maps the machine that NAVORA_MACHINE names and keeps the drive map of the state.
TEST_F(MachineDir, AttachFindsTheMachineThroughTheEnvironment) {
  machine_dir::Config c;
  std::string error;
  ASSERT_NE(machine_dir::Open(dir_, &c, &error), machine::OpenStatus::kFailed) << error;
  // This changes the drive map in the open state and not machine.cfg, so after the Close only the
  // state can supply the directory of B:.
  ASSERT_TRUE(machine_dir::InsertMedium('B', dir_, &error)) << error;
  machine::Close();
  // Cleared first, in case the environment of the test run already names a machine.
  unsetenv(machine_dir::kMachineVariable);
  EXPECT_FALSE(machine_dir::Attach(&c, &error));
  setenv(machine_dir::kMachineVariable, dir_.c_str(), 1);
  ASSERT_TRUE(machine_dir::Attach(&c, &error)) << error;
  EXPECT_STREQ(machine::Get().dos.drives[1].host_dir, dir_.c_str());
  // The environment belongs to the whole process, so the variable must not stay set for later
  // tests.
  unsetenv(machine_dir::kMachineVariable);
}

TEST_F(MachineDir, BadLinesAreReportedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The number after the first colon is the line in the file, and blank lines count: the error
  // after one leading newline is reported at 2. The ninth driver line is the first over the limit,
  // so it is reported at 9.
  const Case cases[] = {
      {"drive A:\n", ":1: the host directory is missing"},
      {"\ndrive AB: x\n", ":2: a drive letter such as A: is expected"},
      {"profile dos.nothing 1\n", ":1: unknown profile key dos.nothing"},
      {"profile dos.major five\n", ":1: a number is expected"},
      {"volume A: x\n", ":1: unknown setting volume"},
      {"program LHA\n", ":1: a DOS name and a host path are expected"},
      {"drive A: x y\n", ":1: too many words"},
      {"profile switch.9 1\n", ":1: unknown profile key switch.9"},
      {"driver ABCDEFGHI\n", ":1: a driver name of 1 to 8 characters is expected"},
      {"driver A B\n", ":1: a driver name of 1 to 8 characters is expected"},
      {"driver 1\ndriver 2\ndriver 3\ndriver 4\ndriver 5\ndriver 6\ndriver 7\ndriver 8\ndriver 9\n",
       ":9: at most 8 drivers"},
  };
  for (const Case& c : cases) {
    Config(c.text);
    machine_dir::Config config;
    std::string error;
    EXPECT_FALSE(machine_dir::Load(dir_, &config, &error)) << c.text;
    // The text is looked for anywhere in the message, so the test does not fix what stands before
    // the line number.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The machine state carries the memory switches, the clock setting, the screen and the
// resident DOS state from one program to the next.
TEST_F(MachineDir, StatePersistsBetweenPrograms) {
  machine_dir::Config c;
  std::string error;
  ASSERT_EQ(machine_dir::Open(dir_, &c, &error), machine::OpenStatus::kCreated) << error;
  dos::StartProgram();
  // A fixed starting time makes the date test independent of the host's clock. SetDate then moves
  // the machine to 2003, and that date has to survive the Close.
  clock::UseVirtualTime(dostest::MachineUs(1999, 12, 31, 23, 0, 0));
  ASSERT_EQ(dos::SetDate(2003, 4, 5), 0);
  ASSERT_EQ(dos::MakeDir("A:\\WORK"), dos::kOk);
  ASSERT_EQ(dos::ChangeDir("A:\\WORK"), dos::kOk);
  ASSERT_TRUE(dos::SetMasterVariable("PATH", "A:\\BIN"));
  // Writes the image through its linear address, 0xA000 * 16 + 0x3FF2, and so goes around
  // mem::Write8 and its write gate for the switches.
  machine::Get().memory[0xA3FF2] = 0x85;  // memory switch 5
  // The escape sequence turns the function key line off and the X leaves a mark in text memory.
  // The length passed below is one less than the array, to leave out the terminating null.
  const char esc[] = "\x1b[>1hX";
  uint16_t done = 0;
  dos::Write(dos::kStdOut, esc, sizeof esc - 1, &done);
  machine::Close();

  ASSERT_EQ(machine_dir::Open(dir_, &c, &error), machine::OpenStatus::kOpened) << error;
  // Starting the next program must not reset the directory, the variables or the screen checked
  // below.
  dos::StartProgram();
  const dos::Date d = dos::GetDate();
  EXPECT_EQ(d.year, 2003);
  EXPECT_EQ(d.month, 4);
  EXPECT_EQ(d.day, 5);
  char cwd[64];
  // This call numbers drives from 1 for A:, unlike the drive arrays. The result has neither a
  // drive letter nor a leading backslash.
  ASSERT_EQ(dos::GetCurrentDir(1, cwd), dos::kOk);
  EXPECT_STREQ(cwd, "WORK");
  EXPECT_STREQ(dos::GetVariable("PATH"), "A:\\BIN");
  EXPECT_EQ(machine::Get().memory[0xA3FF2], 0x85);
  EXPECT_EQ(machine::Get().dos.function_key_line, 0);
  EXPECT_EQ(mem::Read8(mem::kTextSeg, 0), 'X');
}

}  // namespace
