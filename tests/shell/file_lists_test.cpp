// The file lists: items, selection bytes, the nine sort orders, and ~FOLDER.SWP across a
// program launch.
#include "shell/file_lists.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/folder_reading.h"
#include "shell/link_table.h"
#include "tests/shell/file_lists_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The fields that the sort orders compare. There is no date, so it stays zero in every record and
// cannot decide an order by time.
struct Entry {
  const char* name;
  uint8_t attribute;
  uint16_t time;
  uint32_t size;
};

// Builds the record a DOS find would leave, low byte first: a size of 30 becomes 1E 00 00 00.
std::array<uint8_t, dos::kFindDataSize> FindRecord(const Entry& e) {
  std::array<uint8_t, dos::kFindDataSize> r{};
  r[dos::kFindAttr] = e.attribute;
  r[dos::kFindTime] = static_cast<uint8_t>(e.time & 0xFF);
  r[dos::kFindTime + 1] = static_cast<uint8_t>(e.time >> 8);
  for (int i = 0; i < 4; ++i) r[dos::kFindSize + i] = static_cast<uint8_t>(e.size >> (8 * i));
  // Twelve characters hold a full 8.3 name with its dot. The array starts zeroed, so the
  // terminator is there even when strncpy copies all twelve.
  std::strncpy(reinterpret_cast<char*>(r.data() + dos::kFindName), e.name, 12);
  return r;
}

class FileLists : public StartedFileLists {
 protected:
  // A completed list of the entries in this order, each selected by its position (1, 2, ...).
  static int BuildList(const std::vector<Entry>& entries) {
    // The order matters: the selection block is sized from l.count, so the items go in first. The
    // block stays locked behind selection_data, and in_use is set last, when items and marks are
    // both in place. Marks of 128 and above would read back negative through GetItemSelected, so
    // keep test lists shorter than that.
    const int list = TakeFreeFileList();
    FileList& l = *GetFileList(list);
    for (const Entry& e : entries) EXPECT_EQ(AddFileItem(list, FindRecord(e).data(), "", "", kItemFromRead), 0);
    l.selection = AllocHandle(static_cast<uint16_t>(l.count), 0);
    l.selection_data = LockHandle(l.selection);
    for (int n = 0; n < l.count; ++n) l.selection_data[n] = static_cast<uint8_t>(n + 1);
    l.in_use = 1;
    return list;
  }
  // The names and, after a slash, the selection bytes that travelled with them.
  static Strings Sorted(const std::vector<Entry>& entries, int order) {
    const int list = BuildList(entries);
    // Names and marks are read back separately and joined by index, so a sort that moved items but
    // not their selection bytes would show wrong numbers. Freeing the list at the end lets the
    // next call take a slot again.
    SortFileList(list, order);
    Strings out = Names(list);
    for (int n = 0; n < static_cast<int>(out.size()); ++n) out[n] += "/" + std::to_string(GetItemSelected(list, n));
    FreeFileList(list);
    return out;
  }
};

