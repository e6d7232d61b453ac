/*
 * Copies files and directory trees so that a target takes its name only once it is whole: the data
 * goes to a fresh name beside it, and renames put that in place. CopyItem and CopyTree lead down
 * through CopyFileFramed to CopyHeld and CopyData; ReplaceFileWhole uses the same renames for data
 * in memory. The copy calls share one buffer, which a caller with many files holds between
 * AllocCopyBuffer and FreeCopyBuffer. A failed copy shows its message box where it fails and its
 * -1 ends the walk, while DeleteTree passes over failures.
 */
#include "shell/file_copy.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_service.h"
#include "core/path_helpers.h"
#include "core/window_hooks.h"

namespace {

// Null data means that no buffer is held; data with kNoHandle means that g_fixed is in use and
// there is nothing to free.
CopyBuffer g_buffer{nullptr, 0, kNoHandle};
uint8_t g_fixed[kFixedCopyBufferSize];
// Replaceable through SetCopyFileCalls. Open, create, read, write and rename go through it;
// closing, deleting, attributes and file times call dos directly.
CopyFileCalls g_calls = kDosCopyCalls;
unsigned g_temp_counter = 0;

constexpr uint8_t kAllEntries = 0x37;
constexpr size_t kMaxPath = kPathSize - 1;

int32_t Fail(const char* text) {
  winsys::MessageBox(kCopyErrorCaption, text, nullptr, 0, winsys::MB_OK);
  return -1;
}

// The text up to and with its last '\' or ':', or empty.
std::string DirectoryPart(std::string_view path) {
  const size_t at = FindLastSeparator(path, true);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

bool TrueNameOf(std::string_view path, std::string* out) {
  char name[128];
  if (dos::TrueName(path, name) != dos::kOk) return false;
  *out = name;
  return true;
}

// Whether a is b, or (a directory) lies below b.
bool AtOrInside(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // The added '\' makes the match end at a whole name: C:\AB does not begin with C:\A\, so it is
  // not inside C:\A.
  const std::string prefix = b.back() == '\\' ? b : b + "\\";
  return a.compare(0, prefix.size(), prefix) == 0;
}

// The directory made, or there already.
bool MakeOrKeepDir(std::string_view dir) {
  uint8_t kept = 0;
  // MakeDir also fails when the name is taken, so the attributes decide: a directory is kept and
  // copied into, a file of that name is a failure.
  return dos::MakeDir(dir) == dos::kOk || (dos::GetAttributes(dir, &kept) == dos::kOk && (kept & dos::kDirectory));
}

// A name in dir that nothing holds yet.
bool FreshName(const std::string& dir, std::string* out) {
  for (int tries = 0; tries < 1000; ++tries) {
    char name[16];
    // The modulus keeps the number to five digits, which with the three letters fills the eight
    // characters of a DOS name.
    std::snprintf(name, sizeof name, "NVR%05u.$$$", g_temp_counter++ % 100000);
    const std::string path = dir + name;
    uint8_t attributes = 0;
    const dos::Error e = dos::GetAttributes(path, &attributes);
    // Only this error shows that the name is free. Any other, such as a missing directory, ends
    // the search, since the next number would meet it too.
    if (e == dos::kFileNotFound) {
      *out = path;
      return true;
    }
    if (e != dos::kOk) return false;
  }
  return false;
}

// The fresh file temp takes to's name. An old to is moved aside first and put back when temp
// cannot take its place, so that no failure loses it; false then, with temp still there.
bool PutInPlace(const std::string& temp, std::string_view to, bool replacing) {
  std::string aside;
  if (replacing && (!FreshName(DirectoryPart(to), &aside) || aside.size() > kMaxPath ||
                    g_calls.rename(to, aside) != dos::kOk))
    return false;
  if (g_calls.rename(temp, to) != dos::kOk) {
    if (replacing) g_calls.rename(aside, to);
    return false;
  }
  if (replacing) dos::Delete(aside);
  return true;
}

// Writes the framing's header, reads past its skipped bytes, then copies the rest of in into
// the fresh file out and gives it in's time after the last byte: 0, or the text of what
// failed. Both handles are closed on return.
const char* CopyData(uint16_t in, uint16_t out, const CopyFraming& framing) {
  const char* failure = nullptr;
  uint16_t done = 0;
  // The skipped bytes are taken in a single read, so they must fit the buffer; a count below
  // framing.skip means that the file ends inside its header.
  if (framing.skip &&
      (framing.skip > g_buffer.size || g_calls.read(in, g_buffer.data, framing.skip, &done) != dos::kOk ||
       done != framing.skip))
    failure = kCannotReadFile;
  if (!failure && framing.header_size &&
      (g_calls.write(out, framing.header, framing.header_size, &done) != dos::kOk || done != framing.header_size))
    failure = kCannotWriteFile;
  while (!failure) {
    uint16_t got = 0;
    if (g_calls.read(in, g_buffer.data, g_buffer.size, &got) != dos::kOk) {
      failure = kCannotReadFile;
      break;
    }
    if (got == 0) break;
    uint16_t put = 0;
    // DOS reports a full disk as a successful write of fewer bytes, so the count has to be
    // compared as well.
    if (g_calls.write(out, g_buffer.data, got, &put) != dos::kOk || put != got) {
      failure = kCannotWriteFile;
      break;
    }
  }
  uint16_t time = 0, date = 0;
  if (!failure && (dos::GetFileTime(in, &time, &date) != dos::kOk || dos::SetFileTime(out, time, date) != dos::kOk))
    failure = kCannotWriteFile;
  dos::Close(in);
  // Close stands first in the condition so that out is closed after an earlier failure too, whose
  // text is then kept.
  if (dos::Close(out) != dos::kOk && !failure) failure = kCannotWriteFile;
  return failure;
}

int32_t CopyHeld(std::string_view to, std::string_view from, const CopyFraming& framing) {
  if (to.size() > kMaxPath || from.size() > kMaxPath) return Fail(kCannotOpenFile);
  std::string true_to, true_from;
  if (!TrueNameOf(to, &true_to) || !TrueNameOf(from, &true_from)) return Fail(kCannotOpenFile);
  // True names are compared because two different spellings can lead to the same file.
  if (true_to == true_from) return Fail(kCannotCopyOntoItself);
  uint8_t attributes = 0;
  const bool replacing = dos::GetAttributes(to, &attributes) == dos::kOk;
  if (replacing && (attributes & (dos::kReadOnly | dos::kDirectory))) return Fail(kCannotOpenFile);

  uint16_t in = 0;
  if (g_calls.open(from, dos::kOpenRead, &in) != dos::kOk) return Fail(kCannotOpenFile);
  std::string temp;
  uint16_t out = 0;
  // The temporary file is made in the target's own directory, so that taking the target's name is
  // a rename within one drive and moves no data.
  if (!FreshName(DirectoryPart(to), &temp) || temp.size() > kMaxPath || g_calls.create(temp, 0, &out) != dos::kOk) {
    dos::Close(in);
    return Fail(kCannotOpenFile);
  }
  const char* failure = CopyData(in, out, framing);
  if (!failure && !PutInPlace(temp, to, replacing)) failure = kCannotWriteFile;
  if (failure) {
    dos::Delete(temp);
    return Fail(failure);
  }
  return 0;
}

// Calls visit (name, is a directory) for every entry that pattern matches, directories only
// when recursive is 1 and never "." or "..", until visit answers non-zero: that answer, or 0.
// Each call has its own find record, so a nested walk leaves this one where it was.
template <typename Visit>
int32_t ForEachEntry(std::string_view pattern, int recursive, Visit visit) {
  uint8_t record[dos::kFindDataSize];
  const uint8_t attributes = recursive == 1 ? kAllEntries : 0;
  for (int32_t found = DosFindFile(pattern, 0, attributes, record, sizeof record); found == 0;
       found = DosFindFile(pattern, 1, attributes, record, sizeof record)) {
    const char* name = reinterpret_cast<const char*>(record + dos::kFindName);
    const bool directory = record[dos::kFindAttr] & dos::kDirectory;
    if (directory && (recursive != 1 || name[0] == '.')) continue;
    if (const int32_t answer = visit(name, directory)) return answer;
  }
  return 0;
}

}  // namespace

// Tries 16384, 8192 and 4096 bytes, then falls back on the fixed buffer, so a buffer is held on
// return in every case. Holds are not counted: a second call changes nothing, and the first
// FreeCopyBuffer ends them all.
void AllocCopyBuffer() {
  if (g_buffer.data) return;
  for (uint16_t size = 16384; size > 2048; size /= 2) {
    const MemHandle h = AllocHandle(size, 0);
    if (h == kNoHandle) continue;
    if (uint8_t* p = LockHandle(h)) {
      g_buffer = {p, size, h};
      return;
    }
    FreeHandle(h);
  }
  g_buffer = {g_fixed, kFixedCopyBufferSize, kNoHandle};
}

void FreeCopyBuffer() {
  if (g_buffer.handle != kNoHandle) {
    UnlockHandle(g_buffer.handle);
    FreeHandle(g_buffer.handle);
  }
  g_buffer = {nullptr, 0, kNoHandle};
}

const CopyBuffer& GetCopyBuffer() { return g_buffer; }

void SetCopyFileCalls(const CopyFileCalls& calls) { g_calls = calls; }

int32_t CopyFileKeepTime(std::string_view to, std::string_view from) { return CopyFileFramed(to, from, {}); }

int32_t CopyFileFramed(std::string_view to, std::string_view from, const CopyFraming& framing) {
  // A buffer the caller holds is used and left held; otherwise one is taken for this file alone.
  if (g_buffer.data) return CopyHeld(to, from, framing);
  AllocCopyBuffer();
  const int32_t answer = CopyHeld(to, from, framing);
  FreeCopyBuffer();
  return answer;
}

// Needs no copy buffer and shows no message box: the caller learns of a failure only by the -1.
int32_t ReplaceFileWhole(std::string_view path, const void* data, uint16_t size) {
  if (path.size() > kMaxPath) return -1;
  uint8_t attributes = 0;
  const dos::Error old = dos::GetAttributes(path, &attributes);
  if (old == dos::kOk && (attributes & dos::kDirectory)) return -1;
  std::string temp;
  uint16_t out = 0;
  if (!FreshName(DirectoryPart(path), &temp) || temp.size() > kMaxPath || g_calls.create(temp, 0, &out) != dos::kOk)
    return -1;
  uint16_t put = 0;
  bool whole = g_calls.write(out, data, size, &put) == dos::kOk && put == size;
  // Close is called before whole is tested, so the handle is given back even after a failed write.
  whole = dos::Close(out) == dos::kOk && whole;
  if (whole && PutInPlace(temp, path, old == dos::kOk)) return 0;
  dos::Delete(temp);
  return -1;
}

int32_t CopyTree(std::string_view target, std::string_view source, int recursive) {
  const std::string source_dir = DirectoryPart(source);
  const std::string target_dir = DirectoryPart(target);
  const bool to_name = target.size() > target_dir.size();
  return ForEachEntry(source, recursive, [&](const char* name, bool directory) -> int32_t {
    const std::string from = source_dir + name;
    if (!directory) return CopyFileKeepTime(to_name ? target : target_dir + name, from);
    const std::string dir = target_dir + name;
    // Leaves room for the "\" and "\*.*" added below: with kMaxPath at 128, from may have at most
    // 124 bytes.
    if (dir.size() + 1 > kMaxPath || from.size() + 4 > kMaxPath) return Fail(kCannotOpenFile);
    // Refused before anything is made: a copy of a directory at or below itself would walk
    // into its own output.
    std::string true_dir, true_from;
    if (!TrueNameOf(dir, &true_dir) || !TrueNameOf(from, &true_from)) return Fail(kCannotOpenFile);
    if (AtOrInside(true_dir, true_from)) return Fail(kCannotCopyIntoItself);
    if (!MakeOrKeepDir(dir)) return Fail(kCannotOpenFile);
    return CopyTree(dir + "\\", from + "\\*.*", recursive);
  });
}

int32_t CopyItem(std::string_view to, std::string_view from, bool directory) {
  if (directory) {
    // CopyTree checks only the directories it finds inside from, so the top pair gets the same
    // checks here before anything is made.
    if (to.size() + 1 > kMaxPath || from.size() + 4 > kMaxPath) return Fail(kCannotOpenFile);
    std::string true_to, true_from;
    if (!TrueNameOf(to, &true_to) || !TrueNameOf(from, &true_from)) return Fail(kCannotOpenFile);
    if (true_to == true_from) return Fail(kCannotCopyOntoItself);
    if (AtOrInside(true_to, true_from)) return Fail(kCannotCopyIntoItself);
    if (!MakeOrKeepDir(to)) return Fail(kCannotOpenFile);
  }
  AllocCopyBuffer();
  // The '\' after to makes CopyTree take it as a directory; a single file goes as a pattern that
  // matches its own name.
  const int32_t answer = directory ? CopyTree(std::string(to) + "\\", std::string(from) + "\\*.*", 1)
                                   : CopyTree(to, from, 1);
  FreeCopyBuffer();
  return answer;
}

int32_t DeleteTree(std::string_view path, int recursive) {
  const std::string dir = DirectoryPart(path);
  ForEachEntry(path, recursive, [&](const char* name, bool directory) -> int32_t {
    const std::string entry = dir + name;
    if (!directory) {
      dos::Delete(entry);
    } else if (entry.size() + 4 <= kMaxPath && DeleteTree(entry + "\\*.*", recursive) == 0) {
      dos::RemoveDir(entry);
    }
    return 0;
  });
  return 0;
}
