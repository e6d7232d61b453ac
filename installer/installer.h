// The installer: installs the shell from the install set in the current directory (the
// archive NAVORA.LZH, the settings file NAVORA.INI and README.TXT) into a target directory,
// and writes the target's paths into the copied settings file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The longest target: ICONPATH, the target with "ICONS\", must fit its 64 bytes.
inline constexpr size_t kMaxTargetLength = 57;

// `installer P`: 0 after a complete installation; 1 when P is refused or a step fails (the
// step is named on standard output); 255 when a path key is in no line of the settings file.
int RunInstall(int argc, const char* const* argv);

// The answers of ReplaceIniKey.
inline constexpr int32_t kKeyReplaced = 0;
inline constexpr int32_t kKeyMissing = -1;   // no line has the key; the file is left as it was
inline constexpr int32_t kIniFailed = -2;    // the file cannot be read, or the rewrite failed

// Rewrites every line of the settings file dir + name whose key (the text before "=", after
// leading blanks and TABs) is key, in any section, as its leading blanks, key and value
// (value begins with "="); lines of any length, the others kept as they are. The file is
// replaced through ReplaceIniText, so it is never half-written.
int32_t ReplaceIniKey(std::string_view dir, std::string_view name, std::string_view key, std::string_view value);
