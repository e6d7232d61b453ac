// Feeds arbitrary bytes as NAVORA.INI to both settings readers: every section that the editing
// cache lists is found by its name, a value either reader gives fits its buffer, and saving
// the cache and loading it again lists the same sections.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "fuzz/core_fuzz_program.h"

namespace {

std::string g_ini;

bool SetUp() {
  g_ini = StartCoreFuzzProgram() + "/NAVORA.INI";
  return true;
}

// The header lines as the cache lists them, each up to its line end.
std::vector<std::string> Sections() {
  const char* headers[64];
  const int32_t n = ListIniSections(headers, 64);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(headers[i], std::strcspn(headers[i], "\r\n"));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_ini, data, size);
  char value[32];
  if (ReadIniValue("SYSTEM", "SHELLPATH", value, sizeof value) == 0 && std::strlen(value) >= sizeof value) std::abort();
  int count = 0;
  if (LoadIniFile(kIniFileName, &count) != 0) return 0;
  const std::vector<std::string> before = Sections();
  for (const std::string& header : before) {
    const size_t close = header.find(']');
    const std::string name = header.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    int first = 0, lines = 0;
    if (FindIniSection(name, &first, &lines) < 0) std::abort();
    if (GetIniValue(name, "", value, sizeof value) == 0 && std::strlen(value) >= sizeof value) std::abort();
  }
  if (SaveIniFile() == 0) {
    if (LoadIniFile(kIniFileName, &count) != 0 || Sections() != before) std::abort();
  }
  FreeIniFile();
  return 0;
}
