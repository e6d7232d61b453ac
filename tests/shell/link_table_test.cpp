// The association table: the built-in rows, the LINK_TABLE file and what reading makes safe,
// the lookups, and upper-casing Shift-JIS names.
#include "shell/link_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"
#include "tests/shell/file_lists_fixture.h"
#include "tests/shell/link_lookup.h"

namespace {

using linktest::DirRow;
using linktest::FileRow;
using linktest::Found;

// A LINK_TABLE file: the built-in table's image with changes.
class LinkTableFile : public StartedFileLists {
 protected:
  std::string Image() {
    std::string f(kLinkTableFileSize, '\0');
    EncodeLinkTable(BuiltInLinkTable(), reinterpret_cast<uint8_t*>(f.data()), kLinkFileRowsInTableFile);
    return f;
  }
  // Low byte first; a negative count keeps its two's complement form, so -3 is stored as FDh FFh.
  static void Put16(std::string& f, size_t at, int16_t v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  // A row is 15 bytes: the zero-padded pattern in 0 to 12, the icon index at 13 and the program
  // index at 14. The pattern may have at most 12 characters to keep its terminator.
  static void PutRow(std::string& f, size_t at, const char* pattern, uint8_t icon, uint8_t program) {
    std::string row(15, '\0');
    row.replace(0, std::strlen(pattern), pattern);
    row[13] = static_cast<char>(icon);
    row[14] = static_cast<char>(program);
    f.replace(at, 15, row);
  }
  void Load(const std::string& file) {
    HostWrite(A("NAVORA/FOLDER.INI"), file);
    // Reading answers 0 for the short file as well, so this does not show that the file's table
    // was taken.
    ASSERT_EQ(ReadLinkTable(), 0);
  }
};

TEST_F(LinkTableFile, BuiltInRowsWhenNoFileIsThere) {
  EXPECT_EQ(DirRow("PROJECT"), (Found{0, "FOLDER.ICO", ""}));
  EXPECT_EQ(FileRow("README.PGP"), (Found{0, "APL.ICO", "g"}));
  EXPECT_EQ(FileRow("README.TXT"), (Found{1, "APL.ICO", ""}));
  CurrentLinkTable().dir_count = 0;
  EXPECT_EQ(DirRow("PROJECT"), (Found{-1, "", ""}));
  Load(Image().substr(0, 5000));  // short: no table
  // The count was 0 just before, so a short file brings the built-in rows back.
  EXPECT_EQ(DirRow("PROJECT"), (Found{0, "FOLDER.ICO", ""}));
}

TEST_F(LinkTableFile, RowsOfTheFileAreTriedInOrder) {
  std::string f = Image();
  Put16(f, 4, 2);
  PutRow(f, kLinkDirRowsAt, "PRO*.*", 2, 1);
  PutRow(f, kLinkDirRowsAt + 15, "*.*", 0, kNoLink);
  // Names are 13 bytes apart, so index 2 is the third name and the icon count must be 3.
  f.replace(kLinkIconsAt + 2 * 13, 8, "PROJ.ICO");
  Put16(f, 0, 3);
  f.replace(kLinkAppsAt + 13, 6, "MK.EXE");
  Put16(f, 2, 2);
  Load(f);
  // PROJECT fits both rows and the first wins; DOC fits only "*.*".
  EXPECT_EQ(DirRow("PROJECT"), (Found{0, "PROJ.ICO", "MK.EXE"}));
  EXPECT_EQ(DirRow("DOC"), (Found{1, "FOLDER.ICO", ""}));
  EXPECT_EQ(FileRow("README.PGP"), (Found{0, "APL.ICO", "g"}));
}

TEST_F(LinkTableFile, ReadingMakesTheTableSafeToIndex) {
  std::string f = Image();
  Put16(f, 0, 90);    // icon names
  Put16(f, 2, -3);    // program names
  Put16(f, 4, 70);    // directory rows
  Put16(f, 6, 1000);  // file rows
  PutRow(f, kLinkDirRowsAt, "A*.*", 200, 64);
  f.replace(kLinkIconsAt, 13, "ABCDEFGHIJKLM");  // no terminator
  Load(f);
  const LinkTable& t = CurrentLinkTable();
  // Counts are held to 0 through 64: 90 becomes 64 and -3 becomes 0.
  EXPECT_EQ(t.icon_count, 64);
  EXPECT_EQ(t.app_count, 0);
  EXPECT_EQ(t.dir_count, 64);
  EXPECT_EQ(t.file_count, 64);
  EXPECT_EQ(t.dir_rows[0].icon, kNoLink);
  EXPECT_EQ(t.dir_rows[0].program, kNoLink);
  EXPECT_STREQ(t.icons[0], "ABCDEFGHIJKL");
  // With the count cut to 64, the table still ends in the catch-all row, so a name no earlier row
  // fits finds an answer.
  EXPECT_STREQ(t.dir_rows[63].pattern, "*.*");
  EXPECT_EQ(t.dir_rows[63].icon, 0);
  EXPECT_EQ(t.dir_rows[63].program, kNoLink);
  EXPECT_STREQ(t.file_rows[62].pattern, "*.PGP");
  EXPECT_EQ(t.file_rows[62].program, 0);
  EXPECT_STREQ(t.file_rows[63].pattern, "*.*");
  EXPECT_EQ(t.file_rows[63].icon, 1);
  // A row without links still matches: the search stops at row 0 with empty names.
  EXPECT_EQ(DirRow("ANY"), (Found{0, "", ""}));
  EXPECT_EQ(DirRow("ZED"), (Found{63, "ABCDEFGHIJKL", ""}));
}

TEST(UpperCaseSjis, LettersRiseAndDoubleByteCharactersStayWhole) {
  struct Case {
    std::string text, upper;
  };
  const Case cases[] = {
      {"abツール"_sj, "ABツール"_sj},  // trails 63h "c" and 5Bh "[" stay
      {"a.b\x83", "A.B\x83"},        // a first byte before the end ends the walk
      {"\xE0\x61z", "\xE0\x61Z"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The "x" behind the terminator catches an overrun: were the zero taken as the trail byte of a
    // lone 83h, the walk would go on and raise it to "X".
    std::string buffer = c.text + '\0' + "x";
    UpperCaseSjis(buffer.data());
    EXPECT_EQ(buffer, c.upper + '\0' + "x") << c.text;
  }
}

}  // namespace
