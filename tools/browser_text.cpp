#include "tools/browser_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/text_screen.h"

namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kEndOfFile = 0x1A;
// 3,072 delivered bytes are at most twice as many raw ones (CR LF), and one more shows
// whether a CR at the end is followed by its LF.
constexpr int kRawBlockMax = 2 * kBrowserBlockSize;

int ReadAt(crt::Stream file, int32_t at, uint8_t* out, int size) {
  if (file == crt::Stream::kNone || crt::Seek(file, at, crt::kSeekSet) != 0) return 0;
  return static_cast<int>(crt::Read(out, 1, static_cast<size_t>(size), file));
}

// The bytes of the character at p of text under the text screen's pairing rule.
int CharBytes(std::string_view text, size_t p) {
  return IsTextLeadByte(static_cast<uint8_t>(text[p])) && p + 1 < text.size() && text[p + 1] != 0 ? 2 : 1;
}

struct Token {
  enum Kind : uint8_t { kStar, kAny, kLiteral } kind;
  std::string_view bytes;  // of a literal
};

std::vector<Token> ParsePattern(std::string_view pattern) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '*') {
      // Several in a row count as one.
      if (tokens.empty() || tokens.back().kind != Token::kStar) tokens.push_back({Token::kStar, {}});
      ++i;
      continue;
    }
    if (c == '?') {
      tokens.push_back({Token::kAny, {}});
      ++i;
      continue;
    }
    // A "\" at the very end stands for itself.
    if (c == '\\' && i + 1 < pattern.size()) ++i;
    const int n = CharBytes(pattern, i);
    tokens.push_back({Token::kLiteral, pattern.substr(i, static_cast<size_t>(n))});
    i += static_cast<size_t>(n);
  }
  return tokens;
}

// Where the match of tokens that begins at start ends, or -1. A "*" is given one character
// more each time a later token fails; going back to the last "*" alone is enough, since
// that "*" can take up whatever an earlier one would have.
int MatchEnd(std::string_view text, const std::vector<Token>& tokens, size_t start) {
  size_t t = 0, p = start;
  size_t star = SIZE_MAX, star_p = 0;
  for (;;) {
    if (t == tokens.size()) return static_cast<int>(tokens.back().kind == Token::kStar ? text.size() : p);
    const Token& token = tokens[t];
    if (token.kind == Token::kStar) {
      star = t++;
      star_p = p;
      continue;
    }
    if (p < text.size()) {
      const auto n = static_cast<size_t>(CharBytes(text, p));
      if (token.kind == Token::kAny || text.substr(p, n) == token.bytes) {
        p += n;
        ++t;
        continue;
      }
    }
    if (star == SIZE_MAX || star_p >= text.size()) return -1;
    star_p += static_cast<size_t>(CharBytes(text, star_p));
    p = star_p;
    t = star + 1;
  }
}

}  // namespace

int32_t BlockStart(const BrowserIndex& index, int b) { return b > 0 ? index.blockEnd[b - 1] : 0; }

int32_t BlockLineCount(const BrowserIndex& index, int b) {
  return index.blockLines[b] - (b > 0 ? index.blockLines[b - 1] : 0);
}

int32_t TotalLines(const BrowserIndex& index) {
  return index.blockCount > 0 ? index.blockLines[index.blockCount - 1] : 0;
}

int32_t IndexBrowserBlock(crt::Stream file, BrowserIndex* index, int i) {
  const int32_t start = BlockStart(*index, i);
  std::array<uint8_t, kRawBlockMax + 1> raw;
  const int n = ReadAt(file, start, raw.data(), static_cast<int>(raw.size()));
  int delivered = 0, lines = 0, last_end = 0, p = 0;
  bool more = false;
  for (; p < n && raw[p] != kEndOfFile; ++p) {
    if (raw[p] == kCr && p + 1 < n && raw[p + 1] == kLf) continue;
    if (delivered == kBrowserBlockSize) {
      more = true;
      break;
    }
    ++delivered;
    if (raw[p] == kLf) {
      ++lines;
      last_end = p + 1;
    }
  }
  if (!more && p > last_end) {
    // The file's last line, without its line end.
    ++lines;
    last_end = p;
  } else if (more && lines == 0) {
    // No line end in the whole block: one line up to its end; a CR before the LF that would
    // have come next stays with that LF.
    ++lines;
    last_end = p > 0 && raw[p] == kLf && raw[p - 1] == kCr ? p - 1 : p;
  }
  index->blockEnd[i] = start + last_end;
  index->blockLines[i] = (i > 0 ? index->blockLines[i - 1] : 0) + lines;
  return more ? 1 : 0;
}

