// Taking shell paths apart, and reaching the work files in the work directory. Paths are
// Shift-JIS texts of at most 128 characters; a double-byte character is always kept whole, so
// a second byte 5Ch is never a separator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr size_t kPathSize = 129;  // 128 characters and the zero

// The first byte of a double-byte character, as the path routines count it.
constexpr bool IsSjisLeadByte(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }
// The longest start of text of at most max bytes that ends between two characters.
std::string_view CutSjis(std::string_view text, size_t max);

// Copies text and its zero into out: 0, or -1 with out empty (when out_size allows) when it
// does not fit.
int32_t CopyPath(char* out, size_t out_size, std::string_view text);

// The offset of the last '\' of text that is not the second byte of a double-byte character
// (with_colon: of the last '\' or ':'), or npos.
size_t FindLastSeparator(std::string_view text, bool with_colon);

// The directory of a folder or program spec with its trailing '\': a leading '!' and
// everything from the first '+' are dropped, "X:rest" is taken from drive X's current
// directory, "&KEY" is the whole value of the first settings key KEY in any section. out may
// be the spec itself. Answers 1 for a "&KEY" found, else 0 (out empty when nothing fits).
int32_t GetSpecDirectory(char* out, size_t out_size, std::string_view spec);

// The text after the last '\' or ':' (the whole path without either): 0, or -1 with out
// empty when it does not fit.
int32_t GetFileNamePart(char* out, size_t out_size, std::string_view path);
// The text after the last '\' (a ':' does not count): 0, or -1 with out empty.
int32_t CopyBaseName(char* out, size_t out_size, std::string_view path);

// The work directory followed by name: 0, or -1 (out empty) when the work directory cannot
// be had or the whole does not fit out_size.
int32_t MakeWorkFilePath(char* out, size_t out_size, std::string_view name);
// A low-level open (crt::OpenHandle flags) of the work file name: a DOS handle, or -1 when
// it does not open or the work path and name together exceed 127 characters.
int OpenWorkFile(std::string_view name, int flags, int permission);
// For writing in binary, created when missing; an existing file keeps its length and the
// bytes past what the writer writes.
int CreateWorkFile(std::string_view name);
int OpenWorkFileRead(std::string_view name);
// At most size bytes of the work file name read into out, the file then deleted when remove
// is set: the number of bytes read, or -1 when it does not open (nothing is deleted then) or
// the read fails.
int32_t ReadWorkFile(std::string_view name, void* out, uint16_t size, bool remove);
