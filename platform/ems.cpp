/*
 * Answers the EMS queries from the current machine's profile, looked up afresh on each call;
 * without EMS they return kEmsNotPresent before writing anything, so the caller's outputs keep
 * their old values.
 */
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

