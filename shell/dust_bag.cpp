#include "shell/dust_bag.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/device_layer.h"
#include "core/file_service.h"
#include "core/graphics.h"
#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/file_copy.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"
#include "shell/late_calls.h"
#include "window/client_calls.h"
#include "window/delivery.h"
#include "window/tile_painters.h"

namespace {

constexpr uint8_t kFindAll = 0x37;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kNoMoreFiles = 18;
constexpr uint16_t kLastExtension = 999;
constexpr uint16_t kAnimationTimer = 1;
constexpr int16_t kLastFrame = 6;
constexpr int16_t kHeldFrame = 5;
constexpr uint16_t kHeldTicks = 5;
constexpr int16_t kCaptionHeight = 16;
constexpr TextColour kCaptionColour = 7;
constexpr const char* kCaption = " ごみ袋"_sj;

struct DustBag {
  WindowHandle window = 0;
  int16_t count = 0;
  int16_t animating = 0;
  int16_t frame = 0;
};
DustBag g_bag;

WindowHandle SelfOf(const MessageFrame& f) {
  return static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id), static_cast<uint16_t>(f.instance)));
}

int32_t Fail(const char* text) {
  winsys::MessageBox(kCopyErrorCaption, text, nullptr, 0, winsys::MB_OK);
  return kFailed;
}

bool Exists(const std::string& path) {
  uint8_t attributes = 0;
  return dos::GetAttributes(path, &attributes) == dos::kOk;
}

// Where a restore may write: a letter, ":\", at most 128 bytes, no control bytes and no
// wildcards, so that an entry's bytes cannot name a device, a pattern or a relative place.
bool IsRestorablePath(std::string_view path) {
  if (path.size() < 4 || path.size() > kPathSize - 1) return false;
  if (!std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\') return false;
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == '*' || c == '?') return false;
  return true;
}

// The header's path up to its first zero, at most 128 bytes: 0, or -1 when the entry cannot
// be opened. A shorter file gives what it holds.
int32_t ReadHeaderPath(const std::string& entry, std::string* path, bool* whole) {
  uint16_t h = 0;
  if (dos::Open(entry, dos::kOpenRead, &h) != dos::kOk) return kFailed;
  uint8_t header[kDustHeaderSize] = {};
  uint16_t got = 0;
  const bool read = dos::Read(h, header, sizeof header, &got) == dos::kOk;
  dos::Close(h);
  if (!read) return kFailed;
  const size_t limit = got < kPathSize - 1 ? got : kPathSize - 1;
  const void* zero = std::memchr(header, 0, got);
  const size_t length = zero ? static_cast<const uint8_t*>(zero) - header : limit;
  path->assign(reinterpret_cast<const char*>(header), length < limit ? length : limit);
  *whole = got == sizeof header && zero != nullptr;
  return kDone;
}

// The dust directory, or -1 when the setting names none; each walk reads it afresh.
int32_t DustDir(std::string* out) {
  char dir[kPathSize];
  if (GetDustDir(dir, sizeof dir) != kDone) return kFailed;
  *out = dir;
  return kDone;
}

