// A:\PLAN.TXT of the test builds of the shell: its first line is taken out each time it is
// read, and the file stays, empty once every line is taken.
#pragma once
#include <string>

#include "platform/crt.h"

namespace planfile {

inline std::string ReadText(const char* path) {
  std::string s;
  const crt::Stream f = crt::Open(path, "r");
  if (f == crt::Stream::kNone) return s;
  for (int c = crt::Getc(f); c != crt::kEof; c = crt::Getc(f)) s += static_cast<char>(c);
  crt::Close(f);
  return s;
}

inline void WriteText(const char* path, const std::string& text, const char* mode) {
  const crt::Stream f = crt::Open(path, mode);
  if (f == crt::Stream::kNone) return;
  crt::Puts(text.c_str(), f);
  crt::Close(f);
}

inline constexpr char kPlanPath[] = "A:\\PLAN.TXT";

// The first line without its line end; the rest is written back.
inline std::string TakeFirstLine() {
  const std::string plan = ReadText(kPlanPath);
  const size_t eol = plan.find('\n');
  WriteText(kPlanPath, eol == std::string::npos ? "" : plan.substr(eol + 1), "w");
  std::string line = plan.substr(0, eol);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace planfile
