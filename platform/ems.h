// The expanded-memory driver (INT 67h), as the machine profile configures it. With EMS,
// vector 67h points into a segment whose offset 0Ah holds the device name "EMMXXXX0";
// without, the functions answer kEmsNotPresent.
#pragma once
#include <cstdint>

namespace machine {
struct State;
}

namespace bios {

inline constexpr uint8_t kEmsOk = 0x00;
inline constexpr uint8_t kEmsNotPresent = 0x80;

uint8_t EmsGetPageFrame(uint16_t* segment);                     // INT 67h 41h: AH status, BX
uint8_t EmsGetVersion(uint8_t* version);                        // INT 67h 46h: AH status, AL (BCD)
uint8_t EmsGetPageCounts(uint16_t* free_pages, uint16_t* total);  // INT 67h 42h: AH, BX free, DX total

}  // namespace bios

namespace ems {

// Inside the platform: the driver's header and vector 67h in a new machine's image.
void InitialiseImage(machine::State& s);

}  // namespace ems