// The directory of a path with a pattern as TRUENAME gives it, with its final '\'; empty when it has none.
std::string TrueDirectory(const std::string& pattern_path) {
  char name[128];
  if (dos::TrueName(pattern_path, name) != dos::kOk) return {};
  const std::string text = name;
  const size_t end = FindLastSeparator(text, false);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The names of the files (not directories) that pattern_path matches, in directory order. Every find
// is walked to its end, so that it gives its slot back.
std::vector<std::string> MatchingFiles(const std::string& pattern_path) {
  std::vector<std::string> names;
  uint8_t record[dos::kFindDataSize];
  for (int32_t found = DosFindFile(pattern_path, 0, kFindAll, record, sizeof record); found == 0;
       found = DosFindFile(pattern_path, 1, kFindAll, record, sizeof record))
    if (!(record[dos::kFindAttr] & dos::kDirectory)) names.emplace_back(reinterpret_cast<const char*>(record + dos::kFindName));
  return names;
}

// The n-th entry that is not a directory, in directory order: its name, or empty.
std::string NthFileEntry(const std::string& dir, size_t n) {
  const std::vector<std::string> names = MatchingFiles(dir + "*.*");
  return n < names.size() ? names[n] : std::string();
}

// The picture's area: the window without its caption line.
void InvalidatePicture() {
  int16_t r[4];
  if (g_bag.window == 0 || GetWindowRect(g_bag.window, r) != kDone) return;
  InvalidateWindow(g_bag.window, r[0], r[1], static_cast<int16_t>(r[2] - r[0]),
                   static_cast<int16_t>(r[3] - r[1] - kCaptionHeight));
}

int32_t Paint(WindowHandle self, const MessageFrame& f) {
  FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), static_cast<ColourCode>(f.e));
  char name[16];
  if (g_bag.animating)
    std::snprintf(name, sizeof name, "DUST1%1d.ICO", g_bag.frame);
  else
    std::snprintf(name, sizeof name, "%s", g_bag.count ? "DUST11.ICO" : "DUST03.ICO");
  char path[kPathSize];
  IconImage icon{};
  if (MakeIconPath(path, sizeof path, name) == kDone && GfxLoadIcon(path, &icon) == 0)
    GfxDrawIcon(self, static_cast<int16_t>(f.a + (f.c - 32) / 2), f.b, &icon);
  GfxDrawText(self, f.a, static_cast<int16_t>(f.b + 32), kCaption, kCaptionColour);
  return kDone;
}

int32_t OnTimer(WindowHandle self, const MessageFrame& f) {
  if (f.wparam != kAnimationTimer) return kDone;
  RemoveTimer(self, kAnimationTimer);
  if (!g_bag.animating) return kDone;
  InvalidatePicture();
  const int16_t shown = g_bag.frame++;
  if (shown == kLastFrame) {
    g_bag.animating = 0;
    std::string dir;
    if (DustDir(&dir) == kDone) DeleteTree(dir + "*.*", 1);
    CountDustEntries();
    return kDone;
  }
  AddTimer(self, kAnimationTimer, g_bag.frame == kHeldFrame ? kHeldTicks : 1);
  return kDone;
}

int32_t OnMouse(const MessageFrame& f) {
  if (f.wparam != (MOUSE_DOUBLE_CLICK << 8 | MOUSE_PRIMARY)) return kDone;
  CallLate(LateCall::kRestoreFromDustDialog);
  // The dialog ran its own loop: the bag may be gone.
  RecountDustBag();
  return kDone;
}

int32_t SaveState() {
  const int fd = CreateWorkFile(kDustStateName);
  if (fd < 0) return kDone;
  uint8_t bytes[4];
  Put32(bytes, static_cast<uint32_t>(g_bag.window));
  uint16_t put = 0;
  dos::Write(static_cast<uint16_t>(fd), bytes, sizeof bytes, &put);
  dos::Close(static_cast<uint16_t>(fd));
  return kDone;
}

// A handle that does not name a live bag is dropped for the desktop's own.
int32_t RestoreState() {
  const FolderSlot& desktop = GetFolderSlot(0);
  g_bag.window = desktop.in_use ? FindControlByNumber(desktop.window, kDustBagNumber) : 0;
  if (g_bag.window == kFailed) g_bag.window = 0;
  const int fd = OpenWorkFileRead(kDustStateName);
  if (fd >= 0) {
    uint8_t bytes[4] = {};
    uint16_t got = 0;
    const bool read = dos::Read(static_cast<uint16_t>(fd), bytes, sizeof bytes, &got) == dos::kOk;
    dos::Close(static_cast<uint16_t>(fd));
    const auto saved = static_cast<WindowHandle>(Get32(bytes));
    int16_t r[4];
    if (read && got == sizeof bytes && LoWord(saved) == static_cast<uint16_t>(CLS_DUST_BAG) &&
        GetWindowRect(saved, r) == kDone)
      g_bag.window = saved;
  }
  CountDustEntries();
  return kDone;
}

