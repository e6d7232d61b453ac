/*
 * Holds the one live association table and answers which icon and program name go with a directory
 * or file name. Loading puts the built-in table in place first and replaces it after a whole image
 * has been read. Decoding clamps the counts and checks the row indexes, so the lookups index the
 * name arrays without tests of their own. A lookup walks the rows in order and stops at the first
 * match, so a special pattern has to stand before "*.*". Encoding writes the same layout back from
 * a table.
 */
#include "shell/link_table.h"

#include <cstring>

#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/crt.h"
#include "shell/folder_reading.h"

namespace {

LinkTable g_table = BuiltInLinkTable();

// Clears the slot first because EncodeLinkTable copies whole 13-byte slots, so nothing of a longer
// old name may stay behind the zero. At most 12 characters are taken, which leaves the last byte
// zero.
void SetName(char (&slot)[kLinkNameSize], const char* name) {
  std::memset(slot, 0, sizeof slot);
  std::strncpy(slot, name, kLinkNameSize - 1);
}

void SetRow(AssocRow* row, const char* pattern, uint8_t icon, uint8_t program) {
  SetName(row->pattern, pattern);
  row->icon = icon;
  row->program = program;
}

// Low byte first, and signed: the bytes FF FF give -1, which ClampCount then turns into 0.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void Put16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int16_t ClampCount(int16_t n) { return n < 0 ? 0 : n > kLinkSlots ? kLinkSlots : n; }
// 63 stays 63, while 64 to 254 become kNoLink, so a decoded index either fits the name arrays or
// means no name.
uint8_t CheckIndex(uint8_t i) { return i < kLinkSlots ? i : kNoLink; }

void ReadName(const uint8_t* p, char (&out)[kLinkNameSize]) {
  std::memcpy(out, p, kLinkNameSize);
  // Overwrites the 13th byte from the file, so a name stored without its zero still ends inside
  // the slot.
  out[kLinkNameSize - 1] = '\0';
}

void ReadRows(const uint8_t* p, AssocRow (&rows)[kLinkSlots]) {
  for (AssocRow& row : rows) {
    ReadName(p, row.pattern);
    row.icon = CheckIndex(p[13]);
    row.program = CheckIndex(p[14]);
    p += kLinkRowBytes;
  }
}

// Writes the full 64 rows whatever the count is, which keeps the places in the image fixed.
void WriteRows(const AssocRow (&rows)[kLinkSlots], uint8_t* p) {
  for (const AssocRow& row : rows) {
    std::memcpy(p, row.pattern, kLinkNameSize);
    p[13] = row.icon;
    p[14] = row.program;
    p += kLinkRowBytes;
  }
}

int32_t Lookup(const AssocRow* rows, int16_t count, const char* name, char* icon_out, char* program_out) {
  // Both answers are emptied before the search, so a miss or a row with kNoLink leaves "" there.
  icon_out[0] = program_out[0] = '\0';
  // A folder read looks every name up against every row: the name is measured once, and a
  // pattern (terminated within its 13 bytes) is left for the match to end at its zero.
  const WildcardName n = MeasureWildcardName(name);
  for (int i = 0; i < count; ++i) {
    // 0 from MatchWildcard means that the pattern fits.
    if (MatchWildcard(n, std::string_view(rows[i].pattern, kLinkNameSize)) != 0) continue;
    if (rows[i].icon != kNoLink) std::memcpy(icon_out, g_table.icons[rows[i].icon], kLinkNameSize);
    if (rows[i].program != kNoLink) std::memcpy(program_out, g_table.apps[rows[i].program], kLinkNameSize);
    return i;
  }
  return -1;
}

}  // namespace

LinkTable& CurrentLinkTable() { return g_table; }

LinkTable BuiltInLinkTable() {
  LinkTable t{};
  t.icon_count = 2;
  SetName(t.icons[0], "FOLDER.ICO");
  SetName(t.icons[1], "APL.ICO");
  t.app_count = 1;
  SetName(t.apps[0], kGroupProgram);
  t.dir_count = 1;
  SetRow(&t.dir_rows[0], "*.*", 0, kNoLink);
  t.file_count = 2;
  // Must stand before "*.*": "A.PGP" stops here with APL.ICO and kGroupProgram, while "A.TXT" goes
  // on to the next row and gets APL.ICO with no program.
  SetRow(&t.file_rows[0], "*.PGP", 1, 0);
  SetRow(&t.file_rows[1], "*.*", 1, kNoLink);
  return t;
}

