// Probes of the machine's configuration (BIOS work area, memory switches, DOS, the
// expanded-memory driver, the processor), the texts the system information shows of them,
// the DOS date and time, and the boot-device reset. None keeps state. Every formatter writes
// a zero-terminated Shift-JIS text within the capacity it is given.
#pragma once
#include <cstddef>
#include <cstdint>

// Installed main memory in KB, from memory switch 3.
int32_t GetMainMemoryKb();
// The memory manager's free bytes of kinds 0, 1 and 2 in KB; all 0 when it cannot answer.
void GetMemoryManagerKb(int32_t* kind0, int32_t* kind1, int32_t* kind2);
int32_t GetProtectMemoryKb();      // installed protected-mode memory
int32_t GetFreeProtectMemoryKb();  // protected-mode memory left free
// The EMS line, its page frame, version byte and sizes in KB: 0, or -1 with "未使用" when
// there is no driver or it fails.
int32_t FormatEmsInfo(char* text, size_t capacity, uint16_t* page_frame, uint8_t* version,
                      int32_t* total_kb, int32_t* free_kb);

// Processor codes; kCpuV86 is added for a 386-class processor in virtual 8086 mode.
inline constexpr uint8_t kCpu8086 = 0x00, kCpu80186 = 0x01, kCpuV30 = 0x11, kCpuV33 = 0x31,
                         kCpu80286 = 0x02, kCpu80386 = 0x03, kCpu80486 = 0x04, kCpuV86 = 0x80;
uint8_t GetCpuType();
void GetCpuName(char* text, size_t capacity);  // empty for a code without a name
int32_t HasFpu();                              // 1 or 0
// Status-port reads of one display period, between the end of a retrace and the start of the
// next; 0 when no retrace is seen.
uint32_t CountLoopsPerFrame();
float MeasureCpuClock();  // a clock estimate in MHz
void FormatGraphicsInfo(char* text, size_t capacity);
void FormatDisplayInfo(char* text, size_t capacity);

inline constexpr int kKeyboardLines = 7;
inline constexpr size_t kKeyboardLineSlot = 50;
uint8_t GetKeyboardFeatures();
// One line per feature bit, bit 6 first; answers the bits.
uint8_t FormatKeyboardInfo(char (&lines)[kKeyboardLines][kKeyboardLineSlot]);

// The numbers of SASI/IDE and SCSI hard-disk units, as the file service counted them.
void GetHardDiskCounts(int32_t* sasi, int32_t* scsi);

void FormatDosVersion(char* text, size_t capacity, uint8_t* major, uint8_t* minor, uint8_t* oem,
                      uint8_t* product_code);

inline constexpr size_t kDriverSlot = 9;
// The drivers added above DOS's own buffers, in chain order, one name (or unit count of a
// block device) per slot; at most capacity - 1 of them, then a slot of eight blanks. *count
// says how many.
void ListDeviceDrivers(int32_t* count, char (*slots)[kDriverSlot], int32_t capacity);

void FormatDate(char* text, size_t capacity, uint16_t* year, uint8_t* month, uint8_t* day,
                uint8_t* weekday);
int32_t SetDate(uint16_t year, uint8_t month, uint8_t day, uint8_t weekday);  // 0 or -1
void FormatTime(char* text, size_t capacity, uint8_t* hour, uint8_t* minute, uint8_t* second,
                uint8_t* hundredths);
int32_t SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);  // 0 or -1

// Memory switch n (1 to 8), through the CRT BIOS or the switch memory, as the machine has it.
uint8_t ReadMemorySwitch(int n);
void WriteMemorySwitch(int n, uint8_t value);
// Puts code into the upper four bits of switch 5 (the boot device) and resets the machine.
[[noreturn]] void SetBootDeviceAndReboot(uint8_t code);
[[noreturn]] void RebootMachine();
