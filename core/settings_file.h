// The settings file (NAVORA.INI, and menuedit.ini in the same form): "[name]" section headers,
// "key=value" lines, empty lines, no comments; Shift-JIS, DOS line ends. A one-shot reader
// serves single keys; an editing cache of one whole file serves the editors, which write the
// file back after every change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crt.h"
#include "platform/dos.h"

inline constexpr char kIniFileName[] = "NAVORA.INI";
// The longest line kept whole; a longer one is read as several lines.
inline constexpr size_t kIniMaxLine = 255;
inline constexpr size_t kIniPathSize = 129;

// The one-shot reader: NAVORA.INI after the NVR_INI prefix (the current directory without
// it), or the NAVORA.BAK beside it when only that is there. 0 found; -1 not found, no file,
// or a value that does not fit out_size (out then empty). out is emptied once the file is
// open and left as it was when none opens. An empty section searches every section.
// Both readers take a key line alike: after its leading blanks, the key followed by "=", a
// blank or a TAB; the value follows every "=", blank and TAB after the key. An empty key
// names the first line of the section, and finds nothing in a section without lines.
int32_t ReadIniValue(std::string_view section, std::string_view key, char* out, size_t out_size);

// Where the cache finds the shell directory (ending in '\'): 0 and the text, or -1. The file
// service puts its GetShellPath here when it stands; until then [SYSTEM] SHELLPATH is read
// with ReadIniValue.
using ShellPathCall = int32_t (*)(char* out, size_t out_size);
void SetShellPathCall(ShellPathCall call);

// Loads the shell directory's name into the cache, freeing what it held; section_count gets
// the number of header lines. A file that does not open shows "NOT FOUND " and the path and
// leaves an empty cache (-1). A later change writes that cache as a new file only when
// neither the file nor its .BAK is there; otherwise every change answers -1.
int32_t LoadIniFile(std::string_view name, int* section_count);
// Pointers to the header lines (from their "["), at most capacity: their count, or -1 when
// nothing is loaded. They stay valid until the next change.
int32_t ListIniSections(const char** out, int capacity);
// first gets the first body line, count the lines up to an empty line or a header: 0 found,
// 1 missing, -1 nothing loaded.
int32_t FindIniSection(std::string_view name, int* first, int* count);
// The cached line at index (as FindIniSection counts them) after its leading blanks and TABs;
// empty when nothing is loaded or there is no such line. It stays valid until the next change.
std::string_view GetIniLine(int index);
// The same line as it stands, leading blanks and TABs included.
std::string_view GetIniStoredLine(int index);
// 0, or -1 (missing, nothing loaded, or a value that does not fit; out then empty).
int32_t GetIniValue(std::string_view section, std::string_view key, char* out, size_t out_size);
// Replaces the key's line (keeping its leading blanks), else appends it to the section (a
// missing section is added at the end); then saves: 0, or -1 when nothing is loaded, the key
// is empty or the save fails.
int32_t SetIniValue(std::string_view section, std::string_view key, std::string_view value);

inline constexpr int kIniReplace = 0;
inline constexpr int kIniAppend = 1;
// The section's body replaced by (kIniReplace) or followed by (kIniAppend) the count lines;
// a missing section is added at the end after an empty line. Then saves: 0 or -1.
int32_t WriteIniSection(std::string_view name, const char* const* lines, int count, int mode);
// Removes the header and every line up to the next header, then saves: 0, 1 missing, -1
// nothing loaded, a cache that may not be saved, or the save failed.
int32_t DeleteIniSection(std::string_view name);
// Rewrites the loaded file through ReplaceIniText: 0, or -1 when nothing is loaded or a
// step fails.
int32_t SaveIniFile();
// Replaces dir + name (which need not exist) by text, in text mode, without ever losing it:
// the new text goes to NAME.$$$, then NAME.BAK goes, the file becomes NAME.BAK, NAME.$$$
// becomes the file, and NAME.BAK goes. 0, or -1 when a step fails.
int32_t ReplaceIniText(std::string_view dir, std::string_view name, std::string_view text);
void FreeIniFile();

// key = the text before the first "=", value = the text after it (empty without "=").
void SplitKeyValue(std::string_view line, std::string_view* key, std::string_view* value);

// The file calls of ReplaceIniText, so that a test can make any one of its steps fail.
struct IniSaveCalls {
  crt::Stream (*open)(std::string_view path, std::string_view mode);
  size_t (*write)(const void* buf, size_t size, size_t count, crt::Stream s);
  int (*close)(crt::Stream s);
  dos::Error (*remove)(std::string_view path);
  dos::Error (*rename)(std::string_view from, std::string_view to);
};
inline constexpr IniSaveCalls kDosSaveCalls{crt::Open, crt::Write, crt::Close, dos::Delete, dos::Rename};
void SetIniSaveCalls(const IniSaveCalls& calls);