TEST_F(FileLists, SortOrdersKeepAttributesGroupedAndDotDotFirst) {
  const std::vector<Entry> dir = {{"..", 0x10, 0, 0}, {"BOOK.TXT", 0x20, 0, 0}, {"ARCH", 0x10, 0, 0}, {"MEMO.DOC", 0x20, 0, 0}};
  // The number after the slash is the position before the sort: ARCH/3 was third. Attribute 0x10
  // comes before 0x20, and names rise within each group.
  EXPECT_EQ(Sorted(dir, 0), (Strings{"../1", "ARCH/3", "BOOK.TXT/2", "MEMO.DOC/4"}));
  // The descending order turns only the names within a group: MEMO.DOC now precedes BOOK.TXT, but
  // ARCH stays ahead of both and ".." stays first.
  EXPECT_EQ(Sorted(dir, 1), (Strings{"../1", "ARCH/3", "MEMO.DOC/4", "BOOK.TXT/2"}));
  // Orders 8 and -1 leave the list as it was built, so even the attribute grouping is not applied.
  EXPECT_EQ(Sorted(dir, 8), (Strings{"../1", "BOOK.TXT/2", "ARCH/3", "MEMO.DOC/4"}));
  EXPECT_EQ(Sorted(dir, -1), (Strings{"../1", "BOOK.TXT/2", "ARCH/3", "MEMO.DOC/4"}));

  const std::vector<Entry> ext = {{"NOTE.DOC", 0x20, 0, 0}, {"MEMO.DOC", 0x20, 0, 0}, {"README", 0x20, 0, 0}};
  // By extension, README has none and comes first. The two DOC files come out as MEMO, NOTE, the
  // reverse of how they went in.
  EXPECT_EQ(Sorted(ext, 2), (Strings{"README/3", "MEMO.DOC/2", "NOTE.DOC/1"}));
  EXPECT_EQ(Sorted(ext, 3), (Strings{"NOTE.DOC/1", "MEMO.DOC/2", "README/3"}));

  // Not stable: an exchange moves B behind A although their times are equal.
  const std::vector<Entry> times = {{"B", 0x20, 2, 30}, {"A", 0x20, 2, 10}, {"C", 0x20, 1, 20}};
  // C has the lowest time and changes places with B at the front: B, A, C becomes C, A, B.
  EXPECT_EQ(Sorted(times, 4), (Strings{"C/3", "A/2", "B/1"}));
  // Descending, the times already stand as 2, 2, 1, so nothing is exchanged and B keeps its place
  // before A.
  EXPECT_EQ(Sorted(times, 5), (Strings{"B/1", "A/2", "C/3"}));
  // Orders 6 and 7 go by size: 10, 20, 30 is A, C, B, and the reverse is B, C, A.
  EXPECT_EQ(Sorted(times, 6), (Strings{"A/2", "C/3", "B/1"}));
  EXPECT_EQ(Sorted(times, 7), (Strings{"B/1", "C/3", "A/2"}));

  // Plain files before directories before archived files; a Shift-JIS name after ASCII.
  const std::vector<Entry> mixed = {{"\x83\x41.TXT", 0x20, 0, 0}, {"Z.TXT", 0x20, 0, 0}, {"DIR", 0x10, 0, 0},
                                    {"OLD", 0x00, 0, 0}};
  // The groups follow the attribute's value: 0x00, 0x10, 0x20. The lead byte 0x83 has to compare
  // as unsigned; as a signed char it would be negative and put the Shift-JIS name before Z.TXT.
  EXPECT_EQ(Sorted(mixed, 0), (Strings{"OLD/4", "DIR/3", "Z.TXT/2", "\x83\x41.TXT/1"}));
}

TEST_F(FileLists, SortShowsTheWaitCursorAlsoWhenItKeepsTheOrder) {
  const int list = BuildList({{"B", 0x20, 0, 0}, {"A", 0x20, 0, 0}});
  cursorlog::g_events.clear();
  SortFileList(list, 8);
  // Order 8 compares nothing, so no tick comes and the first shape stays from draw to erase. Both
  // icons are loaded beforehand all the same.
  EXPECT_EQ(cursorlog::g_events, (Strings{"load A:\\ICONS\\WAIT01.ICO", "load A:\\ICONS\\WAIT02.ICO", "shape 1", "draw",
                                          "erase", "default"}));
  cursorlog::g_events.clear();
  SortFileList(list, 0);  // one comparison: the first tick changes the shape
  EXPECT_EQ(cursorlog::g_events, (Strings{"load A:\\ICONS\\WAIT01.ICO", "load A:\\ICONS\\WAIT02.ICO", "shape 1", "draw",
                                          "erase", "shape 2", "draw", "erase", "default"}));
}

