// Feeds arbitrary bytes to DOS as paths, patterns and FCB texts: every call must answer a
// DOS error or succeed, never crash, and nothing outside drive A:'s directory may change.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/drive_fuzz_program.h"

namespace {

FuzzDrive g_machine;

bool SetUp() {
  g_machine = StartDriveFuzzProgram("dos-fuzz", [](const std::string& a) {
    mkdir((a + "/sub").c_str(), 0777);
    TouchHostFile(a + "/sub/file.txt");
    TouchHostFile(a + "/\xe8\xa1\xa8.txt");
  });
  symlink(g_machine.outside.c_str(), (g_machine.drive + "/out").c_str());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  uint16_t h = 0;
  if (dos::Open(text, dos::kOpenRead, &h) == dos::kOk) dos::Close(h);
  uint8_t attr = 0;
  dos::GetAttributes(text, &attr);
  uint8_t dta[dos::kFindDataSize];
  dos::SetDta(dta, sizeof dta);
  for (int n = 0; n < 8 && (n == 0 ? dos::FindFirst(text, 0x37) : dos::FindNext()) == dos::kOk; ++n) {
  }
  if (dos::ChangeDir(text) == dos::kOk) dos::ChangeDir("A:\\");
  if (dos::Create(text, 0, &h) == dos::kOk) {
    dos::Close(h);
    dos::Delete(text);
  }
  if (dos::MakeDir(text) == dos::kOk) dos::RemoveDir(text);
  dos::Rename(text, "A:\\SUB\\X.TMP");
  dos::Rename("A:\\SUB\\X.TMP", text);
  uint8_t fcb[dos::kFcbSize] = {};
  size_t used = 0;
  dos::ParseFileName(text, static_cast<uint8_t>(size ? data[0] & 0x0F : 0), fcb, &used);
  if (used > size) std::abort();

  if (!OutsideUntouched(g_machine)) std::abort();
  return 0;
}
