#include "platform/ems.h"

#include <cstring>

#include "platform/machine.h"

namespace bios {
namespace {

const machine::EmsProfile* Ems() {
  const auto& e = machine::Get().profile.ems;
  return e.present ? &e : nullptr;
}

}  // namespace

uint8_t EmsGetPageFrame(uint16_t* segment) {
  const auto* e = Ems();
  if (!e) return kEmsNotPresent;
  *segment = e->page_frame;
  return kEmsOk;
}

uint8_t EmsGetVersion(uint8_t* version) {
  const auto* e = Ems();
  if (!e) return kEmsNotPresent;
  *version = e->version;
  return kEmsOk;
}

uint8_t EmsGetPageCounts(uint16_t* free_pages, uint16_t* total) {
  const auto* e = Ems();
  if (!e) return kEmsNotPresent;
  *free_pages = e->free_pages;
  *total = e->total_pages;
  return kEmsOk;
}

}  // namespace bios

namespace ems {

// A character-device header: next FFFF:FFFF, attributes, strategy and interrupt entries, the
// name at 0Ah; the interrupt entry follows it at 12h.
void InitialiseImage(machine::State& s) {
  const auto& e = s.profile.ems;
  if (!e.present) return;
  uint8_t* h = s.memory + (uint32_t{e.driver_seg} << 4);
  const uint8_t header[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0x12, 0x00, 0x12, 0x00,
                              'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
  std::memcpy(h, header, sizeof header);
  uint8_t* v = s.memory + 0x67 * 4;
  v[0] = 0x12;
  v[1] = 0x00;
  v[2] = e.driver_seg & 0xFF;
  v[3] = e.driver_seg >> 8;
}

}  // namespace ems
