/*
 * Checks the C runtime calls of the platform layer by comparing what they return with bytes put
 * on, or read from, the host side of drive A, so a wrong write is not hidden by an equally wrong
 * read. A("T.TXT") and "A:\\T.TXT" name the same file from the two sides. Where a test needs a
 * second handle, an error code or an attribute it goes to the dos calls beneath the streams. The
 * clock and the environment are set up before the runtime call that reads them.
 */
#include "platform/crt.h"

#include "tests/platform/dos_fixture.h"

namespace {

using dostest::DosTest;

class Crt : public DosTest {};

TEST_F(Crt, TextModeReadsLinesAndStopsAtCtrlZ) {
  // The literal is split after \x1a because the a and f of "after" are hex digits and would join
  // the escape. The bytes come to 5 + 11 + 1 + 5 = 22, the count the binary read below expects.
  HostWrite(A("T.TXT"), "one\r\ntwo\rthree\r\n\x1a" "after");
  crt::Stream s = crt::Open("A:\\T.TXT", "rt");
  ASSERT_NE(s, crt::Stream::kNone);
  char line[64];
  ASSERT_NE(crt::Gets(line, sizeof line, s), nullptr);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(crt::Tell(s), 5);  // offsets count the bytes in the file
  ASSERT_NE(crt::Gets(line, sizeof line, s), nullptr);
  EXPECT_STREQ(line, "two\rthree\n");  // a CR without LF stays
  EXPECT_EQ(crt::Gets(line, sizeof line, s), nullptr);
  EXPECT_TRUE(crt::Eof(s));
  // Seeking back has to clear the end-of-file state that the Ctrl-Z caused. Offset 5 is the t of
  // "two", past the five bytes of "one" with its CR LF.
  ASSERT_EQ(crt::Seek(s, 5, crt::kSeekSet), 0);
  EXPECT_FALSE(crt::Eof(s));
  EXPECT_EQ(crt::Getc(s), 't');
  EXPECT_EQ(crt::Close(s), 0);

  s = crt::Open("A:\\T.TXT", "rb");
  char raw[64];
  EXPECT_EQ(crt::Read(raw, 1, sizeof raw, s), 22u);
  EXPECT_EQ(std::string(raw, 22), "one\r\ntwo\rthree\r\n\x1a" "after");
  crt::Close(s);
}

TEST_F(Crt, TextModeWritesCrLf) {
  crt::Stream s = crt::Open("A:\\W.TXT", "w");
  ASSERT_NE(s, crt::Stream::kNone);
  // Both lines format to 6 characters, which gives 12, while the file grows by 14 bytes because a
  // CR goes in before either LF.
  EXPECT_EQ(crt::Fprintf(s, "[%s]\n%s=%s\n", "SEC", "KEY", "v"), 12);  // characters formatted, before CR LF
  crt::Close(s);
  EXPECT_EQ(HostRead(A("W.TXT")), "[SEC]\r\nKEY=v\r\n");
  // Binary append adds the LF without a CR, so one file ends up with both kinds of line end.
  s = crt::Open("A:\\W.TXT", "ab");
  EXPECT_EQ(crt::Puts("raw\n", s), 0);
  crt::Close(s);
  EXPECT_EQ(HostRead(A("W.TXT")), "[SEC]\r\nKEY=v\r\nraw\n");
}

// A CR at the end of one read-ahead buffer still pairs with the LF at the start of the next.
TEST_F(Crt, LineEndAcrossTheReadAheadBoundary) {
  // With 511 the CR is the byte at offset 511 and the LF the one at 512, on either side of a
  // 512-byte boundary. With 510 the pair ends just before it and with 512 it starts just after.
  for (size_t before : {510u, 511u, 512u}) {
    HostWrite(A("B.TXT"), std::string(before, 'x') + "\r\nz");
    crt::Stream s = crt::Open("A:\\B.TXT", "r");
    std::string got;
    for (int c; (c = crt::Getc(s)) != crt::kEof;) got += static_cast<char>(c);
    crt::Close(s);
    EXPECT_EQ(got, std::string(before, 'x') + "\nz") << before;
  }
}

TEST_F(Crt, ModesAndFailures) {
  EXPECT_EQ(crt::Open("A:\\NONE.TXT", "r"), crt::Stream::kNone);
  EXPECT_EQ(dos::GetExtendedError().code, dos::kFileNotFound);
  EXPECT_EQ(crt::Open("A:\\X.TXT", "q"), crt::Stream::kNone);
  EXPECT_EQ(crt::Open("A:\\X.TXT", ""), crt::Stream::kNone);
  EXPECT_EQ(crt::Close(crt::Stream{19}), crt::kEof);
  // After the seek to 2, reading two bytes leaves the stream at 4, so the X replaces the e.
  // Writing where a read-ahead had left the file would put it further on.
  crt::Stream s = crt::Open("A:\\RW.TXT", "w+b");
  ASSERT_NE(s, crt::Stream::kNone);
  EXPECT_EQ(crt::Write("abcdef", 1, 6, s), 6u);
  ASSERT_EQ(crt::Seek(s, 2, crt::kSeekSet), 0);
  char buf[3] = {};
  EXPECT_EQ(crt::Read(buf, 1, 2, s), 2u);
  EXPECT_EQ(std::string(buf, 2), "cd");
  EXPECT_EQ(crt::Write("X", 1, 1, s), 1u);  // after the two bytes read
  crt::Close(s);
  EXPECT_EQ(HostRead(A("RW.TXT")), "abcdXf");
  s = crt::Open("A:\\RW.TXT", "r");
  EXPECT_EQ(crt::Write("no", 1, 2, s), 0u);
  crt::Close(s);
}

// The low-level open of a work file creates it when missing and keeps what lies past what
// is written.
TEST_F(Crt, LowLevelOpenCreatesWithoutCutting) {
  HostWrite(A("WORK.SWP"), std::string(40, 'o'));
  // There is no kOTrunc here, so 10 bytes written over 40 must leave the last 30 as they were.
  const int h = crt::OpenHandle("A:\\WORK.SWP", crt::kOWrOnly | crt::kOCreat | crt::kOBinary, crt::kSIRead | crt::kSIWrite);
  ASSERT_GE(h, 0);
  uint16_t done = 0;
  dos::Write(static_cast<uint16_t>(h), "0123456789", 10, &done);
  dos::Close(static_cast<uint16_t>(h));
  EXPECT_EQ(HostRead(A("WORK.SWP")), "0123456789" + std::string(30, 'o'));
  const int n = crt::OpenHandle("A:\\NEW.SWP", crt::kOWrOnly | crt::kOCreat, crt::kSIRead);
  ASSERT_GE(n, 0);
  dos::Close(static_cast<uint16_t>(n));
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("A:\\NEW.SWP", &attr), dos::kOk);
  EXPECT_EQ(attr & dos::kReadOnly, dos::kReadOnly);  // created without write permission
  EXPECT_EQ(crt::OpenHandle("A:\\WORK.SWP", crt::kOWrOnly | crt::kOCreat | crt::kOExcl, crt::kSIWrite), -1);
  // kOTrunc empties the file at the open itself, since nothing is written through this handle.
  const int t = crt::OpenHandle("A:\\WORK.SWP", crt::kORdWr | crt::kOTrunc, 0);
  ASSERT_GE(t, 0);
  dos::Close(static_cast<uint16_t>(t));
  EXPECT_EQ(HostRead(A("WORK.SWP")), "");
}

