#include "installer/installer.h"

#include <string>
#include <vector>

#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace {

constexpr char kArchive[] = "NAVORA.LZH";
constexpr char kReadme[] = "README.TXT";

// The path keys and what follows P in their values, in the order they are written.
struct PathKey {
  const char* key;
  const char* below;
};
constexpr PathKey kPathKeys[] = {
    {"SHELLPATH", ""},          {"DESKTOP_DIRECTRY", "DESKTOP\\"}, {"DUST_DIRECTRY", "DUST\\"},
    {"LINK_TABLE", "FOLDER.INI"}, {"WORKPATH", "WORK\\"},          {"ICONPATH", "ICONS\\"},
    {"CURSORPATH", "CURSORS\\"},  {"SCRSVPATH", "SCRSAVE\\"},
};
// The directories that the path keys name, which the archive must have put into P.
constexpr const char* kPathDirectories[] = {"DESKTOP", "DUST", "WORK", "ICONS", "CURSORS", "SCRSAVE"};

void Say(const char* text) { crt::Printf("%s\n", text); }
void Say(const char* text, const std::string& what) { crt::Printf("%s%s\n", text, what.c_str()); }

// A byte of an 8.3 name that DOS takes, a double-byte character apart.
bool IsNameByte(uint8_t b) {
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || (b >= 0xA1 && b <= 0xDF)) return true;
  for (const char* c = "!#$%&'()-@^_`{}~"; *c; ++c)
    if (b == static_cast<uint8_t>(*c)) return true;
  return false;
}

// P in the form "X:\" and 8.3 components each ending in "\" (a missing last "\" added),
// lower-case letters raised; false when it has another form or is too long.
bool NormaliseTarget(std::string_view arg, std::string* out) {
  std::string p(arg);
  if (!p.empty() && p.back() != '\\') p += '\\';
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsSjisLeadByte(static_cast<uint8_t>(p[i]))) {
      ++i;  // the trail byte stays as it is, even where it reads as "\"
      continue;
    }
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 0x20);
  }
  if (p.size() > kMaxTargetLength || p.size() < 3 || p[0] < 'A' || p[0] > 'Z' || p[1] != ':' || p[2] != '\\')
    return false;
  size_t base = 0, ext = 0;
  bool dot = false;
  for (size_t i = 3; i < p.size(); ++i) {
    const auto b = static_cast<uint8_t>(p[i]);
    size_t width = 1;
    if (IsSjisLeadByte(b)) {
      if (i + 1 >= p.size() || static_cast<uint8_t>(p[i + 1]) < 0x40 || static_cast<uint8_t>(p[i + 1]) == 0x7F) return false;
      width = 2;
      ++i;
    } else if (b == '\\') {
      if (base == 0 || (dot && ext == 0)) return false;
      base = ext = 0;
      dot = false;
      continue;
    } else if (b == '.') {
      if (dot || base == 0) return false;
      dot = true;
      continue;
    } else if (!IsNameByte(b)) {
      return false;
    }
    size_t& part = dot ? ext : base;
    part += width;
    if (part > (dot ? 3u : 8u)) return false;
  }
  *out = p;
  return true;
}

// Whether P names an existing directory on a drive of this machine.
bool IsDirectory(const std::string& p) {
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  const dos::Error e = dos::FindFirst(p + "*.*", dos::kDirectory | dos::kHidden | dos::kSystem);
  return e == dos::kOk || e == dos::kFileNotFound || e == dos::kNoMoreFiles;
}

std::string CurrentDirectory() {
  char dir[64] = {};
  dos::GetCurrentDir(0, dir);
  std::string p = std::string(1, static_cast<char>('A' + dos::GetCurrentDrive())) + ":\\" + dir;
  if (p.back() != '\\') p += '\\';
  return p;
}

// Copies a file through DOS, keeping its time.
bool CopyKeepingTime(const std::string& from, const std::string& to) {
  uint16_t in = 0, out = 0, time = 0, date = 0;
  if (dos::Open(from, dos::kOpenRead, &in) != dos::kOk) return false;
  bool ok = dos::GetFileTime(in, &time, &date) == dos::kOk && dos::Create(to, 0, &out) == dos::kOk;
  if (ok) {
    char buf[4096];
    for (uint16_t got = 0, put = 0; ok;) {
      ok = dos::Read(in, buf, sizeof buf, &got) == dos::kOk;
      if (!ok || got == 0) break;
      ok = dos::Write(out, buf, got, &put) == dos::kOk && put == got;
    }
    ok = dos::SetFileTime(out, time, date) == dos::kOk && ok;
    ok = dos::Close(out) == dos::kOk && ok;
    if (!ok) dos::Delete(to);
  }
  dos::Close(in);
  return ok;
}

