// Feeds arbitrary bytes as the name of a host file beside a few others: every name that DOS
// lists opens, and reads the file it names; no two entries share a DOS name.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/drive_fuzz_program.h"

namespace {

std::string g_drive;

bool SetUp() {
  g_drive = StartDriveFuzzProgram("names-fuzz", [](const std::string& a) {
    for (const char* name : {"README.TXT", "readme.txt", "LongFileName.txt", "\xe8\xa1\xa8.txt"})
      TouchHostFile(a + "/" + name, name);
  }).drive;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  std::string name(reinterpret_cast<const char*>(data), size);
  if (name.empty() || name.size() > 255 || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      name == "." || name == ".." || name == "README.TXT" || name == "readme.txt" || name == "LongFileName.txt" ||
      name == "\xe8\xa1\xa8.txt")
    return 0;
  TouchHostFile(g_drive + "/" + name, name.c_str());
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  std::set<std::string> seen;
  for (dos::Error e = dos::FindFirst("A:\\*.*", 0); e == dos::kOk; e = dos::FindNext()) {
    const std::string dos_name(reinterpret_cast<const char*>(dta + dos::kFindName));
    if (!seen.insert(dos_name).second) std::abort();
    uint16_t h = 0;
    if (dos::Open("A:\\" + dos_name, dos::kOpenRead, &h) != dos::kOk) std::abort();
    char buf[300];
    uint16_t got = 0;
    dos::Read(h, buf, sizeof buf, &got);
    dos::Close(h);
    if (got == 0) std::abort();  // every file holds its own host name
  }
  if (seen.size() < 4) std::abort();
  unlink((g_drive + "/" + name).c_str());
  return 0;
}
