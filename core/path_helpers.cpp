/*
 * Splits Shift-JIS paths into directory and name, and opens, reads and deletes files in the work
 * directory. Text results leave through CopyPath, except a settings value, which ReadIniValue
 * writes straight into the caller's buffer. Separator searches share one forward scan that steps
 * over double-byte characters. The work file calls build on each other: MakeWorkFilePath forms the
 * path, OpenWorkFile opens it, and ReadWorkFile reads, closes and may delete.
 */
#include "core/path_helpers.h"

#include <cstring>
#include <string>

#include "core/file_service.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/dos.h"

std::string_view CutSjis(std::string_view text, size_t max) {
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte that ends the text has no partner and counts as one byte. With max 2, a single
    // byte followed by a double-byte character is cut to 1 byte, since 1 + 2 exceeds 2.
    const size_t step = IsSjisLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > max) break;
    end += step;
  }
  return text.substr(0, end);
}

int32_t CopyPath(char* out, size_t out_size, std::string_view text) {
  if (text.size() >= out_size) {
    if (out_size) out[0] = '\0';
    return -1;
  }
  if (!text.empty()) std::memmove(out, text.data(), text.size());  // text may lie in out
  out[text.size()] = '\0';
  return 0;
}

size_t FindLastSeparator(std::string_view text, bool with_colon) {
  size_t last = std::string_view::npos;
  // The scan must run forward from the start: seen from the end, a 5Ch byte could be a separator
  // or the second half of a character.
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (IsSjisLeadByte(b)) {
      ++i;  // the second byte is never a separator
    } else if (b == '\\' || (with_colon && b == ':')) {
      last = i;
    }
  }
  return last;
}

namespace {

bool EndsWithSeparator(std::string_view text) {
  // The empty test is needed because size() - 1 would wrap to npos, which equals the answer for no
  // separator.
  return !text.empty() && FindLastSeparator(text, false) == text.size() - 1;
}

void AppendSeparator(std::string* text) {
  if (!EndsWithSeparator(*text)) text->push_back('\\');
}

// "X:rest" read from drive X's current directory: false when DOS does not know the drive.
bool ExpandDriveRelative(std::string_view path, std::string* out) {
  // Clearing bit 20h makes a lower-case letter upper-case; 'c' (63h) becomes 'C' (43h), and 43h -
  // 40h gives DOS drive number 3.
  const char letter = static_cast<char>(path[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  char dir[64];
  if (dos::GetCurrentDir(static_cast<uint8_t>(letter - 0x40), dir) != dos::kOk) return false;
  *out = std::string{letter, ':', '\\'} + dir;
  AppendSeparator(out);
  out->append(path.substr(2));
  return true;
}

// The directory of a plain path, its trailing '\' kept.
std::string_view ReduceToDirectory(std::string_view text) {
  if (text.find('\\') != std::string_view::npos) {
    if (text.size() == 3) return text;
    const size_t cut = FindLastSeparator(text, false);
    return cut == std::string_view::npos ? text : text.substr(0, cut + 1);
  }
  const size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view{} : text.substr(0, colon + 1);
}

}  // namespace

int32_t GetSpecDirectory(char* out, size_t out_size, std::string_view spec) {
  std::string_view s = spec;
  if (!s.empty() && s[0] == '!') s.remove_prefix(1);
  s = s.substr(0, s.find('+'));
  // With current directory BIN on C, "c:sub\x.exe" expands to "C:\BIN\sub\x.exe" and reduces to
  // "C:\BIN\sub\".
  std::string work(s);  // out may be the spec
  if (work.empty()) {
    char current[kPathSize];
    if (GetCurrentDir(current, sizeof current) != 0) current[0] = '\0';
    work = current;
    AppendSeparator(&work);
    CopyPath(out, out_size, work);
    return 0;
  }
  if (work.size() >= 2 && work[1] == ':' && (work.size() < 3 || work[2] != '\\')) {
    std::string expanded;
    // An unknown drive or an overlong expansion continues as empty text, so out ends up empty and
    // the answer is 0.
    if (!ExpandDriveRelative(work, &expanded) || expanded.size() >= kPathSize) expanded.clear();
    work = expanded;
  } else if (work[0] == '&') {
    // The value is not reduced to a directory. On failure out is emptied explicitly, because
    // ReadIniValue leaves it untouched when no settings file opens.
    if (ReadIniValue("", std::string_view(work).substr(1), out, out_size) == 0) return 1;
    CopyPath(out, out_size, "");
    return 0;
  }
  CopyPath(out, out_size, ReduceToDirectory(work));
  return 0;
}

int32_t GetFileNamePart(char* out, size_t out_size, std::string_view path) {
  const size_t cut = FindLastSeparator(path, true);
  return CopyPath(out, out_size, cut == std::string_view::npos ? path : path.substr(cut + 1));
}

int32_t CopyBaseName(char* out, size_t out_size, std::string_view path) {
  const size_t cut = FindLastSeparator(path, false);
  return CopyPath(out, out_size, cut == std::string_view::npos ? path : path.substr(cut + 1));
}

int32_t MakeWorkFilePath(char* out, size_t out_size, std::string_view name) {
  char work[kPathSize];
  if (GetWorkPath(work, sizeof work) != 0) {
    CopyPath(out, out_size, "");
    return -1;
  }
  return CopyPath(out, out_size, std::string(work) + std::string(name));
}

int OpenWorkFile(std::string_view name, int flags, int permission) {
  char path[128];
  if (MakeWorkFilePath(path, sizeof path, name) != 0) return -1;
  return crt::OpenHandle(path, flags, permission);
}

int CreateWorkFile(std::string_view name) {
  return OpenWorkFile(name, crt::kOWrOnly | crt::kOCreat | crt::kOBinary, crt::kSIRead | crt::kSIWrite);
}

int OpenWorkFileRead(std::string_view name) { return OpenWorkFile(name, crt::kORdOnly | crt::kOBinary, 0); }

int32_t ReadWorkFile(std::string_view name, void* out, uint16_t size, bool remove) {
  const int fd = OpenWorkFileRead(name);
  if (fd < 0) return -1;
  uint16_t got = 0;
  const dos::Error e = dos::Read(static_cast<uint16_t>(fd), out, size, &got);
  dos::Close(static_cast<uint16_t>(fd));
  char path[kPathSize];
  // The handle is closed before the delete, and the file goes even when the read failed.
  if (remove && MakeWorkFilePath(path, sizeof path, name) == 0) dos::Delete(path);
  return e == dos::kOk ? got : -1;
}