// The lines of a text file without their line ends; *ended: whether the last one had one.
bool ReadLines(const std::string& path, std::vector<std::string>* lines, bool* ended) {
  const crt::Stream s = crt::Open(path, "r");
  if (s == crt::Stream::kNone) return false;
  lines->clear();
  *ended = true;
  for (int c = crt::Getc(s); c != crt::kEof; c = crt::Getc(s)) {
    if (*ended) lines->emplace_back();
    *ended = c == '\n';
    if (!*ended) lines->back() += static_cast<char>(c);
  }
  crt::Close(s);
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines, bool ended) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || ended ? "\n" : "");
  return text;
}

// The settings file of the install set goes to P through the settings file's own safe
// rewrite, so that an old one there is never left half-written.
bool CopySettings(const std::string& p) {
  std::vector<std::string> lines;
  bool ended = true;
  return ReadLines(kIniFileName, &lines, &ended) && ReplaceIniText(p, kIniFileName, JoinLines(lines, ended)) == 0;
}

int Refuse(const char* why, const std::string& p) {
  Say(why, p);
  return 1;
}

}  // namespace

int32_t ReplaceIniKey(std::string_view dir, std::string_view name, std::string_view key, std::string_view value) {
  std::vector<std::string> lines;
  bool ended = true;
  if (!ReadLines(std::string(dir) + std::string(name), &lines, &ended)) return kIniFailed;
  bool replaced = false;
  for (std::string& line : lines) {
    const size_t text = line.find_first_not_of(" \t");
    const size_t eq = line.find('=');
    if (text == std::string::npos || eq == std::string::npos || std::string_view(line).substr(text, eq - text) != key)
      continue;
    line = line.substr(0, text) + std::string(key) + std::string(value);
    replaced = true;
  }
  if (!replaced) return kKeyMissing;
  return ReplaceIniText(dir, name, JoinLines(lines, ended)) == 0 ? kKeyReplaced : kIniFailed;
}

int RunInstall(int argc, const char* const* argv) {
  if (argc != 2) {
    Say("使い方: INSTALLE ドライブ:\\ディレクトリ\\"_sj);
    return 1;
  }
  std::string p;
  if (!NormaliseTarget(argv[1], &p)) return Refuse("インストール先のパスが正しくありません: "_sj, argv[1]);
  if (!IsDirectory(p)) return Refuse("インストール先のディレクトリがありません: "_sj, p);
  if (p == CurrentDirectory()) return Refuse("インストール先がインストール元と同じです: "_sj, p);

  Say("＜プログラムをコピーします。＞"_sj);
  if (!CopyKeepingTime(kArchive, p + kArchive)) return Refuse("コピーできません: "_sj, kArchive);
  Say("＜環境ファイルをコピーします。＞"_sj);
  if (!CopySettings(p)) return Refuse("コピーできません: "_sj, kIniFileName);
  Say("＜Readmeファイルをコピーします。＞"_sj);
  if (!CopyKeepingTime(kReadme, p + kReadme)) return Refuse("コピーできません: "_sj, kReadme);

  const auto drive = static_cast<uint8_t>(p[0] - 'A');
  dos::SelectDrive(drive);
  if (dos::GetCurrentDrive() != drive) return Refuse("ドライブを変更できません: "_sj, p.substr(0, 2));
  if (dos::ChangeDir(p.size() == 3 ? p : p.substr(0, p.size() - 1)) != dos::kOk)
    return Refuse("ディレクトリを変更できません: "_sj, p);

  // "f": the archiver overwrites without asking, since no answer can reach it.
  bool unpacked = crt::System("LHA xf " + p + kArchive) == 0;
  uint8_t attributes = 0;
  for (const char* d : kPathDirectories)
    unpacked = unpacked && dos::GetAttributes(p + d, &attributes) == dos::kOk && (attributes & dos::kDirectory);
  if (!unpacked) return Refuse("アーカイブを展開できません: "_sj, p + kArchive);

  for (const PathKey& k : kPathKeys) {
    const int32_t r = ReplaceIniKey(p, kIniFileName, k.key, "=" + p + k.below);
    if (r == kKeyMissing) {
      Say("環境ファイルにキーがありません: "_sj, k.key);
      return 255;
    }
    if (r != kKeyReplaced) return Refuse("環境ファイルを書き換えられません: "_sj, p + kIniFileName);
  }

  if (dos::Delete(p + kArchive) != dos::kOk) return Refuse("削除できません: "_sj, p + kArchive);
  Say("環境ファイルのＰＡＴＨを設定しました。"_sj);
  return 0;
}