int32_t AnswerString(uint16_t n, const TextBuffer* text) {
  std::string dir;
  if (!text || text->capacity == 0 || DustDir(&dir) != kDone) return kFailed;
  text->data[0] = '\0';
  const std::string name = NthFileEntry(dir, n);
  std::string path;
  bool whole = false;
  if (name.empty() || ReadHeaderPath(dir + name, &path, &whole) != kDone) return kFailed;
  const std::string line = name + "," + path;
  if (line.size() + 1 > text->capacity) return kFailed;
  std::memcpy(text->data, line.c_str(), line.size() + 1);
  return kDone;
}

}  // namespace

int32_t GetDustDir(char* out, size_t out_size) {
  char value[kPathSize] = "";
  if (out_size) out[0] = '\0';
  ReadIniValue("FOLDER", "DUST_DIRECTRY", value, sizeof value);
  std::string dir = value;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  // An absolute directory below a root: a letter, ":\" and at least one name.
  const bool absolute = dir.size() > 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' &&
                        dir[2] == '\\';
  if (!absolute) return kFailed;
  return CopyPath(out, out_size, dir);
}

uint32_t DustStemNow() {
  const dos::Date d = dos::GetDate();
  const dos::Time t = dos::GetTime();
  const uint32_t date = static_cast<uint32_t>((d.year - 1980) * 512 + d.month * 32 + d.day);
  const uint32_t time = static_cast<uint32_t>(t.hour * 2048 + t.minute * 32 + t.second / 2);
  return date << 16 | time;
}

int32_t MakeDustEntryName(DustEntryName* name) {
  name->path[0] = '\0';
  std::string dir;
  if (DustDir(&dir) != kDone) return kFailed;
  uint32_t stem = DustStemNow() + name->stem_step;
  // Two moves within the same two seconds share a stem: the counter rises past names that
  // exist, and an operation past .999 goes on with the next stem.
  for (int tries = 0; tries < 2 * (kLastExtension + 1); ++tries) {
    if (name->counter > kLastExtension) {
      name->counter = 0;
      ++name->stem_step;
      ++stem;
    }
    char file[16];
    std::snprintf(file, sizeof file, "%08lx.%03u", static_cast<unsigned long>(stem), name->counter++);
    const std::string path = dir + file;
    if (Exists(path)) continue;
    return CopyPath(name->path, sizeof name->path, path);
  }
  return kFailed;
}

int32_t CopyFileToDust(const char* entry, const char* path) {
  char full[128];
  if (std::strlen(entry) > kPathSize - 1 || dos::TrueName(path, full) != dos::kOk) return Fail(kCannotOpenFile);
  if (Exists(entry)) return Fail(kCannotOpenFile);
  uint8_t header[kDustHeaderSize] = {};
  std::memcpy(header, full, std::strlen(full));
  return CopyFileFramed(entry, path, {header, kDustHeaderSize, 0});
}

int32_t CopyFileFromDust(const char* path, const char* entry) {
  std::string former;
  bool whole = false;
  if (!IsRestorablePath(path) || ReadHeaderPath(entry, &former, &whole) != kDone) return Fail(kCannotOpenFile);
  if (!whole) return Fail(kCannotReadFile);
  // A header that is not a path of this form is no entry of ours: its bytes are never written out.
  if (!IsRestorablePath(former)) return Fail(kCannotOpenFile);
  return CopyFileFramed(path, entry, {nullptr, 0, kDustHeaderSize});
}

int32_t MoveFileToDust(DustEntryName* name, const char* path) {
  if (MakeDustEntryName(name) != kDone) return Fail(kCannotOpenFile);
  if (CopyFileToDust(name->path, path) != kDone) return kFailed;
  if (dos::Delete(path) != dos::kOk) {
    dos::Delete(name->path);
    return kFailed;
  }
  return kDone;
}

int32_t MakeDustEntryNameCall(LParam name) { return MakeDustEntryName(LParamToPtr<DustEntryName>(name)); }