TEST_F(FileLists, ItemsAnswerTheirFieldsAndSelectionBytes) {
  clock::SetNow(dostest::MachineUs(1994, 5, 3, 13, 5, 8));
  // DOS packs the time as hour, minute and half the seconds, so 13:05:08 carries a 4. The date
  // counts years from 1980, so 14 is 1994.
  MakeFile("A:\\SUB\\NOTE.TXT", std::string(1234, 'n'), dos::kArchive, (13 << 11) | (5 << 5) | 4, (14 << 9) | (5 << 5) | 3);
  int16_t count = 0;
  // The answer is the number of the list that was filled, here the first slot, and not a success
  // code. The number of items comes back through count.
  ASSERT_EQ(ReadFolderList("A:\\SUB\\*.TXT", &count), 0);
  ASSERT_EQ(count, 1);
  FileItemInfo info;
  ASSERT_EQ(GetFileItem(0, 0, &info), 0);
  EXPECT_STREQ(info.name, "NOTE.TXT");
  EXPECT_EQ(info.attribute, dos::kArchive);
  EXPECT_STREQ(info.icon_path, "A:\\ICONS\\APL.ICO");
  EXPECT_STREQ(info.date_text, "1994/05/03 13:05:08");
  EXPECT_EQ(info.size, 1234u);
  EXPECT_STREQ(info.program, "");
  EXPECT_EQ(info.time, (13 << 11) | (5 << 5) | 4);
  EXPECT_EQ(info.selection, 0);

  EXPECT_EQ(SetItemSelected(0, 0, 0x1FF), 0);
  EXPECT_EQ(GetItemSelected(0, 0), -1);  // the low byte, widened with its sign
  EXPECT_EQ(SetItemSelectionByte(0, 0, 1), 0);
  EXPECT_EQ(GetItemSelected(0, 0), 1);
  // With one item only index 0 is valid, so 1 is the first index past the end. GetItemSelected
  // answers -1 for a bad index and also for a stored 0xFF, so its answer alone cannot tell the two
  // apart.
  for (int n : {-1, 1, 1000}) {
    EXPECT_EQ(GetFileItem(0, n, &info), -1) << n;
    EXPECT_EQ(GetItemSelected(0, n), -1) << n;
    EXPECT_EQ(SetItemSelected(0, n, 1), -1) << n;
  }
  EXPECT_EQ(GetFileItem(16, 0, &info), -1);
  EXPECT_EQ(GetFileItem(-1, 0, &info), -1);
  FreeFileList(-1);
  FreeFileList(0);
  // The slot can still be reached after the free. Its in_use flag is down, and looking up an item
  // in it fails from then on.
  EXPECT_FALSE(GetFileList(0)->in_use);
  EXPECT_EQ(GetFileItem(0, 0, &info), -1);
}

TEST_F(FileLists, IconDirectoryOverItsSizeCountsAsMissing) {
  char dir[kPathSize];
  ASSERT_EQ(GetIconDir(dir, sizeof dir), 0);
  EXPECT_STREQ(dir, "A:\\ICONS\\");
  ASSERT_EQ(MakeIconPath(dir, sizeof dir, "WARN.ICO"), 0);
  EXPECT_STREQ(dir, "A:\\ICONS\\WARN.ICO");
  // The path has 3 + 61 + 1 = 65 characters, too many for the icon directory. The answer is then
  // an empty string with a return of 0, not an error.
  HostWrite(A("NAVORA.INI"), "[WORK]\r\nICONPATH=A:\\" + std::string(61, 'I') + "\\\r\n");
  // The directory is read from NAVORA.INI in InitFileLists, so the rewritten file has no effect
  // until this runs again.
  ASSERT_EQ(InitFileLists(), 0);
  ASSERT_EQ(GetIconDir(dir, sizeof dir), 0);
  EXPECT_STREQ(dir, "");
  // Here it is 3 + 59 + 1 = 63 characters, which still fits.
  HostWrite(A("NAVORA.INI"), "[WORK]\r\nICONPATH=A:\\" + std::string(59, 'I') + "\\\r\n");
  ASSERT_EQ(InitFileLists(), 0);
  ASSERT_EQ(GetIconDir(dir, sizeof dir), 0);
  EXPECT_EQ(std::strlen(dir), 63u);
}

