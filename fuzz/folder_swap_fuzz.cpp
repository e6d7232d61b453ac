// Feeds arbitrary bytes as ~FOLDER.SWP to the file lists' restore, beside lists whose blocks
// are alive as after a restart: whatever it restores must be safe to read and sort, every
// list in use holding blocks of the sizes its count asks for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/shell_fuzz_program.h"
#include "shell/folder_reading.h"
#include "shell/link_table.h"

namespace {

std::string g_swap;

bool SetUp() {
  const std::string a = StartShellFuzzProgram();
  g_swap = a + "/WORK/~FOLDER.SWP";
  mkdir((a + "/D").c_str(), 0777);
  for (const char* name : {"/D/ONE.TXT", "/D/TWO.PGP", "/D/SUB"}) WriteHostFile(a + name, "");
  int16_t count = 0;
  ReadFolderList("A:\\D\\*.*", &count);
  SearchFolderList("A:\\*.*", &count);
  SaveFileLists();  // the blocks stay, unlocked, as memory.swp brings them back
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_swap, data, size);
  RestoreFileLists();
  for (int i = 0; i < kFileLists; ++i) {
    const FileList& l = *GetFileList(i);
    if (!l.in_use) continue;
    if (l.count < 0 || l.count > kMaxListItems) std::abort();
    if (l.count > 0 && GetHandleSize(l.items) != l.count * static_cast<int32_t>(sizeof(FileItem))) std::abort();
    FileItemInfo info;
    for (int n = 0; GetFileItem(i, n, &info) == 0; ++n) GetFileItemShort(i, n, &info);
    SortFileList(i, data[0] % 10);
  }
  char icon[kLinkNameSize], program[kLinkNameSize];
  LookupDirAssoc("SUB", icon, program);
  LookupFileAssoc("ONE.TXT", icon, program);
  SaveFileLists();  // unlocks what the restore locked
  return 0;
}