int32_t CopyFileToDustCall(LParam copy) {
  const DustCopy* c = LParamToPtr<const DustCopy>(copy);
  return CopyFileToDust(c->to, c->from);
}

int32_t CopyFileFromDustCall(LParam copy) {
  const DustCopy* c = LParamToPtr<const DustCopy>(copy);
  return CopyFileFromDust(c->to, c->from);
}

int32_t CountDustEntries() {
  std::string dir;
  if (DustDir(&dir) != kDone) return kFailed;
  uint8_t record[dos::kFindDataSize];
  int32_t found = DosFindFile(dir + "*.*", 0, kFindAll, record, sizeof record);
  // Nothing found is an empty bag; a missing path or a drive that is not ready cannot be searched.
  if (found != 0 && found != kFileNotFound && found != kNoMoreFiles) return kFailed;
  int16_t count = 0;
  for (; found == 0; found = DosFindFile(dir + "*.*", 1, kFindAll, record, sizeof record))
    if (record[dos::kFindName] != '.') ++count;
  g_bag.count = count;
  return kDone;
}

int16_t GetDustEntryCount() { return g_bag.count; }

void RecountDustBag() {
  CountDustEntries();
  InvalidatePicture();
}

void EmptyDustBag() {
  if (g_bag.window != 0) QueueMessage(g_bag.window, DUST_EMPTY, 0, 0);
}

int32_t RunDustCommand(WindowHandle window, const char* pattern) {
  char folder[kPathSize];
  std::string dust;
  if (GetFolderDir(window, folder, sizeof folder) != kDone || DustDir(&dust) != kDone) return kDone;
  const std::string pattern_path = folder + std::string(pattern);
  // The bag's own entries would go in again, each inside a new header.
  const std::string from = TrueDirectory(pattern_path);
  if (from.empty() || from == TrueDirectory(dust + "*.*")) return kDone;
  AllocCopyBuffer();
  DustEntryName name{};
  for (const std::string& file : MatchingFiles(pattern_path))
    if (MoveFileToDust(&name, (folder + file).c_str()) != kDone) break;
  FreeCopyBuffer();
  // The boxes of a failed move ran their own loops: the window may be gone.
  RefreshFolder(window);
  RecountDustBag();
  return kDone;
}

int32_t DustBagProc(MessageFrame f) {
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      if (f.instance == 0) return kDone;
      g_bag.window = self;
      g_bag.animating = 0;
      return CountDustEntries() == kDone ? kDone : kFailed;
    case MSG_PAINT:
    case MSG_PAINT_ACTIVE:
      return Paint(self, f);
    case MSG_TIMER:
      return OnTimer(self, f);
    case MSG_MOUSE:
      return OnMouse(f);
    case MSG_FOCUS:
      return kDone;
    case MSG_DESTROY:
      if (f.instance == 0) return kDone;
      RemoveTimer(self, kAnimationTimer);
      DestroyWindow(self);
      if (g_bag.window == self) g_bag = DustBag{};
      return kDone;
    case MSG_SAVE_STATE:
      return f.instance == 0 ? SaveState() : kDone;
    case MSG_RESTORE_STATE:
      return f.instance == 0 ? RestoreState() : kDone;
    case CTL_GET_STRING:
      return AnswerString(f.wparam, LParamToPtr<const TextBuffer>(f.lparam));
    case CTL_GET_ITEM_STATE:
      if (ItemState* state = LParamToPtr<ItemState>(f.lparam)) *state = ItemState{1, 1};
      return kDone;
    case DUST_EMPTY:
      if (g_bag.count != 0 && !g_bag.animating) {
        g_bag.animating = 1;
        g_bag.frame = 1;
        AddTimer(self, kAnimationTimer, 1);
      }
      return kDone;
    case MSG_KEY:
      return kPassToOwner;  // the desktop's keys are the desktop's
    default:
      return kPassOn;
  }
}

void ResetDustBag() { g_bag = DustBag{}; }
