#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/platform/dos_fixture.h"

namespace {

using dostest::DosTest;
using Names = std::vector<std::string>;

class DosFind : public DosTest {};

TEST_F(DosFind, DotsFirstBelowTheRootThenAStableOrder) {
  HostWrite(A("b.txt"), "");
  HostWrite(A("A.TXT"), "");
  HostWrite(A("zdir/inner.c"), "");
  HostWrite(A("zdir/Alpha"), "");
  EXPECT_EQ(FindAll("A:\\*.*", dos::kDirectory), (Names{"A.TXT", "B.TXT", "ZDIR"}));
  EXPECT_EQ(FindAll("A:\\*.*", 0), (Names{"A.TXT", "B.TXT"}));
  EXPECT_EQ(FindAll("A:\\ZDIR\\*.*", dos::kDirectory), (Names{".", "..", "ALPHA", "INNER.C"}));
  EXPECT_EQ(FindAll("A:\\ZDIR\\*.*", 0), (Names{"ALPHA", "INNER.C"}));
  EXPECT_EQ(FindAll("A:\\ZDIR\\*.*", dos::kDirectory), FindAll("a:/zdir/*.*", dos::kDirectory));
}

TEST_F(DosFind, PatternsMatchNameAndExtensionApart) {
  for (const char* n : {"README", "README.TXT", "AB.TXT", "A.TXT", "ABC.TXT", "AB.DOC"}) HostWrite(A(n), "");
  struct Case {
    const char* pattern;
    Names names;
  };
  const Case cases[] = {
      {"*", {"README"}},
      {"*.TXT", {"A.TXT", "AB.TXT", "ABC.TXT", "README.TXT"}},
      {"A?.*", {"A.TXT", "AB.DOC", "AB.TXT"}},
      {"a*.t?t", {"A.TXT", "AB.TXT", "ABC.TXT"}},
      {"README.*", {"README", "README.TXT"}},
      {"ab.doc", {"AB.DOC"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(std::string("A:\\") + c.pattern, 0), c.names) << c.pattern;
}

TEST_F(DosFind, FindDataCarriesAttributeTimeDateAndSize) {
  clock::SetNow(dostest::MachineUs(2000, 1, 1, 13, 5, 9));
  ASSERT_EQ(DosWriteFile("A:\\SIZED.BIN", std::string(1234, 'x')), dos::kOk);
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  ASSERT_EQ(dos::FindFirst("A:\\SIZED.BIN", 0), dos::kOk);
  EXPECT_EQ(dta[dos::kFindAttr], dos::kArchive);
  EXPECT_EQ(dta[dos::kFindTime] | dta[dos::kFindTime + 1] << 8, (13 << 11) | (5 << 5) | 4);
  EXPECT_EQ(dta[dos::kFindDate] | dta[dos::kFindDate + 1] << 8, (20 << 9) | (1 << 5) | 1);
  uint32_t size = 0;
  std::memcpy(&size, dta + dos::kFindSize, 4);
  EXPECT_EQ(size, 1234u);
  EXPECT_STREQ(reinterpret_cast<char*>(dta + dos::kFindName), "SIZED.BIN");
}

// An entry's kept attributes serve again only while its stat shows the same ctime: what
// another process changes (the contents, the time, the attributes) shows in the next find,
// with the size and time of the entry's own stat.
TEST_F(DosFind, FindsSeeWhatAnotherProcessChanged) {
  for (const char* n : {"WRITTEN", "TOUCHED", "MARKED"}) HostWrite(A(n), "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // so that the ctimes are settled and kept
  struct Seen {
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    bool operator==(const Seen&) const = default;
  };
  auto find = [](const char* path) {
    uint8_t dta[dos::kFindDataSize];
    dos::SetDta(dta, sizeof dta);
    Seen seen{0xFF, 0, 0, 0};
    if (dos::FindFirst(path, dos::kHidden | dos::kSystem) != dos::kOk) return seen;
    seen.attributes = dta[dos::kFindAttr];
    seen.time = static_cast<uint16_t>(dta[dos::kFindTime] | dta[dos::kFindTime + 1] << 8);
    seen.date = static_cast<uint16_t>(dta[dos::kFindDate] | dta[dos::kFindDate + 1] << 8);
    std::memcpy(&seen.size, dta + dos::kFindSize, 4);
    return seen;
  };
  const Seen written = find("A:\\WRITTEN"), touched = find("A:\\TOUCHED"), marked = find("A:\\MARKED");
  EXPECT_EQ(marked.attributes, dos::kArchive);
  EXPECT_EQ(find("A:\\MARKED"), marked);

  constexpr uint16_t kTime = (9 << 11) | (30 << 5), kDate = (12 << 9) | (6 << 5) | 15;  // 1992-06-15 09:30
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::ofstream(A("WRITTEN"), std::ios::app) << "three";
    uint16_t h = 0;
    bool ok = dos::Open("A:\\TOUCHED", dos::kOpenRead, &h) == dos::kOk && dos::SetFileTime(h, kTime, kDate) == dos::kOk;
    dos::Close(h);
    ok = ok && dos::SetAttributes("A:\\MARKED", dos::kHidden) == dos::kOk;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(find("A:\\WRITTEN").size, written.size + 5);
  const Seen now_touched = find("A:\\TOUCHED");
  EXPECT_EQ(now_touched.time, kTime);
  EXPECT_EQ(now_touched.date, kDate);
  EXPECT_EQ(now_touched.attributes, touched.attributes);
  EXPECT_EQ(find("A:\\MARKED").attributes, dos::kHidden);
}

// The entries of a find are those of the moment of find first.
TEST_F(DosFind, SnapshotSurvivesDeletionsAndCreations) {
  for (const char* n : {"A1", "A2", "A3", "A4", "A5"}) HostWrite(A(n), "");
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  Names seen;
  ASSERT_EQ(dos::FindFirst("A:\\A*", 0), dos::kOk);
  seen.emplace_back(reinterpret_cast<char*>(dta + dos::kFindName));
  for (const char* n : {"A2", "A3", "A4", "A5"}) ASSERT_EQ(dos::Delete(std::string("A:\\") + n), dos::kOk);
  HostWrite(A("A0"), "");
  dos::Error e;
  while ((e = dos::FindNext()) == dos::kOk) seen.emplace_back(reinterpret_cast<char*>(dta + dos::kFindName));
  EXPECT_EQ(e, dos::kNoMoreFiles);
  EXPECT_EQ(seen, (Names{"A1", "A2", "A3", "A4", "A5"}));
  EXPECT_EQ(dos::FindNext(), dos::kNoMoreFiles);
  EXPECT_EQ(FindAll("A:\\A*", 0), (Names{"A0", "A1"}));
}

// A delete keeps the directory's listing without reading it again; what the next find sees is
// what a fresh read gives (the names that two host names share included), and a change made
// by another process in between is still seen.
TEST_F(DosFind, DeletesGiveWhatAFreshReadWouldAndAnOutsideChangeStillShows) {
  for (const char* n : {"readme.txt", "README.TXT", "B.TXT", "C.TXT"}) HostWrite(A(n), n);
  const Names before = FindAll("A:\\*.*", 0);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(before[0], "B.TXT");
  ASSERT_EQ(before[2], "README.TXT");
  const std::string alias = before[3];  // the other host name of README.TXT
  ASSERT_NE(alias.find('~'), std::string::npos);
  ASSERT_EQ(dos::Delete("A:\\B.TXT"), dos::kOk);
  EXPECT_EQ(FindAll("A:\\*.*", 0), (Names{"C.TXT", "README.TXT", alias}));
  // Another process's change makes the next look read the directory afresh: the same names.
  HostWrite(A("D.TXT"), "");
  std::filesystem::remove(A("D.TXT"));
  EXPECT_EQ(FindAll("A:\\*.*", 0), (Names{"C.TXT", "README.TXT", alias}));
  // The plain name's holder goes; the other keeps its alias, as it would after a fresh read.
  ASSERT_EQ(dos::Delete("A:\\README.TXT"), dos::kOk);
  HostWrite(A("E.TXT"), "");
  EXPECT_EQ(FindAll("A:\\*.*", 0), (Names{"C.TXT", "E.TXT", alias}));
}

// Each find data area carries its own search, as a recursive walk needs.
TEST_F(DosFind, SearchesInTheirOwnAreasGoOnSideBySide) {
  HostWrite(A("D1/X1"), "");
  HostWrite(A("D1/X2"), "");
  HostWrite(A("D2/Y1"), "");
  uint8_t outer[dos::kFindDataSize], inner[dos::kFindDataSize];
  Names walk;
  dos::SetDta(outer, sizeof outer);
  for (dos::Error e = dos::FindFirst("A:\\*.*", dos::kDirectory); e == dos::kOk; e = dos::FindNext()) {
    const std::string dir = reinterpret_cast<char*>(outer + dos::kFindName);
    dos::SetDta(inner, sizeof inner);
    for (dos::Error f = dos::FindFirst("A:\\" + dir + "\\*.*", 0); f == dos::kOk; f = dos::FindNext())
      walk.push_back(dir + "\\" + reinterpret_cast<char*>(inner + dos::kFindName));
    dos::SetDta(outer, sizeof outer);
  }
  EXPECT_EQ(walk, (Names{"D1\\X1", "D1\\X2", "D2\\Y1"}));
}

TEST_F(DosFind, ManyOpenSearchesGiveUpTheOldest) {
  HostWrite(A("F1"), "");
  HostWrite(A("F2"), "");
  std::vector<std::array<uint8_t, dos::kFindDataSize>> areas(65);
  for (auto& a : areas) {
    dos::SetDta(a.data(), a.size());
    ASSERT_EQ(dos::FindFirst("A:\\F*", 0), dos::kOk);
  }
  dos::SetDta(areas[0].data(), areas[0].size());
  EXPECT_EQ(dos::FindNext(), dos::kNoMoreFiles);
  dos::SetDta(areas[1].data(), areas[1].size());
  EXPECT_EQ(dos::FindNext(), dos::kOk);
  EXPECT_STREQ(reinterpret_cast<char*>(areas[1].data() + dos::kFindName), "F2");
}

// Searches that ran to their end free their slots, so a walk keeps its place however many
// searches begin and end inside it; among live ones the least recently used gives way.
TEST_F(DosFind, EndedSearchesGiveWayBeforeLiveOnes) {
  for (const char* n : {"F1", "F2", "F3"}) HostWrite(A(n), "");
  uint8_t walk[dos::kFindDataSize];
  dos::SetDta(walk, sizeof walk);
  ASSERT_EQ(dos::FindFirst("A:\\F*", 0), dos::kOk);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(FindAll("A:\\F*", 0).size(), 3u);
  dos::SetDta(walk, sizeof walk);
  ASSERT_EQ(dos::FindNext(), dos::kOk);
  EXPECT_STREQ(reinterpret_cast<char*>(walk + dos::kFindName), "F2");

  std::vector<std::array<uint8_t, dos::kFindDataSize>> areas(64);
  for (auto& a : areas) {
    dos::SetDta(a.data(), a.size());
    ASSERT_EQ(dos::FindFirst("A:\\F*", 0), dos::kOk);
  }
  // All 64 slots are live (walk's was taken over by the oldest of them); area 0 is used again,
  // so a new search replaces area 1's.
  dos::SetDta(areas[0].data(), areas[0].size());
  ASSERT_EQ(dos::FindNext(), dos::kOk);
  uint8_t newest[dos::kFindDataSize];
  dos::SetDta(newest, sizeof newest);
  ASSERT_EQ(dos::FindFirst("A:\\F*", 0), dos::kOk);
  dos::SetDta(areas[1].data(), areas[1].size());
  EXPECT_EQ(dos::FindNext(), dos::kNoMoreFiles);
  dos::SetDta(areas[0].data(), areas[0].size());
  EXPECT_EQ(dos::FindNext(), dos::kOk);
  EXPECT_STREQ(reinterpret_cast<char*>(areas[0].data() + dos::kFindName), "F3");
}

TEST_F(DosFind, FindErrors) {
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  EXPECT_EQ(dos::FindFirst("A:\\NODIR\\*.*", 0), dos::kPathNotFound);
  EXPECT_EQ(dos::FindFirst("A:\\*.XYZ", 0), dos::kNoMoreFiles);
  EXPECT_EQ(dos::FindFirst("Q:\\*.*", 0), dos::kInvalidDrive);
  EXPECT_EQ(dos::FindFirst("A:\\*.*", dos::kVolume), dos::kNoMoreFiles);  // no volume labels
  std::memset(dta, 0xEE, sizeof dta);  // a find data area that no find first filled
  EXPECT_EQ(dos::FindNext(), dos::kNoMoreFiles);
  uint8_t small[20];
  dos::SetDta(small, sizeof small);
  EXPECT_EQ(dos::FindFirst("A:\\*.*", 0), dos::kInvalidData);
}

TEST_F(DosFind, ParseFileNameFillsAnFcb) {
  struct Case {
    const char* text;
    uint8_t options;
    uint8_t answer;
    uint8_t drive;
    const char* name;  // 11 bytes
    size_t used;
  };
  const Case cases[] = {
      {"foo.txt", 0, 0, 0, "FOO     TXT", 7},
      {"  b:*.c rest", 0, 1, 2, "????????C  ", 7},
      {"z:x", 0, 0xFF, 26, "X          ", 3},
      {"x.", 0, 0, 0, "X          ", 2},
      {";file", 1, 0, 0, "FILE       ", 5},
      {"abcdefghij.klmno", 0, 0, 0, "ABCDEFGHKLM", 16},
      {"\x95\x5c.txt", 0, 0, 0, "\x95\x5c      TXT", 6},
      {"a?c", 0, 1, 0, "A?C        ", 3},
      {"noext", 8, 0, 0, "NOEXT   OLD", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint8_t fcb[dos::kFcbSize];
    std::memset(fcb, 0, sizeof fcb);
    std::memcpy(fcb + dos::kFcbExt, "OLD", 3);
    size_t used = 0;
    EXPECT_EQ(dos::ParseFileName(c.text, c.options, fcb, &used), c.answer);
    EXPECT_EQ(fcb[dos::kFcbDrive], c.drive);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fcb + dos::kFcbName), 11), c.name);
    EXPECT_EQ(used, c.used);
  }
}

// The file service's rename of an entry of the current directory: parse the old name into an
// extended FCB with attribute 1Fh, find it into the same area, lay the new name at 18h, rename.
uint8_t FcbRenameLikeTheFileService(const char* old_name, const char* new_name) {
  static uint8_t area[64];
  std::memset(area, 0, sizeof area);
  dos::SetDta(area, sizeof area);
  size_t used = 0;
  dos::ParseFileName(old_name, 0, *reinterpret_cast<uint8_t(*)[dos::kFcbSize]>(area + 7), &used);
  area[0] = 0xFF;
  area[6] = 0x1F;
  if (dos::FcbFindFirst(area, sizeof area) != 0) return 0xFF;
  std::memset(area + 0x18, ' ', 11);
  const char* dot = std::strchr(new_name, '.');
  const size_t base = dot ? static_cast<size_t>(dot - new_name) : std::strlen(new_name);
  std::memcpy(area + 0x18, new_name, base);
  if (dot) std::memcpy(area + 0x18 + 8, dot + 1, std::strlen(dot + 1));
  return dos::FcbRename(area, sizeof area);
}

TEST_F(DosFind, FcbRenameRenamesFilesAndDirectoriesNeverOverATarget) {
  HostWrite(A("olddir/in.txt"), "in");
  HostWrite(A("abc.txt"), "abc");
  HostWrite(A("TAKEN.TXT"), "taken");
  HostWrite(A("hid.txt"), "hidden");
  ASSERT_EQ(dos::SetAttributes("A:\\HID.TXT", dos::kHidden), dos::kOk);
  EXPECT_EQ(FcbRenameLikeTheFileService("OLDDIR", "NEWDIR"), 0);
  EXPECT_EQ(HostRead(A("NEWDIR/in.txt")), "in");
  EXPECT_EQ(FcbRenameLikeTheFileService("ABC.TXT", "TAKEN.TXT"), 0xFF);
  EXPECT_EQ(HostRead(A("abc.txt")), "abc");
  EXPECT_EQ(HostRead(A("TAKEN.TXT")), "taken");
  EXPECT_EQ(FcbRenameLikeTheFileService("HID.TXT", "SEEN.TXT"), 0);
  EXPECT_EQ(HostRead(A("SEEN.TXT")), "hidden");
  // '?' in the new name keeps the old character.
  EXPECT_EQ(FcbRenameLikeTheFileService("ABC.TXT", "X??.DOC"), 0);
  EXPECT_EQ(HostRead(A("XBC.DOC")), "abc");
  for (const char* bad : {"A B.TXT", "A*.TXT", "", ".TXT"})
    EXPECT_EQ(FcbRenameLikeTheFileService("XBC.DOC", bad), 0xFF) << bad;
  EXPECT_EQ(FcbRenameLikeTheFileService("NONE.TXT", "X.TXT"), 0xFF);
  EXPECT_EQ(HostRead(A("XBC.DOC")), "abc");
  // In a subdirectory, as the current directory of its drive.
  ASSERT_EQ(dos::ChangeDir("A:\\NEWDIR"), dos::kOk);
  EXPECT_EQ(FcbRenameLikeTheFileService("IN.TXT", "OUT.TXT"), 0);
  EXPECT_EQ(HostRead(A("NEWDIR/OUT.TXT")), "in");
}

TEST_F(DosFind, FcbFindFirstFollowsTheAttributeByte) {
  HostWrite(A("SUB/X"), "");
  uint8_t fcb[dos::kXfcbSize] = {};
  uint8_t out[64];
  dos::SetDta(out, sizeof out);
  std::memset(fcb + dos::kXfcbFcb + dos::kFcbName, ' ', 11);
  std::memcpy(fcb + dos::kXfcbFcb + dos::kFcbName, "SUB", 3);
  // A normal FCB finds no directory.
  EXPECT_EQ(dos::FcbFindFirst(fcb + dos::kXfcbFcb, dos::kFcbSize), 0xFF);
  fcb[dos::kXfcbFlag] = 0xFF;
  fcb[dos::kXfcbAttr] = dos::kDirectory;
  ASSERT_EQ(dos::FcbFindFirst(fcb, sizeof fcb), 0);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[dos::kXfcbFcb + dos::kFcbDrive], 1);  // A:
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 8), 11), "SUB        ");
  EXPECT_EQ(out[8 + dos::kDirEntryAttr], dos::kDirectory);
}

}  // namespace
