#include "core/icon.h"

#include <algorithm>
#include <cstring>

#include "core/path_helpers.h"
#include "platform/crt.h"

namespace {

constexpr int kSlots = 16;

struct IconSlot {
  uint32_t uses;
  char name[kIconNameMax + 1];  // upper-cased; empty when the slot is free
  IconImage image;
};

struct IconCache {
  IconSlot slots[kSlots];
  uint8_t file[kIconFileReadSize];
};

IconCache g_cache;

// Upper-cases a-z and keeps double-byte characters whole; false when the name is too long.
bool UpperCaseName(const char* name, char (&out)[kIconNameMax + 1]) {
  int i = 0;
  for (; name[i]; ++i) {
    if (i == kIconNameMax) return false;
    const auto b = static_cast<uint8_t>(name[i]);
    if (IsSjisLeadByte(b) && name[i + 1]) {
      out[i] = name[i];
      ++i;
      if (i == kIconNameMax) return false;
      out[i] = name[i];
    } else {
      out[i] = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 0x20) : name[i];
    }
  }
  out[i] = 0;
  return true;
}

// Colour index bits 0-3 are red, green, blue and intensity, with 7 and 8 exchanged; picture
// row r is stored row 31 - r.
void ConvertIcon(const uint8_t* file, IconImage* image) {
  *image = IconImage{};
  constexpr int kPlaneOfBit[4] = {1, 2, 0, 3};
  for (int r = 0; r < 32; ++r) {
    const uint8_t* pixels = file + kIconFilePixels + (31 - r) * 16;
    for (int x = 0; x < 32; ++x) {
      int index = (x & 1) ? pixels[x / 2] & 0x0F : pixels[x / 2] >> 4;
      if (index == 7 || index == 8) index = 15 - index;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      for (int b = 0; b < 4; ++b)
        if (index >> b & 1) image->plane[kPlaneOfBit[b]][r * 4 + x / 8] |= bit;
    }
    std::memcpy(image->mask + r * 4, file + kIconFileMask + (31 - r) * 4, 4);
  }
}

}  // namespace

int LoadIcon(const char* name, IconImage* dest) {
  char request[kIconNameMax + 1];
  if (!UpperCaseName(name, request)) return -1;

  for (IconSlot& slot : g_cache.slots) {
    if (slot.name[0] && std::strcmp(slot.name, request) == 0) {
      *dest = slot.image;
      ++slot.uses;
      return 0;
    }
  }

  // The least used slot; among equals the highest-numbered, so the cache fills from the top.
  IconSlot* slot = &g_cache.slots[kSlots - 1];
  for (int i = kSlots - 2; i >= 0; --i)
    if (g_cache.slots[i].uses < slot->uses) slot = &g_cache.slots[i];
  ++slot->uses;
  std::memcpy(slot->name, request, sizeof request);

  const crt::Stream s = crt::Open(slot->name, "rb");
  if (s == crt::Stream::kNone) {
    slot->uses = 0;
    slot->name[0] = 0;
    return -1;
  }
  // Zeroed first, so that a short file shows nothing of an earlier one.
  std::fill(std::begin(g_cache.file), std::end(g_cache.file), uint8_t{0});
  crt::Read(g_cache.file, 1, sizeof g_cache.file, s);
  crt::Close(s);
  ConvertIcon(g_cache.file, &slot->image);
  *dest = slot->image;
  return 0;
}

void ResetIconCache() { g_cache = IconCache{}; }
