// The desktop icons: a drive's, which opens a folder window on the drive, and an iconised
// folder window's, which stands for the hidden window until a double click restores it.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/byte_order.h"
#include "core/message_bus.h"
#include "core/path_helpers.h"

inline constexpr uint16_t DESKTOP_ICON_RESTORE = 0x7000;

// Desktop control numbers of iconised folders.
inline constexpr uint8_t kFirstFolderIconNumber = 1;
inline constexpr uint8_t kLastFolderIconNumber = 98;

// The block of a desktop icon, its user value. It travels raw through memory.swp, so it has
// no padding and its window handle is kept as little-endian bytes.
struct DesktopIcon {
  uint8_t folder_window_bytes[4];  // 0 for a drive
  char caption[80];
  char icon_file[13];
  char path[kPathSize];

  WindowHandle FolderWindow() const { return static_cast<WindowHandle>(Get32(folder_window_bytes)); }
  void SetFolderWindow(WindowHandle w) { Put32(folder_window_bytes, static_cast<uint32_t>(w)); }
};
static_assert(sizeof(DesktopIcon) == 226);
static_assert(std::is_trivially_copyable_v<DesktopIcon>);

int32_t DesktopIconProc(MessageFrame frame);

// Hides the folder window behind an icon at the lowest free place of the desktop's bottom
// rows. When the icon cannot be made the window is shown again: 0, or -1.
int32_t IconiseFolderWindow(WindowHandle window);