// --- ~FOLDER.SWP ------------------------------------------------------------------------------

class FolderSwap : public FileListsTest {
 protected:
  // What a program can see of its lists: slots, items with their texts, selections, the
  // association table and the icon directory.
  static std::string Snapshot() {
    // Handles and pointers are left out, because they may differ between two processes while
    // everything in this text has to match.
    std::string s = "recent " + std::to_string(MostRecentFileList()) + "\n";
    for (int i = 0; i < kFileLists; ++i) {
      const FileList& l = *GetFileList(i);
      s += std::to_string(i) + " " + std::to_string(l.in_use) + " " + l.pattern + " " + std::to_string(l.count) + "\n";
      FileItemInfo info;
      for (int n = 0; GetFileItem(i, n, &info) == 0; ++n)
        s += std::string(" ") + info.name + "|" + info.program + "|" + info.icon_path + "|" + info.date_text + "|" +
             std::to_string(info.attribute) + "|" + std::to_string(info.size) + "|" + std::to_string(info.selection) + "\n";
    }
    uint8_t table[LinkImageSize(kLinkFileRowsInTableFile)];
    EncodeLinkTable(CurrentLinkTable(), table, kLinkFileRowsInTableFile);
    // The encoded table can contain zero bytes, so the string is built with an explicit length;
    // built from the pointer alone it would end at the first zero.
    s += std::string(reinterpret_cast<char*>(table), sizeof table);
    char dir[kPathSize];
    GetIconDir(dir, sizeof dir);
    return s + dir;
  }

  void MakeFolders() {
    HostWrite(A("DESK/F1.TXT"), "one");
    HostWrite(A("DESK/SUB/F2.BAK"), "two!");
    MakeFile("A:\\DESK\\TOOLS.PGP", "Tools\r\nTOOLS.ICO\r\nA:\\DESK\\SUB\r\n");
  }

  // The lists of a first program: three reads, a search, one list freed, selections.
  static void FillLists() {
    int16_t count = 0;
    // Each call is checked against the list number it should get: 0, 1, 2, 3. Freeing list 0
    // afterwards leaves a gap at the front, so a save that closed up the slots would be noticed.
    ASSERT_EQ(ReadFolderList("A:\\DESK\\", &count), 0);
    ASSERT_EQ(ReadFolderList("A:\\DESK\\*.*", &count), 1);
    ASSERT_EQ(ReadFolderList("A:\\DESK\\SUB\\*.*", &count), 2);
    ASSERT_EQ(SearchFolderList("A:\\*.BAK", &count), 3);
    FreeFileList(0);
    SetItemSelected(1, 1, 1);
    SetItemSelected(1, 3, 0xFF);
    SetItemSelected(3, 0, 7);
    // The editor's change to the live table travels too.
    LinkTable& t = CurrentLinkTable();
    // Eight bytes are the seven characters and the terminator. Index 2 is the third row, hence the
    // count of 3 below.
    std::memcpy(t.icons[2], "TXT.ICO", 8);
    t.icon_count = 3;
  }

  std::string SwapPath() const { return A("WORK/~FOLDER.SWP"); }
};

