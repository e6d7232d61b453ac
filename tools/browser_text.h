// The browser's text routines, apart from any window: the index of a file in blocks of at
// most 3,072 delivered bytes, a block's lines as zero-terminated strings, a line formatted
// into a display row, the visible part of a row, and the wildcard match of the search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crt.h"

inline constexpr int kBrowserBlockSize = 3072;
inline constexpr int kBrowserBlocks = 100;
// A display row holds at most 159 columns and its zero.
inline constexpr int kBrowserColumns = 159;
inline constexpr int kBrowserRowSize = kBrowserColumns + 1;
inline constexpr int kBrowserRows = 25;

// Where each block ends. The file is read in binary: a line ends at LF, a CR just before the
// LF belongs to the line end and is neither delivered nor counted, and the first 1Ah ends the
// file. A block holds at most 3,072 delivered bytes (a line end counts one); blockEnd is the
// raw offset after its last whole line, blockLines the lines from the start of the file to
// there. A block of 3,072 bytes without a line end is one line ending at the block's end.
struct BrowserIndex {
  int16_t blockCount;
  int32_t blockEnd[kBrowserBlocks];
  int32_t blockLines[kBrowserBlocks];
};

// Block i indexed after blocks 0 to i-1: 1 when more of the file follows it, else 0.
int32_t IndexBrowserBlock(crt::Stream file, BrowserIndex* index, int i);
// The whole index: as many blocks as follow one another, at most 100 (what lies past block
// 99 cannot be reached).
void IndexBrowserFile(crt::Stream file, BrowserIndex* index);

// The lines of block b and the raw offset where it starts.
int32_t BlockLineCount(const BrowserIndex& index, int b);
int32_t BlockStart(const BrowserIndex& index, int b);
// The lines of the whole file.
int32_t TotalLines(const BrowserIndex& index);

// Block b read into out (kBrowserBlockSize bytes) as its lines, each ending in a zero (a line
// that fills the block to its end has none); an embedded 00h becomes a blank. Answers the
// block's lines, or -1 when the file is not open.
int32_t LoadBrowserBlock(crt::Stream file, const BrowserIndex& index, int b, char* out);
// The line of a loaded block that begins at *at, which moves on to the next line; an empty
// text past the block's end.
std::string_view NextBlockLine(const char* block, size_t* at);

// A line as a display row (out has kBrowserRowSize bytes): a TAB becomes blanks up to the
// next multiple of tab_width (at least one), the row ends after 159 columns and a
// double-byte character that does not fit whole is left out. Answers the row's length.
int FormatBrowserLine(std::string_view line, int tab_width, char* out);

// The part of row from column c that m cells show, into out (m + 1 bytes): its length, 0
// when the row ends exactly at c and -1 when it ends before c. A first byte that is the
// second of a double-byte character, and a last cell that would hold the first byte of one,
// become blanks.
int CopyVisibleText(char* out, const char* row, int c, int m);

// FindWildcard's answer: the column of the match and the bytes it covers; column -1: none.
struct WildcardMatch {
  int column;
  int length;
};
inline constexpr int kWildcardUnanchored = 0;
inline constexpr int kWildcardAnchored = 1;

// "*" any run of characters, "?" one character, "\" makes the next character literal; a
// double-byte character is one character on both sides, and matches start on character
// boundaries only. Unanchored, the first start from column start on at which the pattern
// matches; anchored, only start itself. An empty pattern never matches.
WildcardMatch FindWildcard(std::string_view text, std::string_view pattern, int mode, int start = 0);
