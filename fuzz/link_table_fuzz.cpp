// Feeds arbitrary bytes as a LINK_TABLE file and as the table's part of ~FOLDER.SWP: the
// table read must be safe to index (counts 0-64, indexes below 64 or none, terminated names)
// and the lookups must answer terminated names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/shell_fuzz_program.h"
#include "shell/link_table.h"

namespace {

std::string g_table_file;

bool SetUp() {
  g_table_file = StartShellFuzzProgram() + "/FOLDER.INI";
  return true;
}

bool Terminated(const char (&name)[kLinkNameSize]) { return std::memchr(name, 0, kLinkNameSize) != nullptr; }

void Check(const LinkTable& t) {
  for (int16_t n : {t.icon_count, t.app_count, t.dir_count, t.file_count})
    if (n < 0 || n > kLinkSlots) std::abort();
  for (int i = 0; i < kLinkSlots; ++i) {
    if (!Terminated(t.icons[i]) || !Terminated(t.apps[i])) std::abort();
    for (const AssocRow* row : {&t.dir_rows[i], &t.file_rows[i]}) {
      if (!Terminated(row->pattern)) std::abort();
      if ((row->icon >= kLinkSlots && row->icon != kNoLink) || (row->program >= kLinkSlots && row->program != kNoLink))
        std::abort();
    }
  }
}

void Lookups(const uint8_t* data, size_t size) {
  char name[kLinkNameSize] = {};
  std::memcpy(name, data, size < 12 ? size : 12);
  char icon[kLinkNameSize], program[kLinkNameSize];
  LookupDirAssoc(name, icon, program);
  if (!std::memchr(icon, 0, sizeof icon) || !std::memchr(program, 0, sizeof program)) std::abort();
  LookupFileAssoc(name, icon, program);
  if (!std::memchr(icon, 0, sizeof icon) || !std::memchr(program, 0, sizeof program)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_table_file, data, size);
  ReadLinkTable();
  Check(CurrentLinkTable());
  Lookups(data, size);

  // The same bytes as the table inside ~FOLDER.SWP, whose file rows follow the directory rows.
  constexpr size_t kSwapFileRows = kLinkDirRowsAt + kLinkSlots * kLinkRowBytes;
  std::vector<uint8_t> image(LinkImageSize(kSwapFileRows));
  std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  DecodeLinkTable(image.data(), kSwapFileRows, &CurrentLinkTable());
  Check(CurrentLinkTable());
  Lookups(data, size);
  return 0;
}
