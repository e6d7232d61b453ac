// The machine profile: what the probes, the BIOS and DOS of one simulated PC-98 answer.
// It is written into the memory image when a machine is created and kept in the state.
#pragma once
#include <cstdint>

namespace machine {

// Answers of the processor-identification tests (flags bits, shift masking, AAD, PUSH SP, MSW).
struct CpuProfile {
  uint8_t type = 0x11;            // processor code as the identification yields it (11h V30/V50)
  uint8_t protected_mode = 0;     // MSW protection-enable bit (386 class)
  uint16_t clock_khz = 10000;     // what the loop-per-frame measurement reports
  uint32_t retrace_reads = 400;   // GDC status reads that one vertical retrace lasts
  uint32_t gdc_dot_ns = 800;      // drawing time of one dot of INT 18h 47h
};

// Bytes of the BIOS work area (0000:0400h onward) and the DOS system area (0060:0000h onward).
struct BiosProfile {
  uint8_t b0401 = 0;              // protected-mode memory in 128 KB units
  uint8_t b0481 = 0x00;           // keyboard type bits
  uint8_t b0500 = 0x00;           // machine identification, low byte
  uint8_t b0501 = 0x00;           // bit 3: high resolution
  uint8_t b053b = 0x00;           // raster count shown by the display line
  uint8_t b054c = 0x02;           // bit 1: graphic charger present
  uint8_t b054d = 0x00;           // bit 6: EGC, bit 4: dual port, bit 2: 5 MHz GDC
  uint8_t dos0031 = 0;            // free protected-mode memory in 128 KB units
  uint8_t dos0113 = 0;            // 31-line mode
  uint16_t int1f_ax_after = 0xB600;  // AX after INT 1Fh AX=B600h (unchanged: no feature call)
  uint8_t memory_switch[8] = {0x48, 0x05, 0x04, 0x00, 0x01, 0x00, 0x00, 0x6E};
};

struct DosProfile {
  uint8_t major = 3;
  uint8_t minor = 30;
  uint8_t oem = 0;                // 0 gives "PC-DOS" in the version line
  uint8_t product_code = 2;       // INT DCh 12h
  uint8_t lastdrive = 26;
  uint32_t conventional_kb = 640;
  uint32_t program_load_bytes = 200 * 1024;  // taken from the arena for each program run
};

struct EmsProfile {
  uint8_t present = 0;
  uint8_t version = 0x40;
  uint16_t page_frame = 0xC000;
  uint16_t total_pages = 0;
  uint16_t free_pages = 0;
};

// One block or character device driver behind the NUL device in the chain.
struct DeviceDriverProfile {
  char name[8] = {};              // a block device has units[0] < 21h in name[0]
  uint16_t attribute = 0;
};

// One drive: its DA/UA byte and geometry. The host directory behind it is configuration.
struct DriveProfile {
  uint8_t present = 0;
  uint8_t da_ua = 0;              // 90h floppy 1 MB, 80h SASI/IDE, A0h SCSI, ...
  uint8_t removable = 0;
  uint8_t media_present = 1;
  uint8_t device_type = 5;        // generic-IOCTL device type (5 fixed disk, 2 1.2 MB floppy, ...)
  uint16_t bytes_per_sector = 1024;
  uint16_t sectors_per_cluster = 4;
  uint32_t total_bytes = 40u << 20;
  uint32_t free_bytes = 20u << 20;  // free space in virtual time
};

struct MachineProfile {
  CpuProfile cpu;
  BiosProfile bios;
  DosProfile dos;
  EmsProfile ems;
  DeviceDriverProfile drivers[8];
  uint8_t driver_count = 0;
  DriveProfile drives[26];
  uint32_t beeper_clock_hz = 2457600;  // 8253 input clock of the beeper counter (2.4576 MHz)
};

// The documented default: a normal-resolution V30-class machine with the graphic charger,
// 640 KB, one hard disk as drive A: and two floppy drives B: and C:.
MachineProfile DefaultProfile();

}  // namespace machine
