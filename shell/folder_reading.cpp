#include "shell/folder_reading.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/file_service.h"
#include "core/path_helpers.h"
#include "platform/dos.h"
#include "shell/file_lists.h"
#include "shell/link_table.h"
#include "shell/wait_cursor.h"

namespace {

constexpr uint8_t kFindEverything = 0x37;  // read-only, hidden, system, directory, archive
constexpr char kEveryEntry[] = "*.*";

// One part walked from its start until the pattern's '*', its end or stop: '?' takes any byte.
// Then '*' takes the rest; otherwise both must stop on the same byte. Every place past a text's
// end reads as its end (0), so both walks stay inside their texts.
bool MatchPart(const char* name, size_t name_size, const char* pattern, size_t pattern_size, bool stop_at_dot) {
  size_t i = 0;
  for (;; ++i) {
    const uint8_t p = i < pattern_size ? static_cast<uint8_t>(pattern[i]) : 0;
    if (p == '*' || p == 0 || (stop_at_dot && p == '.')) break;
    if (p != '?' && (i >= name_size || p != static_cast<uint8_t>(name[i]))) return false;
  }
  const uint8_t p = i < pattern_size ? static_cast<uint8_t>(pattern[i]) : 0;
  return p == '*' || p == (i < name_size ? static_cast<uint8_t>(name[i]) : 0);
}

// The length of s up to its first zero, and the place after its first dot before that zero
// (that length when none). Names and patterns are a few bytes: plain loops beat library calls.
size_t ZeroEnd(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] != '\0') ++i;
  return i;
}
size_t AfterDot(std::string_view s) {
  size_t i = 0;
  for (; i < s.size() && s[i] != '\0'; ++i)
    if (s[i] == '.') return i + 1;
  return i;
}

// The pattern of every '+' piece of a folder text: the text after its last '\' or ':'.
std::vector<std::string> SplitPatterns(std::string_view folder_text) {
  std::vector<std::string> patterns;
  for (;;) {
    const size_t plus = folder_text.find('+');
    char pattern[kPathSize];
    GetFileNamePart(pattern, sizeof pattern, folder_text.substr(0, plus));
    patterns.emplace_back(pattern);
    if (plus == std::string_view::npos) return patterns;
    folder_text.remove_prefix(plus + 1);
  }
}

bool MatchesAny(const char* name, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (MatchWildcard(name, p) == 0) return true;
  return false;
}

const char* FoundName(const uint8_t* record) { return reinterpret_cast<const char*>(record + dos::kFindName); }
bool FoundDirectory(const uint8_t* record) { return (record[dos::kFindAttr] & dos::kDirectory) != 0; }

// The icon and program of an entry, then the entry appended.
int32_t AppendEntry(int list, const uint8_t* record, int mode) {
  char icon[kLinkNameSize], program[kLinkNameSize];
  if (FoundDirectory(record))
    LookupDirAssoc(FoundName(record), icon, program);
  else
    LookupFileAssoc(FoundName(record), icon, program);
  return AddFileItem(list, record, icon, program, mode);
}

bool ListFull(int list) { return GetFileList(list)->count >= kMaxListItems; }

// The finished list: its selection block, cleared, and the slot in use. false when memory
// runs out.
bool CompleteList(int list, int16_t* count) {
  FileList& l = *GetFileList(list);
  if (l.count > 0) {
    l.selection = AllocHandle(static_cast<uint16_t>(l.count), 0);
    l.selection_data = l.selection == kNoHandle ? nullptr : LockHandle(l.selection);
    if (!l.selection_data) return false;
    std::memset(l.selection_data, 0, static_cast<size_t>(l.count));
  }
  *count = l.count;
  l.in_use = 1;
  return true;
}

// A list that could not be finished gives back every block it got.
int32_t GiveUp(int list, int32_t answer) {
  FreeFileList(list);
  return answer;
}

// What the outermost search matches against, for the nested calls.
std::vector<std::string> g_search_patterns;

}  // namespace

WildcardName MeasureWildcardName(std::string_view name) {
  const std::string_view text = name.substr(0, ZeroEnd(name));
  return {text, AfterDot(text)};
}

// The pattern's zero ends its walks, so it is never measured apart.
int32_t MatchWildcard(const WildcardName& name, std::string_view pattern) {
  const char* n = name.text.data();
  const size_t size = name.text.size(), ne = name.extension_at;
  if (!MatchPart(n, size, pattern.data(), pattern.size(), true)) return 1;
  const size_t pe = AfterDot(pattern);
  return MatchPart(n + ne, size - ne, pattern.data() + pe, pattern.size() - pe, false) ? 0 : 1;
}