void IndexBrowserFile(crt::Stream file, BrowserIndex* index) {
  int i = 0;
  while (i < kBrowserBlocks - 1 && IndexBrowserBlock(file, index, i) == 1) ++i;
  if (i == kBrowserBlocks - 1) IndexBrowserBlock(file, index, i);
  index->blockCount = static_cast<int16_t>(i + 1);
}

int32_t LoadBrowserBlock(crt::Stream file, const BrowserIndex& index, int b, char* out) {
  if (file == crt::Stream::kNone) return -1;
  std::memset(out, 0, kBrowserBlockSize);
  const int32_t start = BlockStart(index, b);
  std::array<uint8_t, kRawBlockMax> raw;
  const int n = ReadAt(file, start, raw.data(), std::clamp(index.blockEnd[b] - start, 0, kRawBlockMax));
  // The file may have changed since it was indexed: what does not fit is left out.
  int w = 0;
  for (int r = 0; r < n && w < kBrowserBlockSize; ++r) {
    const uint8_t c = raw[r];
    if (c == kCr && r + 1 < n && raw[r + 1] == kLf) continue;
    out[w++] = c == kLf ? '\0' : c == 0 ? ' ' : static_cast<char>(c);
  }
  return BlockLineCount(index, b);
}

std::string_view NextBlockLine(const char* block, size_t* at) {
  if (*at >= kBrowserBlockSize) return {};
  const std::string_view line(block + *at, strnlen(block + *at, kBrowserBlockSize - *at));
  *at += line.size() + 1;
  return line;
}

int FormatBrowserLine(std::string_view line, int tab_width, char* out) {
  int col = 0;
  for (size_t i = 0; i < line.size() && col < kBrowserColumns;) {
    if (line[i] == '\t') {
      const int blanks = std::min(tab_width - col % tab_width, kBrowserColumns - col);
      std::memset(out + col, ' ', static_cast<size_t>(blanks));
      col += blanks;
      ++i;
      continue;
    }
    const int n = CharBytes(line, i);
    if (col + n > kBrowserColumns) break;
    std::memcpy(out + col, line.data() + i, static_cast<size_t>(n));
    col += n;
    i += static_cast<size_t>(n);
  }
  out[col] = '\0';
  return col;
}

int CopyVisibleText(char* out, const char* row, int c, int m) {
  const auto length = static_cast<int>(strnlen(row, kBrowserRowSize));
  out[0] = '\0';
  if (length <= c) return length == c ? 0 : -1;
  const std::string_view text(row, static_cast<size_t>(length));
  const int k = std::min(length - c, std::max(m, 0));
  std::memcpy(out, row + c, static_cast<size_t>(k));
  out[k] = '\0';
  // The character boundaries from the row's start decide which halves are cut.
  int p = 0;
  while (p < c) p += CharBytes(text, static_cast<size_t>(p));
  if (p > c && k > 0) out[0] = ' ';
  if (k == m && k > 0) {
    const int last = c + m - 1;
    while (p < last) p += CharBytes(text, static_cast<size_t>(p));
    if (p == last && CharBytes(text, static_cast<size_t>(p)) == 2) out[m - 1] = ' ';
  }
  return k;
}

WildcardMatch FindWildcard(std::string_view text, std::string_view pattern, int mode, int start) {
  constexpr WildcardMatch kNone{-1, 0};
  if (pattern.empty() || start < 0) return kNone;
  const std::vector<Token> tokens = ParsePattern(pattern);
  size_t p = 0;
  while (p < static_cast<size_t>(start) && p < text.size()) p += static_cast<size_t>(CharBytes(text, p));
  if (mode == kWildcardAnchored && p != static_cast<size_t>(start)) return kNone;
  for (; p < text.size(); p += static_cast<size_t>(CharBytes(text, p))) {
    const int end = MatchEnd(text, tokens, p);
    if (end >= 0) return {static_cast<int>(p), end - static_cast<int>(p)};
    if (mode == kWildcardAnchored) break;
  }
  return kNone;
}
