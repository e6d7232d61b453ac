/*
 * Keeps sixteen in-memory directory or search listings, turns raw DOS find records into display
 * items, sorts them, and carries them through a work file. A reader takes a free slot, appends
 * items one at a time and marks the slot in use itself; nothing here sets that mark except a
 * restore. Items sit in one movable block per slot that stays locked while the list can be read,
 * and long texts sit in separate blocks reached through handles stored in the items. Saving writes
 * handles rather than contents and then unlocks the blocks, so item queries fail until a restore
 * locks them again. The slots, the most recent index and the icon directory are shared by all the
 * functions.
 */
#include "shell/file_lists.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/byte_order.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "shell/link_table.h"
#include "shell/wait_cursor.h"

namespace {

FileList g_lists[kFileLists];
int16_t g_most_recent = -1;
char g_icon_dir[kIconDirSize];

// Group files: the comment, the icon name and the target, each cut to its field.
constexpr size_t kGroupCommentMax = 31;
constexpr size_t kGroupTargetMax = 127;
constexpr uint8_t kFindEverything = 0x37;

// ~FOLDER.SWP: the slot rows, then the association table without its reserved blocks, then
// the icon directory.
constexpr size_t kSwapSlotsAt = 2;
// A row is in_use (2 bytes), the pattern (130), the count (2), then handle and pointer pairs of 4
// bytes each for selection and items: 2 + 130 + 2 + 8 + 8 = 150. Sixteen rows from offset 2 end at
// 2402, where the association table starts.
constexpr size_t kSwapSlotBytes = 150;
constexpr size_t kSlotPatternAt = 2, kSlotCountAt = 132, kSlotSelectionAt = 134, kSlotItemsAt = 142;
constexpr size_t kSwapLinkAt = 2402;
constexpr size_t kSwapLinkFileRows = 5034 - kSwapLinkAt;
constexpr size_t kSwapIconDirAt = 5994;
static_assert(kSwapSlotsAt + kFileLists * kSwapSlotBytes == kSwapLinkAt);
static_assert(kSwapLinkAt + LinkImageSize(kSwapLinkFileRows) == kSwapIconDirAt);
static_assert(kSwapIconDirAt + kIconDirSize == kFolderSwapSize);

// "YYYY/MM/DD hh:mm:ss" of two DOS words.
void FormatDosDateTime(uint16_t date, uint16_t time, char (&out)[kDateTextSize]) {
  // DOS packs seconds in steps of two, hence the doubling. Date 2A21h gives 21 + 1980, month 1,
  // day 1, and time 6C2Fh gives 13, 33 and 15 * 2, so the text is "2001/01/01 13:33:30".
  std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d:%02d", (date >> 9) + 1980, (date >> 5) & 0x0F,
                date & 0x1F, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

bool ValidList(int list) { return list >= 0 && list < kFileLists; }

// Fills the whole field with zeros first, so the result is terminated and has no stale bytes. The
// source is read for at most 13 bytes, so it need not be terminated, and at most 12 are kept.
void CopyName(char (&out)[kNameSize], const char* text) {
  std::memset(out, 0, sizeof out);
  const std::string_view cut = CutSjis(std::string_view(text, strnlen(text, kNameSize)), kNameSize - 1);
  std::memcpy(out, cut.data(), cut.size());
}

// Forgets the handles without freeing anything. Use DiscardList when the slot may still own
// blocks.
void ClearSlot(FileList& l) { l = FileList{0, {}, 0, kNoHandle, nullptr, kNoHandle, nullptr}; }

// Returns an unlocked block that the caller owns. An empty text still gets a one-byte block, so a
// group with an empty comment has a valid long_name handle and ItemInfo goes on treating it as a
// long-named item.
MemHandle NewTextBlock(std::string_view text) {
  const MemHandle h = AllocHandle(static_cast<uint16_t>(text.size() + 1), 0);
  if (h == kNoHandle) return kNoHandle;
  uint8_t* p = LockHandle(h);
  if (!p) {
    FreeHandle(h);
    return kNoHandle;
  }
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = 0;
  UnlockHandle(h);
  return h;
}

// A text block's text into out; "" when the block is gone.
void ReadTextBlock(MemHandle h, char* out, size_t out_size) {
  out[0] = '\0';
  // The block's size bounds the search for the terminator, so a text without one is not read past
  // its block.
  const int32_t size = GetHandleSize(h);
  const uint8_t* p = size > 0 ? LockHandle(h) : nullptr;
  if (!p) return;
  const char* text = reinterpret_cast<const char*>(p);
  const std::string_view cut = CutSjis(std::string_view(text, strnlen(text, static_cast<size_t>(size))), out_size - 1);
  std::memcpy(out, cut.data(), cut.size());
  out[cut.size()] = '\0';
  UnlockHandle(h);
}

// Needs the item block locked, because the text handles are stored inside it; with item_data null
// the loop does nothing.
void FreeItemTexts(const FileList& l) {
  for (int i = 0; l.item_data && i < l.count; ++i) {
    if (l.item_data[i].long_name != kNoHandle) FreeHandle(l.item_data[i].long_name);
    if (l.item_data[i].target != kNoHandle) FreeHandle(l.item_data[i].target);
  }
}

// Every block of the slot, whether or not its read completed, and the slot.
void DiscardList(FileList& l) {
  // The texts go first: once the item block is freed, their handles can no longer be read.
  FreeItemTexts(l);
  if (l.items != kNoHandle) {
    UnlockHandle(l.items);
    FreeHandle(l.items);
  }
  if (l.selection != kNoHandle) {
    UnlockHandle(l.selection);
    FreeHandle(l.selection);
  }
  ClearSlot(l);
}

bool HasWildcard(std::string_view text) {
  return text.find('*') != std::string_view::npos || text.find('?') != std::string_view::npos;
}

std::string SpecDirectory(const char* pattern) {
  char dir[kPathSize];
  GetSpecDirectory(dir, sizeof dir, pattern);
  return dir;
}

// The item being added stands for a group file: its three lines make it. false when a text
// block cannot be had; a file that does not open leaves an ordinary item.
bool MakeGroupItem(int list, const uint8_t* find_record) {
  // Works on the slot just past the counted items, which GrowItems has made room for and
  // AddFileItem has already reset.
  FileList& l = g_lists[list];
  FileItem& item = l.item_data[l.count];
  const std::string path = SpecDirectory(l.pattern) + item.name;
  // A path too long for the path size is treated like a file that does not open.
  const crt::Stream in = path.size() < kPathSize ? crt::Open(path, "rt") : crt::Stream::kNone;
  if (in == crt::Stream::kNone) {
    StoreItemDosInfo(list, find_record);
    return true;
  }
  std::string comment, icon, target;
  // Reading stops at the first missing line, and the remaining strings stay empty, so a short
  // group file still makes an item.
  if (ReadTextLine(in, kGroupCommentMax, &comment) && ReadTextLine(in, kNameSize - 1, &icon))
    ReadTextLine(in, kGroupTargetMax, &target);
  crt::Close(in);
  CopyName(item.icon, icon.c_str());
  // Each handle goes straight into the item, so a failure on the second block leaves the first
  // where FreeItemTexts will find it.
  item.long_name = NewTextBlock(comment);
  if (item.long_name == kNoHandle) return false;
  item.target = NewTextBlock(target);
  if (item.target == kNoHandle) return false;

  uint8_t found[dos::kFindDataSize];
  // Only the part before the first '+' is looked up; without a '+' find returns npos and substr
  // keeps the whole target.
  const std::string_view lookup = std::string_view(target).substr(0, target.find('+'));
  const bool exists = DosFindFile(lookup, 0, kFindEverything, found, sizeof found) == 0;
  // The target's own date, size and attribute are shown when it is found, otherwise those of the
  // group file.
  StoreItemDosInfo(list, exists ? found : find_record);
  // A wildcard target opens as a filtered folder; a command with arguments stays a command.
  const bool command = !exists && target.find(' ') != std::string::npos;
  // This replaces the attribute, so the group bits must be added after it.
  if (!command && HasWildcard(target)) item.attribute = dos::kDirectory;
  item.attribute |= kGroupItemBits;
  return true;
}

// The path is stored twice on purpose: long_name and target are freed separately, so they must not
// share one block. The search bits come after StoreItemDosInfo, which overwrites the attribute.
bool MakeSearchItem(int list, const uint8_t* find_record) {
  FileList& l = g_lists[list];
  FileItem& item = l.item_data[l.count];
  const std::string path = SpecDirectory(l.pattern) + item.name;
  item.long_name = NewTextBlock(path);
  if (item.long_name == kNoHandle) return false;
  item.target = NewTextBlock(path);
  if (item.target == kNoHandle) return false;
  StoreItemDosInfo(list, find_record);
  item.attribute |= kSearchItemBits;
  return true;
}

// Room for one more record at the end of the item block, locked; false when memory ran out
// (a list whose block could not be kept is gone).
bool GrowItems(FileList& l) {
  // With 56-byte items the limit is 65535 / 56 = 1170, and 1170 * 56 = 65520 still fits the 16-bit
  // size passed to ReallocHandle below.
  if (l.count >= kMaxListItems) return false;
  if (l.count == 0) {
    const MemHandle h = AllocHandle(sizeof(FileItem), 0);
    if (h == kNoHandle) return false;
    l.item_data = LockHandleAs<FileItem>(h);
    if (!l.item_data) {
      FreeHandle(h);
      return false;
    }
    l.items = h;
    return true;
  }
  // The block is unlocked so that it can move while it grows. Any FileItem pointer or reference
  // taken before this call is stale afterwards.
  UnlockHandle(l.items);
  l.item_data = nullptr;
  if (ReallocHandle(static_cast<uint16_t>((l.count + 1) * sizeof(FileItem)), l.items) != 0) {
    // Locked again only so that DiscardList can read the text handles in it and undo one lock.
    l.item_data = LockHandleAs<FileItem>(l.items);
    DiscardList(l);
    return false;
  }
  l.item_data = LockHandleAs<FileItem>(l.items);
  if (!l.item_data) {
    DiscardList(l);
    return false;
  }
  return true;
}

// Also false while the blocks are unlocked for a launch.
bool ValidItem(int list, int n) {
  return ValidList(list) && g_lists[list].item_data && n >= 0 && n < g_lists[list].count;
}

// Serves both public getters. With long_names set, an item that has a long_name block gives its
// two texts; every other case falls back to the fixed 13-byte fields.
int32_t ItemInfo(int list, int n, bool long_names, FileItemInfo* out) {
  if (!ValidItem(list, n)) return -1;
  const FileList& l = g_lists[list];
  const FileItem& item = l.item_data[n];
  // A list whose selection block is not there yet reports 0 for each item.
  out->selection = l.selection_data ? static_cast<int8_t>(l.selection_data[n]) : 0;
  if (long_names && item.long_name != kNoHandle) {
    ReadTextBlock(item.long_name, out->name, sizeof out->name);
    ReadTextBlock(item.target, out->program, sizeof out->program);
  } else {
    CopyPath(out->name, sizeof out->name, std::string_view(item.name, strnlen(item.name, kNameSize)));
    CopyPath(out->program, sizeof out->program, std::string_view(item.program, strnlen(item.program, kNameSize)));
  }
  out->attribute = item.attribute;
  MakeIconPath(out->icon_path, sizeof out->icon_path, item.icon);
  FormatDosDateTime(item.date, item.time, out->date_text);
  out->size = item.size;
  out->time = item.time;
  out->date = item.date;
  return 0;
}

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareNames(const FileItem& a, const FileItem& b) { return Sign(std::strncmp(a.name, b.name, kNameSize)); }

// From the first '.' on, with the dot; "" without one.
const char* Extension(const FileItem& item) {
  // The search starts at the front, so "A.B.C" gives ".B.C". A name without a dot gives "" and
  // sorts before the ones that have an extension.
  const char* dot = static_cast<const char*>(std::memchr(item.name, '.', strnlen(item.name, kNameSize)));
  return dot ? dot : "";
}

// The factor 10 lets the extension outweigh the name, which only breaks ties. "B.A" against "A.B"
// gives -10 + 1 = -9, so "B.A" comes first.
int CompareExtensions(const FileItem& a, const FileItem& b) {
  return 10 * Sign(std::strcmp(Extension(a), Extension(b))) + CompareNames(a, b);
}

// The date fills the high half, so one unsigned comparison orders by day first and by time within
// the day.
uint32_t Stamp(const FileItem& item) { return static_cast<uint32_t>(item.date) << 16 | item.time; }

// Whether item j goes before item i in the order.
bool ComesFirst(int order, const FileItem& j, const FileItem& i) {
  // Tested before the order, so reversing the order does not reverse the groups: attribute 10h
  // precedes 20h in descending sorts as well.
  if (j.attribute != i.attribute) return j.attribute < i.attribute;
  switch (order) {
    case 0: return CompareNames(i, j) > 0;
    case 1: return CompareNames(i, j) < 0;
    case 2: return CompareExtensions(i, j) > 0;
    case 3: return CompareExtensions(i, j) < 0;
    case 4: return Stamp(j) < Stamp(i);
    case 5: return Stamp(j) > Stamp(i);
    case 6: return j.size < i.size;
    case 7: return j.size > i.size;
    default: return false;
  }
}

// A slot row of the file: in use 0 or 1, a terminated pattern, a count a block can hold and,
// with items, blocks of the sizes the count asks for.
bool DecodeSlot(const uint8_t* row, FileList* out) {
  // Built in a local, so *out is untouched when the row is refused. A row not in use decodes to a
  // cleared slot, whatever pattern or count it holds.
  FileList l;
  ClearSlot(l);
  const auto in_use = static_cast<int16_t>(Get16(row));
  const auto count = static_cast<int16_t>(Get16(row + kSlotCountAt));
  if (in_use != 0 && in_use != 1) return false;
  if (!std::memchr(row + kSlotPatternAt, 0, kListPatternSize)) return false;
  if (count < 0 || count > kMaxListItems) return false;
  if (in_use == 1 && count > 0) {
    const auto selection = static_cast<MemHandle>(Get32(row + kSlotSelectionAt));
    const auto items = static_cast<MemHandle>(Get32(row + kSlotItemsAt));
    // The item block must match exactly, for example 3 * 56 = 168 bytes for three items, while the
    // selection block may be larger than the count. Both sizes come from the memory manager, which
    // must therefore have its blocks back before a restore.
    if (GetHandleSize(items) != count * static_cast<int32_t>(sizeof(FileItem))) return false;
    if (GetHandleSize(selection) < count) return false;
    l.selection = selection;
    l.items = items;
  }
  if (in_use == 1) {
    l.in_use = 1;
    l.count = count;
    std::memcpy(l.pattern, row + kSlotPatternAt, kListPatternSize);
  }
  *out = l;
  return true;
}

// Expects a zeroed row, since the two pointer fields are not written. Pointers would mean nothing
// after a launch; DecodeSlot's caller locks the handles to get new ones.
void EncodeSlot(const FileList& l, uint8_t* row) {
  Put16(row, static_cast<uint16_t>(l.in_use));
  std::memcpy(row + kSlotPatternAt, l.pattern, kListPatternSize);
  Put16(row + kSlotCountAt, static_cast<uint16_t>(l.count));
  Put32(row + kSlotSelectionAt, static_cast<uint32_t>(l.selection));  // its pointer stays 0
  Put32(row + kSlotItemsAt, static_cast<uint32_t>(l.items));
}

}  // namespace

FileList* GetFileList(int list) { return ValidList(list) ? &g_lists[list] : nullptr; }
int16_t MostRecentFileList() { return g_most_recent; }
void NoteMostRecentFileList(int list) { g_most_recent = static_cast<int16_t>(list); }

// Does not mark the slot as taken: a second call before the reader sets in_use returns the same
// index and discards what was read into it so far.
int32_t TakeFreeFileList() {
  for (int i = 0; i < kFileLists; ++i) {
    if (g_lists[i].in_use) continue;
    DiscardList(g_lists[i]);  // what a release left behind
    return i;
  }
  return -1;
}

// Clears the slots without freeing their blocks, so it belongs before the first read. The result
// is that of ReadLinkTable; a missing icon directory is not an error.
int32_t InitFileLists() {
  for (FileList& l : g_lists) ClearSlot(l);
  g_most_recent = -1;
  char value[kPathSize];
  // A directory that does not fit its 64 bytes counts as missing.
  if (ReadIniValue("WORK", "ICONPATH", value, sizeof value) != 0 || CopyPath(g_icon_dir, sizeof g_icon_dir, value) != 0)
    g_icon_dir[0] = '\0';
  return ReadLinkTable();
}

// Call it only between GrowItems and the increase of count. It overwrites the whole attribute, so
// the group and search bits have to be set afterwards.
void StoreItemDosInfo(int list, const uint8_t* find_record) {
  FileItem& item = g_lists[list].item_data[g_lists[list].count];
  item.attribute = find_record[dos::kFindAttr];
  item.time = Get16(find_record + dos::kFindTime);
  item.date = Get16(find_record + dos::kFindDate);
  item.size = Get32(find_record + dos::kFindSize);
}

bool ReadTextLine(crt::Stream in, size_t max, std::string* out) {
  out->clear();
  // Reading one character ahead tells an empty line, which returns true with "", from the end of
  // the stream.
  int c = crt::Getc(in);
  if (c == crt::kEof) return false;
  // Collects up to max + 1 bytes and leaves the final cut to CutSjis. The rest of a long line is
  // still consumed, so the next call starts on the next line.
  for (; c != crt::kEof && c != '\n'; c = crt::Getc(in))
    if (out->size() <= max) out->push_back(static_cast<char>(c));
  *out = std::string(CutSjis(*out, max));
  return true;
}

int32_t AddFileItem(int list, const uint8_t* find_record, const char* icon, const char* program, int mode) {
  if (!ValidList(list)) return -1;
  FileList& l = g_lists[list];
  if (!GrowItems(l)) return -1;
  FileItem& item = l.item_data[l.count];
  // Both text handles become kNoHandle before anything can fail; otherwise freeing the list would
  // pass leftover bytes of the block to FreeHandle.
  item = FileItem{kNoHandle, {}, 0, {}, {}, kNoHandle, 0, 0, 0};
  CopyName(item.name, reinterpret_cast<const char*>(find_record + dos::kFindName));
  CopyName(item.icon, icon);
  CopyName(item.program, program);
  bool made = true;
  // The mode is tested first, so a group file found by a search becomes a search item and its
  // lines are not read.
  if (mode == kItemFromSearch) {
    made = MakeSearchItem(list, find_record);
  } else if (program[0] == kGroupProgram[0]) {
    made = MakeGroupItem(list, find_record);
  } else {
    StoreItemDosInfo(list, find_record);
  }
  // An item whose text block failed still counts, so that freeing the list frees what it got.
  ++l.count;
  return made ? 0 : -1;
}

int32_t GetFileItem(int list, int n, FileItemInfo* out) { return ItemInfo(list, n, true, out); }
int32_t GetFileItemShort(int list, int n, FileItemInfo* out) { return ItemInfo(list, n, false, out); }

int32_t SetItemSelected(int list, int n, int value) {
  if (!ValidItem(list, n) || !g_lists[list].selection_data) return -1;
  g_lists[list].selection_data[n] = static_cast<uint8_t>(value & 0xFF);
  return 0;
}

int32_t GetItemSelected(int list, int n) {
  if (!ValidItem(list, n) || !g_lists[list].selection_data) return -1;
  return static_cast<int8_t>(g_lists[list].selection_data[n]);
}

void SortFileList(int list, int order) {
  BeginWaitCursor(kWaitMaskSort);
  FileList* l = GetFileList(list);
  if (l && l->item_data && order >= 0 && order <= 7) {
    FileItem* items = l->item_data;
    uint8_t* selection = l->selection_data;
    // An exchange sort: round i leaves at position i the entry that goes before all the later
    // ones. Equal entries are not swapped with each other, as ComesFirst is strict.
    for (int i = 0; i + 1 < l->count; ++i) {
      // A leading ".." entry stays on top: its own round is skipped, and later rounds touch only
      // higher positions.
      if (std::strncmp(items[i].name, "..", 2) == 0) continue;
      for (int j = i + 1; j < l->count; ++j) {
        TickWaitCursor();
        if (!ComesFirst(order, items[j], items[i])) continue;
        std::swap(items[i], items[j]);
        // The selection bytes are parallel to the items and must move with them, or the marks
        // would end up on other files.
        if (selection) std::swap(selection[i], selection[j]);
      }
    }
  }
  EndWaitCursor();
}

void FreeFileList(int list) {
  if (ValidList(list)) DiscardList(g_lists[list]);
}

void ReleaseFileListItems(int list) {
  if (!ValidList(list)) return;
  FileList& l = g_lists[list];
  // Done before the count test, so an empty list is given back too. The selection block left here
  // is freed when TakeFreeFileList next hands out the slot.
  l.in_use = 0;
  if (l.count == 0) return;
  FreeItemTexts(l);
  UnlockHandle(l.items);
  FreeHandle(l.items);
  l.items = kNoHandle;
  l.item_data = nullptr;
  l.count = 0;
}

int32_t SaveFileLists() {
  uint8_t image[kFolderSwapSize] = {};
  // A value of -1 is stored as FFFFh and becomes -1 again through the int16_t cast in
  // RestoreFileLists.
  Put16(image, static_cast<uint16_t>(g_most_recent));
  for (int i = 0; i < kFileLists; ++i) EncodeSlot(g_lists[i], image + kSwapSlotsAt + i * kSwapSlotBytes);
  EncodeLinkTable(CurrentLinkTable(), image + kSwapLinkAt, kSwapLinkFileRows);
  std::memcpy(image + kSwapIconDirAt, g_icon_dir, kIconDirSize);

  const int fd = CreateWorkFile(kFolderSwapName);
  uint16_t written = 0;
  const bool ok = fd >= 0 && dos::Write(static_cast<uint16_t>(fd), image, sizeof image, &written) == dos::kOk &&
                  written == sizeof image;
  // The memory manager writes every block to memory.swp after this and frees them all.
  for (FileList& l : g_lists) {
    if (!l.in_use || l.count == 0) continue;
    // Done even when the write failed. The handles stay in the slot, but the null pointers make
    // ValidItem refuse the items, so nobody uses an address that may have moved.
    UnlockHandle(l.selection);
    UnlockHandle(l.items);
    l.selection_data = nullptr;
    l.item_data = nullptr;
  }
  if (fd >= 0) dos::Close(static_cast<uint16_t>(fd));
  return ok ? 0 : -1;
}

int32_t RestoreFileLists() {
  uint8_t image[kFolderSwapSize];
  const int fd = OpenWorkFileRead(kFolderSwapName);
  if (fd < 0) return -1;
  uint16_t got = 0;
  const dos::Error e = dos::Read(static_cast<uint16_t>(fd), image, sizeof image, &got);
  dos::Close(static_cast<uint16_t>(fd));
  // A short or failed read returns before any global has changed.
  if (e != dos::kOk || got != sizeof image) return -1;

  // Every slot is checked before any block is locked.
  FileList restored[kFileLists];
  // A bad row empties just its own slot; the other lists are still restored.
  for (int i = 0; i < kFileLists; ++i)
    if (!DecodeSlot(image + kSwapSlotsAt + i * kSwapSlotBytes, &restored[i])) ClearSlot(restored[i]);
  for (int i = 0; i < kFileLists; ++i) {
    FileList& l = restored[i];
    if (l.in_use && l.count > 0) {
      l.selection_data = LockHandle(l.selection);
      l.item_data = LockHandleAs<FileItem>(l.items);
      if (!l.selection_data || !l.item_data) ClearSlot(l);
    }
    // Overwrites the slot without freeing what it held, so the current lists must not own blocks
    // that are still needed.
    g_lists[i] = l;
  }
  const auto recent = static_cast<int16_t>(Get16(image));
  // Accepts -1 to 15; any other value becomes -1, so it cannot index outside the slots.
  g_most_recent = recent >= -1 && recent < kFileLists ? recent : -1;
  DecodeLinkTable(image + kSwapLinkAt, kSwapLinkFileRows, &CurrentLinkTable());
  // Taken over only with a zero within its 64 bytes, since later uses read it as a C string;
  // otherwise the present directory stays.
  if (std::memchr(image + kSwapIconDirAt, 0, kIconDirSize)) std::memcpy(g_icon_dir, image + kSwapIconDirAt, kIconDirSize);
  return 0;
}

int32_t GetIconDir(char* out, size_t out_size) { return CopyPath(out, out_size, g_icon_dir); }

// Joins the two texts with no separator, so the icon directory must carry its own trailing '\':
// "C:\ICONS\" and "A.ICO" give "C:\ICONS\A.ICO".
int32_t MakeIconPath(char* out, size_t out_size, const char* name) {
  return CopyPath(out, out_size, std::string(g_icon_dir) + name);
}
