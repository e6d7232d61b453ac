// Reading a directory into a file list through a folder's text (a path whose last part is a
// pattern, more patterns after '+', exclusions after a leading '!'), the recursive search,
// and the one wildcard match of the shell.
#pragma once
#include <cstdint>
#include <string_view>

// 0 when the 8.3 name matches the pattern, 1 when it does not. Name part and extension match
// apart: '?' takes any byte at its place (also the end or the dot), '*' the rest of its part;
// bytes compare exactly. Every place past the name's end reads as its end.
int32_t MatchWildcard(std::string_view name, std::string_view pattern);

// A name measured once, for matching it against many patterns (a lookup over a table).
struct WildcardName {
  std::string_view text;  // up to its first zero
  size_t extension_at;    // after its first dot, or its size
};
WildcardName MeasureWildcardName(std::string_view name);
int32_t MatchWildcard(const WildcardName& name, std::string_view pattern);

inline constexpr int32_t kNoSuchDirectory = -2;

// The list index with its count; -1 when every slot is taken or memory runs out; -2 when
// the directory does not exist.
int32_t ReadFolderList(const char* folder_text, int16_t* count);
// Every match below the folder text's directory, with full paths: the list index, or -1. level is
// -1 for the caller; a nested call passes the list it fills.
int32_t SearchFolderList(const char* folder_text, int16_t* count, int32_t level = -1);
