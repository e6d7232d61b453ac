#include "shell/stand_in_classes.h"

#include <cstring>
#include <string>

#include "core/file_service.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "window/client_calls.h"
#include "window/tile_painters.h"

namespace {

constexpr uint8_t kFindAll = 0x37;
constexpr int32_t kNoMoreFiles = 18;
constexpr int32_t kFileNotFound = 2;

// A first find that finds nothing is an empty bag; any other failure cannot be searched.
bool DustDirSearchable() {
  char dir[kPathSize];
  if (GetDustDir(dir, sizeof dir) != 0) return false;
  uint8_t record[43];
  const int32_t answer = DosFindFile(std::string(dir) + "*.*", 0, kFindAll, record, sizeof record);
  return answer == 0 || answer == kFileNotFound || answer == kNoMoreFiles;
}

int32_t StandIn(MessageFrame f) {
  const WindowHandle self = static_cast<WindowHandle>(MakeLParam(static_cast<uint16_t>(f.class_id),
                                                                 static_cast<uint16_t>(f.instance)));
  switch (f.message) {
    case MSG_CREATE:
      return f.instance == 0 || DustDirSearchable() ? kDone : kFailed;
    case MSG_PAINT:
    case MSG_PAINT_ACTIVE:
      FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), static_cast<ColourCode>(f.e));
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kRefused;
    case MSG_KEY:
      return kPassToOwner;  // a focused stand-in must not take its window's keys
    default:
      return kPassOn;
  }
}

}  // namespace

int32_t GetDustDir(char* out, size_t out_size) {
  char value[kPathSize] = "";
  if (out_size) out[0] = '\0';
  ReadIniValue("FOLDER", "DUST_DIRECTRY", value, sizeof value);
  std::string dir = value;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  // An absolute directory below a root: a letter, ":\" and at least one name.
  const bool absolute = dir.size() > 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' &&
                        dir[2] == '\\';
  if (!absolute) return kFailed;
  return CopyPath(out, out_size, dir);
}

int32_t DustBagProc(MessageFrame frame) { return StandIn(frame); }

