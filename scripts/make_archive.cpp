// Writes the distribution's LHA archive, a build-time host tool:
//   make_archive OUT.LZH DIR [LEFT_OUT...]
// Every entry of DIR (less the top-level names LEFT_OUT) goes in stored, with a level-0
// header: a directory first as a "-lhd-" entry whose name ends in "\", then what it holds,
// in name order. Names are upper-case 8.3 components joined by "\"; a host name that is no
// such name stops the tool, since the archive must unpack to the same DOS names.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kFileAttribute = 0x20, kDirectoryAttribute = 0x10;

// CRC-16 with the reflected polynomial A001h, starting at 0.
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

bool ValidPart(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string("_-$#@!(){}~'^&%`").find(c) != std::string::npos;
  });
}

// The DOS form of a host name, or "" when it has none.
std::string DosName(const std::string& host) {
  std::string up = host;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  const size_t dot = up.find('.');
  const std::string base = up.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : up.substr(dot + 1);
  if (!ValidPart(base, 8) || (dot != std::string::npos && !ValidPart(ext, 3))) return "";
  return up;
}

// The DOS time (low word) and date (high word) of a host modification time, local.
uint32_t DosStamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  std::tm t{};
  localtime_r(&st.st_mtime, &t);
  if (t.tm_year < 80) return (1u << 5 | 1u) << 16;  // DOS time begins in 1980
  const uint32_t date = static_cast<uint32_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  const uint32_t time = static_cast<uint32_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  return date << 16 | time;
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// One entry: its level-0 header, then its data.
bool WriteEntry(std::string& out, const std::string& name, const std::string& data, uint32_t stamp, bool directory) {
  if (name.size() > 255 - 22) return false;
  std::string h;
  h += directory ? "-lhd-" : "-lh0-";
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put32(h, stamp);
  h += static_cast<char>(directory ? kDirectoryAttribute : kFileAttribute);
  h += '\0';  // level 0
  h += static_cast<char>(name.size());
  h += name;
  const uint16_t crc = Crc16(data);
  h += static_cast<char>(crc & 0xFF);
  h += static_cast<char>(crc >> 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  out += static_cast<char>(h.size());
  out += static_cast<char>(sum & 0xFF);
  out += h;
  out += data;
  return true;
}

bool AddTree(std::string& out, const fs::path& dir, const std::string& prefix, const std::set<std::string>& left_out) {
  std::vector<fs::path> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    const std::string host = p.filename().string();
    const std::string name = DosName(host);
    if (prefix.empty() && (left_out.count(host) || left_out.count(name))) continue;
    if (name.empty()) {
      std::fprintf(stderr, "make_archive: %s is no 8.3 name\n", p.c_str());
      return false;
    }
    const uint32_t stamp = DosStamp(p.string());
    if (fs::is_directory(p)) {
      if (!WriteEntry(out, prefix + name + "\\", "", stamp, true) || !AddTree(out, p, prefix + name + "\\", left_out))
        return false;
      continue;
    }
    std::ifstream in(p, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return false;
    if (!WriteEntry(out, prefix + name, data, stamp, false)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_archive OUT.LZH DIR [LEFT_OUT...]\n");
    return 2;
  }
  std::set<std::string> left_out(argv + 3, argv + argc);
  std::string archive;
  std::error_code ec;
  if (!fs::is_directory(argv[2], ec) || !AddTree(archive, argv[2], "", left_out)) return 1;
  archive += '\0';
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_archive: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