TEST_F(FolderSwap, ListsSelectionsAndTableComeBackInASecondProcess) {
  MakeFolders();
  const std::string expected_path = dir_ + "/expected";
  // The child plays the first program and the parent the second. The parent has not started its
  // program yet, so lists and table can reach it only through files on disk.
  const pid_t pid = fork();
  if (pid == 0) {
    StartProgram();
    FillLists();
    // A failed ASSERT inside a helper leaves only that helper, so the result is asked for here.
    // Failures in the child do not reach the parent's test result, so they travel as exit codes.
    // _exit skips the fixture's teardown, which belongs to the parent.
    if (HasFailure()) _exit(2);
    // Taken before the save, which drops the item pointers of the lists. Exit code 3 reports that
    // list 1 still had its pointer afterwards.
    HostWrite(expected_path, Snapshot());
    SaveAllStates();
    _exit(GetFileList(1)->item_data == nullptr ? 0 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(HostRead(SwapPath()).size(), kFolderSwapSize);

  StartProgram(MEM_CREATE_RESTART);
  EXPECT_NE(Snapshot(), HostRead(expected_path));  // nothing yet, the table from FOLDER.INI
  RestoreAllStates();
  EXPECT_EQ(Snapshot(), HostRead(expected_path));
  EXPECT_EQ(HostRead(SwapPath()).size(), kFolderSwapSize);  // kept
  // The restored blocks are the lists' own again.
  int16_t count = 0;
  // List 0 was free when the first program saved, so a new read takes that slot again.
  EXPECT_EQ(ReadFolderList("A:\\DESK\\", &count), 0);
  FreeFileList(1);
  EXPECT_EQ(GetFileList(1)->items, kNoHandle);
}

TEST_F(FolderSwap, DamagedSlotsStayFree) {
  StartProgram();
  MakeFolders();
  FillLists();
  ASSERT_EQ(SaveFileLists(), 0);
  const std::string good = HostRead(SwapPath());
  ASSERT_EQ(good.size(), kFolderSwapSize);
  // Byte offset of a field in the swap file: 2 bytes ahead of the slots, then 150 per slot. The
  // count of slot 2 is at 2 + 300 + 132 = 434. Within a slot the cases use 0 for in_use, 2 for the
  // pattern, 132 for the count, 134 for the item handle and 142 for the selection handle.
  const auto slot = [](int i, size_t field) { return 2 + 150 * static_cast<size_t>(i) + field; };
  const auto put16 = [](std::string& f, size_t at, uint16_t v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8);
  };

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<int> in_use;  // the slots in use after the restore
  };
  // Damage inside one slot costs only that slot, while a file that is too short restores none.
  // List 0 is missing throughout because FillLists freed it.
  const Case cases[] = {
      {"intact", [](std::string&) {}, {1, 2, 3}},
      {"cut to 6,000 bytes", [](std::string& f) { f.resize(6000); }, {}},
      {"a count of 2,000", [&](std::string& f) { put16(f, slot(1, 132), 2000); }, {2, 3}},
      {"a count one short", [&](std::string& f) { put16(f, slot(2, 132), 1); }, {1, 3}},
      {"the item block for the selection", [&](std::string& f) { f.replace(slot(3, 142), 4, f.substr(slot(3, 134), 4)); }, {1, 2}},
      {"an unterminated pattern", [&](std::string& f) { f.replace(slot(1, 2), 130, std::string(130, 'P')); }, {2, 3}},
      {"in use 2", [&](std::string& f) { put16(f, slot(2, 0), 2); }, {1, 3}},
      {"bytes past the layout", [](std::string& f) { f += "more"; }, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::string damaged = good;
    c.damage(damaged);
    HostWrite(SwapPath(), damaged);
    // The slots are overwritten, not freed: the handles in the file still refer to the blocks in
    // memory, and freeing those would leave nothing to restore.
    for (int i = 0; i < kFileLists; ++i) *GetFileList(i) = FileList{0, {}, 0, kNoHandle, nullptr, kNoHandle, nullptr};
    RestoreFileLists();
    std::vector<int> in_use;
    for (int i = 0; i < kFileLists; ++i)
      if (GetFileList(i)->in_use) in_use.push_back(i);
    EXPECT_EQ(in_use, c.in_use) << c.what;
    for (int i : in_use) {
      const FileList& l = *GetFileList(i);
      // Any restored list with items needs both blocks locked, because its data is reached through
      // these two pointers.
      EXPECT_TRUE(l.count == 0 || (l.item_data && l.selection_data)) << c.what;
    }
    // Unlocked again for the next case, as a launch would leave them.
    for (int i : in_use) {
      UnlockHandle(GetFileList(i)->items);
      UnlockHandle(GetFileList(i)->selection);
    }
  }
  EXPECT_EQ(std::string(GetFileList(1)->pattern), "A:\\DESK\\*.*");
}

}  // namespace
