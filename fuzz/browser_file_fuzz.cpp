// Feeds arbitrary bytes as a file that the browser shows: its index must stay within its 100
// blocks with each block's raw bytes in order, and every line of every block must format,
// show and be searched (the first bytes also make a tab width, an offset and a pattern)
// within the display row, never splitting a double-byte character.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/text_screen.h"
#include "fuzz/core_fuzz_program.h"
#include "platform/crt.h"
#include "tools/browser_text.h"

namespace {

std::string g_file;

bool SetUp() {
  g_file = StartCoreFuzzProgram() + "/T.TXT";
  return true;
}

// The row ends on a character's end.
bool Whole(const char* row, int length) {
  int p = 0;
  while (p < length) p += TextCharBytes(row + p);
  return p == length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  const int tab = size > 0 ? data[0] % 16 + 1 : 4;
  const int offset = size > 1 ? data[1] % 170 : 0;
  const std::string pattern(reinterpret_cast<const char*>(data), std::min<size_t>(size, 6));
  WriteHostBytes(g_file, data, size);
  const crt::Stream s = crt::Open("A:\\T.TXT", "rb");
  if (s == crt::Stream::kNone) std::abort();
  BrowserIndex index{};
  IndexBrowserFile(s, &index);
  if (index.blockCount < 1 || index.blockCount > kBrowserBlocks) std::abort();
  for (int b = 0; b < index.blockCount; ++b) {
    const int32_t raw = index.blockEnd[b] - BlockStart(index, b);
    if (raw < 0 || raw > 2 * kBrowserBlockSize || index.blockEnd[b] > static_cast<int32_t>(size)) std::abort();
    if (BlockLineCount(index, b) < 0 || (b + 1 < index.blockCount && BlockLineCount(index, b) == 0)) std::abort();
    char block[kBrowserBlockSize];
    const int32_t lines = LoadBrowserBlock(s, index, b, block);
    size_t at = 0;
    for (int32_t n = 0; n < lines; ++n) {
      char row[kBrowserRowSize];
      const int length = FormatBrowserLine(NextBlockLine(block, &at), tab, row);
      if (length < 0 || length > kBrowserColumns || static_cast<int>(std::strlen(row)) != length || !Whole(row, length))
        std::abort();
      char shown[kBrowserRowSize + 1];
      const int visible = CopyVisibleText(shown, row, offset, 78);
      if (visible > 78 || (visible >= 0 && static_cast<int>(std::strlen(shown)) != visible)) std::abort();
      const WildcardMatch hit = FindWildcard(std::string_view(row, static_cast<size_t>(length)), pattern, n % 2, n % 2 ? 0 : offset);
      if (hit.column >= length || (hit.column >= 0 && hit.column + hit.length > length)) std::abort();
    }
  }
  crt::Close(s);
  return 0;
}