// The image must hold LinkImageSize(file_rows_at) bytes. The table is built in a local and copied
// out at the end, so out changes in one step.
void DecodeLinkTable(const uint8_t* image, size_t file_rows_at, LinkTable* out) {
  LinkTable t{};
  t.icon_count = ClampCount(Get16(image + kLinkCountsAt));
  t.app_count = ClampCount(Get16(image + kLinkCountsAt + 2));
  // The raw counts are kept because 64 and 65 look alike once clamped, and only the second calls
  // for new catch-all rows below.
  const int16_t dir_count = Get16(image + kLinkCountsAt + 4);
  const int16_t file_count = Get16(image + kLinkCountsAt + 6);
  t.dir_count = ClampCount(dir_count);
  t.file_count = ClampCount(file_count);
  for (int i = 0; i < kLinkSlots; ++i) {
    ReadName(image + kLinkIconsAt + i * kLinkNameSize, t.icons[i]);
    ReadName(image + kLinkAppsAt + i * kLinkNameSize, t.apps[i]);
  }
  ReadRows(image + kLinkDirRowsAt, t.dir_rows);
  ReadRows(image + file_rows_at, t.file_rows);
  // A table cut at 64 rows still ends in the catch-alls, so every name matches some row.
  if (dir_count > kLinkSlots) SetRow(&t.dir_rows[63], "*.*", 0, kNoLink);
  if (file_count > kLinkSlots) {
    // The group pattern and the catch-all replace rows 62 and 63 of the image. Their indexes 0 and
    // 1 point into the names just loaded, not into the built-in ones.
    SetRow(&t.file_rows[62], "*.PGP", 1, 0);
    SetRow(&t.file_rows[63], "*.*", 1, kNoLink);
  }
  *out = t;
}

void EncodeLinkTable(const LinkTable& table, uint8_t* image, size_t file_rows_at) {
  // Zeroes the gap between the directory rows, which end at 2632, and file_rows_at. With file rows
  // at 3592 the clearing runs to byte 4552.
  std::memset(image, 0, LinkImageSize(file_rows_at));
  Put16(image + kLinkCountsAt, table.icon_count);
  Put16(image + kLinkCountsAt + 2, table.app_count);
  Put16(image + kLinkCountsAt + 4, table.dir_count);
  Put16(image + kLinkCountsAt + 6, table.file_count);
  for (int i = 0; i < kLinkSlots; ++i) {
    std::memcpy(image + kLinkIconsAt + i * kLinkNameSize, table.icons[i], kLinkNameSize);
    std::memcpy(image + kLinkAppsAt + i * kLinkNameSize, table.apps[i], kLinkNameSize);
  }
  WriteRows(table.dir_rows, image + kLinkDirRowsAt);
  WriteRows(table.file_rows, image + file_rows_at);
}

int32_t ReadLinkTable() {
  // Put in place first, so each early return below leaves a complete table.
  g_table = BuiltInLinkTable();
  char path[kPathSize];
  if (ReadIniValue("FOLDER", "LINK_TABLE", path, sizeof path) != 0) return 0;
  const crt::Stream in = crt::Open(path, "rb");
  if (in == crt::Stream::kNone) return 0;
  uint8_t image[kLinkTableFileSize];
  const size_t got = crt::Read(image, 1, sizeof image, in);
  crt::Close(in);
  // A short file is no table: mixing its counts with built-in names would be worse.
  if (got == sizeof image) DecodeLinkTable(image, kLinkFileRowsInTableFile, &g_table);
  return 0;
}

int32_t LookupDirAssoc(const char* name, char* icon_out, char* program_out) {
  return Lookup(g_table.dir_rows, g_table.dir_count, name, icon_out, program_out);
}

int32_t LookupFileAssoc(const char* name, char* icon_out, char* program_out) {
  return Lookup(g_table.file_rows, g_table.file_count, name, icon_out, program_out);
}

void UpperCaseSjis(char* text) {
  for (size_t i = 0; text[i]; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (IsSjisLeadByte(b)) {
      // A lead byte right before the zero stops here; stepping over its missing partner would
      // carry the walk past the end of the text.
      if (!text[i + 1]) return;
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      text[i] = static_cast<char>(b - 0x20);
    }
  }
}