// time, localtime and mktime count machine seconds with no time zone.
TEST_F(Crt, TimeAndCalendarOnTheMachineClock) {
  clock::SetNow(dostest::MachineUs(2019, 5, 1, 12, 34, 56));
  const int64_t t = crt::Time(nullptr);
  // 49 years of 365 days plus 12 leap days make 17,897, and January to April 2019 add 120.
  EXPECT_EQ(t, ((18017 * 24 + 12) * 60 + 34) * 60 + 56);  // 18,017 days from 1970-01-01
  std::tm tm{};
  ASSERT_TRUE(crt::LocalTime(t, &tm));
  EXPECT_EQ(tm.tm_year, 119);
  EXPECT_EQ(tm.tm_mon, 4);
  EXPECT_EQ(tm.tm_mday, 1);
  EXPECT_EQ(tm.tm_hour, 12);
  EXPECT_EQ(tm.tm_min, 34);
  EXPECT_EQ(tm.tm_sec, 56);
  EXPECT_EQ(tm.tm_wday, 3);  // a Wednesday
  EXPECT_EQ(tm.tm_yday, 120);
  // The calendar conversion the time setting uses for a weekday, and its normalising.
  std::tm feb30{};
  // February 2024 has 29 days, so day 30 must roll over to 1 March. MakeTime also writes the
  // corrected fields back into the struct.
  feb30.tm_year = 124;
  feb30.tm_mon = 1;
  feb30.tm_mday = 30;
  EXPECT_EQ(crt::MakeTime(&feb30), dostest::MachineUs(2024, 3, 1, 0, 0, 0) / 1000000);
  EXPECT_EQ(feb30.tm_mon, 2);
  EXPECT_EQ(feb30.tm_mday, 1);
  EXPECT_EQ(feb30.tm_wday, 5);  // a Friday
  std::tm back{};
  back.tm_year = 119;
  back.tm_mon = 4;
  back.tm_mday = 1;
  back.tm_hour = 12;
  back.tm_min = 34;
  back.tm_sec = 56;
  EXPECT_EQ(crt::MakeTime(&back), t);
}

TEST_F(Crt, FileStatusTimeIsTheDosFileTime) {
  HostWrite(A("S.TXT"), "12345");
  // The stream is opened before another handle changes the file's time, so the status has to show
  // the new time and not one remembered from the open.
  crt::Stream s = crt::Open("A:\\S.TXT", "rt");
  ASSERT_NE(s, crt::Stream::kNone);
  uint16_t h = 0;
  ASSERT_EQ(dos::Open("A:\\S.TXT", dos::kOpenRead, &h), dos::kOk);
  const uint16_t time = (13 << 11) | (5 << 5) | 4, date = (20 << 9) | (1 << 5) | 1;  // 2000-01-01 13:05:08
  ASSERT_EQ(dos::SetFileTime(h, time, date), dos::kOk);
  dos::Close(h);
  EXPECT_EQ(crt::Getc(s), '1');
  crt::FileStatus st{};
  ASSERT_EQ(crt::GetFileStatus(s, &st), 0);
  EXPECT_EQ(st.size, 5u);
  EXPECT_EQ(st.mtime, dostest::MachineUs(2000, 1, 1, 13, 5, 8) / 1000000);
  EXPECT_EQ(crt::Getc(s), '2');  // the status call leaves the stream where it was
  crt::Close(s);
  EXPECT_EQ(crt::GetFileStatus(s, &st), -1);
}

TEST_F(Crt, GetenvReadsTheProgramsEnvironment) {
  // The variable goes into the master environment before the program starts, and Getenv then finds
  // it in the environment that the started program was given.
  ASSERT_TRUE(dos::SetMasterVariable("NVR_INI", "A:\\NAVORA\\"));
  dos::StartProgram();
  EXPECT_STREQ(crt::Getenv("NVR_INI"), "A:\\NAVORA\\");
  EXPECT_EQ(crt::Getenv("PATH"), nullptr);
}

}  // namespace
