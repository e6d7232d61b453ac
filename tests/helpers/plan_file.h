// A:\PLAN.TXT, the plan that a test gives the programs it runs: each run takes out its first
// line (the file stays, empty at the end).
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

// The first line, without its end; empty when the plan is empty or missing.
inline std::string TakeLine() {
  constexpr char kPath[] = "A:\\PLAN.TXT";
  const std::string plan = ReadText(kPath);
  const size_t eol = plan.find('\n');
  WriteText(kPath, eol == std::string::npos ? "" : plan.substr(eol + 1), "w");
  return plan.substr(0, eol);
}

}  // namespace planfile
