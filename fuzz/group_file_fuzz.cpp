// Feeds arbitrary bytes as a group file in a folder that is read: the item must take at most
// 31 bytes of comment, 12 of icon and 127 of target, and stay a group item of the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/shell_fuzz_program.h"
#include "shell/folder_reading.h"

namespace {

std::string g_group;

bool SetUp() {
  const std::string a = StartShellFuzzProgram();
  mkdir((a + "/GRP").c_str(), 0777);
  g_group = a + "/GRP/G.PGP";
  int16_t count = 0;
  ReadFolderList("A:\\*.*", &count);  // the desktop's slot, so that ".." is listed
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  (void)ready;
  WriteHostBytes(g_group, data, size);
  int16_t count = 0;
  const int32_t list = ReadFolderList("A:\\GRP\\*.*", &count);
  if (list < 0 || count != 2) std::abort();
  const FileItem& item = GetFileList(list)->item_data[1];
  if ((item.attribute & 0x80) == 0 || !std::memchr(item.icon, 0, sizeof item.icon)) std::abort();
  FileItemInfo info;
  if (GetFileItem(list, 1, &info) != 0) std::abort();
  if (std::strlen(info.name) > 31 || std::strlen(info.program) > 127) std::abort();
  FreeFileList(list);
  return 0;
}
