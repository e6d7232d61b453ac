/*
 * Starts from the structs' own defaults and changes only drives 0 to 2, leaving the others absent.
 */
#include "platform/profile.h"

#include <cstring>

namespace machine {

MachineProfile DefaultProfile() {
  MachineProfile p;
  DriveProfile& hd = p.drives[0];
  hd.present = 1;
  hd.da_ua = 0x80;  // first SASI/IDE hard disk
  for (int i = 1; i <= 2; ++i) {
    DriveProfile& fd = p.drives[i];
    fd.present = 1;
    // Drive 1 gets 90h, drive 2 gets 91h.
    fd.da_ua = static_cast<uint8_t>(0x90 + (i - 1));  // 1 MB floppy drives
    fd.removable = 1;
    fd.media_present = 0;
    fd.device_type = 2;
    fd.sectors_per_cluster = 1;
    fd.total_bytes = 1232 * 1024;
    fd.free_bytes = 1232 * 1024;
  }
  return p;
}

}  // namespace machine
