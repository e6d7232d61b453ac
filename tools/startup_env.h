// The startup environment: switches a drive's boot files between prepared sets (a *.cnf file
// becomes CONFIG.SYS, a *.aut file AUTOEXEC.BAT, the replaced ones kept as CONFIG.ORG and
// AUTOEXEC.ORG), keeps the free text [EXEC] LOAD of NAVORA.INI, and opens the boot-device
// reset window, which writes the chosen device into memory switch 5 and resets the machine.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/message_bus.h"

// The controls of the startup-environment window.
inline constexpr uint8_t kDriveChooser = 1, kConfigChooser = 2, kAutoexecChooser = 3, kLoadField = 4;
inline constexpr uint8_t kResetButton = 5, kSaveButton = 6, kCancelButton = 7;
// The controls of the reset window: a radio button per boot device, then two buttons.
inline constexpr uint8_t kRunButton = 8, kQuitButton = 9;

inline constexpr size_t kLoadTextSize = 256;

// The instance block.
struct StartupEnvRecord {
  WindowHandle window;
  char load[kLoadTextSize];
  WindowHandle reset_window;  // -1 none
};
static_assert(std::is_trivially_copyable_v<StartupEnvRecord>);

struct BootDevice {
  const char* label;
  uint8_t code;  // the upper four bits of memory switch 5
};
extern const std::array<BootDevice, 7> BootDeviceTable;

int32_t StartupEnvProc(MessageFrame frame);
int32_t BootResetProc(MessageFrame frame);

// What the choosers may hold before anything is copied: a BIOS drive "X:" and set names
// "NAME.CNF" and "NAME.AUT" (any case, empty for none) that stay in the drive's root.
bool ValidStartupDrive(std::string_view drive);
bool ValidSetName(std::string_view name, std::string_view extension);
