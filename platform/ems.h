// The expanded-memory driver (INT 67h), as the machine profile configures it. With EMS,
// DOS chains its device header ("EMMXXXX0" at offset 0Ah) and points vector 67h at it;
// without, the functions answer kEmsNotPresent.
#pragma once
#include <cstdint>

namespace bios {

inline constexpr uint8_t kEmsOk = 0x00;
inline constexpr uint8_t kEmsNotPresent = 0x80;

uint8_t EmsGetPageFrame(uint16_t* segment);                     // INT 67h 41h: AH status, BX
uint8_t EmsGetVersion(uint8_t* version);                        // INT 67h 46h: AH status, AL (BCD)
uint8_t EmsGetPageCounts(uint16_t* free_pages, uint16_t* total);  // INT 67h 42h: AH, BX free, DX total

}  // namespace bios
