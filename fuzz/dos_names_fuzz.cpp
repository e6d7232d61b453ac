// Feeds arbitrary bytes to DOS as paths, patterns and FCB texts: every call must answer a
// DOS error or succeed, never crash, and nothing outside drive A:'s directory may change.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "tests/helpers/temp_tree.h"

namespace {

std::string g_outside;

int Entries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

void Touch(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

bool SetUp() {
  const std::string root = MakeTempTree("dos-fuzz");
  g_outside = root + "/outside";
  mkdir(g_outside.c_str(), 0777);
  Touch(g_outside + "/secret.txt");
  machine::CreateAnonymous(machine::DefaultProfile());
  machine_dir::Config c = machine_dir::Default(root);
  mkdir(c.drives[0].host_dir.c_str(), 0777);
  mkdir((c.drives[0].host_dir + "/sub").c_str(), 0777);
  Touch(c.drives[0].host_dir + "/sub/file.txt");
  Touch(c.drives[0].host_dir + "/\xe8\xa1\xa8.txt");
  symlink(g_outside.c_str(), (c.drives[0].host_dir + "/out").c_str());
  machine_dir::ApplyDrives(c);
  dos::StartProgram();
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

  if (Entries(g_outside) != 3) std::abort();  // ".", ".." and secret.txt, as made
  return 0;
}