int32_t MatchWildcard(std::string_view name, std::string_view pattern) {
  return MatchWildcard(MeasureWildcardName(name), pattern);
}

int32_t ReadFolderList(const char* folder_text, int16_t* count) {
  const int list = TakeFreeFileList();
  if (list < 0) return -1;
  NoteMostRecentFileList(list);
  BeginWaitCursor(kWaitMaskRead);
  FileList& l = *GetFileList(list);
  const bool exclude = folder_text[0] == '!';
  const std::string_view body = folder_text + (exclude ? 1 : 0);
  if (CopyPath(l.pattern, sizeof l.pattern, body) != 0) {
    EndWaitCursor();
    return -1;
  }
  char dir[kPathSize];
  GetSpecDirectory(dir, sizeof dir, body);
  const bool root = std::strlen(dir) == 3;
  const std::vector<std::string> patterns = SplitPatterns(body);
  const std::string search = std::string(dir) + kEveryEntry;

  uint8_t record[dos::kFindDataSize];
  bool full = false;
  for (int32_t e = DosFindFile(search, 0, kFindEverything, record, sizeof record); e == 0;
       e = DosFindFile(search, 1, kFindEverything, record, sizeof record)) {
    TickWaitCursor();
    const char* name = FoundName(record);
    if (std::strcmp(name, ".") == 0) continue;
    // ".." stands first in every folder below a root, and never on the desktop.
    if (std::strcmp(name, "..") == 0 && (list == 0 || root)) continue;
    if (!FoundDirectory(record) && MatchesAny(name, patterns) == exclude) continue;
    // A block holds no more: the list keeps what it has.
    if ((full = ListFull(list))) break;
    if (AppendEntry(list, record, kItemFromRead) != 0) {
      EndWaitCursor();
      return GiveUp(list, -1);
    }
  }
  EndWaitCursor();
  const uint16_t error = GetDosExtendedError();
  if (!full && (error == dos::kPathNotFound || error == dos::kInvalidFunction)) return GiveUp(list, kNoSuchDirectory);
  if (!CompleteList(list, count)) return GiveUp(list, -1);
  return list;
}

int32_t SearchFolderList(const char* folder_text, int16_t* count, int32_t level) {
  if (level == -1) {
    BeginWaitCursor(kWaitMaskSearch);
    const int list = TakeFreeFileList();
    if (list < 0) {
      EndWaitCursor();
      return -1;
    }
    const std::string body = folder_text + (folder_text[0] == '!' ? 1 : 0);  // a search has no exclusions
    FileList& l = *GetFileList(list);
    g_search_patterns = SplitPatterns(body);
    const bool ok = CopyPath(l.pattern, sizeof l.pattern, body) == 0 &&
                    SearchFolderList(body.c_str(), count, list) == list && CompleteList(list, count);
    g_search_patterns.clear();
    EndWaitCursor();
    return ok ? list : GiveUp(list, -1);
  }

  const int list = level;
  FileList& l = *GetFileList(list);
  char dir[kPathSize];
  GetSpecDirectory(dir, sizeof dir, folder_text);
  const std::string search = std::string(dir) + kEveryEntry;
  uint8_t record[dos::kFindDataSize];
  for (int32_t e = DosFindFile(search, 0, kFindEverything, record, sizeof record); e == 0;
       e = DosFindFile(search, 1, kFindEverything, record, sizeof record)) {
    TickWaitCursor();
    const char* name = FoundName(record);
    if (name[0] == '.') continue;
    if (ListFull(list)) break;
    const std::string path = std::string(dir) + name;
    // A path DOS cannot name is neither listed nor searched.
    if (path.size() >= kPathSize) continue;
    if (MatchesAny(name, g_search_patterns)) {
      // The item's full path is this call's directory and its name.
      char outer[kListPatternSize];
      std::memcpy(outer, l.pattern, sizeof outer);
      CopyPath(l.pattern, sizeof l.pattern, folder_text);
      const int32_t added = AppendEntry(list, record, kItemFromSearch);
      std::memcpy(l.pattern, outer, sizeof outer);
      if (added != 0) return -1;
    }
    if (FoundDirectory(record) && path.size() + 1 < kPathSize &&
        SearchFolderList((path + "\\").c_str(), count, list) != list)
      return -1;
  }
  return list;
}
