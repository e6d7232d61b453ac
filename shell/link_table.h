// The association table: file-name patterns that give every listed directory and file its
// icon and the program that opens it. It is loaded once from the file that [FOLDER]
// LINK_TABLE names (or is the built-in table) and travels across a launch in ~FOLDER.SWP.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kLinkSlots = 64;
inline constexpr size_t kLinkNameSize = 13;  // an 8.3 name and its zero
inline constexpr uint8_t kNoLink = 0xFF;

struct AssocRow {
  char pattern[kLinkNameSize];
  uint8_t icon;     // an index into the icon names, kNoLink for none
  uint8_t program;  // an index into the program names, kNoLink for none
};

struct LinkTable {
  int16_t icon_count;
  int16_t app_count;
  int16_t dir_count;
  int16_t file_count;
  char icons[kLinkSlots][kLinkNameSize];  // an empty slot is free
  char apps[kLinkSlots][kLinkNameSize];
  AssocRow dir_rows[kLinkSlots];
  AssocRow file_rows[kLinkSlots];
};
static_assert(std::is_trivially_copyable_v<LinkTable>);

// The program name that makes an item a group file.
inline constexpr char kGroupProgram[] = "g";

// The live table that the lookups read and the editor changes.
LinkTable& CurrentLinkTable();
// The table used when no file is loaded.
LinkTable BuiltInLinkTable();

// The table's image in a file: the counts, the names and the directory rows at fixed places,
// the file rows at file_rows_at (the LINK_TABLE file keeps a reserved block before them,
// ~FOLDER.SWP does not). Reading makes the table safe to index: counts 0 to 64 (row counts
// above 64 end in the catch-all rows), indexes past the names none, every name and pattern
// terminated within its 13 bytes.
inline constexpr size_t kLinkCountsAt = 0;
inline constexpr size_t kLinkIconsAt = 8;
inline constexpr size_t kLinkAppsAt = 840;
inline constexpr size_t kLinkDirRowsAt = 1672;
inline constexpr size_t kLinkRowBytes = 15;
inline constexpr size_t kLinkFileRowsInTableFile = 3592;
inline constexpr size_t kLinkTableFileSize = 5512;
constexpr size_t LinkImageSize(size_t file_rows_at) { return file_rows_at + kLinkSlots * kLinkRowBytes; }
void DecodeLinkTable(const uint8_t* image, size_t file_rows_at, LinkTable* out);
void EncodeLinkTable(const LinkTable& table, uint8_t* image, size_t file_rows_at);

// Loads the table from the LINK_TABLE file: a missing key, a file that does not open or one
// shorter than its layout leaves the built-in table. Failures are silent; answers 0.
int32_t ReadLinkTable();

// The first directory or file row whose pattern matches name: its index, with its icon and
// program names ("" for none) in out buffers of kLinkNameSize; -1 and "" when none matches.
int32_t LookupDirAssoc(const char* name, char* icon_out, char* program_out);
int32_t LookupFileAssoc(const char* name, char* icon_out, char* program_out);

// In place: a to z become A to Z; a double-byte character is stepped over whole, so its
// second byte never changes, and a first byte just before the zero ends the walk.
void UpperCaseSjis(char* text);
