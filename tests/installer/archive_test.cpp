// The distribution's archive writer: what it writes, read back byte by byte and by lhasa.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/platform/dos_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", the same as an empty one, so for EMPTY.TXT it is the
// time comparison that shows the file was unpacked.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes when the statement ends, so a SetTime that follows is not undone
  // by a late flush.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a host command line; answers its exit status and output.
int Shell(const std::string& line, std::string* output = nullptr) {
  FILE* p = popen((line + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[512];
  // Reads to the end even when no output is wanted, since a child facing a full pipe would block
  // and pclose would wait for it.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (output) *output = out;
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A local time, as the file times and the archive's DOS stamps hold it.
time_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  t.tm_isdst = -1;
  return mktime(&t);
}

void SetTime(const fs::path& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

time_t TimeOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down; the cast keeps a char of 0x80 or more from spreading its sign
  // over v. Bytes A3 20 43 2A give 0x2A4320A3.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

class Archive : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = dostest::MakeTempDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments are the archive, the source directory and then names to leave out at its top;
  // the shell splits them, so paths must hold no blanks.
  int MakeArchive(const std::string& args) { return Shell(std::string(NAVORA_MAKE_ARCHIVE) + " " + args); }

  std::string dir_;
};

TEST_F(Archive, LhasaListsTestsAndUnpacksTheTreeWithItsNamesBytesAndTimes) {
  const fs::path src = dir_ + "/src";
  std::string big(70 * 1024, '\0');
  // Over 64 KiB, so the size needs more than 16 bits. The i / 251 term keeps the bytes from
  // repeating every 256: index 0 gives 0, index 256 gives 1792 + 1, which is 1 as a byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  const std::map<std::string, std::string> files = {
      {"EMPTY.TXT", ""}, {"BIG.BIN", big}, {"SUB/DEEP/NOTE.TXT", "deep\r\n"}, {"SUB/A.B", "ab"}};
  for (const auto& [name, bytes] : files) Write(src / name, bytes);
  Write(src / "NAVORA.INI", "left out\r\n");
  Write(src / "SUB/NAVORA.INI", "kept below the top\r\n");
  fs::create_directories(src / "HOLLOW");
  // The second is even because a DOS stamp counts in steps of two; 7 would come back as 6.
  const time_t when = Local(1999, 3, 4, 5, 6, 8);
  // Comes after all writes, since adding an entry to a directory changes its time.
  for (const auto& e : fs::recursive_directory_iterator(src)) SetTime(e.path(), when);
  ASSERT_EQ(MakeArchive(dir_ + "/OUT.LZH " + src.string() + " NAVORA.INI"), 0);

  std::string listing;
  ASSERT_EQ(Shell("lhasa l " + dir_ + "/OUT.LZH", &listing), 0);
  for (const char* name : {"big.bin", "empty.txt", "hollow/", "sub/", "sub/a.b", "sub/deep/", "sub/deep/note.txt", "sub/navora.ini"})
    EXPECT_NE(listing.find(name), std::string::npos) << name;
  // The blank before the name matches a top-level entry but not sub/navora.ini, which must stay.
  EXPECT_EQ(listing.find(" navora.ini"), std::string::npos);
  ASSERT_EQ(Shell("lhasa t " + dir_ + "/OUT.LZH"), 0);

  const fs::path out = dir_ + "/out";
  fs::create_directories(out);
  ASSERT_EQ(Shell("cd " + out.string() + " && lhasa xf " + dir_ + "/OUT.LZH"), 0);
  for (const auto& [name, bytes] : files) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(Read(out / lower), bytes) << name;
    EXPECT_EQ(TimeOf(out / lower), when) << name;
  }
  EXPECT_TRUE(fs::is_directory(out / "hollow"));
  EXPECT_TRUE(fs::is_empty(out / "hollow"));
  EXPECT_FALSE(fs::exists(out / "navora.ini"));
}

TEST_F(Archive, HeadersCarryTheirSizeChecksumStampAndCrcAndEachDirectoryComesFirst) {
  const fs::path src = dir_ + "/src";
  Write(src / "CHECK.TXT", "123456789");
  Write(src / "DIR/IN.TXT", "x");
  SetTime(src / "CHECK.TXT", Local(2001, 2, 3, 4, 5, 6));
  ASSERT_EQ(MakeArchive(dir_ + "/OUT.LZH " + src.string()), 0);
  const std::string a = Read(dir_ + "/OUT.LZH");

  // CHECK.TXT: header size 22 + 9, then its checksum by hand.
  ASSERT_GE(a.size(), 2u + 31 + 9);
  EXPECT_EQ(static_cast<uint8_t>(a[0]), 31);
  unsigned sum = 0;
  for (size_t i = 2; i < 2 + 31; ++i) sum += static_cast<uint8_t>(a[i]);
  EXPECT_EQ(static_cast<uint8_t>(a[1]), sum % 256);
  EXPECT_EQ(a.substr(2, 5), "-lh0-");
  EXPECT_EQ(Le32(a, 7), 9u);
  EXPECT_EQ(Le32(a, 11), 9u);
  // Year 21 since 1980, month 2 and day 3 pack to 0x2A43; 4:05 and 6 seconds, held as 3, pack to
  // 0x20A3.
  EXPECT_EQ(Le32(a, 15), (((2001u - 1980) << 9 | 2 << 5 | 3) << 16) | (4u << 11 | 5 << 5 | 3));
  EXPECT_EQ(static_cast<uint8_t>(a[19]), 0x20);
  EXPECT_EQ(a[20], 0);
  // The length byte is a literal of its own because \x would take the C of CHECK as a further hex
  // digit.
  EXPECT_EQ(a.substr(21, 10), std::string("\x09") + "CHECK.TXT");
  EXPECT_EQ(static_cast<uint8_t>(a[31]) | static_cast<uint8_t>(a[32]) << 8, 0xBB3D);  // the check value
  EXPECT_EQ(a.substr(33, 9), "123456789");

  // DIR\ before DIR\IN.TXT, then the end byte.
  const size_t dir = 42;
  EXPECT_EQ(a.substr(dir + 2, 5), "-lhd-");
  EXPECT_EQ(Le32(a, dir + 7), 0u);
  EXPECT_EQ(static_cast<uint8_t>(a[dir + 19]), 0x10);
  EXPECT_EQ(a.substr(dir + 21, 5), std::string("\x04") + "DIR\\");
  // A directory has no data, so the next header starts right after this one: 42 + 2 + 26 = 70.
  const size_t in = dir + 2 + static_cast<uint8_t>(a[dir]);
  EXPECT_EQ(a.substr(in + 21, 11), std::string("\x0A") + "DIR\\IN.TXT");
  // 70 + 2 + 32 header bytes, one byte of data and the end byte make 106.
  EXPECT_EQ(a.size(), in + 2 + static_cast<uint8_t>(a[in]) + 1 + 1);
  EXPECT_EQ(a.back(), '\0');
}

TEST_F(Archive, AHostNameThatIsNoDosNameStopsTheWriter) {
  Write(dir_ + "/src/LONGER_THAN_8.TXT", "x");
  EXPECT_NE(MakeArchive(dir_ + "/OUT.LZH " + dir_ + "/src"), 0);
}

}  // namespace
