/*
 * Answers queries about one item of a file list; both calls read the item by index and give up
 * with -1 when a lookup fails.
 */
#include "shell/folder_items.h"

#include <cstring>
#include <string>

#include "core/path_helpers.h"
#include "shell/file_lists.h"
#include "shell/folder_class.h"

namespace {

constexpr uint8_t kGroupBit = 0x80;

}  // namespace

int32_t AnswerItemState(int list, int n, ItemState* state) {
  *state = {0, 0};
  FileItemInfo info;
  if (GetFileItem(list, n, &info) != 0) return -1;
  if ((info.attribute & kGroupBit) && GetFileItemShort(list, n, &info) != 0) return -1;
  state->attribute = info.attribute;
  state->selected = std::strncmp(info.name, "..", 2) == 0 ? 0 : info.selection;
  return 0;
}

int32_t AnswerItemString(WindowHandle window, int list, bool search_window, int n, const TextBuffer* text) {
  // Emptied first, so that every early -1 return leaves a terminated string.
  if (text->capacity > 0) text->data[0] = 0;
  FileItemInfo info;
  if (GetFileItem(list, n, &info) != 0) return -1;
  std::string path;
  if (search_window) {
    path = info.name;
  } else {
    // The second read must come before the path is built, as a group item's path takes its short
    // name.
    if ((info.attribute & kGroupBit) && GetFileItemShort(list, n, &info) != 0) return -1;
    char dir[kPathSize];
    if (GetFolderDir(window, dir, sizeof dir) != 0) return -1;
    path = std::string(dir) + info.name;
  }
  return CopyPath(text->data, text->capacity, path);
}
