// The browser's text routines: the index of files of every kind of line end, a block's lines,
// display rows with their tabs and cuts, the visible part of a row and the wildcard match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/sjis.h"
#include "tests/platform/dos_fixture.h"
#include "tools/browser_text.h"

namespace {

// The last line gets its end too, so 200 lines of 30 characters with CR LF come to 200 x 32 =
// 6,400 bytes, the final offset expected below.
std::string Lines(int count, const std::string& line, const std::string& end) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + end;
  return out;
}

class BrowserIndexTest : public dostest::DosTest {
 protected:
  // The bytes are written from the host, past the routines under test, and opened as binary so
  // that CR, LF, 00h and 1Ah stay in the file as given. Each call writes the same T.TXT again, so
  // a test closes its stream before opening the next.
  crt::Stream Open(const std::string& bytes) {
    HostWrite(A("T.TXT"), bytes);
    return crt::Open("A:\\T.TXT", "rb");
  }
};

TEST_F(BrowserIndexTest, BlocksEndAfterTheirLastWholeLineAtRawOffsets) {
  const std::string thirty(30, 'x');
  const struct {
    const char* name;
    std::string bytes;
    // ends holds the raw file offset just past each block, and lines the running count of lines up
    // to that point, not the block's own. With LF only, 99 lines of 31 bytes end at 3,069 and 198
    // lines at 6,138. A line cut by a block's end counts once in each block.
    int16_t count;
    std::vector<int32_t> ends, lines;  // the first blocks
  } cases[] = {
      // 99 lines of 31 delivered bytes fit in 3,072; each line is 32 bytes in the file.
      {"CR LF", Lines(200, thirty, "\r\n"), 3, {3168, 6336, 6400}, {99, 198, 200}},
      {"LF only", Lines(200, thirty, "\n"), 3, {3069, 6138, 6200}, {99, 198, 200}},
      {"no final line end", "abc\r\ndef", 1, {8}, {2}},
      // The first 3,072 bytes are one line; the rest of it begins block 1.
      {"a 5,000-byte line", std::string(5000, 'a') + "\r\nnext\r\n", 2, {3072, 5008}, {1, 3}},
      // The CR LF after a cut line stays together as the next block's first, empty line.
      {"3,072 bytes and a line end", std::string(3072, 'a') + "\r\nb\r\n", 2, {3072, 3077}, {1, 3}},
      // 00h is an ordinary byte; the first 1Ah ends the file.
      {"00h and 1Ah inside", std::string("a\0b\r\nc\x1A" "d\r\n", 10), 1, {6}, {2}},
      {"empty", "", 1, {0}, {0}},
      {"exactly one full block", Lines(96, std::string(31, 'y'), "\r\n"), 1, {3168}, {96}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const crt::Stream s = Open(k.bytes);
    ASSERT_NE(s, crt::Stream::kNone);
    BrowserIndex index{};
    IndexBrowserFile(s, &index);
    crt::Close(s);
    EXPECT_EQ(index.blockCount, k.count);
    // Only the listed blocks are compared, but each case lists its blocks to the last, which lets
    // the total below be taken from lines.back().
    for (size_t i = 0; i < k.ends.size(); ++i) {
      EXPECT_EQ(index.blockEnd[i], k.ends[i]) << "block " << i;
      EXPECT_EQ(index.blockLines[i], k.lines[i]) << "block " << i;
    }
    // The total is the last block's running count, so the empty file's single block of no lines
    // must give 0.
    EXPECT_EQ(TotalLines(index), k.lines.back());
  }
}

// The index holds 100 blocks. Block 99 still ends on a whole line at 100 x 3,168 bytes, and the 99
// lines after it are counted nowhere.
TEST_F(BrowserIndexTest, MoreThanAHundredFullBlocksAreCutAfterBlock99) {
  // 101 blocks of 99 lines of 30 characters.
  const crt::Stream s = Open(Lines(101 * 99, std::string(30, 'z'), "\r\n"));
  BrowserIndex index{};
  IndexBrowserFile(s, &index);
  crt::Close(s);
  EXPECT_EQ(index.blockCount, 100);
  EXPECT_EQ(index.blockEnd[99], 100 * 3168);
  EXPECT_EQ(index.blockLines[99], 9900);
}

TEST_F(BrowserIndexTest, ABlockIsLoadedAsItsLinesWithoutLineEnds) {
  // Block 0 ends before the line that does not fit; that line, longer than a block, is block
  // 1 alone, cut at its end, and its rest begins block 2.
  const crt::Stream s = Open(std::string("one\r\ntw\0o\r\n\r\nlast", 17) + std::string(5000, 'q') + "\nend");
  BrowserIndex index{};
  IndexBrowserFile(s, &index);
  ASSERT_EQ(index.blockCount, 3);
  // Reads one line more than the block holds: the load must report count - 1 lines, and the read
  // past the last one must give an empty string. The lines are copied into strings because the
  // block's buffer ends with the call.
  const auto lines_of = [&](int b, int count) {
    char block[kBrowserBlockSize];
    EXPECT_EQ(LoadBrowserBlock(s, index, b, block), count - 1) << "block " << b;
    size_t at = 0;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.emplace_back(NextBlockLine(block, &at));
    return lines;
  };
  // The 00h inside the second line arrives as a blank, while the third line is truly empty. Only
  // the fourth string is the read past the end.
  EXPECT_EQ(lines_of(0, 4), (std::vector<std::string>{"one", "tw o", "", ""}));
  // The long line has 5,004 characters. Its first 3,072, "last" and 3,068 of the q's, fill block
  // 1, leaving 1,932 for block 2.
  EXPECT_EQ(lines_of(1, 2), (std::vector<std::string>{"last" + std::string(3068, 'q'), ""}));
  EXPECT_EQ(lines_of(2, 3), (std::vector<std::string>{std::string(5000 - 3068, 'q'), "end", ""}));
  crt::Close(s);
  char block[kBrowserBlockSize];
  // A stream that is not open gives -1, which stays distinct from a block of 0 lines.
  EXPECT_EQ(LoadBrowserBlock(crt::Stream::kNone, index, 0, block), -1);
}

// A tab fills up to the next multiple of its width, but never past column 159. From column 156,
// widths 4 and 16 both aim at 160, so three blanks fit and the Y is lost; width 1 adds one blank
// and keeps it.
TEST(BrowserRow, TabsBlanksAndTheCutAt159Columns) {
  const std::string x156(156, 'x');
  const struct {
    const char* name;
    std::string line;
    int tab;
    std::string row;
  } cases[] = {
      {"width 4 from column 0", "\tA", 4, "    A"},
      {"width 4 after a character", "a\tb", 4, "a   b"},
      {"width 1", "a\t\tb", 1, "a  b"},
      {"width 1 near column 157", x156 + "\tY", 1, x156 + " Y"},
      {"width 4 near column 157", x156 + "\tY", 4, x156 + "   "},
      {"width 16 near column 157", x156 + "\tY", 16, x156 + "   "},
      {"a long line is cut", std::string(200, 'c'), 4, std::string(159, 'c')},
      {"a kanji across column 159 is left out", std::string(158, 'k') + "漢"_sj, 4, std::string(158, 'k')},
      {"a kanji ending at column 159 stays", std::string(157, 'k') + "漢"_sj, 4, std::string(157, 'k') + "漢"_sj},
  };
  for (const auto& k : cases) {
    char row[kBrowserRowSize];
    // The answer is the row's length in bytes, equal to its columns because a kanji takes two of
    // each.
    EXPECT_EQ(FormatBrowserLine(k.line, k.tab, row), static_cast<int>(k.row.size())) << k.name;
    EXPECT_EQ(std::string(row), k.row) << k.name;
  }
}

// c is the first column shown and m the width. A kanji split by either edge becomes one blank, so
// later characters keep their columns: from column 3 the kanji's second half gives " " and then
// "c".
TEST(BrowserRow, TheVisiblePartNeverShowsHalfACharacter) {
  const std::string kanji = std::string("ab") + "漢"_sj + "c";  // the kanji at columns 2 and 3
  const struct {
    const char* name;
    std::string row;
    int c, m;
    // The number of columns copied. A row ending exactly at the offset gives 0 and one ending
    // before it -1, with empty text in both.
    int answer;
    std::string out;
  } cases[] = {
      {"from an offset", "abcdef", 2, 3, 3, "cde"},
      {"a kanji at the window's edge", kanji, 0, 3, 3, "ab "},
      {"a kanji inside the window", kanji, 0, 4, 4, kanji.substr(0, 4)},
      {"a kanji at the offset", kanji, 3, 5, 2, " c"},
      {"the row ends at the offset", "abc", 3, 5, 0, ""},
      {"the row ends before the offset", "abc", 5, 5, -1, ""},
  };
  for (const auto& k : cases) {
    char out[kBrowserRowSize + 1];
    EXPECT_EQ(CopyVisibleText(out, k.row.c_str(), k.c, k.m), k.answer) << k.name;
    EXPECT_EQ(std::string(out), k.out) << k.name;
  }
}

TEST(BrowserSearch, WildcardsMatchWholeCharactersAndBacktrack) {
  // A pattern scanned byte by byte would take this second byte for an escape, so characters must
  // be read whole.
  const std::string so = "ソ"_sj;  // 83 5C: its second byte is "\"
  const struct {
    const char* name;
    std::string text, pattern;
    // Mode 0 tries each character from start onwards, mode 1 only start itself. A start on a
    // kanji's second byte therefore moves on to the next character in mode 0 and fails in mode 1.
    int mode, start;
    // Column and length count bytes, so "a?c" over a kanji is 4 long. Column -1 means no match.
    WildcardMatch match;
  } cases[] = {
      {"a star takes as much as it needs", "class", "*ss", 0, 0, {0, 5}},
      {"a star may take nothing", "abb", "a*bb", 0, 0, {0, 3}},
      {"the first start that matches", "xxabcd", "ab*d", 0, 0, {2, 4}},
      {"a star at the end takes the rest", "xab12", "ab*", 0, 0, {1, 4}},
      {"an escaped star is a star", "a*b", "\\*", 0, 0, {1, 1}},
      {"an escaped star is no wildcard", "ab", "\\*", 0, 0, {-1, 0}},
      {"a question mark over a kanji", "a" + std::string("漢"_sj) + "c", "a?c", 0, 0, {0, 4}},
      {"a pattern kanji whose second byte is a backslash", "x" + so, so, 0, 0, {1, 2}},
      {"a backslash never matches a second byte", so, "\\\\", 0, 0, {-1, 0}},
      {"a single byte never matches a second byte", "ア"_sj, "\x83", 0, 0, {-1, 0}},
      {"the text ends before the pattern", "ab", "ab*c", 0, 0, {-1, 0}},
      {"stars left over at the text's end", "ab", "ab**", 0, 0, {0, 2}},
      {"anchored at the start only", "ab", "b", 1, 0, {-1, 0}},
      {"anchored at a column", "ab", "b", 1, 1, {1, 1}},
      {"unanchored from a second byte goes on to the next character", std::string("漢"_sj) + "a", "a", 0, 1, {2, 1}},
      {"anchored at a second byte fails", std::string("漢"_sj) + "a", "?", 1, 1, {-1, 0}},
      {"case matters", "ABC", "b", 0, 0, {-1, 0}},
      {"the empty pattern", "abc", "", 0, 0, {-1, 0}},
  };
  for (const auto& k : cases) {
    const WildcardMatch got = FindWildcard(k.text, k.pattern, k.mode, k.start);
    EXPECT_EQ(got.column, k.match.column) << k.name;
    // Without a match only the column is checked; the length then carries no meaning here.
    if (k.match.column >= 0) {
      EXPECT_EQ(got.length, k.match.length) << k.name;
    }
  }
}

}  // namespace
